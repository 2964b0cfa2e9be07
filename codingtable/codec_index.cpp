#include "codingtable/codec_index.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace codingtable {

// Appends to a string or byte array through a buffer of its own, which it hands on in one
// insert when full and at the end. Most values are one unit, and this way they cost one store
// instead of a capacity check in the container; and unlike resizing the container ahead of
// the writes, it never fills memory with zeros only to overwrite it.
template <typename Out> class TAppender {
public:
    using Unit = typename Out::value_type;
    // The most that Room can be asked for.
    static constexpr std::size_t Capacity = 8192;

    explicit TAppender(Out& out)
        : FOut(out)
    {
        FAt = FBuffer.data();
    }
    TAppender(const TAppender&) = delete;
    TAppender& operator=(const TAppender&) = delete;
    ~TAppender() { Flush(); }

    void Put(Unit unit)
    {
        if (FAt == FBuffer.data() + Capacity) {
            Flush();
        }
        *FAt++ = unit;
    }

    void Put(const Unit* units, std::size_t count)
    {
        if (count > Left()) {
            Flush();
            if (count > Capacity) {
                FOut.insert(FOut.end(), units, units + count);
                return;
            }
        }
        if (count != 0) {
            std::memcpy(FAt, units, count * sizeof(Unit));
            FAt += count;
        }
    }

    // A write position with room for at least count units (count <= Capacity). Loops that
    // write there move the position on with MoveTo, with no capacity check of their own.
    Unit* Room(std::size_t count)
    {
        assert(count <= Capacity);
        if (count > Left()) {
            Flush();
        }
        return FAt;
    }
    void MoveTo(Unit* at) { FAt = at; }

    // Hands what is buffered on to the container.
    void Flush()
    {
        FOut.insert(FOut.end(), FBuffer.data(), FAt);
        FAt = FBuffer.data();
    }

private:
    std::size_t Left() const { return static_cast<std::size_t>(FBuffer.data() + Capacity - FAt); }

    Out& FOut;
    // Left uninitialised: every unit is written before it is handed on.
    std::array<Unit, Capacity> FBuffer;
    Unit* FAt = nullptr;
};

namespace {

// A node below the root with more children than this gets a direct table over every unit
// value; only byte tries do it, since a table over UTF-16 units takes 256 KiB.
constexpr std::uint32_t DenseFromChildren = 16;

template <typename Unit> constexpr std::size_t UnitValues = std::size_t{1} << (8 * sizeof(Unit));

bool IsSilentText(const UString& text)
{
    return text.size() == 1 && text[0] == u'\0';
}

constexpr std::int32_t NoEntry = INT32_MAX;

// Keeps the first entry offered: entries are offered in table order.
void KeepFirst(std::int32_t& slot, std::int32_t entry)
{
    if (slot == NoEntry) {
        slot = entry;
    }
}

// Two bytes as one number below 65536, read in a single load: which byte lands in the high
// half depends on the machine, but tables built with the same function agree with it.
std::size_t PairKey(const std::uint8_t* bytes)
{
    std::uint16_t key = 0;
    std::memcpy(&key, bytes, sizeof(key));
    return key;
}

// Bytes the block decoder takes at once, a bit each in a 64-bit mask.
constexpr std::size_t BlockBytes = 64;
// The most bytes the block decoder is given room for at once.
constexpr std::size_t MaxStretch = 64 * BlockBytes;

#if defined(__SSE2__) || defined(_M_X64)
// Marks the bytes of a block that lie in one of a few ranges, 16 at a time: (byte - low) as an
// unsigned byte is within span exactly when its minimum with span is itself.
template <std::size_t Ranges> class TByteRanges {
public:
    TByteRanges(const std::uint8_t* lows, const std::uint8_t* spans, std::size_t count)
    {
        for (std::size_t r = 0; r < Ranges; ++r) {
            // Unused ranges repeat the first.
            const std::size_t from = r < count ? r : 0;
            FLow[r] = _mm_set1_epi8(static_cast<char>(lows[from]));
            FSpan[r] = _mm_set1_epi8(static_cast<char>(spans[from]));
        }
    }

    std::uint64_t operator()(const std::uint8_t* block) const
    {
        std::uint64_t marked = 0;
        for (std::size_t i = 0; i < BlockBytes; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
            __m128i in = _mm_setzero_si128();
            for (std::size_t r = 0; r < Ranges; ++r) {
                const __m128i offset = _mm_sub_epi8(bytes, FLow[r]);
                in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(offset, FSpan[r]), offset));
            }
            marked |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(in))} << i;
        }
        return marked;
    }

