#pragma once

#include "codingtable/byte_mask.h"
#include "codingtable/table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace codingtable {

// A trie over keys of code units (bytes or UTF-16 units) that answers, for a position in the
// input, which key of the lowest number is a prefix of the input there. Keys are numbered by
// table position, so the answer is the entry a walk in table order would meet first: not the
// longest match. Empty keys are left out; they never match.
template <typename Unit> class TFirstMatchTrie {
public:
    static constexpr std::int32_t NoEntry = INT32_MAX;
    // A link to a child is its node number; NoChild when there is none; or, for a child below
    // which no earlier entry ends, -2 - that child's entry, so the walk can stop without
    // visiting the node.
    static constexpr std::int32_t NoChild = -1;

    // keys[i] is the key of entry i.
    void Build(const std::vector<std::span<const Unit>>& keys);

    // The link for the first unit of a match, from a table over every unit value.
    std::int32_t RootLink(Unit unit) const { return FRoot[static_cast<std::size_t>(unit)]; }
    static bool IsFinal(std::int32_t link) { return link < NoChild; }
    static std::int32_t FinalEntry(std::int32_t link) { return -2 - link; }

    // Goes on from the node that RootLink(input[0]) named: the lowest entry whose key is a
    // prefix of input[0, size), or -1; keyLength gets that key's length. Reads no unit at or
    // past input + size.
    std::int32_t FirstMatchFrom(std::int32_t node, const Unit* input, std::size_t size,
                                std::size_t& keyLength) const;

private:
    struct TNode {
        std::int32_t Best = NoEntry;   // lowest entry whose key ends here
        std::int32_t SubMin = NoEntry; // lowest entry ending here or anywhere below
        std::int32_t Dense = -1;       // block of FDense holding every child link, or -1
        std::uint32_t First = 0;       // sorted child links in FEdgeUnits/FEdgeLinks otherwise
        std::uint32_t Count = 0;
    };

    std::int32_t Child(const TNode& node, Unit unit) const;

    std::vector<std::int32_t> FRoot;
    std::vector<TNode> FNodes;
    std::vector<Unit> FEdgeUnits;
    std::vector<std::int32_t> FEdgeLinks;
    std::vector<std::int32_t> FDense;
};

// The walk is defined here so that the codec's loops can inline it.
template <typename Unit>
inline std::int32_t TFirstMatchTrie<Unit>::Child(const TNode& node, Unit unit) const
{
    if (node.Dense >= 0) {
        return FDense[static_cast<std::size_t>(node.Dense) *
                          (std::size_t{1} << (8 * sizeof(Unit))) +
                      static_cast<std::size_t>(unit)];
    }
    const Unit* first = FEdgeUnits.data() + node.First;
    const Unit* last = first + node.Count;
    const Unit* found = last;
    if (node.Count <= 8) {
        found = std::find(first, last, unit);
    } else {
        found = std::lower_bound(first, last, unit);
        if (found != last && *found != unit) {
            found = last;
        }
    }
    return found == last ? NoChild
                         : FEdgeLinks[static_cast<std::size_t>(found - FEdgeUnits.data())];
}

template <typename Unit>
inline std::int32_t TFirstMatchTrie<Unit>::FirstMatchFrom(std::int32_t nodeIndex, const Unit* input,
                                                          std::size_t size,
                                                          std::size_t& keyLength) const
{
    const TNode* node = &FNodes[static_cast<std::size_t>(nodeIndex)];
    std::int32_t best = node->Best;
    keyLength = 1;
    for (std::size_t i = 1; i < size; ++i) {
        const std::int32_t link = Child(*node, input[i]);
        if (link == NoChild) {
            break;
        }
        if (IsFinal(link)) {
            if (FinalEntry(link) < best) {
                best = FinalEntry(link);
                keyLength = i + 1;
            }
            break;
        }
        node = &FNodes[static_cast<std::size_t>(link)];
        // Nothing at or below this node comes earlier in the table than what we have.
        if (node->SubMin >= best) {
            break;
        }
        if (node->Best < best) {
            best = node->Best;
            keyLength = i + 1;
        }
    }
    return best == NoEntry ? -1 : best;
}

// The text each of the 256 bytes decodes to when no entry covers it, rebuilt when the mask
// fields it derives from change.
class TRawByteTexts {
public:
    const std::array<UString, 256>& For(const TTable& table);

private:
    bool FBuilt = false;
    UString FByteFormat;
    UString FPrefix;
    UString FSuffix;
    std::uint8_t FKind = 0;
    std::array<UString, 256> FTexts;
};

// Appends to a string or byte array through a raw write position (codec_index.cpp).
template <typename Out> class TAppender;

