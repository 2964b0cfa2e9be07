/*
 * Reads a TrueType or OpenType font file and draws characters from it into glyph records of the
 * edited font. A TOutlineFont owns the file's bytes; its constructor runs TFontCheck over them
 * before and after stbtt_InitFont, so the rasteriser reads only offsets that lie inside the data.
 * A request is built from the dialog fields by ImportRequest, and ImportGlyphsFromFont turns it
 * into a list of glyph and character pairs (a range, the cp1252 bytes or a coding table).
 * ImportGlyphs renders that list at one pixel height and baseline, and ApplyFontImport hands the
 * records to TEditor::ApplyChange as a single undo step and returns a summary text.
 */
#include "glyphon/core/font_import.h"

#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/file_util.h"
#include "common/format.h"
#include "glyphon/core/text_preview.h"
#include "textlayout/text_layout.h"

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

// Reads four bytes big-endian; the caller keeps at + 3 inside data, as every read here follows a
// Need on its range. Example: 00 01 00 00 gives 0x00010000.
std::uint32_t ReadU32(std::span<const std::uint8_t> data, std::size_t at)
{
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

// Reads two bytes big-endian, under the same precondition as ReadU32.
std::uint16_t ReadU16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

// How deep composite glyphs may nest before a chain counts as a loop.
constexpr int MaxCompositeDepth = 16;

// A table's place as the directory gives it, counted from the start of the data, not from the
// start of a font inside a collection.
struct TTableSpan {
    std::size_t Offset = 0;
    std::size_t Length = 0;
};

// The renderer trusts the offsets and counts it reads. What is checked here keeps every table,
// every glyph's outline start and every metric it reads inside the file, so a cut or damaged
// file is refused instead of read past its end.
class TFontCheck {
public:
    // Reads the table directory at start: a 12-byte header with the table count at +4, then one
    // 16-byte record per table with its tag at +0, offset at +8 and length at +12. Ten tables need
    // start + 172 bytes.
    TFontCheck(std::span<const std::uint8_t> data, std::size_t start)
        : FData(data)
    {
        Need(start + 12 <= data.size(), "it ends inside its table directory");
        const std::uint32_t version = ReadU32(data, start);
        Need(version == 0x00010000u || version == 0x74727565u /* true */ ||
                 version == 0x4F54544Fu /* OTTO, told apart below */,
             "it is not a TrueType or OpenType font");
        const std::size_t tables = ReadU16(data, start + 4);
        Need(start + 12 + 16 * tables <= data.size(), "it ends inside its table directory");
        for (std::size_t i = 0; i < tables; ++i) {
            const std::size_t record = start + 12 + 16 * i;
            // Offset and length are widened to 64 bits, so their sum cannot wrap before it is
            // compared with the data size.
            const std::uint64_t offset = ReadU32(data, record + 8);
            const std::uint64_t length = ReadU32(data, record + 12);
            Need(offset + length <= data.size(), "a table runs past the end of the file");
            const std::uint32_t tag = ReadU32(data, record);
            FTables.emplace_back(tag, TTableSpan{static_cast<std::size_t>(offset),
                                                 static_cast<std::size_t>(length)});
        }
    }

    // Packs the four tag characters big-endian, as the directory stores them ("CFF " keeps its
    // space), and gives the first record with that tag, or nothing.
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

    // Throws, naming the tag, when the table is absent or shorter than minLength; each caller's
    // minimum covers the furthest field it reads, for example "head" at 54 because the location
    // format sits at +50.
    TTableSpan Required(const char (&tag)[5], std::size_t minLength) const
    {
        const std::optional<TTableSpan> table = Table(tag);
        Need(table && table->Length >= minLength,
             std::string("its table \"") + tag + "\" is missing or too short");
        return *table;
    }

    // The horizontal metrics: the glyph count sits at maxp +4 and the count of long metrics at
    // hhea +34. hmtx needs 4 bytes per long metric plus 2 per further glyph: 100 glyphs with 80
    // long metrics need 320 + 40 = 360 bytes.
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
        // CFF outlines are refused with a message that names the way out: the rasteriser reads
        // them without bounding them by the file, so it could read past the font's end.
        Need(Table("glyf").has_value(),
             Table("CFF ") ? "its outlines are CFF outlines, which the import does not read; "
                             "a TrueType-outline version of the font can be imported"
                           : "it has no glyph outlines");
        const TTableSpan head = Required("head", 54);
        const TTableSpan maxp = Required("maxp", 6);
        const TTableSpan glyf = Required("glyf", 0);
        // The renderer takes any other location format for "no outlines", and would draw every
        // glyph blank.
        const std::uint16_t locationFormat = ReadU16(FData, head.Offset + 50);
        Need(locationFormat <= 1, "its header names no known glyph location format");
        const bool longOffsets = locationFormat != 0;
        // One entry more than there are glyphs, because each glyph's bytes end where the next
        // glyph's begin.
        const std::size_t entries = std::size_t{ReadU16(FData, maxp.Offset + 4)} + 1;
        // Two bytes per entry in the short format, four in the long: 100 glyphs in the short
        // format need 202 bytes.
        const TTableSpan loca = Required("loca", entries * (longOffsets ? 4 : 2));
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = loca.Offset + i * (longOffsets ? 4 : 2);
            // The short format stores half the byte offset, so a stored 50 means byte 100 of the
            // glyph table.
            const std::size_t offset =
                longOffsets ? ReadU32(FData, at) : std::size_t{ReadU16(FData, at)} * 2;
            // The offsets must not decrease and must not pass the table's end, so each glyph's
            // span [offsets[g], offsets[g + 1]) lies inside the glyph table.
            Need(offset >= (offsets.empty() ? 0 : offsets.back()) && offset <= glyf.Length,
                 "its glyph locations point outside the glyph table");
            offsets.push_back(offset);
        }
        // Every glyph is checked on its own, including those that are also reached as parts of
        // composite glyphs.
        for (std::size_t g = 0; g + 1 < entries; ++g) {
            CheckGlyph(glyf.Offset, offsets, g, 0);
        }
    }

    // The character map: the renderer picks a Unicode subtable from the encoding records and
    // looks characters up in it by the offsets and counts it holds.
    void CharacterMap() const
    {
        // The record count sits at +2; each 8-byte encoding record from +4 holds its subtable
        // offset in its last four bytes, and each subtable must have at least its 4 header bytes
        // inside the map.
        const TTableSpan cmap = Required("cmap", 4);
        const std::size_t records = ReadU16(FData, cmap.Offset + 2);
        Need(4 + 8 * records <= cmap.Length, "its character map is damaged");
        for (std::size_t i = 0; i < records; ++i) {
            const std::size_t offset = ReadU32(FData, cmap.Offset + 4 + 8 * i + 4);
            Need(offset + 4 <= cmap.Length, "its character map is damaged");
        }
    }

    // The subtable the renderer chose (indexMap, from the start of the data).
    void CharacterSubtable(std::size_t indexMap) const
    {
        // indexMap and end are both counted from the start of the data; need checks that a given
        // number of bytes from the subtable's start stay inside the map.
        const TTableSpan cmap = Required("cmap", 4);
        const std::size_t end = cmap.Offset + cmap.Length;
        const std::string damaged = "its character map is damaged";
        const auto need = [&](std::size_t bytes) { Need(indexMap + bytes <= end, damaged); };
        need(4);
        // The subtable's format is its first two bytes; each case checks the length its own fields
        // claim.
        switch (ReadU16(FData, indexMap)) {
        case 0:
            // Format 0 holds its length at +2; at least 6 bytes, the length field's value when it
            // is larger.
            need(std::max<std::size_t>(6, ReadU16(FData, indexMap + 2)));
            return;
        case 6:
            need(10);
            // Format 6 has a 10-byte header with its entry count at +8, then 2 bytes per entry.
            need(10 + 2 * std::size_t{ReadU16(FData, indexMap + 8)});
            return;
        case 12:
        case 13:
            need(16);
            // Formats 12 and 13 have a 16-byte header with the group count at +12, then 12 bytes
            // per group.
            need(16 + 12 * std::size_t{ReadU32(FData, indexMap + 12)});
            return;
        case 4:
            CharacterSegments(indexMap, end, damaged);
            return;
        default:
            // Any other format is refused, so no lookup runs on a layout that is not checked here.
            Need(false, "its character map is of a kind the renderer does not read");
        }
    }

    // Format 4: the doubled segment count sits at +6. After the 14-byte header come the segment
    // ends, 2 padding bytes, then the starts, the deltas and the range offsets, 2 bytes per
    // segment each, so the whole needs 16 + 8 * segments bytes.
    void CharacterSegments(std::size_t indexMap, std::size_t end, const std::string& damaged) const
    {
        Need(indexMap + 14 <= end, damaged);
        const std::size_t segments = ReadU16(FData, indexMap + 6) / 2;
        Need(segments >= 1 && indexMap + 16 + 8 * segments <= end, damaged);
        // The binary search steps by the header's own fields; it must end inside the segments.
        std::size_t reach = ReadU16(FData, indexMap + 12) / 2 * 2;
        std::size_t range = ReadU16(FData, indexMap + 8) / 2;
        for (std::size_t k = ReadU16(FData, indexMap + 10); k > 0 && range > 0; --k) {
            range /= 2;
            reach += range * 2;
        }
        Need(reach / 2 < segments, damaged);
        // ends starts after the 14-byte header; starts skips the ends and the 2 padding bytes;
        // rangeOffsets skips the starts and the deltas.
        const std::size_t ends = indexMap + 14;
        const std::size_t starts = ends + 2 * segments + 2;
        const std::size_t rangeOffsets = starts + 4 * segments;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t first = ReadU16(FData, starts + 2 * i);
            const std::size_t last = ReadU16(FData, ends + 2 * i);
            const std::size_t offset = ReadU16(FData, rangeOffsets + 2 * i);
            // A zero range offset maps a segment without reading the glyph array, and a segment
            // whose start is past its end maps nothing. Otherwise the offset counts from its own
            // slot, and the segment's last character reads 2 bytes at offset + 2 * (last - first)
            // from there.
            if (offset != 0 && first <= last) {
                Need(rangeOffsets + 2 * i + offset + 2 * (last - first) + 2 <= end, damaged);
            }
        }
    }

    // A glyph's outline must lie inside its own bytes: the renderer walks its contour ends,
    // flags and coordinates, and the glyphs a composite glyph is made of, as the data says.
    void CheckGlyph(std::size_t glyf, const std::vector<std::size_t>& offsets, std::size_t g,
                    int depth) const
    {
        // Composite glyphs nest a few levels in real fonts; a deeper chain is a loop.
        Need(depth <= MaxCompositeDepth, "a composite glyph contains itself");
        // Equal neighbouring offsets mean a glyph without an outline, such as a space; nothing
        // more is read for it.
        const std::size_t begin = glyf + offsets[g];
        const std::size_t end = glyf + offsets[g + 1];
        if (begin == end) {
            return;
        }
        const std::string damaged = "glyph " + std::to_string(g) + " is damaged";
        // The glyph's 10-byte header starts with its signed contour count: positive for a simple
        // glyph, negative for a composite one. A zero count with bytes is not looked into further.
        Need(end - begin >= 10, damaged);
        const auto contours = static_cast<std::int16_t>(ReadU16(FData, begin));
        if (contours > 0) {
            CheckSimpleGlyph(begin, end, static_cast<std::size_t>(contours), damaged);
        } else if (contours < 0) {
            CheckCompositeGlyph(glyf, offsets, begin, end, depth, damaged);
        }
    }

    // Walks a simple glyph as the rasteriser does: contour end indices, the instruction length and
    // its bytes, the flag bytes with their repeats, then the coordinate bytes the flags call for.
    void CheckSimpleGlyph(std::size_t begin, std::size_t end, std::size_t contours,
                          const std::string& damaged) const
    {
        std::size_t at = begin + 10;
        Need(at + 2 * contours + 2 <= end, damaged);
        std::size_t points = 0;
        for (std::size_t c = 0; c < contours; ++c) {
            const std::size_t last = ReadU16(FData, at + 2 * c);
            // The end indices must rise strictly, and the last one plus one is the point count:
            // ends 3 and 7 give 8 points.
            Need(last + 1 > points, damaged);
            points = last + 1;
        }
        at += 2 * contours;
        const std::size_t instructions = ReadU16(FData, at);
        // The instructions are skipped unread; when their length runs past the glyph, the flag
        // loop's first check fails.
        at += 2 + instructions;
        std::vector<std::uint8_t> flags;
        while (flags.size() < points) {
            Need(at < end, damaged);
            const std::uint8_t flag = FData[at++];
            std::size_t repeat = 1;
            // Flag bit 8 adds a count byte, and the flag then stands for that many points more: a
            // count of 3 stands for 4 points. A last repeat that overshoots the point count is cut
            // by the resize below.
            if ((flag & 8) != 0) {
                Need(at < end, damaged);
                repeat += FData[at++];
            }
            flags.insert(flags.end(), repeat, flag);
        }
        flags.resize(points);
        std::size_t coordinates = 0;
        for (const std::uint8_t flag : flags) {
            // For x, bit 2 means one byte, else bit 16 means no byte, else two bytes; bits 4 and
            // 32 do the same for y. A flag of 0x06 needs 2 coordinate bytes, a flag of 0 needs 4.
            coordinates += (flag & 2) != 0 ? 1 : ((flag & 16) != 0 ? 0 : 2);
            coordinates += (flag & 4) != 0 ? 1 : ((flag & 32) != 0 ? 0 : 2);
        }
        Need(at + coordinates <= end, damaged);
        // The renderer looks one point ahead of a contour that starts off the curve; for the
        // last point that would be past its points.
        const std::size_t lastStart =
            contours == 1 ? 0 : std::size_t{ReadU16(FData, begin + 10 + 2 * (contours - 2))} + 1;
        Need(lastStart + 1 < points || (flags[points - 1] & 1) != 0, damaged);
    }

    // Each component record is 2 flag bytes and a 2-byte glyph number, then 4 argument bytes with
    // flag bit 1 or else 2, then 2, 4 or 8 more bytes under bits 8, 0x40 or 0x80. Bit 0x20 says
    // another record follows.
    void CheckCompositeGlyph(std::size_t glyf, const std::vector<std::size_t>& offsets,
                             std::size_t begin, std::size_t end, int depth,
                             const std::string& damaged) const
    {
        std::size_t at = begin + 10;
        for (bool more = true; more;) {
            Need(at + 4 <= end, damaged);
            const std::uint16_t flags = ReadU16(FData, at);
            const std::size_t component = ReadU16(FData, at + 2);
            at += 4 + ((flags & 1) != 0 ? 4 : 2);
            at += (flags & 8) != 0 ? 2 : (flags & 0x40) != 0 ? 4 : (flags & 0x80) != 0 ? 8 : 0;
            // The record must end inside the glyph, and the component must be a glyph number the
            // location table covers.
            Need(at <= end && component + 1 < offsets.size(), damaged);
            // A component that leads back to a glyph above it in the chain keeps going deeper,
            // until the depth check throws.
            CheckGlyph(glyf, offsets, component, depth + 1);
            more = (flags & 0x20) != 0;
        }
    }

    // Throws a short reason; the TOutlineFont constructor puts the file's name in front of it.
    static void Need(bool condition, const std::string& what)
    {
        if (!condition) {
            throw EFontImportError(what);
        }
    }

