/*
 * Checks the value and error code that StrToIntCode gives for decimal and hexadecimal texts, and
 * checks that StrToInt throws EConvertError quoting the text.
 */
#include "common/errors.h"
#include "common/int_convert.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(StrToIntCode, ValuesAndErrorPositions)
{
    struct TCase {
        const char* Text;
        std::int32_t Value;
        int Code;
    };
    // Code 0 means the whole text was read; otherwise the code is a 1-based position and the value
    // is what was built so far, so "12a" gives 12 and 3. Leading spaces are skipped but a tab is
    // not. "$", "x" and "0x" mark hex, whose digits wrap into 32 bits, so "$FFFFFFFF" is -1. On
    // overflow the digits before the one that overflowed are returned, so "2147483648" gives
    // 214748364 and 10.
    const TCase cases[] = {
        {"", 0, 1},
        {"+", 0, 2},
        {"-", 0, 2},
        {"  ", 0, 3},
        {"+1x", 1, 3},
        {"12", 12, 0},
        {"  12", 12, 0},
        {" 12 ", 12, 4},
        {"12a", 12, 3},
        {"\t1", 0, 1},
        {"abc", 0, 1},
        {"-12", -12, 0},
        {"+$1", 1, 0},
        {"$1F", 31, 0},
        {"$1f", 31, 0},
        {"x10", 16, 0},
        {"X10", 16, 0},
        {"0x10", 16, 0},
        {"0X10", 16, 0},
        {"-$10", -16, 0},
        {"$FFFFFFFF", -1, 0},
        {"-$FFFFFFFF", 1, 0},
        {"$", 0, 3},
        {"+$", 0, 4},
        {"-0x", 0, 5},
        {"$G", 0, 2},
        {"2147483647", 2147483647, 0},
        {"-2147483648", INT32_MIN, 0},
        {"2147483648", 214748364, 10},
        {"-2147483649", 214748364, 11},
        {"$100000000", 0x10000000, 10},
        {"0", 0, 0},
        {"007", 7, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Starting at -1, which no case expects, makes a call that leaves the code unset fail the
        // check.
        int code = -1;
        const std::int32_t value = StrToIntCode(c.Text, code);
        EXPECT_EQ(code, c.Code);
        EXPECT_EQ(value, c.Value);
    }
}

TEST(StrToInt, ThrowsConvertErrorNamingTheText)
{
    // A sign before the "$" prefix is accepted, giving -1.
    EXPECT_EQ(StrToInt("-$1"), -1);
    try {
        StrToInt("12x");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
        EXPECT_EQ(DescribeError(e), "EConvertError: '12x' is not a valid integer value");
    }
}

} // namespace
} // namespace common
