#include "textlayout/text_layout.h"

#include "fontdata/table_export.h"

#include <algorithm>
#include <cstring>

namespace textlayout {

namespace {

bool IsBreakUnit(char16_t unit)
{
    return unit == u'\r' || unit == u'\n' || unit == u'\u2028';
}

// The line breaks text holds when it holds nothing else, CR LF counting once; 0 otherwise.
int BreaksIn(const common::UString& text)
{
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsBreakUnit(text[i])) {
            return 0;
        }
        if (!(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r')) {
            ++breaks;
        }
    }
    return breaks;
}

bool BytesAt(const common::TByteArray& key, std::span<const std::uint8_t> bytes, std::size_t pos)
{
    return key.size() <= bytes.size() - pos &&
           std::memcmp(key.data(), bytes.data() + pos, key.size()) == 0;
}

// Starts a new, empty line whose source begins at start.
void OpenLine(TTextLayout& layout, std::size_t start)
{
    TLayoutLine& line = layout.Lines.emplace_back();
    line.FirstCode = layout.Codes.size();
    line.Start = start;
    line.End = start;
}

// Closes the last line at the source position end.
void CloseLine(TTextLayout& layout, std::size_t end)
{
    TLayoutLine& line = layout.Lines.back();
    line.CodeCount = layout.Codes.size() - line.FirstCode;
    line.End = end;
}

void BeginLayout(TTextLayout& layout)
{
    layout.Codes.clear();
    layout.Lines.clear();
    layout.Missing = 0;
    OpenLine(layout, 0);
}

void AddCode(TTextLayout& layout, std::int32_t glyph, std::size_t start, std::size_t size)
{
    TPlacedCode& code = layout.Codes.emplace_back();
    code.Glyph = glyph;
    code.Start = static_cast<std::uint32_t>(start);
    code.Size = static_cast<std::uint32_t>(size);
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

int TTextLayout::Width() const
{
    int width = 0;
    for (const TLayoutLine& line : Lines) {
        width = std::max(width, line.Width);
    }
    return width;
}

std::size_t TTextLayout::WidestLine() const
{
    std::size_t widest = 0;
    for (std::size_t i = 1; i < Lines.size(); ++i) {
        if (Lines[i].Width > Lines[widest].Width) {
            widest = i;
        }
    }
    return widest;
}

std::span<const TPlacedCode> TTextLayout::LineCodes(std::size_t line) const
{
    const TLayoutLine& l = Lines.at(line);
    return std::span<const TPlacedCode>(Codes).subspan(l.FirstCode, l.CodeCount);
}

std::optional<std::size_t> GlyphOfCode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() == 1) {
        return bytes[0];
    }
    if (bytes.size() == 2 && bytes[0] >= 0x80) {
        if (const auto glyph = fontdata::GlyphOfCharCode(bytes[0], bytes[1])) {
            return *glyph;
        }
    }
    return std::nullopt;
}

TGlyphMetrics MetricsOf(const fontdata::TChars& chars, int glyphHeight)
{
    TGlyphMetrics metrics;
    metrics.GlyphHeight = glyphHeight;
    metrics.Widths.reserve(chars.size());
    for (const fontdata::TCharRecord& rec : chars) {
        metrics.Widths.push_back(rec.Empty != 0 ? std::int16_t{-1} : std::int16_t{rec.Width});
    }
    return metrics;
}

int PlaceholderWidth(int glyphHeight)
{
    return std::max(3, (glyphHeight + 1) / 2);
}

TControlCodes ControlCodesOf(const codingtable::TTable& table)
{
    TControlCodes controls;
    // Entries longer than a byte, by their first byte, until that byte's own entry comes.
    std::vector<std::vector<common::TByteArray>> longer(256);
    std::bitset<256> decided;
    for (const codingtable::TTableRecord& entry : table.Table) {
        if (entry.Bytes.empty()) {
            continue;
        }
        const std::uint8_t first = entry.Bytes[0];
        if (first >= 0x80 && !decided[first]) {
            if (entry.Bytes.size() > 1) {
                longer[first].push_back(entry.Bytes);
            } else {
                decided.set(first);
                controls.OwnCodes.set(first);
                controls.LongerFirst.insert(controls.LongerFirst.end(), longer[first].begin(),
                                            longer[first].end());
            }
        }
        const int breaks = entry.Stop ? 0 : BreaksIn(entry.Text);
        if (entry.Stop || breaks > 0) {
            controls.Entries.push_back({entry.Bytes, entry.Stop, breaks});
        }
    }
    return controls;
}

const codingtable::TLeadBytes& TwoByteLeads()
{
    static const codingtable::TLeadBytes leads = [] {
        codingtable::TLeadBytes bytes;
        for (std::size_t b = 0x80; b <= 0xFF; ++b) {
            bytes.set(b);
        }
        return bytes;
    }();
    return leads;
}

