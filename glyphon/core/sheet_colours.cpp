/*
 * Turns a true-colour sheet picture into an 8-bit indexed one by exact colour lookup against the
 * sheet's colour table, so that TransferSheet can read it. A map from packed RGB to table index is
 * built once. The sheet's area is then scanned row by row, and the first pixel with no match
 * aborts the whole conversion. Indexed and empty pictures pass through unchanged.
 */
#include "glyphon/core/sheet_colours.h"

#include "common/format.h"
#include "glyphon/core/sheet_transfer.h"
#include "glyphon/core/view_render.h"

#include <unordered_map>
#include <vector>

namespace glyphon {

namespace {

std::uint32_t Key(const fontdata::TBgrQuad& colour)
{
    // Packs red, green and blue into a 24-bit key, so (255, 0, 16) gives 0xFF0010. The quad's
    // fourth byte is left out and never decides a match.
    return (std::uint32_t{colour.Red} << 16) | (std::uint32_t{colour.Green} << 8) | colour.Blue;
}

} // namespace

fontdata::TDibPicture IndexedSheet(const fontdata::TDibPicture& sheet,
                                   const fontdata::TFontPalette& palette, int cellWidth,
                                   int cellHeight)
{
    // An empty picture is returned before the size check, so the size error is raised only for a
    // picture that has pixels.
    if (sheet.IsIndexed() || sheet.IsEmpty()) {
        return sheet;
    }
    const int width = SheetCells * cellWidth;
    const int height = SheetCells * cellHeight;
    if (sheet.Width() < width || sheet.Height() < height) {
        throw ESheetPictureError(common::Format(
            "The sheet picture must have at least %d x %d pixels; this one has %d x %d pixels.",
            {std::int64_t{width}, std::int64_t{height}, std::int64_t{sheet.Width()},
             std::int64_t{sheet.Height()}}));
    }
    const fontdata::TColorTable table = SheetColorTable(palette);
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    for (std::size_t i = 0; i < table.size(); ++i) {
        indexOf.emplace(Key(table[i]), static_cast<std::uint8_t>(i)); // the first entry stays
    }
    std::vector<std::uint8_t> indices;
    // Pixels beyond the sheet's area are dropped, and the result is exactly that area: 16 x 16
    // cells of 8 x 12 give 128 x 192 indices.
    indices.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const fontdata::TBgrQuad colour = sheet.PixelColor(x, y);
            const auto found = indexOf.find(Key(colour));
            if (found == indexOf.end()) {
                throw ESheetPictureError(common::Format(
                    "The pixel at x %d, y %d has the colour (%d, %d, %d), which is none of the "
                    "sheet's colours; nothing was loaded.",
                    {std::int64_t{x}, std::int64_t{y}, std::int64_t{colour.Red},
                     std::int64_t{colour.Green}, std::int64_t{colour.Blue}}));
            }
            indices.push_back(found->second);
        }
    }
    // The whole table becomes the palette, not only the colours in use, so each index keeps the
    // colour it has in SheetColorTable.
    return fontdata::TDibPicture::MakeIndexed(
        width, height, 8, std::vector<fontdata::TBgrQuad>(table.begin(), table.end()),
        std::move(indices));
}

} // namespace glyphon
