#pragma once

#include "fontdata/color_table.h"

#include <array>
#include <cstdint>

namespace fontdata {

// An RGB colour with red in bits 0-7, green in 8-15, blue in 16-23; bits 24-31 are 0 for every
// colour the editor stores.
using TColor = std::uint32_t;

constexpr int FontPaletteSize = 16;

// The sixteen editor colours; entry i shows glyph pixels of colour index i.
using TFontPalette = std::array<TColor, FontPaletteSize>;

constexpr std::uint8_t ColorRed(TColor color)
{
    return static_cast<std::uint8_t>(color & 0xFF);
}
constexpr std::uint8_t ColorGreen(TColor color)
{
    return static_cast<std::uint8_t>((color >> 8) & 0xFF);
}
constexpr std::uint8_t ColorBlue(TColor color)
{
    return static_cast<std::uint8_t>((color >> 16) & 0xFF);
}
constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
}

// The colours the editor starts with: black, white, light grey (160), grey (128), then black.
TFontPalette DefaultFontPalette();

// The colour table both editor bitmaps take: entries 0 to 15 from palette (blue, green, red and
// bits 24-31 of the colour as reserved), entries 16 to 255 all zero.
TColorTable ApplyPalette(const TFontPalette& palette);

} // namespace fontdata
