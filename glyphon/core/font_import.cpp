#include "glyphon/core/font_import.h"

#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/file_util.h"
#include "common/format.h"
#include "glyphon/core/text_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

// The rasteriser is one header; its code is compiled here and nowhere else. Its own warnings are
// not ours to mend, so it is included as a system header (see CMakeLists.txt).
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace glyphon {

namespace {

std::uint32_t ReadU32(std::span<const std::uint8_t> data, std::size_t at)
{
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

std::uint16_t ReadU16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

struct TTableSpan {
    std::size_t Offset = 0;
    std::size_t Length = 0;
};

// The renderer trusts the offsets and counts it reads. What is checked here keeps every table,
// every glyph's outline start and every metric it reads inside the file, so a cut or damaged
// file is refused instead of read past its end.
class TFontCheck {
public:
    TFontCheck(std::span<const std::uint8_t> data, std::size_t start)
        : FData(data)
    {
        Need(start + 12 <= data.size(), "it ends inside its table directory");
        const std::uint32_t version = ReadU32(data, start);
        Need(version == 0x00010000u || version == 0x74727565u /* true */ ||
                 version == 0x4F54544Fu /* OTTO */,
             "it is not a TrueType or OpenType font");
        const std::size_t tables = ReadU16(data, start + 4);
        Need(start + 12 + 16 * tables <= data.size(), "it ends inside its table directory");
        for (std::size_t i = 0; i < tables; ++i) {
            const std::size_t record = start + 12 + 16 * i;
            const std::uint64_t offset = ReadU32(data, record + 8);
            const std::uint64_t length = ReadU32(data, record + 12);
            Need(offset + length <= data.size(), "a table runs past the end of the file");
            const std::uint32_t tag = ReadU32(data, record);
            FTables.emplace_back(tag, TTableSpan{static_cast<std::size_t>(offset),
                                                 static_cast<std::size_t>(length)});
        }
    }

    std::optional<TTableSpan> Table(const char (&tag)[5]) const
    {
        const std::uint32_t wanted = (std::uint32_t(std::uint8_t(tag[0])) << 24) |
                                     (std::uint32_t(std::uint8_t(tag[1])) << 16) |
                                     (std::uint32_t(std::uint8_t(tag[2])) << 8) |
                                     std::uint32_t(std::uint8_t(tag[3]));
        for (const auto& [t, span] : FTables) {
            if (t == wanted) {
                return span;
            }
        }
        return std::nullopt;
    }

    TTableSpan Required(const char (&tag)[5], std::size_t minLength) const
    {
        const std::optional<TTableSpan> table = Table(tag);
        Need(table && table->Length >= minLength,
             std::string("its table \"") + tag + "\" is missing or too short");
        return *table;
    }

    void Metrics() const
    {
        Required("cmap", 4);
        Required("head", 54);
        const TTableSpan maxp = Required("maxp", 6);
        const TTableSpan hhea = Required("hhea", 36);
        const TTableSpan hmtx = Required("hmtx", 0);
        const std::size_t glyphs = ReadU16(FData, maxp.Offset + 4);
        const std::size_t longMetrics = ReadU16(FData, hhea.Offset + 34);
        Need(longMetrics >= 1 &&
                 hmtx.Length >=
                     4 * longMetrics + 2 * (glyphs > longMetrics ? glyphs - longMetrics : 0),
             "its table \"hmtx\" is too short");
    }

    // Glyph outlines: every entry of the location table points inside the glyph table, in order.
    void Outlines() const
    {
        if (!Table("glyf")) {
            Need(Table("CFF ").has_value(), "it has no glyph outlines");
            return;
        }
        const TTableSpan head = Required("head", 54);
        const TTableSpan maxp = Required("maxp", 6);
        const TTableSpan glyf = Required("glyf", 0);
        const bool longOffsets = ReadU16(FData, head.Offset + 50) != 0;
        const std::size_t entries = std::size_t{ReadU16(FData, maxp.Offset + 4)} + 1;
        const TTableSpan loca = Required("loca", entries * (longOffsets ? 4 : 2));
        std::size_t previous = 0;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = loca.Offset + i * (longOffsets ? 4 : 2);
            const std::size_t offset =
                longOffsets ? ReadU32(FData, at) : std::size_t{ReadU16(FData, at)} * 2;
            Need(offset >= previous && offset <= glyf.Length,
                 "its glyph locations point outside the glyph table");
            previous = offset;
        }
    }

    static void Need(bool condition, const std::string& what)
    {
        if (!condition) {
            throw EFontImportError(what);
        }
    }

private:
    std::span<const std::uint8_t> FData;
    std::vector<std::pair<std::uint32_t, TTableSpan>> FTables;
};

// Where the first font of the data starts: 0, or the first entry of a font collection.
std::size_t FirstFontStart(std::span<const std::uint8_t> data)
{
    if (data.size() >= 4 && ReadU32(data, 0) == 0x74746366u /* ttcf */) {
        TFontCheck::Need(data.size() >= 16, "it ends inside its collection header");
        return ReadU32(data, 12);
    }
    return 0;
}

// The one character of a table entry's text (a surrogate pair counts as one), or nothing when the
// text is empty or longer.
std::optional<char32_t> SingleCharacter(const std::u16string& text)
{
    if (text.size() == 1) {
        return text[0];
    }
    if (text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 &&
        text[1] <= 0xDFFF) {
        return 0x10000 + ((char32_t{text[0]} - 0xD800) << 10) + (char32_t{text[1]} - 0xDC00);
    }
    return std::nullopt;
}

} // namespace

std::uint8_t CoverageColour(int coverage)
{
    if (coverage < 48) {
        return 0;
    }
    if (coverage < 112) {
        return 3;
    }
    if (coverage < 176) {
        return 2;
    }
    return 1;
}

struct TOutlineFont::TImpl {
    std::vector<std::uint8_t> Data;
    stbtt_fontinfo Info{};
    int Ascent = 0;
    int Descent = 0;

    float Scale(int pixelHeight) const
    {
        return stbtt_ScaleForPixelHeight(&Info, static_cast<float>(pixelHeight));
    }
};

TOutlineFont TOutlineFont::Load(const std::string& fileName)
{
    std::string bytes;
    try {
        bytes = common::ReadFileBytes(fileName);
    } catch (const common::EError& error) {
        throw EFontImportError("The font file \"" + fileName +
                               "\" cannot be read: " + error.what());
    }
    return TOutlineFont(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), fileName);
}

