#pragma once

#include "fontdata/dib_picture.h"
#include "fontdata/palette.h"

namespace glyphon {

// A sheet picture as Load All From Bitmap takes it. An indexed picture is given back as it is
// (TransferSheet checks it). A true-colour one, as an image editor saves a sheet it was given,
// becomes an 8-bit picture of the sheet's area whose indices are the entries of
// SheetColorTable(palette) with exactly each pixel's colour; when several entries share a colour
// the lowest wins, so the sixteen editor colours go before the greys. Throws ESheetPictureError,
// so that nothing changes, when the picture is smaller than the sheet or a pixel of the sheet's
// area has no exact match; the message names the first such pixel (rows from the top, each
// from the left), its position and its colour.
fontdata::TDibPicture IndexedSheet(const fontdata::TDibPicture& sheet,
                                   const fontdata::TFontPalette& palette, int cellWidth,
                                   int cellHeight);

} // namespace glyphon
