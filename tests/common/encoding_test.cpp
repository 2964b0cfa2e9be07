#include "common/encoding.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace common {
namespace {

// The code page's characters for 0x80 to 0x9F, written out from the published mapping, byte by
// byte. The five bytes the code page leaves undefined keep their C1 control value. Every other
// byte is the character of the same number.
struct TCp1252High {
    unsigned char Byte;
    char16_t Char;
};
constexpr TCp1252High Cp1252Known[] = {
    {0x80, 0x20AC}, // euro sign
    {0x81, 0x0081}, // undefined
    {0x82, 0x201A}, // single low-9 quotation mark
    {0x83, 0x0192}, // f with hook
    {0x84, 0x201E}, // double low-9 quotation mark
    {0x85, 0x2026}, // horizontal ellipsis
    {0x86, 0x2020}, // dagger
    {0x87, 0x2021}, // double dagger
    {0x88, 0x02C6}, // modifier circumflex
    {0x89, 0x2030}, // per mille sign
    {0x8A, 0x0160}, // S with caron
    {0x8B, 0x2039}, // single left-pointing angle quotation mark
    {0x8C, 0x0152}, // ligature OE
    {0x8D, 0x008D}, // undefined
    {0x8E, 0x017D}, // Z with caron
    {0x8F, 0x008F}, // undefined
    {0x90, 0x0090}, // undefined
    {0x91, 0x2018}, // left single quotation mark
    {0x92, 0x2019}, // right single quotation mark
    {0x93, 0x201C}, // left double quotation mark
    {0x94, 0x201D}, // right double quotation mark
    {0x95, 0x2022}, // bullet
    {0x96, 0x2013}, // en dash
    {0x97, 0x2014}, // em dash
    {0x98, 0x02DC}, // small tilde
    {0x99, 0x2122}, // trade mark sign
    {0x9A, 0x0161}, // s with caron
    {0x9B, 0x203A}, // single right-pointing angle quotation mark
    {0x9C, 0x0153}, // ligature oe
    {0x9D, 0x009D}, // undefined
    {0x9E, 0x017E}, // z with caron
    {0x9F, 0x0178}, // Y with diaeresis
};

std::array<char16_t, 256> KnownCp1252Chars()
{
    std::array<char16_t, 256> chars{};
    for (std::size_t b = 0; b < chars.size(); ++b) {
        chars[b] = static_cast<char16_t>(b);
    }
    for (const TCp1252High& known : Cp1252Known) {
        chars[known.Byte] = known.Char;
    }
    return chars;
}

TEST(Encoding, EveryCp1252ByteDecodesToItsKnownCharacter)
{
    const std::array<char16_t, 256> known = KnownCp1252Chars();
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        allBytes += static_cast<char>(b);
        EXPECT_EQ(Cp1252Char(static_cast<unsigned char>(b)), known[static_cast<std::size_t>(b)]);
        EXPECT_EQ(Utf16ToCp1252Byte(known[static_cast<std::size_t>(b)]), b);
    }
    EXPECT_EQ(Cp1252ToUtf16(allBytes), std::u16string(known.begin(), known.end()));
}

TEST(Encoding, OnlyTheCodePagesCharactersHaveACp1252Byte)
{
    const std::array<char16_t, 256> known = KnownCp1252Chars();
    std::array<bool, 65536> inCodePage{};
    for (char16_t ch : known) {
        inCodePage[ch] = true;
    }
    for (std::uint32_t unit = 0; unit < 65536; ++unit) {
        const auto ch = static_cast<char16_t>(unit);
        const int byte = Utf16ToCp1252Byte(ch);
        if (inCodePage[unit]) {
            ASSERT_GE(byte, 0) << unit;
            EXPECT_EQ(known[static_cast<std::size_t>(byte)], ch) << unit;
        } else {
            EXPECT_EQ(byte, -1) << unit;
        }
    }
}

struct TUtf8Case {
    const char* Name;
    std::string_view Bytes;
    bool Valid;
    // What Utf8ToUtf16 makes of the bytes: the characters when valid, otherwise U+FFFD for each
    // byte that starts no valid sequence, with every valid character around them kept.
    std::u16string_view Text;
};

using namespace std::string_view_literals;