private:
    // A view of bytes the caller owns; the check reads through it only while it runs.
    std::span<const std::uint8_t> FData;
    // Tags in directory order, so Table gives the first of any repeated tag.
    std::vector<std::pair<std::uint32_t, TTableSpan>> FTables;
};

// Where the first font of the data starts: 0, or the first entry of a font collection.
std::size_t FirstFontStart(std::span<const std::uint8_t> data)
{
    // A collection keeps the first font's offset at byte 12; its bounds are checked when the
    // directory at that offset is read.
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
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((char32_t{text[0]} - 0xD800) << 10) + (char32_t{text[1]} - 0xDC00);
    }
    return std::nullopt;
}

} // namespace

// Maps coverage from 0 to 255 into four colour indices by bands: below 48 gives 0, 48 to 111 gives
// 3, 112 to 175 gives 2, 176 and above gives 1. A coverage of 128 gives 2.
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

// Info points into Data, so both sit behind one pointer; moving a TOutlineFont moves the pointer
// and leaves the bytes where Info expects them. Ascent and Descent are in font units.
struct TOutlineFont::TImpl {
    std::vector<std::uint8_t> Data;
    stbtt_fontinfo Info{};
    int Ascent = 0;
    int Descent = 0;

    // Font units to pixels, with the span from descender to ascender equal to pixelHeight.
    float Scale(int pixelHeight) const
    {
        return stbtt_ScaleForPixelHeight(&Info, static_cast<float>(pixelHeight));
    }
};

