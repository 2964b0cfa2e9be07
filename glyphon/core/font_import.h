#pragma once

#include "common/errors.h"
#include "fontdata/char_record.h"
#include "fontdata/font_state.h"
#include "glyphon/core/editor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glyphon {

// A font file that cannot be read, or an import that cannot be done. The message names the file.
class EFontImportError : public common::EError {
public:
    explicit EFontImportError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "EFontImportError"; }
};

// The editor colour for an anti-aliasing coverage of 0 (none) to 255 (full): 0 for the
// background, the greys 3 and 2 for the edges, 1 for the ink. Every glyph rendered from an
// outline font, imported or generated, goes through this one mapping.
std::uint8_t CoverageColour(int coverage);

// A TrueType or OpenType font file held in memory, ready to render characters.
class TOutlineFont {
public:
    // Reads fileName. Throws EFontImportError naming the file when it cannot be read or is not a
    // font the renderer can use safely (its tables must lie inside the file).
    static TOutlineFont Load(const std::string& fileName);
    // The same from data; name stands for the file in messages.
    TOutlineFont(std::vector<std::uint8_t> data, const std::string& name);
    TOutlineFont(TOutlineFont&&) noexcept;
    TOutlineFont& operator=(TOutlineFont&&) noexcept;
    ~TOutlineFont();

    // Whether the font has a glyph of its own for character.
    bool HasCharacter(char32_t character) const;

    // Rows from the top of the cell to the baseline when the font is drawn pixelHeight rows from
    // its ascender to its descender: the ascender's height, rounded.
    int Baseline(int pixelHeight) const;

    // character drawn pixelHeight rows from ascender to descender, its origin at column 0 and on
    // row baseline, into a blank present glyph: coverage through CoverageColour, only columns 0
    // to cellWidth - 1 and rows 0 to rows - 1 (the rest stays 0), Width the advance rounded and
    // limited to cellWidth. A character the font lacks gives a blank glyph of Width 0.
    fontdata::TCharRecord Render(char32_t character, int pixelHeight, int baseline, int cellWidth,
                                 int rows) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// One glyph to fill and the character it shows.
struct TGlyphSource {
    std::size_t Glyph = 0;
    char32_t Character = 0;

