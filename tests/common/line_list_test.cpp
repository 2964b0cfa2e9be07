#include "common/line_list.h"

#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace common {
namespace {

using std::string_literals::operator""s;

using TLines = std::vector<std::u16string>;

// The lines as DecodeLfText gives them: each followed by LF.
std::u16string JoinedWithLf(const TLines& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines) {
        text += line;
        text += u'\n';
    }
    return text;
}

std::string Utf16LeWithMark(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// DecodeLfTextInPlace of bytes, held as ReadFileUnits holds a file's bytes.
std::u16string DecodedInPlace(const std::string& bytes)
{
    std::u16string units((bytes.size() + 1) / 2, u'\0');
    bytes.copy(reinterpret_cast<char*>(units.data()), bytes.size());
    return DecodeLfTextInPlace(std::move(units), bytes.size());
}

TEST(SplitLines, BreakRules)
{
    struct TCase {
        std::u16string Text;
        TLines Lines;
    };
    const TCase cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\nb", {u"a", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"a\r\r\nb", {u"a", u"", u"b"}},
        {u"a\u2028b", {u"a", u"b"}},
        {u"a\r\n", {u"a"}},
        {u"a\n\n", {u"a", u""}},
        {u"\r\n", {u""}},
        {u"\n\na", {u"", u"", u"a"}},
        {u"a\0b\nc"s, {u"a"}},
        {u"ab\n\0\nc"s, {u"ab"}},
        {u"\0a"s, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        EXPECT_EQ(SplitLines(std::u16string_view(c.Text)), c.Lines);
        EXPECT_EQ(DecodeLfText(Utf16LeWithMark(c.Text)), JoinedWithLf(c.Lines));
    }
}

TEST(TUnicodeLines, DetectsEncodingFromFirstBytes)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        TLines Lines;
    };
    const TCase cases[] = {
        {"utf16le",
         "\xFF\xFE"
         "A\0\xE9\0\r\0\n\0"
         "B\0"s,
         {u"A\u00E9", u"B"}},
        {"utf16be",
         "\xFE\xFF"
         "\0A\x6F\x22\0\n"s,
         {u"A\u6F22"}},
        {"utf16le odd byte dropped",
         "\xFF\xFE"
         "A\0B"s,
         {u"A"}},
        {"utf16le line separator",
         "\xFF\xFE"
         "a\0\x28\x20"
         "b\0"s,
         {u"a", u"b"}},
        {"utf8 bom",
         "\xEF\xBB\xBF"
         "\xC3\xA9\r\nx",
         {u"\u00E9", u"x"}},
        {"utf8 no bom", "\xE6\xBC\xA2=\xC3\xA9", {u"\u6F22=\u00E9"}},
        {"cp1252", "caf\xE9 \x80\x9F", {u"caf\u00E9 \u20AC\u0178"}},
        {"cp1252 undefined bytes kept", "\x81\x8D", {u"\u0081\u008D"}},
        {"bom only", "\xFF\xFE", {}},
        {"empty", "", {}},
        {"nul ends narrow text", "\xC3\xA9\nb\0\xFF\xFE"s, {u"\u00E9", u"b"}},
        {"nul ends utf16",
         "\xFF\xFE"
         "a\0\0\0b\0"s,
         {u"a"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TUnicodeLines list;
        list.LoadFromBytes(c.Bytes);
        EXPECT_EQ(list.Lines, c.Lines);
        EXPECT_EQ(DecodeLfText(c.Bytes), JoinedWithLf(c.Lines));
        EXPECT_EQ(DecodedInPlace(c.Bytes), JoinedWithLf(c.Lines));
    }
}

std::string Utf16Bytes(const std::u16string& text, bool bigEndian, bool mark)
{
    std::string bytes;
    if (mark) {
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    }
    for (const char16_t c : text) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>(c >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// DecodeLfText moves plain units four at a time and through a buffer of 2048 units, so each
// special unit (and a CR LF pair) is put at every offset of short texts and about the end of the
// buffer; the line list, which reads unit by unit, gives the expected text, and the decoding in
// place (which moves units behind the byte order mark) gives the same.
TEST(DecodeLfText, EqualsTheLineListForEveryPlaceOfABreak)
{
    const std::u16string specials[] = {
        u"\r\n",   u"\r",     u"\n",     u"\u2028", std::u16string(1, u'\0'),
        u"\r\r",   u"\n\r",   u"\t",     u"\x0C",   u"\x0E",
        u"\x2027", u"\x2029", u"\xFFFF", u"\x8000", u"\r\u2028\n",
    };
    // Lengths and the first offset tried: every offset of short texts, and the offsets about
    // the end of the first buffer in texts that reach past it.
    std::vector<std::pair<std::size_t, std::size_t>> placements;
    for (std::size_t length = 0; length <= 40; ++length) {
        placements.emplace_back(length, 0);
    }
    for (std::size_t length = 2044; length <= 2053; ++length) {
        placements.emplace_back(length, 2040);
    }
    for (const std::u16string& special : specials) {
        for (const auto& [length, first] : placements) {
            for (std::size_t at = first; at <= length; ++at) {
                // Plain units that differ, so that a unit moved to a wrong place shows.
                std::u16string text;
                for (std::size_t i = 0; i < length; ++i) {
                    text += static_cast<char16_t>(u'a' + i % 26);
                }
                text.insert(at, special);
                for (const bool bigEndian : {false, true}) {
                    for (const bool mark : {true, false}) {
                        const std::string bytes = Utf16Bytes(text, bigEndian, mark);
                        TUnicodeLines list;
                        list.LoadFromBytes(bytes);
                        const std::u16string decoded = DecodeLfText(bytes);
                        if (decoded != JoinedWithLf(list.Lines) ||
                            DecodedInPlace(bytes) != decoded) {
                            ADD_FAILURE()
                                << "special " << testing::PrintToString(special) << " at " << at
                                << " of " << length << (bigEndian ? " big" : " little") << " endian"
                                << (mark ? " with" : " without") << " a mark";
                            return;
                        }
                    }
                }
            }
        }
    }
}

// Texts crowded with breaks, CR LF pairs split across every place, and now and then a U+0000:
// the joining that takes blocks of units at once must drop exactly the LFs of CR LF pairs, carry
// a CR at a block's end into the next, and stop at the U+0000 wherever it lies.
TEST(DecodeLfText, EqualsTheLineListForTextsFullOfBreaks)
{
    const char16_t units[] = {u'a', u'b', u'\r', u'\n', u'\u2028', u'\t', u'\xFFFF', u'\x0D0A'};
    std::mt19937 random(20261217);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = random() % 300;
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += units[random() % std::size(units)];
        }
        if (round % 5 == 0 && length > 0) {
            text[random() % length] = u'\0';
        }
        const std::string bytes = Utf16Bytes(text, false, round % 2 == 0);
        TUnicodeLines list;
        list.LoadFromBytes(bytes);
        const std::u16string expected = JoinedWithLf(list.Lines);
        ASSERT_EQ(DecodeLfText(bytes), expected) << "round " << round;
        ASSERT_EQ(DecodedInPlace(bytes), expected) << "round " << round;
    }
}

TEST(DecodeLfText, OddByteAndEmptyInput)
{
    // A trailing odd byte is dropped; a text of nothing but a mark is empty.
    EXPECT_EQ(DecodeLfText("\xFF\xFE"
                           "a\0b"s),
              u"a\n");
    EXPECT_EQ(DecodeLfText("\xFF\xFE"), u"");
    EXPECT_EQ(DecodeLfText(""), u"");
    EXPECT_EQ(DecodeLfText("\xFF\xFE\0\0a\0"s), u"");
    EXPECT_EQ(DecodedInPlace("\xFF\xFE"
                             "a\0b"s),
              u"a\n");
    EXPECT_EQ(DecodedInPlace("\xFF\xFE"), u"");
    EXPECT_EQ(DecodedInPlace(""), u"");
}

TEST(TUnicodeLines, WritesUtf16LeWithBomAndCrLfAfterEveryLine)
{
    TUnicodeLines list;
    EXPECT_EQ(list.SaveToBytes(), "\xFF\xFE");
    list.Lines = {u"A\u6F22", u""};
    EXPECT_EQ(list.SaveToBytes(), "\xFF\xFE"
                                  "A\0\x22\x6F\r\0\n\0\r\0\n\0"s);
    EXPECT_EQ(list.Text(), u"A\u6F22\r\n\r\n");

    TUnicodeLines back;
    back.LoadFromBytes(list.SaveToBytes());
    EXPECT_EQ(back.Lines, list.Lines);

    back.SetText(u"x\ry\u2028");
    EXPECT_EQ(back.Lines, (TLines{u"x", u"y"}));
}

TEST(TNarrowLines, ReadsNoMarkAndWritesCrLf)
{
    TNarrowLines list;
    list.LoadFromBytes("\xEF\xBB\xBFitem\r\na\xE2\x80\xA8"
                       "b\rc\n\0d"s);
    EXPECT_EQ(list.Lines, (std::vector<std::string>{"\xEF\xBB\xBFitem",
                                                    "a\xE2\x80\xA8"
                                                    "b",
                                                    "c"}));
    list.Lines = {"x", ""};
    EXPECT_EQ(list.SaveToBytes(), "x\r\n\r\n");
    EXPECT_EQ(list.Text(), "x\r\n\r\n");
}

} // namespace
} // namespace common
