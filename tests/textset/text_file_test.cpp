/*
 * Tests how a text set saves its items as text and loads them back. The cases cover the block
 * layout of headers, strings and end delimiters, and the file bytes: a UTF-16LE byte order mark,
 * then CR LF breaks. They also cover which line breaks survive a round trip, the refusal of
 * U+0000, and how plain and optimized loading treat damaged text. The TextSetTest fixture supplies
 * Set, whose log callback fills Log, AddItem to build items and ErrorOf to return the logged error
 * of a throwing call. Cases that loop clear the set or its log first, so one case's items and log
 * lines do not reach the next.
 */
#include "common/file_util.h"
#include "text_set_fixture.h"
#include "textset/text_file.h"

namespace textset::test {
namespace {

using TextFileTest = TextSetTest;

// Each item is a header "[@name,count]" and an empty line, then each string followed by "{E}" and
// an empty line; b.msg has no strings, so only its header and separator appear.
const UString ExampleText = u"[@a.msg,2]\n\nHello\n{E}\n\nTwo\nlines\n{E}\n\n[@b.msg,0]\n\n";

TEST_F(TextFileTest, WritesTheExampleAndReadsItBack)
{
    AddItem("a.msg", {u"Hello", u"Two\nlines"});
    AddItem("b.msg", {});
    EXPECT_EQ(Set.SaveTextToString(), ExampleText);

    TTempDir dir;
    Set.SaveTextToFile(dir.File("text.txt"));
    // The file starts with the byte order mark FF FE, then each UTF-16 unit as its low byte and a
    // zero byte; casting each unit to char works here only because every expected unit is ASCII.
    std::string expected = "\xFF\xFE";
    for (char16_t c : UString(u"[@a.msg,2]\r\n\r\nHello\r\n{E}\r\n\r\nTwo\r\nlines\r\n{E}\r\n\r\n"
                              u"[@b.msg,0]\r\n\r\n")) {
        expected += static_cast<char>(c);
        expected += '\0';
    }
    EXPECT_EQ(common::ReadFileBytes(dir.File("text.txt")), expected);

    // Clearing first makes the load rebuild both items from the file alone; the false argument
    // asks for plain, not optimized, loading.
    Set.Clear();
    Set.LoadTextFromFile(dir.File("text.txt"), false);
    ASSERT_EQ(Set.ItemCount(), 2);
    EXPECT_EQ(Set.Item(0).Name, "a.msg");
    EXPECT_EQ(Texts(0), (std::vector<UString>{u"Hello", u"Two\nlines"}));
    EXPECT_EQ(Set.Item(1).Name, "b.msg");
    EXPECT_EQ(Set.Item(1).Count(), 0);
    // An empty Log shows the whole round trip logged nothing, not even a warning.
    EXPECT_TRUE(Log.empty());
}

TEST_F(TextFileTest, TextsSurviveTheFileAsFarAsLineBreaksAllow)
{
    struct Case {
        UString Saved;
        UString Loaded;
    };
    // CR LF, a lone CR and U+2028 all come back as LF, while LF itself, leading breaks, blanks, a
    // "{E}" inside a text and a character outside the BMP come back unchanged.
    const Case cases[] = {
        {u"", u""},
        {u"ends with a break\n", u"ends with a break\n"},
        {u"\n\nleading breaks", u"\n\nleading breaks"},
        {u" blanks kept ", u" blanks kept "},
        {u"a\r\nb", u"a\nb"},
        {u"lone\rcr", u"lone\ncr"},
        {u"line\u2028separator", u"line\nseparator"},
        {u"{E} inside", u"{E} inside"},
        {u"\u00E9\u3042\U0001F600", u"\u00E9\u3042\U0001F600"},
    };
    for (const Case& c : cases) {
        Set.Clear();
        // The string "next" follows each case, so a break at the end of the first text must not
        // run into the block after it.
        AddItem("a.msg", {c.Saved, u"next"});
        common::TUnicodeLines list;
        // Going through the line list and not a file tests the handling of breaks apart from the
        // byte encoding.
        Set.SaveTextToList(&list);
        Set.LoadTextFromList(&list, false);
        EXPECT_EQ(Texts(0), (std::vector<UString>{c.Loaded, u"next"}));
    }
    EXPECT_TRUE(Log.empty());
}

// The file is written an item at a time; its bytes must be those of the whole text put through
// the line list, whatever the texts and structure strings hold.
TEST_F(TextFileTest, FileBytesEqualThoseOfTheWholeTextThroughTheLineList)
{
    // The long ones put breaks and other control characters at every place of a group of four,
    // which the writer tests at once.
    const std::vector<UString> texts = {u"",
                                        u"a\r",
                                        u"\nb",
                                        u"c\r\n",
                                        u"d\u2028",
                                        u"\r\r",
                                        u"e\n\n",
                                        u"\u00E9\u3042",
                                        u"{E}",
                                        u"abcdefg\rhijklm\r\nopq\u2029rs\u2028tuvwxyz\n",
                                        u"0123\t56\x0B\x0C9ab\u20280\u2027\u000E\uFFFF\rX"};
    // Postfix closes each header and Separator follows each block; the last structure's separator
    // is built with an explicit length of 3, so it holds LF, U+0000 and "x".
    struct Structure {
        UString Postfix;
        UString Separator;
    };
    const Structure structures[] = {
        {u"]\n\n", u"\n\n"}, {u"]", u""}, {u"]\r", u"\r"}, {u"]\n", UString(u"\n\0x", 3)}};
    TTempDir dir;
    for (const Structure& structure : structures) {
        // From 0 to 3 items, so an empty set, a single item and several items are all written.
        for (int items = 0; items < 4; ++items) {
            Set.Clear();
            Set.ItemPostfix = structure.Postfix;
            Set.StringsSeparator = structure.Separator;
            for (int i = 0; i < items; ++i) {
                // Every rotation of the texts, so each ends a piece somewhere.
                std::vector<UString> rotated(texts.begin() + i, texts.end());
                // For i = 2 the texts run from the third to the last, then the first two follow.
                rotated.insert(rotated.end(), texts.begin(), texts.begin() + i);
                AddItem("f" + std::to_string(i) + ".msg", rotated);
            }
            // With two or more items, string 2 of f1.msg gets a link to string 0 of f0.msg, so the
            // writer also meets a linked string.
            if (items > 1) {
                Set.SetLink(1, 2, "f0.msg", 0);
            }
            common::TUnicodeLines list;
            Set.SaveTextToList(&list);
            Set.SaveTextToFile(dir.File("text.txt"));
            EXPECT_EQ(common::ReadFileBytes(dir.File("text.txt")), list.SaveToBytes())
                << items << " items";
        }
    }
}

// The error names string 1 because strings count from 0 within an item.
TEST_F(TextFileTest, ANulInATextIsRefusedInsteadOfCuttingTheFile)
{
    // The line list ends its text at U+0000: everything after it would be lost.
    AddItem("a.msg", {u"fine", UString(u"cut\0here", 8)});
    TTempDir dir;
    EXPECT_EQ(ErrorOf([&] { Set.SaveTextToFile(dir.File("text.txt")); }),
              "SaveTextToList: String 1 of a.msg holds U+0000, which a text file cannot keep!");
    // A refused save leaves no file behind in the fresh directory, not even a cut one.
    EXPECT_FALSE(common::FileExists(dir.File("text.txt")));

    // At either end of a string, and in a later item.
    for (const UString& text : {UString(u"\0", 1), UString(u"end\0", 4), UString(u"\0start", 6)}) {
        Set.Clear();
        AddItem("a.msg", {u"fine"});
        AddItem("b.msg", {u"fine", text});
        EXPECT_EQ(ErrorOf([&] { Set.SaveTextToBytes(); }),
                  "SaveTextToList: String 1 of b.msg holds U+0000, which a text file cannot keep!");
    }
}

// The extract makes the text an item range at a time while items are still being added: the
// line breaks' state goes on from range to range, and a U+0000 stops the text where it is met.
TEST_F(TextFileTest, TextMadeByItemRangesIsTheWholeText)
{
    // A CR ends one string and an LF starts the next, an item with no strings lies between, and
    // c.msg holds U+2028 and more CRs, so cuts fall next to breaks that span item ranges.
    AddItem("a.msg", {u"line\r", u"\nsplit"});
    AddItem("b.msg", {});
    AddItem("c.msg", {u"\u2028", u"x\r\n", u"end\r"});
    AddItem("d.msg", {u"last"});
    // String 1 of c.msg is linked to string 0 of a.msg, so a linked string also lies in the
    // ranges.
    Set.SetLink(2, 1, "a.msg", 0);
    const std::u16string whole = Set.SaveTextToUnits();
    // The cut runs to ItemCount inclusive, so both an empty first range and an empty second range
    // are tried.
    for (int cut = 0; cut <= Set.ItemCount(); ++cut) {
        TTextFileMaker maker(Set, 1);
        maker.AddItems(0, cut);
        maker.AddItems(cut, Set.ItemCount());
        EXPECT_EQ(maker.Finish(), whole) << cut;
    }
    // b.msg had no strings, so the added one is its string 0 and lies in the first range, while
    // ErrorOf only wraps Finish: the error is expected from Finish, after both ranges were added.
    Set.AddString(1, UString(u"a\0b", 3));
    TTextFileMaker maker(Set, 1);
    maker.AddItems(0, 2);
    maker.AddItems(2, Set.ItemCount());
    EXPECT_EQ(ErrorOf([&] { maker.Finish(); }),
              "SaveTextToList: String 0 of b.msg holds U+0000, which a text file cannot keep!");
}

// An item's name and its string texts, compared as a whole by the defaulted equality.
struct TItemTexts {
    std::string Name;
    std::vector<UString> Texts;
    bool operator==(const TItemTexts&) const = default;
};

// Gives gtest a short description of an item when a comparison fails.
void PrintTo(const TItemTexts& item, std::ostream* os)
{
    *os << item.Name << " with " << item.Texts.size() << " strings";
}

class TextLoadTest : public TextSetTest {
protected:
    std::vector<TItemTexts> Items() const
    {
        std::vector<TItemTexts> items;
        for (int i = 0; i < Set.ItemCount(); ++i) {
            items.push_back({Set.Item(i).Name, Texts(i)});
        }
        return items;
    }
};

TEST_F(TextLoadTest, PlainLoadingOfDamagedTexts)
{
    struct Case {
        const char* Label;
        UString Text;
        std::vector<TLogLine> Log;
        bool Throws;
        std::vector<TItemTexts> Items;
    };
    // With "comma in the name" the header splits at the first comma, so the name is "a" and
    // "b.msg" is read as the count; with "single break after the end delimiter" the second block
    // starts right after "{E}", so its text keeps a leading LF.
    const Case cases[] = {
        {"title line", u"My translation\n[@a.msg,1]\n\nX\n{E}\n\n", {}, false, {{"a.msg", {u"X"}}}},
        {"remark after count", u"[@a.msg,1,checked]\n\nX\n{E}\n\n", {}, false, {{"a.msg", {u"X"}}}},
        {"name only",
         u"[@a.msg]\n\nX\n{E}\n\n",
         {{"Invalid integer string: \"\", Code: 1", 3},
          {"Different strings count in a.msg: 0 != 1", 2}},
         false,
         {{"a.msg", {u"X"}}}},
        {"count differs",
         u"[@a.msg,3]\n\nX\n{E}\n\n[@b.msg,0]\n\n",
         {{"Different strings count in a.msg: 3 != 1", 2}},
         false,
         {{"a.msg", {u"X"}}, {"b.msg", {}}}},
        {"count not a number",
         u"[@a.msg,1x]\n\nX\n{E}\n\n",
         {{"Invalid integer string: \"1x\", Code: 2", 3}},
         false,
         {{"a.msg", {u"X"}}}},
        {"comma in the name",
         u"[@a,b.msg,1]\n\nX\n{E}\n\n",
         {{"Invalid integer string: \"b.msg\", Code: 1", 3},
          {"Different strings count in a: 0 != 1", 2}},
         false,
         {{"a", {u"X"}}}},
        {"single break after the end delimiter",
         u"[@a.msg,2]\n\nA\n{E}\nB\n{E}\n\n",
         {{"LoadItem: Structure is damaged!", 3}},
         false,
         {{"a.msg", {u"A", u"\nB"}}}},
        {"last block without separator",
         u"[@a.msg,1]\n\nAB\n{E}",
         {{"LoadItem: Structure is damaged!", 3}},
         false,
         {{"a.msg", {u"AB"}}}},
        {"empty last block without separator",
         u"[@a.msg,1]\n\n\n{E}",
         {{"Different strings count in a.msg: 1 != 0", 2}},
         false,
         {{"a.msg", {}}}},
        {"missing end delimiter",
         u"[@a.msg,1]\n\nHello\n\n",
         {{"LoadItem: Unterminated string block!", 3}, {"Invalid Structure!", 3}},
         true,
         {{"a.msg", {}}}},
        {"unterminated header",
         u"title\r\n[@a.msg,1",
         {{"Unterminated block header! (Pos: 7)", 3}},
         true,
         {}},
        {"empty header", u"[@]\n\n", {{"GetPart: Empty string!", 3}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        AddItem("old.msg", {u"gone"}); // plain loading starts from an empty set
        // Clearing the log makes only the load's own lines count.
        Log.clear();
        if (c.Throws) {
            EXPECT_THROW(Set.LoadTextFromString(c.Text, false), common::ECreateError);
        } else {
            Set.LoadTextFromString(c.Text, false);
        }
        EXPECT_EQ(Log, c.Log);
        // Even a throwing load is checked for what it left: a missing end delimiter leaves a.msg
        // with no strings, a bad header leaves no items.
        EXPECT_EQ(Items(), c.Items);
    }
}

TEST_F(TextLoadTest, OptimizedLoadingFillsTheUnlinkedStrings)
{
    struct Case {
        const char* Label;
        UString Text;
        std::vector<TLogLine> Log;
        bool Throws;
        std::vector<UString> A;
        std::vector<UString> B;
    };
    // String 1 of a.msg is linked, so blocks fill its unlinked strings 0 and 2 in turn and a
    // string without a block stays empty; "#1" names b.msg by index. With three blocks W finds no
    // unlinked string left, and the throw keeps X and Z already loaded.
    const Case cases[] = {
        {"two blocks", u"[@a.msg,3]\n\nX\n{E}\n\nZ\n{E}\n\n", {}, false, {u"X", u"", u"Z"}, {u""}},
        {"one block", u"[@a.msg,3]\n\nX\n{E}\n\n", {}, false, {u"X", u"", u""}, {u""}},
        {"by index, count differs",
         u"[@#1,2]\n\nY\n{E}\n\n",
         {{"Different strings count in #1: 2 != 1", 2}},
         false,
         {u"", u"", u""},
         {u"Y"}},
        {"too many blocks",
         u"[@a.msg,3]\n\nX\n{E}\n\nZ\n{E}\n\nW\n{E}\n\n",
         {{"LoadItem: Too many strings in a.msg!", 3}, {"Invalid Structure!", 3}},
         true,
         {u"X", u"", u"Z"},
         {u""}},
        {"no such item",
         u"[@a.msg,3]\n\nX\n{E}\n\n[@c.msg,1]\n\nY\n{E}\n\n",
         {{"FindItem: Not found!", 3}},
         true,
         {u"X", u"", u""},
         {u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each case rebuilds the set, since a load changes its texts.
        Set.Clear();
        AddItem("a.msg", {u"", u"", u""});
        AddItem("b.msg", {u""});
        Set.SetLink(0, 1, "b.msg", 0);
        Log.clear();
        if (c.Throws) {
            EXPECT_THROW(Set.LoadTextFromString(c.Text, true), common::ECreateError);
        } else {
            Set.LoadTextFromString(c.Text, true);
        }
        EXPECT_EQ(Log, c.Log);
        // Optimized loading keeps the set's items, so the count and the order hold even after a
        // throw.
        ASSERT_EQ(Set.ItemCount(), 2);
        EXPECT_EQ(Set.Item(1).Name, "b.msg");
        EXPECT_EQ(Texts(0), c.A);
        EXPECT_EQ(Texts(1), c.B);
    }
}

// Every string's text (a linked one's through its link), by item.
std::vector<std::vector<UString>> ViewedTexts(TGameTextSet& set)
{
    // One vector per item, each holding a UString built from every StringView result, so the texts
    // are owned copies.
    std::vector<std::vector<UString>> texts(static_cast<std::size_t>(set.ItemCount()));
    for (int i = 0; i < set.ItemCount(); ++i) {
        for (int j = 0; j < set.Item(i).Count(); ++j) {
            texts[static_cast<std::size_t>(i)].emplace_back(set.StringView(i, j));
        }
    }
    return texts;
}

// A build keeps the decoded text and leaves the strings in it: it must read the texts a copying
// load reads, plain and optimized (links to strings on either side of the item), also after a
// second text has replaced the first.
TEST_F(TextLoadTest, KeptBlocksGiveTheTextsOfACopyingLoad)
{
    // a.msg ends with a lone CR and holds an empty string, and c.msg holds no strings at all.
    AddItem("a.msg", {u"one", u"two\nlines", u"", u"three\r"});
    AddItem("b.msg", {u"one", u"four"});
    AddItem("c.msg", {});
    // The plain texts, then the optimized ones, each a first and a second.
    std::u16string texts[2][2];
    std::string optimData;
    // The first pass saves the plain text, then the same set is optimized and its optim data saved
    // for the loads below.
    for (const bool optimized : {false, true}) {
        if (optimized) {
            Set.Optimize(nullptr);
            optimData = Set.SaveOptimDataToBytes();
        }
        // Setting "four" again at the start of each pass makes both first texts hold the same
        // content.
        Set.Item(1).SetText(1, u"four");
        texts[optimized][0] = Set.SaveTextToUnits();
        Set.Item(1).SetText(1, u"four, changed");
        texts[optimized][1] = Set.SaveTextToUnits();
    }

    for (const bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "optimized" : "plain");
        // copied loads texts normally, while kept, with KeepBlocksInText set, leaves its strings
        // in the loaded text.
        TGameTextSet copied(nullptr);
        TGameTextSet kept(nullptr);
        kept.KeepBlocksInText = true;
        for (const std::u16string* text : {&texts[optimized][0], &texts[optimized][1]}) {
            for (TGameTextSet* set : {&copied, &kept}) {
                if (optimized) {
                    set->LoadOptimDataFromBytes(optimData);
                }
                // The length passed is twice the unit count, the text's size in bytes.
                set->LoadTextTakingUnits(*text, 2 * text->size(), optimized);
            }
            // The same two sets load the second text over the first, so this also checks a
            // replaced text.
            EXPECT_EQ(ViewedTexts(kept), ViewedTexts(copied));
            ASSERT_EQ(kept.ItemCount(), 3);
            EXPECT_EQ(UString(kept.StringView(1, 1)),
                      text == &texts[optimized][0] ? u"four" : u"four, changed");
            // Each message of the kept set must report a TextLength of 0, although StringView
            // above still gives its text.
            for (const auto& item : kept.Items()) {
                for (const TTextMessage& message : item->Messages) {
                    EXPECT_EQ(message.TextLength, 0u) << item->Name;
                }
            }
        }
    }
}

TEST_F(TextLoadTest, EmptyStructureStringsStopLoading)
{
    // With an empty end delimiter the load stops before reading anything: the first log line names
    // the delimiter, the last is the thrown error.
    Set.StringsEndDelimiter.clear();
    EXPECT_EQ(ErrorOf([&] { Set.LoadTextFromString(u"[@a.msg,0]\n\n", false); }),
              "LoadTextFromString: Invalid structure string(s)!");
    EXPECT_EQ(Log.front(), (TLogLine{"Strings end delimeter does not exists!", 3}));
}

TEST_F(TextLoadTest, MissingFileAndMissingLists)
{
    TTempDir dir;
    const std::string missing = dir.File("missing.txt");
    // The missing file and each null list raise ECreateError with their own logged message.
    EXPECT_EQ(ErrorOf([&] { Set.LoadTextFromFile(missing, false); }),
              "File does not exist: " + missing);
    EXPECT_EQ(ErrorOf([&] { Set.LoadTextFromList(nullptr, false); }),
              "LoadTextFromList: List does not assigned!");
    EXPECT_EQ(ErrorOf([&] { Set.SaveTextToList(nullptr); }),
              "SaveTextToList: List does not assigned!");
}

TEST(TextHelpersTest, PartsPositionsAndLineBreaks)
{
    TGameTextSet set(nullptr);
    struct PartCase {
        UString S;
        UString Sep;
        int PartNo;
        UString Part;
    };
    // Part numbers count from 1 and a part beyond the last is empty, while an empty string throws.
    const PartCase parts[] = {
        {u"a,b,c", u",", 2, u"b"}, {u"a,,c", u",", 2, u""},   {u"a", u",", 2, u""},
        {u"a::b", u"::", 2, u"b"}, {u"a,b,c", u",", 3, u"c"}, {u",", u",", 1, u""},
    };
    for (const PartCase& c : parts) {
        EXPECT_EQ(set.GetPart(c.S, c.Sep, c.PartNo), c.Part);
    }
    EXPECT_THROW(set.GetPart(u"", u",", 1), common::ECreateError);

    // FindFrom counts positions from 1 and returns 0 for no match: from 3 the search skips the
    // first "b" and finds the one at 4.
    EXPECT_EQ(FindFrom(u"b", u"abcb", 1), 2);
    EXPECT_EQ(FindFrom(u"b", u"abcb", 3), 4);
    EXPECT_EQ(FindFrom(u"b", u"abcb", 5), 0);
    EXPECT_EQ(FindFrom(u"cb", u"abc", 1), 0);
    // RemoveCR drops every CR, so CR LF becomes LF and a lone CR disappears.
    EXPECT_EQ(RemoveCR(u"\ra\r\nb\r"), u"a\nb");
}

} // namespace
} // namespace textset::test
