#include "codingtable/decode_cells.h"

#include "codingtable/appender.h"
#include "codingtable/byte_mask.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace codingtable {

namespace {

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

void TDecodeCells::Build(const TCodeTable& table)
{
    std::vector<std::span<const std::uint8_t>> keys;
    keys.reserve(table.size());
    FValues.clear();
    FTexts.clear();
    for (const TTableRecord& entry : table) {
        keys.emplace_back(entry.Bytes.data(), entry.Bytes.size());
        TDecodeValue value;
        value.Offset = static_cast<std::uint32_t>(FTexts.size());
        value.Stop = entry.Stop;
        // A text of the one character U+0000 stands for stop data that shows nothing.
        if (!IsSilentText(entry.Text)) {
            value.Length = static_cast<std::uint32_t>(entry.Text.size());
            FTexts.insert(FTexts.end(), entry.Text.begin(), entry.Text.end());
        }
        FValues.push_back(value);
    }
    FByteTrie.Build(keys);
    BuildCells(table);
}

bool TDecodeCells::Matches(const TCodeTable& table) const
{
    if (table.size() != FValues.size()) {
        return false;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TTableRecord& entry = table[i];
        const TDecodeValue& value = FValues[i];
        if (entry.Stop != value.Stop) {
            return false;
        }
        // A silent text is kept only as its length; any other text is kept whole.
        const bool textMatches = IsSilentText(entry.Text)
                                     ? value.Length == 0
                                     : value.Length == entry.Text.size() &&
                                           std::equal(entry.Text.begin(), entry.Text.end(),
                                                      FTexts.begin() + value.Offset);
        if (!textMatches) {
            return false;
        }
    }
    return true;
}

TDecodeCells::TDecodeCell TDecodeCells::CellFor(const TCodeTable& table, std::int32_t entry,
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

void TDecodeCells::BuildCells(const TCodeTable& table)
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

    FCells.clear();
    for (std::size_t b = 0; b < 256; ++b) {
        const auto cellIndex = static_cast<std::uint32_t>(FCells.size());
        FFirstByte[b] = cellIndex << 8;
        FLoneCell[b] = cellIndex;
        FLongCode[b] = 0;
        if (one[b] < longer[b]) {
            FCells.push_back(CellFor(table, one[b], 1, true));
            continue;
        }
        if (longer[b] == NoEntry) {
            FCells.emplace_back();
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
            FCells.push_back(cell);
            continue;
        }
        // The block decoder takes every code starting with this byte as two bytes long, so a
        // cell where the one-byte entry wins must not be short.
        FLongCode[b] = 1;
        FFirstByte[b] = cellIndex << 8 | 0xFF;
        for (std::size_t second = 0; second < 256; ++second) {
            const std::int32_t pairEntry = two[second];
            if (pairEntry < one[b]) {
                FCells.push_back(CellFor(table, pairEntry, 2, true));
            } else if (one[b] != NoEntry) {
                FCells.push_back(CellFor(table, one[b], 1, false));
            } else {
                FCells.emplace_back();
            }
        }
        // The byte at the end of the data, where only its one-byte entry can match.
        FLoneCell[b] = static_cast<std::uint32_t>(FCells.size());
        if (one[b] != NoEntry) {
            FCells.push_back(CellFor(table, one[b], 1, true));
        } else {
            FCells.emplace_back();
        }
    }
    FindBlockUnits();
    FindLongRanges();
}

void TDecodeCells::FindBlockUnits()
{
    std::vector<bool> taken(65536);
    for (const TDecodeCell& cell : FCells) {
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
            const TDecodeCell& cell = FCells[FirstCellIndex(static_cast<std::uint8_t>(first),
                                                            static_cast<std::uint8_t>(second))];
            const std::uint8_t pair[] = {static_cast<std::uint8_t>(first),
                                         static_cast<std::uint8_t>(second)};
            FBlockUnits[PairKey(pair)] =
                cell.Kind == CellShort && cell.Count == 1 ? cell.Units[0] : FNotOneUnit;
        }
    }
}

void TDecodeCells::FindLongRanges()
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
std::size_t TDecodeCells::DecodeBlocksWith(const TLongTest& longTest, const std::uint8_t* data,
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

std::size_t TDecodeCells::DecodeBlocks(const std::uint8_t* data, std::size_t pos, std::size_t last,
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

std::size_t TDecodeCells::DecodeStretches(const std::uint8_t* data, std::size_t pos,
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

std::size_t TDecodeCells::Decode(const TTable& table, const std::uint8_t* data, std::size_t size,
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
            const TDecodeCell& cell = CellAt(data, pos, size);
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
            const TDecodeValue& value = FValues[static_cast<std::size_t>(entry)];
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
    out.Flush();
    stopped = stop;
    return pos;
}

} // namespace codingtable
