#include "common/line_list.h"
#include "fontdata/table_export.h"
#include "textlayout/text_layout.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace textlayout {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The glyph numbers of each line; NoGlyph where a code names none.
using Glyphs = std::vector<std::vector<std::int32_t>>;

Glyphs GlyphsOf(const TTextLayout& layout)
{
    Glyphs lines;
    for (std::size_t l = 0; l < layout.Lines.size(); ++l) {
        auto& line = lines.emplace_back();
        for (const TPlacedCode& code : layout.LineCodes(l)) {
            line.push_back(code.Glyph);
        }
    }
    return lines;
}

std::vector<std::pair<std::size_t, std::size_t>> RangesOf(const TTextLayout& layout)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const TLayoutLine& line : layout.Lines) {
        ranges.emplace_back(line.Start, line.End);
    }
    return ranges;
}

// The two bytes of the code fontdata::CharCode gives glyph.
std::pair<std::uint8_t, std::uint8_t> CodeBytes(std::uint16_t glyph)
{
    const std::uint16_t code = fontdata::CharCode(glyph);
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

void LoadLines(codingtable::TTable& table, const std::u16string& text)
{
    common::TUnicodeLines list;
    list.SetText(text);
    table.LoadTable(&list, false);
}

// The table of the sample game in small: stop 00, line break 01, a two-line break 02, CR LF 0D0A.
TControlCodes GameControls()
{
    codingtable::TTable table;
    LoadLines(table, u".format\n00!=\\0\n01=\\n\n02=\\n\\n\n0D0A=\\r\\n\n03=a\\n\n41=A\n");
    return ControlCodesOf(table);
}

// A table whose only control is the line break 0A.
TControlCodes LfBreaks()
{
    codingtable::TTable table;
    LoadLines(table, u".format\n0A=\\n\n");
    return ControlCodesOf(table);
}

TEST(ControlCodesTest, LineBreaksAndStopsInTableOrder)
{
    const TControlCodes controls = GameControls();
    ASSERT_EQ(controls.Entries.size(), 4u);
    const std::pair<Bytes, int> expected[] = {
        {{0x00}, 0}, {{0x01}, 1}, {{0x02}, 2}, {{0x0D, 0x0A}, 1}};
    for (std::size_t i = 0; i < controls.Entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls.Entries[i].Bytes, expected[i].first);
        EXPECT_EQ(controls.Entries[i].Breaks, expected[i].second);
        EXPECT_EQ(controls.Entries[i].Stop, i == 0);
    }
}

TEST(ReadGameBytesTest, CodesLinesAndSourceRanges)
{
    const auto [hi, lo] = CodeBytes(200);
    struct Case {
        const char* Name;
        Bytes In;
        Glyphs Out;
        std::vector<std::pair<std::size_t, std::size_t>> Ranges;
    };
    const Case cases[] = {
        {"empty text: one empty line", {}, {{}}, {{0, 0}}},
        {"one-byte codes are glyph numbers", {0x41, 0x7F, 0x10}, {{0x41, 0x7F, 0x10}}, {{0, 3}}},
        {"two-byte code of glyph 200", {0x41, hi, lo, 0x42}, {{0x41, 200, 0x42}}, {{0, 4}}},
        {"a lead byte takes the next byte, even a break",
         {0x81, 0x01, 0x41},
         {{65, 0x41}},
         {{0, 3}}},
        {"lead bytes past 9F or second bytes past 3F name no glyph",
         {0xA0, 0x00, 0x80, 0x40},
         {{NoGlyph, NoGlyph}},
         {{0, 4}}},
        {"a lead byte at the end names no glyph", {0x41, 0x9F}, {{0x41, NoGlyph}}, {{0, 2}}},
        {"line breaks", {0x41, 0x01, 0x42, 0x43}, {{0x41}, {0x42, 0x43}}, {{0, 1}, {2, 4}}},
        {"a break at the end starts an empty line", {0x41, 0x01}, {{0x41}, {}}, {{0, 1}, {2, 2}}},
        {"an entry of two breaks",
         {0x41, 0x02, 0x42},
         {{0x41}, {}, {0x42}},
         {{0, 1}, {2, 2}, {2, 3}}},
        {"a break of two bytes", {0x41, 0x0D, 0x0A, 0x0D}, {{0x41}, {0x0D}}, {{0, 1}, {3, 4}}},
        {"a mixed entry is no break", {0x03}, {{0x03}}, {{0, 1}}},
        {"stop data ends the text", {0x41, 0x00, 0x42, 0x01}, {{0x41}}, {{0, 1}}},
    };
    const TControlCodes controls = GameControls();
    TTextLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ReadGameBytes(c.In, controls, layout);
        EXPECT_EQ(GlyphsOf(layout), c.Out);
        EXPECT_EQ(RangesOf(layout), c.Ranges);
    }
}

