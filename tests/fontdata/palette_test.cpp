/*
 * Tests the conversion between 24-bit colours and 15-bit GBA words, both one at a time and over
 * arrays. It also tests the default 16-entry palette and how it spreads into the 256-entry BGR
 * colour table. Red sits in word bits 0 to 4, green in bits 5 to 9 and blue in bits 10 to 14.
 */
#include "fontdata/gba_color.h"
#include "fontdata/palette.h"

#include <gtest/gtest.h>

namespace fontdata {
namespace {

TEST(GbaColorTest, EveryGbaColourSurvivesTheRoundTrip)
{
    // All 65536 words are tried. Bit 15 is dropped, so for example 0x8000 and 0x0000 give the same
    // colour.
    for (std::uint32_t word = 0; word < 0x10000; ++word) {
        const auto w = static_cast<TGbaColor>(word);
        const TColor color = GbaToColor(w);
        ASSERT_EQ(ColorToGba(color), word & 0x7FFF) << word;
        // Components are the 5-bit fields shifted left by 3, bit 15 ignored.
        ASSERT_EQ(ColorRed(color), (word & 0x1F) << 3) << word;
        ASSERT_EQ(ColorGreen(color), ((word >> 5) & 0x1F) << 3) << word;
        ASSERT_EQ(ColorBlue(color), ((word >> 10) & 0x1F) << 3) << word;
        ASSERT_EQ(color >> 24, 0u) << word;
    }
}

TEST(GbaColorTest, ColoursDropTheirLowThreeBits)
{
    struct Case {
        TColor Color;
        TGbaColor Word;
        TColor Back;
    };
    // Worked example: 8, 16 and 24 shift right by 3 to 1, 2 and 3. These land at bits 0, 5 and 10
    // as 0x0001 + 0x0040 + 0x0C00 = 0x0C41. Multiples of 8 come back unchanged, and other values
    // are rounded down to one.
    const Case cases[] = {
        {MakeColor(255, 255, 255), 0x7FFF, MakeColor(248, 248, 248)},
        {MakeColor(7, 7, 7), 0x0000, MakeColor(0, 0, 0)},
        {MakeColor(8, 16, 24), 0x0C41, MakeColor(8, 16, 24)},
        {MakeColor(160, 160, 160), 0x5294, MakeColor(160, 160, 160)},
        {MakeColor(255, 0, 0), 0x001F, MakeColor(248, 0, 0)},
        {MakeColor(0, 0, 255), 0x7C00, MakeColor(0, 0, 248)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Color);
        EXPECT_EQ(ColorToGba(c.Color), c.Word);
        EXPECT_EQ(GbaToColor(c.Word), c.Back);
    }
    EXPECT_EQ(GbaToColor(0x8000), 0u);
}

TEST(GbaColorTest, ArrayFormsConvertCountEntriesInOrder)
{
    const TGbaColor words[3] = {0x001F, 0x83E0, 0x7C00};
    TColor colors[4] = {1, 1, 1, 1};
    // Only the first count entries are written, so colors[3] keeps its 1. 0x83E0 reads as pure
    // green because bit 15 is ignored.
    GbaToColors(words, colors, 3);
    EXPECT_EQ(colors[0], MakeColor(248, 0, 0));
    EXPECT_EQ(colors[1], MakeColor(0, 248, 0));
    EXPECT_EQ(colors[2], MakeColor(0, 0, 248));
    EXPECT_EQ(colors[3], 1u);
    TGbaColor back[3] = {9, 9, 9};
    ColorsToGba(colors, back, 2);
    EXPECT_EQ(back[0], 0x001F);
    EXPECT_EQ(back[1], 0x03E0);
    EXPECT_EQ(back[2], 9);
    // A count of zero or below must write nothing, leaving the earlier results in place.
    for (int count : {0, -1}) {
        GbaToColors(words, colors, count);
        ColorsToGba(colors, back, count);
    }
    EXPECT_EQ(colors[0], MakeColor(248, 0, 0));
    EXPECT_EQ(back[0], 0x001F);
}

TEST(PaletteTest, DefaultsBecomeTheFirstSixteenTableEntries)
{
    TFontPalette palette = DefaultFontPalette();
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[1], 0xFFFFFFu);
    EXPECT_EQ(palette[2], 0xA0A0A0u);
    EXPECT_EQ(palette[3], 0x808080u);
    for (std::size_t i = 4; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i], 0u);
    }
    palette[5] = MakeColor(1, 2, 3);
    palette[15] = MakeColor(250, 0, 9);
    // The table stores each colour as blue, green, red and a zero fourth byte, and entries 16 to
    // 255 stay all zero.
    const TColorTable table = ApplyPalette(palette);
    EXPECT_EQ(table[1], (TBgrQuad{255, 255, 255, 0}));
    EXPECT_EQ(table[5], (TBgrQuad{3, 2, 1, 0}));
    EXPECT_EQ(table[15], (TBgrQuad{9, 0, 250, 0}));
    for (std::size_t i = 16; i < table.size(); ++i) {
        EXPECT_EQ(table[i], TBgrQuad{});
    }
}

} // namespace
} // namespace fontdata
