/*
 * Drives the console's two callbacks into a string stream: LogProc puts each message behind its
 * level's prefix, 0 to 3 giving LOG, HINT, WARNING and ERROR, and ProgressFunc counts a zero-based
 * index from one.
 */
#include "scrivox/console.h"

#include <gtest/gtest.h>
#include <sstream>

namespace scrivox::test {
namespace {

TEST(ConsoleTest, LogLinesCarryTheirLevelsPrefix)
{
    std::ostringstream out;
    TConsole console(out);
    common::TLogProc log = console.LogProc();
    log("a", 0);
    log("b", 1);
    log("c", 2);
    log("d", 3);
    EXPECT_EQ(out.str(), std::string("***LOG: a") + std::string(ConsoleLineEnd) + "***HINT: b" +
                             std::string(ConsoleLineEnd) + "***WARNING: c" +
                             std::string(ConsoleLineEnd) + "***ERROR: d" +
                             std::string(ConsoleLineEnd));
}

TEST(ConsoleTest, ProgressCountsFromOneAndNeverStops)
{
    std::ostringstream out;
    TConsole console(out);
    common::TProgressFunc progress = console.ProgressFunc();
    // Index 0 of 3 prints as [1/3]; false lets the caller go on, whatever the index.
    EXPECT_FALSE(progress(0, 3, "a.msg"));
    EXPECT_FALSE(progress(2, 3, "c d.msg"));
    EXPECT_EQ(out.str(), "[1/3] a.msg" + std::string(ConsoleLineEnd) + "[3/3] c d.msg" +
                             std::string(ConsoleLineEnd));
}

} // namespace
} // namespace scrivox::test
