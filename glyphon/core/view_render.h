#pragma once

#include "fontdata/bitmap8.h"
#include "fontdata/font_state.h"
#include "fontdata/palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphon {

// The application title, which is also the caption while no font file is named.
inline constexpr const char* AppTitle = "Corvane Games Remakes Font Editor";

// Side of one colour square of the palette strip.
constexpr int PaletteSquareSize = 16;
// Glyphs on a side of the sheet.
constexpr int SheetCells = 16;
// Glyphs the sheet shows.
constexpr int SheetGlyphs = SheetCells * SheetCells;

// A picture as the window shows it: 0xFFRRGGBB pixels, row after row from the top.
struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    void Resize(int width, int height);
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
    std::uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// A colour of the editor's palette as a shown pixel.
constexpr std::uint32_t ToRgbPixel(fontdata::TColor color)
{
    return 0xFF000000u | (std::uint32_t{fontdata::ColorRed(color)} << 16) |
           (std::uint32_t{fontdata::ColorGreen(color)} << 8) | fontdata::ColorBlue(color);
}

// Copies every glyph that exists (stopping at the glyph count, at most 256) into its cell of the
// sheet bitmap, pixels beyond the glyph's Width included. Cells of missing glyphs keep what they
// held. The sheet must be 16 cells on a side.
void BuildSheetBitmap(const fontdata::TChars& chars, int cellWidth, int cellHeight,
                      fontdata::TBitmap8& sheet);

// Copies the cell of one glyph into the one-glyph bitmap, which must be one cell in size.
void BuildGlyphBitmap(const fontdata::TCharRecord& rec, fontdata::TBitmap8& cell);

// The sheet cell that gets the outline: the current glyph when it is drawn, else cell 0.
int OutlinedCell(int currentChar, int glyphCount);

// The sheet view: the sheet bitmap scaled to 256 x 256 by dropping or repeating pixels, with a
// white one-pixel outline on the 16 x 16 square of outlinedCell.
void RenderSheetView(const fontdata::TBitmap8& sheet, int outlinedCell, TRgbImage& out);

// The glyph view: the one-glyph bitmap zoomed to 256 x 256 and the width marker on the column
// of glyph pixels right of glyphWidth: inside inverted, a red outline 2 pixels wide. The marker
// is drawn three times with a pen that ANDs with the inverted screen (fuchsia, lime, red) over a
// white fill, which leaves exactly that whatever lay below.
void RenderGlyphView(const fontdata::TBitmap8& cell, int glyphWidth, TRgbImage& out);

// The palette strip, 16 x 256: the colour squares from the top, the selected one framed by a
// 3-pixel inverting pen centred on its border pixels. Later squares cover what of the frame
// reaches into them; a selection of 16 or more frames nothing.
void RenderPaletteStrip(const fontdata::TFontPalette& palette, int selectedColour, TRgbImage& out);

// Texts of status panels 0 to 3 for the current glyph.
struct TStatusTexts {
    // The character whose Windows-1252 code is the glyph number (empty for code 0).
    std::u16string Char;
    std::string Hex;
    std::string Decimal;
    std::string Info;
};

// The panel texts, or nothing when the current glyph is at or beyond the glyph count (the panels
// then keep what they show).
std::optional<TStatusTexts> StatusTextsFor(const fontdata::TFontState& font);

// Status panel 4: the glyph pixel under the pointer.
std::string PointerText(int glyphX, int glyphY);

// The caption: the title alone while no file is named, else "title - [name]" with the first 24
// characters of the file name without its directory, and "*" while there are unsaved changes.
std::string CaptionFor(const std::string& fontFileName, bool saved);

// The glyph a left click at (x, y) of the sheet view selects. The view is 262 pixels wide, so x
// from 256 on gives the first glyph of the next row.
std::uint8_t SheetGlyphAt(int x, int y);

} // namespace glyphon
