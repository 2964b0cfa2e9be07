#include "fontdata/font_file.h"

#include "common/file_util.h"
#include "common/format.h"
#include "fontdata/byte_io.h"
#include "fontdata/errors.h"
#include "fontdata/glyph_match.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace fontdata {

namespace {

using byte_io::ReadU16;
using byte_io::ReadU32;

constexpr std::size_t GlyphCountLimit = 0xFFFF;

// Packs four pixels into one byte: keep the two low bits of each pixel byte, then shift the
// second, third and fourth pixel down beside the first. Done for eight pixels at once in the two
// halves of a 64-bit word.
std::uint64_t PackEightPixels(const std::uint8_t* q)
{
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, q, sizeof v);
    } else {
        for (int b = 7; b >= 0; --b) {
            v = (v << 8) | q[b];
        }
    }
    v &= 0x0303030303030303ULL;
    return v | (v >> 6) | (v >> 12) | (v >> 18);
}

void PackRows(const TCharRecord& rec, int rowCount, std::span<std::uint8_t> out)
{
    const int width = rec.PackedWidth;
    std::size_t pos = 0;
    for (int r = 0; r < rowCount; ++r) {
        const std::uint8_t* p = rec.Pixels[r];
        int k = 0;
        for (; k + 2 <= width; k += 2) {
            const std::uint64_t t = PackEightPixels(p + 4 * k);
            out[pos++] = static_cast<std::uint8_t>(t & 0xFF);
            out[pos++] = static_cast<std::uint8_t>((t >> 32) & 0xFF);
        }
        if (k < width) {
            // The last byte of an odd width: its pixels and the next four, which are still inside
            // the 64-byte row since a row packs at most 16 bytes.
            out[pos++] = static_cast<std::uint8_t>(PackEightPixels(p + 4 * k) & 0xFF);
        }
    }
}

void UnpackRows(TCharRecord& rec, int rowCount, std::span<const std::uint8_t> in)
{
    std::size_t pos = 0;
    for (int r = 0; r < rowCount; ++r) {
        std::uint8_t* p = rec.Pixels[r];
        for (int k = 0; k < rec.PackedWidth; ++k) {
            const std::uint8_t b = in[pos++];
            std::uint8_t* q = p + 4 * k;
            q[0] = b & 3;
            q[1] = (b >> 2) & 3;
            q[2] = (b >> 4) & 3;
            q[3] = static_cast<std::uint8_t>(b >> 6);
        }
    }
}

TFontHeader ReadHeader(std::span<const std::uint8_t> data)
{
    TFontHeader header;
    for (std::size_t i = 0; i < sizeof header.Prefix; ++i) {
        header.Prefix[i] = data[i];
    }
    header.GlyphHeight = data[8];
    header.Reserved = data[9];
    header.GlyphCount = ReadU16(data, 10);
    for (std::size_t n = 0; n < 128; ++n) {
        header.AsciiMap[n] = static_cast<std::int16_t>(ReadU16(data, 12 + 2 * n));
    }
    return header;
}

// Writes the header into the first 268 bytes of out.
void WriteHeader(std::span<std::uint8_t> out, const TFontHeader& header)
{
    std::copy(std::begin(header.Prefix), std::end(header.Prefix), out.begin());
    out[8] = header.GlyphHeight;
    out[9] = header.Reserved;
    out[10] = static_cast<std::uint8_t>(header.GlyphCount & 0xFF);
    out[11] = static_cast<std::uint8_t>(header.GlyphCount >> 8);
    for (std::size_t n = 0; n < 128; ++n) {
        const auto entry = static_cast<std::uint16_t>(header.AsciiMap[n]);
        out[12 + 2 * n] = static_cast<std::uint8_t>(entry & 0xFF);
        out[13 + 2 * n] = static_cast<std::uint8_t>(entry >> 8);
    }
}

