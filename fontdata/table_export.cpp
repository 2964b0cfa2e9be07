/*
 * Converts between glyph numbers and two-byte text codes, and writes a character map as
 * coding-table text. ExportTableText builds that text, using CharCode for glyphs from 128 up, and
 * SaveTableFile stores it.
 */
#include "fontdata/table_export.h"

#include "common/file_util.h"
#include "common/format.h"

namespace fontdata {

std::uint16_t CharCode(std::uint16_t glyph)
{
    // Bits 6 to 10 of the glyph move up two places into the first byte. So glyph 0x1C5 gives
    // 0x8000 | 0x700 | 0x05 = 0x8705, and GlyphOfCharCode(0x87, 0x05) returns 0x1C5.
    return static_cast<std::uint16_t>(0x8000 | ((glyph << 2) & 0x1F00) | (glyph & 0x3F));
}

std::optional<std::uint16_t> GlyphOfCharCode(std::uint8_t first, std::uint8_t second)
{
    if (first < 0x80 || first > 0x9F || second > 0x3F) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(((first & 0x1F) << 6) | second);
}

std::string ExportTableText(std::span<const std::int16_t, 128> asciiMap)
{
    std::string text;
    for (int n = 32; n < 128; ++n) {
        const int v = asciiMap[static_cast<std::size_t>(n)];
        if (v == -1) {
            continue;
        }
        const std::string character(1, static_cast<char>(n));
        if (v >= 128) {
            text += common::Format("%.4x=%s", {CharCode(static_cast<std::uint16_t>(v)), character});
        } else {
            // Deliberate: other negative entries go through the two-digit form and print as
            // the eight digits of their 32-bit two's complement.
            text += common::Format("%.2x=%s", {v, character});
        }
        text += "\r\n";
    }
    return text;
}

void SaveTableFile(const std::string& fileName, std::span<const std::int16_t, 128> asciiMap)
{
    common::WriteFileAtomic(fileName, ExportTableText(asciiMap));
}

} // namespace fontdata
