/*
 * Maps a glyph height to the cell size it is drawn in: the smallest of 8, 16, 32 and 64 that holds
 * the height.
 */
#include "fontdata/font_state.h"

namespace fontdata {

std::uint8_t CellSizeForHeight(int glyphHeight)
{
    if (glyphHeight >= 1 && glyphHeight <= 8) {
        return 8;
    }
    if (glyphHeight >= 9 && glyphHeight <= 16) {
        return 16;
    }
    if (glyphHeight >= 17 && glyphHeight <= 32) {
        return 32;
    }
    return 64;
}

} // namespace fontdata