// A read failure is thrown again as an import error that names the file; the bytes then go through
// the constructor's checks.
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
    // The bytes move into TImpl first, so the span checked and the pointer the rasteriser keeps
    // both refer to storage that lives as long as the font.
    FImpl->Data = std::move(data);
    const std::span<const std::uint8_t> bytes = FImpl->Data;
    try {
        // The renderer keeps its offsets in int.
        TFontCheck::Need(bytes.size() < 0x40000000u, "it is too large");
        // The directory, the metrics, the outlines and the map records are checked before
        // stbtt_InitFont. The chosen subtable is checked only after it, because only InitFont sets
        // index_map.
        const std::size_t start = FirstFontStart(bytes);
        const TFontCheck check(bytes, start);
        check.Metrics();
        check.Outlines();
        check.CharacterMap();
        TFontCheck::Need(
            stbtt_InitFont(&FImpl->Info, FImpl->Data.data(), static_cast<int>(start)) != 0,
            "the renderer does not take it");
        check.CharacterSubtable(static_cast<std::size_t>(FImpl->Info.index_map));
    } catch (const EFontImportError& error) {
        throw EFontImportError("The font file \"" + name + "\" cannot be read: " + error.what());
    }
    int lineGap = 0;
    // The ascent and descent read here are the ones Scale divides by; a span of zero or below
    // gives no usable scale, so such a font is refused.
    stbtt_GetFontVMetrics(&FImpl->Info, &FImpl->Ascent, &FImpl->Descent, &lineGap);
    if (FImpl->Ascent - FImpl->Descent <= 0) {
        throw EFontImportError("The font file \"" + name +
                               "\" cannot be read: its ascender is not above its descender");
    }
}

