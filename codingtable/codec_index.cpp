#include "codingtable/codec_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace codingtable {

namespace {

// A node with more children than this gets a direct table over every unit value. For UTF-16
// keys only the root does (a block of 65,536 entries), since deeper nodes rarely fan out wide.
constexpr std::uint32_t DenseFromChildren = 16;

// Collects output in a local block and hands it over in large pieces, so that the common case
// of a one- or two-unit value costs a copy and no capacity check of the target string.
template <typename Out> class TBlockWriter {
public:
    using Unit = typename Out::value_type;

    explicit TBlockWriter(Out& out)
        : FOut(out)
    {
    }
    TBlockWriter(const TBlockWriter&) = delete;
    TBlockWriter& operator=(const TBlockWriter&) = delete;
    ~TBlockWriter() { Flush(); }

    void Put(const Unit* units, std::size_t count)
    {
        if (count == 0) {
            return;
        }
        if (count > BlockSize - FUsed) {
            Flush();
            if (count > BlockSize) {
                FOut.insert(FOut.end(), units, units + count);
                return;
            }
        }
        std::memcpy(FBlock + FUsed, units, count * sizeof(Unit));
        FUsed += count;
    }

    void Flush()
    {
        FOut.insert(FOut.end(), FBlock, FBlock + FUsed);
        FUsed = 0;
    }

private:
    static constexpr std::size_t BlockSize = 1024;
    Out& FOut;
    Unit FBlock[BlockSize];
    std::size_t FUsed = 0;
};

bool IsSilentText(const UString& text)
{
    return text.size() == 1 && text[0] == u'\0';
}

} // namespace

template <typename Unit>
void TFirstMatchTrie<Unit>::Build(const std::vector<std::span<const Unit>>& keys)
{
    std::vector<std::int32_t> order;
    order.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].empty()) {
            order.push_back(static_cast<std::int32_t>(i));
        }
    }
    // In sorted key order every node's children arrive in ascending unit order, and a key's
    // path always continues through its parent's newest child, so the trie grows at its right
    // edge only.
    std::stable_sort(order.begin(), order.end(), [&keys](std::int32_t a, std::int32_t b) {
        const auto& ka = keys[static_cast<std::size_t>(a)];
        const auto& kb = keys[static_cast<std::size_t>(b)];
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end());
    });

    struct TBuildNode {
        std::int32_t Best = NoEntry;
        std::vector<std::pair<Unit, std::int32_t>> Children;
    };
    std::vector<TBuildNode> build(1);
    for (std::int32_t entry : order) {
        std::size_t node = 0;
        for (Unit unit : keys[static_cast<std::size_t>(entry)]) {
            auto& children = build[node].Children;
            if (children.empty() || children.back().first != unit) {
                children.emplace_back(unit, static_cast<std::int32_t>(build.size()));
                build.emplace_back();
            }
            node = static_cast<std::size_t>(build[node].Children.back().second);
        }
        // Equal keys sort by entry number, so the first to arrive is the lowest.
        build[node].Best = std::min(build[node].Best, entry);
    }

    FNodes.assign(build.size(), TNode{});
    FEdgeUnits.clear();
    FEdgeNodes.clear();
    FDense.clear();
    constexpr std::size_t UnitValues = std::size_t{1} << (8 * sizeof(Unit));
    // Children always have higher numbers than their parent, so one backward pass sees every
    // subtree complete before its root.
    for (std::size_t n = build.size(); n-- > 0;) {
        TNode& node = FNodes[n];
        node.Best = build[n].Best;
        node.SubMin = node.Best;
        for (const auto& child : build[n].Children) {
            node.SubMin =
                std::min(node.SubMin, FNodes[static_cast<std::size_t>(child.second)].SubMin);
        }
    }
    for (std::size_t n = 0; n < build.size(); ++n) {
        TNode& node = FNodes[n];
        const auto& children = build[n].Children;
        const bool dense = children.size() > DenseFromChildren && (sizeof(Unit) == 1 || n == 0);
        if (dense) {
            node.Dense = static_cast<std::int32_t>(FDense.size() / UnitValues);
            const std::size_t base = FDense.size();
            FDense.resize(base + UnitValues, -1);
            for (const auto& child : children) {
                FDense[base + static_cast<std::size_t>(child.first)] = child.second;
            }
        } else {
            node.First = static_cast<std::uint32_t>(FEdgeUnits.size());
            node.Count = static_cast<std::uint32_t>(children.size());
            for (const auto& child : children) {
                FEdgeUnits.push_back(child.first);
                FEdgeNodes.push_back(child.second);
            }
        }
    }
}

