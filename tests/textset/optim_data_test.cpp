#include "common/encoding.h"
#include "common/file_util.h"
#include "text_set_fixture.h"
#include "textset/optim_data.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace textset::test {
namespace {

using OptimDataTest = TextSetTest;

struct TLink {
    bool Linked;
    std::string ParentName;
    int ParentIndex;
    bool operator==(const TLink&) const = default;
};

void PrintTo(const TLink& link, std::ostream* os)
{
    *os << (link.Linked ? link.ParentName + "/" + std::to_string(link.ParentIndex) : "-");
}

// Every string the items count, those still pending for the text file included.
std::vector<TLink> Links(const TGameTextSet& set)
{
    std::vector<TLink> links;
    for (const auto& item : set.Items()) {
        for (const auto& message : item->Messages) {
            links.push_back({message.Linked, message.Linked ? set.ParentNameOf(message) : "",
                             message.Linked ? message.ParentIndex : 0});
        }
        links.insert(links.end(), static_cast<std::size_t>(item->Pending), TLink{false, "", 0});
    }
    return links;
}

std::vector<std::string> Lines(TGameTextSet& set)
{
    common::TNarrowLines list;
    set.SaveOptimDataToList(&list, false);
    return list.Lines;
}

TEST_F(OptimDataTest, TheExampleGivesItsLinesAndItsText)
{
    AddItem("a.msg", {u"Hello", u"X"});
    AddItem("b.msg", {u"Y", u"Hello"});
    Set.Optimize(nullptr);
    EXPECT_EQ(Lines(Set),
              (std::vector<std::string>{"[@a.msg,2]", "", "[@b.msg,2]", "1,a.msg,0", ""}));
    EXPECT_EQ(Set.SaveTextToString(),
              u"[@a.msg,2]\n\nHello\n{E}\n\nX\n{E}\n\n[@b.msg,2]\n\nY\n{E}\n\n");
    // The linked string keeps its own text, and building takes its parent's.
    EXPECT_EQ(Set.Item(1).Text(1), u"Hello");
    EXPECT_EQ(Set.GetString(1, 1), u"Hello");
    EXPECT_TRUE(Log.empty());
}

TEST_F(OptimDataTest, LinksGoToTheFirstOccurrence)
{
    AddItem("a.msg", {u"Hello", u"", u"Hello", u"hello"});
    AddItem("b.msg", {u"Hello", u""});
    AddItem("c.msg", {u"Hello", u"HELLO"});
    Set.Optimize(nullptr);
    const std::vector<TLink> expected = {
        {false, "", 0},     {false, "", 0},     {true, "a.msg", 0}, {false, "", 0},
        {true, "a.msg", 0}, {true, "a.msg", 1}, {true, "a.msg", 0}, {false, "", 0},
    };
    EXPECT_EQ(Links(Set), expected);
}

// Hashes that file unequal texts together, to show that the search links on equal texts alone.
// Constant: every text in one slot under one tag. Length: texts of one length share slot and tag.
// Length in the high half: every text in one slot, under a tag for each length.
struct THashCase {
    const char* Name;
    TTextHash Hash;
};
const THashCase HashCases[] = {
    {"default", DefaultTextHash},
    {"constant", [](std::u16string_view) -> std::size_t { return 0x12345678u; }},
    {"length", [](std::u16string_view text) -> std::size_t { return text.size(); }},
    {"length in the high half",
     [](std::u16string_view text) {
         return static_cast<std::size_t>(std::uint64_t{text.size()} << 32);
     }},
};

TEST_F(OptimDataTest, EqualHashesOfUnequalTextsNeverLink)
{
    const std::vector<TLink> expected = {
        {false, "", 0},     {false, "", 0}, {true, "a.msg", 0},
        {false, "", 0},     {false, "", 0}, {true, "a.msg", 1},
        {true, "a.msg", 3}, {false, "", 0}, {true, "a.msg", 0},
    };
    for (const THashCase& c : HashCases) {
        SCOPED_TRACE(c.Name);
        TGameTextSet set(nullptr);
        set.AddItem("a.msg");
        for (const char16_t* text : {u"Hello", u"World", u"Hello", u"", u"hello"}) {
            set.AddString(0, text);
        }
        set.AddItem("b.msg");
        for (const char16_t* text : {u"World", u"", u"Hellp", u"Hello"}) {
            set.AddString(1, text);
        }
        set.Optimize(nullptr, c.Hash);
        EXPECT_EQ(Links(set), expected);
    }
}

// Sets of random strings from a small alphabet, so that most strings repeat: the fast search
// must link exactly as the full search does, with any hash, also when the progress callback stops
// it.
TEST_F(OptimDataTest, MatchesTheFullSearch)
{
    const UString pool[] = {u"", u"a", u"A", u"ab", u"ba", u"a\nb", u"\u3042", u"abc"};
    for (const THashCase& hashCase : HashCases) {
        SCOPED_TRACE(hashCase.Name);
        std::mt19937 random(7);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            TGameTextSet fast(nullptr);
            TGameTextSet full(nullptr);
            const int items = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < items; ++i) {
                // Repeated names too: a link names the item, whose first holder wins.
                const std::string name = "f" + std::to_string(random() % 9) + ".msg";
                fast.AddItem(name);
                full.AddItem(name);
                const int strings = static_cast<int>(random() % 6);
                for (int j = 0; j < strings; ++j) {
                    const UString& text = pool[random() % std::size(pool)];
                    fast.AddString(i, text);
                    full.AddString(i, text);
                }
            }
            const int stopAt = static_cast<int>(random() % 15);
            std::vector<int> seen;
            auto progress = [&](int index, int count, const std::string&) {
                EXPECT_EQ(count, items);
                seen.push_back(index);
                return index == stopAt;
            };
            fast.Optimize(progress, hashCase.Hash);
            const std::vector<int> fastSeen = std::exchange(seen, {});
            OptimizeByFullSearch(full, progress);
            EXPECT_EQ(seen, fastSeen);
            EXPECT_EQ(Links(fast), Links(full));
            // The file is made without the lines; its bytes must be the lines' all the same.
            common::TNarrowLines list;
            fast.SaveOptimDataToList(&list, false);
            EXPECT_EQ(fast.SaveOptimDataToBytes(), list.SaveToBytes());
            for (int i = stopAt; i < items; ++i) {
                for (const auto& message : fast.Item(i).Messages) {
                    EXPECT_FALSE(message.Linked);
                }
            }
        }
    }
}

