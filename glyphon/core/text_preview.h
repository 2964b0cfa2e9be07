#pragma once

#include "fontdata/font_state.h"
#include "fontdata/palette.h"
#include "glyphon/core/view_render.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace glyphon {

// The glyph a game's text code stands for: one byte below 0x80 is the glyph itself; two bytes
// 0x80-0x9F, 0x00-0x3F undo fontdata::CharCode (glyph bits 6 to 10 in the first byte, bits 0 to
// 5 in the second). Anything else names no glyph.
std::optional<std::size_t> GlyphForCode(std::span<const std::uint8_t> bytes);

// One character of a preview line: where it starts, how far it advances, and the glyph drawn
// for it (nothing: the placeholder box).
struct TPreviewItem {
    int X = 0;
    int Width = 0;
    std::optional<std::size_t> Glyph;
};

struct TPreviewLine {
    std::vector<TPreviewItem> Items;
    // Pixels from the line's start to the end of its last character, placeholders included.
    int Width = 0;
    // Characters of the line that no glyph stands for.
    int Missing = 0;
};

// The text laid out in the font: each glyph advances by its Width; a character without a glyph
// takes a placeholder of PlaceholderWidth.
struct TPreviewLayout {
    std::vector<TPreviewLine> Lines;
    // Rows of one line: the font's glyph height, or the cell height before a font is loaded.
    int LineHeight = 0;
    int PlaceholderWidth = 0;
    int Missing = 0;

    // The widest line's width.
    int Width() const;
};

// Rows of colour 0 between two preview lines.
constexpr int PreviewLineGap = 2;
// The colour of the placeholder box, apart from any glyph's.
constexpr std::uint32_t PlaceholderColour = 0xFFFF0000u;

// The text preview's state: the coding table the user loaded, read into the characters it gives
// glyphs for. Characters 32 to 127 go through the font's AsciiMap first; the table serves every
// character the map leaves without a glyph.
class TTextPreview {
public:
    // Reads a coding table with the text tool's loader (includes and directives as there). Of its
    // entries, those whose text is one character and whose bytes are a glyph code (GlyphForCode)
    // count; stop data and longer texts do not. The first entry for a character wins, as in
    // encoding. Throws what the loader throws (common::ECreateError for a missing file or an
    // include loop, common::EInOutError); the table loaded before then stays.
    void LoadTable(const std::string& fileName);
    void ClearTable();
    // Empty while no table is loaded.
    const std::string& TableFileName() const { return FTableFileName; }
    // Lines of the loaded table that the loader reported and skipped or changed.
    int TableWarnings() const { return FTableWarnings; }

    // The glyph standing for a character, or nothing when none does: no mapping, or a glyph
    // number at or beyond the glyph count, or a glyph absent from the font file (Empty).
    std::optional<std::size_t> GlyphFor(char32_t character, const fontdata::TFontState& font) const;

    // Lays the text out line by line; lines break at CR LF, CR, LF and U+2028, and a pair of
    // UTF-16 surrogates is one character.
    TPreviewLayout Layout(std::u16string_view text, const fontdata::TFontState& font) const;

private:
    std::unordered_map<char32_t, std::size_t> FTableGlyphs;
    std::string FTableFileName;
    int FTableWarnings = 0;
};

// The top row of a line in the preview picture.
int PreviewLineTop(const TPreviewLayout& layout, int line);

// The preview picture at one pixel a glyph pixel: the lines one under another, PreviewLineGap
// rows apart, on colour 0 of the palette; each glyph's rows 0 to LineHeight - 1 and columns 0 to
// Width - 1 in the editor colours (indices beyond the sixteen colours show black, as in the
// views); each placeholder an outline of PlaceholderColour. At least 1 x 1.
TRgbImage RenderPreview(const TPreviewLayout& layout, const fontdata::TChars& chars,
                        const fontdata::TFontPalette& palette);

} // namespace glyphon
