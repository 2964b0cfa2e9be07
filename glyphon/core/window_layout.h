#pragma once

#include <array>

namespace glyphon {

// A control's place in the main window's client area, in pixels.
struct TRect {
    int Left;
    int Top;
    int Width;
    int Height;
};

// The main window's client area below the menu bar, of fixed size, and where its controls sit.
constexpr int ClientWidth = 550;
constexpr int ClientHeight = 307;
constexpr TRect ToolBarRect{0, 0, ClientWidth, 29};
constexpr int ToolButtonSize = 25;
constexpr TRect SheetViewRect{0, 32, 262, 256};
constexpr TRect PaletteViewRect{270, 32, 16, 256};
constexpr TRect GlyphViewRect{294, 32, 256, 256};
constexpr TRect StatusBarRect{0, 288, ClientWidth, 19};
// The status panels left to right: character, hex code, decimal code, glyph info, pointer.
// The last panel takes the rest of the bar, so "X: %d; Y: %d" is never cut off.
constexpr std::array<int, 5> StatusPanelWidths = {20, 50, 50, 120, ClientWidth - 240};

// Where a window of the main one opens, as a rectangle of its frame on the screen: without a
// window manager a new window would open at the screen's corner, over the menu bar of a main
// window near it. It goes beside the main window (main, its frame) instead: right of it, left of
// it, below or above it, the first place in room (the screen's free area) where it covers nothing
// of the main window; failing that, below or above with less height, down to least, where that
// fits; failing that, below it as far as the screen lets it, clear of the menus. width and height
// are the size its frame would like.
TRect PlaceBeside(const TRect& main, int width, int height, int least, const TRect& room);

} // namespace glyphon