// The search that follows a thread adding items must link as the search over the whole set,
// whether it was sized for all the strings or for none (its table then grows as they come).
TEST_F(OptimDataTest, ItemsHandedOverWhileTheyAreAddedLinkAsTheWholeSet)
{
    const UString pool[] = {u"", u"a", u"A", u"ab", u"ba", u"\u3042", u"abc", u"abcd"};
    for (const THashCase& hashCase : HashCases) {
        SCOPED_TRACE(hashCase.Name);
        std::mt19937 random(11);
        for (const std::size_t sizedFor : {std::size_t{0}, std::size_t{400}}) {
            SCOPED_TRACE(sizedFor);
            TGameTextSet whole(nullptr);
            std::vector<std::pair<std::string, std::vector<UString>>> items;
            for (int i = 0; i < 40; ++i) {
                items.push_back({"f" + std::to_string(random() % 30) + ".msg", {}});
                whole.AddItem(items.back().first);
                for (int j = static_cast<int>(random() % 20); j > 0; --j) {
                    items.back().second.push_back(pool[random() % std::size(pool)]);
                    whole.AddString(i, items.back().second.back());
                }
            }
            whole.Optimize(nullptr, hashCase.Hash);

            TGameTextSet handed(nullptr);
            handed.ReserveItems(items.size());
            std::mutex mutex;
            std::condition_variable changed;
            int ready = 0;
            bool closed = false;
            std::vector<int> asked;
            std::thread search([&] {
                OptimizeAsItemsCome(
                    handed, sizedFor,
                    [&](int done) {
                        std::unique_lock<std::mutex> lock(mutex);
                        asked.push_back(done);
                        changed.wait(lock, [&] { return ready > done || closed; });
                        return ready;
                    },
                    hashCase.Hash);
            });
            for (std::size_t i = 0; i < items.size(); ++i) {
                handed.AddItem(items[i].first);
                for (const UString& text : items[i].second) {
                    handed.AddString(static_cast<int>(i), text);
                }
                const std::lock_guard<std::mutex> lock(mutex);
                ready = static_cast<int>(i) + 1;
                changed.notify_one();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                closed = true;
                changed.notify_one();
            }
            search.join();
            EXPECT_EQ(Links(handed), Links(whole));
            // It asks until every item is done, and once more to hear that none will come.
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back(), static_cast<int>(items.size()));
        }
    }
}

