#include "common/errors.h"
#include "editor_fixture.h"
#include "fontdata/font_file.h"
#include "fontdata/table_export.h"
#include "glyphon/core/text_preview.h"
#include "scrivox/runs.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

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
    font.FontHeader.AsciiMap[u8' '] = 0;
    font.FontHeader.AsciiMap[u8'A'] = 1;
    font.FontHeader.AsciiMap[u8'B'] = 2;
    font.FontHeader.AsciiMap[u8'C'] = 299;
    font.FontHeader.AsciiMap[u8'D'] = 400;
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

std::vector<TPlaced> Placed(const TPreviewLayout& layout, std::size_t line)
{
    std::vector<TPlaced> placed;
    for (const textlayout::TPlacedCode& code : layout.LineCodes(line)) {
        placed.push_back({code.X, code.Width, code.Missing ? -1 : code.Glyph});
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

void WriteText(const std::string& fileName, const std::string& utf8)
{
    test::WriteBytes(fileName, common::TByteArray(utf8.begin(), utf8.end()));
}

TEST(TextPreviewTest, WithoutATableTheAsciiMapGivesTheGlyphs)
{
    const TFontState font = SmallFont();
    const TTextPreview preview;
    TPreviewLayout layout = preview.Layout(u"AB A\r\nBB", font);
    EXPECT_EQ(layout.LineHeight, 8);
    ASSERT_EQ(layout.Lines.size(), 2u);
    EXPECT_EQ(Placed(layout, 0),
              (std::vector<TPlaced>{{0, 5, 1}, {5, 3, 2}, {8, 4, 0}, {12, 5, 1}}));
    EXPECT_EQ(layout.Lines[0].Width, 17);
    EXPECT_EQ(Placed(layout, 1), (std::vector<TPlaced>{{0, 3, 2}, {3, 3, 2}}));
    EXPECT_EQ(layout.Lines[1].Width, 6);
    EXPECT_EQ(layout.Width(), 17);
    EXPECT_EQ(layout.Missing, 0);

    // C's glyph is absent from the font, D's beyond the count, x unmapped: placeholders of half
    // the line height.
    layout = preview.Layout(u"ACDx", font);
    EXPECT_EQ(layout.PlaceholderWidth, 4);
    EXPECT_EQ(Placed(layout, 0),
              (std::vector<TPlaced>{{0, 5, 1}, {5, 4, -1}, {9, 4, -1}, {13, 4, -1}}));
    EXPECT_EQ(layout.Lines[0].Width, 17);
    EXPECT_EQ(layout.Lines[0].Missing, 3);
    EXPECT_EQ(layout.Missing, 3);
}

TEST(TextPreviewTest, NothingToPreviewBeforeAFontIsLoaded)
{
    test::TTempDir dir;
    WriteText(dir.File("game.tbl"), "41=A\n");
    TTextPreview withTable;
    withTable.LoadTable(dir.File("game.tbl"));
    const TFontState blank;
    EXPECT_FALSE(HasLoadedFont(blank));
    EXPECT_TRUE(HasLoadedFont(SmallFont()));
    for (const TPreviewLayout& layout :
         {withTable.Layout(u"AA\nA", blank), TTextPreview().Layout(u"A", blank)}) {
        EXPECT_TRUE(layout.Lines.empty());
        const TRgbImage image = RenderPreview(layout, blank.Chars, fontdata::DefaultFontPalette());
        EXPECT_EQ(image.Width, 1);
        EXPECT_EQ(image.Height, 1);
    }
}

// With a table the preview shows what the game draws for the bytes the build makes of the text:
// the table's own encoder (multi-character entries, escapes, table order, "?" for characters
// without an entry), then the bytes read as the game reads them.
TEST(TextPreviewTest, ATableShowsTheGlyphsOfTheBytesTheBuildMakes)
{
    test::TTempDir dir;
    // UTF-8 without a byte order mark, as a table editor may save it.
    WriteText(dir.File("game.tbl"), ".format\n"
                                    "00!=\\0\n"
                                    "01=\\n\n"
                                    ".normal\n"
                                    "8200=\xC3\xA9\n"     // e acute: glyph 128
                                    "8201=\xC3\xA9\n"     // a later entry for it never encodes
                                    "8300=th\n"           // glyph 192 for two characters
                                    "74=t\n"              //
                                    "8F28=\xD0\xB6\n"     // glyph 1000, beyond the count
                                    "7B=\xCE\xA9\n"       // omega: glyph 123 in one byte
                                    "8140=\xE3\x81\x82\n" // no code CharCode makes
                                    "3F=?\n"              //
                                    "41=B\n"              // the table, not the font's map, decides
                                    "not a table line\n");
    TFontState font = SmallFont();
    font.Chars[128].Width = 6;
    font.Chars[192].Width = 7;
    font.Chars[123].Width = 2;
    font.Chars['t'].Width = 1;
    font.Chars['?'].Width = 5;
    font.Chars['A'].Width = 5;

    TTextPreview preview;
    preview.LoadTable(dir.File("game.tbl"));
    EXPECT_EQ(preview.TableFileName(), dir.File("game.tbl"));
    EXPECT_EQ(preview.TableWarnings(), 1);
    const TPreviewLayout layout =
        preview.Layout(u"\u00e9th\u03a9t\r\n\u0436\u3042B\u00fc{41}{82}{00}", font);
    ASSERT_EQ(layout.Lines.size(), 2u);
    EXPECT_EQ(Placed(layout, 0),
              (std::vector<TPlaced>{{0, 6, 128}, {6, 7, 192}, {13, 2, 123}, {15, 1, 't'}}));
    // Beyond the count and no glyph code: placeholders; B is byte 41, glyph 65 (A's width); u
    // umlaut has no entry and becomes "?"; the escapes make A and glyph 128 again.
    EXPECT_EQ(Placed(layout, 1),
              (std::vector<TPlaced>{
                  {0, 4, -1}, {4, 4, -1}, {8, 5, 'A'}, {13, 5, '?'}, {18, 5, 'A'}, {23, 6, 128}}));
    EXPECT_EQ(layout.Missing, 2);
    // What the window shows beside the lines, under them and beside the table buttons.
    EXPECT_EQ(PreviewLineText(layout, 0), "16 px");
    EXPECT_EQ(PreviewLineText(layout, 1), "29 px, 2 missing");
    EXPECT_EQ(PreviewStatusText(layout, font), "Characters without a glyph: 2");
    EXPECT_EQ(PreviewTableText(preview), "game.tbl (1 line with warnings)");

    // A table that cannot be loaded leaves the one before; without a table the map is back.
    EXPECT_THROW(preview.LoadTable(dir.File("missing.tbl")), common::ECreateError);
    EXPECT_EQ(preview.TableFileName(), dir.File("game.tbl"));
    EXPECT_EQ(Placed(preview.Layout(u"B", font), 0), (std::vector<TPlaced>{{0, 5, 'A'}}));
    preview.ClearTable();
    EXPECT_EQ(preview.TableFileName(), "");
    EXPECT_EQ(PreviewTableText(preview), "No table: characters 32 to 127 only");
    EXPECT_EQ(Placed(preview.Layout(u"B", font), 0), (std::vector<TPlaced>{{0, 3, 2}}));

    // A table the text tool cannot build with is previewed all the same, and said to be so.
    WriteText(dir.File("nostop.tbl"), "41=A\n");
    preview.LoadTable(dir.File("nostop.tbl"));
    EXPECT_EQ(PreviewTableText(preview),
              "nostop.tbl (no stop entry: scrivox builds nothing with it)");
    EXPECT_EQ(Placed(preview.Layout(u"A", font), 0), (std::vector<TPlaced>{{0, 5, 'A'}}));
}

TEST(TextPreviewTest, TablesWrittenBySaveAsciTableGiveTheMapsGlyphs)
{
    test::TTempDir dir;
    TFontState font = SmallFont();
    font.FontHeader.AsciiMap[u8'a'] = 200;
    font.FontHeader.AsciiMap[u8'b'] = 33;
    font.Chars[200].Width = 9;
    font.Chars[33].Width = 2;
    fontdata::SaveTableFile(dir.File("map.tbl"),
                            std::span<const std::int16_t, 128>(font.FontHeader.AsciiMap));

    // A font without a map shows through the table what the font with the map shows without.
    TFontState unmapped = font;
    std::fill(std::begin(unmapped.FontHeader.AsciiMap), std::end(unmapped.FontHeader.AsciiMap), -1);
    TTextPreview preview;
    preview.LoadTable(dir.File("map.tbl"));
    EXPECT_EQ(preview.TableWarnings(), 0);
    const std::u16string text = u"ab AB Ba";
    const TPreviewLayout viaTable = preview.Layout(text, unmapped);
    const TPreviewLayout viaMap = TTextPreview().Layout(text, font);
    ASSERT_EQ(viaTable.Lines.size(), 1u);
    ASSERT_EQ(viaMap.Lines.size(), 1u);
    EXPECT_EQ(Placed(viaTable, 0), Placed(viaMap, 0));
    EXPECT_EQ(viaTable.Missing, 0);
}

// The preview and the text tool's fit check measure every string alike: the check, run on a text
// file, reports for each string the line and the width the preview shows as its widest.
TEST(TextPreviewTest, MeasuresAsTheTextToolsFitCheck)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("font.fnt"), 300, 10, [](int g, fontdata::TCharRecord& rec) {
        rec.Width = static_cast<std::uint8_t>(g % 7 + 1);
        rec.Pixels[0][0] = static_cast<std::uint8_t>(g % 4); // keeps the glyphs apart
        rec.Empty = g == 'E' ? 1 : 0;
    });
    // Printable ASCII as itself (E absent from the font), and a few entries of every kind.
    std::string table =
        ".format\n00!=\\0\n01=\\n\n.normal\n8300=th\n8200=\xC3\xA9\n8F28=\xD0\xB6\nFE=<w>\n";
    for (int c = 0x20; c <= 0x7E; ++c) {
        if (c != '{' && c != '}') {
            char line[8];
            std::snprintf(line, sizeof line, "%02X=%c\n", c, c);
            table += line;
        }
    }
    WriteText(dir.File("game.tbl"), table);
    const std::vector<std::u16string> strings = {u"the \u00e9t\u00e9", u"Ah\nEEE long line\nok",
                                                 u"x{82}{06}\u0436\u00fc?", u"last\n",
                                                 u"{01}{01}Wide one",
                                                 // A wait code of one byte from 0x80 up, and a
                                                 // lead byte that the stop data completes.
                                                 u"A<w>A", u"ab{81}"};
    std::u16string text = u"\uFEFF[@a.msg,7]\r\n\r\n";
    for (const std::u16string& s : strings) {
        for (const char16_t c : s) {
            text += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
        }
        text += u"\r\n{E}\r\n\r\n";
    }
    common::TByteArray bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    test::WriteBytes(dir.File("game.txt"), bytes);

    std::ostringstream out;
    std::ostringstream err;
    const int status = scrivox::ScrivoxMain({"-c", dir.File("out"), dir.File("game.tbl"),
                                             dir.File("game.txt"), dir.File("font.fnt"), "1"},
                                            out, err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "");
    const std::string report = out.str();

    TFontState font;
    fontdata::LoadFontFile(font, dir.File("font.fnt"));
    TTextPreview preview;
    preview.LoadTable(dir.File("game.tbl"));
    int missing = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        SCOPED_TRACE(i);
        const TPreviewLayout layout = preview.Layout(strings[i], font);
        missing += layout.Missing;
        const std::size_t widest = layout.WidestLine();
        const std::string expected = "***WARNING: a.msg: string " + std::to_string(i) + ", line " +
                                     std::to_string(widest + 1) + ": " +
                                     std::to_string(layout.Lines[widest].Width) + " px, limit 1: ";
        EXPECT_NE(report.find(expected), std::string::npos) << expected << "\nin\n" << report;
    }
    EXPECT_GT(missing, 0);
    EXPECT_NE(report.find("Codes without a glyph: " + std::to_string(missing) + "\n"),
              std::string::npos)
        << report;
}

