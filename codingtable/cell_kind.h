#pragma once

#include <cstdint>

namespace codingtable {

// How a cell of the codec's index settles the code at the input position (TDecodeCells,
// TEncodeCells).
enum TCellKind : std::uint8_t {
    // Append the cell's own units or bytes (Count of them) and advance by the key length
    // (KeyLength for decoding, one unit for encoding). A decoding cell that the block
    // decoder can reach is short only when its key length is the one that FLongCode gives
    // its first byte.
    CellShort,
    // One entry wins (a decoding cell's value; for encoding, the trie's root link names
    // it); what it gives is in the entry values.
    CellEntry,
    // No entry matches: a raw byte when decoding, DefaultBytes when encoding.
    CellNone,
    // Longer keys may win: the trie walks on from the node that is a decoding cell's value,
    // or for encoding the unit's root link.
    CellTrie,
};

} // namespace codingtable
