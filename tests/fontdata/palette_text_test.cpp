/*
 * Tests the text palette formats. FormatJascPalette and FormatGimpPalette write all 16 entries at
 * full eight-bit precision. ParseJascPalette and ParseGimpPalette read bytes back into a list of
 * colours, accept the variations other programs write, and otherwise throw EPaletteFileError with
 * a reason.
 */
#include "fontdata/errors.h"
#include "fontdata/palette_text.h"

#include <gtest/gtest.h>
#include <string_view>

namespace fontdata {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    // The span views the text's own bytes without copying, so the text must outlive it. The
    // temporary strings passed in here live until the end of the full expression that parses them.
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TFontPalette SamplePalette()
{
    TFontPalette palette = DefaultFontPalette();
    palette[4] = MakeColor(7, 8, 9); // low bits that a GBA colour would lose
    palette[15] = MakeColor(255, 1, 254);
    return palette;
}

TEST(PaletteTextTest, JascFileWordForWord)
{
    // The JASC form is a header line, a version line "0100", a count of 16 and one "R G B" line
    // per entry, with every line ending in CR LF.
    const std::string text = FormatJascPalette(DefaultFontPalette());
    std::string expected = "JASC-PAL\r\n0100\r\n16\r\n0 0 0\r\n255 255 255\r\n160 160 160\r\n"
                           "128 128 128\r\n";
    for (int i = 4; i < 16; ++i) {
        expected += "0 0 0\r\n";
    }
    EXPECT_EQ(text, expected);
}

TEST(PaletteTextTest, GimpFileStartsWithItsHeaderAndListsEveryColour)
{
    // In GIMP lines each component is right-aligned in three columns, followed by a tab and the
    // name "Colour" with the entry index.
    const std::string text = FormatGimpPalette(SamplePalette());
    EXPECT_TRUE(text.starts_with("GIMP Palette\n"));
    EXPECT_NE(text.find("\n160 160 160\tColour 2\n"), std::string::npos);
    EXPECT_NE(text.find("\n255   1 254\tColour 15\n"), std::string::npos);
}

TEST(PaletteTextTest, BothFormatsGiveBackEveryColourUnrounded)
{
    const TFontPalette palette = SamplePalette();
    const std::vector<TColor> expected(palette.begin(), palette.end());
    // Each parse result must hold exactly the 16 palette colours, so the low bits of entries 4 and
    // 15 survive both formats.
    EXPECT_EQ(ParseJascPalette(Bytes(FormatJascPalette(palette))), expected);
    EXPECT_EQ(ParseGimpPalette(Bytes(FormatGimpPalette(palette))), expected);
}

TEST(PaletteTextTest, ReadsWhatOtherProgramsWrite)
{
    // LF line ends, a byte order mark, blanks around numbers, a count beyond sixteen.
    EXPECT_EQ(ParseJascPalette(Bytes("\xEF\xBB\xBFJASC-PAL\n0100\n2\n 1  2 3 \n4 5 6\n")),
              (std::vector<TColor>{MakeColor(1, 2, 3), MakeColor(4, 5, 6)}));
    // Comments, blank lines, names with spaces, an entry without a name.
    EXPECT_EQ(ParseGimpPalette(Bytes("GIMP Palette\r\nName: Game\r\nColumns: 8\r\n#\r\n# c\r\n\r\n"
                                     " 10  20  30\tDark blue grey\r\n40 50 60\r\n")),
              (std::vector<TColor>{MakeColor(10, 20, 30), MakeColor(40, 50, 60)}));
}

TEST(PaletteTextTest, DamagedFilesAreRefusedWithTheReason)
{
    struct Case {
        bool Jasc;
        const char* Text;
        const char* Reason;
    };
    // The JASC reader checks the header, the version, and a count from 1 to 65535, and then needs
    // exactly that many "R G B" lines. Extra or missing fields, negative or too large numbers,
    // missing entries and trailing letters are refused. The GIMP reader needs its header and at
    // least one colour. It skips comments and lines such as "Name:" but refuses "Colours:", and it
    // names a line by its 1-based number.
    const Case cases[] = {
        {true, "", "it does not start with the line \"JASC-PAL\""},
        {true, "RIFF", "it does not start with the line \"JASC-PAL\""},
        {true, "JASC-PAL\n0200\n1\n1 2 3\n", "line 2 is not \"0100\""},
        {true, "JASC-PAL\n0100\n", "it ends before the entry count"},
        {true, "JASC-PAL\n0100\n0\n", "line 3 is not an entry count from 1 to 65535"},
        {true, "JASC-PAL\n0100\n2x\n", "line 3 is not an entry count from 1 to 65535"},
        {true, "JASC-PAL\n0100\n99999999999\n", "line 3 is not an entry count from 1 to 65535"},
        {true, "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n", "it holds 2 of its 3 entries"},
        {true, "JASC-PAL\n0100\n2\n1 2 3\n4 5 256\n",
         "line 5 is not \"R G B\" with numbers from 0 to 255"},
        {true, "JASC-PAL\n0100\n1\n1 2\n", "line 4 is not \"R G B\" with numbers from 0 to 255"},
        {true, "JASC-PAL\n0100\n1\n1 2 3 4\n",
         "line 4 is not \"R G B\" with numbers from 0 to 255"},
        {true, "JASC-PAL\n0100\n1\n-1 2 3\n", "line 4 is not \"R G B\" with numbers from 0 to 255"},
        {false, "", "it does not start with the line \"GIMP Palette\""},
        {false, "JASC-PAL\n", "it does not start with the line \"GIMP Palette\""},
        {false, "GIMP Palette\nName: x\n# nothing\n", "it holds no colours"},
        {false, "GIMP Palette\n1 2 3\n4 5\n", "line 3 is not \"R G B\" with numbers from 0 to 255"},
        {false, "GIMP Palette\n1 2 300 big\n",
         "line 2 is not \"R G B\" with numbers from 0 to 255"},
        {false, "GIMP Palette\n1 2 3red\n", "line 2 is not \"R G B\" with numbers from 0 to 255"},
        {false, "GIMP Palette\nColours: 4\n", "line 2 is not \"R G B\" with numbers from 0 to 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            if (c.Jasc) {
                ParseJascPalette(Bytes(c.Text));
            } else {
                ParseGimpPalette(Bytes(c.Text));
            }
            ADD_FAILURE() << "no error";
        } catch (const EPaletteFileError& error) {
            // The whole message must equal the reason; the file name prefix seen in loader errors
            // is not part of it.
            EXPECT_STREQ(error.what(), c.Reason);
        }
    }
}

} // namespace
} // namespace fontdata
