#pragma once

#include "common/types.h"
#include "fontdata/char_record.h"
#include "fontdata/font_header.h"
#include "fontdata/font_state.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace fontdata {

// Shows a message to the user; the editor hands in its message box.
using TShowMessageProc = std::function<void(const std::string& message)>;

// The next multiple of step above value when value mod step is above 0, else value itself. A step
// of 0 hands "Division by zero! (%d/%d)" (value, step) to showMessage, when set, and gives value.
int RoundUp(int value, int step, const TShowMessageProc& showMessage = {});

// Converts rowCount rows of rec between its pixel grid and the 2-bit rows of the font file, each
// row taking rec.PackedWidth bytes: pack = true fills buffer from the grid (only the two low bits
// of each pixel are kept), pack = false fills the grid from buffer. Gives rowCount *
// PackedWidth, the bytes produced or consumed. Throws std::invalid_argument when rowCount is not
// 0 to 64, PackedWidth is above 16 or buffer is shorter than the result.
int PackCharRows(TCharRecord& rec, int rowCount, std::span<std::uint8_t> buffer, bool pack);

// A font file taken apart: what a load puts into the font state.
struct TLoadedFont {
    TFontHeader FontHeader;
    TChars Chars;
    std::uint8_t CellSize = InitialCellSize;
};

// Reads a whole font file. Throws EFontFileError when the data is shorter than the header or the
// offset table, GlyphHeight is 0 or above 64, or a block has Width above 64, PackedWidth above
// 16, an offset inside the header or offset table, or runs past the end. Never reads outside
// data.
TLoadedFont ParseFontFile(std::span<const std::uint8_t> data);

// Replaces the header, glyph set and cell size of state by the parsed font, all or nothing: on
// any error state is left exactly as it was. CurrentChar is not touched.
void LoadFont(TFontState& state, std::span<const std::uint8_t> data);
// The same from a file. Throws common::EInOutError when it cannot be read.
void LoadFontFile(TFontState& state, const std::string& fileName);

// The header a save writes. It is the loaded header, unchanged; before any font has been loaded
// (GlyphHeight 0, or a GlyphCount that disagrees with the glyph set) it is that header with
// GlyphCount set to the glyph set's size and GlyphHeight to the cell height, so the glyphs are
// kept. Throws EFontFileError when the glyph set has more than 65,535 glyphs.
TFontHeader HeaderForSave(const TFontState& state);

// The number of glyph rows a save keeps: the GlyphHeight of HeaderForSave. Rows below it are not
// written.
int SavedGlyphRows(const TFontState& state);

// The bytes of the font file for state: the header, the offset table and one block per distinct
// present glyph, in the order of the glyphs that first use them. Every glyph that gets a block
// of its own has its PackedWidth recomputed from its Width, in state.
common::TByteArray BuildFontFile(TFontState& state);
// Builds the file and writes it through a temporary file and a rename. Throws
// common::EInOutError when it cannot be written.
void SaveFontFile(TFontState& state, const std::string& fileName);

} // namespace fontdata
