/*
 * Tests the coding table export. CharCode turns a glyph number into a two-byte character code, and
 * GlyphOfCharCode reverses it. ExportTableText and SaveTableFile write one "CODE=character" line
 * for each mapped printable ASCII character.
 */
#include "fontdata/table_export.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <gtest/gtest.h>

namespace fontdata {
namespace {

using TMap = std::array<std::int16_t, 128>;

TMap AllNone()
{
    TMap map;
    map.fill(-1);
    return map;
}

TEST(TableExportTest, CharCodeKeepsBitsZeroToTen)
{
    // Worked example: 1000 is 15 × 64 + 40, so the high byte is 0x80 + 15 = 0x8F and the low byte
    // is 0x28. Bits above 10 are dropped, so 2048 gives 0x8000 and 0xFFFF gives the same code as
    // 2047.
    const std::pair<int, int> cases[] = {{128, 0x8200},  {191, 0x823F},   {192, 0x8300},
                                         {255, 0x833F},  {1000, 0x8F28},  {2047, 0x9F3F},
                                         {2048, 0x8000}, {0xFFFF, 0x9F3F}};
    for (auto [glyph, code] : cases) {
        SCOPED_TRACE(glyph);
        EXPECT_EQ(CharCode(static_cast<std::uint16_t>(glyph)), code);
    }
}

TEST(TableExportTest, GlyphOfCharCodeUndoesCharCodeAndNothingElse)
{
    // Every pair of bytes: exactly the codes of glyphs 0 to 2047 name a glyph, each its own.
    std::array<int, 0x10000> glyphOfCode;
    glyphOfCode.fill(-1);
    for (int g = 0; g < 2048; ++g) {
        glyphOfCode[CharCode(static_cast<std::uint16_t>(g))] = g;
    }
    for (int code = 0; code < 0x10000; ++code) {
        const auto glyph = GlyphOfCharCode(static_cast<std::uint8_t>(code >> 8),
                                           static_cast<std::uint8_t>(code & 0xFF));
        // A code that no glyph maps to must give no glyph, and each mapped code must give back
        // exactly its own glyph.
        ASSERT_EQ(glyph ? *glyph : -1, glyphOfCode[static_cast<std::size_t>(code)]) << code;
    }
}

TEST(TableExportTest, OneLinePerMappedCharacter)
{
    struct Case {
        int Character;
        std::int16_t Glyph;
        std::string Line;
    };
    // Glyphs below 128 are written as two hex digits and larger ones by their CharCode. Negative
    // values other than -1 are written as 32-bit hex.
    const Case cases[] = {
        {65, 33, "21=A"},      {97, 128, "8200=a"},    {97, 191, "823F=a"},
        {97, 192, "8300=a"},   {97, 255, "833F=a"},    {97, 1000, "8F28=a"},
        {97, 2047, "9F3F=a"},  {97, 2048, "8000=a"},   {32, 0, "00= "},
        {127, 127, "7F=\x7F"}, {66, -2, "FFFFFFFE=B"}, {66, -32768, "FFFF8000=B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TMap map = AllNone();
        map[static_cast<std::size_t>(c.Character)] = c.Glyph;
        EXPECT_EQ(ExportTableText(map), c.Line + "\r\n");
    }
}

TEST(TableExportTest, WholeMapsInCharacterOrder)
{
    EXPECT_EQ(ExportTableText(AllNone()), "");

    // Before any font is loaded the map is all zero: 96 lines from the space to code 127.
    TMap zero{};
    std::string expected;
    for (int n = 32; n < 128; ++n) {
        expected += "00=" + std::string(1, static_cast<char>(n)) + "\r\n";
    }
    // A zero glyph is a mapping like any other, so every printable character gets a line.
    EXPECT_EQ(ExportTableText(zero), expected);

    // Entries 0 to 31 never give a line; lines follow characters, not codes.
    TMap map = AllNone();
    for (std::size_t n = 0; n < 32; ++n) {
        map[n] = 5;
    }
    map[90] = 1;
    // 300 is 4 × 64 + 44, giving 0x842C. B, character 66, comes before Z, character 90.
    map[66] = 300;
    testsupport::TTempDir dir;
    const std::string fileName = dir.File("font.tbl");
    SaveTableFile(fileName, map);
    EXPECT_EQ(testsupport::ReadAll(fileName), "842C=B\r\n01=Z\r\n");
    // Saving a map with no entries still rewrites the file, leaving it empty rather than
    // untouched.
    SaveTableFile(fileName, AllNone());
    EXPECT_EQ(testsupport::ReadAll(fileName), "");
}

} // namespace
} // namespace fontdata
