#pragma once

#include "common/types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fontdata {

// The two-byte text code of glyph numbers from 128 up: 0x8000 | ((g << 2) & 0x1F00) | (g & 0x3F).
// Bits 11 to 15 of the glyph number are dropped.
std::uint16_t CharCode(std::uint16_t glyph);

// The glyph a two-byte text code stands for, undoing CharCode: glyph bits 6 to 10 from the first
// byte (0x80 to 0x9F), bits 0 to 5 from the second (0x00 to 0x3F). Any other pair is no code that
// CharCode makes and names no glyph.
std::optional<std::uint16_t> GlyphOfCharCode(std::uint8_t first, std::uint8_t second);

// The coding-table text for a character map (128 entries; only 32 to 127 are used): one line a
// mapped character in character order, "%.4x=%s" for glyphs from 128 up and "%.2x=%s" for the
// others, each ended by CR LF; single-byte text with no byte order mark. Entries of -1 give no
// line; a map without any entry gives empty text.
std::string ExportTableText(std::span<const std::int16_t, 128> asciiMap);

// Writes the table through a temporary file and a rename. Throws common::EInOutError.
void SaveTableFile(const std::string& fileName, std::span<const std::int16_t, 128> asciiMap);

} // namespace fontdata