TEST_F(OptimDataTest, SavedLinksLoadBack)
{
    AddItem("a.msg", {u"Hello", u"X", u"Hello"});
    AddItem("b.msg", {});
    AddItem("c.msg", {u"X", u"Y"});
    Set.Optimize(nullptr);
    const std::vector<TLink> links = Links(Set);

    TTempDir dir;
    Set.SaveOptimData(dir.File("opt.txt"));
    EXPECT_EQ(common::ReadFileBytes(dir.File("opt.txt")),
              "[@a.msg,3]\r\n2,a.msg,0\r\n\r\n[@b.msg,0]\r\n\r\n[@c.msg,2]\r\n0,a.msg,1\r\n\r\n");
    Set.LoadOptimData(dir.File("opt.txt"));
    EXPECT_EQ(Links(Set), links);
    for (int i = 0; i < Set.ItemCount(); ++i) {
        for (const UString& text : Texts(i)) {
            EXPECT_EQ(text, u"");
        }
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(OptimDataTest, DamagedLinesAreReportedAndSkipped)
{
    common::TNarrowLines list;
    list.Lines = {"0,x.msg,0",   "[@a.msg,3]", "5,a.msg,0", "-1,a.msg,0", "2,gone.msg,9",
                  "[@b.msg,-1]", "0,a.msg,0",  "[xc.msg,2", "1,a.msg,2",  "[@,0]"};
    Set.LoadOptimDataFromList(list);
    const std::vector<TLogLine> expected = {
        {"No item for link line 0,x.msg,0!", 3},
        {"Invalid string number in line 5,a.msg,0!", 3},
        {"Invalid string number in line -1,a.msg,0!", 3},
        {"Invalid strings count in line [@b.msg,-1]!", 3},
        {"No item for link line 0,a.msg,0!", 3},
    };
    EXPECT_EQ(Log, expected);
    // "[xc.msg,2": the second character is not looked at.
    ASSERT_EQ(Set.ItemCount(), 3);
    EXPECT_EQ(Set.Item(1).Name, "c.msg");
    EXPECT_EQ(Set.Item(2).Name, "");
    const std::vector<TLink> links = {
        {false, "", 0}, {false, "", 0}, {true, "gone.msg", 9}, {false, "", 0}, {true, "a.msg", 2}};
    EXPECT_EQ(Links(Set), links);
    // A link to an item that does not exist fails only when the string is built.
    EXPECT_EQ(ErrorOf([&] { Set.GetString(0, 2); }), "FindItem: Not found!");
}

TEST_F(OptimDataTest, NumbersThatAreNoNumbersEndTheLoad)
{
    const std::vector<std::vector<std::string>> cases = {
        {"[@a.msg,x]"}, {"[@a.msg,2]", "1x,a.msg,0"}, {"[@a.msg,2]", "1,a.msg,"}, {"[@a.msg]"}};
    const std::string messages[] = {
        "'x' is not a valid integer value", "'1x' is not a valid integer value",
        "'' is not a valid integer value", "'' is not a valid integer value"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        common::TNarrowLines list;
        list.Lines = cases[i];
        try {
            Set.LoadOptimDataFromList(list);
            ADD_FAILURE() << "no error for case " << i;
        } catch (const common::EConvertError& error) {
            EXPECT_EQ(error.Message(), messages[i]);
        }
    }
    EXPECT_TRUE(Log.empty());
}

// A link keeps the name it was given, whether an item has it or not: "#n" names item n when the
// string is built, and other names fail only then. The optimize data gives back every such name.
TEST_F(OptimDataTest, LinksToAnyNameSaveAndLoadBack)
{
    const std::string data = "[@a.msg,4]\r\n1,#0,0\r\n2,gone.msg,0\r\n3,,2\r\n\r\n"
                             "[@b.msg,3]\r\n0,a.msg,0\r\n1,#1,0\r\n2,#9,0\r\n\r\n";
    Set.LoadOptimDataFromBytes(data);
    const std::vector<TLink> links = {{false, "", 0}, {true, "#0", 0},    {true, "gone.msg", 0},
                                      {true, "", 2},  {true, "a.msg", 0}, {true, "#1", 0},
                                      {true, "#9", 0}};
    EXPECT_EQ(Links(Set), links);
    EXPECT_EQ(Set.SaveOptimDataToBytes(), data);
    EXPECT_EQ(common::TNarrowLines{Lines(Set)}.SaveToBytes(), data);

    // The same links made one by one give the same file.
    TGameTextSet made(nullptr);
    made.AddItem("a.msg");
    made.AddItem("b.msg");
    for (int i = 0; i < 4; ++i) {
        made.AddString(0, u"");
    }
    for (int i = 0; i < 3; ++i) {
        made.AddString(1, u"");
    }
    made.SetLink(0, 1, "#0", 0);
    made.SetLink(0, 2, "gone.msg", 0);
    made.SetLink(0, 3, "", 2);
    made.SetLinkToItem(1, 0, 0, 0);
    made.SetLink(1, 1, "#1", 0);
    made.SetLink(1, 2, "#9", 0);
    EXPECT_EQ(made.SaveOptimDataToBytes(), data);

    // Building follows "#n" to item n; the other names fail as names.
    Set.Item(0).SetText(0, u"A");
    EXPECT_EQ(Set.StringView(0, 1), u"A");
    EXPECT_EQ(Set.StringView(1, 0), u"A");
    EXPECT_EQ(Set.PeekStoredString(1, 0), &Set.Item(0).Messages[0]);
    for (const auto& [item, index] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}}) {
        EXPECT_EQ(Set.PeekStoredString(item, index), nullptr) << item << "," << index;
    }
    EXPECT_EQ(ErrorOf([&] { Set.StringView(0, 2); }), "FindItem: Not found!");
    EXPECT_EQ(ErrorOf([&] { Set.StringView(0, 3); }), "FindItem: Nothing to find!");
    EXPECT_EQ(ErrorOf([&] { Set.StringView(1, 2); }), "FindItem: Invalid index: 9");
}

