#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gamegen {

// The bytes of a message file in the game's own layout: a 16-byte header ("TEXT", four words
// per entry, the entry count, the file size), one entry of four words per string, then for every
// entry an empty first string (the stop bytes alone) and its text string. strings hold the
// encoded texts without their stop bytes.
std::string MessageFileBytes(const std::vector<std::string>& strings, std::string_view stop);

// Table lines as a UTF-16LE file with a byte order mark and CR LF line ends.
std::string Utf16TableFile(const std::vector<std::string>& utf8Lines);
// Table lines as UTF-8 without a byte order mark, CR LF line ends.
std::string Utf8TableFile(const std::vector<std::string>& utf8Lines);

} // namespace gamegen