void UseQuestionMarkDefault(codingtable::TTable& table)
{
    common::TByteArray questionMark;
    table.TextToBytes(u"?", questionMark);
    table.DefaultBytes = questionMark;
}

common::UString WithTextFileBreaks(std::u16string_view text)
{
    common::UString result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsBreakUnit(text[i])) {
            result += text[i];
            continue;
        }
        result += u'\n';
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
    }
    return result;
}

void ReadGameBytes(std::span<const std::uint8_t> bytes, const TControlCodes& controls,
                   TTextLayout& layout)
{
    BeginLayout(layout);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto control = std::find_if(
            controls.Entries.begin(), controls.Entries.end(),
            [&](const TControlCodes::TEntry& e) { return BytesAt(e.Bytes, bytes, pos); });
        if (control != controls.Entries.end()) {
            if (control->Stop) {
                break;
            }
            // The lines between the breaks of one entry are empty and start after its bytes.
            const std::size_t after = pos + control->Bytes.size();
            for (int i = 0; i < control->Breaks; ++i) {
                CloseLine(layout, i == 0 ? pos : after);
                OpenLine(layout, after);
            }
            pos = after;
            continue;
        }
        const std::uint8_t byte = bytes[pos];
        std::size_t ownCode = byte < 0x80 || controls.OwnCodes[byte] ? 1 : 0;
        if (ownCode != 0 && byte >= 0x80) {
            const auto longer = std::find_if(
                controls.LongerFirst.begin(), controls.LongerFirst.end(),
                [&](const common::TByteArray& key) { return BytesAt(key, bytes, pos); });
            ownCode = longer == controls.LongerFirst.end() ? 1 : longer->size();
        }
        if (ownCode != 0) {
            const auto glyph = GlyphOfCode(bytes.subspan(pos, ownCode));
            AddCode(layout, glyph ? static_cast<std::int32_t>(*glyph) : NoGlyph, pos, ownCode);
            pos += ownCode;
        } else if (pos + 1 < bytes.size()) {
            const auto glyph = fontdata::GlyphOfCharCode(byte, bytes[pos + 1]);
            AddCode(layout, glyph ? std::int32_t{*glyph} : NoGlyph, pos, 2);
            pos += 2;
        } else {
            AddCode(layout, NoGlyph, pos, 1);
            ++pos;
        }
    }
    CloseLine(layout, pos);
}

void MapCharacters(std::u16string_view text, std::span<const std::int16_t, 128> asciiMap,
                   TTextLayout& layout)
{
    BeginLayout(layout);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char16_t unit = text[pos];
        if (IsBreakUnit(unit)) {
            const std::size_t size =
                unit == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n' ? 2 : 1;
            CloseLine(layout, pos);
            OpenLine(layout, pos + size);
            pos += size;
            continue;
        }
        const std::size_t size =
            IsHighSurrogate(unit) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1]) ? 2 : 1;
        std::int32_t glyph = NoGlyph;
        if (size == 1 && unit >= 32 && unit <= 127 && asciiMap[unit] >= 0) {
            glyph = asciiMap[unit];
        }
        AddCode(layout, glyph, pos, size);
        pos += size;
    }
    CloseLine(layout, pos);
}

void MeasureLines(const TGlyphMetrics& metrics, TTextLayout& layout)
{
    layout.LineHeight = metrics.GlyphHeight;
    layout.PlaceholderWidth = PlaceholderWidth(metrics.GlyphHeight);
    layout.Missing = 0;
    for (TLayoutLine& line : layout.Lines) {
        int x = 0;
        line.Missing = 0;
        for (std::size_t i = line.FirstCode; i < line.FirstCode + line.CodeCount; ++i) {
            TPlacedCode& code = layout.Codes[i];
            const bool known = code.Glyph >= 0 &&
                               static_cast<std::size_t>(code.Glyph) < metrics.Widths.size() &&
                               metrics.Widths[static_cast<std::size_t>(code.Glyph)] >= 0;
            code.Missing = !known;
            code.Width = known ? metrics.Widths[static_cast<std::size_t>(code.Glyph)]
                               : layout.PlaceholderWidth;
            code.X = x;
            x += code.Width;
            line.Missing += code.Missing ? 1 : 0;
        }
        line.Width = x;
        layout.Missing += line.Missing;
    }
}

void LayOutBytes(std::span<const std::uint8_t> bytes, const TControlCodes& controls,
                 const TGlyphMetrics& metrics, TTextLayout& layout)
{
    ReadGameBytes(bytes, controls, layout);
    MeasureLines(metrics, layout);
}

} // namespace textlayout
