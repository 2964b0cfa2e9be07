#include "common/command_line.h"

#include <gtest/gtest.h>

namespace common {
namespace {

using Params = std::vector<std::u16string>;

TEST(CommandLine, QuotesHoldBlanksAndABackslashIsACharacter)
{
    const struct {
        std::u16string_view Line;
        Params Expected;
    } cases[] = {
        // The folder completed by the command prompt, quoted with its backslash.
        {u"scrivox.exe -e \"My Game\\\" \"My Game\\game.tbl\" t.txt",
         {u"scrivox.exe", u"-e", u"My Game\\", u"My Game\\game.tbl", u"t.txt"}},
        {u"\"C:\\Program Files\\scrivox.exe\"  a\tb ",
         {u"C:\\Program Files\\scrivox.exe", u"a", u"b"}},
        // An empty parameter stays: an empty folder is the current one.
        {u"scrivox.exe -e \"\" t.tbl", {u"scrivox.exe", u"-e", u"", u"t.tbl"}},
        {u"p a\"b c\"d", {u"p", u"ab cd"}},
        {u"p \"open to the end", {u"p", u"open to the end"}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.Line), c.Expected)
            << std::string(c.Line.begin(), c.Line.end());
    }
}

// The system's split holds, but where it put a quote mark into a parameter: no file's name holds
// one, so the line was meant the simple way.
TEST(CommandLine, TheSystemSplitHoldsUnlessItLeftAQuoteMarkInAParameter)
{
    const std::u16string_view line = u"s.exe -e \"My Game\\\" \"My Game\\g.tbl\" t.txt";
    // How the system reads \" : a quote mark inside the parameter.
    const Params systemSplit = {u"s.exe", u"-e", u"My Game\" My", u"Game\\g.tbl t.txt"};
    EXPECT_EQ(ProgramParams(line, systemSplit),
              (Params{u"-e", u"My Game\\", u"My Game\\g.tbl", u"t.txt"}));
    // A backslash doubled before a quote mark is one backslash to the system, which is kept.
    const Params plain = {u"s.exe", u"-e", u"My Game\\", u"t.txt"};
    EXPECT_EQ(ProgramParams(u"s.exe -e \"My Game\\\\\" t.txt", plain),
              (Params{u"-e", u"My Game\\", u"t.txt"}));
    EXPECT_EQ(ProgramParams(u"s.exe", {u"s.exe"}), Params{});
}

} // namespace
} // namespace common
