/*
 * Copies glyph pixels to and from one sheet picture of SheetCells by SheetCells cells, laid out
 * with no gaps. Glyph g sits at column g % SheetCells and row g / SheetCells. The export builds a
 * fresh 8-bit bitmap coloured by SheetColorTable. The import first checks the picture's bit count
 * and size, then copies rows of indices straight into each glyph's Pixels. Both directions use the
 * same cell arithmetic, so a sheet saved and loaded again puts each byte back where it came from.
 */
#include "glyphon/core/sheet_transfer.h"

#include "common/format.h"
#include "glyphon/core/view_render.h"

#include <algorithm>
#include <cstring>

namespace glyphon {

using fontdata::TCharRecord;

namespace {

template <typename T> std::size_t SheetGlyphCount(std::span<T> glyphs)
{
    // Glyphs past SheetGlyphs are ignored, and a shorter span simply leaves the later cells
    // unvisited, so neither loop indexes past the span.
    return std::min<std::size_t>(glyphs.size(), SheetGlyphs);
}

void CheckSheetPicture(const fontdata::TDibPicture& sheet, int cellWidth, int cellHeight)
{
    const int width = SheetCells * cellWidth;
    const int height = SheetCells * cellHeight;
    // The bounds are checked once here, so the copy loop can memcpy whole rows without checking
    // each pixel. A larger picture passes, and its extra pixels are ignored.
    if (sheet.BitCount() != 8 || sheet.Width() < width || sheet.Height() < height) {
        throw ESheetPictureError(common::Format(
            "The sheet picture must have 8 bits a pixel (or 24 or 32 in the sheet's colours) and "
            "at least %d x %d pixels; this one has %d bits a pixel and %d x %d pixels.",
            {std::int64_t{width}, std::int64_t{height}, std::int64_t{sheet.BitCount()},
             std::int64_t{sheet.Width()}, std::int64_t{sheet.Height()}}));
    }
}

} // namespace

fontdata::TColorTable SheetColorTable(const fontdata::TFontPalette& palette)
{
    fontdata::TColorTable table = fontdata::ApplyPalette(palette);
    // Entries from FontPaletteSize upward are overwritten with a grey equal to their index, so
    // entry 200 becomes (200, 200, 200). Entries below keep ApplyPalette's editor colours.
    for (std::size_t i = fontdata::FontPaletteSize; i < table.size(); ++i) {
        const auto grey = static_cast<std::uint8_t>(i);
        table[i] = {grey, grey, grey, 0};
    }
    return table;
}

fontdata::TBitmap8 TransferSheet(std::span<const TCharRecord> glyphs, int cellWidth, int cellHeight,
                                 const fontdata::TFontPalette& palette)
{
    fontdata::TBitmap8 sheet(SheetCells * cellWidth, SheetCells * cellHeight);
    sheet.ColorTable() = SheetColorTable(palette);
    const std::size_t count = SheetGlyphCount(glyphs);
    for (std::size_t g = 0; g < count; ++g) {
        // The cell's origin. With SheetCells at 16 and cells of 8 x 12, glyph 17 has left 8 and
        // top 12.
        const std::size_t left = (g % SheetCells) * static_cast<std::size_t>(cellWidth);
        const int top = static_cast<int>(g / SheetCells) * cellHeight;
        for (int y = 0; y < cellHeight; ++y) {
            // Exactly cellWidth bytes are copied from each glyph row, whatever the glyph's Width,
            // so the cell mirrors the record's pixel rows.
            std::memcpy(sheet.Row(top + y).data() + left, glyphs[g].Pixels[y],
                        static_cast<std::size_t>(cellWidth));
        }
    }
    return sheet;
}

void TransferSheet(const fontdata::TDibPicture& sheet, std::span<TCharRecord> glyphs, int cellWidth,
                   int cellHeight)
{
    CheckSheetPicture(sheet, cellWidth, cellHeight);
    const std::size_t count = SheetGlyphCount(glyphs);
    for (std::size_t g = 0; g < count; ++g) {
        const std::size_t left = (g % SheetCells) * static_cast<std::size_t>(cellWidth);
        const int top = static_cast<int>(g / SheetCells) * cellHeight;
        for (int y = 0; y < cellHeight; ++y) {
            // The same top + y and left as in the export are used, so each cell reads back the
            // bytes that the export wrote there.
            const auto row = sheet.IndexRow(top + y);
            std::memcpy(glyphs[g].Pixels[y], row.data() + left,
                        static_cast<std::size_t>(cellWidth));
        }
    }
}

} // namespace glyphon