// For a block of 64 bytes in which a code starts at byte 0: bit i of longCodes is set when
// a code starting at byte i is two bytes long. Returns the bits of the bytes that are the second
// byte of a code, so every other bit marks where a code starts. Within a run of long-code bytes
// that begins at bit r, codes start at r, r + 2, ..., so the second bytes are the bits after r at
// an odd distance from it, the bit just past the run included. Adding the starts of the runs that
// begin on odd bits to the runs carries through exactly those runs, which tells each run's parity
// without a loop over the bits.
constexpr std::uint64_t SecondBytesOf(std::uint64_t longCodes)
{
    constexpr std::uint64_t EvenBits = 0x5555555555555555;
    const std::uint64_t afterLong = longCodes << 1;
    const std::uint64_t oddRunStarts = longCodes & ~afterLong & ~EvenBits;
    const std::uint64_t evenRunsShifted = (oddRunStarts + longCodes) << 1;
    return (EvenBits ^ evenRunsShifted) & afterLong;
}

// The lookup structures of the codec over one state of TTable::Table. The entries are copied in
// (keys into the tries, texts and bytes into flat buffers), so decoding and encoding touch only
// compact memory.
//
// Most codes are settled by their first unit, or for bytes by the first two: a one-byte entry
// listed before every longer entry with that byte always wins, and so does a two-byte entry when
// no longer one with the same two bytes comes before it. Those answers are worked out when the
// index is built and kept in flat cells (a cell per first byte, a block of 256 cells per byte
// that starts two-byte codes, a cell per UTF-16 unit), with short values stored in the cell
// itself. Only what the cells cannot settle goes to the tries.
class TCodecIndex {
public:
    // True when the index was built for this table and the table's storage, count and capacity
    // are unchanged since. Edits of entries in place that keep all three are not seen; the
    // loader calls Invalidate for its own changes.
    bool IsCurrent(const TCodeTable& table) const;
    // True when every entry still has the keys, values and stop flag the index was built
    // from. Costs a pass over the table, so only checks call it.
    bool Matches(const TCodeTable& table) const;
    void Build(const TCodeTable& table);
    void Invalidate() { FBuilt = false; }

    // As TTable::ImportText; the table is the one the index was built for.
    std::size_t Decode(const TTable& table, const std::uint8_t* data, std::size_t size,
                       UString& text, const TLeadBytes& leadBytes, int maxLen, bool& stopped);
    // As the text part of TTable::ExportString.
    std::size_t Encode(const TTable& table, const UString& text, TByteArray& dest) const;
    // The index of the first stop entry, or -1: TTable::StopData(0) without the walk.
    int FirstStop() const { return FFirstStop; }

private:
    // What an entry gives: a range of FTexts or FBytes, and for decoding whether it is stop
    // data.
    struct TDecodeValue {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
        bool Stop = false;
    };
    struct TEncodeValue {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
        std::uint32_t KeyLength = 0;
    };

    // How a cell settles the code at the input position.
    enum TCellKind : std::uint8_t {
        // Append the cell's own units or bytes (Count of them) and advance by the key length
        // (KeyLength for decoding, one unit for encoding). A decoding cell that the block
        // decoder can reach is short only when its key length is the one that FLongCode gives
        // its first byte.
        CellShort,
        // One entry wins (a decoding cell's value; for encoding, the trie's root link names
        // it); what it gives is in FDecodeValues or FEncodeValues.
        CellEntry,
        // No entry matches: a raw byte when decoding, DefaultBytes when encoding.
        CellNone,
        // Longer keys may win: the trie walks on from the node that is a decoding cell's value,
        // or for encoding the unit's root link.
        CellTrie,
    };
    // Eight bytes, so that a block of 256 takes 2 KiB.
    struct TDecodeCell {
        // A short cell's units; any other cell keeps its entry or trie node here (Value).
        char16_t Units[2] = {};
        std::uint8_t Count = 0;
        std::uint8_t KeyLength = 1;
        TCellKind Kind = CellNone;

        std::uint32_t Value() const
        {
            std::uint32_t value = 0;
            std::memcpy(&value, Units, sizeof(value));
            return value;
        }
        void SetValue(std::uint32_t value) { std::memcpy(Units, &value, sizeof(value)); }
    };
    // Four bytes, so that the cells of a few thousand characters stay in the fastest cache. A
    // cell that is not short leaves its entry or node to the trie's root link.
    struct TEncodeCell {
        std::uint8_t Bytes[2] = {};
        std::uint8_t Count = 0;
        TCellKind Kind = CellNone;
    };

