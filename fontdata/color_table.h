#pragma once

#include <array>
#include <cstdint>

namespace fontdata {

// One colour-table entry of a bitmap, in the byte order of BMP files: blue, green, red, reserved.
struct TBgrQuad {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;

    friend bool operator==(const TBgrQuad&, const TBgrQuad&) = default;
};

// The 256-entry colour table of an 8-bit bitmap.
using TColorTable = std::array<TBgrQuad, 256>;

} // namespace fontdata
