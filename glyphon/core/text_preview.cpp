#include "glyphon/core/text_preview.h"

#include "codingtable/table.h"
#include "common/line_list.h"
#include "fontdata/color_table.h"

#include <algorithm>

namespace glyphon {

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The characters of a UTF-16 text; a lone surrogate stands for itself.
std::vector<char32_t> CodePoints(std::u16string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            points.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                             (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

// Characters from 32 to 127 are the ones the font's map speaks for.
constexpr char32_t FirstMapped = 32;
constexpr char32_t LastMapped = 127;

std::uint32_t ShownColour(const fontdata::TBgrQuad& q)
{
    return 0xFF000000u | (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
}

} // namespace

std::optional<std::size_t> GlyphForCode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() == 1 && bytes[0] < 0x80) {
        return bytes[0];
    }
    if (bytes.size() == 2 && bytes[0] >= 0x80 && bytes[0] <= 0x9F && bytes[1] < 0x40) {
        return (std::size_t{bytes[0] & 0x1Fu} << 6) | bytes[1];
    }
    return std::nullopt;
}

int TPreviewLayout::Width() const
{
    int width = 0;
    for (const TPreviewLine& line : Lines) {
        width = std::max(width, line.Width);
    }
    return width;
}

void TTextPreview::LoadTable(const std::string& fileName)
{
    int warnings = 0;
    codingtable::TTable table;
    table.SetLogProc([&warnings](const std::string&, std::uint8_t level) {
        if (level >= common::WarningLevel) {
            ++warnings;
        }
    });
    table.LoadTableFromFile(fileName, false);

    std::unordered_map<char32_t, std::size_t> glyphs;
    for (const codingtable::TTableRecord& entry : table.Table) {
        const std::vector<char32_t> text = CodePoints(entry.Text);
        if (entry.Stop || text.size() != 1) {
            continue;
        }
        if (const std::optional<std::size_t> glyph = GlyphForCode(entry.Bytes)) {
            glyphs.emplace(text.front(), *glyph);
        }
    }
    FTableGlyphs = std::move(glyphs);
    FTableFileName = fileName;
    FTableWarnings = warnings;
}

void TTextPreview::ClearTable()
{
    FTableGlyphs.clear();
    FTableFileName.clear();
    FTableWarnings = 0;
}

std::optional<std::size_t> TTextPreview::GlyphFor(char32_t character,
                                                  const fontdata::TFontState& font) const
{
    const auto present = [&font](std::size_t glyph) -> std::optional<std::size_t> {
        if (glyph < font.Chars.size() && font.Chars[glyph].Empty == 0) {
            return glyph;
        }
        return std::nullopt;
    };
    if (character >= FirstMapped && character <= LastMapped) {
        const std::int16_t mapped = font.FontHeader.AsciiMap[character];
        if (mapped >= 0) {
            if (const auto glyph = present(static_cast<std::size_t>(mapped))) {
                return glyph;
            }
        }
    }
    if (const auto found = FTableGlyphs.find(character); found != FTableGlyphs.end()) {
        return present(found->second);
    }
    return std::nullopt;
}

TPreviewLayout TTextPreview::Layout(std::u16string_view text,
                                    const fontdata::TFontState& font) const
{
    TPreviewLayout layout;
    const int glyphHeight = font.FontHeader.GlyphHeight;
    layout.LineHeight = glyphHeight >= 1 && glyphHeight <= fontdata::MaxGlyphSize
                            ? glyphHeight
                            : static_cast<int>(font.CellHeight);
    layout.PlaceholderWidth = std::max(3, (layout.LineHeight + 1) / 2);
    for (const std::u16string& lineText : common::SplitLines(text)) {
        TPreviewLine& line = layout.Lines.emplace_back();
        for (const char32_t character : CodePoints(lineText)) {
            TPreviewItem item;
            item.X = line.Width;
            item.Glyph = GlyphFor(character, font);
            if (item.Glyph) {
                item.Width = font.Chars[*item.Glyph].Width;
            } else {
                item.Width = layout.PlaceholderWidth;
                ++line.Missing;
            }
            line.Width += item.Width;
            line.Items.push_back(item);
        }
        layout.Missing += line.Missing;
    }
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
        for (const TPreviewItem& item : layout.Lines[static_cast<std::size_t>(l)].Items) {
            if (item.Glyph) {
                const fontdata::TCharRecord& rec = chars[*item.Glyph];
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
