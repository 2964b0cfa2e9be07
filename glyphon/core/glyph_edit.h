#pragma once

#include "fontdata/char_record.h"

#include <cstdint>

namespace glyphon {

// Side of the drawn part of the sheet view and of the glyph view, in screen pixels.
constexpr int ViewSize = 256;
// Pointer X beyond which a Ctrl click sets the glyph to the full cell width, for every cell size.
constexpr int FullWidthThreshold = 248;

// Screen pixels a glyph pixel covers on a side in the glyph view: 32, 16, 8 or 4.
constexpr int ZoomFor(int cellWidth)
{
    return ViewSize / cellWidth;
}

// The glyph pixel under a point of the glyph view. Divisions truncate toward zero, so a point
// less than one zoom step left of the view still lies in column 0.
struct TGlyphPoint {
    int X = 0;
    int Y = 0;
};
TGlyphPoint GlyphPointAt(int viewX, int viewY, int cellWidth);

// The width a Ctrl click at viewX sets: the cell width past the threshold, else the column under
// the pointer (0 for a point left of the view).
std::uint8_t WidthForClick(int viewX, int cellWidth);

// Mirrors columns 0 to min(Width, cellWidth) - 1 of every cell row. Gives false, and changes
// nothing, when the glyph is 0 or 1 pixel wide.
bool FlipHorizontal(fontdata::TCharRecord& rec, int cellWidth, int cellHeight);
// Turns the cell rows upside down within columns 0 to min(Width, cellWidth) - 1. Gives false,
// and changes nothing, when the glyph is 0 or 1 pixel wide.
bool FlipVertical(fontdata::TCharRecord& rec, int cellWidth, int cellHeight);

// Cyclic shifts of the whole cell by one pixel, whatever the glyph's Width; pixels outside the
// cell and Width stay.
void MoveUp(fontdata::TCharRecord& rec, int cellWidth, int cellHeight);
void MoveDown(fontdata::TCharRecord& rec, int cellWidth, int cellHeight);
void MoveLeft(fontdata::TCharRecord& rec, int cellWidth, int cellHeight);
void MoveRight(fontdata::TCharRecord& rec, int cellWidth, int cellHeight);

// The width that just holds the glyph's drawing as a save keeps it: one more than the rightmost
// cell column with a pixel other than 0 in rows 0 to rows - 1, 0 when there is none. rows is the
// number of glyph rows a save writes (the glyph height, at most the cell height); pixels below
// them or right of the cell are never saved and do not count.
std::uint8_t FittedWidth(const fontdata::TCharRecord& rec, int cellWidth, int rows);

} // namespace glyphon
