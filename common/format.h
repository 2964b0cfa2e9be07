#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

namespace common {

// One argument of Format: an integer for "%d" and "%x", a string for "%s".
using TFormatArg = std::variant<std::int64_t, std::string>;

// Formats fmt with "%s", "%d", "%x" (upper-case hex digits) and "%%". A directive may carry a
// width and a precision ("%2.2x", "%.4x"); the precision pads numbers with leading zeros, the
// width pads with blanks on the left. A negative number under "%x" prints its 32-bit two's
// complement. A directive without an argument of the right kind is left out.
std::string Format(const std::string& fmt, std::initializer_list<TFormatArg> args);

// A count with its noun: "1 string", "2 strings".
std::string Counted(std::int64_t count, const char* singular, const char* plural);

// The same over UTF-16 text: the template and "%s" arguments are UTF-16.
std::u16string FormatW(const std::u16string& fmt, std::initializer_list<std::int64_t> args);

} // namespace common