[[noreturn]] void Refuse(const char* fmt, std::initializer_list<common::TFormatArg> args)
{
    throw EFontFileError(common::Format(fmt, args));
}

// Reads glyph index's block at offset into rec, checking it against the data area and the limits
// of a glyph record.
void ReadGlyphBlock(std::span<const std::uint8_t> data, std::uint64_t dataStart,
                    std::uint64_t offset, int glyphHeight, int index, TCharRecord& rec)
{
    if (offset < dataStart) {
        Refuse("Glyph %d: offset %d lies inside the header or offset table",
               {index, static_cast<std::int64_t>(offset)});
    }
    if (offset + 2 > data.size()) {
        Refuse("Glyph %d: offset %d lies past the end of the file",
               {index, static_cast<std::int64_t>(offset)});
    }
    rec.Width = data[offset];
    rec.PackedWidth = data[offset + 1];
    if (rec.Width > MaxGlyphSize) {
        Refuse("Glyph %d: width %d is above 64", {index, rec.Width});
    }
    if (rec.PackedWidth > MaxPackedWidth) {
        Refuse("Glyph %d: packed width %d is above 16", {index, rec.PackedWidth});
    }
    const std::uint64_t rowBytes = std::uint64_t{rec.PackedWidth} * std::uint64_t(glyphHeight);
    if (offset + 2 + rowBytes > data.size()) {
        Refuse("Glyph %d: block at %d runs past the end of the file",
               {index, static_cast<std::int64_t>(offset)});
    }
    UnpackRows(rec, glyphHeight, data.subspan(offset + 2, rowBytes));
}

} // namespace

int RoundUp(int value, int step, const TShowMessageProc& showMessage)
{
    if (step == 0) {
        if (showMessage) {
            showMessage(common::Format("Division by zero! (%d/%d)", {value, step}));
        }
        return value;
    }
    // Computed in 64 bits: INT_MIN % -1 and a multiple past INT_MAX must not be undefined.
    const std::int64_t rem = std::int64_t{value} % std::int64_t{step};
    if (rem <= 0) {
        return value;
    }
    return static_cast<int>(std::int64_t{value} - rem + std::llabs(step));
}

int PackCharRows(TCharRecord& rec, int rowCount, std::span<std::uint8_t> buffer, bool pack)
{
    if (rowCount < 0 || rowCount > MaxGlyphSize) {
        throw std::invalid_argument("PackCharRows: row count out of range");
    }
    if (rec.PackedWidth > MaxPackedWidth) {
        throw std::invalid_argument("PackCharRows: packed width above 16");
    }
    const int size = rowCount * rec.PackedWidth;
    if (buffer.size() < static_cast<std::size_t>(size)) {
        throw std::invalid_argument("PackCharRows: buffer too short");
    }
    if (pack) {
        PackRows(rec, rowCount, buffer);
    } else {
        UnpackRows(rec, rowCount, buffer);
    }
    return size;
}

TLoadedFont ParseFontFile(std::span<const std::uint8_t> data)
{
    if (data.size() < static_cast<std::size_t>(FontHeaderSize)) {
        Refuse("The file is shorter than the font header (%d bytes)",
               {static_cast<std::int64_t>(data.size())});
    }
    TLoadedFont font;
    font.FontHeader = ReadHeader(data);
    const int glyphHeight = font.FontHeader.GlyphHeight;
    const std::size_t count = font.FontHeader.GlyphCount;
    const std::uint64_t dataStart = FontHeaderSize + 4 * std::uint64_t{count};
    if (data.size() < dataStart) {
        Refuse("The file is shorter than its offset table of %s",
               {common::Counted(static_cast<std::int64_t>(count), "glyph", "glyphs")});
    }
    if (glyphHeight < 1 || glyphHeight > MaxGlyphSize) {
        Refuse("Glyph height %d is not 1 to 64", {glyphHeight});
    }
    font.Chars.assign(count, TCharRecord{});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t offset = ReadU32(data, FontHeaderSize + 4 * i);
        if (offset == 0) {
            font.Chars[i].Empty = 1;
        } else {
            ReadGlyphBlock(data, dataStart, offset, glyphHeight, static_cast<int>(i),
                           font.Chars[i]);
        }
    }
    font.CellSize = CellSizeForHeight(glyphHeight);
    return font;
}

