#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace glyphon {

// Side of an action icon in pixels.
constexpr int IconSize = 16;
// Highest icon index the actions use.
constexpr int LastIconIndex = 21;

// An icon's pixels, 0xAARRGGBB row after row from the top; alpha 0 is transparent.
using TIconPixels = std::array<std::uint32_t, IconSize * IconSize>;

// The picture of an action's icon index (TActionDescription::Icon); nothing for an index no
// action uses.
std::optional<TIconPixels> ActionIconPixels(int index);

} // namespace glyphon
