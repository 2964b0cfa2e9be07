/*
 * Picks where the frame of a secondary window goes on the screen, relative to the main window's
 * frame. PlaceBeside tries four rectangles next to the main window, each first slid into the free
 * screen area by ClampInto. It takes the first that lies wholly inside that area and overlaps
 * nothing of the main window. Failing that, it shrinks the height to fit below or above, and as a
 * last resort it clamps a full-height rectangle below.
 */
#include "glyphon/core/window_layout.h"

#include <algorithm>

namespace glyphon {

namespace {

bool Overlap(const TRect& a, const TRect& b)
{
    // Rectangles are half-open: a rectangle at Left 0 with Width 10 does not overlap one at Left
    // 10.
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top &&
           inner.Left + inner.Width <= outer.Left + outer.Width &&
           inner.Top + inner.Height <= outer.Top + outer.Height;
}

// rect moved as little as it takes to lie in room, where it fits.
TRect ClampInto(TRect rect, const TRect& room)
{
    // The upper bound is raised to room.Left when rect is wider than room, so std::clamp never
    // gets a lower bound above its upper one; such a rectangle is put at the room's left edge.
    rect.Left =
        std::clamp(rect.Left, room.Left, std::max(room.Left, room.Left + room.Width - rect.Width));
    rect.Top =
        std::clamp(rect.Top, room.Top, std::max(room.Top, room.Top + room.Height - rect.Height));
    return rect;
}

} // namespace

TRect PlaceBeside(const TRect& main, int width, int height, int least, const TRect& room)
{
    constexpr int Gap = 8;
    const int right = main.Left + main.Width;
    const int bottom = main.Top + main.Height;
    const TRect beside[] = {
        {right + Gap, main.Top, width, height},
        {main.Left - Gap - width, main.Top, width, height},
        {main.Left, bottom + Gap, width, height},
        {main.Left, main.Top - Gap - height, width, height},
    };
    for (const TRect& wanted : beside) {
        const TRect placed = ClampInto(wanted, room);
        // Clamping can slide a candidate back over the main window, for example the right-side one
        // pushed left by the screen edge, so overlap is tested after clamping.
        if (Inside(placed, room) && !Overlap(placed, main)) {
            return placed;
        }
    }
    const int below = room.Top + room.Height - bottom - Gap;
    const int above = main.Top - room.Top - Gap;
    if (std::max(below, above) >= least) {
        // Takes the larger free height, capped at the wanted height. With room 0 to 768 and main
        // from 100 to 700, below = 768 - 700 - 8 = 60 and above = 100 - 8 = 92. With least 80 and
        // height 300, fitted is 92, and the window goes above at top 0.
        const int fitted = std::min(std::max(below, above), height);
        return ClampInto(below >= above ? TRect{main.Left, bottom + Gap, width, fitted}
                                        : TRect{main.Left, main.Top - Gap - fitted, width, fitted},
                         room);
    }
    return ClampInto({main.Left, bottom + Gap, width, height}, room);
}

} // namespace glyphon
