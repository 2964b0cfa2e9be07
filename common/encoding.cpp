/*
 * Converts text between UTF-16 and narrow byte strings: UTF-8 both ways, Windows-1252 with one
 * byte per character, and on Windows the system's ANSI code page. Narrow input is read as UTF-8
 * only when all of it is valid UTF-8, otherwise as ANSI on Windows or as Windows-1252 elsewhere,
 * while narrow output is always UTF-8. Bytes that are not valid UTF-8 become U+FFFD when read as
 * UTF-8, and unpaired surrogates become U+FFFD when written as UTF-8.
 */
#include "common/encoding.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace common {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the undefined ones keep their C1 value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when invalid.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t i, char32_t& cp)
{
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char b0 = at(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // The lead byte fixes the sequence length, its payload bits and the smallest code point that
    // length may carry. min rejects overlong forms: C0 80 builds 0, which is below 0x80.
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1Fu;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0Fu;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so nothing past the end is read.
    if (i + len > bytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = at(i + k);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        // Example: E4 B8 80 gives 4, then 0x138, then 0x4E00.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Values above U+10FFFF and surrogate code points are refused even when the bytes are well
    // formed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The remaining 20 bits are split 10 and 10. For U+1F600, 0xF600 gives D83D and DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        // One bad sequence anywhere makes the whole input invalid; empty input is valid.
        std::size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view bytes)
{
    std::u16string out;
    // Each byte yields at most one UTF-16 unit, because four-byte sequences give two units, so
    // this reserve covers the output.
    out.reserve(bytes.size());
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) {
            // Decoding resumes at the very next byte, so one broken sequence can give several
            // U+FFFD. For example, E2 82 41 gives two U+FFFD, then "A".
            out += u'\uFFFD';
            ++i;
        } else {
            AppendUtf16(out, cp);
            i += len;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Example: D83D DE00 combines to 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

char16_t Cp1252Char(unsigned char byte)
{
    // Every byte outside 0x80 to 0x9F is the code point of the same value.
    return (byte >= 0x80 && byte < 0xA0) ? Cp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

int Utf16ToCp1252Byte(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return ch;
    }
    // Other units are searched in the table, and -1 means the character has no Windows-1252 byte.
    for (int i = 0; i < 32; ++i) {
        if (Cp1252High[i] == ch) {
            return 0x80 + i;
        }
    }
    return -1;
}

std::u16string Cp1252ToUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        out += Cp1252Char(static_cast<unsigned char>(b));
    }
    return out;
}

#ifdef _WIN32
std::u16string AnsiToUtf16(std::string_view bytes)
{
    if (bytes.empty()) {
        return {};
    }
    // Refusing invalid sequences keeps a multi-byte code page from dropping bytes silently.
    const int size = static_cast<int>(bytes.size());
    const int units =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    // When the code page refuses the bytes or the call fails, they are read as Windows-1252, so
    // every byte still gives a character.
    if (units <= 0) {
        return Cp1252ToUtf16(bytes);
    }
    std::u16string text(static_cast<std::size_t>(units), u'\0');
    // The first call only measured; this one fills the buffer of that size.
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size,
                        reinterpret_cast<wchar_t*>(text.data()), units);
    return text;
}

std::string Utf16ToAnsi(std::u16string_view text)
{
    // A system that runs on UTF-8 takes every character, and allows no flags for it.
    if (GetACP() == CP_UTF8) {
        return Utf16ToUtf8(text);
    }
    std::string bytes;
    // One character at a time, so that a character outside the code page becomes one default
    // character even when it takes two UTF-16 units.
    for (std::size_t i = 0; i < text.size();) {
        const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 &&
                          text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data() + i);
        const int units = pair ? 2 : 1;
        i += static_cast<std::size_t>(units);
        char converted[8];
        BOOL lacked = FALSE;
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, units, converted,
                                             sizeof converted, nullptr, &lacked);
        // A lone unit the code page lacks already comes back as a default character. A pair is
        // replaced here so that it gives one default character.
        if (size <= 0 || (lacked && pair)) {
            // The code page's default character takes one byte, or two in a double-byte one.
            CPINFO info{};
            // '?' is written when the code page's details cannot be read or it names no default
            // character.
            if (GetCPInfo(CP_ACP, &info) == 0 || info.DefaultChar[0] == 0) {
                bytes += '?';
            } else {
                // Zero bytes of DefaultChar are skipped, so a single-byte default adds one byte.
                for (BYTE b : info.DefaultChar) {
                    if (b != 0) {
                        bytes += static_cast<char>(b);
                    }
                }
            }
        } else {
            bytes.append(converted, static_cast<std::size_t>(size));
        }
    }
    return bytes;
}
#endif

std::u16string NarrowToUtf16(std::string_view bytes)
{
    // ASCII alone is valid UTF-8, so such input reads the same on every path.
    if (IsValidUtf8(bytes)) {
        return Utf8ToUtf16(bytes);
    }
#ifdef _WIN32
    return AnsiToUtf16(bytes);
#else
    return Cp1252ToUtf16(bytes);
#endif
}

std::string Utf16ToNarrow(std::u16string_view text)
{
    // Narrow output is UTF-8 on every platform, even on Windows, where NarrowToUtf16 also accepts
    // ANSI.
    return Utf16ToUtf8(text);
}

} // namespace common