private:
    __m128i FLow[Ranges];
    __m128i FSpan[Ranges];
};
#endif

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
    FFirstStop = -1;
    for (const TTableRecord& entry : table) {
        byteKeys.emplace_back(entry.Bytes.data(), entry.Bytes.size());
        textKeys.emplace_back(entry.Text.data(), entry.Text.size());

        TDecodeValue decode;
        decode.Offset = static_cast<std::uint32_t>(FTexts.size());
        decode.Stop = entry.Stop;
        // A text of the one character U+0000 stands for stop data that shows nothing.
        if (!IsSilentText(entry.Text)) {
            decode.Length = static_cast<std::uint32_t>(entry.Text.size());
            FTexts.insert(FTexts.end(), entry.Text.begin(), entry.Text.end());
        }
        FDecodeValues.push_back(decode);

        TEncodeValue encode;
        encode.Offset = static_cast<std::uint32_t>(FBytes.size());
        encode.Length = static_cast<std::uint32_t>(entry.Bytes.size());
        encode.KeyLength = static_cast<std::uint32_t>(entry.Text.size());
        FBytes.insert(FBytes.end(), entry.Bytes.begin(), entry.Bytes.end());
        FEncodeValues.push_back(encode);

        if (entry.Stop && FFirstStop < 0) {
            FFirstStop = static_cast<int>(FEncodeValues.size() - 1);
        }
    }
    FByteTrie.Build(byteKeys);
    FTextTrie.Build(textKeys);
    BuildDecodeCells(table);
    BuildEncodeCells(table);
    FData = table.data();
    FSize = table.size();
    FCapacity = table.capacity();
    FBuilt = true;
}

TCodecIndex::TDecodeCell TCodecIndex::DecodeCellFor(const TCodeTable& table, std::int32_t entry,
                                                    std::uint8_t keyLength, bool allowShort) const
{
    TDecodeCell cell;
    cell.SetValue(static_cast<std::uint32_t>(entry));
    cell.KeyLength = keyLength;
    cell.Kind = CellEntry;
    const TTableRecord& record = table[static_cast<std::size_t>(entry)];
    const bool silent = IsSilentText(record.Text);
    if (allowShort && !record.Stop && (silent || record.Text.size() <= std::size(cell.Units))) {
        cell.Kind = CellShort;
        if (!silent) {
            cell.Count = static_cast<std::uint8_t>(record.Text.size());
            std::copy(record.Text.begin(), record.Text.end(), cell.Units);
        }
    }
    return cell;
}