// Defined here, where TImpl is complete, as the unique_ptr to it requires.
TOutlineFont::TOutlineFont(TOutlineFont&&) noexcept = default;
TOutlineFont& TOutlineFont::operator=(TOutlineFont&&) noexcept = default;
TOutlineFont::~TOutlineFont() = default;

bool TOutlineFont::HasCharacter(char32_t character) const
{
    // Nothing above 0x10FFFF is a Unicode code point.
    if (character > 0x10FFFF) {
        return false;
    }
    // A map may name glyphs the font does not have; their metrics would lie past the tables.
    const int glyph = stbtt_FindGlyphIndex(&FImpl->Info, static_cast<int>(character));
    // The lookup gives 0 for a character the map does not name, so 0 counts as absent.
    return glyph > 0 && glyph < FImpl->Info.numGlyphs;
}

int TOutlineFont::Baseline(int pixelHeight) const
{
    // Rows from the cell top down to the baseline: ascent 1600 and descent -400 at 20 pixels give
    // a scale of 0.01 and a baseline of 16.
    return static_cast<int>(
        std::lround(static_cast<float>(FImpl->Ascent) * FImpl->Scale(pixelHeight)));
}

// Gives a blank record when the character is absent or pixelHeight is not positive. Otherwise the
// width is the scaled advance, and the coverage bitmap is placed with its box's top at baseline +
// y0 and clipped to cellWidth columns and rows rows.
fontdata::TCharRecord TOutlineFont::Render(char32_t character, int pixelHeight, int baseline,
                                           int cellWidth, int rows) const
{
    fontdata::TCharRecord rec;
    if (!HasCharacter(character) || pixelHeight <= 0) {
        return rec;
    }
    // Keeps every column and row written within the record's pixel array.
    cellWidth = std::clamp(cellWidth, 0, fontdata::MaxGlyphSize);
    rows = std::clamp(rows, 0, fontdata::MaxGlyphSize);
    const stbtt_fontinfo* info = &FImpl->Info;
    const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(character));
    const float scale = FImpl->Scale(pixelHeight);

    int advance = 0;
    int leftBearing = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &leftBearing);
    // The font stores the advance unsigned; the rasteriser gives it as a signed 16-bit number.
    if (advance < 0) {
        // A stored advance of 65535 arrives as -1 and is restored to 65535.
        advance += 0x10000;
    }
    // Advance 1200 at scale 0.01 gives width 12, clamped to at most the cell width.
    rec.Width = static_cast<std::uint8_t>(std::clamp(
        static_cast<int>(std::lround(static_cast<float>(advance) * scale)), 0, cellWidth));

    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int width = x1 - x0;
    const int height = y1 - y0;
    // An empty box, as for a space, keeps the width computed above but leaves the pixels blank; a
    // box over four times the largest glyph size is not rasterised, which bounds the coverage
    // buffer.
    if (width <= 0 || height <= 0 || width > 4 * fontdata::MaxGlyphSize ||
        height > 4 * fontdata::MaxGlyphSize) {
        return rec;
    }
    std::vector<unsigned char> coverage(static_cast<std::size_t>(width * height));
    stbtt_MakeGlyphBitmap(info, coverage.data(), width, height, width, scale, scale, glyph);
    for (int y = 0; y < height; ++y) {
        // y0 is negative for ink above the baseline: with baseline 16 and y0 -14, the bitmap's
        // first row lands on row 2.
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

// Consecutive characters onto consecutive glyphs: firstGlyph 65 with 'a' to 'c' gives (65, 'a'),
// (66, 'b'), (67, 'c'). The c >= firstChar test ends the loop if ++c wraps past the largest
// char32_t value.
std::vector<TGlyphSource> RangeSources(std::size_t firstGlyph, char32_t firstChar,
                                       char32_t lastChar)
{
    std::vector<TGlyphSource> sources;
    for (char32_t c = firstChar; c <= lastChar && c >= firstChar; ++c) {
        sources.push_back({firstGlyph + (c - firstChar), c});
    }
    return sources;
}

// Glyphs 32 to 255 each get the character their byte has in code page 1252, skipping 127 and the
// bytes that map into 0x80 to 0x9F.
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

// Walks the coding table in its own order and keeps entries whose text is one printable character
// and whose bytes name a glyph. When several entries name one glyph, the first one wins.
std::vector<TGlyphSource> TableSources(const std::string& tableFileName)
{
    codingtable::TTable table;
    table.LoadTableFromFile(tableFileName, false);
    std::vector<TGlyphSource> sources;
    std::set<std::size_t> taken;
    for (const codingtable::TTableRecord& entry : table.Table) {
        const std::optional<char32_t> character = SingleCharacter(entry.Text);
        // A control (a line break, a tab) is no character a glyph draws.
        if (entry.Stop || !character || *character < 0x20 ||
            (*character >= 0x7F && *character < 0xA0)) {
            continue;
        }
        const std::optional<std::size_t> glyph = textlayout::GlyphOfCode(entry.Bytes);
        if (glyph && taken.insert(*glyph).second) {
            sources.push_back({*glyph, *character});
        }
    }
    return sources;
}

// The header's glyph height when it lies from 1 to the cell height, else the cell height: a height
// of 0 gives the cell height.
int ImportRows(const fontdata::TFontState& font)
{
    const int height = font.FontHeader.GlyphHeight;
    return height >= 1 && height <= font.CellHeight ? height : font.CellHeight;
}

// Each source lands in exactly one place: counted as out of range when the glyph number is past
// the font's glyphs, listed as missing when the outline font lacks the character, otherwise
// rendered. The records keep the order of the sources.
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
    const std::size_t drawn = import.Change.Records.size();
    // An import that draws nothing says so too, rather than end without a sign.
    const bool leftOut = !import.Missing.empty() || import.OutOfRange > 0 || drawn == 0;
    // All records go in one ApplyChange, so the import is one undo step; with no records the font
    // and its saved mark stay untouched.
    if (drawn > 0) {
        editor.ApplyChange(std::move(import.Change));
    }
    std::string text = common::Counted(std::int64_t(drawn), "glyph", "glyphs") + " imported.";
    if (!import.Missing.empty()) {
        // A few examples tell which characters the font lacks without a wall of text.
        std::string examples;
        // The first eight missing characters, as U+ with at least four hex digits, and "..." when
        // there are more.
        for (std::size_t i = 0; i < import.Missing.size() && i < 8; ++i) {
            examples +=
                common::Format(i == 0 ? "U+%.4x" : ", U+%.4x", {std::int64_t(import.Missing[i])});
        }
        if (import.Missing.size() > 8) {
            examples += ", ...";
        }
        const bool one = import.Missing.size() == 1;
        text += common::Format(
            " The font has no glyph for %s (%s); %s unchanged.",
            {common::Counted(std::int64_t(import.Missing.size()), "character", "characters"),
             examples, one ? "its glyph is" : "their glyphs are"});
    }
    if (import.OutOfRange > 0) {
        text += common::Format(
            " %s would go past the last glyph and %s left out.",
            {common::Counted(std::int64_t{import.OutOfRange}, "character", "characters"),
             import.OutOfRange == 1 ? "was" : "were"});
    }
    return {text, leftOut};
}

