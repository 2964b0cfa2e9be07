#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

// A list of UTF-16 lines read from and written to text files. Reading recognises FF FE (UTF-16
// little-endian), FE FF (big-endian) and EF BB BF (UTF-8), and UTF-16 of either byte order
// without a mark when its first units show it (a zero byte beside a non-zero one in most of
// them); anything else is narrow text (UTF-8 when valid, else Windows-1252). Lines break at CR LF,
// a lone CR, a lone LF and U+2028; a break at the very end adds no empty line; U+0000 ends the
// text. Writing gives FF FE and UTF-16LE with CR LF after every line, the last one included.
class TUnicodeLines {
public:
    std::vector<std::u16string> Lines;

    // Throws EInOutError when the file cannot be read.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::string_view bytes);
    // Written through a temporary file and a rename; throws EInOutError.
    void SaveToFile(const std::string& fileName) const;
    std::string SaveToBytes() const;

    // The lines joined, each followed by CR LF.
    std::u16string Text() const;
    // Replaces the lines by text split with the reading rules.
    void SetText(std::u16string_view text);
};

// The same for narrow lines (the optimize data file): no byte order mark is read or written;
// lines break at CR LF, a lone CR and a lone LF; a NUL ends the text.
class TNarrowLines {
public:
    std::vector<std::string> Lines;

    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::string_view bytes);
    void SaveToFile(const std::string& fileName) const;
    std::string SaveToBytes() const;
    std::string Text() const;
    void SetText(std::string_view text);
};

// Splits text with the line list rules (U+2028 counts only for UTF-16).
std::vector<std::u16string> SplitLines(std::u16string_view text);
std::vector<std::string> SplitLines(std::string_view text);

// The text TUnicodeLines::LoadFromBytes reads from bytes, with every line followed by LF: its
// lines joined, without the cost of holding them one by one.
std::u16string DecodeLfText(std::string_view bytes);
// DecodeLfText of the first byteCount bytes that units holds, as they lie in its memory. Text in
// UTF-16 of the machine's byte order is decoded in that same memory, so that a big text is not
// held twice: a unit of capacity past byteCount spares the copy that closing its last line could
// cost.
std::u16string DecodeLfTextInPlace(std::u16string units, std::size_t byteCount);
// The text with every line break the lists know (CR LF, a lone CR, LF, U+2028) as one LF, as
// the text file's reader hands strings on.
std::u16string WithLfBreaks(std::u16string_view text);

// The bytes of units as they lie in memory.
inline std::string_view UnitBytes(std::u16string_view units)
{
    return {reinterpret_cast<const char*>(units.data()), 2 * units.size()};
}

} // namespace common
