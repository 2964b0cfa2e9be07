/*
 * ECreateError formats its message, sends it through the given callback at ErrorLevel when built,
 * and keeps the text for LoggedText, while DescribeError names only its class. For other errors
 * DescribeError gives the class name, a colon and the message, and std::bad_alloc is reported as
 * EOutOfMemory.
 */
#include "common/errors.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace common {
namespace {

TEST(ECreateError, LogsFormattedMessageAtErrorLevelAndCarriesNoText)
{
    std::vector<std::pair<std::string, std::uint8_t>> log;
    TLogProc logProc = [&log](const std::string& msg, std::uint8_t level) {
        log.emplace_back(msg, level);
    };
    const ECreateError error("Items out of bounds! (%d/%d)", {std::int64_t{5}, std::int64_t{3}},
                             logProc);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "Items out of bounds! (5/3)");
    EXPECT_EQ(log[0].second, ErrorLevel);
    EXPECT_EQ(error.LoggedText(), "Items out of bounds! (5/3)");
    EXPECT_EQ(DescribeError(error), "ECreateError");
}

TEST(ECreateError, WithoutLogProcStillKeepsText)
{
    // A default-constructed TLogProc is empty, so nothing is logged, yet the text is still kept.
    const ECreateError error("FindItem: Not found!", TLogProc());
    EXPECT_EQ(error.LoggedText(), "FindItem: Not found!");
}

TEST(DescribeError, NamesClassAndMessage)
{
    EXPECT_EQ(DescribeError(EInOutError("cannot open \"a.msg\": No such file or directory")),
              "EInOutError: cannot open \"a.msg\": No such file or directory");
    EXPECT_EQ(DescribeError(std::bad_alloc()), "EOutOfMemory: Out of memory");
}

} // namespace
} // namespace common