TImportOutcome ImportGlyphsFromFont(TEditor& editor, const TFontImportRequest& request)
{
    if (request.PixelHeight < 1 || request.PixelHeight > MaxImportPixelHeight) {
        throw EFontImportError("The pixel height must be from 1 to 128.");
    }
    const TOutlineFont outline = TOutlineFont::Load(request.FontFileName);
    std::vector<TGlyphSource> sources;
    switch (request.Mapping) {
    case TImportMapping::Range:
        // A reversed range is refused here with a message; RangeSources alone would give an empty
        // list.
        if (request.LastChar < request.FirstChar) {
            throw EFontImportError("The last character of the range comes before the first.");
        }
        sources = RangeSources(request.FirstGlyph, request.FirstChar, request.LastChar);
        break;
    case TImportMapping::Table:
        sources = TableSources(request.TableFileName);
        break;
    case TImportMapping::Cp1252:
        sources = Cp1252Sources();
        break;
    }
    // A baseline in the request overrides the one computed from the font's ascent.
    const int baseline = request.Baseline.value_or(outline.Baseline(request.PixelHeight));
    return ApplyFontImport(
        editor, ImportGlyphs(outline, sources, editor.State().Font, request.PixelHeight, baseline));
}

// Text that is one character stands for that character, so "7" gives U+0037, not 7. Otherwise the
// text is hexadecimal with an optional prefix: "U+1F600" gives 0x1F600, "41" gives 0x41. A bare
// "0x", trailing text or a value above 0x10FFFF gives nothing.
std::optional<char32_t> ParseCodePoint(const std::string& text)
{
    // One character stands for itself, so "A" is the letter, not the number ten.
    if (common::IsValidUtf8(text)) {
        if (const std::optional<char32_t> itself = SingleCharacter(common::Utf8ToUtf16(text))) {
            return itself;
        }
    }
    std::string_view digits = text;
    // At most one prefix is removed, the first that matches.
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

// The baseline is set only when the fields do not ask for the font's own, which otherwise comes
// from the ascent at import time. A range gives nothing when either end does not parse; the order
// of its ends is checked later, in ImportGlyphsFromFont.
std::optional<TFontImportRequest> ImportRequest(const TImportFields& fields)
{
    TFontImportRequest request;
    request.FontFileName = fields.FontFileName;
    request.PixelHeight = fields.PixelHeight;
    if (!fields.FontBaseline) {
        request.Baseline = fields.Baseline;
    }
    request.Mapping = fields.Mapping;
    switch (fields.Mapping) {
    case TImportMapping::Table:
        request.TableFileName = fields.TableFileName;
        break;
    case TImportMapping::Cp1252:
        break;
    case TImportMapping::Range: {
        const std::optional<char32_t> first = ParseCodePoint(fields.FirstChar);
        const std::optional<char32_t> last = ParseCodePoint(fields.LastChar);
        if (!first || !last) {
            return std::nullopt;
        }
        request.FirstGlyph = fields.FirstGlyph;
        request.FirstChar = *first;
        request.LastChar = *last;
        break;
    }
    }
    return request;
}

// An open dialog for outline font files; FileMustExist is set, and the filter alternates
// descriptions and patterns separated by "|".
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

// The same kind of open dialog, for the coding table a table mapping reads.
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
