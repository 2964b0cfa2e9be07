/*
 * Checks how the text set finds items by name or by a "#" index, resolves linked strings, grows an
 * item's shared text block, and reports bad indexes and structure. Each test fills the set through
 * the TextSetTest fixture and compares either the returned value or the exact message that ErrorOf
 * or Log catches, so the wording of every message is part of what these tests hold fixed.
 */
#include "text_set_fixture.h"

namespace textset::test {
namespace {

using GameTextSetTest = TextSetTest;

// Four items, so valid indexes run 0 to 3; the last one is named "#0" to show that a name starting
// with "#" is read as an index, never looked up as a name.
TEST_F(GameTextSetTest, FindItemByNameAndByIndex)
{
    AddItem("a.msg", {});
    AddItem("b.msg", {});
    AddItem("a.msg", {});
    AddItem("#0", {});

    struct Case {
        std::string Name;
        int Index;
        std::string Error;
    };
    // The conversion's error shows the digits with a "+" put before them; "$" marks hex, so
    // "#$FFFFFFFF" wraps to -1 and fails as an index, while "#-1" fails the conversion itself.
    // Names match case for case, so "B.MSG" is not found.
    const Case cases[] = {
        {"b.msg", 1, ""},
        {"a.msg", 0, ""}, // the first of two items of that name
        {"#1", 1, ""},
        {"#$1", 1, ""},
        {"#0", 0, ""}, // never the item named "#0"
        {"#0x3", 3, ""},
        {"#4", -1, "FindItem: Invalid index: 4"},
        {"#$FFFFFFFF", -1, "FindItem: Invalid index: -1"},
        {"#-1", -1, "FindItem: Can not convert String to Integer! (String: +-1, Code: 2)"},
        {"#1x", -1, "FindItem: Can not convert String to Integer! (String: +1x, Code: 3)"},
        {"#", -1, "FindItem: Can not convert String to Integer! (String: +, Code: 2)"},
        {"B.MSG", -1, "FindItem: Not found!"},
        {"", -1, "FindItem: Nothing to find!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.clear();
        if (c.Error.empty()) {
            EXPECT_EQ(Set.FindItem(c.Name), c.Index);
            EXPECT_TRUE(Log.empty());
        } else {
            EXPECT_EQ(ErrorOf([&] { Set.FindItem(c.Name); }), c.Error);
        }
    }
}

// Enough items that the name index grows a few times, names repeating, and once more after a
// Clear: every name leads to its first item, a missing one to the error.
TEST_F(GameTextSetTest, FindItemFindsTheFirstOfManyItems)
{
    // The second round runs after Clear, so the name index must be rebuilt; items 500 to 699
    // repeat the names of 0 to 199, and each lookup must still give the lower index.
    for (int round = 0; round < 2; ++round) {
        Set.Clear();
        for (int i = 0; i < 700; ++i) {
            AddItem("m" + std::to_string(i % 500) + ".msg", {});
        }
        for (int i = 0; i < 500; ++i) {
            EXPECT_EQ(Set.FindItem("m" + std::to_string(i) + ".msg"), i);
        }
        EXPECT_EQ(ErrorOf([&] { Set.FindItem("m500.msg"); }), "FindItem: Not found!");
    }
}

TEST_F(GameTextSetTest, FindItemOnEmptySetReportsNowhereFirst)
{
    // With no items the set reports that before it looks at the name, even an empty one.
    EXPECT_EQ(ErrorOf([&] { Set.FindItem(""); }), "FindItem: Nowhere to find!");
}

TEST_F(GameTextSetTest, FindItemSeesItemsAddedAfterClear)
{
    AddItem("a.msg", {});
    AddItem("b.msg", {});
    Set.Clear();
    AddItem("b.msg", {});
    EXPECT_EQ(Set.FindItem("b.msg"), 0);
    EXPECT_EQ(ErrorOf([&] { Set.FindItem("a.msg"); }), "FindItem: Not found!");
}

TEST_F(GameTextSetTest, GetStringFollowsALinkOneStepOnly)
{
    AddItem("a.msg", {u"Hello"});
    AddItem("b.msg", {u"stored b0", u"stored b1"});
    // Item 1's string 0 points at a.msg string 0, and its string 1 at b.msg string 0, which is
    // itself linked.
    Set.SetLink(1, 0, "a.msg", 0);
    Set.SetLink(1, 1, "b.msg", 0);

    EXPECT_EQ(Set.GetString(0, 0), u"Hello");
    EXPECT_EQ(Set.GetString(1, 0), u"Hello");
    // The parent is itself linked: its stored text is what counts.
    EXPECT_EQ(Set.GetString(1, 1), u"stored b0");
    // Text reads the stored string and ignores the link that GetString would follow.
    EXPECT_TRUE(Set.Item(1).IsLinked(1));
    EXPECT_EQ(Set.Item(1).Text(1), u"stored b1");
}

// The strings of an item share one block of text that grows and moves as texts come.
TEST_F(GameTextSetTest, TextsStayTheirOwnAsTheItemsBlockGrows)
{
    AddItem("a.msg", {u"first", u"x"});
    TGameText& item = Set.Item(0);
    // Texts taken from the block itself, while the block has to move to hold them again.
    for (int i = 0; i < 200; ++i) {
        // The argument comes from the same item's block, which this call may move while it adds.
        Set.AddString(0, item.Text(i % 2));
    }
    item.SetText(1, u"second");
    item.SetText(0, item.Text(1));
    ASSERT_EQ(item.Count(), 202);
    EXPECT_EQ(item.Text(0), u"second");
    EXPECT_EQ(item.Text(1), u"second");
    for (int i = 2; i < item.Count(); ++i) {
        ASSERT_EQ(item.Text(i), i % 2 == 0 ? u"first" : u"x") << i;
    }
    LoadTable(u"41=A\n42=B\n00!=\n");
    const std::uint8_t data[] = {0x41, 0x42, 0x00};
    // Decodes A and B up to the stop byte 00 through the loaded table and appends the result as
    // string 202 of item 0.
    EXPECT_TRUE(Set.AddString(data, sizeof data, 0, {}));
    EXPECT_EQ(item.Text(202), u"AB");
    EXPECT_EQ(item.Text(201), u"x");
}

TEST_F(GameTextSetTest, IndexErrorsShowTheIndexAndTheHighestValidOne)
{
    AddItem("a.msg", {u"x"});
    AddItem("b.msg", {u"y", u"z"});
    Set.SetLink(1, 0, "a.msg", 3);
    Set.SetLink(1, 1, "gone.msg", 0);

    // Each message gives the index asked for and the highest valid one: two items allow 0 to 1,
    // item 0's one string allows only 0, and the link to a.msg string 3 reports 3 against a.msg's
    // highest, 0.
    EXPECT_EQ(ErrorOf([&] { Set.GetString(2, 0); }), "Items out of bounds! (2/1)");
    EXPECT_EQ(ErrorOf([&] { Set.GetString(-1, 0); }), "Items out of bounds! (-1/1)");
    EXPECT_EQ(ErrorOf([&] { Set.GetString(0, 1); }), "Strings out of bounds! (1/0)");
    EXPECT_EQ(ErrorOf([&] { Set.GetString(1, 0); }), "GetLinkedText: Array out of bounds! (3/0)");
    EXPECT_EQ(ErrorOf([&] { Set.GetString(1, 1); }), "FindItem: Not found!");
    EXPECT_EQ(ErrorOf([&] { Set.AddString(2, u"w"); }),
              "TGameTextSet.AddString: Array out of bounds! (2/1)");
}

TEST_F(GameTextSetTest, AddStringFromDataNeedsAnItem)
{
    LoadTable(u"41=A\n00!=\n");
    const std::uint8_t data[] = {0x41, 0x00};
    EXPECT_EQ(ErrorOf([&] { Set.AddString(data, sizeof data, 0, {}); }),
              "TGameTextSet.AddString: Nowhere to add!");
}

TEST_F(GameTextSetTest, AddStringFromDataKeepsTheStringWhenDecodingFails)
{
    Set.AddItem("a.msg");
    const std::uint8_t data[] = {0x41, 0x00};
    // No table loaded: the codec refuses, but the string is already there.
    EXPECT_THROW(Set.AddString(data, sizeof data, 0, {}), common::ECreateError);
    EXPECT_EQ(Set.Item(0).Count(), 1);
}

TEST_F(GameTextSetTest, CheckStructureReportsEveryEmptyStringButTheSeparator)
{
    EXPECT_TRUE(Set.CheckStructure());
    EXPECT_TRUE(Log.empty());

    Set.ItemPrefix.clear();
    Set.ItemPostfix.clear();
    Set.ItemInfoDelimiter.clear();
    Set.StringsEndDelimiter.clear();
    Set.StringsSeparator.clear();
    // Five fields are emptied but only four are reported: an empty StringsSeparator is allowed.
    EXPECT_FALSE(Set.CheckStructure());
    const std::vector<TLogLine> expected = {
        {"Item prefix does not exist!", 3},
        {"Item postfix does not exist!", 3},
        {"Item info delimeter does not exists!", 3},
        {"Strings end delimeter does not exists!", 3},
    };
    EXPECT_EQ(Log, expected);
}

} // namespace
} // namespace textset::test
