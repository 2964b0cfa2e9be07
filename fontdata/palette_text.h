#pragma once

#include "fontdata/palette.h"

#include <span>
#include <string>
#include <vector>

namespace fontdata {

// The two text palette formats that paint programs exchange. Both hold 8-bit red, green and blue
// values, so the editor's colours travel through them unrounded, as through a colour table file.

// A JASC palette: the lines "JASC-PAL", "0100", the entry count, then one "R G B" line an entry;
// CR LF line ends. Writes the sixteen editor colours.
std::string FormatJascPalette(const TFontPalette& palette);

// A GIMP palette: the line "GIMP Palette", a name and a column count, then one line an entry,
// "R G B" in columns of three followed by a tab and the entry's name. Writes the sixteen editor
// colours.
std::string FormatGimpPalette(const TFontPalette& palette);

// The colours of a JASC palette, as many as its count line gives. Throws EPaletteFileError
// saying what is wrong: a missing or other first two lines, a count that is not a number from 1
// to 65535, fewer entry lines than the count, or an entry that is not three numbers from 0 to
// 255. Lines may end in CR LF or LF.
std::vector<TColor> ParseJascPalette(std::span<const std::uint8_t> data);

// The colours of a GIMP palette in file order. Blank lines, comments ("#") and the "Name:" and
// "Columns:" lines are skipped; any other line must be three numbers from 0 to 255, optionally
// followed by a name. Throws EPaletteFileError for a missing "GIMP Palette" line, a damaged entry
// or a palette without entries.
std::vector<TColor> ParseGimpPalette(std::span<const std::uint8_t> data);

} // namespace fontdata
