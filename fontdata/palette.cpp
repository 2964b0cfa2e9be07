/*
 * Builds the editor's starting colours and turns a palette into the bitmap colour table,
 * reordering each colour's red-first layout into blue, green, red.
 */
#include "fontdata/palette.h"

namespace fontdata {

TFontPalette DefaultFontPalette()
{
    // Value-initialisation leaves entry 0 and entries 4 to 15 black.
    TFontPalette palette{};
    palette[1] = MakeColor(255, 255, 255);
    palette[2] = MakeColor(160, 160, 160);
    palette[3] = MakeColor(128, 128, 128);
    return palette;
}

TColorTable ApplyPalette(const TFontPalette& palette)
{
    TColorTable table{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const TColor color = palette[i];
        table[i] = TBgrQuad{ColorBlue(color), ColorGreen(color), ColorRed(color),
                            static_cast<std::uint8_t>(color >> 24)};
    }
    return table;
}

} // namespace fontdata