void TCodecIndex::BuildDecodeCells(const TCodeTable& table)
{
    // The first entry of each one-byte key and of the longer keys starting with each byte, and
    // the entries of the longer keys grouped by their first byte.
    std::array<std::int32_t, 256> one;
    std::array<std::int32_t, 256> longer;
    one.fill(NoEntry);
    longer.fill(NoEntry);
    std::array<std::vector<std::int32_t>, 256> longerByFirst;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TByteArray& bytes = table[i].Bytes;
        const auto entry = static_cast<std::int32_t>(i);
        if (bytes.size() == 1) {
            KeepFirst(one[bytes[0]], entry);
        } else if (bytes.size() > 1) {
            KeepFirst(longer[bytes[0]], entry);
            longerByFirst[bytes[0]].push_back(entry);
        }
    }

    FDecodeCells.clear();
    for (std::size_t b = 0; b < 256; ++b) {
        const auto cellIndex = static_cast<std::uint32_t>(FDecodeCells.size());
        FFirstByte[b] = cellIndex << 8;
        FLoneCell[b] = cellIndex;
        FLongCode[b] = 0;
        if (one[b] < longer[b]) {
            FDecodeCells.push_back(DecodeCellFor(table, one[b], 1, true));
            continue;
        }
        if (longer[b] == NoEntry) {
            FDecodeCells.emplace_back();
            continue;
        }
        // The first entry of each two-byte key starting with b, and of the longer keys
        // starting with the same two bytes.
        std::array<std::int32_t, 256> two;
        std::array<std::int32_t, 256> deeper;
        two.fill(NoEntry);
        deeper.fill(NoEntry);
        for (std::int32_t entry : longerByFirst[b]) {
            const TByteArray& bytes = table[static_cast<std::size_t>(entry)].Bytes;
            KeepFirst(bytes.size() == 2 ? two[bytes[1]] : deeper[bytes[1]], entry);
        }
        bool settledByTwo = true;
        for (std::size_t second = 0; second < 256 && settledByTwo; ++second) {
            settledByTwo = deeper[second] >= std::min(one[b], two[second]);
        }
        if (!settledByTwo) {
            TDecodeCell cell;
            cell.Kind = CellTrie;
            cell.SetValue(
                static_cast<std::uint32_t>(FByteTrie.RootLink(static_cast<std::uint8_t>(b))));
            FDecodeCells.push_back(cell);
            continue;
        }
        // The block decoder takes every code starting with this byte as two bytes long, so a
        // cell where the one-byte entry wins must not be short.
        FLongCode[b] = 1;
        FFirstByte[b] = cellIndex << 8 | 0xFF;
        for (std::size_t second = 0; second < 256; ++second) {
            const std::int32_t pairEntry = two[second];
            if (pairEntry < one[b]) {
                FDecodeCells.push_back(DecodeCellFor(table, pairEntry, 2, true));
            } else if (one[b] != NoEntry) {
                FDecodeCells.push_back(DecodeCellFor(table, one[b], 1, false));
            } else {
                FDecodeCells.emplace_back();
            }
        }
        // The byte at the end of the data, where only its one-byte entry can match.
        FLoneCell[b] = static_cast<std::uint32_t>(FDecodeCells.size());
        if (one[b] != NoEntry) {
            FDecodeCells.push_back(DecodeCellFor(table, one[b], 1, true));
        } else {
            FDecodeCells.emplace_back();
        }
    }
    FindBlockUnits();
    FindLongRanges();
}

void TCodecIndex::FindBlockUnits()
{
    std::vector<bool> taken(65536);
    for (const TDecodeCell& cell : FDecodeCells) {
        if (cell.Kind == CellShort && cell.Count == 1) {
            taken[cell.Units[0]] = true;
        }
    }
    // A noncharacter is the likely choice; any free unit will do.
    std::size_t free = 0xFFFF;
    while (free > 0 && taken[free]) {
        --free;
    }
    FBlocksUsable = !taken[free];
    FNotOneUnit = static_cast<char16_t>(free);
    FBlockUnits.resize(65536);
    for (std::size_t first = 0; first < 256; ++first) {
        for (std::size_t second = 0; second < 256; ++second) {
            const TDecodeCell& cell = FDecodeCells[FirstCellIndex(
                static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second))];
            const std::uint8_t pair[] = {static_cast<std::uint8_t>(first),
                                         static_cast<std::uint8_t>(second)};
            FBlockUnits[PairKey(pair)] =
                cell.Kind == CellShort && cell.Count == 1 ? cell.Units[0] : FNotOneUnit;
        }
    }
}

void TCodecIndex::BuildEncodeCells(const TCodeTable& table)
{
    // In table order, the first entry whose text starts with a unit decides its cell: a
    // one-unit text wins for good, and a longer one leaves the choice to the trie.
    FEncodeCells.assign(65536, TEncodeCell{});
    for (const TTableRecord& entry : table) {
        if (entry.Text.empty()) {
            continue;
        }
        TEncodeCell& cell = FEncodeCells[entry.Text[0]];
        if (cell.Kind != CellNone) {
            continue;
        }
        if (entry.Text.size() > 1) {
            cell.Kind = CellTrie;
        } else if (entry.Bytes.size() <= std::size(cell.Bytes)) {
            cell.Kind = CellShort;
            cell.Count = static_cast<std::uint8_t>(entry.Bytes.size());
            std::copy(entry.Bytes.begin(), entry.Bytes.end(), cell.Bytes);
        } else {
            cell.Kind = CellEntry;
        }
    }
}

