/*
 * Builds the byte images of generated files: message files in the game's layout, and coding tables
 * as UTF-16LE or UTF-8 text with CR LF line ends.
 */
#include "tools/gamegen/message_writer.h"

#include "common/encoding.h"

#include <cstdint>
#include <stdexcept>

namespace gamegen {

namespace {

// Stores the low 32 bits of value little-endian at offset, which must already lie inside out.
void PutWord(std::string& out, std::size_t offset, std::uint64_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

std::string MessageFileBytes(const std::vector<std::string>& strings, std::string_view stop)
{
    const std::size_t count = strings.size();
    if (count > 0xFFFFFF) {
        throw std::length_error("too many strings for one message file");
    }
    std::string out(16 + 16 * count, '\0');
    out.replace(4, 4, "TEXT");
    // The low byte holds 4 (words per entry) and the upper 24 bits hold count, hence the 0xFFFFFF
    // limit.
    PutWord(out, 8, 4u | static_cast<std::uint64_t>(count) << 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 16 + 16 * i;
        // Words 0 and 2 point at the empty string, and words 1 and 3 at the text. For one string
        // "ab" with a one-byte stop: words 0 and 2 hold 32, words 1 and 3 hold 33, and the size
        // written last is 36.
        PutWord(out, entry, out.size());
        PutWord(out, entry + 8, out.size());
        out += stop;
        PutWord(out, entry + 4, out.size());
        PutWord(out, entry + 12, out.size());
        out += strings[i];
        out += stop;
    }
    PutWord(out, 12, out.size());
    return out;
}

std::string Utf16TableFile(const std::vector<std::string>& utf8Lines)
{
    std::string out = "\xFF\xFE";
    for (const std::string& line : utf8Lines) {
        for (char16_t c : common::Utf8ToUtf16(line + "\r\n")) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
    }
    return out;
}

std::string Utf8TableFile(const std::vector<std::string>& utf8Lines)
{
    std::string out;
    for (const std::string& line : utf8Lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace gamegen
