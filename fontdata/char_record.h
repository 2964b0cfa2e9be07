#pragma once

#include <cstdint>
#include <vector>

namespace fontdata {

// Largest glyph: 64 rows of 64 pixels, whatever the cell size.
constexpr int MaxGlyphSize = 64;
// A stored row never holds more than 64 pixels at 4 pixels a byte.
constexpr int MaxPackedWidth = 16;

// One glyph in memory. Every field is a byte, so the record has no padding and copying a glyph
// copies Width, PackedWidth and Empty along with the pixels.
struct TCharRecord {
    // Width in pixels, 0 to 64.
    std::uint8_t Width = 0;
    // Bytes a stored row takes in the font file; taken from the file on load, recomputed on save.
    std::uint8_t PackedWidth = 0;
    // 1: absent from the font file (offset 0); 0: present.
    std::uint8_t Empty = 0;
    // Colour indices, rows from the top: pixel (x, y) is Pixels[y][x].
    std::uint8_t Pixels[MaxGlyphSize][MaxGlyphSize] = {};
};

static_assert(sizeof(TCharRecord) == 3 + MaxGlyphSize * MaxGlyphSize);

// The glyph set, indexed by glyph number.
using TChars = std::vector<TCharRecord>;

} // namespace fontdata