const TUtf8Case Utf8Cases[] = {
    {"empty", ""sv, true, u""},
    {"ASCII with NUL", "A\0z"sv, true, u"A\0z"sv},
    {"lowest two-byte", "\xC2\x80"sv, true, u"\u0080"},
    {"e acute", "\xC3\xA9"sv, true, u"\u00E9"},
    {"highest two-byte", "\xDF\xBF"sv, true, u"\u07FF"},
    {"lowest three-byte", "\xE0\xA0\x80"sv, true, u"\u0800"},
    {"euro sign", "\xE2\x82\xAC"sv, true, u"\u20AC"},
    {"last before the surrogates", "\xED\x9F\xBF"sv, true, u"\uD7FF"},
    {"first after the surrogates", "\xEE\x80\x80"sv, true, u"\uE000"},
    {"highest three-byte", "\xEF\xBF\xBF"sv, true, u"\uFFFF"},
    {"lowest four-byte", "\xF0\x90\x80\x80"sv, true, u"\U00010000"},
    {"emoji", "\xF0\x9F\x98\x80"sv, true, u"\U0001F600"},
    {"highest code point", "\xF4\x8F\xBF\xBF"sv, true, u"\U0010FFFF"},

    {"overlong NUL", "\xC0\x80"sv, false, u"\uFFFD\uFFFD"},
    {"overlong two-byte", "\xC1\xBF"sv, false, u"\uFFFD\uFFFD"},
    {"overlong three-byte", "\xE0\x9F\xBF"sv, false, u"\uFFFD\uFFFD\uFFFD"},
    {"overlong three-byte slash", "\xE0\x80\xAF"sv, false, u"\uFFFD\uFFFD\uFFFD"},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF"sv, false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"high surrogate", "\xED\xA0\x80"sv, false, u"\uFFFD\uFFFD\uFFFD"},
    {"low surrogate", "\xED\xBF\xBF"sv, false, u"\uFFFD\uFFFD\uFFFD"},
    {"surrogate pair encoded apart", "\xED\xA0\xBD\xED\xB8\x80"sv, false,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"just above U+10FFFF", "\xF4\x90\x80\x80"sv, false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead byte F5", "\xF5\x80\x80\x80"sv, false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"five-byte form", "\xF8\x88\x80\x80\x80"sv, false, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"byte FE", "\xFE"sv, false, u"\uFFFD"},
    {"byte FF", "\xFF"sv, false, u"\uFFFD"},
    {"lone continuation byte", "a\x80z"sv, false, u"a\uFFFDz"},
    {"truncated two-byte at the end", "a\xC3"sv, false, u"a\uFFFD"},
    {"truncated three-byte at the end", "\xE2\x82"sv, false, u"\uFFFD\uFFFD"},
    {"truncated four-byte at the end", "\xF0\x9F\x98"sv, false, u"\uFFFD\uFFFD\uFFFD"},
    {"truncated three-byte before ASCII", "\xE2\x82z"sv, false, u"\uFFFD\uFFFDz"},
    {"truncated two-byte before a valid one", "\xC3\xC3\xA9"sv, false, u"\uFFFD\u00E9"},
    {"Windows-1252 text", "caf\xE9"sv, false, u"caf\uFFFD"},
};

TEST(Encoding, Utf8Validity)
{
    for (const TUtf8Case& c : Utf8Cases) {
        SCOPED_TRACE(c.Name);
        // Continuation bytes just past the end, so that a reader that looks beyond it completes
        // a truncated sequence and the case fails.
        const std::string padded = std::string(c.Bytes) + "\x80\x80\x80";
        const std::string_view bytes(padded.data(), c.Bytes.size());
        EXPECT_EQ(IsValidUtf8(bytes), c.Valid);
        EXPECT_EQ(Utf8ToUtf16(bytes), c.Text);
        if (c.Valid) {
            EXPECT_EQ(Utf16ToUtf8(c.Text), c.Bytes);
            EXPECT_EQ(NarrowToUtf16(bytes), c.Text);
        } else {
#ifndef _WIN32
            // Narrow text that is not UTF-8 is read as Windows-1252, byte for byte (Windows
            // reads it in the system's code page instead).
            EXPECT_EQ(NarrowToUtf16(bytes), Cp1252ToUtf16(c.Bytes));
#endif
        }
    }
}

// The UTF-16 form of a code point, built here rather than by the code under test.
std::u16string Utf16Of(char32_t cp)
{
    if (cp < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(cp));
    }
    const char32_t offset = cp - 0x10000;
    return {static_cast<char16_t>(0xD800 + (offset >> 10)),
            static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

TEST(Encoding, CodePointsRoundTripThroughUtf8)
{
    // Every character of the basic plane; above it, a stride through the planes with the last
    // code point of each, so that the lengths and bit fields of four-byte forms are all met.
    std::vector<char32_t> codePoints;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (cp < 0xD800 || cp > 0xDFFF) {
            codePoints.push_back(cp);
        }
    }
    for (char32_t cp = 0x10000; cp <= 0x10FFFF; cp += 97) {
        codePoints.push_back(cp);
    }
    for (char32_t plane = 1; plane <= 0x10; ++plane) {
        codePoints.push_back(plane << 16 | 0xFFFF);
    }
    for (char32_t cp : codePoints) {
        const std::u16string text = Utf16Of(cp);
        const std::string bytes = Utf16ToUtf8(text);
        const std::size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        ASSERT_EQ(bytes.size(), length) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_TRUE(IsValidUtf8(bytes)) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_EQ(Utf8ToUtf16(bytes), text) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(Encoding, LoneSurrogatesBecomeReplacementCharacters)
{
    const struct {
        std::u16string_view Text;
        std::string_view Utf8;
    } cases[] = {
        {u"\xD800", "\xEF\xBF\xBD"},
        {u"\xDFFF", "\xEF\xBF\xBD"},
        {u"a\xD83D", "a\xEF\xBF\xBD"},
        {u"\xD83Dz", "\xEF\xBF\xBDz"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.Text)));
        EXPECT_EQ(Utf16ToUtf8(c.Text), c.Utf8);
    }
}

} // namespace
} // namespace common
