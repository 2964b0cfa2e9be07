#include "text_set_fixture.h"
#include "textset/message_file.h"

namespace textset::test {
namespace {

class OptimDataCountTest : public TextSetTest {};

// A header of a few bytes could ask for up to two billion strings, which the loader made at once,
// before anything else was read: gigabytes, or a failed allocation. A count past what a message
// file can hold is refused like a negative one.
TEST_F(OptimDataCountTest, CountsPastAMessageFileAreRefused)
{
    common::TNarrowLines list;
    list.Lines = {
        "[@huge.msg,2147483647]", "0,a.msg,0", "[@over.msg,16777216]", "[@a.msg,2]", "1,a.msg,0",
        "[@hex.msg,$FFFFFFF]"};
    Set.LoadOptimDataFromList(list);
    const std::vector<TLogLine> expected = {
        {"Invalid strings count in line [@huge.msg,2147483647]!", 3},
        {"No item for link line 0,a.msg,0!", 3},
        {"Invalid strings count in line [@over.msg,16777216]!", 3},
        {"Invalid strings count in line [@hex.msg,$FFFFFFF]!", 3},
    };
    EXPECT_EQ(Log, expected);
    ASSERT_EQ(Set.ItemCount(), 1);
    EXPECT_EQ(Set.Item(0).Name, "a.msg");
    EXPECT_EQ(Set.Item(0).Count(), 2);
    EXPECT_TRUE(Set.Item(0).IsLinked(1));
    static_assert(MaxMessageEntries == 16777215);
}

} // namespace
} // namespace textset::test