template <typename Unit>
std::int32_t TFirstMatchTrie<Unit>::Child(const TNode& node, Unit unit) const
{
    constexpr std::size_t UnitValues = std::size_t{1} << (8 * sizeof(Unit));
    if (node.Dense >= 0) {
        return FDense[static_cast<std::size_t>(node.Dense) * UnitValues +
                      static_cast<std::size_t>(unit)];
    }
    const Unit* first = FEdgeUnits.data() + node.First;
    const Unit* last = first + node.Count;
    if (node.Count <= 8) {
        for (const Unit* u = first; u != last; ++u) {
            if (*u == unit) {
                return FEdgeNodes[static_cast<std::size_t>(u - FEdgeUnits.data())];
            }
        }
        return -1;
    }
    const Unit* u = std::lower_bound(first, last, unit);
    if (u == last || *u != unit) {
        return -1;
    }
    return FEdgeNodes[static_cast<std::size_t>(u - FEdgeUnits.data())];
}

template <typename Unit>
std::int32_t TFirstMatchTrie<Unit>::FirstMatch(const Unit* input, std::size_t size) const
{
    if (FNodes.empty()) {
        return -1;
    }
    const TNode* node = FNodes.data();
    std::int32_t best = NoEntry;
    for (std::size_t i = 0; i < size; ++i) {
        const std::int32_t child = Child(*node, input[i]);
        if (child < 0) {
            break;
        }
        node = &FNodes[static_cast<std::size_t>(child)];
        // Nothing at or below this node comes earlier in the table than what we have.
        if (node->SubMin >= best) {
            break;
        }
        best = std::min(best, node->Best);
        if (best == node->SubMin) {
            break;
        }
    }
    return best == NoEntry ? -1 : best;
}

template class TFirstMatchTrie<std::uint8_t>;
template class TFirstMatchTrie<char16_t>;

const std::array<UString, 256>& TRawByteTexts::For(const TTable& table)
{
    if (FBuilt && FByteFormat == table.ByteFormat && FPrefix == table.MaskPrefix &&
        FSuffix == table.MaskSuffix && FKind == table.MaskKind) {
        return FTexts;
    }
    const TByteMaskView mask = MaskOf(table);
    for (std::size_t b = 0; b < FTexts.size(); ++b) {
        FTexts[b] = RawByteText(table.ByteFormat, mask, static_cast<std::uint8_t>(b));
    }
    FByteFormat = table.ByteFormat;
    FPrefix = table.MaskPrefix;
    FSuffix = table.MaskSuffix;
    FKind = table.MaskKind;
    FBuilt = true;
    return FTexts;
}

bool TCodecIndex::IsCurrent(const TCodeTable& table) const
{
    return FBuilt && FData == table.data() && FSize == table.size() &&
           FCapacity == table.capacity();
}

bool TCodecIndex::Matches(const TCodeTable& table) const
{
    if (!FBuilt || table.size() != FDecodeValues.size()) {
        return false;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TTableRecord& entry = table[i];
        const TValue& decode = FDecodeValues[i];
        const TValue& encode = FEncodeValues[i];
        if (entry.Stop != decode.Stop || entry.Bytes.size() != encode.Length ||
            entry.Text.size() != encode.KeyLength ||
            !std::equal(entry.Bytes.begin(), entry.Bytes.end(), FBytes.begin() + encode.Offset)) {
            return false;
        }
        // A silent text is kept only as its length; any other text is kept whole.
        const bool textMatches =
            decode.Length == encode.KeyLength
                ? std::equal(entry.Text.begin(), entry.Text.end(), FTexts.begin() + decode.Offset)
                : IsSilentText(entry.Text);
        if (!textMatches) {
            return false;
        }
    }
    return true;
}

