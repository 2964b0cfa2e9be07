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
    EXPECT_EQ(FindFirstIdenticalGlyphsPairwise(chars), expected);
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
        EXPECT_EQ(FindFirstIdenticalGlyphs(chars), FindFirstIdenticalGlyphsPairwise(chars));
    }
}

} // namespace
} // namespace fontdata