TOutlineFont::TOutlineFont(std::vector<std::uint8_t> data, const std::string& name)
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->Data = std::move(data);
    const std::span<const std::uint8_t> bytes = FImpl->Data;
    try {
        // The renderer keeps its offsets in int.
        TFontCheck::Need(bytes.size() < 0x40000000u, "it is too large");
        const std::size_t start = FirstFontStart(bytes);
        const TFontCheck check(bytes, start);
        check.Metrics();
        check.Outlines();
        TFontCheck::Need(
            stbtt_InitFont(&FImpl->Info, FImpl->Data.data(), static_cast<int>(start)) != 0,
            "the renderer does not take it");
    } catch (const EFontImportError& error) {
        throw EFontImportError("The font file \"" + name + "\" cannot be read: " + error.what());
    }
    int lineGap = 0;
    stbtt_GetFontVMetrics(&FImpl->Info, &FImpl->Ascent, &FImpl->Descent, &lineGap);
    if (FImpl->Ascent - FImpl->Descent <= 0) {
        throw EFontImportError("The font file \"" + name +
                               "\" cannot be read: its ascender is not above its descender");
    }
}

TOutlineFont::TOutlineFont(TOutlineFont&&) noexcept = default;
TOutlineFont& TOutlineFont::operator=(TOutlineFont&&) noexcept = default;
TOutlineFont::~TOutlineFont() = default;

