#pragma once

#include "codingtable/cell_kind.h"
#include "codingtable/first_match_trie.h"
#include "codingtable/table.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace codingtable {

struct TByteMaskView;
template <typename Out> class TAppender;

// The encoding half of the codec's index over one state of TTable::Table: each entry's bytes in
// one flat buffer, a trie over the texts, and a cell for every UTF-16 unit. The first entry in
// table order whose text starts with a unit decides its cell: a one-unit text settles the unit
// for good, with its bytes in the cell when they fit; a longer one leaves the choice to the trie.
class TEncodeCells {
public:
    void Build(const TCodeTable& table);
    // True when every entry still has the bytes and the text length the cells were built from;
    // the texts themselves are kept, and checked, by TDecodeCells.
    bool Matches(const TCodeTable& table) const;
    // As the text part of TTable::ExportString; the table is the one the cells were built from.
    // *defaulted (when given) is set once some character took the table's DefaultBytes.
    std::size_t Encode(const TTable& table, std::u16string_view text, TByteArray& dest,
                       bool* defaulted = nullptr) const;

private:
    // What an entry gives: a range of FBytes, and the length of the text it matches.
    struct TEncodeValue {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
        std::uint32_t KeyLength = 0;
    };
    // Four bytes, so that the cells of a few thousand characters stay in the fastest cache. A
    // cell that is not short leaves its entry or node to the trie's root link.
    struct TEncodeCell {
        std::uint8_t Bytes[2] = {};
        std::uint8_t Count = 0;
        TCellKind Kind = CellNone;
    };

    void BuildCells(const TCodeTable& table);
    // Encodes units from pos while short cells settle them and none is escapeStart. Returns the
    // position of the first that is not settled, or size.
    std::size_t EncodeSettled(const char16_t* units, std::size_t pos, std::size_t size,
                              char16_t escapeStart, TAppender<TByteArray>& out) const;
    // Encodes the character at the start of rest (not empty) the full way: an escape when
    // mayEscape and one matches, else the first entry, else DefaultBytes (and defaulted is set).
    // Returns the units consumed.
    std::size_t EncodeStep(const TTable& table, const TByteMaskView& mask, bool mayEscape,
                           std::u16string_view rest, TAppender<TByteArray>& out,
                           bool& defaulted) const;

    TFirstMatchTrie<char16_t> FTextTrie;
    std::vector<TEncodeValue> FValues;
    std::vector<std::uint8_t> FBytes;
    // A cell for every UTF-16 unit: 256 KiB, of which a table's characters touch only their
    // own few ranges, and no second lookup on the way.
    std::vector<TEncodeCell> FCells;
};

} // namespace codingtable
