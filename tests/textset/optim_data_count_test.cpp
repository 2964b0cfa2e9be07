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

// A header's count reserves nothing: an item's strings are made as its link lines and the text
// file's blocks are read, and the count is checked against them once the text is read. A header
// that claims millions of strings over a text of one ends in the error of a damaged text, having
// made no more strings than were read.
TEST_F(OptimDataCountTest, StringsAreMadeAsTheirLinesAreRead)
{
    common::TNarrowLines list;
    list.Lines = {"[@a.msg,4]", "1,a.msg,0", "[@huge.msg,16777215]", "2,a.msg,0"};
    const std::string text = "[@a.msg,4]\n\nX\n{E}\n\nY\n{E}\n\nZ\n{E}\n\n"
                             "[@huge.msg,16777215]\n\nH\n{E}\n\n";
    Set.LoadOptimDataFromList(list);
    ASSERT_EQ(Set.ItemCount(), 2);
    EXPECT_EQ(Set.Item(0).Count(), 2);
    EXPECT_EQ(Set.Item(1).Count(), 3);
    EXPECT_EQ(Set.SaveOptimDataToBytes(),
              "[@a.msg,4]\r\n1,a.msg,0\r\n\r\n[@huge.msg,16777215]\r\n2,a.msg,0\r\n\r\n");

    Set.RefuseDamagedText = true;
    EXPECT_EQ(ErrorOf([&] { Set.LoadTextFromBytes(text, true); }),
              "Damaged text file at line 14: huge.msg: the item holds 1 string, the optimize "
              "data expects 16777214");
    EXPECT_EQ(Texts(0), (std::vector<UString>{u"X", u"", u"Y", u"Z"}));
    EXPECT_LE(Set.Item(1).Messages.capacity(), 3u);

    // The lenient loader leaves the strings that no block gave empty.
    list.Lines.resize(2);
    Set.LoadOptimDataFromList(list);
    Set.RefuseDamagedText = false;
    Set.LoadTextFromBytes("[@a.msg,4]\n\nX\n{E}\n\n", true);
    EXPECT_EQ(Texts(0), (std::vector<UString>{u"X", u"", u"", u""}));
    EXPECT_TRUE(Set.Item(0).IsLinked(1));
}

// Under a budget (the text file's string blocks, as the build counts them) the headers' counts
// stand for strings that can come, so each item takes its room at once instead of growing into
// twice of it; a count the rest of the budget cannot give is refused before its item is made.
TEST_F(OptimDataCountTest, ABudgetBoundsWhatTheHeadersCount)
{
    common::TNarrowLines list;
    list.Lines = {"[@a.msg,4]", "1,a.msg,0", "[@b.msg,3]"};
    // a.msg needs 3 blocks and b.msg 3 more.
    Set.LoadOptimDataFromList(list, 6);
    ASSERT_EQ(Set.ItemCount(), 2);
    EXPECT_EQ(Set.Item(0).Count(), 2);
    EXPECT_EQ(Set.Item(0).Pending, 2);
    EXPECT_EQ(Set.Item(0).Messages.capacity(), 4u);
    EXPECT_EQ(Set.Item(1).Messages.capacity(), 3u);
    EXPECT_TRUE(Log.empty());

    EXPECT_EQ(ErrorOf([&] { Set.LoadOptimDataFromList(list, 5); }),
              "Optimize data: the header [@b.msg,3] counts more strings than the text file "
              "holds!");
    EXPECT_EQ(Set.ItemCount(), 1);
}

} // namespace
} // namespace textset::test