bool TOutlineFont::HasCharacter(char32_t character) const
{
    return character <= 0x10FFFF &&
           stbtt_FindGlyphIndex(&FImpl->Info, static_cast<int>(character)) != 0;
}

int TOutlineFont::Baseline(int pixelHeight) const
{
    return static_cast<int>(
        std::lround(static_cast<float>(FImpl->Ascent) * FImpl->Scale(pixelHeight)));
}

fontdata::TCharRecord TOutlineFont::Render(char32_t character, int pixelHeight, int baseline,
                                           int cellWidth, int rows) const
{
    fontdata::TCharRecord rec;
    if (!HasCharacter(character) || pixelHeight <= 0) {
        return rec;
    }
    cellWidth = std::clamp(cellWidth, 0, fontdata::MaxGlyphSize);
    rows = std::clamp(rows, 0, fontdata::MaxGlyphSize);
    const stbtt_fontinfo* info = &FImpl->Info;
    const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(character));
    const float scale = FImpl->Scale(pixelHeight);

    int advance = 0;
    int leftBearing = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &leftBearing);
    rec.Width = static_cast<std::uint8_t>(std::clamp(
        static_cast<int>(std::lround(static_cast<float>(advance) * scale)), 0, cellWidth));

    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int width = x1 - x0;
    const int height = y1 - y0;
    if (width <= 0 || height <= 0 || width > 4 * fontdata::MaxGlyphSize ||
        height > 4 * fontdata::MaxGlyphSize) {
        return rec;
    }
    std::vector<unsigned char> coverage(static_cast<std::size_t>(width * height));
    stbtt_MakeGlyphBitmap(info, coverage.data(), width, height, width, scale, scale, glyph);
    for (int y = 0; y < height; ++y) {
        const int row = baseline + y0 + y;
        if (row < 0 || row >= rows) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int column = x0 + x;
            if (column >= 0 && column < cellWidth) {
                rec.Pixels[row][column] =
                    CoverageColour(coverage[static_cast<std::size_t>(y * width + x)]);
            }
        }
    }
    return rec;
}

std::vector<TGlyphSource> RangeSources(std::size_t firstGlyph, char32_t firstChar,
                                       char32_t lastChar)
{
    std::vector<TGlyphSource> sources;
    for (char32_t c = firstChar; c <= lastChar && c >= firstChar; ++c) {
        sources.push_back({firstGlyph + (c - firstChar), c});
    }
    return sources;
}

std::vector<TGlyphSource> Cp1252Sources()
{
    std::vector<TGlyphSource> sources;
    for (int g = 32; g < 256; ++g) {
        const char16_t c = common::Cp1252Char(static_cast<unsigned char>(g));
        // The undefined bytes map to the C1 controls of the same value: no character to draw.
        if (g == 127 || (c >= 0x80 && c < 0xA0)) {
            continue;
        }
        sources.push_back({static_cast<std::size_t>(g), c});
    }
    return sources;
}

std::vector<TGlyphSource> TableSources(const std::string& tableFileName)
{
    codingtable::TTable table;
    table.LoadTableFromFile(tableFileName, false);
    std::vector<TGlyphSource> sources;
    std::set<std::size_t> taken;
    for (const codingtable::TTableRecord& entry : table.Table) {
        const std::optional<char32_t> character = SingleCharacter(entry.Text);
        if (entry.Stop || !character) {
            continue;
        }
        const std::optional<std::size_t> glyph = GlyphForCode(entry.Bytes);
        if (glyph && taken.insert(*glyph).second) {
            sources.push_back({*glyph, *character});
        }
    }
    return sources;
}

int ImportRows(const fontdata::TFontState& font)
{
    const int height = font.FontHeader.GlyphHeight;
    return height >= 1 && height <= font.CellHeight ? height : font.CellHeight;
}

