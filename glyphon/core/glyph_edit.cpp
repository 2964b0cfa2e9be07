/*
 * Maps glyph-view points to glyph pixels and widths, flips and cyclically shifts a character
 * record's pixel grid within the cell, and measures the width that just holds the drawing. The
 * functions share no state; the editing ones assert that the cell size lies in 1 to MaxGlyphSize.
 * Steps that fill rows from other rows first copy the grid, so no source row is overwritten before
 * it is read.
 */
#include "glyphon/core/glyph_edit.h"

#include <algorithm>
#include <cassert>

namespace glyphon {

using fontdata::MaxGlyphSize;
using fontdata::TCharRecord;

namespace {

void AssertCell(int cellWidth, int cellHeight)
{
    assert(cellWidth >= 1 && cellWidth <= MaxGlyphSize);
    assert(cellHeight >= 1 && cellHeight <= MaxGlyphSize);
    (void)cellWidth;
    (void)cellHeight;
}

// Last column a flip mirrors, or -1 when there is nothing to mirror.
int LastFlipColumn(const TCharRecord& rec, int cellWidth)
{
    const int last = std::min<int>(rec.Width, cellWidth) - 1;
    return last < 1 ? -1 : last;
}

using TPixelGrid = decltype(TCharRecord::Pixels);

void CopyGrid(const TPixelGrid& from, TPixelGrid& to)
{
    std::copy(&from[0][0], &from[0][0] + sizeof(TPixelGrid), &to[0][0]);
}

} // namespace

TGlyphPoint GlyphPointAt(int viewX, int viewY, int cellWidth)
{
    const int zoom = ZoomFor(cellWidth);
    // With cellWidth 16 the zoom is 16, so view point (40, 70) gives pixel (2, 4).
    return {viewX / zoom, viewY / zoom};
}

std::uint8_t WidthForClick(int viewX, int cellWidth)
{
    if (viewX > FullWidthThreshold) {
        return static_cast<std::uint8_t>(cellWidth);
    }
    // A press always lies inside the view; a negative X would otherwise wrap to a huge width.
    return static_cast<std::uint8_t>(std::max(0, viewX / ZoomFor(cellWidth)));
}

bool FlipHorizontal(TCharRecord& rec, int cellWidth, int cellHeight)
{
    AssertCell(cellWidth, cellHeight);
    const int last = LastFlipColumn(rec, cellWidth);
    if (last < 0) {
        return false;
    }
    for (int y = 0; y < cellHeight; ++y) {
        std::reverse(&rec.Pixels[y][0], &rec.Pixels[y][last + 1]);
    }
    return true;
}

bool FlipVertical(TCharRecord& rec, int cellWidth, int cellHeight)
{
    AssertCell(cellWidth, cellHeight);
    const int last = LastFlipColumn(rec, cellWidth);
    if (last < 0) {
        return false;
    }
    TPixelGrid old;
    // The copy is needed because row y is written to row cellHeight - 1 - y, which a later pass
    // still reads.
    CopyGrid(rec.Pixels, old);
    for (int y = 0; y < cellHeight; ++y) {
        std::copy(&old[y][0], &old[y][last + 1], &rec.Pixels[cellHeight - 1 - y][0]);
    }
    return true;
}

void MoveUp(TCharRecord& rec, int cellWidth, int cellHeight)
{
    AssertCell(cellWidth, cellHeight);
    TPixelGrid old;
    CopyGrid(rec.Pixels, old);
    for (int y = 0; y < cellHeight; ++y) {
        // Row y takes old row y + 1, and the last row takes old row 0.
        const int from = (y + 1) % cellHeight;
        std::copy(&old[from][0], &old[from][cellWidth], &rec.Pixels[y][0]);
    }
}

void MoveDown(TCharRecord& rec, int cellWidth, int cellHeight)
{
    AssertCell(cellWidth, cellHeight);
    TPixelGrid old;
    CopyGrid(rec.Pixels, old);
    for (int y = 0; y < cellHeight; ++y) {
        const int from = (y + cellHeight - 1) % cellHeight;
        std::copy(&old[from][0], &old[from][cellWidth], &rec.Pixels[y][0]);
    }
}

void MoveLeft(TCharRecord& rec, int cellWidth, int cellHeight)
{
    AssertCell(cellWidth, cellHeight);
    for (int y = 0; y < cellHeight; ++y) {
        // Column 0 wraps around to column cellWidth - 1.
        std::rotate(&rec.Pixels[y][0], &rec.Pixels[y][1], &rec.Pixels[y][cellWidth]);
    }
}

void MoveRight(TCharRecord& rec, int cellWidth, int cellHeight)
{
    AssertCell(cellWidth, cellHeight);
    for (int y = 0; y < cellHeight; ++y) {
        std::rotate(&rec.Pixels[y][0], &rec.Pixels[y][cellWidth - 1], &rec.Pixels[y][cellWidth]);
    }
}

std::uint8_t FittedWidth(const TCharRecord& rec, int cellWidth, int rows)
{
    AssertCell(cellWidth, rows);
    int width = 0;
    for (int y = 0; y < rows; ++y) {
        // The scan stops at the widest column found so far, so each row only looks for pixels
        // right of it; rows with pixels in columns 2 and 5 give width 6.
        for (int x = cellWidth - 1; x >= width; --x) {
            if (rec.Pixels[y][x] != 0) {
                width = x + 1;
                break;
            }
        }
    }
    return static_cast<std::uint8_t>(width);
}

} // namespace glyphon
