#include "common/errors.h"
#include "editor_fixture.h"
#include "fontdata/table_export.h"
#include "glyphon/core/text_preview.h"

#include <gtest/gtest.h>

namespace glyphon {
namespace {

using fontdata::TFontState;

// 300 glyphs of 8 rows. The map gives the space glyph 0 (4 wide), A glyph 1 (5 wide), B glyph 2
// (3 wide), C glyph 299 (absent from the font) and D glyph 400 (beyond the count).
TFontState SmallFont()
{
    TFontState font;
    font.FontHeader.GlyphHeight = 8;
    font.FontHeader.GlyphCount = 300;
    font.Chars.assign(300, fontdata::TCharRecord{});
    std::fill(std::begin(font.FontHeader.AsciiMap), std::end(font.FontHeader.AsciiMap), -1);
    font.FontHeader.AsciiMap[' '] = 0;
    font.FontHeader.AsciiMap['A'] = 1;
    font.FontHeader.AsciiMap['B'] = 2;
    font.FontHeader.AsciiMap['C'] = 299;
    font.FontHeader.AsciiMap['D'] = 400;
    font.Chars[0].Width = 4;
    font.Chars[1].Width = 5;
    font.Chars[2].Width = 3;
    font.Chars[299].Empty = 1;
    font.CellWidth = font.CellHeight = 8;
    return font;
}

struct TPlaced {
    int X;
    int Width;
    int Glyph; // -1: placeholder
};

std::vector<TPlaced> Placed(const TPreviewLine& line)
{
    std::vector<TPlaced> placed;
    for (const TPreviewItem& item : line.Items) {
        placed.push_back({item.X, item.Width, item.Glyph ? static_cast<int>(*item.Glyph) : -1});
    }
    return placed;
}

bool operator==(const TPlaced& a, const TPlaced& b)
{
    return a.X == b.X && a.Width == b.Width && a.Glyph == b.Glyph;
}

void PrintTo(const TPlaced& p, std::ostream* out)
{
    *out << "{x " << p.X << ", w " << p.Width << ", glyph " << p.Glyph << "}";
}

TEST(GlyphCodeTest, TwoByteCodesUndoCharCode)
{
    for (int g = 0; g < 2048; ++g) {
        const std::uint16_t code = fontdata::CharCode(static_cast<std::uint16_t>(g));
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(code >> 8),
                                      static_cast<std::uint8_t>(code & 0xFF)};
        ASSERT_EQ(GlyphForCode(bytes), static_cast<std::size_t>(g)) << g;
    }
    const std::vector<std::vector<std::uint8_t>> oneByte = {{0x00}, {0x41}, {0x7F}};
    for (const auto& bytes : oneByte) {
        EXPECT_EQ(GlyphForCode(bytes), bytes[0]);
    }
    const std::vector<std::vector<std::uint8_t>> noGlyph = {
        {}, {0x80}, {0xFF}, {0xA0, 0x00}, {0x80, 0x40}, {0x41, 0x42}, {0x82, 0x00, 0x00}};
    for (const auto& bytes : noGlyph) {
        EXPECT_FALSE(GlyphForCode(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(TextPreviewTest, GlyphsAdvanceByTheirWidthsLineByLine)
{
    const TFontState font = SmallFont();
    const TTextPreview preview;
    TPreviewLayout layout = preview.Layout(u"AB A\r\nBB", font);
    EXPECT_EQ(layout.LineHeight, 8);
    ASSERT_EQ(layout.Lines.size(), 2u);
    EXPECT_EQ(Placed(layout.Lines[0]),
              (std::vector<TPlaced>{{0, 5, 1}, {5, 3, 2}, {8, 4, 0}, {12, 5, 1}}));
    EXPECT_EQ(layout.Lines[0].Width, 17);
    EXPECT_EQ(Placed(layout.Lines[1]), (std::vector<TPlaced>{{0, 3, 2}, {3, 3, 2}}));
    EXPECT_EQ(layout.Lines[1].Width, 6);
    EXPECT_EQ(layout.Width(), 17);
    EXPECT_EQ(layout.Missing, 0);

    // C's glyph is absent from the font, D's beyond the count, x unmapped: placeholders of half
    // the line height.
    layout = preview.Layout(u"ACDx", font);
    EXPECT_EQ(layout.PlaceholderWidth, 4);
    EXPECT_EQ(Placed(layout.Lines[0]),
              (std::vector<TPlaced>{{0, 5, 1}, {5, 4, -1}, {9, 4, -1}, {13, 4, -1}}));
    EXPECT_EQ(layout.Lines[0].Width, 17);
    EXPECT_EQ(layout.Lines[0].Missing, 3);
    EXPECT_EQ(layout.Missing, 3);

    // Before any font is loaded the map is all zero: every character from 32 to 127 is glyph 0,
    // and lines are a cell high.
    const TFontState blank;
    layout = preview.Layout(u"Hi\u00e9", blank);
    EXPECT_EQ(layout.LineHeight, 64);
    EXPECT_EQ(Placed(layout.Lines[0]), (std::vector<TPlaced>{{0, 0, 0}, {0, 0, 0}, {0, 32, -1}}));
}

TEST(TextPreviewTest, ACodingTableReachesGlyphsFrom128Up)
{
    test::TTempDir dir;
    // UTF-8 without a byte order mark, as a table editor may save it.
    const std::string table = "8200=\xC3\xA9\n"         // e acute: glyph 128
                              "8201=\xC3\xA9\n"         // a later entry for it does not count
                              "823F=\xC3\xBC\n"         // u umlaut: glyph 191
                              "8F28=\xD0\xB6\n"         // glyph 1000, beyond the count
                              "7B=\xCE\xA9\n"           // omega: glyph 123 in one byte
                              "8210=\xF0\x9F\x98\x80\n" // a character beyond 16 bits: glyph 144
                              "8300=th\n"               // more than one character
                              "8301!=~\n"               // stop data
                              "ABCD=Q\n"                // no glyph code
                              "41=B\n"                  // the font's map speaks for B
                              "42=x\n"                  // but not for x: glyph 66
                              "not a table line\n";
    test::WriteBytes(dir.File("game.tbl"), common::TByteArray(table.begin(), table.end()));
    TFontState font = SmallFont();
    font.Chars[128].Width = 6;
    font.Chars[123].Width = 2;
    font.Chars[66].Width = 7;
    font.Chars[144].Width = 9;

    TTextPreview preview;
    preview.LoadTable(dir.File("game.tbl"));
    EXPECT_EQ(preview.TableFileName(), dir.File("game.tbl"));
    EXPECT_EQ(preview.TableWarnings(), 1);
    const TPreviewLayout layout = preview.Layout(u"\u00e9\u03a9x\U0001F600~Q\u0436\u00fcB", font);
    EXPECT_EQ(Placed(layout.Lines[0]), (std::vector<TPlaced>{{0, 6, 128},
                                                             {6, 2, 123},
                                                             {8, 7, 66},
                                                             {15, 9, 144},
                                                             {24, 4, -1},
                                                             {28, 4, -1},
                                                             {32, 4, -1},
                                                             {36, 0, 191},
                                                             {36, 3, 2}}));
    EXPECT_EQ(layout.Missing, 3);

    // A table that cannot be loaded leaves the one before.
    EXPECT_THROW(preview.LoadTable(dir.File("missing.tbl")), common::ECreateError);
    EXPECT_EQ(preview.GlyphFor(U'\u00e9', font), 128u);
    EXPECT_EQ(preview.TableFileName(), dir.File("game.tbl"));
    preview.ClearTable();
    EXPECT_FALSE(preview.GlyphFor(U'\u00e9', font));
    EXPECT_EQ(preview.TableFileName(), "");
}

TEST(TextPreviewTest, TablesWrittenBySaveAsciTableGiveTheMapsGlyphs)
{
    test::TTempDir dir;
    TFontState font = SmallFont();
    font.FontHeader.AsciiMap['a'] = 200;
    font.FontHeader.AsciiMap['b'] = 33;
    fontdata::SaveTableFile(dir.File("map.tbl"),
                            std::span<const std::int16_t, 128>(font.FontHeader.AsciiMap));

    // A font without a map reaches the same glyphs through the table.
    TFontState unmapped = font;
    std::fill(std::begin(unmapped.FontHeader.AsciiMap), std::end(unmapped.FontHeader.AsciiMap), -1);
    TTextPreview preview;
    preview.LoadTable(dir.File("map.tbl"));
    EXPECT_EQ(preview.TableWarnings(), 0);
    for (const char32_t c : {U' ', U'A', U'B', U'a', U'b'}) {
        SCOPED_TRACE(static_cast<char>(c));
        EXPECT_EQ(preview.GlyphFor(c, unmapped), TTextPreview().GlyphFor(c, font));
        EXPECT_TRUE(preview.GlyphFor(c, unmapped));
    }
}

TEST(TextPreviewTest, RendersGlyphsInTheEditorColoursAndPlaceholdersAsBoxes)
{
    TFontState font;
    font.FontHeader.GlyphHeight = 3;
    font.Chars.assign(2, fontdata::TCharRecord{});
    std::fill(std::begin(font.FontHeader.AsciiMap), std::end(font.FontHeader.AsciiMap), -1);
    font.FontHeader.AsciiMap['A'] = 1;
    fontdata::TCharRecord& a = font.Chars[1];
    a.Width = 2;
    a.Pixels[0][0] = 1;
    a.Pixels[1][1] = 2;
    a.Pixels[2][0] = 17; // beyond the sixteen colours
    a.Pixels[0][2] = 1;  // beyond the width
    a.Pixels[3][0] = 1;  // below the glyph height
    fontdata::TFontPalette palette = fontdata::DefaultFontPalette();
    palette[0] = fontdata::MakeColor(0, 0, 255);

    const TPreviewLayout layout = TTextPreview().Layout(u"A?\nA", font);
    const TRgbImage image = RenderPreview(layout, font.Chars, palette);
    constexpr std::uint32_t B = 0xFF0000FFu; // colour 0
    constexpr std::uint32_t W = 0xFFFFFFFFu;
    constexpr std::uint32_t G = 0xFFA0A0A0u;
    constexpr std::uint32_t K = 0xFF000000u;
    constexpr std::uint32_t R = PlaceholderColour;
    const std::uint32_t expected[8][5] = {
        {W, B, R, R, R}, // line 0: A, then the 3 x 3 placeholder box
        {B, G, R, B, R}, //
        {K, B, R, R, R}, //
        {B, B, B, B, B}, // the gap
        {B, B, B, B, B}, //
        {W, B, B, B, B}, // line 1: A alone
        {B, G, B, B, B}, //
        {K, B, B, B, B},
    };
    ASSERT_EQ(image.Width, 5);
    ASSERT_EQ(image.Height, 8);
    EXPECT_EQ(PreviewLineTop(layout, 1), 5);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(image.At(x, y), expected[y][x]) << x << ", " << y;
        }
    }

    const TRgbImage empty = RenderPreview(TTextPreview().Layout(u"", font), font.Chars, palette);
    EXPECT_EQ(empty.Width, 1);
    EXPECT_EQ(empty.Height, 1);
}

} // namespace
} // namespace glyphon
