/*
 * Checks the pure helpers behind the editor window's views. They give the status panel texts for
 * the current glyph, the window caption, the glyph a sheet click selects, and the RGB images of
 * the glyph sheet, the zoomed glyph and the palette strip. Each test builds a font state or an
 * 8-bit bitmap, calls one helper, and compares the result field by field or pixel by pixel with
 * values it works out itself. PatternSheet and DefaultColour make those pixel values computable: a
 * sheet pixel's index is (x + y) % 4, looked up in the default palette.
 */
#include "editor_fixture.h"
#include "fontdata/palette.h"
#include "glyphon/core/glyph_edit.h"
#include "glyphon/core/view_render.h"

#include <gtest/gtest.h>

namespace glyphon {
namespace {

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Red = 0xFFFF0000u;

TEST(StatusTextsTest, ShowTheCurrentGlyphAndItsCode)
{
    struct TCase {
        int Glyph;
        std::u16string Char;
        const char* Hex;
        const char* Decimal;
        const char* Info;
    };
    // Glyph 0 keeps its default record, so its Char text is empty and its Info reads W: 0; P: 0;
    // the codes of glyphs from 128 up are compared as given.
    const TCase cases[] = {
        {0, u"", "$00", "#0", "W: 0; P: 0; $00"},
        {65, u"A", "$41", "#65", "W: 7; P: 2; $41"},
        {128, u"\u20AC", "$80", "#128", "W: 7; P: 2; $8200"},
        {200, u"\u00C8", "$C8", "#200", "W: 7; P: 2; $8308"},
        {255, u"\u00FF", "$FF", "#255", "W: 7; P: 2; $833F"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Glyph);
        fontdata::TFontState font;
        font.CurrentChar = static_cast<std::uint8_t>(c.Glyph);
        // Only the non-zero glyphs get width 7 and packed width 2, which is what their Info
        // strings expect.
        if (c.Glyph != 0) {
            font.Chars[static_cast<std::size_t>(c.Glyph)].Width = 7;
            font.Chars[static_cast<std::size_t>(c.Glyph)].PackedWidth = 2;
        }
        const auto texts = StatusTextsFor(font);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->Char, c.Char);
        EXPECT_EQ(texts->Hex, c.Hex);
        EXPECT_EQ(texts->Decimal, c.Decimal);
        EXPECT_EQ(texts->Info, c.Info);
    }
    fontdata::TFontState small;
    // Shrinking the table to 100 records puts CurrentChar 150 past its end, so there is no text to
    // give.
    small.Chars.resize(100);
    small.CurrentChar = 150;
    EXPECT_FALSE(StatusTextsFor(small).has_value()) << "a glyph beyond the count leaves panels";
}

TEST(CaptionTest, NamesTheFileWithItsFirst24CharactersAndTheSavedMark)
{
    const std::string title = AppTitle;
    const std::string name30 = "abcdefghijklmnopqrstuvwxyz0123.fnt"; // 34 characters
    // With no file name the caption is the bare title whether the font is saved or not: no
    // brackets and no mark.
    EXPECT_EQ(CaptionFor("", false), title);
    EXPECT_EQ(CaptionFor("", true), title);
    // The folder is dropped and only the first 24 characters of the name are kept; an unsaved font
    // adds "*" after the closing bracket.
    EXPECT_EQ(CaptionFor("/fonts/" + name30, true), title + " - [abcdefghijklmnopqrstuvwx]");
    EXPECT_EQ(CaptionFor("/fonts/" + name30, false), title + " - [abcdefghijklmnopqrstuvwx]*");
    EXPECT_EQ(CaptionFor("main.fnt", false), title + " - [main.fnt]*");
    // 24 characters, not bytes: each of these takes two bytes in UTF-8.
    EXPECT_EQ(CaptionFor("/f/" + std::string(30, 'x').replace(0, 2, "\xC3\xA9"), true),
              title + " - [\xC3\xA9" + std::string(23, 'x') + "]");
}

TEST(SheetClickTest, SelectsTheCellUnderThePointerWithTheWideViewQuirk)
{
    struct TCase {
        int X;
        int Y;
        int Glyph;
    };
    // The glyph is (y / 16) * 16 + x / 16, wrapping past 255, and the view is wider than 16
    // columns of 16 pixels, so x from 256 on gives column 16, which runs into the next row: (258,
    // 10) gives 16, (261, 128) gives 128 + 16 = 144, and (258, 250) gives 240 + 16 = 256, which
    // wraps to 0.
    const TCase cases[] = {{258, 10, 16}, {258, 250, 0},   {17, 33, 33},
                           {0, 0, 0},     {255, 255, 255}, {261, 128, 144}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        EXPECT_EQ(SheetGlyphAt(c.X, c.Y), c.Glyph);
    }
}

// A sheet of 8-pixel cells whose pixel (x, y) has colour index (x + y) % 4, with the default
// colours.
fontdata::TBitmap8 PatternSheet(int cell)
{
    // Sixteen by sixteen cells, so cell sizes 8, 16 and 64 give sheets of 128, 256 and 1024 pixels
    // a side.
    fontdata::TBitmap8 sheet(16 * cell, 16 * cell);
    sheet.ColorTable() = fontdata::ApplyPalette(fontdata::DefaultFontPalette());
    for (int y = 0; y < sheet.Height(); ++y) {
        for (int x = 0; x < sheet.Width(); ++x) {
            sheet.Row(y)[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x + y) % 4);
        }
    }
    return sheet;
}

