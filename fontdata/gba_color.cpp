/*
 * Converts between the editor's colours, with 8 bits per component, and 15-bit GBA words, one
 * colour or an array at a time; the array forms call the single forms in order.
 */
#include "fontdata/gba_color.h"

namespace fontdata {

std::uint8_t GbaRed(TGbaColor word)
{
    return static_cast<std::uint8_t>((word & 0x1F) << 3);
}

std::uint8_t GbaGreen(TGbaColor word)
{
    // Masking to 10 bits before shifting keeps only bits 5-9, so 0x03E0 gives 31, which widens to
    // 248.
    return static_cast<std::uint8_t>(((word & 0x3FF) >> 5) << 3);
}

std::uint8_t GbaBlue(TGbaColor word)
{
    return static_cast<std::uint8_t>(((word & 0x7FFF) >> 10) << 3);
}

TColor GbaToColor(TGbaColor word)
{
    return MakeColor(GbaRed(word), GbaGreen(word), GbaBlue(word));
}

TGbaColor ColorToGba(TColor color)
{
    // Red 255 keeps only 31 and blue 7 becomes 0, so a colour comes back unchanged only when each
    // component's low 3 bits are 0.
    return static_cast<TGbaColor>((ColorRed(color) >> 3) | ((ColorGreen(color) >> 3) << 5) |
                                  ((ColorBlue(color) >> 3) << 10));
}

void GbaToColors(const TGbaColor* words, TColor* colors, int count)
{
    for (int i = 0; i < count; ++i) {
        colors[i] = GbaToColor(words[i]);
    }
}

void ColorsToGba(const TColor* colors, TGbaColor* words, int count)
{
    for (int i = 0; i < count; ++i) {
        words[i] = ColorToGba(colors[i]);
    }
}

} // namespace fontdata