    bool operator==(const TGlyphSource&) const = default;
};

// Glyphs firstGlyph, firstGlyph + 1, ... take the characters firstChar to lastChar (nothing when
// lastChar < firstChar).
std::vector<TGlyphSource> RangeSources(std::size_t firstGlyph, char32_t firstChar,
                                       char32_t lastChar);

// The Windows-1252 layout: glyph g shows the character of byte g, for 32 to 126 and 128 to 255
// without the five bytes the code page leaves undefined.
std::vector<TGlyphSource> Cp1252Sources();

// Every character of a coding table: each entry whose text is one character and whose bytes are
// a glyph code (one byte below 0x80, or a two-byte code as the table export writes it) fills
// that glyph; when several entries name one glyph the first in table order wins, stop data
// counts not. Throws what the table loader throws (common::ECreateError for a missing file or
// an include loop, common::EInOutError).
std::vector<TGlyphSource> TableSources(const std::string& tableFileName);

// What an import does to the glyph set, before it is applied.
struct TFontImport {
    // One record for each source whose glyph exists and whose character the font has.
    TGlyphChange Change;
    // Characters the font has no glyph for; their glyphs stay as they are.
    std::vector<char32_t> Missing;
    // Sources whose glyph lies at or beyond the glyph count.
    int OutOfRange = 0;
};

// The rows an import draws: the font's glyph height, or the cell height before a font is loaded
// (or when the glyph height is above it).
int ImportRows(const fontdata::TFontState& font);

// Renders the sources into a change for the editor's glyphs (see TOutlineFont::Render); glyphs
// that are not among the sources are not in the change.
TFontImport ImportGlyphs(const TOutlineFont& outline, std::span<const TGlyphSource> sources,
                         const fontdata::TFontState& font, int pixelHeight, int baseline);

// What an import tells the user: the summary of ApplyFontImport, and whether some chosen glyphs
// were left as they were (a character the font lacks, a glyph beyond the glyph count).
struct TImportOutcome {
    std::string Text;
    bool LeftOut = false;
};

// Applies the import's glyphs to the editor as one undo step; an import that changes no glyph
// changes nothing. Gives what the user is told: how many glyphs were drawn, and the characters
// the font lacks and the glyphs beyond the glyph count, whose glyphs stay as they were.
TImportOutcome ApplyFontImport(TEditor& editor, TFontImport import);

// Twice the tallest cell: a larger height only draws parts of glyphs.
constexpr int MaxImportPixelHeight = 128;

// Which characters go to which glyphs.
enum class TImportMapping { Range, Table, Cp1252 };

// Everything the import dialog asks.
struct TFontImportRequest {
    std::string FontFileName;
    // Rows from the font's ascender to its descender.
    int PixelHeight = 16;
    // Row of the baseline from the top of the cell; nothing: the font's ascender at PixelHeight.
    std::optional<int> Baseline;
    TImportMapping Mapping = TImportMapping::Range;
    // Range: glyphs from FirstGlyph on take FirstChar to LastChar.
    std::size_t FirstGlyph = 0;
    char32_t FirstChar = U'A';
    char32_t LastChar = U'Z';
    // Table: the coding table whose characters are drawn.
    std::string TableFileName;
};

// A code point as the import dialog takes it: one character stands for itself ("A", "é" in
// UTF-8); longer text is hexadecimal, "U+00E9", "0xE9" or "E9". Nothing for anything else or
// above U+10FFFF.
std::optional<char32_t> ParseCodePoint(const std::string& text);

// The whole import: reads the font and the table, renders, applies as one undo step. Throws
// EFontImportError (a font that cannot be read, a pixel height outside 1 to
// MaxImportPixelHeight) and what TableSources throws, before any glyph changes.
TImportOutcome ImportGlyphsFromFont(TEditor& editor, const TFontImportRequest& request);

// The file dialogs of the import: a font file, and a coding table.
TFileDialog FontFileDialog();
TFileDialog ImportTableDialog();

// What the import dialog shows that is no toolkit's, the same in every window: its title, the
// captions of its controls ('&' before the mnemonic), their first values and limits.
constexpr const char* ImportCaption = "Import Glyphs From Font";
constexpr const char* ImportFontFileCaption = "&Font file:";
constexpr const char* ImportBrowseCaption = "Browse...";
constexpr const char* ImportPixelHeightCaption = "&Pixel height:";
constexpr const char* ImportPixelHeightHint = "Rows from the font's ascender to its descender";
constexpr const char* ImportBaselineCaption = "&Baseline row:";
constexpr const char* ImportFontBaselineCaption = "At the font's &ascender";
constexpr const char* ImportCharactersCaption = "Characters";
constexpr const char* ImportRangeCaption = "&Range of code points to glyphs from";
constexpr const char* ImportFirstLastCaption = "First and last character:";
constexpr const char* ImportTableCaption = "Every character of a &coding table";
constexpr const char* ImportCp1252Caption = "The &Windows-1252 layout (glyph n shows byte n)";
constexpr const char* ImportFirstCharDefault = "U+0041";
constexpr const char* ImportLastCharDefault = "U+005A";
constexpr int ImportMaxFirstGlyph = 65534;
// Told when the first or last character of a range is not one.
constexpr const char* ImportCharacterMessage =
    "A character is one character or its code point in hexadecimal, such as U+00E9.";

// The import dialog's fields as the user left them.
struct TImportFields {
    std::string FontFileName;
    int PixelHeight = 16;
    // Checked: the baseline at the font's ascender; else Baseline.
    bool FontBaseline = true;
    int Baseline = 0;
    TImportMapping Mapping = TImportMapping::Range;
    std::size_t FirstGlyph = 0;
    std::string FirstChar = ImportFirstCharDefault;
    std::string LastChar = ImportLastCharDefault;
    std::string TableFileName;
};

// The request the fields describe; nothing when the mapping is a range and its first or last
// character is not one (see ParseCodePoint), which the dialog tells with ImportCharacterMessage.
// The fields of the other mappings are not looked at.
std::optional<TFontImportRequest> ImportRequest(const TImportFields& fields);

} // namespace glyphon
