/*
 * Tests how TTable turns text into entries: LoadLines passes the text through a line list to
 * LoadTable, and each test checks the resulting Table entries (bytes, stop flag, text) and the
 * messages the fixture's callback recorded. An entry line is hex bytes, an optional "!" stop mark,
 * "=" and the text. Only ".format" and ".normal" act as directives, and in format mode the text
 * goes through CppToString's escape expansion. Bad lines are logged at level 2 and skipped, and a
 * lone trailing backslash is logged at level 3. Neither sets ErrorFlag, while LogError does.
 */
#include "codingtable/table.h"
#include "common/errors.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

namespace codingtable {
namespace {

using common::ECreateError;
using std::string_literals::operator""s;
using testing_support::TableTest;
using testing_support::TLogLine;

// One valid line and the single entry it must give: Bytes holds the hex pairs in order, Stop comes
// from a "!" before the first "=", and Text is everything after that "=", blanks included.
struct TEntryCase {
    const char* Name;
    UString Line;
    TByteArray Bytes;
    bool Stop;
    UString Text;
};

TEST_F(TableTest, ValidEntryLines)
{
    const TEntryCase cases[] = {
        {"plain", u"41=A", {0x41}, false, u"A"},
        {"trailing blank kept", u"41=A ", {0x41}, false, u"A "},
        {"leading blank kept", u"41= A", {0x41}, false, u" A"},
        {"equals as text", u"3D==", {0x3D}, false, u"="},
        {"more equals", u"3D=a=b", {0x3D}, false, u"a=b"},
        {"empty text", u"20=", {0x20}, false, u""},
        {"two bytes", u"8140=X", {0x81, 0x40}, false, u"X"},
        {"three bytes", u"0A8140=abc", {0x0A, 0x81, 0x40}, false, u"abc"},
        {"odd digit dropped", u"ABC=x", {0xAB}, false, u"x"},
        {"lower case", u"aBcd=y", {0xAB, 0xCD}, false, u"y"},
        {"stop", u"02!=end", {0x02}, true, u"end"},
        {"stop odd digit dropped", u"0AB!=s", {0x0A}, true, u"s"},
        {"normal mode keeps backslash", u"02!=\\0", {0x02}, true, u"\\0"},
        {"non-latin text", u"8140=\u6F22\u5B57", {0x81, 0x40}, false, u"\u6F22\u5B57"},
    };
    // Each LoadLines here replaces the table (append defaults to false), so every case can expect
    // exactly one entry at index 0.
    for (const TEntryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadLines(c.Line);
        ASSERT_EQ(Table.Table.size(), 1u);
        EXPECT_EQ(Table.Table[0].Bytes, c.Bytes);
        EXPECT_EQ(Table.Table[0].Stop, c.Stop);
        EXPECT_EQ(Table.Table[0].Text, c.Text);
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(TableTest, InvalidEntryLinesAreWarnedAndSkipped)
{
    // Each line has no complete byte, no "=", or some character other than a hex digit or a single
    // "!" before the "=", such as a blank, tab, ";" or "G".
    const char* const lines[] = {
        "4=A",   "=A",    "41",   " 41=A", "41 =A", "4 1=A", ";41=A",  "# comment",
        "4!1=A", "!41=A", "0!=x", "!=x",   "!!=x",  "G1=x",  "41\t=A", "41!!=A",
    };
    // The valid 41 and 42 lines around the bad ones show that a rejected line neither stops the
    // load nor drops its neighbours.
    UString text = u"41=A\n";
    for (const char* line : lines) {
        // The lines are plain ASCII, so widening each char one to one gives the same UString.
        text += UString(line, line + std::char_traits<char>::length(line)) + u"\n";
    }
    text += u"42=B\n";
    LoadLines(text);

    ASSERT_EQ(Table.Table.size(), 2u);
    EXPECT_EQ(Table.Table[0].Text, u"A");
    EXPECT_EQ(Table.Table[1].Text, u"B");
    std::vector<TLogLine> expected;
    for (const char* line : lines) {
        expected.push_back({"TGameText.LoadTable: Invalid table line: "s + line, 2});
    }
    EXPECT_EQ(Log, expected);
    EXPECT_FALSE(Table.ErrorFlag);
}

TEST_F(TableTest, InvalidLineIsLoggedAsUtf8)
{
    // The logged copy of the line is UTF-8, so the non-Latin character appears as its three-byte
    // UTF-8 form.
    LoadLines(u"\u6F22=x");
    EXPECT_EQ(Log, (std::vector<TLogLine>{
                       {"TGameText.LoadTable: Invalid table line: \xE6\xBC\xA2=x", 2}}));
}

TEST_F(TableTest, FormatModeExpandsEscapes)
{
    // Each directive sets the mode for the lines after it, and ".format on again" still counts
    // because what follows a blank after the directive word is ignored.
    LoadLines(u".format\n"
              u"02!=\\0\n"
              u"41=a\\nb\n"
              u".normal\n"
              u"42=a\\nb\n"
              u".format on again\n"
              u"43=\\t\n");
    ASSERT_EQ(Table.Table.size(), 4u);
    // A "\0" escape becomes a one-character string holding NUL, built with UString(1, ...) because
    // a literal would end at it.
    EXPECT_EQ(Table.Table[0].Text, UString(1, u'\0'));
    EXPECT_TRUE(Table.Table[0].Stop);
    EXPECT_EQ(Table.Table[1].Text, u"a\nb");
    EXPECT_EQ(Table.Table[2].Text, u"a\\nb");
    EXPECT_EQ(Table.Table[3].Text, u"\t");
}

TEST_F(TableTest, CppToStringEscapes)
{
    struct TCase {
        UString In;
        UString Out;
    };
    // Named escapes map to control characters, and any other escaped character stands for itself,
    // so "\x41" gives "x41" rather than a byte.
    const TCase cases[] = {
        {u"plain", u"plain"},
        {u"\\0", UString(1, u'\0')},
        {u"a\\\\b", u"a\\b"},
        {u"\\a\\e\\f\\n\\r\\t", u"\a\x1B\f\n\r\t"},
        {u"\\x41", u"x41"},
        {u"\\\"q\\\"", u"\"q\""},
        {u"\\q\\N\\1", u"qN1"},
        {u"\\\u6F22", u"\u6F22"},
        {u"", u""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.In));
        EXPECT_EQ(Table.CppToString(c.In), c.Out);
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(TableTest, LoneTrailingBackslashIsLoggedAndDropped)
{
    EXPECT_EQ(Table.CppToString(u"ab\\"), u"ab");
    // The first backslash pair gives one backslash, and the third backslash is the lone one that
    // is dropped and logged.
    EXPECT_EQ(Table.CppToString(u"\\\\\\"), u"\\");
    LoadLines(u".format\n41=x\\");
    ASSERT_EQ(Table.Table.size(), 1u);
    EXPECT_EQ(Table.Table[0].Text, u"x");
    EXPECT_EQ(Log, (std::vector<TLogLine>{
                       {"TTable.CppToString: Missing terminating character: ab\\", 3},
                       {"TTable.CppToString: Missing terminating character: \\\\\\", 3},
                       {"TTable.CppToString: Missing terminating character: x\\", 3},
                   }));
    EXPECT_FALSE(Table.ErrorFlag);
}

TEST_F(TableTest, UnknownDirectivesAreSilentComments)
{
    // Directives match case-sensitively and as whole words, so ".Format", ".formatting" and
    // ".NORMAL" are silently ignored and the 41 entry keeps "\n" literally. ".format\tx" counts,
    // since a tab also ends the word.
    LoadLines(u".\n"
              u". a comment\n"
              u".Format\n"
              u".formatting\n"
              u".NORMAL\n"
              u"41=\\n\n"
              u".format\tx\n"
              u"42=\\n\n");
    ASSERT_EQ(Table.Table.size(), 2u);
    EXPECT_EQ(Table.Table[0].Text, u"\\n");
    EXPECT_EQ(Table.Table[1].Text, u"\n");
    EXPECT_TRUE(Log.empty());
}

TEST_F(TableTest, AppendKeepsEntriesAndDuplicatesStayInOrder)
{
    // Without append a load clears earlier entries. With it, new entries go after them, and equal
    // byte keys are all kept in file order.
    LoadLines(u"41=A\n41=B\n");
    LoadLines(u"41=C\n", true);
    ASSERT_EQ(Table.Table.size(), 3u);
    EXPECT_EQ(Table.Table[0].Text, u"A");
    EXPECT_EQ(Table.Table[1].Text, u"B");
    EXPECT_EQ(Table.Table[2].Text, u"C");
    LoadLines(u"42=D\n");
    ASSERT_EQ(Table.Table.size(), 1u);
    EXPECT_EQ(Table.Table[0].Text, u"D");
}

TEST_F(TableTest, MissingListIsAnError)
{
    // A null list throws ECreateError after a level-3 message and leaves existing entries
    // untouched.
    Table.Table.push_back({u"A", {0x41}, false});
    EXPECT_THROW(Table.LoadTable(nullptr, false), ECreateError);
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"TGameText.LoadTable: List does not assigned!", 3}}));
    EXPECT_EQ(Table.Table.size(), 1u);
}

TEST_F(TableTest, LogHelpers)
{
    // LogFmt fills printf-style placeholders from the argument list and logs at the given level.
    // LogError logs at level 3 and sets ErrorFlag.
    Table.LogFmt("%s has %d entries", {std::string("t.tbl"), std::int64_t{3}}, 1);
    Table.LogError("Item prefix does not exist!");
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"t.tbl has 3 entries", 1},
                                          {"Item prefix does not exist!", 3}}));
    EXPECT_TRUE(Table.ErrorFlag);

    // With no log callback, the helpers and CppToString still work, and ErrorFlag is set even
    // though nothing is logged.
    TTable silent;
    silent.LogFmt("x", {}, 2);
    silent.LogError("y");
    EXPECT_TRUE(silent.ErrorFlag);
    EXPECT_EQ(silent.CppToString(u"z\\"), u"z");
}

TEST(TTable, NewTableIsEmpty)
{
    const TTable table;
    EXPECT_TRUE(table.FileName.empty());
    EXPECT_TRUE(table.Table.empty());
    EXPECT_TRUE(table.DefaultBytes.empty());
    EXPECT_TRUE(table.ByteMask.empty());
    EXPECT_TRUE(table.ByteFormat.empty());
    EXPECT_EQ(table.MaskWidth, 0);
    EXPECT_EQ(table.MaskKind, 0);
    EXPECT_FALSE(table.ErrorFlag);
    EXPECT_FALSE(table.LogProc);
}

} // namespace
} // namespace codingtable
