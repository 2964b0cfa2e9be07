#pragma once

#include "common/types.h"
#include "fontdata/palette.h"

#include <span>
#include <string>

namespace fontdata {

// The palette files: a colour table of 256 red, green, blue triples (".act"), 16 GBA colour
// words, little-endian (".rgb"), and the text palettes of paint programs, JASC (".pal") and GIMP
// (".gpl").
enum class TPaletteFormat { Act, Rgb, Jasc, Gimp };

constexpr int ActFileSize = 768;
constexpr int RgbFileSize = 32;
// Only the triples of the sixteen editor colours are read from an .act file.
constexpr int ActBytesRead = 3 * FontPaletteSize;

// The format chosen in the save dialog's filter list (1-based, as the dialog reports it): 2 is
// the GBA palette, 3 JASC, 4 GIMP, anything else the colour table.
TPaletteFormat PaletteFormatForFilter(int filterIndex);

// fileName with its extension replaced by ".act", ".rgb", ".pal" or ".gpl" after format (added
// when it has none). The filter, not the typed extension, decides the format.
std::string PaletteFileNameForSave(const std::string& fileName, TPaletteFormat format);

// The bytes of a palette file: 768 for .act (entries 16 to 255 black), 32 for .rgb, the sixteen
// colours as text for JASC and GIMP.
common::TByteArray PaletteToBytes(const TFontPalette& palette, TPaletteFormat format);

// Writes palette in format to fileName with its extension set by PaletteFileNameForSave, through
// a temporary file and a rename. Gives the name written. Throws common::EInOutError.
std::string SavePaletteFile(const std::string& fileName, TPaletteFormat format,
                            const TFontPalette& palette);

// The format a file is read in: Jasc for a name ending in ".pal" and Gimp for ".gpl" (in any
// case), Rgb when it ends in exactly "rgb" (case-sensitive, so "RGB" reads as a colour table),
// else Act.
TPaletteFormat PaletteFormatForLoad(const std::string& fileName);

// Reads palette entries from data. Rgb: needs 32 bytes, else throws EPaletteFileError and
// palette stays as it was. Act: reads up to 48 bytes; a shorter file is no error, every entry it
// covers with a whole triple is set and the others keep their colours. Jasc and Gimp: the first
// sixteen entries become the editor colours (a palette with fewer sets those it has); a damaged
// file throws EPaletteFileError before any entry changes.
void ReadPalette(std::span<const std::uint8_t> data, TPaletteFormat format, TFontPalette& palette);

// Reads fileName in the format its name gives. Throws common::EInOutError, or EPaletteFileError
// with a message that names the file and says what is wrong; palette is unchanged on any
// failure.
void LoadPaletteFile(const std::string& fileName, TFontPalette& palette);

} // namespace fontdata