TEST(MeasureLinesTest, GlyphsAdvanceByWidthAndUnknownCodesByThePlaceholder)
{
    fontdata::TChars chars(5);
    chars[0].Width = 4;
    chars[1].Width = 7;
    chars[2].Width = 0;
    chars[3].Width = 9;
    chars[3].Empty = 1; // absent from the font file
    chars[4].Width = 2;
    const TGlyphMetrics metrics = MetricsOf(chars, 11);
    EXPECT_EQ(PlaceholderWidth(11), 6);

    TTextLayout layout;
    // Line 0: glyphs 1, 2, 0; line 1: 4, absent 3, beyond the count 5, no glyph; line 2: 1, 1.
    ReadGameBytes(Bytes{1, 2, 0, 0x0A, 4, 3, 5, 0x80, 0x41, 0x0A, 1, 1}, LfBreaks(), layout);
    MeasureLines(metrics, layout);
    EXPECT_EQ(layout.LineHeight, 11);
    ASSERT_EQ(layout.Lines.size(), 3u);
    const std::vector<std::vector<std::pair<int, int>>> placed = {
        {{0, 7}, {7, 0}, {7, 4}}, {{0, 2}, {2, 6}, {8, 6}, {14, 6}}, {{0, 7}, {7, 7}}};
    for (std::size_t l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        std::vector<std::pair<int, int>> got;
        for (const TPlacedCode& code : layout.LineCodes(l)) {
            got.emplace_back(code.X, code.Width);
        }
        EXPECT_EQ(got, placed[l]);
    }
    EXPECT_EQ(layout.Lines[0].Width, 11);
    EXPECT_EQ(layout.Lines[1].Width, 20);
    EXPECT_EQ(layout.Lines[1].Missing, 3);
    EXPECT_EQ(layout.Lines[2].Width, 14);
    EXPECT_EQ(layout.Missing, 3);
    EXPECT_EQ(layout.Width(), 20);
    EXPECT_EQ(layout.WidestLine(), 1u);

    // Ties go to the first of the widest lines.
    ReadGameBytes(Bytes{1, 0x0A, 0, 0, 0x0A, 1}, LfBreaks(), layout);
    MeasureLines(metrics, layout);
    EXPECT_EQ(layout.Width(), 8);
    EXPECT_EQ(layout.WidestLine(), 1u);

    // A line too wide to count in an int stays the widest there is, never a width that fits.
    TGlyphMetrics wide;
    wide.GlyphHeight = 8;
    wide.Widths.assign(2, 32000);
    ReadGameBytes(Bytes(70000, 1), LfBreaks(), layout);
    MeasureLines(wide, layout);
    EXPECT_EQ(layout.Width(), std::numeric_limits<int>::max());
    EXPECT_EQ(layout.Codes.back().X, std::numeric_limits<int>::max());
}

// The bytes the text tool builds for a text, read back as the game reads them: the table's own
// encoder decides (multi-character entries, escapes, table order, the default for unknown
// characters).
TEST(EncodedTextTest, TheTablesEncoderDecidesTheCodes)
{
    codingtable::TTable table;
    table.SetByteMask(common::UString(codingtable::TextToolByteMask));
    LoadLines(table, u".format\n00!=\\0\n01=\\n\n.normal\n"
                     u"3F=?\n41=A\n42=B\n"
                     u"8203=th\n" // glyph 131 before t and h
                     u"74=t\n68=h\n"
                     u"8204=\u00e9\n"
                     u"8205=\u00e9\n"); // a later entry for the same text never encodes
    UseQuestionMarkDefault(table);
    EXPECT_EQ(table.DefaultBytes, Bytes{0x3F});
    const TControlCodes controls = ControlCodesOf(table);

    struct Case {
        std::u16string Text;
        Glyphs Out;
    };
    const Case cases[] = {
        {u"thAt", {{131, 0x41, 0x74}}},
        {u"\u00e9B", {{132, 0x42}}},
        {u"A\r\nB\rA\u2028B", {{0x41}, {0x42}, {0x41}, {0x42}}},
        {u"A{82}{06}\u0436", {{0x41, 134, 0x3F}}}, // escapes give bytes; unknown gives "?"
        {u"A{01}B", {{0x41}, {0x42}}},             // an escaped break breaks the line too
    };
    TTextLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
        common::TByteArray bytes;
        table.ExportString(&bytes, common::WithLfBreaks(c.Text), false);
        ReadGameBytes(bytes, controls, layout);
        EXPECT_EQ(GlyphsOf(layout), c.Out);
    }

    // Without a "?" entry the table's default stays as it was.
    codingtable::TTable bare;
    LoadLines(bare, u"41=A\n");
    bare.DefaultBytes = {0x20};
    UseQuestionMarkDefault(bare);
    EXPECT_EQ(bare.DefaultBytes, Bytes{0x20});
}

