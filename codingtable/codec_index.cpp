#include "codingtable/codec_index.h"

#include <algorithm>
#include <cstring>

namespace codingtable {

namespace {

// A node below the root with more children than this gets a direct table over every unit
// value; only byte tries do it, since a table over UTF-16 units takes 256 KiB.
constexpr std::uint32_t DenseFromChildren = 16;

template <typename Unit> constexpr std::size_t UnitValues = std::size_t{1} << (8 * sizeof(Unit));

// Appends to a string or byte array through a raw write position, growing it in steps and
// cutting it to what was written at the end. Most values are one unit, and this way they cost
// one store instead of a capacity check in the container.
template <typename Out> class TAppender {
public:
    using Unit = typename Out::value_type;

    explicit TAppender(Out& out)
        : FOut(out)
        , FStart(out.size())
        , FAt(out.data() + out.size())
        , FEnd(FAt)
    {
    }
    TAppender(const TAppender&) = delete;
    TAppender& operator=(const TAppender&) = delete;
    ~TAppender() { Finish(); }

    void Put(Unit unit)
    {
        if (FAt == FEnd) {
            Grow(1);
        }
        *FAt++ = unit;
    }

    void Put(const Unit* units, std::size_t count)
    {
        if (count > static_cast<std::size_t>(FEnd - FAt)) {
            Grow(count);
        }
        if (count != 0) {
            std::memcpy(FAt, units, count * sizeof(Unit));
            FAt += count;
        }
    }

    void Finish() { FOut.resize(static_cast<std::size_t>(FAt - FOut.data())); }

private:
    // Grows by at least what this appender wrote so far, so its growing costs time in
    // proportion to its own output, however large the container already was.
    void Grow(std::size_t need)
    {
        const auto used = static_cast<std::size_t>(FAt - FOut.data());
        FOut.resize(used + std::max({need, used - FStart, std::size_t{64}}));
        FAt = FOut.data() + used;
        FEnd = FOut.data() + FOut.size();
    }

    Out& FOut;
    std::size_t FStart;
    Unit* FAt;
    Unit* FEnd;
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
    FEdgeLinks.clear();
    FDense.clear();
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
    auto linkTo = [this](std::int32_t child) {
        const TNode& node = FNodes[static_cast<std::size_t>(child)];
        return node.SubMin == node.Best ? -2 - node.Best : child;
    };
    FRoot.assign(UnitValues<Unit>, NoChild);
    for (const auto& child : build[0].Children) {
        FRoot[static_cast<std::size_t>(child.first)] = linkTo(child.second);
    }
    for (std::size_t n = 1; n < build.size(); ++n) {
        TNode& node = FNodes[n];
        const auto& children = build[n].Children;
        if (sizeof(Unit) == 1 && children.size() > DenseFromChildren) {
            node.Dense = static_cast<std::int32_t>(FDense.size() / UnitValues<Unit>);
            const std::size_t base = FDense.size();
            FDense.resize(base + UnitValues<Unit>, NoChild);
            for (const auto& child : children) {
                FDense[base + static_cast<std::size_t>(child.first)] = linkTo(child.second);
            }
        } else {
            node.First = static_cast<std::uint32_t>(FEdgeUnits.size());
            node.Count = static_cast<std::uint32_t>(children.size());
            for (const auto& child : children) {
                FEdgeUnits.push_back(child.first);
                FEdgeLinks.push_back(linkTo(child.second));
            }
        }
    }
}

template <typename Unit>
std::int32_t TFirstMatchTrie<Unit>::FirstMatch(const Unit* input, std::size_t size,
                                               std::size_t& keyLength) const
{
    if (size == 0) {
        return -1;
    }
    const std::int32_t link = RootLink(input[0]);
    if (link == NoChild) {
        return -1;
    }
    if (IsFinal(link)) {
        keyLength = 1;
        return FinalEntry(link);
    }
    return FirstMatchFrom(link, input, size, keyLength);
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
        const TDecodeValue& decode = FDecodeValues[i];
        const TEncodeValue& encode = FEncodeValues[i];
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

        TDecodeValue decode;
        decode.Offset = static_cast<std::uint32_t>(FTexts.size());
        decode.Stop = entry.Stop;
        // A text of the one character U+0000 stands for stop data that shows nothing.
        if (!IsSilentText(entry.Text)) {
            decode.Length = static_cast<std::uint32_t>(entry.Text.size());
            decode.First = entry.Text.empty() ? u'\0' : entry.Text[0];
            FTexts.insert(FTexts.end(), entry.Text.begin(), entry.Text.end());
        }
        FDecodeValues.push_back(decode);

        TEncodeValue encode;
        encode.Offset = static_cast<std::uint32_t>(FBytes.size());
        encode.Length = static_cast<std::uint32_t>(entry.Bytes.size());
        encode.KeyLength = static_cast<std::uint32_t>(entry.Text.size());
        encode.First = entry.Bytes.empty() ? 0 : entry.Bytes[0];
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
    using TTrie = TFirstMatchTrie<std::uint8_t>;
    const std::array<UString, 256>& raw = FRawTexts.For(table);
    // Decoding stops once maxLen bytes are consumed, but an entry that starts before that point
    // is read whole, even past it.
    const std::size_t end = maxLen > 0 ? std::min(size, static_cast<std::size_t>(maxLen)) : size;
    TAppender<UString> out(text);
    std::size_t pos = 0;
    bool stop = false;
    bool rawNext = false;
    while (!stop && pos < end) {
        if (!rawNext) {
            // Most keys end at their first or second byte, so the first step is taken here.
            const std::int32_t link = FByteTrie.RootLink(data[pos]);
            std::int32_t entry = -1;
            std::size_t keyLength = 1;
            if (TTrie::IsFinal(link)) {
                entry = TTrie::FinalEntry(link);
            } else if (link != TTrie::NoChild) {
                entry = FByteTrie.FirstMatchFrom(link, data + pos, size - pos, keyLength);
            }
            if (entry >= 0) {
                const TDecodeValue& value = FDecodeValues[static_cast<std::size_t>(entry)];
                if (value.Length == 1) {
                    out.Put(value.First);
                } else {
                    out.Put(FTexts.data() + value.Offset, value.Length);
                }
                pos += keyLength;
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
    using TTrie = TFirstMatchTrie<char16_t>;
    const TByteMaskView mask = MaskOf(table);
    // With a prefix, only its first character can start an escape; without one, any can.
    const bool anyCanEscape = mask.Prefix.empty();
    const char16_t escapeStart = anyCanEscape ? u'\0' : mask.Prefix[0];
    const std::size_t start = dest.size();
    {
        TAppender<TByteArray> out(dest);
        const char16_t* units = text.data();
        const std::size_t size = text.size();
        std::size_t pos = 0;
        while (pos < size) {
            const char16_t unit = units[pos];
            // Escapes come before entries.
            if (anyCanEscape || unit == escapeStart) {
                std::uint8_t byte = 0;
                std::size_t consumed = 0;
                if (MatchByteMask(mask, std::u16string_view(units + pos, size - pos), byte,
                                  consumed)) {
                    out.Put(byte);
                    pos += consumed;
                    continue;
                }
            }
            const std::int32_t link = FTextTrie.RootLink(unit);
            std::int32_t entry = -1;
            std::size_t keyLength = 1;
            if (TTrie::IsFinal(link)) {
                entry = TTrie::FinalEntry(link);
            } else if (link != TTrie::NoChild) {
                entry = FTextTrie.FirstMatchFrom(link, units + pos, size - pos, keyLength);
            }
            if (entry >= 0) {
                const TEncodeValue& value = FEncodeValues[static_cast<std::size_t>(entry)];
                if (value.Length == 1) {
                    out.Put(value.First);
                } else {
                    out.Put(FBytes.data() + value.Offset, value.Length);
                }
                pos += keyLength;
                continue;
            }
            out.Put(table.DefaultBytes.data(), table.DefaultBytes.size());
            ++pos;
        }
    }
    return dest.size() - start;
}

} // namespace codingtable
