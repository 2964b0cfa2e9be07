#pragma once

#include "codingtable/table.h"
#include "fontdata/font_state.h"
#include "fontdata/palette.h"
#include "glyphon/core/dialogs.h"
#include "glyphon/core/view_render.h"
#include "textlayout/text_layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace glyphon {

// The text laid out in the font, line by line, with the widths of the lines (textlayout's rule,
// which the text tool's fit check measures by as well).
using TPreviewLayout = textlayout::TTextLayout;

// Rows of colour 0 between two preview lines.
constexpr int PreviewLineGap = 2;
// The colour of the placeholder box, apart from any glyph's.
constexpr std::uint32_t PlaceholderColour = 0xFFFF0000u;

// What the preview window shows that is no toolkit's, the same in every window: its title, the
// captions of its controls ('&' before the mnemonic) and the zoom it offers.
constexpr const char* PreviewCaption = "Preview Text";
constexpr const char* PreviewTextHint = "Type the text to preview";
constexpr const char* PreviewZoomCaption = "&Zoom:";
constexpr const char* PreviewZoomSuffix = "x";
constexpr int PreviewMinZoom = 1;
constexpr int PreviewMaxZoom = 8;
constexpr int PreviewDefaultZoom = 2;
constexpr const char* PreviewLoadTableCaption = "Load &Table...";
constexpr const char* PreviewNoTableCaption = "&No Table";
// Its sizes in pixels: the window when first shown, the text box's height, and beside the
// picture the gap before the line widths and the room for them.
constexpr int PreviewWindowWidth = 520;
constexpr int PreviewWindowHeight = 360;
constexpr int PreviewTextBoxHeight = 72;
constexpr int PreviewWidthsGap = 8;
constexpr int PreviewWidthsRoom = 130;

// The preview window's dialog for a coding table: an existing file, a table or any file.
TFileDialog PreviewTableDialog();

// Whether a font has been loaded: the header is all zero before, and a load refuses a glyph
// height of 0.
bool HasLoadedFont(const fontdata::TFontState& font);

// The text preview's state: the coding table the user loaded, if any. With a table the preview
// shows the glyphs the game draws for the bytes the text tool builds from the text; without one,
// the glyphs of the font's ASCII map.
class TTextPreview {
public:
    TTextPreview();
    ~TTextPreview();
    TTextPreview(const TTextPreview&) = delete;
    TTextPreview& operator=(const TTextPreview&) = delete;

    // Reads a coding table with the text tool's loader (includes and directives as there) and
    // encodes from then on as the text tool's build does: escapes such as "{0A}" give their byte,
    // a character without an entry becomes the table's "?". Throws what the loader throws
    // (common::ECreateError for a missing file or an include loop, common::EInOutError); the table
    // loaded before then stays.
    void LoadTable(const std::string& fileName);
    void ClearTable();
    // Empty while no table is loaded.
    const std::string& TableFileName() const { return FTableFileName; }
    // Lines of the loaded table that the loader reported and skipped or changed.
    int TableWarnings() const { return FTableWarnings; }
    // Whether the loaded table has stop data, without which the text tool builds nothing.
    bool TableHasStop() const { return FTableHasStop; }

    // Lays the text out in the font. With a table: its line breaks made LF as the text file's
    // reader makes them, encoded with the table's encoder and ended with its stop data as the
    // text tool's build writes it (a table without stop data gives the text alone), and read as
    // the game reads bytes (textlayout::ReadGameBytes). Without: textlayout::MapCharacters. Before
    // any font is loaded there is nothing to lay out: no lines.
    TPreviewLayout Layout(std::u16string_view text, const fontdata::TFontState& font) const;
    // The same into layout, whose memory is used again: a window that lays a long text out at
    // every key does not take fresh memory each time.
    void Layout(std::u16string_view text, const fontdata::TFontState& font,
                TPreviewLayout& layout) const;

private:
    std::unique_ptr<codingtable::TTable> FTable;
    textlayout::TControlCodes FControls;
    std::string FTableFileName;
    int FTableWarnings = 0;
    bool FTableHasStop = false;
};

// The text beside line line of the preview: its width, and its codes without a glyph if any.
std::string PreviewLineText(const TPreviewLayout& layout, int line);
// The line under the preview: whether there is a font, else whether every code has a glyph.
std::string PreviewStatusText(const TPreviewLayout& layout, const fontdata::TFontState& font);
// What the preview says of its table: the file's name, with the lines the loader warned about if
// any, or that there is none and which characters are shown then.
std::string PreviewTableText(const TTextPreview& preview);

// The top row of a line in the preview picture.
int PreviewLineTop(const TPreviewLayout& layout, int line);

// The size of the preview picture at one pixel a glyph pixel: the widest line's width, and the
// lines one under another, PreviewLineGap rows apart. At least 1 x 1.
int PreviewPictureWidth(const TPreviewLayout& layout);
int PreviewPictureHeight(const TPreviewLayout& layout);

// The preview picture at one pixel a glyph pixel: the lines on colour 0 of the palette; each
// glyph's rows 0 to LineHeight - 1 and columns 0 to Width - 1 in the editor colours (indices
// beyond the sixteen colours show black, as in the views); each missing code an outline of
// PlaceholderColour.
TRgbImage RenderPreview(const TPreviewLayout& layout, const fontdata::TChars& chars,
                        const fontdata::TFontPalette& palette);
// Only the part of that picture width x height pixels large whose top left corner is at left,
// top (at least 1 x 1; what lies outside the picture is colour 0). Its cost follows the part, not
// the whole text, so a window draws what is in view of a long text without delay.
TRgbImage RenderPreviewPart(const TPreviewLayout& layout, const fontdata::TChars& chars,
                            const fontdata::TFontPalette& palette, int left, int top, int width,
                            int height);

} // namespace glyphon
