/*
 * Turns a game text into lines of placed codes and measures them in a font. ReadGameBytes cuts
 * encoded bytes into codes with the first-match trie that ControlCodesOf builds: line-break
 * entries open new lines and a stop entry ends reading. MapCharacters does the same for UTF-16
 * text through an ASCII map. Both start with BeginLayout, which leaves one line open, and close
 * the last line at the end. MeasureLines then gives each code its X and width from TGlyphMetrics,
 * uses a placeholder width for codes the font lacks, and sums widths and missing counts per line
 * and overall.
 */
#include "textlayout/text_layout.h"

#include "fontdata/table_export.h"

#include <algorithm>
#include <limits>

namespace textlayout {

namespace {

bool IsBreakUnit(char16_t unit)
{
    return unit == u'\r' || unit == u'\n' || unit == u'\u2028';
}

// The line breaks text holds when it holds nothing else, CR LF counting once; 0 otherwise.
int BreaksIn(const common::UString& text)
{
    // Worked: "\r\n\n" gives 2, the CR counting once and the LF after it skipped, then the last LF
    // counting; "a\n" and an empty text give 0.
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

// Starts a new, empty line whose source begins at start.
void OpenLine(TTextLayout& layout, std::size_t start)
{
    TLayoutLine& line = layout.Lines.emplace_back();
    // FirstCode is the index the next code will get, so every code added before CloseLine belongs
    // to this line.
    line.FirstCode = layout.Codes.size();
    line.Start = start;
    line.End = start;
}

// Closes the last line at the source position end.
void CloseLine(TTextLayout& layout, std::size_t end)
{
    TLayoutLine& line = layout.Lines.back();
    // The count is the codes added since OpenLine, which only holds while this is the last line
    // opened.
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
    // Starting at 0 with a strict comparison keeps the first of equally wide lines, and gives 0
    // for no lines.
    for (std::size_t i = 1; i < Lines.size(); ++i) {
        if (Lines[i].Width > Lines[widest].Width) {
            widest = i;
        }
    }
    return widest;
}

std::span<const TPlacedCode> TTextLayout::LineCodes(std::size_t line) const
{
    // at() throws std::out_of_range for a line index past the end.
    const TLayoutLine& l = Lines.at(line);
    return std::span<const TPlacedCode>(Codes).subspan(l.FirstCode, l.CodeCount);
}

std::optional<std::size_t> GlyphOfCode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() == 1) {
        return bytes[0];
    }
    // Two bytes need a lead of 0x80 or more; any other length or lead gives no glyph.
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
        // An empty record gets -1, which MeasureLines treats as a missing glyph.
        metrics.Widths.push_back(rec.Empty != 0 ? std::int16_t{-1} : std::int16_t{rec.Width});
    }
    return metrics;
}

int PlaceholderWidth(int glyphHeight)
{
    // Worked: height 16 gives 17 / 2 = 8; height 4 gives 2, raised to 3.
    return std::max(3, (glyphHeight + 1) / 2);
}

TControlCodes ControlCodesOf(const codingtable::TTable& table)
{
    TControlCodes controls;
    std::vector<std::span<const std::uint8_t>> keys;
    keys.reserve(table.Table.size());
    controls.ControlOfEntry.assign(table.Table.size(), -1);
    for (std::size_t i = 0; i < table.Table.size(); ++i) {
        const codingtable::TTableRecord& entry = table.Table[i];
        // Every entry, even one without bytes, adds a key, so trie entry numbers stay equal to
        // table indices and can index ControlOfEntry.
        keys.emplace_back(entry.Bytes);
        if (entry.Bytes.empty()) {
            continue;
        }
        // A stop entry counts no breaks: being a stop already makes it a control.
        const int breaks = entry.Stop ? 0 : BreaksIn(entry.Text);
        if (entry.Stop || breaks > 0) {
            controls.ControlOfEntry[i] = static_cast<std::int32_t>(controls.Entries.size());
            controls.Entries.push_back({entry.Bytes, entry.Stop, breaks});
        }
    }
    auto codes = std::make_shared<codingtable::TFirstMatchTrie<std::uint8_t>>();
    codes->Build(keys);
    controls.Codes = std::move(codes);
    return controls;
}

