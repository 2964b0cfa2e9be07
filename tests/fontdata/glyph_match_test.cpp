#include "fontdata/glyph_match.h"

#include <gtest/gtest.h>
#include <random>

namespace fontdata {
namespace {

TEST(GlyphMatchTest, SmallFontMatchesFirstEqualPresentGlyph)
{
    TChars chars(6);
    chars[0].Empty = 1; // equal to glyph 1 but absent: never a match
    chars[2].Width = 3; // differs from glyph 1 by width only
    chars[4].Pixels[63][63] = 1;
    chars[5].Pixels[63][63] = 1;
    const std::vector<std::int32_t> expected = {NoBlock, 1, 2, 1, 4, 4};
    EXPECT_EQ(FindFirstIdenticalGlyphs(chars), expected);
    EXPECT_EQ(FindFirstIdenticalGlyphs(chars, 1), expected);
    EXPECT_EQ(FindFirstIdenticalGlyphsPairwise(chars), expected);
}

// Many glyphs with equal first rows and different pixels below: one first-level group whose
// members must still be told apart, also when a copy comes back long after its original.
TEST(GlyphMatchTest, GlyphsAlikeInTheKeyRowsAreComparedInFull)
{
    TChars chars(300);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        chars[i].Width = 8;
        chars[i].Pixels[0][0] = 1;
        chars[i].Pixels[20 + i % 40][i % 64] = static_cast<std::uint8_t>(1 + i / 100);
    }
    chars[299] = chars[5];
    chars[298] = chars[0];
    const std::vector<std::int32_t> expected = FindFirstIdenticalGlyphsPairwise(chars);
    EXPECT_EQ(expected[299], 5);
    EXPECT_EQ(expected[298], 0);
    EXPECT_EQ(FindFirstIdenticalGlyphs(chars, 16), expected);
}

// Random fonts drawn from a few glyph shapes, so that many glyphs repeat, some differ only by
// width or by one far pixel, and some are absent: the hashed search must give the ascending
// search's answer for every glyph.
TEST(GlyphMatchTest, HashedSearchEqualsAscendingSearch)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TChars chars(1500);
        for (TCharRecord& rec : chars) {
            const auto shape = random() % 40;
            rec.Width = static_cast<std::uint8_t>(shape % 3);
            rec.Pixels[shape % 64][(shape * 7) % 64] = static_cast<std::uint8_t>(1 + shape % 3);
            if (random() % 5 == 0) {
                rec.Pixels[63][63] = 1;
            }
            rec.Empty = random() % 9 == 0 ? 1 : 0;
            rec.PackedWidth = static_cast<std::uint8_t>(random() % 17); // plays no part
        }
        const std::vector<std::int32_t> expected = FindFirstIdenticalGlyphsPairwise(chars);
        // Few key rows put glyphs that differ only further down into one group, so the full
        // comparison takes over.
        for (int keyRows : {1, 4, 64}) {
            SCOPED_TRACE(keyRows);
            EXPECT_EQ(FindFirstIdenticalGlyphs(chars, keyRows), expected);
        }
    }
}

} // namespace
} // namespace fontdata
