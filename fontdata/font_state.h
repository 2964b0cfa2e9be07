#pragma once

#include "fontdata/char_record.h"
#include "fontdata/font_header.h"

#include <cstdint>

namespace fontdata {

// Number of glyphs a new font state holds before any font is loaded.
constexpr int InitialGlyphCount = 256;
// Cell size before any font is loaded.
constexpr int InitialCellSize = 64;

// The font-wide data: what a font file loads into and what a save writes from. The editor owns
// one of these; the file name, the saved mark and the two bitmaps belong to the editor's own
// state, since they are the window's business and not the font's.
struct TFontState {
    // All zero until a font has been loaded; only a load changes it.
    TFontHeader FontHeader;
    // 256 zeroed records at start; exactly GlyphCount records after a load.
    TChars Chars = TChars(InitialGlyphCount);
    // Glyph being edited; a load leaves it as it is.
    std::uint8_t CurrentChar = 0;
    // Always equal: 8, 16, 32 or 64.
    std::uint8_t CellWidth = InitialCellSize;
    std::uint8_t CellHeight = InitialCellSize;
};

// The cell size for a glyph height: 1-8 gives 8, 9-16 gives 16, 17-32 gives 32, 33-64 gives 64.
// Heights outside 1 to 64 never reach it (a load refuses them); they give 64.
std::uint8_t CellSizeForHeight(int glyphHeight);

} // namespace fontdata
