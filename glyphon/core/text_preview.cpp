#include "glyphon/core/text_preview.h"

#include "common/file_util.h"
#include "common/format.h"
#include "fontdata/color_table.h"

#include <algorithm>

namespace glyphon {

namespace {

std::uint32_t ShownColour(const fontdata::TBgrQuad& q)
{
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
    table->SetLogProc([&warnings](const std::string&, std::uint8_t level) {
        if (level >= common::WarningLevel) {
            ++warnings;
        }
    });
    table->LoadTableFromFile(fileName, false);
    // Encoding logs nothing, and the counter must not outlive this call.
    table->SetLogProc({});
    textlayout::UseQuestionMarkDefault(*table);
    FControls = textlayout::ControlCodesOf(*table);
    FTable = std::move(table);
    FTableFileName = fileName;
    FTableWarnings = warnings;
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
    if (!HasLoadedFont(font)) {
        return layout;
    }
    if (FTable) {
        common::TByteArray bytes;
        FTable->ExportString(&bytes, textlayout::WithTextFileBreaks(text), FTableHasStop);
        textlayout::ReadGameBytes(bytes, FControls, layout);
    } else {
        textlayout::MapCharacters(text, font.FontHeader.AsciiMap, layout);
    }
    textlayout::MeasureLines(textlayout::MetricsOf(font.Chars, font.FontHeader.GlyphHeight),
                             layout);
    return layout;
}

int PreviewLineTop(const TPreviewLayout& layout, int line)
{
    return line * (layout.LineHeight + PreviewLineGap);
}

TRgbImage RenderPreview(const TPreviewLayout& layout, const fontdata::TChars& chars,
                        const fontdata::TFontPalette& palette)
{
    const auto lineCount = static_cast<int>(layout.Lines.size());
    const int height = lineCount == 0 ? 0 : PreviewLineTop(layout, lineCount) - PreviewLineGap;
    const fontdata::TColorTable table = fontdata::ApplyPalette(palette);
    TRgbImage image;
    image.Resize(std::max(1, layout.Width()), std::max(1, height));
    std::fill(image.Pixels.begin(), image.Pixels.end(), ShownColour(table[0]));

    for (int l = 0; l < lineCount; ++l) {
        const int top = PreviewLineTop(layout, l);
        for (const textlayout::TPlacedCode& item : layout.LineCodes(static_cast<std::size_t>(l))) {
            if (!item.Missing) {
                const fontdata::TCharRecord& rec = chars[static_cast<std::size_t>(item.Glyph)];
                const int columns = std::min(item.Width, fontdata::MaxGlyphSize);
                for (int y = 0; y < layout.LineHeight; ++y) {
                    for (int x = 0; x < columns; ++x) {
                        image.At(item.X + x, top + y) = ShownColour(table[rec.Pixels[y][x]]);
                    }
                }
                continue;
            }
            const int right = item.X + item.Width - 1;
            const int bottom = top + layout.LineHeight - 1;
            for (int x = item.X; x <= right; ++x) {
                image.At(x, top) = PlaceholderColour;
                image.At(x, bottom) = PlaceholderColour;
            }
            for (int y = top; y <= bottom; ++y) {
                image.At(item.X, y) = PlaceholderColour;
                image.At(right, y) = PlaceholderColour;
            }
        }
    }
    return image;
}

} // namespace glyphon