void TCodecIndex::Build(const TCodeTable& table)
{
    std::vector<std::span<const std::uint8_t>> byteKeys;
    std::vector<std::span<const char16_t>> textKeys;
    byteKeys.reserve(table.size());
    textKeys.reserve(table.size());
    FDecodeValues.clear();
    FEncodeValues.clear();
    FTexts.clear();
    FBytes.clear();
    for (const TTableRecord& entry : table) {
        byteKeys.emplace_back(entry.Bytes.data(), entry.Bytes.size());
        textKeys.emplace_back(entry.Text.data(), entry.Text.size());

        TValue decode;
        decode.KeyLength = static_cast<std::uint32_t>(entry.Bytes.size());
        decode.Offset = static_cast<std::uint32_t>(FTexts.size());
        decode.Stop = entry.Stop;
        // A text of the one character U+0000 stands for stop data that shows nothing.
        if (!IsSilentText(entry.Text)) {
            decode.Length = static_cast<std::uint32_t>(entry.Text.size());
            FTexts.insert(FTexts.end(), entry.Text.begin(), entry.Text.end());
        }
        FDecodeValues.push_back(decode);

        TValue encode;
        encode.KeyLength = static_cast<std::uint32_t>(entry.Text.size());
        encode.Offset = static_cast<std::uint32_t>(FBytes.size());
        encode.Length = static_cast<std::uint32_t>(entry.Bytes.size());
        FBytes.insert(FBytes.end(), entry.Bytes.begin(), entry.Bytes.end());
        FEncodeValues.push_back(encode);
    }
    FByteTrie.Build(byteKeys);
    FTextTrie.Build(textKeys);
    FData = table.data();
    FSize = table.size();
    FCapacity = table.capacity();
    FBuilt = true;
}

std::size_t TCodecIndex::Decode(const TTable& table, const std::uint8_t* data, std::size_t size,
                                UString& text, const TLeadBytes& leadBytes, int maxLen,
                                bool& stopped)
{
    const std::array<UString, 256>& raw = FRawTexts.For(table);
    // Decoding stops once maxLen bytes are consumed, but an entry that starts before that point
    // is read whole, even past it.
    const std::size_t end = maxLen > 0 ? std::min(size, static_cast<std::size_t>(maxLen)) : size;
    TBlockWriter<UString> out(text);
    std::size_t pos = 0;
    bool stop = false;
    bool rawNext = false;
    while (!stop && pos < end) {
        if (!rawNext) {
            const std::int32_t entry = FByteTrie.FirstMatch(data + pos, size - pos);
            if (entry >= 0) {
                const TValue& value = FDecodeValues[static_cast<std::size_t>(entry)];
                out.Put(FTexts.data() + value.Offset, value.Length);
                pos += value.KeyLength;
                stop = value.Stop;
                continue;
            }
        }
        const std::uint8_t byte = data[pos];
        out.Put(raw[byte].data(), raw[byte].size());
        // A lead byte no entry knows takes the next byte raw with it, so that an unknown
        // two-byte code stays in one piece.
        rawNext = !rawNext && leadBytes[byte];
        ++pos;
    }
    stopped = stop;
    return pos;
}

std::size_t TCodecIndex::Encode(const TTable& table, const UString& text, TByteArray& dest) const
{
    const TByteMaskView mask = MaskOf(table);
    const bool maskHasPrefix = !mask.Prefix.empty();
    const std::size_t start = dest.size();
    TBlockWriter<TByteArray> out(dest);
    const char16_t* units = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Escapes come before entries.
        if (!maskHasPrefix || units[pos] == mask.Prefix[0]) {
            std::uint8_t byte = 0;
            std::size_t consumed = 0;
            if (MatchByteMask(mask, std::u16string_view(units + pos, size - pos), byte, consumed)) {
                out.Put(&byte, 1);
                pos += consumed;
                continue;
            }
        }
        const std::int32_t entry = FTextTrie.FirstMatch(units + pos, size - pos);
        if (entry >= 0) {
            const TValue& value = FEncodeValues[static_cast<std::size_t>(entry)];
            out.Put(FBytes.data() + value.Offset, value.Length);
            pos += value.KeyLength;
            continue;
        }
        out.Put(table.DefaultBytes.data(), table.DefaultBytes.size());
        ++pos;
    }
    out.Flush();
    return dest.size() - start;
}

} // namespace codingtable