void LoadFont(TFontState& state, std::span<const std::uint8_t> data)
{
    TLoadedFont font = ParseFontFile(data);
    // Nothing below can fail, so a refused file leaves every part of the state as it was.
    state.FontHeader = font.FontHeader;
    state.Chars = std::move(font.Chars);
    state.CellWidth = font.CellSize;
    state.CellHeight = font.CellSize;
}

void LoadFontFile(TFontState& state, const std::string& fileName)
{
    const std::string bytes = common::ReadFileBytes(fileName);
    LoadFont(state, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// True when state holds the header of a loaded font that fits its glyph set.
bool HasLoadedHeader(const TFontState& state)
{
    const TFontHeader& header = state.FontHeader;
    return header.GlyphHeight != 0 && header.GlyphCount == state.Chars.size();
}

TFontHeader HeaderForSave(const TFontState& state)
{
    TFontHeader header = state.FontHeader;
    if (HasLoadedHeader(state)) {
        return header;
    }
    // No font loaded yet: the zero header would save no glyph at all, so it takes the glyph set's
    // size and the cell height instead.
    if (state.Chars.size() > GlyphCountLimit) {
        Refuse("A font holds at most 65535 glyphs, not %d",
               {static_cast<std::int64_t>(state.Chars.size())});
    }
    header.GlyphCount = static_cast<std::uint16_t>(state.Chars.size());
    header.GlyphHeight = state.CellHeight;
    return header;
}

int SavedGlyphRows(const TFontState& state)
{
    return HasLoadedHeader(state) ? state.FontHeader.GlyphHeight : state.CellHeight;
}

common::TByteArray BuildFontFile(TFontState& state)
{
    const TFontHeader header = HeaderForSave(state);
    const std::size_t count = header.GlyphCount;
    const int glyphHeight = header.GlyphHeight;
    const std::size_t dataStart = FontHeaderSize + 4 * count;

    // Room for the largest possible file, so the buffer never moves; pages never written are
    // never touched. Each block is packed right after its glyph is matched, while its rows are
    // still in the cache.
    common::TByteArray out;
    out.reserve(dataStart + count * (2 + std::size_t(glyphHeight) * MaxPackedWidth));
    out.resize(dataStart, 0);
    WriteHeader(out, header);
    TGlyphMatcher matcher(state.Chars, glyphHeight);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t owner = matcher.Next();
        if (owner == NoBlock) {
            continue;
        }
        const std::size_t entry = FontHeaderSize + 4 * i;
        if (static_cast<std::size_t>(owner) != i) {
            // Copy the owner's offset, already written since owner < i.
            const std::size_t from = FontHeaderSize + 4 * static_cast<std::size_t>(owner);
            for (std::size_t b = 0; b < 4; ++b) {
                out[entry + b] = out[from + b];
            }
            continue;
        }
        TCharRecord& rec = state.Chars[i];
        const std::size_t pos = out.size();
        byte_io::PutU32(out, entry, static_cast<std::uint32_t>(pos));
        rec.PackedWidth = static_cast<std::uint8_t>(RoundUp(rec.Width, 4) / 4);
        out.resize(pos + 2 + std::size_t{rec.PackedWidth} * std::size_t(glyphHeight));
        out[pos] = rec.Width;
        out[pos + 1] = rec.PackedWidth;
        PackCharRows(rec, glyphHeight, std::span(out).subspan(pos + 2), true);
    }
    return out;
}

void SaveFontFile(TFontState& state, const std::string& fileName)
{
    const common::TByteArray bytes = BuildFontFile(state);
    common::WriteFileAtomic(
        fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace fontdata