TEST(TextPreviewTest, RendersGlyphsInTheEditorColoursAndPlaceholdersAsBoxes)
{
    TFontState font;
    font.FontHeader.GlyphHeight = 3;
    font.Chars.assign(2, fontdata::TCharRecord{});
    std::fill(std::begin(font.FontHeader.AsciiMap), std::end(font.FontHeader.AsciiMap), -1);
    font.FontHeader.AsciiMap[u8'A'] = 1;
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

    // Any part of the picture is that part of the whole, colour 0 beyond it.
    const std::array<int, 4> parts[] = {{0, 0, 5, 8},    {1, 0, 2, 3}, {2, 1, 3, 1}, {4, 5, 1, 3},
                                        {-2, -1, 9, 11}, {3, 6, 4, 4}, {0, 3, 5, 2}};
    for (const auto& [left, top, width, height] : parts) {
        SCOPED_TRACE(testing::Message() << left << ", " << top << ", " << width << " x " << height);
        const TRgbImage part =
            RenderPreviewPart(layout, font.Chars, palette, left, top, width, height);
        ASSERT_EQ(part.Width, width);
        ASSERT_EQ(part.Height, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int px = left + x;
                const int py = top + y;
                const bool inside = px >= 0 && px < 5 && py >= 0 && py < 8;
                EXPECT_EQ(part.At(x, y), inside ? expected[py][px] : B) << x << ", " << y;
            }
        }
    }

    const TRgbImage empty = RenderPreview(TTextPreview().Layout(u"", font), font.Chars, palette);
    // An empty text is one empty line.
    EXPECT_EQ(empty.Width, 1);
    EXPECT_EQ(empty.Height, 3);
}

} // namespace
} // namespace glyphon
