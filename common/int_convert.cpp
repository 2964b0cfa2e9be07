/*
 * Parses narrow text into a 32-bit integer in one left-to-right pass: blanks, an optional sign, an
 * optional hex prefix, then digits. StrToInt wraps StrToIntCode and turns any nonzero code into an
 * EConvertError.
 */
#include "common/int_convert.h"

#include "common/errors.h"

namespace common {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::int32_t StrToIntCode(const std::string& text, int& code)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // A lone '$', 'x' or 'X' marks hex, as does "0x"; a '0' followed by anything else is read as a
    // decimal digit.
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n) {
        // Deliberate: a text that stops right after a hex prefix reports one position further.
        code = static_cast<int>(n) + (hex ? 2 : 1);
        return 0;
    }
    std::uint64_t value = 0;
    const std::size_t firstDigit = i;
    for (; i < n; ++i) {
        int digit =
            hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) {
            break;
        }
        std::uint64_t next = value * (hex ? 16u : 10u) + static_cast<unsigned>(digit);
        // Hex may take any 32-bit pattern, so "$FFFFFFFF" is -1, and decimal reaches 2147483648
        // only after a minus sign. A digit that would pass the limit stops the scan as a bad
        // character does: "2147483648" gives code 10.
        std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
        if (next > limit) {
            break;
        }
        value = next;
    }
    // No digit read at all, as in " +q", reports the position where the digits should have
    // started.
    if (i < n || i == firstDigit) {
        code = static_cast<int>(i) + 1;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    code = 0;
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Negating the unsigned bits maps 2147483648 to INT32_MIN, and "-$1" becomes -1.
        bits = 0u - bits;
    }
    return static_cast<std::int32_t>(bits);
}

std::int32_t StrToInt(const std::string& text)
{
    int code = 0;
    std::int32_t value = StrToIntCode(text, code);
    if (code != 0) {
        throw EConvertError("'" + text + "' is not a valid integer value");
    }
    return value;
}

} // namespace common