TFontImport ImportGlyphs(const TOutlineFont& outline, std::span<const TGlyphSource> sources,
                         const fontdata::TFontState& font, int pixelHeight, int baseline)
{
    TFontImport result;
    const int rows = ImportRows(font);
    for (const TGlyphSource& source : sources) {
        if (source.Glyph >= font.Chars.size()) {
            ++result.OutOfRange;
        } else if (!outline.HasCharacter(source.Character)) {
            result.Missing.push_back(source.Character);
        } else {
            result.Change.Records.emplace_back(
                source.Glyph,
                outline.Render(source.Character, pixelHeight, baseline, font.CellWidth, rows));
        }
    }
    return result;
}

TImportOutcome ApplyFontImport(TEditor& editor, TFontImport import)
{
    const bool leftOut = !import.Missing.empty() || import.OutOfRange > 0;
    const std::size_t drawn = import.Change.Records.size();
    if (drawn > 0) {
        editor.ApplyChange(std::move(import.Change));
    }
    std::string text = common::Format("%d glyphs imported.", {std::int64_t(drawn)});
    if (!import.Missing.empty()) {
        // A few examples tell which characters the font lacks without a wall of text.
        std::string examples;
        for (std::size_t i = 0; i < import.Missing.size() && i < 8; ++i) {
            examples +=
                common::Format(i == 0 ? "U+%.4x" : ", U+%.4x", {std::int64_t(import.Missing[i])});
        }
        if (import.Missing.size() > 8) {
            examples += ", ...";
        }
        text += common::Format(" The font has no glyph for %d characters (%s); their glyphs are "
                               "unchanged.",
                               {std::int64_t(import.Missing.size()), examples});
    }
    if (import.OutOfRange > 0) {
        text += common::Format(" %d characters would go past the last glyph and were left out.",
                               {std::int64_t{import.OutOfRange}});
    }
    return {text, leftOut};
}

TImportOutcome ImportGlyphsFromFont(TEditor& editor, const TFontImportRequest& request)
{
    if (request.PixelHeight < 1 || request.PixelHeight > 255) {
        throw EFontImportError("The pixel height must be from 1 to 255.");
    }
    const TOutlineFont outline = TOutlineFont::Load(request.FontFileName);
    std::vector<TGlyphSource> sources;
    switch (request.Mapping) {
    case TImportMapping::Range:
        sources = RangeSources(request.FirstGlyph, request.FirstChar, request.LastChar);
        break;
    case TImportMapping::Table:
        sources = TableSources(request.TableFileName);
        break;
    case TImportMapping::Cp1252:
        sources = Cp1252Sources();
        break;
    }
    const int baseline = request.Baseline.value_or(outline.Baseline(request.PixelHeight));
    return ApplyFontImport(
        editor, ImportGlyphs(outline, sources, editor.State().Font, request.PixelHeight, baseline));
}

std::optional<char32_t> ParseCodePoint(const std::string& text)
{
    // One character stands for itself, so "A" is the letter, not the number ten.
    if (common::IsValidUtf8(text)) {
        if (const std::optional<char32_t> itself = SingleCharacter(common::Utf8ToUtf16(text))) {
            return itself;
        }
    }
    std::string_view digits = text;
    for (const std::string_view prefix : {"U+", "u+", "0x", "0X"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        value > 0x10FFFF) {
        return std::nullopt;
    }
    return value;
}

TFileDialog FontFileDialog()
{
    TFileDialog dialog;
    dialog.Name = "OpenFontFileDialog";
    dialog.Filter = "TrueType / OpenType fonts (*.ttf, *.otf, *.ttc)|*.ttf;*.otf;*.ttc|"
                    "All files (*.*)|*";
    dialog.DefaultExt = "ttf";
    dialog.FileMustExist = true;
    return dialog;
}

TFileDialog ImportTableDialog()
{
    TFileDialog dialog;
    dialog.Name = "OpenImportTableDialog";
    dialog.Filter = "Table (*.tbl)|*.tbl|All files (*.*)|*";
    dialog.DefaultExt = "tbl";
    dialog.FileMustExist = true;
    return dialog;
}

} // namespace glyphon
