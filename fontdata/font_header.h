#pragma once

#include <cstdint>

namespace fontdata {

// Size of the header at the start of a font file.
constexpr int FontHeaderSize = 268;

// The header of a font file, kept byte for byte so that a save writes back what a load read.
// The fields fall on their natural alignment, so the struct has the file's layout without
// packing; the file is still read and written field by field, little-endian.
struct TFontHeader {
    // Not interpreted; written back as read.
    std::uint8_t Prefix[8] = {};
    // Rows stored for every glyph (1 to 64 in any font that loads).
    std::uint8_t GlyphHeight = 0;
    // Not interpreted; written back as read.
    std::uint8_t Reserved = 0;
    // Number of glyphs and of offset-table entries.
    std::uint16_t GlyphCount = 0;
    // Entry n: the glyph standing for the 7-bit character n, or -1 for none.
    std::int16_t AsciiMap[128] = {};
};

static_assert(sizeof(TFontHeader) == FontHeaderSize);

} // namespace fontdata
