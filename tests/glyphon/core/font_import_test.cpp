#include "codingtable/table.h"
#include "common/errors.h"
#include "glyphon/core/font_import.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphon {
namespace {

using test::TEditorFixture;
using test::TTempDir;

const std::string SampleFont = SAMPLE_FONT_DIR "/DejaVuSans.ttf";

// A glyph's rows 0 to rows - 1 and columns 0 to columns - 1: '.' background, '+' and 'o' the greys
// 3 and 2, '#' ink.
std::vector<std::string> Art(const fontdata::TCharRecord& rec, int columns, int rows)
{
    static constexpr char Marks[] = {'.', '#', 'o', '+'};
    std::vector<std::string> lines;
    for (int y = 0; y < rows; ++y) {
        std::string line;
        for (int x = 0; x < columns; ++x) {
            const std::uint8_t colour = rec.Pixels[y][x];
            line += colour < 4 ? Marks[colour] : '?';
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(FontImportTest, CoverageBecomesFourColours)
{
    const std::pair<int, std::uint8_t> cases[] = {{0, 0},   {47, 0},  {48, 3},  {111, 3},
                                                  {112, 2}, {175, 2}, {176, 1}, {255, 1}};
    for (const auto& [coverage, colour] : cases) {
        SCOPED_TRACE(coverage);
        EXPECT_EQ(CoverageColour(coverage), colour);
    }
}

TEST(FontImportTest, RendersTheSampleFontAtTwoSizes)
{
    const TOutlineFont font = TOutlineFont::Load(SampleFont);
    struct Case {
        char32_t Character;
        int PixelHeight;
        int Width;
        std::vector<std::string> Expected;
    };
    // Width is the advance: 1401 and 1300 of 2384 units from ascender to descender.
    const Case cases[] = {
        {U'A',
         12,
         7,
         {"........", "........", "...o....", "..o#o...", "..#+#...", ".+#.#+..", ".o+.+o..",
          ".#####..", "+#...o+.", "#+...+#.", "........", "........"}},
        {U'g',
         12,
         7,
         {"........", "........", "........", "........", "..oo++..", ".#++#o..", "+o..oo..",
          "+o..+o..", ".#..#o..", ".+##oo..", "....o+..", ".oo#o..."}},
        {U'A', 20, 12, {"............", "............", "............", ".....oo.....",
                        "....o##+....", "....###o....", "...+#+o#....", "...o#.+#+...",
                        "...#o..##...", "..+#+..o#...", "..##....#o..", "..##oooo##..",
                        ".o########+.", ".##......#o.", "+#o......o#.", "o#.......+#+",
                        "............", "............", "............", "............"}},
        {U'g', 20, 11, {"............", "............", "............", "............",
                        "............", "............", "...+oo..+...", "..#####o#+..",
                        ".+#o..+##+..", ".o#....o#+..", ".##....+#+..", ".#o....+#+..",
                        ".o#....o#+..", ".+#+...##+..", "..##oo###+..", "...###o+#+..",
                        ".......o#...", "..+...+##...", "..######....", "..++oo+....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PixelHeight);
        const int baseline = font.Baseline(c.PixelHeight);
        const fontdata::TCharRecord rec =
            font.Render(c.Character, c.PixelHeight, baseline, 16, c.PixelHeight);
        EXPECT_EQ(baseline, c.PixelHeight == 12 ? 10 : 16); // 1901 units of ascender
        EXPECT_EQ(rec.Width, c.Width);
        // The whole glyph: the fixture, and background everywhere else.
        std::vector<std::string> whole(64, std::string(64, '.'));
        for (std::size_t y = 0; y < c.Expected.size(); ++y) {
            whole[y].replace(0, c.Expected[y].size(), c.Expected[y]);
        }
        EXPECT_EQ(Art(rec, 64, 64), whole);
        EXPECT_EQ(rec.Empty, 0);
    }
}

TEST(FontImportTest, RenderingKeepsInsideTheCellAndTheRows)
{
    const TOutlineFont font = TOutlineFont::Load(SampleFont);
    // 'g' at 20 rows, cut to 17 rows and 6 columns: the descender and the right side go.
    const fontdata::TCharRecord whole = font.Render(U'g', 20, 16, 16, 20);
    const fontdata::TCharRecord cut = font.Render(U'g', 20, 16, 6, 17);
    EXPECT_EQ(cut.Width, 6) << "the advance is limited to the cell";
    std::vector<std::string> expected = Art(whole, 6, 17);
    expected.resize(64, std::string(6, '.'));
    EXPECT_EQ(Art(cut, 6, 64), expected);
    EXPECT_EQ(Art(cut, 64, 64)[7].substr(6), std::string(58, '.'));

    // A baseline lower in the cell moves the ink down by as many rows.
    const fontdata::TCharRecord lower = font.Render(U'A', 12, 13, 16, 16);
    const fontdata::TCharRecord normal = font.Render(U'A', 12, 10, 16, 16);
    std::vector<std::string> moved = Art(normal, 16, 13);
    moved.insert(moved.begin(), 3, std::string(16, '.'));
    EXPECT_EQ(Art(lower, 16, 16), moved);

    // A character the font lacks, and the space: blank; only the space has a width.
    EXPECT_FALSE(font.HasCharacter(U'\u4E00'));
    EXPECT_EQ(font.Render(U'\u4E00', 12, 10, 16, 12).Width, 0);
    const fontdata::TCharRecord space = font.Render(U' ', 12, 10, 16, 12);
    EXPECT_EQ(space.Width, 3); // 651 units
    EXPECT_EQ(Art(space, 64, 64), std::vector<std::string>(64, std::string(64, '.')));
}

TEST(FontImportTest, CharactersGoToGlyphsByRangeLayoutOrTable)
{
    EXPECT_EQ(RangeSources(200, U'a', U'c'),
              (std::vector<TGlyphSource>{{200, U'a'}, {201, U'b'}, {202, U'c'}}));
    EXPECT_TRUE(RangeSources(0, U'b', U'a').empty());

    const std::vector<TGlyphSource> layout = Cp1252Sources();
    EXPECT_EQ(layout.size(), 95u + 128u - 5u);
    EXPECT_EQ(layout.front(), (TGlyphSource{32, U' '}));
    EXPECT_EQ(layout.back(), (TGlyphSource{255, U'\u00FF'}));
    const auto has = [&](std::size_t glyph) {
        return std::any_of(layout.begin(), layout.end(),
                           [glyph](const TGlyphSource& s) { return s.Glyph == glyph; });
    };
    EXPECT_TRUE(std::find(layout.begin(), layout.end(), TGlyphSource{0x80, U'\u20AC'}) !=
                layout.end());
    for (std::size_t undefined : {0x7Fu, 0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du, 0x1Fu}) {
        EXPECT_FALSE(has(undefined)) << undefined;
    }

    TTempDir dir;
    // One-byte codes (beyond 0x7F too: the glyph of that number, as the text tool measures it),
    // two-byte codes as the table export writes them (8200 is glyph 128, 833F glyph 255, 9F3F
    // glyph 2047), a second entry for a glyph, a longer text, stop data, a two-byte code no glyph
    // has, and controls (a line break, a tab) that no glyph draws.
    const std::string_view table = "41=A\r\n8200=\xC5\x81\r\n833F=\xD0\x96\r\n9F3F=z\r\n"
                                   "41=B\r\n42=th\r\n01!=x\r\n90=x\r\n8240=y\r\n43=C\r\n"
                                   "0A=\\n\r\n09=\t\r\n";
    test::WriteBytes(dir.File("game.tbl"), common::TByteArray(table.begin(), table.end()));
    EXPECT_EQ(TableSources(dir.File("game.tbl")), (std::vector<TGlyphSource>{{0x41, U'A'},
                                                                             {128, U'\u0141'},
                                                                             {255, U'\u0416'},
                                                                             {2047, U'z'},
                                                                             {0x90, U'x'},
                                                                             {0x43, U'C'}}));
    EXPECT_THROW(TableSources(dir.File("missing.tbl")), common::EError);
}

TEST(FontImportTest, CodePointsAreTypedAsCharactersOrHexadecimal)
{
    const std::pair<const char*, std::optional<char32_t>> cases[] = {
        {"A", U'A'},
        {"7", U'7'},
        {"\xC3\xA9", U'\u00E9'},
        {"U+00E9", U'\u00E9'},
        {"u+e9", U'\u00E9'},
        {"0x41", U'A'},
        {"41", U'A'},
        {"10FFFF", U'\U0010FFFF'},
        {"110000", std::nullopt},
        {"", std::nullopt},
        {"U+", std::nullopt},
        {"4G", std::nullopt},
        {"AB ", std::nullopt},
        {"\xFF", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseCodePoint(text), expected);
    }
}

TEST(FontImportTest, ImportIsOneUndoStepAndLeavesOtherGlyphs)
{
    TEditorFixture f;
    f.UseCellSize(16);
    f.State().Font.FontHeader.GlyphHeight = 12;
    for (int g = 0; g < 256; ++g) {
        test::FillPattern(f.Glyph(g), g);
        f.Glyph(g).Width = 5;
    }
    f.Glyph(0x42).Empty = 1;
    const fontdata::TChars before = f.State().Font.Chars;

    TFontImportRequest request;
    request.FontFileName = SampleFont;
    request.PixelHeight = 12;
    request.FirstGlyph = 0x41;
    request.FirstChar = U'A';
    request.LastChar = U'C';
    f.ClearEvents();
    const TImportOutcome outcome = ImportGlyphsFromFont(f.Editor, request);
    EXPECT_EQ(outcome.Text, "3 glyphs imported.");
    EXPECT_FALSE(outcome.LeftOut);
    EXPECT_EQ(f.View.Events, test::GlyphRefresh);

    const TOutlineFont font = TOutlineFont::Load(SampleFont);
    for (int g = 0; g < 256; ++g) {
        SCOPED_TRACE(g);
        const fontdata::TCharRecord& rec = f.Glyph(g);
        if (g >= 0x41 && g <= 0x43) {
            const fontdata::TCharRecord expected =
                font.Render(static_cast<char32_t>(g), 12, 10, 16, 12);
            EXPECT_EQ(std::memcmp(&rec, &expected, sizeof rec), 0);
            EXPECT_EQ(rec.Empty, 0) << "an imported glyph goes into the font file";
        } else {
            EXPECT_EQ(std::memcmp(&rec, &before[static_cast<std::size_t>(g)], sizeof rec), 0);
        }
    }
    f.Editor.EditUndo();
    EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, before));
    EXPECT_FALSE(f.Editor.CanUndo());
}

TEST(FontImportTest, WhatCannotBeDrawnIsLeftAndTold)
{
    TEditorFixture f;
    f.UseCellSize(16);
    for (int g = 0; g < 256; ++g) {
        test::FillPattern(f.Glyph(g), g);
    }
    const fontdata::TChars before = f.State().Font.Chars;
    TFontImportRequest request;
    request.FontFileName = SampleFont;
    request.PixelHeight = 16;
    request.Baseline = 12;
    // The font has no Chinese; the range runs past glyph 255.
    request.FirstGlyph = 252;
    request.FirstChar = U'\u4E00';
    request.LastChar = U'\u4E07';
    const TImportOutcome outcome = ImportGlyphsFromFont(f.Editor, request);
    EXPECT_TRUE(outcome.LeftOut);
    EXPECT_EQ(outcome.Text, "0 glyphs imported. The font has no glyph for 4 characters (U+4E00, "
                            "U+4E01, U+4E02, U+4E03); their glyphs are unchanged. 4 characters "
                            "would go past the last glyph and were left out.");
    EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, before));
    EXPECT_FALSE(f.Editor.CanUndo()) << "nothing changed, so nothing to undo";

    // A table with nothing to draw still says how it went; a range backwards is refused.
    TTempDir dir;
    const std::string_view controls = "0A=\\n\r\n00!=\r\n";
    test::WriteBytes(dir.File("controls.tbl"),
                     common::TByteArray(controls.begin(), controls.end()));
    request.Mapping = TImportMapping::Table;
    request.TableFileName = dir.File("controls.tbl");
    const TImportOutcome none = ImportGlyphsFromFont(f.Editor, request);
    EXPECT_TRUE(none.LeftOut);
    EXPECT_EQ(none.Text, "0 glyphs imported.");
    request.Mapping = TImportMapping::Range;
    request.FirstChar = U'P';
    request.LastChar = U'A';
    try {
        ImportGlyphsFromFont(f.Editor, request);
        ADD_FAILURE() << "no error";
    } catch (const EFontImportError& error) {
        EXPECT_STREQ(error.what(), "The last character of the range comes before the first.");
    }
    EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, before));
}

