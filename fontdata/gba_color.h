#pragma once

#include "fontdata/palette.h"

#include <cstdint>

namespace fontdata {

// A 15-bit GBA colour: red in bits 0-4, green 5-9, blue 10-14; bit 15 is ignored when read.
using TGbaColor = std::uint16_t;

// The 5-bit components widened to 8 bits by a shift; the low 3 bits are always 0 (31 gives 248).
std::uint8_t GbaRed(TGbaColor word);
std::uint8_t GbaGreen(TGbaColor word);
std::uint8_t GbaBlue(TGbaColor word);
TColor GbaToColor(TGbaColor word);
// Drops the low 3 bits of each component, without rounding; bit 15 of the result is 0.
TGbaColor ColorToGba(TColor color);

// Convert count entries in order; a count of 0 or less does nothing.
void GbaToColors(const TGbaColor* words, TColor* colors, int count);
void ColorsToGba(const TColor* colors, TGbaColor* words, int count);

} // namespace fontdata
