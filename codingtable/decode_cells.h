#pragma once

#include "codingtable/cell_kind.h"
#include "codingtable/first_match_trie.h"
#include "codingtable/table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace codingtable {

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

template <typename Out> class TAppender;

// The decoding half of the codec's index over one state of TTable::Table: each entry's text in
// one flat buffer, a trie over the byte keys, and flat cells that settle most codes by their
// first byte, or by the first two for a byte that starts two-byte codes (a one-byte entry listed
// before every longer entry with that byte always wins, and so does a two-byte entry when no
// longer one with the same two bytes comes before it). Short values are stored in the cell
// itself; only what the cells cannot settle goes to the trie. Where every code of a stretch is
// settled by a cell of one unit, a block decoder takes 64 bytes at a time.
class TDecodeCells {
public:
    void Build(const TCodeTable& table);
    // True when every entry still has the stop flag and decoded text the cells were built
    // from; the bytes are kept, and checked, by TEncodeCells. A silent text and an empty one
    // decode alike, so they are not told apart.
    bool Matches(const TCodeTable& table) const;
    // As TTable::ImportText; the table is the one the cells were built from.
    std::size_t Decode(const TTable& table, const std::uint8_t* data, std::size_t size,
                       UString& text, const TLeadBytes& leadBytes, int maxLen, bool& stopped);

private:
    // What an entry gives: a range of FTexts, and whether it is stop data.
    struct TDecodeValue {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
        bool Stop = false;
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

    void BuildCells(const TCodeTable& table);
    // The cell that gives entry for a key of keyLength bytes; a short one when allowShort and
    // the entry's text fits.
    TDecodeCell CellFor(const TCodeTable& table, std::int32_t entry, std::uint8_t keyLength,
                        bool allowShort) const;
    void FindBlockUnits();
    void FindLongRanges();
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
    // Decodes blocks from pos while a block starts at or before lastBlock, making room as it
    // goes. Returns the new position.
    std::size_t DecodeStretches(const std::uint8_t* data, std::size_t pos, std::size_t lastBlock,
                                TAppender<UString>& out) const;
    // The cell for the code at data[pos], with data[pos + 1] read only when it exists.
    const TDecodeCell& CellAt(const std::uint8_t* data, std::size_t pos, std::size_t size) const
    {
        const std::uint8_t first = data[pos];
        if (pos + 1 >= size) {
            return FCells[FLoneCell[first]];
        }
        return FCells[FirstCellIndex(first, data[pos + 1])];
    }
    // A cell per first byte, or a block of 256 cells for a byte that starts two-byte codes: the
    // first-byte table holds the cell (or block) index shifted left by 8 and, in the low byte,
    // the mask for the second byte (0 or 0xFF), so finding the cell takes no branch.
    std::size_t FirstCellIndex(std::uint8_t first, std::uint8_t second) const
    {
        const std::uint32_t slot = FFirstByte[first];
        return static_cast<std::size_t>((slot >> 8) + (second & slot));
    }

    TFirstMatchTrie<std::uint8_t> FByteTrie;
    std::vector<TDecodeValue> FValues;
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
    std::vector<TDecodeCell> FCells;
    // What the block decoder reads instead of FCells, by the first two bytes of a code (as
    // PairKey in decode_cells.cpp reads them) with no indirection: the unit of a short cell of
    // exactly one unit, FNotOneUnit for every other cell. FNotOneUnit is a unit no such cell gives;
    // when every unit is taken, blocks are not used.
    std::vector<char16_t> FBlockUnits;
    char16_t FNotOneUnit = 0;
    bool FBlocksUsable = false;

    TRawByteTexts FRawTexts;
};

} // namespace codingtable
