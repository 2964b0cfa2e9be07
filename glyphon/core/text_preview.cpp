/*
 * Supports the text preview window. TTextPreview holds an optional coding table, Layout turns
 * typed text into glyph codes and measured lines, and the free functions turn a layout into
 * captions and an RGB picture. With a table, the text goes through the table's encoder and the
 * game's byte reader; without one, it goes through the font's ASCII map. RenderPreviewPart draws
 * only the lines and codes that fall inside the requested rectangle, and RenderPreview is that
 * rectangle set to the whole picture. A failed LoadTable keeps the previous table.
 */
#include "glyphon/core/text_preview.h"

#include "common/file_util.h"
#include "common/format.h"
#include "common/line_list.h"
#include "fontdata/color_table.h"

#include <algorithm>

namespace glyphon {

namespace {

std::uint32_t ShownColour(const fontdata::TBgrQuad& q)
{
    // Packs a palette entry as opaque 0xAARRGGBB, so red 255, green 128, blue 0 gives 0xFFFF8000.
    // The quad's fourth byte is dropped.
    return 0xFF000000u | (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
}

} // namespace

TFileDialog PreviewTableDialog()
{
    TFileDialog dialog;
    dialog.Name = "OpenTableDialog";
    dialog.Kind = TFileDialog::TKind::Open;
    dialog.Filter = "Table (*.tbl)|*.tbl|All files (*.*)|*";
    dialog.DefaultExt = "tbl";
    dialog.FileMustExist = true;
    return dialog;
}

std::string PreviewLineText(const TPreviewLayout& layout, int line)
{
    // at() throws std::out_of_range for a line outside the layout instead of reading past it.
    const textlayout::TLayoutLine& l = layout.Lines.at(static_cast<std::size_t>(line));
    std::string text = std::to_string(l.Width) + " px";
    if (l.Missing > 0) {
        text += ", " + std::to_string(l.Missing) + " missing";
    }
    return text;
}

std::string PreviewStatusText(const TPreviewLayout& layout, const fontdata::TFontState& font)
{
    if (!HasLoadedFont(font)) {
        return "No font loaded: nothing to preview.";
    }
    return layout.Missing == 0 ? "Every character has a glyph."
                               : "Characters without a glyph: " + std::to_string(layout.Missing);
}

std::string PreviewTableText(const TTextPreview& preview)
{
    const std::string& fileName = preview.TableFileName();
    // The name is empty until a table loads, and again after ClearTable.
    if (fileName.empty()) {
        return "No table: characters 32 to 127 only";
    }
    std::string text = common::ExtractFileName(fileName);
    if (preview.TableWarnings() > 0) {
        text +=
            " (" + common::Counted(preview.TableWarnings(), "line", "lines") + " with warnings)";
    }
    if (!preview.TableHasStop()) {
        text += " (no stop entry: scrivox builds nothing with it)";
    }
    return text;
}

bool HasLoadedFont(const fontdata::TFontState& font)
{
    return font.FontHeader.GlyphHeight != 0;
}

TTextPreview::TTextPreview() = default;
TTextPreview::~TTextPreview() = default;

void TTextPreview::LoadTable(const std::string& fileName)
{
    int warnings = 0;
    auto table = std::make_unique<codingtable::TTable>();
    table->SetByteMask(common::UString(codingtable::TextToolByteMask));
    // Only messages at WarningLevel or above are counted; log lines below that level are ignored.
    table->SetLogProc([&warnings](const std::string&, std::uint8_t level) {
        if (level >= common::WarningLevel) {
            ++warnings;
        }
    });
    table->LoadTableFromFile(fileName, false);
    // Encoding logs nothing, and the counter must not outlive this call.
    table->SetLogProc({});
    textlayout::UseQuestionMarkDefault(*table);
    // The members are assigned only after every call that can throw has returned, so an exception
    // from the loader leaves the previous table, controls, name and counts consistent with one
    // another.
    FControls = textlayout::ControlCodesOf(*table);
    FTable = std::move(table);
    FTableFileName = fileName;
    FTableWarnings = warnings;
    // A negative StopData(0) is taken to mean that there is no stop entry. Layout passes this flag
    // to ExportString, so the encoded text ends with stop data only when the table has some.
    FTableHasStop = FTable->StopData(0) >= 0;
}

void TTextPreview::ClearTable()
{
    FTable.reset();
    FControls = {};
    FTableFileName.clear();
    FTableWarnings = 0;
    FTableHasStop = false;
}

TPreviewLayout TTextPreview::Layout(std::u16string_view text,
                                    const fontdata::TFontState& font) const
{
    TPreviewLayout layout;
    Layout(text, font, layout);
    return layout;
}

void TTextPreview::Layout(std::u16string_view text, const fontdata::TFontState& font,
                          TPreviewLayout& layout) const
{
    if (!HasLoadedFont(font)) {
        // The fields are cleared one by one instead of the layout being replaced, which keeps the
        // vectors' capacity for the next call.
        layout.Codes.clear();
        layout.Lines.clear();
        layout.LineHeight = 0;
        layout.PlaceholderWidth = 0;
        layout.Missing = 0;
        return;
    }
    if (FTable) {
        common::TByteArray bytes;
        // WithLfBreaks turns the text's line breaks into LF before the table encodes it.
        FTable->ExportString(&bytes, common::WithLfBreaks(text), FTableHasStop);
        textlayout::ReadGameBytes(bytes, FControls, layout);
    } else {
        textlayout::MapCharacters(text, font.FontHeader.AsciiMap, layout);
    }
    // Both paths leave their codes in layout. MeasureLines then sizes them from the glyphs'
    // metrics at the font's glyph height.
    textlayout::MeasureLines(textlayout::MetricsOf(font.Chars, font.FontHeader.GlyphHeight),
                             layout);
}

int PreviewLineTop(const TPreviewLayout& layout, int line)
{
    return line * (layout.LineHeight + PreviewLineGap);
}

int PreviewPictureWidth(const TPreviewLayout& layout)
{
    return std::max(1, layout.Width());
}

int PreviewPictureHeight(const TPreviewLayout& layout)
{
    const auto lineCount = static_cast<int>(layout.Lines.size());
    // The gap after the last line is taken off: 3 lines of height 12 give 3 * 14 - 2 = 40 rows. No
    // lines gives the minimum of 1 row.
    return std::max(1, lineCount == 0 ? 0 : PreviewLineTop(layout, lineCount) - PreviewLineGap);
}

TRgbImage RenderPreview(const TPreviewLayout& layout, const fontdata::TChars& chars,
                        const fontdata::TFontPalette& palette)
{
    return RenderPreviewPart(layout, chars, palette, 0, 0, PreviewPictureWidth(layout),
                             PreviewPictureHeight(layout));
}

TRgbImage RenderPreviewPart(const TPreviewLayout& layout, const fontdata::TChars& chars,
                            const fontdata::TFontPalette& palette, int left, int top, int width,
                            int height)
{
    const fontdata::TColorTable table = fontdata::ApplyPalette(palette);
    TRgbImage image;
    image.Resize(std::max(1, width), std::max(1, height));
    std::fill(image.Pixels.begin(), image.Pixels.end(), ShownColour(table[0]));
    // Picture pixels, set where they fall into the part.
    const std::int64_t right = std::int64_t{left} + image.Width;
    const std::int64_t bottom = std::int64_t{top} + image.Height;
    // put clips every write to the part and shifts it into the part's coordinates, so the drawing
    // below can work in whole-picture coordinates. The 64-bit bounds keep left + width from
    // overflowing.
    const auto put = [&](std::int64_t x, std::int64_t y, std::uint32_t colour) {
        if (x >= left && x < right && y >= top && y < bottom) {
            image.At(static_cast<int>(x - left), static_cast<int>(y - top)) = colour;
        }
    };

    const auto lineCount = static_cast<int>(layout.Lines.size());
    const int pitch = layout.LineHeight + PreviewLineGap;
    // This guards the divisions below; a pitch that is not positive leaves the part all colour 0.
    if (pitch <= 0) {
        return image;
    }
    const int firstLine = std::max(0, top / pitch);
    const auto lastLine = static_cast<int>(std::min<std::int64_t>(lineCount - 1, bottom / pitch));
    for (int l = firstLine; l <= lastLine; ++l) {
        const std::int64_t lineTop = PreviewLineTop(layout, l);
        const auto codes = layout.LineCodes(static_cast<std::size_t>(l));
        // The codes of a line stand left to right: the first one that reaches into the part.
        auto item = std::partition_point(codes.begin(), codes.end(), [left](const auto& code) {
            return std::int64_t{code.X} + code.Width <= left;
        });
        for (; item != codes.end() && item->X < right; ++item) {
            // The glyphs may have changed since the layout; one gone since shows as missing.
            if (!item->Missing && static_cast<std::size_t>(item->Glyph) < chars.size()) {
                const fontdata::TCharRecord& rec = chars[static_cast<std::size_t>(item->Glyph)];
                // The columns are capped at MaxGlyphSize so that a code wider than the record's
                // pixel rows never reads past them.
                const int columns = std::min(item->Width, fontdata::MaxGlyphSize);
                for (int y = 0; y < layout.LineHeight; ++y) {
                    for (int x = 0; x < columns; ++x) {
                        put(std::int64_t{item->X} + x, lineTop + y,
                            ShownColour(table[rec.Pixels[y][x]]));
                    }
                }
                continue;
            }
            // Missing codes, and glyphs no longer in chars, get a one-pixel outline over the
            // code's box: the top and bottom rows, then the left and right columns.
            const std::int64_t codeRight = std::int64_t{item->X} + item->Width - 1;
            const std::int64_t codeBottom = lineTop + layout.LineHeight - 1;
            for (std::int64_t x = std::max<std::int64_t>(item->X, left - 1);
                 x <= std::min(codeRight, right); ++x) {
                put(x, lineTop, PlaceholderColour);
                put(x, codeBottom, PlaceholderColour);
            }
            for (std::int64_t y = lineTop; y <= codeBottom; ++y) {
                put(item->X, y, PlaceholderColour);
                put(codeRight, y, PlaceholderColour);
            }
        }
    }
    return image;
}

} // namespace glyphon
