/*
 * Tests the glyph edits that work on one record: flips, cyclic moves, fitting a width to the drawn
 * pixels, and turning an editor position into a width or a pixel. Each edit test copies a
 * patterned record, applies the edit and checks every pixel through ExpectMapped. ExpectMapped
 * takes a callback that says where each pixel inside the cell should come from, and it requires
 * the pixels outside the cell and the width fields to stay as they were.
 */
#include "editor_fixture.h"
#include "glyphon/core/glyph_edit.h"

#include <cstring>
#include <gtest/gtest.h>

namespace glyphon {
namespace {

using fontdata::MaxGlyphSize;
using fontdata::TCharRecord;
using test::FillPattern;

bool SameRecord(const TCharRecord& a, const TCharRecord& b)
{
    // Compares every byte of the two records, so the pixels outside the cell, Width, PackedWidth
    // and Empty must match as well.
    return std::memcmp(&a, &b, sizeof(TCharRecord)) == 0;
}

// Checks every pixel of after against where it should have come from in before: inside the cell
// from source(x, y), outside it unchanged.
template <typename TSource>
void ExpectMapped(const TCharRecord& before, const TCharRecord& after, int cell, TSource source)
{
    for (int y = 0; y < MaxGlyphSize; ++y) {
        for (int x = 0; x < MaxGlyphSize; ++x) {
            int sx = x;
            int sy = y;
            if (x < cell && y < cell) {
                // sx and sy start as x and y, so a callback that leaves them alone means the pixel
                // must not move; pixels outside the cell always keep their place.
                source(x, y, sx, sy);
            }
            ASSERT_EQ(after.Pixels[y][x], before.Pixels[sy][sx]) << "pixel " << x << ", " << y;
        }
    }
    // None of the edits checked with this helper may touch the width fields or Empty.
    EXPECT_EQ(after.Width, before.Width);
    EXPECT_EQ(after.PackedWidth, before.PackedWidth);
    EXPECT_EQ(after.Empty, before.Empty);
}

struct TFlipCase {
    int Cell;
    int Width;
    // Last column mirrored; -1 when the flip changes nothing.
    int Last;
};

// Last is the smaller of Width and Cell, minus 1, except that it is -1 when there are fewer than
// two columns to mirror; then the edit must report no change.
const TFlipCase FlipCases[] = {
    {8, 5, 4},    // columns 0 and 4, 1 and 3 swap; 5 to 7 stay
    {16, 20, 15}, // wider than the cell: all 16 columns
    {64, 64, 63}, {32, 2, 1}, {8, 1, -1}, {8, 0, -1},
};

TEST(GlyphEditTest, FlipHorizontalMirrorsColumnsUpToTheWidth)
{
    for (const TFlipCase& c : FlipCases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Cell << ", width " << c.Width);
        TCharRecord before;
        FillPattern(before);
        before.Width = static_cast<std::uint8_t>(c.Width);
        // Setting Empty to 1 checks that the flip keeps the flag.
        before.Empty = 1;
        TCharRecord after = before;
        // The return value says whether the flip changed anything; it must be true whenever Last
        // is not -1.
        EXPECT_EQ(FlipHorizontal(after, c.Cell, c.Cell), c.Last >= 0);
        ExpectMapped(before, after, c.Cell, [&](int x, int, int& sx, int&) {
            if (x <= c.Last) {
                sx = c.Last - x;
            }
        });
        FlipHorizontal(after, c.Cell, c.Cell);
        EXPECT_TRUE(SameRecord(after, before)) << "a second flip restores the glyph";
    }
}

TEST(GlyphEditTest, FlipVerticalTurnsRowsWithinTheWidth)
{
    for (const TFlipCase& c : FlipCases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Cell << ", width " << c.Width);
        TCharRecord before;
        FillPattern(before, 5);
        before.Width = static_cast<std::uint8_t>(c.Width);
        TCharRecord after = before;
        EXPECT_EQ(FlipVertical(after, c.Cell, c.Cell), c.Last >= 0);
        ExpectMapped(before, after, c.Cell, [&](int x, int y, int&, int& sy) {
            // The same Last bounds the columns whose rows turn, so a width of 1 or 0 leaves even
            // column 0 untouched; the rows turn over the whole cell height, with row y taking row
            // Cell - 1 - y.
            if (x <= c.Last) {
                sy = c.Cell - 1 - y;
            }
        });
    }
}

