#pragma once

#include "codingtable/first_match_trie.h"
#include "codingtable/table.h"
#include "common/types.h"
#include "fontdata/char_record.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// How the game lays out a line of text: which codes its bytes hold, which glyphs they name, where
// lines break and how wide each line is in a font. The text tool's fit check and the font
// editor's preview both measure through here, so the two never disagree.
namespace textlayout {

// The glyph number of a code that names none.
constexpr std::int32_t NoGlyph = -1;

// One code of a text and where it is drawn. Start and Size say where it came from: bytes of the
// encoded text, or UTF-16 units of a text mapped without a table.
struct TPlacedCode {
    std::int32_t Glyph = NoGlyph;
    std::uint32_t Start = 0;
    std::uint32_t Size = 0;
    int X = 0;
    int Width = 0;
    // The font has no glyph for the code: it is drawn as a placeholder of PlaceholderWidth.
    bool Missing = true;
};

// One line: its codes (Codes[FirstCode] on, CodeCount of them), the source range it came from
// (the line break left out) and its measure.
struct TLayoutLine {
    std::size_t FirstCode = 0;
    std::size_t CodeCount = 0;
    std::size_t Start = 0;
    std::size_t End = 0;
    // Pixels from the line's start to the end of its last code, placeholders included.
    int Width = 0;
    // Codes of the line that no glyph of the font stands for.
    int Missing = 0;
};

// A text laid out line by line. A text always has at least one line, an empty text one empty
// line; a line break at the end starts a last, empty line, as the game draws it.
struct TTextLayout {
    std::vector<TPlacedCode> Codes;
    std::vector<TLayoutLine> Lines;
    // Rows of one line: the font's glyph height.
    int LineHeight = 0;
    int PlaceholderWidth = 0;
    int Missing = 0;

    // The widest line's width, 0 without lines.
    int Width() const;
    // The index of the first of the widest lines; 0 without lines.
    std::size_t WidestLine() const;
    std::span<const TPlacedCode> LineCodes(std::size_t line) const;
};

// The widths of a font's glyphs: Widths[g] for glyph g, -1 for a glyph absent from the font file.
struct TGlyphMetrics {
    std::vector<std::int16_t> Widths;
    int GlyphHeight = 0;
};

// The glyph a game's text code stands for: a code of one byte is the glyph itself; two bytes
// are a code that fontdata::CharCode makes, undone. Anything else names no glyph.
std::optional<std::size_t> GlyphOfCode(std::span<const std::uint8_t> bytes);

// The metrics of a glyph set whose glyphs are glyphHeight rows high.
TGlyphMetrics MetricsOf(const fontdata::TChars& chars, int glyphHeight);

// What a code that names no glyph of the font counts: half the glyph height, at least 3 pixels.
// The game would draw whatever lies at such a number; this guess keeps the width plausible, and
// the preview draws a box of exactly this width so the user sees it.
int PlaceholderWidth(int glyphHeight);

// The byte sequences that are no glyph but steer the layout, in table order: the bytes of every
// line-break entry (a text made of CR, LF and U+2028 only, as many breaks as it holds, CR LF
// counting once) and of every stop entry (the game draws nothing after them).
struct TControlCodes {
    struct TEntry {
        common::TByteArray Bytes;
        bool Stop = false;
        int Breaks = 0;
    };
    std::vector<TEntry> Entries;
    // The table's codes, to cut bytes into codes as the extract reads them: at each position the
    // first entry, in table order, whose bytes stand there. None without a table.
    std::shared_ptr<const codingtable::TFirstMatchTrie<std::uint8_t>> Codes;
    // For each entry of the table, its place in Entries, or -1 for an entry that is no control.
    std::vector<std::int32_t> ControlOfEntry;
};

TControlCodes ControlCodesOf(const codingtable::TTable& table);

// Bytes from 0x80 up lead a two-byte code, as the message file reader takes them.
const codingtable::TLeadBytes& TwoByteLeads();

// Sets the bytes a character without an entry becomes: those of the first entry for "?", or the
// table's current default when it has none. The text tool's build and everything that must show
// what it builds use this.
void UseQuestionMarkDefault(codingtable::TTable& table);

// Reads encoded game bytes as the game does, into layout's codes and lines (measures cleared).
// The bytes are cut into codes as the extract reads them: at each position the first table entry,
// in table order, whose bytes stand there is the code; a control entry among them breaks the line
// or ends the text. A byte no entry covers is a code of its own below 0x80, and from 0x80 up
// takes the next byte with it (a lead byte at the end is a code alone). Each code names the glyph
// GlyphOfCode gives it, or none.
void ReadGameBytes(std::span<const std::uint8_t> bytes, const TControlCodes& controls,
                   TTextLayout& layout);

// The same for a text drawn without a coding table: characters 32 to 127 are the glyphs of the
// font's ASCII map (an entry below 0 names none), every other character names none; lines break
// where the text file breaks them. A pair of surrogates is one character.
void MapCharacters(std::u16string_view text, std::span<const std::int16_t, 128> asciiMap,
                   TTextLayout& layout);

// Places the codes of every line one after another: a glyph of the font advances by its width;
// a code naming no glyph, a glyph at or beyond the glyph count or one absent from the font file
// advances by PlaceholderWidth and counts as missing.
void MeasureLines(const TGlyphMetrics& metrics, TTextLayout& layout);

// ReadGameBytes and MeasureLines in one.
void LayOutBytes(std::span<const std::uint8_t> bytes, const TControlCodes& controls,
                 const TGlyphMetrics& metrics, TTextLayout& layout);

} // namespace textlayout