// The names links give are kept once for the set: thousands of items and links to them, made by
// name and by item number, each give back the name they were made with, also after the set is
// cleared and filled again with the same names in another order, and names that no item has
// given first.
TEST_F(OptimDataTest, ManyLinksKeepTheirNames)
{
    constexpr int Items = 3000;
    for (const bool again : {false, true}) {
        Set.Clear();
        std::vector<std::string> names;
        for (int i = 0; i < Items; ++i) {
            names.push_back("f" + std::to_string(again ? Items - 1 - i : i) + ".msg");
            AddItem(names.back(), {u"", u"", u""});
        }
        const std::string extra = again ? "y" : "x";
        for (int i = 0; i < Items; ++i) {
            if (again) {
                Set.SetLink(i, 2, extra + std::to_string(i % 100), 0);
            }
            Set.SetLinkToItem(i, 0, (i * 7 + 3) % Items, 1);
            Set.SetLink(i, 1, names[static_cast<std::size_t>((i * 13) % Items)], 2);
            if (!again) {
                Set.SetLink(i, 2, extra + std::to_string(i % 100), 0);
            }
        }
        for (int i = 0; i < Items; ++i) {
            const TTextMessages& messages = Set.Item(i).Messages;
            ASSERT_EQ(Set.ParentNameOf(messages[0]),
                      names[static_cast<std::size_t>((i * 7 + 3) % Items)]);
            ASSERT_EQ(Set.ParentNameOf(messages[1]),
                      names[static_cast<std::size_t>((i * 13) % Items)]);
            ASSERT_EQ(Set.ParentNameOf(messages[2]), extra + std::to_string(i % 100));
        }
        const std::string data = Set.SaveOptimDataToBytes();
        TGameTextSet loaded(nullptr);
        loaded.LoadOptimDataFromBytes(data);
        EXPECT_EQ(Links(loaded), Links(Set));
        EXPECT_EQ(loaded.SaveOptimDataToBytes(), data);
    }
}

