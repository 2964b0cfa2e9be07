#pragma once

#include <string>
#include <string_view>

namespace common {

// True when bytes form valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 to UTF-16; invalid sequences become U+FFFD. Callers that must lose nothing check
// IsValidUtf8 first and fall back to Windows-1252.
std::u16string Utf8ToUtf16(std::string_view bytes);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Windows-1252 to UTF-16. Every byte maps to a character; the five bytes the code page leaves
// undefined map to the C1 control of the same value, so nothing is dropped.
std::u16string Cp1252ToUtf16(std::string_view bytes);

// The character of one Windows-1252 byte.
char16_t Cp1252Char(unsigned char byte);

// The Windows-1252 byte of a character, or -1 when the code page has none.
int Utf16ToCp1252Byte(char16_t ch);

#ifdef _WIN32
// The system's ANSI code page to UTF-16. Bytes the code page cannot decode (a cut double-byte
// character) fall back to Windows-1252 as a whole, so nothing is dropped.
std::u16string AnsiToUtf16(std::string_view bytes);
// UTF-16 to the system's ANSI code page; characters it lacks become its default character.
std::string Utf16ToAnsi(std::u16string_view text);
#endif

// Narrow text (file names, item names, table and text files without a byte order mark) as
// UTF-16: UTF-8 when the bytes are valid UTF-8, else the system's ANSI code page on Windows and
// Windows-1252 elsewhere.
std::u16string NarrowToUtf16(std::string_view bytes);

// UTF-16 back to narrow text: UTF-8.
std::string Utf16ToNarrow(std::u16string_view text);

} // namespace common