const codingtable::TLeadBytes& TwoByteLeads()
{
    // Built once, on the first call, with every byte from 0x80 to 0xFF set.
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

void ReadGameBytes(std::span<const std::uint8_t> bytes, const TControlCodes& controls,
                   TTextLayout& layout)
{
    using TTrie = codingtable::TFirstMatchTrie<std::uint8_t>;
    BeginLayout(layout);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::uint8_t byte = bytes[pos];
        // The entry the extract would read here, and its length.
        std::int32_t entry = -1;
        std::size_t length = 1;
        // Without Codes no entry matches, and every byte falls through to the lead-byte rule
        // below.
        if (controls.Codes) {
            const std::int32_t link = controls.Codes->RootLink(byte);
            // A final root link names its entry directly with a length of 1; any other child link
            // makes FirstMatchFrom walk on and set length.
            if (TTrie::IsFinal(link)) {
                entry = TTrie::FinalEntry(link);
            } else if (link != TTrie::NoChild) {
                entry = controls.Codes->FirstMatchFrom(link, bytes.data() + pos, bytes.size() - pos,
                                                       length);
            }
        }
        // The size check keeps an entry number the trie gives from reading past ControlOfEntry.
        const std::int32_t control =
            entry >= 0 && static_cast<std::size_t>(entry) < controls.ControlOfEntry.size()
                ? controls.ControlOfEntry[static_cast<std::size_t>(entry)]
                : -1;
        if (control >= 0) {
            const TControlCodes::TEntry& c = controls.Entries[static_cast<std::size_t>(control)];
            if (c.Stop) {
                // Nothing after a stop is read; the CloseLine below ends the last line at the
                // stop's position.
                break;
            }
            // The lines between the breaks of one entry are empty and start after its bytes.
            const std::size_t after = pos + length;
            // Worked: two breaks at pos 5 with length 2 close the current line at 5 and open one
            // at 7, then close that empty line at 7 and open another at 7.
            for (int i = 0; i < c.Breaks; ++i) {
                CloseLine(layout, i == 0 ? pos : after);
                OpenLine(layout, after);
            }
            pos = after;
            continue;
        }
        // A lead byte no entry covers takes the next byte with it, as the extract keeps an
        // unknown two-byte code in one piece; alone at the end it names no glyph.
        const bool lead = entry < 0 && byte >= 0x80;
        if (lead && pos + 1 < bytes.size()) {
            length = 2;
        }
        // A lead byte alone at the end gets NoGlyph without GlyphOfCode, which would take a single
        // byte as a glyph.
        const auto glyph =
            lead && length == 1 ? std::nullopt : GlyphOfCode(bytes.subspan(pos, length));
        AddCode(layout, glyph ? static_cast<std::int32_t>(*glyph) : NoGlyph, pos, length);
        pos += length;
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
        // Only single units from 32 to 127 index the map, which keeps the index inside its 128
        // entries; a pair stays NoGlyph.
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
    // Resetting the total keeps a second measure of the same layout from adding to the first.
    layout.Missing = 0;
    // A line wider than an int can say (tens of millions of glyphs) stays at the largest width,
    // which no limit passes, rather than wrap round to a width that fits.
    const auto saturated = [](std::int64_t x) {
        return static_cast<int>(std::min<std::int64_t>(x, std::numeric_limits<int>::max()));
    };
    for (TLayoutLine& line : layout.Lines) {
        std::int64_t x = 0;
        line.Missing = 0;
        for (std::size_t i = line.FirstCode; i < line.FirstCode + line.CodeCount; ++i) {
            TPlacedCode& code = layout.Codes[i];
            // A glyph number past the widths or a width of -1 counts as missing, as a code with
            // NoGlyph does.
            const bool known = code.Glyph >= 0 &&
                               static_cast<std::size_t>(code.Glyph) < metrics.Widths.size() &&
                               metrics.Widths[static_cast<std::size_t>(code.Glyph)] >= 0;
            code.Missing = !known;
            code.Width = known ? metrics.Widths[static_cast<std::size_t>(code.Glyph)]
                               : layout.PlaceholderWidth;
            code.X = saturated(x);
            x += code.Width;
            line.Missing += code.Missing ? 1 : 0;
        }
        line.Width = saturated(x);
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
