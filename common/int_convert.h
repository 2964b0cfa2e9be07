#pragma once

#include <cstdint>
#include <string>

namespace common {

// Converts narrow text to a signed 32-bit integer: leading blanks, an optional sign, then decimal
// digits or hex digits after "$", "x", "X", "0x" or "0X"; nothing may follow. code is 0 on
// success, else the 1-based position of the first character that breaks the rules (the end of
// the text counts as one; a text ending right after a hex prefix gives one more), and the result
// is then what the digits before it make, without the sign.
std::int32_t StrToIntCode(const std::string& text, int& code);

// The checked form: throws EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

} // namespace common
