// The sheet transfer of Load All From Bitmap. The input is a BMP file; two bytes of its file
// header that readers ignore choose the cell size (byte 6) and the number of glyphs (byte 7,
// from 200 to 455, so sets both smaller and larger than the sheet occur). A refused picture
// changes no glyph; a taken one fills exactly the cells of glyphs 0 to 255 with its indices, and
// the sheet made from those glyphs, written and read back, carries the same cells.
#include "fontdata/bitmap8.h"
#include "fontdata/dib_picture.h"
#include "fontdata/errors.h"
#include "fontdata/palette.h"
#include "fuzz/fuzz_support.h"
#include "glyphon/core/sheet_transfer.h"

#include <algorithm>
#include <cstring>

namespace {

using fontdata::TCharRecord;
using fontdata::TChars;
using fontdata::TDibPicture;

constexpr int Cells = 16;

TChars MarkedGlyphs(std::size_t count)
{
    TChars glyphs(count);
    for (std::size_t g = 0; g < count; ++g) {
        TCharRecord& rec = glyphs[g];
        rec.Width = static_cast<std::uint8_t>(g % 65);
        rec.PackedWidth = static_cast<std::uint8_t>(g % 17);
        rec.Empty = g % 5 == 0 ? 1 : 0;
        for (int y = 0; y < fontdata::MaxGlyphSize; ++y) {
            for (int x = 0; x < fontdata::MaxGlyphSize; ++x) {
                rec.Pixels[y][x] =
                    static_cast<std::uint8_t>(g * 7 + std::size_t(x) + 3 * std::size_t(y));
            }
        }
    }
    return glyphs;
}

bool SameGlyphs(const TChars& a, const TChars& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(TCharRecord)) == 0;
}

// Glyphs 0 to 255 take their cells' rows, the picture's indices as they stand; everything else
// stays.
void CheckTaken(const TChars& before, const TChars& after, const TDibPicture& sheet, int cell)
{
    FUZZ_CHECK(after.size() == before.size());
    const auto width = static_cast<std::size_t>(cell);
    for (std::size_t g = 0; g < after.size(); ++g) {
        const TCharRecord& was = before[g];
        const TCharRecord& is = after[g];
        FUZZ_CHECK(is.Width == was.Width && is.PackedWidth == was.PackedWidth &&
                   is.Empty == was.Empty);
        for (int y = 0; y < fontdata::MaxGlyphSize; ++y) {
            const std::uint8_t* row = is.Pixels[y];
            const std::uint8_t* old = was.Pixels[y];
            if (g >= Cells * Cells || y >= cell) {
                FUZZ_CHECK(std::equal(row, row + fontdata::MaxGlyphSize, old));
                continue;
            }
            const auto source = sheet.IndexRow(static_cast<int>(g / Cells) * cell + y)
                                    .subspan((g % Cells) * width, width);
            FUZZ_CHECK(std::equal(source.begin(), source.end(), row));
            FUZZ_CHECK(std::equal(row + width, row + fontdata::MaxGlyphSize, old + width));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) {
        return 0;
    }
    static const int cellSizes[] = {8, 16, 32, 64};
    const int cell = cellSizes[data[6] % 4];
    const std::size_t count = 200 + std::size_t{data[7]};
    const fuzz::TBytes input(data, data + size);
    TDibPicture sheet;
    try {
        sheet = fontdata::ReadBmpFile(input);
    } catch (const fontdata::EInvalidDib&) {
        return 0;
    }

    const TChars before = MarkedGlyphs(count);
    TChars glyphs = before;
    const bool fits =
        sheet.BitCount() == 8 && sheet.Width() >= Cells * cell && sheet.Height() >= Cells * cell;
    try {
        glyphon::TransferSheet(sheet, glyphs, cell, cell);
    } catch (const glyphon::ESheetPictureError&) {
        FUZZ_CHECK(!fits);
        FUZZ_CHECK(SameGlyphs(glyphs, before));
        return 0;
    }
    FUZZ_CHECK(fits);
    CheckTaken(before, glyphs, sheet, cell);

    // Save All To Bitmap of what was taken, then Load All From Bitmap into the old glyphs.
    const fontdata::TBitmap8 made =
        glyphon::TransferSheet(glyphs, cell, cell, fontdata::DefaultFontPalette());
    FUZZ_CHECK(made.Width() == Cells * cell && made.Height() == Cells * cell);
    const fuzz::TBytes file = made.ToBmpFile();
    const TDibPicture back = fontdata::ReadBmpFile(file);
    TChars again = before;
    glyphon::TransferSheet(back, again, cell, cell);
    FUZZ_CHECK(SameGlyphs(again, glyphs));
    return 0;
}