// A link names its parent item by name, so it leads to the first item of that name, whichever
// item it was made to and whether or not that item existed when the link was read.
TEST_F(OptimDataTest, LinksFindTheFirstItemOfTheirName)
{
    Set.LoadOptimDataFromBytes("[@a.msg,2]\r\n1,b.msg,0\r\n[@b.msg,2]\r\n1,a.msg,0\r\n"
                               "[@a.msg,3]\r\n0,a.msg,1\r\n1,#2,2\r\n");
    for (int i = 0; i < Set.ItemCount(); ++i) {
        Set.Item(i).Messages.resize(3);
        for (int j = 0; j < 3; ++j) {
            Set.Item(i).SetText(j,
                                common::Utf8ToUtf16(std::to_string(i) + "/" + std::to_string(j)));
        }
    }
    Set.SetLinkToItem(2, 2, 2, 0);
    struct Case {
        int Item, Index;
        const char16_t* Built;
        // The string PeekStoredString gives, or -1 for none.
        int StoredItem, StoredIndex;
    };
    const Case cases[] = {
        {0, 1, u"1/0", 1, 0},  {1, 1, u"0/0", 0, 0}, {2, 0, u"0/1", 0, 1},
        {2, 1, u"2/2", -1, 0}, {2, 2, u"0/0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Item) + "," + std::to_string(c.Index));
        EXPECT_EQ(Set.StringView(c.Item, c.Index), c.Built);
        EXPECT_EQ(Set.PeekStoredString(c.Item, c.Index),
                  c.StoredItem < 0
                      ? nullptr
                      : &Set.Item(c.StoredItem).Messages[static_cast<std::size_t>(c.StoredIndex)]);
    }

    // The same for links the duplicate search makes to the second item of a name.
    Set.Clear();
    AddItem("d.msg", {u"X"});
    AddItem("d.msg", {u"Y"});
    AddItem("e.msg", {u"Y"});
    Set.Optimize(nullptr);
    EXPECT_EQ(Set.StringView(2, 0), u"X");
    EXPECT_EQ(Set.PeekStoredString(2, 0), &Set.Item(0).Messages[0]);
    EXPECT_TRUE(Log.empty());
}

// What the optimize data loader makes of some bytes: the items, their strings and links, the log
// and the error that ended the load.
struct TOptimLoad {
    std::vector<std::string> Names;
    std::vector<std::size_t> Capacities;
    std::vector<int> Pending;
    std::vector<TLink> Links;
    std::vector<TLogLine> Log;
    std::string Error;
    bool operator==(const TOptimLoad&) const = default;
};

void PrintTo(const TOptimLoad& load, std::ostream* os)
{
    *os << "error '" << load.Error << "', items";
    for (std::size_t i = 0; i < load.Names.size(); ++i) {
        *os << " " << load.Names[i] << "(+" << load.Pending[i] << ")";
    }
    *os << ", links";
    for (const TLink& link : load.Links) {
        *os << " ";
        PrintTo(link, os);
    }
    *os << ", log";
    for (const TLogLine& line : load.Log) {
        *os << " [" << line.Msg << "]";
    }
}

template <typename Load> TOptimLoad LoadOptim(Load load)
{
    TOptimLoad result;
    TGameTextSet set([&result](const std::string& msg, std::uint8_t level) {
        result.Log.push_back({msg, level});
    });
    try {
        load(set);
    } catch (const common::ECreateError& error) {
        result.Error = "create: " + error.LoggedText();
    } catch (const common::EConvertError& error) {
        result.Error = "convert: " + error.Message();
    }
    for (const auto& item : set.Items()) {
        result.Names.push_back(item->Name);
        result.Capacities.push_back(item->Messages.capacity());
        result.Pending.push_back(item->Pending);
    }
    result.Links = Links(set);
    return result;
}

// The loader reads the bytes in place; it must make what the list of their lines makes.
TEST(OptimDataBytesTest, BytesLoadAsTheirLines)
{
    using namespace std::string_literals;
    const std::string inputs[] = {
        "[@a.msg,3]\r\n1,a.msg,0\r\n\r\n[@b.msg,2]\r\n0,a.msg,1\r\n\r\n",
        "[@a.msg,3]\r1,a.msg,0\r\r[@b.msg,2]\r0,#0,1\r\r",
        "[@a.msg,3]\n1,a.msg,0\r\n\r[@b.msg,2]\n\r0,gone.msg,1\r\r\n2,a.msg,2\n\n\r",
        "[@a.msg,3]\r\n1,a.msg,0\r\n\0[@b.msg,2]\r\n0,a.msg,1\r\n"s,
        "[@a.msg,3]\r\n1,a.msg,0\0\r\n"s,
        "\0[@a.msg,3]\r\n"s,
        "[@a.msg,2]\r\n1,a.msg,0",
        "[@a.msg,2]\r\n[@b.msg,0]\r\n\r\n[@c.msg,1]",
        "",
        "\r\n\n\r\r",
        "0,x.msg,0\n[@a.msg,3]\n5,a.msg,0\n-1,a.msg,0\n2,a.msg,0,7\n[@b.msg,-1]\n0,a.msg,0\n"
        "[xc.msg,2\n1,a.msg,2\n[@,0]",
        "[@a.msg,4]\r\n1,a.msg,0\r\n[@b.msg,3]\r\n",
        "[@a.msg,4]\r\n3,a.msg,0\r\n1,a.msg,0\r\n\r\n[@b.msg,16777216]\r\n0,a.msg,0\r\n[@c.msg,2]",
        "[@a.msg,x]\r\n",
        "[@a.msg,2]\r\n0,a.msg,0\r\n1x,a.msg,0\r\n",
        "[@a.msg,2]\r\n1,a.msg,\r\n",
        "[\r\n",
    };
    const std::int64_t budgets[] = {TGameTextSet::NoBudget, 0, 2, 5, 6, 100};
    for (const std::string& bytes : inputs) {
        for (const std::int64_t budget : budgets) {
            const TOptimLoad fromBytes =
                LoadOptim([&](TGameTextSet& set) { set.LoadOptimDataFromBytes(bytes, budget); });
            const TOptimLoad fromList = LoadOptim([&](TGameTextSet& set) {
                common::TNarrowLines list;
                list.LoadFromBytes(bytes);
                set.LoadOptimDataFromList(list, budget);
            });
            EXPECT_EQ(fromBytes, fromList)
                << "budget " << budget << ", bytes " << testing::PrintToString(bytes);
        }
    }
}

TEST_F(OptimDataTest, SavingIntoAMissingFolderFails)
{
    AddItem("a.msg", {});
    TTempDir dir;
    EXPECT_EQ(ErrorOf([&] { Set.SaveOptimData(dir.File("missing/opt.txt")); }),
              "Error saving file!");
    EXPECT_EQ(ErrorOf([&] { Set.SaveOptimDataToList(nullptr, false); }),
              "TGameText.SaveOptimDataToList: List does not assigned!");
    EXPECT_THROW(Set.LoadOptimData(dir.File("missing.txt")), common::EInOutError);
}

TEST(GetCharPartTest, PiecesOfARange)
{
    struct Case {
        std::string S;
        const char* Delimiters;
        int PartNo;
        int Start;
        int End;
        std::string Part;
    };
    const Case cases[] = {
        {"[@a.msg,2]", ",", 1, 3, 9, "a.msg"},
        {"[@a.msg,2]", ",]", 2, 1, 0, "2"},
        {"[@a.msg,2]", ",]", 3, 1, 0, ""},
        {"1,a.msg,0", ",", 3, 1, 0, "0"},
        {"a,,b", ",", 2, 1, 0, ""},
        {"a,,b", ",", 3, 1, 0, "b"},
        {"abc", ",", 1, -5, 99, "abc"},
        {"abc", ",", 2, 1, 0, ""},
        {"[", ",", 1, 3, 0, ""},
        {"a,b", ",", 0, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.S + " part " + std::to_string(c.PartNo));
        EXPECT_EQ(GetCharPart(c.S, c.Delimiters, c.PartNo, c.Start, c.End), c.Part);
    }
}

} // namespace
} // namespace textset::test