// Where a table's record lies in the table directory of a font file.
std::size_t TableRecord(const common::TByteArray& font, const char* tag)
{
    const std::size_t tables = std::size_t{font[4]} << 8 | font[5];
    for (std::size_t i = 0; i < tables; ++i) {
        if (std::memcmp(&font[12 + 16 * i], tag, 4) == 0) {
            return 12 + 16 * i;
        }
    }
    return 0;
}

// Where a table of a font file starts.
std::size_t TableOffset(const common::TByteArray& font, const char* tag)
{
    const std::size_t record = TableRecord(font, tag);
    std::size_t offset = 0;
    for (std::size_t i = 8; i < 12; ++i) {
        offset = offset << 8 | font[record + i];
    }
    return offset;
}

TEST(FontImportTest, UnreadableFontsAreNamedAndChangeNothing)
{
    TTempDir dir;
    const common::TByteArray sample = test::ReadBytes(SampleFont);
    ASSERT_GT(sample.size(), 100000u);
    common::TByteArray badTable = sample;
    badTable[12 + 8] = 0x7F; // the first table's offset far past the end
    // Outlines in the CFF format (here the glyph table renamed) are not read.
    common::TByteArray cff = sample;
    std::memcpy(&cff[TableRecord(sample, "glyf")], "CFF ", 4);
    // The first encoding record of the character map points far past the map.
    common::TByteArray badMap = sample;
    badMap[TableOffset(sample, "cmap") + 4 + 4] = 0x7F;
    // The first outline after glyph 0 claims more contours than its bytes hold; glyphs 1 to 3 are
    // blank, so it is glyph 4 (the location table has 32-bit offsets).
    common::TByteArray badGlyph = sample;
    const std::size_t loca = TableOffset(sample, "loca");
    ASSERT_EQ(sample[TableOffset(sample, "head") + 51], 1);
    std::size_t glyph1 = 0;
    for (std::size_t i = 4; i < 8; ++i) {
        glyph1 = glyph1 << 8 | sample[loca + i];
    }
    glyph1 += TableOffset(sample, "glyf");
    badGlyph[glyph1] = 0x7F;
    // A location format other than 0 (short) or 1 (long).
    common::TByteArray badFormat = sample;
    badFormat[TableOffset(sample, "head") + 51] = 5;
    struct Case {
        const char* File;
        common::TByteArray Bytes;
        const char* Reason;
    };
    const Case cases[] = {
        {"empty.ttf", {}, "it ends inside its table directory"},
        {"text.ttf", common::TByteArray(100, 'x'), "it is not a TrueType or OpenType font"},
        {"head.ttf", common::TByteArray(sample.begin(), sample.begin() + 40),
         "it ends inside its table directory"},
        {"cut.ttf", common::TByteArray(sample.begin(), sample.begin() + 50000),
         "a table runs past the end of the file"},
        {"offset.ttf", badTable, "a table runs past the end of the file"},
        {"map.ttf", badMap, "its character map is damaged"},
        {"glyph.ttf", badGlyph, "glyph 4 is damaged"},
        {"format.ttf", badFormat, "its header names no known glyph location format"},
        {"cff.otf", cff,
         "its outlines are CFF outlines, which the import does not read; a TrueType-outline "
         "version of the font can be imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        test::WriteBytes(dir.File(c.File), c.Bytes);
        TEditorFixture f;
        TFontImportRequest request;
        request.FontFileName = dir.File(c.File);
        try {
            ImportGlyphsFromFont(f.Editor, request);
            ADD_FAILURE() << "no error";
        } catch (const EFontImportError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The font file \"" + dir.File(c.File) + "\" cannot be read: " + c.Reason);
        }
        EXPECT_FALSE(f.Editor.CanUndo());
    }
    TEditorFixture f;
    TFontImportRequest request;
    request.FontFileName = dir.File("missing.ttf");
    EXPECT_THROW(ImportGlyphsFromFont(f.Editor, request), EFontImportError);
    request.FontFileName = SampleFont;
    for (const int height : {0, 129}) {
        request.PixelHeight = height;
        EXPECT_THROW(ImportGlyphsFromFont(f.Editor, request), EFontImportError) << height;
    }
    request.PixelHeight = 128; // a glyph this tall is cut to the cell, not lost
    request.FirstChar = request.LastChar = U'A';
    EXPECT_EQ(ImportGlyphsFromFont(f.Editor, request).Text, "1 glyph imported.");
    // Its advance (75 pixels) is cut to the cell's 64, and its upper part is drawn.
    EXPECT_EQ(f.Glyph(0).Width, 64);
    int ink = 0;
    for (const auto& row : f.Glyph(0).Pixels) {
        ink += static_cast<int>(std::count(std::begin(row), std::end(row), 1));
    }
    EXPECT_GT(ink, 500);
}

// An advance is an unsigned 16-bit number: the largest a font may give is cut to the cell like any
// wide one, not taken for a negative width.
TEST(FontImportTest, TheLargestAdvanceIsCutToTheCell)
{
    TTempDir dir;
    common::TByteArray font = test::ReadBytes(SampleFont);
    const std::size_t hhea = TableOffset(font, "hhea");
    const std::size_t metrics = std::size_t{font[hhea + 34]} << 8 | font[hhea + 35];
    const std::size_t hmtx = TableOffset(font, "hmtx");
    for (std::size_t i = 0; i < metrics; ++i) {
        font[hmtx + 4 * i] = 0xFF;
        font[hmtx + 4 * i + 1] = 0xFF;
    }
    test::WriteBytes(dir.File("wide.ttf"), font);
    TEditorFixture f;
    TFontImportRequest request;
    request.FontFileName = dir.File("wide.ttf");
    request.PixelHeight = 16;
    request.FirstChar = request.LastChar = U'A';
    EXPECT_EQ(ImportGlyphsFromFont(f.Editor, request).Text, "1 glyph imported.");
    EXPECT_EQ(f.Glyph(0).Width, 64);
}

} // namespace
} // namespace glyphon