std::uint32_t DefaultColour(int index)
{
    return ToRgbPixel(fontdata::DefaultFontPalette()[static_cast<std::size_t>(index)]);
}

TEST(SheetViewTest, ScalesWithoutSmoothingAndOutlinesTheCurrentCell)
{
    // The three sizes make the 256-pixel view enlarge the sheet by two, show it one to one, and
    // shrink it by four.
    for (const int cell : {8, 16, 64}) {
        SCOPED_TRACE(cell);
        const fontdata::TBitmap8 sheet = PatternSheet(cell);
        TRgbImage view;
        // Glyph 33 is column 1, row 2 of the sheet, so its outline is the square from view (16,
        // 32) to (31, 47).
        RenderSheetView(sheet, 33, view);
        ASSERT_EQ(view.Width, 256);
        ASSERT_EQ(view.Height, 256);
        const int scale = 16 * cell; // sheet pixels per 256 view pixels
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // The outline is a one-pixel white border drawn over the scaled sheet.
                const bool outline = (x >= 16 && x < 32 && (y == 32 || y == 47)) ||
                                     (y >= 32 && y < 48 && (x == 16 || x == 31));
                // Nearest-neighbour lookup by integer division, so no two colours blend: with
                // 8-pixel cells (scale 128) view x 5 shows sheet x 2; with 64-pixel cells (scale
                // 1024) it shows sheet x 20.
                const int sx = x * scale / 256;
                const int sy = y * scale / 256;
                ASSERT_EQ(view.At(x, y), outline ? White : DefaultColour((sx + sy) % 4))
                    << x << ", " << y;
            }
        }
    }
    // OutlinedCell keeps the glyph when it is below the count and falls back to cell 0 otherwise.
    EXPECT_EQ(OutlinedCell(150, 100), 0) << "a glyph that is not drawn outlines cell 0";
    EXPECT_EQ(OutlinedCell(99, 100), 99);
    EXPECT_EQ(OutlinedCell(255, 300), 255);
}

TEST(SheetViewTest, CellsBeyondTheGlyphCountAreNotDrawn)
{
    fontdata::TChars chars(100);
    for (auto& rec : chars) {
        test::FillPattern(rec, 1);
    }
    fontdata::TBitmap8 sheet(128, 128);
    // Prefilled with 9, so any pixel the build leaves alone still reads 9 afterwards.
    sheet.Fill(9);
    BuildSheetBitmap(chars, 8, 8, sheet);
    // Glyph 99 is row 6, column 3 (99 = 6 * 16 + 3): its top row is sheet row 48 and its pixel 2
    // is sheet column 26.
    EXPECT_EQ(sheet.Row(8 * 6)[8 * 3 + 2], chars[99].Pixels[0][2]) << "glyph 99 drawn";
    // Glyph 100 would be the next cell of the same row, starting at column 32.
    EXPECT_EQ(sheet.Row(8 * 6)[8 * 4], 9) << "glyph 100 not drawn";
    EXPECT_EQ(sheet.Row(127)[127], 9);
}