void TCodecIndex::FindLongRanges()
{
    FLongRangeCount = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        if (FLongCode[b] == 0 || (b > 0 && FLongCode[b - 1] != 0)) {
            continue;
        }
        std::size_t last = b;
        while (last + 1 < 256 && FLongCode[last + 1] != 0) {
            ++last;
        }
        if (FLongRangeCount == MaxLongRanges) {
            FLongRangeCount = 0;
            return;
        }
        FLongLow[FLongRangeCount] = static_cast<std::uint8_t>(b);
        FLongSpan[FLongRangeCount] = static_cast<std::uint8_t>(last - b);
        ++FLongRangeCount;
    }
}

template <typename TLongTest>
std::size_t TCodecIndex::DecodeBlocksWith(const TLongTest& longTest, const std::uint8_t* data,
                                          std::size_t pos, std::size_t last, char16_t*& at,
                                          bool& bailed) const
{
    // Locals, because the stores through out could otherwise alias the members.
    const char16_t* units = FBlockUnits.data();
    const char16_t notOneUnit = FNotOneUnit;
    char16_t* out = at;
    bailed = false;
    for (; pos <= last; pos += BlockBytes) {
        const std::uint8_t* block = data + pos;
        const std::uint64_t longCodes = longTest(block);
        const std::uint64_t starts = ~SecondBytesOf(longCodes);
        auto unitAt = [block, units](std::size_t i) { return units[PairKey(block + i)]; };
        // Two codes a step: fewer branches, and the two lookups overlap.
        std::uint64_t pending = starts;
        while (pending != 0) {
            const auto i = static_cast<std::size_t>(std::countr_zero(pending));
            pending &= pending - 1;
            const char16_t first = unitAt(i);
            if (first == notOneUnit) {
                at = out;
                bailed = true;
                return pos + i;
            }
            if (pending == 0) {
                *out++ = first;
                break;
            }
            const auto j = static_cast<std::size_t>(std::countr_zero(pending));
            pending &= pending - 1;
            const char16_t second = unitAt(j);
            out[0] = first;
            if (second == notOneUnit) {
                at = out + 1;
                bailed = true;
                return pos + j;
            }
            out[1] = second;
            out += 2;
        }
        // A two-byte code that starts at the last byte takes the byte after the block.
        pos += static_cast<std::size_t>((longCodes & starts) >> 63);
    }
    at = out;
    return pos;
}

std::size_t TCodecIndex::DecodeBlocks(const std::uint8_t* data, std::size_t pos, std::size_t last,
                                      char16_t*& at, bool& bailed) const
{
#if defined(__SSE2__) || defined(_M_X64)
    const std::uint8_t* lows = FLongLow.data();
    const std::uint8_t* spans = FLongSpan.data();
    switch (FLongRangeCount) {
    case 1:
        return DecodeBlocksWith(TByteRanges<1>(lows, spans, FLongRangeCount), data, pos, last, at,
                                bailed);
    case 2:
        return DecodeBlocksWith(TByteRanges<2>(lows, spans, FLongRangeCount), data, pos, last, at,
                                bailed);
    case 3:
    case 4:
        return DecodeBlocksWith(TByteRanges<4>(lows, spans, FLongRangeCount), data, pos, last, at,
                                bailed);
    default:
        break;
    }
#endif
    const std::uint8_t* longCode = FLongCode.data();
    auto byTable = [longCode](const std::uint8_t* block) {
        std::uint64_t longCodes = 0;
        for (std::size_t i = 0; i < BlockBytes; ++i) {
            longCodes |= std::uint64_t{longCode[block[i]]} << i;
        }
        return longCodes;
    };
    return DecodeBlocksWith(byTable, data, pos, last, at, bailed);
}

