#pragma once

#include "common/errors.h"
#include "fontdata/bitmap8.h"
#include "fontdata/char_record.h"
#include "fontdata/dib_picture.h"
#include "fontdata/palette.h"

#include <span>
#include <string>

namespace glyphon {

// A sheet picture that cannot go into the glyphs: not 8 bits a pixel (a picture of 24 or 32 comes
// through IndexedSheet first), or smaller than the sheet.
class ESheetPictureError : public common::EError {
public:
    explicit ESheetPictureError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "ESheetPictureError"; }
};

// The colour table of a sheet picture: the editor colours, then entry i from 16 to 255 the
// grey (i, i, i), so that an image editor shows the other indices apart.
fontdata::TColorTable SheetColorTable(const fontdata::TFontPalette& palette);

// The sheet moves between the glyphs and one picture of 16 x 16 cells, glyph g's cell at column
// g mod 16, row g div 16, with no gaps. Only glyphs 0 to 255 that exist take part.

// From the glyphs: a picture of 16 * cellWidth x 16 * cellHeight pixels with SheetColorTable,
// each cell holding its glyph's pixels whatever its Width; cells of missing glyphs hold 0.
fontdata::TBitmap8 TransferSheet(std::span<const fontdata::TCharRecord> glyphs, int cellWidth,
                                 int cellHeight, const fontdata::TFontPalette& palette);

// To the glyphs: the picture's bytes are taken as colour indices as they stand, its colour table
// unread; Width, PackedWidth, Empty and pixels outside the cells stay. Throws ESheetPictureError,
// before any glyph changes, when the picture is not 8 bits a pixel or smaller than the sheet, so
// nothing outside the picture is read.
void TransferSheet(const fontdata::TDibPicture& sheet, std::span<fontdata::TCharRecord> glyphs,
                   int cellWidth, int cellHeight);

} // namespace glyphon
