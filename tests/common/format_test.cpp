/*
 * Checks Format and FormatW, which fill a printf-like template from an argument list, against
 * whole expected strings, and checks that Counted picks the noun that fits the count.
 */
#include "common/format.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Format, Directives)
{
    struct TCase {
        const char* Fmt;
        std::initializer_list<TFormatArg> Args;
        const char* Expected;
    };
    // %x prints upper-case hex of the low 32 bits, so -2 gives FFFFFFFE. Precision pads with zeros
    // and width pads with spaces. %% yields one percent sign. An unknown or unfinished directive
    // is copied as written and takes no argument, and a directive with no argument left prints
    // nothing.
    const TCase cases[] = {
        {"%.2x", {std::int64_t{10}}, "0A"},
        {"%.4x", {std::int64_t{255}}, "00FF"},
        {"%.2x", {std::int64_t{0x1234}}, "1234"},
        {"%x", {std::int64_t{0xABCDEF}}, "ABCDEF"},
        {"%x", {std::int64_t{-1}}, "FFFFFFFF"},
        {"%.2x", {std::int64_t{-2}}, "FFFFFFFE"},
        {"%d", {std::int64_t{-5}}, "-5"},
        {"%d", {std::int64_t{-2147483648}}, "-2147483648"},
        {"%4d|%-", {std::int64_t{7}}, "   7|%-"},
        {"{%2.2x}", {std::int64_t{0xA}}, "{0A}"},
        {"[%d/%d] %s", {std::int64_t{1}, std::int64_t{20}, std::string("a.msg")}, "[1/20] a.msg"},
        {"100%%", {}, "100%"},
        {"%s and %s", {std::string("one")}, "one and "},
        {"%q%s", {std::string("x")}, "%qx"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fmt);
        EXPECT_EQ(Format(c.Fmt, c.Args), c.Expected);
    }
}

TEST(Format, WideTemplateWithNumbers)
{
    EXPECT_EQ(FormatW(u"{%2.2x}", {0x0A}), u"{0A}");
    EXPECT_EQ(FormatW(u"<%3.3d>", {5}), u"<005>");
    EXPECT_EQ(FormatW(u"%x", {255}), u"FF");
    EXPECT_EQ(FormatW(u"%%%x%%", {1}), u"%1%");
}

TEST(Format, CountsTakeTheNounThatFits)
{
    // Only a count of exactly 1 takes the singular noun; 0 and -1 take the plural.
    EXPECT_EQ(Counted(1, "string", "strings"), "1 string");
    EXPECT_EQ(Counted(0, "string", "strings"), "0 strings");
    EXPECT_EQ(Counted(21, "glyph", "glyphs"), "21 glyphs");
    EXPECT_EQ(Counted(-1, "glyph", "glyphs"), "-1 glyphs");
}

} // namespace
} // namespace common
