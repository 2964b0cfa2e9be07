#include "glyphon/core/window_layout.h"

#include <gtest/gtest.h>

namespace glyphon {
namespace {

bool Overlap(const TRect& a, const TRect& b)
{
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// A 520 x 360 window beside main windows of 554 x 350 on screens of several sizes: it takes the
// first free side, a shorter place above or below where only that is free, and otherwise stays
// on the screen and off the main window's menus.
TEST(PlaceBesideTest, TheFirstFreePlaceBesideTheMainWindow)
{
    struct TCase {
        const char* Label;
        TRect Main;
        TRect Room;
        TRect Expected;
        // The least height the window keeps.
        int Least = 180;
    };
    const TCase cases[] = {
        {"right of it", {100, 100, 554, 350}, {0, 0, 1920, 1080}, {662, 100, 520, 360}},
        {"left of it", {1300, 100, 554, 350}, {0, 0, 1920, 1080}, {772, 100, 520, 360}},
        {"below it", {100, 100, 554, 350}, {0, 0, 1000, 1000}, {100, 458, 520, 360}},
        {"above it", {100, 600, 554, 350}, {0, 0, 1000, 1000}, {100, 232, 520, 360}},
        {"below it, shorter", {363, 337, 554, 350}, {0, 0, 1280, 1024}, {363, 695, 520, 329}},
        {"above it, shorter", {363, 345, 554, 350}, {0, 0, 1280, 1024}, {363, 0, 520, 337}},
        {"no room: below, pulled up onto the screen and off the menus",
         {123, 225, 554, 350},
         {0, 0, 800, 800},
         {123, 440, 520, 360},
         250},
        {"shorter below on a small screen",
         {123, 225, 554, 350},
         {0, 0, 800, 800},
         {123, 583, 520, 217}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TRect placed = PlaceBeside(c.Main, 520, 360, c.Least, c.Room);
        EXPECT_EQ(placed.Left, c.Expected.Left);
        EXPECT_EQ(placed.Top, c.Expected.Top);
        EXPECT_EQ(placed.Width, c.Expected.Width);
        EXPECT_EQ(placed.Height, c.Expected.Height);
        const TRect menus{c.Main.Left, c.Main.Top, c.Main.Width, 50};
        EXPECT_FALSE(Overlap(placed, menus));
    }
}

} // namespace
} // namespace glyphon
