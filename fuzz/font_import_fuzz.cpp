// The font reader and renderer of Import Glyphs From Font. The input is a font file; the
// rasteriser trusts what it reads, so every file must either be refused with EFontImportError or
// render without reading outside the data. A rendered glyph holds only the four colours, inside
// its cell and rows, and its width is at most the cell's.
#include "fuzz/fuzz_support.h"
#include "glyphon/core/font_import.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const glyphon::TOutlineFont font(std::move(bytes), "fuzz.ttf");
        constexpr int CellWidth = 16;
        constexpr int Rows = 12;
        for (const char32_t character : {U'A', U'g', U' ', U'\u00E9', U'\u0416', U'\u4E00'}) {
            for (const int height : {1, 12, 40}) {
                const fontdata::TCharRecord rec =
                    font.Render(character, height, font.Baseline(height), CellWidth, Rows);
                FUZZ_CHECK(rec.Width <= CellWidth);
                for (int y = 0; y < fontdata::MaxGlyphSize; ++y) {
                    for (int x = 0; x < fontdata::MaxGlyphSize; ++x) {
                        const std::uint8_t colour = rec.Pixels[y][x];
                        FUZZ_CHECK(colour < 4);
                        FUZZ_CHECK(colour == 0 || (x < CellWidth && y < Rows));
                    }
                }
            }
        }
    } catch (const glyphon::EFontImportError&) {
    }
    return 0;
}
