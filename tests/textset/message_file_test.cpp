/*
 * Checks the message file format both ways: BuildMessageFile writes one item, picked by index, as
 * a 16-byte header, an entry table and the encoded strings, and ExtractMessageFile reads such a
 * file back into an item. Word and PutWord handle little-endian 32-bit words, and FileWithWords
 * hand-builds headers and tables for the reading tests. Further tests cover MessageStringCount,
 * MessageLayoutDifference, the errors for files cut short, and how stop data and default bytes
 * shape the built strings.
 */
#include "text_set_fixture.h"
#include "textset/message_file.h"

#include <functional>

namespace textset::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes at offset, lowest first.
std::uint32_t Word(const Bytes& file, std::size_t offset)
{
    return static_cast<std::uint32_t>(file[offset] | file[offset + 1] << 8 |
                                      file[offset + 2] << 16 | file[offset + 3] << 24);
}

void PutWord(Bytes& file, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A message file header with the given words per entry and entry count, followed by words.
Bytes FileWithWords(std::uint8_t wordsPerEntry, std::uint32_t entryCount,
                    const std::vector<std::uint32_t>& words)
{
    // A 16-byte header, then the words from offset 16; bytes 0 to 3 and the size word at 12 stay
    // zero.
    Bytes file(16 + 4 * words.size(), 0);
    file[4] = 'T', file[5] = 'E', file[6] = 'X', file[7] = 'T';
    // Byte 8 holds the words per entry and bytes 9 to 11 the entry count, so (4, 3) gives the word
    // 0x304; a count past 24 bits loses its top byte.
    PutWord(file, 8, wordsPerEntry | entryCount << 8);
    for (std::size_t i = 0; i < words.size(); ++i) {
        PutWord(file, 16 + 4 * i, words[i]);
    }
    return file;
}

class MessageFileTest : public TextSetTest {
protected:
    // The default table: 8140 is a two-byte code, 01 a line break and 00 the stop data.
    MessageFileTest() { LoadTable(u".format\n41=A\n42=B\n01=\\n\n8140=\u3000\n00!=\\0\n"); }

    std::vector<UString> Extract(const Bytes& file, const std::string& name = "a.msg")
    {
        // Each call adds a new item and returns the texts of that last item, so items added
        // earlier stay as they were.
        Set.AddItem(name);
        ExtractMessageFile(Set, file.data(), file.size());
        return Texts(Set.ItemCount() - 1);
    }
};

TEST_F(MessageFileTest, BuildsTheThirtyFiveByteFile)
{
    LoadTable(u"41=A\n00!=\n");
    AddItem("a.msg", {u"A"});
    Bytes buffer;
    ASSERT_EQ(BuildMessageFile(Set, buffer, 0), 35u);
    // Worked layout: a zero word, "TEXT", 0x104 (4 words per entry, 1 entry), size 0x23 = 35; the
    // entry's words 32, 33, 32, 33 point at its empty first string (the stop byte at 32) and its
    // text 41 00 at 33; 16 + 16 + 3 = 35.
    const Bytes expected = {0x00, 0x00, 0x00, 0x00, 0x54, 0x45, 0x58, 0x54, 0x04, 0x01, 0x00, 0x00,
                            0x23, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00,
                            0x20, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00};
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(Extract(buffer), std::vector<UString>{u"A"});
}

TEST_F(MessageFileTest, AnItemWithoutStringsIsTheHeaderAlone)
{
    AddItem("a.msg", {});
    Bytes buffer(100, 0xEE); // whatever the buffer held before is gone
    ASSERT_EQ(BuildMessageFile(Set, buffer, 0), 16u);
    EXPECT_EQ(buffer, (Bytes{0, 0, 0, 0, 'T', 'E', 'X', 'T', 4, 0, 0, 0, 16, 0, 0, 0}));
}

TEST_F(MessageFileTest, BuildThenExtractKeepsTextsLinksAndLayout)
{
    // The escaped bytes 9F 41 come back as the same escapes, not as the A that 41 alone would
    // give.
    const std::vector<UString> texts = {u"AB", u"", u"{9F}{41}A", u"\u3000A\nB", u"BA"};
    AddItem("a.msg", texts);
    Set.SetLink(0, 4, "a.msg", 0); // encoded from its parent, "AB"
    Bytes buffer;
    const std::size_t size = BuildMessageFile(Set, buffer, 0);
    ASSERT_EQ(size, buffer.size());

    EXPECT_EQ(Word(buffer, 12), size);
    EXPECT_EQ(buffer[8], 4);
    EXPECT_EQ(Word(buffer, 8) >> 8, texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Each entry is four words: word 0 the entry's empty first string, word 1 its text, and
        // words 2 and 3 copies of them.
        const std::size_t entry = 16 + 16 * i;
        EXPECT_EQ(Word(buffer, entry), Word(buffer, entry + 8));
        EXPECT_EQ(Word(buffer, entry + 4), Word(buffer, entry + 12));
        // The first string is the stop byte alone.
        EXPECT_EQ(Word(buffer, entry + 4), Word(buffer, entry) + 1);
        EXPECT_EQ(buffer[Word(buffer, entry)], 0x00);
    }
    const std::vector<UString> expected = {u"AB", u"", u"{9F}{41}A", u"\u3000A\nB", u"AB"};
    EXPECT_EQ(Extract(buffer, "copy.msg"), expected);
}

TEST_F(MessageFileTest, BuildsFilesBeyondOneMebibyte)
{
    // Each A is one byte, so the file passes 1 MiB: 16 + 48 for header and table, 3 stop bytes for
    // the empty first strings, and 700001 + 2 + 700001 for the texts, 1400071 in all.
    const UString big(700000, u'A');
    AddItem("big.msg", {big, u"B", big});
    Bytes buffer;
    const std::size_t size = BuildMessageFile(Set, buffer, 0);
    EXPECT_EQ(size, 16u + 3 * 16 + 3 * 2 + 700000 * 2 + 1);
    EXPECT_EQ(Word(buffer, 12), size);
    // Word 1 of entry 2 is the last text's offset: 700000 As and a stop byte before the end.
    EXPECT_EQ(Word(buffer, 16 + 32 + 4), size - 700001);
    EXPECT_EQ(Extract(buffer, "copy.msg"), (std::vector<UString>{big, u"B", big}));
}

TEST_F(MessageFileTest, ReadsWordOneOfEveryEntryThatTheHeaderCovers)
{
    // Strings at 64: "A", at 66: "B"; the text offsets are the words at 20, 36 and 52, and two
    // entries share one string.
    Bytes file = FileWithWords(4, 3, {0, 64, 0, 0, 0, 66, 0, 0, 0, 64, 0, 0});
    // Strings at 64 and 66, since the table of 3 entries of 4 words ends at 16 + 48 = 64.
    file.insert(file.end(), {0x41, 0x00, 0x42, 0x00});
    EXPECT_EQ(Extract(file), (std::vector<UString>{u"A", u"B", u"A"}));

    // Two words per entry: six words, of which words 1 and 5 are text offsets.
    Bytes narrow = FileWithWords(2, 3, {0, 40, 0, 0, 0, 42});
    // The header covers 2 * 3 = 6 words, and word 1 of each four-word stride inside them is read:
    // words 1 and 5, offsets 40 and 42, so two strings come back, not the three the count names.
    narrow.insert(narrow.end(), {0x41, 0x00, 0x42, 0x00});
    EXPECT_EQ(Extract(narrow), (std::vector<UString>{u"A", u"B"}));

    EXPECT_TRUE(Extract(FileWithWords(4, 0, {})).empty());
    EXPECT_TRUE(Log.empty());

    // The count the extract sizes its work for is the strings the files give.
    EXPECT_EQ(MessageStringCount(file.data(), file.size()), 3u);
    EXPECT_EQ(MessageStringCount(narrow.data(), narrow.size()), 2u);
    const Bytes none = FileWithWords(4, 0, {});
    EXPECT_EQ(MessageStringCount(none.data(), none.size()), 0u);
    // A file too short for its header or its entry table counts none.
    EXPECT_EQ(MessageStringCount(file.data(), 15), 0u);
    // 60 bytes, where 3 entries of 4 words need 16 + 48 = 64.
    EXPECT_EQ(MessageStringCount(file.data(), 16 + 4 * 11), 0u);
}

// A file that the build would write otherwise is named with the first way it differs: such a
// file does not come back byte for byte, even where every string does.
TEST_F(MessageFileTest, TellsWhereAFileIsNotLaidOutAsTheBuildWritesIt)
{
    // Built: entries at 16 and 32 point at 48 (stop), 49 (A), 51 (stop) and 52 (B); the cases
    // below edit those words.
    AddItem("a.msg", {u"A", u"B"});
    Bytes built;
    BuildMessageFile(Set, built, 0);
    const auto changed = [&built](const std::function<void(Bytes&)>& change) {
        Bytes file = built;
        change(file);
        return file;
    };
    const struct {
        const char* What;
        Bytes File;
        std::string Expected;
    } cases[] = {
        {"as built", built, ""},
        {"bytes after the last string", changed([](Bytes& f) {
             f.insert(f.end(), {0x41, 0x41, 0x00});
             // The size word follows the longer file, so only the trailing bytes differ from the
             // build.
             PutWord(f, 12, static_cast<std::uint32_t>(f.size()));
         }),
         "it holds 3 bytes after its last string, which the build leaves out"},
        {"another mark", changed([](Bytes& f) { f[4] = 'X'; }),
         "its header is not the one the build writes (its first word, the mark \"TEXT\" or the "
         "file's size)"},
        {"a wrong file size", changed([](Bytes& f) { PutWord(f, 12, 99); }),
         "its header is not the one the build writes (its first word, the mark \"TEXT\" or the "
         "file's size)"},
        // Entry 1's first string is entry 0's text, "A".
        {"a first string that is not empty", changed([](Bytes& f) { PutWord(f, 32, Word(f, 20)); }),
         "the first string of entry 1 is not empty, and the build writes it empty"},
        // Both entries read the second text.
        {"a shared string", changed([](Bytes& f) {
             // Entry 0's words 0 and 1 take entry 1's, 51 and 52, so both entries read B and no
             // entry reads A.
             PutWord(f, 16, Word(f, 32));
             PutWord(f, 20, Word(f, 36));
         }),
         "its strings do not follow one another in the order of its entries, as the build "
         "writes them"},
        {"two words an entry", changed([](Bytes& f) { f[8] = 2; }),
         "its entries have 2 words, where the build writes 4, so that 1 of its 2 entries is left "
         "out"},
        {"no words an entry", changed([](Bytes& f) { f[8] = 0; }),
         "its entries have 0 words, where the build writes 4, so that 2 of its 2 entries are left "
         "out"},
        {"one word an entry", changed([](Bytes& f) { f[8] = 1; }),
         "its entries have 1 word, where the build writes 4, so that 1 of its 2 entries is left "
         "out"},
        {"a byte after the last string", changed([](Bytes& f) {
             f.push_back(0x41);
             PutWord(f, 12, static_cast<std::uint32_t>(f.size()));
         }),
         "it holds 1 byte after its last string, which the build leaves out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh item per case takes the extracted strings, and strings receives each string's
        // bytes for MessageLayoutDifference to compare; its last argument is the stop data, one
        // zero byte, and an empty answer means the file is laid out as the build writes it.
        Set.AddItem("copy.msg");
        std::vector<std::string_view> strings;
        ExtractMessageFile(Set, c.File.data(), c.File.size(), &strings);
        EXPECT_EQ(
            MessageLayoutDifference(c.File.data(), c.File.size(), strings, std::string(1, '\0')),
            c.Expected);
    }
}

TEST_F(MessageFileTest, ReadsNothingOutsideTheFile)
{
    // A count of 2 needs a table ending at 48, but this file ends at 32.
    Bytes cutTable = FileWithWords(4, 2, {32, 33, 32, 33});
    // The text offset 34 equals this file's length, 16 + 16 + 2, one past its last byte.
    Bytes offsetAtEnd = FileWithWords(4, 1, {32, 34, 32, 34});
    offsetAtEnd.insert(offsetAtEnd.end(), {0x00, 0x41});
    Bytes offsetFar = FileWithWords(4, 1, {32, 0x7FFFFFFF, 32, 0x7FFFFFFF});
    offsetFar.insert(offsetFar.end(), {0x00, 0x41, 0x00});
    // The next three files give the string at 33 no stop byte before the end: plain letters, a
    // trailing 9F, and 81 with no byte after it, all with the same error.
    Bytes noStop = FileWithWords(4, 1, {32, 33, 32, 33});
    noStop.insert(noStop.end(), {0x00, 0x41, 0x42});
    Bytes leadByteAtEnd = FileWithWords(4, 1, {32, 33, 32, 33});
    leadByteAtEnd.insert(leadByteAtEnd.end(), {0x00, 0x41, 0x9F});
    Bytes twoByteCodeCut = FileWithWords(4, 1, {32, 33, 32, 33});
    twoByteCodeCut.insert(twoByteCodeCut.end(), {0x00, 0x81});

    struct Case {
        const char* Label;
        Bytes File;
        std::string Error;
    };
    const Case cases[] = {
        {"empty", {}, "ExtractMessageFile: bad.msg is shorter than its header!"},
        {"15 bytes", Bytes(15, 0), "ExtractMessageFile: bad.msg is shorter than its header!"},
        {"cut table", cutTable, "ExtractMessageFile: bad.msg is shorter than its entry table!"},
        {"offset at end", offsetAtEnd,
         "ExtractMessageFile: Text offset out of file in bad.msg! (Entry: 0, Offset: 34)"},
        {"offset far", offsetFar,
         "ExtractMessageFile: Text offset out of file in bad.msg! (Entry: 0, Offset: 2147483647)"},
        {"no stop", noStop,
         "ExtractMessageFile: No stop data before the end of bad.msg! (Entry: 0)"},
        {"lead byte at end", leadByteAtEnd,
         "ExtractMessageFile: No stop data before the end of bad.msg! (Entry: 0)"},
        {"two-byte code cut", twoByteCodeCut,
         "ExtractMessageFile: No stop data before the end of bad.msg! (Entry: 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Set.Clear();
        Set.AddItem("bad.msg");
        // An exact-size copy, so that a read past the end shows under AddressSanitizer.
        std::vector<std::uint8_t> exact(c.File.begin(), c.File.end());
        exact.shrink_to_fit();
        EXPECT_EQ(ErrorOf([&] { ExtractMessageFile(Set, exact.data(), exact.size()); }), c.Error);
    }
}

TEST_F(MessageFileTest, BuildNeedsStopDataOnceThereIsAString)
{
    LoadTable(u"41=A\n");
    // The table has no stop entry: item 0 has no strings and builds as a bare header, while item
    // 1's one string needs stop data to end it.
    AddItem("empty.msg", {});
    AddItem("a.msg", {u"A"});
    Bytes buffer;
    EXPECT_EQ(BuildMessageFile(Set, buffer, 0), 16u);
    EXPECT_EQ(ErrorOf([&] { BuildMessageFile(Set, buffer, 1); }),
              "ExportString: Stop data not found!");
}

TEST_F(MessageFileTest, EveryEntryStartsWithTheWholeStopData)
{
    // Stop data of two bytes, the first stop entry of two: each entry's empty first string is
    // those two bytes, and so is the end of each text.
    LoadTable(u"41=A\nFF00!=\n00!=\\0\n");
    AddItem("a.msg", {u"A", u"", u"AA"});
    Bytes buffer;
    BuildMessageFile(Set, buffer, 0);
    const Bytes expected = {0xFF, 0x00, 0x41, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                            0x00, 0xFF, 0x00, 0x41, 0x41, 0xFF, 0x00};
    EXPECT_EQ(Bytes(buffer.begin() + 16 + 3 * 16, buffer.end()), expected);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Word(buffer, 16 + 16 * i + 4), Word(buffer, 16 + 16 * i) + 2);
    }
}

TEST_F(MessageFileTest, CharactersWithoutAnEntryBecomeTheDefaultBytes)
{
    // x has no entry in the fixture's table and the set's default bytes start empty, so x adds
    // nothing.
    AddItem("a.msg", {u"AxB"});
    Bytes buffer;
    BuildMessageFile(Set, buffer, 0);
    // Offset 33: the one entry's table ends at 32, where its one-byte first string sits.
    EXPECT_EQ(Bytes(buffer.begin() + 33, buffer.end()), (Bytes{0x41, 0x42, 0x00}));
    Set.DefaultBytes = {0x3F};
    BuildMessageFile(Set, buffer, 0);
    EXPECT_EQ(Bytes(buffer.begin() + 33, buffer.end()), (Bytes{0x41, 0x3F, 0x42, 0x00}));
}

} // namespace
} // namespace textset::test