std::size_t TCodecIndex::DecodeStretches(const std::uint8_t* data, std::size_t pos,
                                         std::size_t lastBlock, TAppender<UString>& out) const
{
    // Room is made for a stretch of blocks at a time. Stretches start short and double, so that
    // a short string that ends in stop data does not make room for the rest of the data.
    static_assert(MaxStretch <= TAppender<UString>::Capacity);
    std::size_t stretch = BlockBytes;
    bool bailed = false;
    while (!bailed && pos <= lastBlock) {
        const std::size_t last = std::min(lastBlock, pos + stretch - BlockBytes);
        char16_t* at = out.Room(last - pos + BlockBytes);
        pos = DecodeBlocks(data, pos, last, at, bailed);
        out.MoveTo(at);
        stretch = std::min(2 * stretch, MaxStretch);
    }
    return pos;
}

std::size_t TCodecIndex::Decode(const TTable& table, const std::uint8_t* data, std::size_t size,
                                UString& text, const TLeadBytes& leadBytes, int maxLen,
                                bool& stopped)
{
    // Decoding stops once maxLen bytes are consumed, but an entry that starts before that point
    // is read whole, even past it.
    const std::size_t end = maxLen > 0 ? std::min(size, static_cast<std::size_t>(maxLen)) : size;
    // A block reads one byte past itself, and all its codes must start before end.
    const bool blocks = FBlocksUsable && end >= BlockBytes && size > BlockBytes;
    const std::size_t lastBlock = blocks ? std::min(end - BlockBytes, size - BlockBytes - 1) : 0;
    // The texts of raw bytes are looked up only when a byte turns out raw.
    const std::array<UString, 256>* raw = nullptr;
    TAppender<UString> out(text);
    std::size_t pos = 0;
    bool stop = false;
    bool rawNext = false;
    while (!stop && pos < end) {
        if (!rawNext && blocks && pos <= lastBlock) {
            pos = DecodeStretches(data, pos, lastBlock, out);
            if (pos >= end) {
                break;
            }
        }
        std::int32_t entry = -1;
        std::size_t keyLength = 1;
        if (!rawNext) {
            const TDecodeCell& cell = DecodeCellAt(data, pos, size);
            if (cell.Kind == CellShort) {
                char16_t* at = out.Room(std::size(cell.Units));
                std::memcpy(at, cell.Units, sizeof(cell.Units));
                out.MoveTo(at + cell.Count);
                pos += cell.KeyLength;
                continue;
            }
            if (cell.Kind == CellEntry) {
                entry = static_cast<std::int32_t>(cell.Value());
                keyLength = cell.KeyLength;
            } else if (cell.Kind == CellTrie) {
                entry = FByteTrie.FirstMatchFrom(static_cast<std::int32_t>(cell.Value()),
                                                 data + pos, size - pos, keyLength);
            }
        }
        if (entry >= 0) {
            const TDecodeValue& value = FDecodeValues[static_cast<std::size_t>(entry)];
            out.Put(FTexts.data() + value.Offset, value.Length);
            pos += keyLength;
            stop = value.Stop;
            continue;
        }
        if (raw == nullptr) {
            raw = &FRawTexts.For(table);
        }
        const std::uint8_t byte = data[pos];
        out.Put((*raw)[byte].data(), (*raw)[byte].size());
        // A lead byte no entry knows takes the next byte raw with it, so that an unknown
        // two-byte code stays in one piece.
        rawNext = !rawNext && leadBytes[byte];
        ++pos;
    }
    stopped = stop;
    return pos;
}