    void BuildDecodeCells(const TCodeTable& table);
    void BuildEncodeCells(const TCodeTable& table);
    // The cell that gives entry for a key of keyLength bytes; a short one when allowShort and
    // the entry's text fits.
    TDecodeCell DecodeCellFor(const TCodeTable& table, std::int32_t entry, std::uint8_t keyLength,
                              bool allowShort) const;
    void FindBlockUnits();
    // Decodes whole blocks of 64 bytes from pos through one-unit short cells, one unit a code
    // written at at (which has room for a unit per byte up to last + 64), as long as a block
    // starts at or before last. Reads up to data[last + 64]. Returns the new position; bailed
    // tells that it stopped at a code that needs more than a one-unit short cell.
    std::size_t DecodeBlocks(const std::uint8_t* data, std::size_t pos, std::size_t last,
                             char16_t*& at, bool& bailed) const;
    // The same with the test that marks the bytes starting two-byte codes, as a template so
    // that the test inlines.
    template <typename TLongTest>
    std::size_t DecodeBlocksWith(const TLongTest& longTest, const std::uint8_t* data,
                                 std::size_t pos, std::size_t last, char16_t*& at,
                                 bool& bailed) const;
    void FindLongRanges();
    // Decodes blocks from pos while a block starts at or before lastBlock, making room as it
    // goes. Returns the new position.
    std::size_t DecodeStretches(const std::uint8_t* data, std::size_t pos, std::size_t lastBlock,
                                TAppender<UString>& out) const;
    // Encodes units from pos while short cells settle them and none is escapeStart. Returns the
    // position of the first that is not settled, or size.
    std::size_t EncodeSettled(const char16_t* units, std::size_t pos, std::size_t size,
                              char16_t escapeStart, TAppender<TByteArray>& out) const;
    // Encodes the character at the start of rest (not empty) the full way: an escape when
    // mayEscape and one matches, else the first entry, else DefaultBytes. Returns the units
    // consumed.
    std::size_t EncodeStep(const TTable& table, const TByteMaskView& mask, bool mayEscape,
                           std::u16string_view rest, TAppender<TByteArray>& out) const;
    // The cell for the code at data[pos], with data[pos + 1] read only when it exists.
    const TDecodeCell& DecodeCellAt(const std::uint8_t* data, std::size_t pos,
                                    std::size_t size) const
    {
        const std::uint8_t first = data[pos];
        if (pos + 1 >= size) {
            return FDecodeCells[FLoneCell[first]];
        }
        return FDecodeCells[FirstCellIndex(first, data[pos + 1])];
    }
    // A cell per first byte, or a block of 256 cells for a byte that starts two-byte codes: the
    // first-byte table holds the cell (or block) index shifted left by 8 and, in the low byte,
    // the mask for the second byte (0 or 0xFF), so finding the cell takes no branch.
    std::size_t FirstCellIndex(std::uint8_t first, std::uint8_t second) const
    {
        const std::uint32_t slot = FFirstByte[first];
        return static_cast<std::size_t>((slot >> 8) + (second & slot));
    }

    bool FBuilt = false;
    const TTableRecord* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    int FFirstStop = -1;

    TFirstMatchTrie<std::uint8_t> FByteTrie;
    std::vector<TDecodeValue> FDecodeValues;
    std::vector<char16_t> FTexts;
    std::array<std::uint32_t, 256> FFirstByte{};
    // The cell for each byte as the last of the data, where no second byte can be read.
    std::array<std::uint32_t, 256> FLoneCell{};
    // 1 for a byte whose block of cells is reached through a second byte (its short cells are
    // all two-byte codes), else 0.
    std::array<std::uint8_t, 256> FLongCode{};
    // The same bytes as ranges Low to Low + Span, when they make at most MaxLongRanges; a
    // count of 0 means that the table has to be used.
    static constexpr std::size_t MaxLongRanges = 4;
    std::size_t FLongRangeCount = 0;
    std::array<std::uint8_t, MaxLongRanges> FLongLow{};
    std::array<std::uint8_t, MaxLongRanges> FLongSpan{};
    std::vector<TDecodeCell> FDecodeCells;
    // What the block decoder reads instead of FDecodeCells, by the first two bytes of a code
    // (as PairKey in codec_index.cpp reads them) with no indirection: the unit of a short cell of
    // exactly one unit, FNotOneUnit for every other cell. FNotOneUnit is a unit no such cell gives;
    // when every unit is taken, blocks are not used.
    std::vector<char16_t> FBlockUnits;
    char16_t FNotOneUnit = 0;
    bool FBlocksUsable = false;

    TFirstMatchTrie<char16_t> FTextTrie;
    std::vector<TEncodeValue> FEncodeValues;
    std::vector<std::uint8_t> FBytes;
    // A cell for every UTF-16 unit: 256 KiB, of which a table's characters touch only their
    // own few ranges, and no second lookup on the way.
    std::vector<TEncodeCell> FEncodeCells;

    TRawByteTexts FRawTexts;
};

} // namespace codingtable