TEST(GlyphEditTest, MovesShiftTheWholeCellCyclically)
{
    struct TMoveCase {
        const char* Name;
        void (*Move)(TCharRecord&, int, int);
        int Dx;
        int Dy;
    };
    const TMoveCase cases[] = {
        {"up", MoveUp, 0, -1},
        {"down", MoveDown, 0, 1},
        {"left", MoveLeft, -1, 0},
        {"right", MoveRight, 1, 0},
    };
    for (const int cell : {8, 16, 32, 64}) {
        for (const TMoveCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << ", cell " << cell);
            TCharRecord before;
            FillPattern(before, cell);
            before.Width = 3; // a move ignores the width
            TCharRecord after = before;
            c.Move(after, cell, cell);
            ExpectMapped(before, after, cell, [&](int x, int y, int& sx, int& sy) {
                // A move of Dx takes each pixel from Dx columns back and wraps inside the cell:
                // moving right in an 8-pixel cell, column 0 gets column 7.
                sx = (x - c.Dx + cell) % cell;
                sy = (y - c.Dy + cell) % cell;
            });
        }
    }
}

TEST(GlyphEditTest, MoveLeftWrapsColumnZeroAndUpThenDownRestores)
{
    TCharRecord rec;
    for (int y = 0; y < 16; ++y) {
        rec.Pixels[y][0] = 3;
    }
    MoveLeft(rec, 16, 16);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(rec.Pixels[y][0], 0);
        EXPECT_EQ(rec.Pixels[y][15], 3);
        EXPECT_EQ(rec.Pixels[y][16], 0) << "nothing leaves the cell";
    }
    TCharRecord glyph;
    FillPattern(glyph, 9);
    TCharRecord moved = glyph;
    // Up then down restores every pixel only if neither move loses a row.
    MoveUp(moved, 32, 32);
    MoveDown(moved, 32, 32);
    EXPECT_TRUE(SameRecord(moved, glyph));
}

TEST(GlyphEditTest, FittedWidthEndsAtTheRightmostDrawnColumnOfTheSavedRows)
{
    struct TCase {
        const char* Name;
        int Cell;
        // The rows a save keeps.
        int Rows;
        std::vector<std::pair<int, int>> Pixels; // x, y set to colour 2
        int Expected;
    };
    const TCase cases[] = {
        {"blank", 16, 16, {}, 0},
        {"column 0", 16, 16, {{0, 9}}, 1},
        {"rightmost of several rows", 16, 16, {{3, 0}, {11, 15}, {6, 7}}, 12},
        {"last cell column", 8, 8, {{7, 0}}, 8},
        {"full 64-pixel cell", 64, 64, {{63, 63}}, 64},
        {"beyond the cell's columns", 8, 8, {{2, 2}, {9, 2}}, 3},
        {"beyond the cell's rows", 8, 8, {{2, 2}, {5, 8}}, 3},
        {"last saved row counts", 16, 12, {{2, 2}, {9, 11}}, 10},
        {"below the saved rows", 16, 12, {{2, 2}, {9, 12}, {15, 15}}, 3},
        {"one saved row", 8, 1, {{4, 0}, {7, 1}}, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCharRecord rec;
        // An old width of 40 must not affect the result.
        rec.Width = 40;
        for (const auto& [x, y] : c.Pixels) {
            rec.Pixels[y][x] = 2;
        }
        // The result is one past the rightmost non-zero pixel within the first Cell columns and
        // the first Rows rows: pixels in columns 3, 11 and 6 give 12.
        EXPECT_EQ(FittedWidth(rec, c.Cell, c.Rows), c.Expected);
    }
}

TEST(GlyphEditTest, CtrlClickWidthUsesThreshold248ForEveryCellSize)
{
    struct TCase {
        int Cell;
        int X;
        int Width;
    };
    // The cases fit x * cell / 256 truncated, with any x above 248 giving the whole cell and a
    // negative x giving 0: for cell 64, x 248 gives 62 and x 249 gives 64; for cell 8, x 248 gives
    // 7.
    const TCase cases[] = {
        {64, 250, 64}, {64, 249, 64}, {64, 248, 62}, {64, 0, 0},    {64, 255, 64},
        {8, 248, 7},   {8, 249, 8},   {16, 247, 15}, {32, 100, 12}, {8, -5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Cell << ", x " << c.X);
        EXPECT_EQ(WidthForClick(c.X, c.Cell), c.Width);
    }
}

TEST(GlyphEditTest, GlyphPointTruncatesTowardZero)
{
    struct TCase {
        int Cell;
        int X;
        int Y;
        int Px;
        int Py;
    };
    // Each coordinate is position * cell / 256 truncated toward zero, not floored: in a 16-pixel
    // cell, x 40 is 2.5 and gives 2, x -15 is about -0.94 and gives 0, and x -17 gives -1.
    const TCase cases[] = {
        {16, 40, 100, 2, 6}, {16, -15, 0, 0, 0},  {16, -16, -17, -1, -1},
        {64, 255, 3, 63, 0}, {8, 255, 255, 7, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        const TGlyphPoint p = GlyphPointAt(c.X, c.Y, c.Cell);
        EXPECT_EQ(p.X, c.Px);
        EXPECT_EQ(p.Y, c.Py);
    }
}

} // namespace
} // namespace glyphon