// Bytes are cut into codes as the extract reads them. A byte from 0x80 up that the table reads
// alone (a control such as a wait code, an accented letter) is a one-byte code of that glyph
// number, so the character after it is measured too; a code of three bytes, or of two from
// below 0x80, ends where its entry ends, so a break after it breaks the line; a byte no entry
// covers leads a two-byte code from 0x80 up.
TEST(ReadGameBytesTest, BytesAreCutIntoCodesAsTheTableReadsThem)
{
    codingtable::TTable table;
    LoadLines(table, u".format\n00!=\\0\n01=\\n\nFE=<w>\nE9=\u00e9\n"
                     u"C241=X\nC2=Y\n" // C2 alone, or with 41 where that entry comes first
                     u"D0=Z\nD041=W\n" // D0 alone always: the first entry matches
                     u"F0F1F2=<d>\n05FF=<q>\n"
                     u"8300=\u0436\n41=A\n");
    const TControlCodes controls = ControlCodesOf(table);
    const auto [hi, lo] = CodeBytes(200);
    struct Case {
        const char* Name;
        Bytes In;
        Glyphs Out;
    };
    const Case cases[] = {
        {"codes of their own", {0x41, 0xFE, 0x41, 0xE9, 0x41}, {{0x41, 0xFE, 0x41, 0xE9, 0x41}}},
        {"a longer entry first wins where it matches",
         {0xC2, 0x41, 0xC2, 0x42},
         {{NoGlyph, 0xC2, 0x42}}},
        {"a one-byte entry first wins", {0xD0, 0x41}, {{0xD0, 0x41}}},
        {"other high bytes lead", {hi, lo, 0x83, 0x00, 0x41}, {{200, 0xC0, 0x41}}},
        {"longer codes end where their entries end",
         {0x41, 0x01, 0xF0, 0xF1, 0xF2, 0x01, 0x05, 0xFF, 0x01, 0x41},
         {{0x41}, {NoGlyph}, {NoGlyph}, {0x41}}},
    };
    TTextLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ReadGameBytes(c.In, controls, layout);
        EXPECT_EQ(GlyphsOf(layout), c.Out);
    }
}

TEST(MapCharactersTest, TheAsciiMapSpeaksForCharacters32To127)
{
    std::array<std::int16_t, 128> map;
    map.fill(-1);
    map['A'] = 1;
    map['B'] = 300;
    map[' '] = 0;
    map[10] = 5; // below 32: never used
    TTextLayout layout;
    MapCharacters(u"A B\r\nx\u00e9\U0001F600\n\nA\u2028", map, layout);
    EXPECT_EQ(GlyphsOf(layout), (Glyphs{{1, 0, 300}, {NoGlyph, NoGlyph, NoGlyph}, {}, {1}, {}}));
    EXPECT_EQ(RangesOf(layout), (std::vector<std::pair<std::size_t, std::size_t>>{
                                    {0, 3}, {5, 9}, {10, 10}, {11, 12}, {13, 13}}));
}

TEST(WithTextFileBreaksTest, EveryBreakBecomesLf)
{
    EXPECT_EQ(common::WithLfBreaks(u"a\r\nb\rc\nd\u2028e\r\r\n"), u"a\nb\nc\nd\ne\n\n");
    EXPECT_EQ(common::WithLfBreaks(u""), u"");
}

} // namespace
} // namespace textlayout