std::size_t TCodecIndex::EncodeSettled(const char16_t* units, std::size_t pos, std::size_t size,
                                       char16_t escapeStart, TAppender<TByteArray>& out) const
{
    // Runs of characters, written with no capacity check: room for a run's longest output is
    // made before it.
    constexpr std::size_t RunUnits =
        TAppender<TByteArray>::Capacity / std::size(TEncodeCell{}.Bytes);
    // A local, because the stores through at could otherwise alias the member.
    const TEncodeCell* cells = FEncodeCells.data();
    bool settled = true;
    while (settled && pos < size) {
        const std::size_t runEnd = pos + std::min(size - pos, RunUnits);
        std::uint8_t* at = out.Room(std::size(TEncodeCell{}.Bytes) * (runEnd - pos));
        // Two characters a step while both are settled; the loop below takes the rest. Both
        // bytes of a cell are copied whatever its count: a fixed-size copy, no branch.
        for (; pos + 1 < runEnd; pos += 2) {
            const char16_t unit0 = units[pos];
            const char16_t unit1 = units[pos + 1];
            const TEncodeCell& cell0 = cells[unit0];
            const TEncodeCell& cell1 = cells[unit1];
            if (cell0.Kind != CellShort || cell1.Kind != CellShort || unit0 == escapeStart ||
                unit1 == escapeStart) {
                break;
            }
            std::memcpy(at, cell0.Bytes, sizeof(cell0.Bytes));
            at += cell0.Count;
            std::memcpy(at, cell1.Bytes, sizeof(cell1.Bytes));
            at += cell1.Count;
        }
        for (; pos < runEnd; ++pos) {
            const char16_t unit = units[pos];
            const TEncodeCell& cell = cells[unit];
            if (cell.Kind != CellShort || unit == escapeStart) {
                settled = false;
                break;
            }
            std::memcpy(at, cell.Bytes, sizeof(cell.Bytes));
            at += cell.Count;
        }
        out.MoveTo(at);
    }
    return pos;
}

std::size_t TCodecIndex::EncodeStep(const TTable& table, const TByteMaskView& mask, bool mayEscape,
                                    std::u16string_view rest, TAppender<TByteArray>& out) const
{
    // Escapes come before entries.
    if (mayEscape) {
        std::uint8_t byte = 0;
        std::size_t consumed = 0;
        if (MatchByteMask(mask, rest, byte, consumed)) {
            out.Put(byte);
            return consumed;
        }
    }
    const TEncodeCell& cell = FEncodeCells[rest[0]];
    if (cell.Kind == CellShort) {
        out.Put(cell.Bytes, cell.Count);
        return 1;
    }
    // The trie's link for the unit is the winning entry, or the node to walk on from.
    using TTrie = TFirstMatchTrie<char16_t>;
    const std::int32_t link = FTextTrie.RootLink(rest[0]);
    std::int32_t entry = -1;
    std::size_t keyLength = 1;
    if (cell.Kind == CellEntry) {
        entry = TTrie::FinalEntry(link);
    } else if (cell.Kind == CellTrie) {
        entry = FTextTrie.FirstMatchFrom(link, rest.data(), rest.size(), keyLength);
    }
    if (entry < 0) {
        out.Put(table.DefaultBytes.data(), table.DefaultBytes.size());
        return 1;
    }
    const TEncodeValue& value = FEncodeValues[static_cast<std::size_t>(entry)];
    out.Put(FBytes.data() + value.Offset, value.Length);
    return keyLength;
}

std::size_t TCodecIndex::Encode(const TTable& table, const UString& text, TByteArray& dest) const
{
    const TByteMaskView mask = MaskOf(table);
    // With a prefix, only its first character can start an escape; without one, any can, and
    // every character takes the full step.
    const bool anyCanEscape = mask.Prefix.empty();
    const char16_t escapeStart = anyCanEscape ? u'\0' : mask.Prefix[0];
    const std::size_t start = dest.size();
    {
        TAppender<TByteArray> out(dest);
        const std::u16string_view units = text;
        std::size_t pos = 0;
        while (pos < units.size()) {
            if (!anyCanEscape) {
                pos = EncodeSettled(units.data(), pos, units.size(), escapeStart, out);
                if (pos >= units.size()) {
                    break;
                }
            }
            pos += EncodeStep(table, mask, anyCanEscape || units[pos] == escapeStart,
                              units.substr(pos), out);
        }
    }
    return dest.size() - start;
}

} // namespace codingtable