TEST(GlyphViewTest, ZoomsTheCellAndMarksTheWidthColumn)
{
    // An 8-pixel cell whose column 5 is white and the rest black.
    fontdata::TBitmap8 cell(8, 8);
    // In the default palette index 0 is black and index 1 white, which the expected colours below
    // assume.
    cell.ColorTable() = fontdata::ApplyPalette(fontdata::DefaultFontPalette());
    for (int y = 0; y < 8; ++y) {
        cell.Row(y)[5] = 1;
    }
    struct TCase {
        int Width;
        // First column of the marker, or -1 for none.
        int Left;
    };
    // An 8-pixel cell is zoomed 32 times, so the marker for width w starts at view column 32 * w:
    // 5 gives 160, 7 gives 224; widths 8 and 64 reach the cell's right edge or pass it and draw no
    // marker.
    const TCase cases[] = {{5, 160}, {0, 0}, {7, 224}, {8, -1}, {64, -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        TRgbImage view;
        RenderGlyphView(cell, c.Width, view);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const std::uint32_t shown = x / 32 == 5 ? White : Black;
                const bool inMarker = c.Left >= 0 && x >= c.Left && x < c.Left + 32;
                // Inside the marker the glyph's colours are inverted, and its outer two pixels on
                // every side are red.
                const bool outline =
                    inMarker && (x < c.Left + 2 || x >= c.Left + 30 || y < 2 || y >= 254);
                const std::uint32_t expected = outline    ? Red
                                               : inMarker ? (shown ^ 0x00FFFFFFu)
                                                          : shown;
                ASSERT_EQ(view.At(x, y), expected) << x << ", " << y;
            }
        }
    }
}

TEST(GlyphViewTest, SixtyFourPixelCellsZoomByFour)
{
    fontdata::TBitmap8 cell(64, 64);
    cell.ColorTable() = fontdata::ApplyPalette(fontdata::DefaultFontPalette());
    cell.Row(10)[20] = 2;
    TRgbImage view;
    RenderGlyphView(cell, 64, view);
    // A 64-pixel cell is zoomed by 4, so cell pixel (20, 10) fills view (80, 40) to (83, 43); the
    // loop also checks four black pixels around it.
    for (int y = 36; y < 48; ++y) {
        for (int x = 76; x < 88; ++x) {
            const bool inside = x >= 80 && x < 84 && y >= 40 && y < 44;
            EXPECT_EQ(view.At(x, y), inside ? DefaultColour(2) : Black) << x << ", " << y;
        }
    }
}

TEST(PaletteStripTest, FramesTheSelectedSquareWithAThreePixelInvertingPen)
{
    fontdata::TFontPalette palette = fontdata::DefaultFontPalette();
    for (std::size_t i = 4; i < palette.size(); ++i) {
        // Entries from 4 on get distinct colours, so every square of the strip differs from its
        // neighbours.
        palette[i] = fontdata::MakeColor(static_cast<std::uint8_t>(16 * i), 0x40, 0x20);
    }
    // Selection 16 is past the last of the 16 squares, so no frame is expected at all.
    for (const int selected : {0, 1, 15, 16}) {
        SCOPED_TRACE(selected);
        TRgbImage strip;
        RenderPaletteStrip(palette, selected, strip);
        ASSERT_EQ(strip.Width, 16);
        ASSERT_EQ(strip.Height, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int square = y / 16;
                const int top = 16 * selected;
                // Rows top - 1 to top + 1 and top + 14 to top + 16, columns 0, 1, 14 and 15;
                // the square below is filled later and covers row top + 16.
                const bool inFrame = selected < 16 && y >= top - 1 && y <= top + 15 &&
                                     (y <= top + 1 || y >= top + 14 || x <= 1 || x >= 14);
                const std::uint32_t colour = ToRgbPixel(palette[static_cast<std::size_t>(square)]);
                ASSERT_EQ(strip.At(x, y), inFrame ? (colour ^ 0x00FFFFFFu) : colour)
                    << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace glyphon
