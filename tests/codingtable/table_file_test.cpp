#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/format.h"
#include "table_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace codingtable {
namespace {

using common::ECreateError;
using std::string_literals::operator""s;
using testing_support::TLogLine;

namespace fs = std::filesystem;

// Table files in a fresh temporary folder.
class TableFileTest : public testing_support::TableTest {
protected:
    std::string PathOf(const std::string& name) const { return (FDir / name).string(); }

    // Writes a file holding exactly these bytes (table files need not be UTF-16).
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = FDir / name;
        fs::create_directories(path.parent_path());
        common::WriteFileAtomic(path.string(), bytes);
        return path.string();
    }

    std::vector<UString> Texts() const
    {
        std::vector<UString> texts;
        for (const TTableRecord& entry : Table.Table) {
            texts.push_back(entry.Text);
        }
        return texts;
    }

    testsupport::TTempDir FTemp;
    const fs::path& FDir = FTemp.Path();
};

TEST_F(TableFileTest, MissingFileIsAnErrorNamingItAsGiven)
{
    EXPECT_THROW(Table.LoadTableFromFile("no/such.tbl", false), ECreateError);
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"File does not exist: no/such.tbl", 3}}));
    EXPECT_TRUE(Table.FileName.empty());
}

TEST_F(TableFileTest, IncludesResolveBesideTheIncludingFileAtAnyDepth)
{
    Write("main.tbl", "41=A\n.include sub/second.tbl\n44=D\n");
    Write("sub/second.tbl", "42=B\n.include  deeper/third.tbl \t\n");
    Write("sub/deeper/third.tbl", "43=C\n");
    // Decoy files where a resolution against the current directory or the top file would land.
    Write("deeper/third.tbl", "58=wrong\n");

    const std::string top = PathOf("main.tbl");
    Table.LoadTableFromFile(top, false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"A", u"B", u"C", u"D"}));
    EXPECT_EQ(Table.FileName, top);
    EXPECT_TRUE(Log.empty());
}

TEST_F(TableFileTest, RelativeTopNameIsExpandedAgainstCurrentDirectory)
{
    Write("main.tbl", ".include sub/second.tbl\n");
    Write("sub/second.tbl", "42=B\n");
    const fs::path kept = fs::current_path();
    fs::current_path(FDir);
    Table.LoadTableFromFile("main.tbl", false);
    fs::current_path(kept);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"B"}));
    EXPECT_EQ(Table.FileName, PathOf("main.tbl"));
}

TEST_F(TableFileTest, FormatModeBelongsToEachFile)
{
    Write("main.tbl", ".format\n41=a\\n\n.include inc.tbl\n44=d\\n\n");
    Write("inc.tbl", "42=b\\n\n.format\n43=c\\n\n");
    Table.LoadTableFromFile(PathOf("main.tbl"), false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"a\n", u"b\\n", u"c\n", u"d\n"}));
}

TEST_F(TableFileTest, TopLevelLoadReplacesIncludeAppends)
{
    Write("one.tbl", "41=A\n");
    Write("two.tbl", "42=B\n");
    Table.LoadTableFromFile(PathOf("one.tbl"), false);
    Table.LoadTableFromFile(PathOf("two.tbl"), true);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"A", u"B"}));
    EXPECT_EQ(Table.FileName, PathOf("one.tbl"));
    Table.LoadTableFromFile(PathOf("two.tbl"), false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"B"}));
    EXPECT_EQ(Table.FileName, PathOf("two.tbl"));
}

TEST_F(TableFileTest, AbsoluteIncludeNameAndListWithoutFile)
{
    const std::string other = Write("elsewhere/abs.tbl", "42=B\n");
    Write("main.tbl", "41=A\n.include " + other + "\n");
    Table.LoadTableFromFile(PathOf("main.tbl"), false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"A", u"B"}));

    // Lines that come from no file: the include name is used as it stands.
    TTable fresh;
    common::TUnicodeLines list;
    list.Lines = {u"40=@", u".include " + common::NarrowToUtf16(other)};
    fresh.LoadTable(&list, false);
    ASSERT_EQ(fresh.Table.size(), 2u);
    EXPECT_EQ(fresh.Table[1].Text, u"B");
    EXPECT_TRUE(fresh.FileName.empty());
}

// Tables made on Windows write "\\" between the folders of an include's name; such a table
// loads everywhere. A file whose name holds the "\\" itself comes first.
TEST_F(TableFileTest, IncludeNamesMayUseBackslashes)
{
    Write("main.tbl", "41=A\n.include sub\\second.tbl\n");
    Write("sub/second.tbl", "42=B\n.include ..\\third.tbl\n");
    Write("third.tbl", "43=C\n");
    Table.LoadTableFromFile(PathOf("main.tbl"), false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"A", u"B", u"C"}));
    EXPECT_TRUE(Log.empty());
#ifndef _WIN32
    Write("sub\\second.tbl", "44=D\n");
    Table.LoadTableFromFile(PathOf("main.tbl"), false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"A", u"D"}));
#endif
}

TEST_F(TableFileTest, FailedIncludesNameTheComposedPath)
{
    const std::string sep(1, common::PathSeparator());
    struct TCase {
        const char* Name;
        std::string Main;
        std::string Message;
    };
    const TCase cases[] = {
        {"missing", "41=A\n.include sub/missing.tbl\n42=B\n",
         "File does not exist: " + PathOf("") + "sub" + sep + "missing.tbl"},
        // Named as written where the name with "\\" between folders finds no file either.
        {"missing, backslash", "41=A\n.include sub\\missing.tbl\n",
         "File does not exist: " + PathOf("") + "sub\\missing.tbl"},
        {"empty name", "41=A\n.include   \n", "File does not exist: " + PathOf("")},
        {"bare word", "41=A\n.include\n", "File does not exist: " + PathOf("")},
        {"self", "41=A\n.include main.tbl\n",
         "TGameText.LoadTable: Include loop: " + PathOf("main.tbl")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.clear();
        Write("main.tbl", c.Main);
        EXPECT_THROW(Table.LoadTableFromFile(PathOf("main.tbl"), false), ECreateError);
        EXPECT_EQ(Log, (std::vector<TLogLine>{{c.Message, 3}}));
        // What was loaded before the failing line stays.
        ASSERT_FALSE(Table.Table.empty());
        EXPECT_EQ(Table.Table[0].Text, u"A");
    }
}

TEST_F(TableFileTest, IncludeLoopThroughOtherFilesAndLinks)
{
    Write("a.tbl", "41=A\n.include sub/b.tbl\n");
    Write("sub/b.tbl", "42=B\n.include ../c.tbl\n");
    Write("c.tbl", "43=C\n.include a.tbl\n");
    EXPECT_THROW(Table.LoadTableFromFile(PathOf("a.tbl"), false), ECreateError);
    EXPECT_EQ(
        Log, (std::vector<TLogLine>{{"TGameText.LoadTable: Include loop: " + PathOf("a.tbl"), 3}}));
    EXPECT_EQ(Texts(), (std::vector<UString>{u"A", u"B", u"C"}));

#ifndef _WIN32
    // A link to the file under another name is the same file.
    Log.clear();
    Write("d.tbl", "44=D\n.include link.tbl\n");
    fs::create_symlink(FDir / "d.tbl", FDir / "link.tbl");
    EXPECT_THROW(Table.LoadTableFromFile(PathOf("d.tbl"), false), ECreateError);
    EXPECT_EQ(Log, (std::vector<TLogLine>{
                       {"TGameText.LoadTable: Include loop: " + PathOf("link.tbl"), 3}}));
#endif

    // Including one file twice, side by side, is no loop.
    Log.clear();
    Write("twice.tbl", ".include c2.tbl\n.include c2.tbl\n");
    Write("c2.tbl", "43=C\n");
    Table.LoadTableFromFile(PathOf("twice.tbl"), false);
    EXPECT_EQ(Texts(), (std::vector<UString>{u"C", u"C"}));
    EXPECT_TRUE(Log.empty());
}

// Files that each include the next one twice read the last one twice as often with every file:
// a few small files would keep the load going for ever. One file is read at most 64 times.
TEST_F(TableFileTest, OneFileIsReadOnlySoOften)
{
    for (int files : {7, 8}) {
        SCOPED_TRACE(files);
        Log.clear();
        for (int i = 1; i < files; ++i) {
            const std::string next = "d" + std::to_string(i + 1) + ".tbl";
            Write("d" + std::to_string(i) + ".tbl",
                  ".include " + next + "\n.include " + next + "\n");
        }
        Write("d" + std::to_string(files) + ".tbl", "41=A\n");
        if (files == 7) {
            Table.LoadTableFromFile(PathOf("d1.tbl"), false);
            EXPECT_EQ(Texts(), std::vector<UString>(64, u"A"));
            EXPECT_TRUE(Log.empty());
        } else {
            EXPECT_THROW(Table.LoadTableFromFile(PathOf("d1.tbl"), false), ECreateError);
            EXPECT_EQ(
                Log,
                (std::vector<TLogLine>{
                    {"TGameText.LoadTable: Included more than 64 times: " + PathOf("d8.tbl"), 3}}));
        }
    }
}

TEST_F(TableFileTest, EncodingsOfTableFiles)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::vector<UString> Texts;
    };
    const TCase cases[] = {
        {"utf16le",
         "\xFF\xFE"
         "4\0"
         "1\0=\0\xE9\0\r\0\n\0"
         "8\0"
         "1\0"
         "4\0"
         "0\0=\0\x22\x6F"s,
         {u"\u00E9", u"\u6F22"}},
        {"utf16be",
         "\xFE\xFF"
         "\0"
         "4\0"
         "1\0=\0\xE9\0\n\0"
         "8\0"
         "1\0"
         "4\0"
         "0\0=\x6F\x22"s,
         {u"\u00E9", u"\u6F22"}},
        {"utf8 bom",
         "\xEF\xBB\xBF"
         "41=\xC3\xA9\r\n8140=\xE6\xBC\xA2",
         {u"\u00E9", u"\u6F22"}},
        {"utf8", "41=\xC3\xA9\r\n8140=\xE6\xBC\xA2", {u"\u00E9", u"\u6F22"}},
        {"windows-1252", "41=\xE9\r\n80=\x80", {u"\u00E9", u"\u20AC"}},
        {"empty file", "", {}},
        {"bom only", "\xFF\xFE", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Table.LoadTableFromFile(Write("enc.tbl", c.Bytes), false);
        EXPECT_EQ(Texts(), c.Texts);
    }
    EXPECT_TRUE(Log.empty());
}

// Lines of some megabytes, as a text and as a key, among short entries: they load whole, and
// convert both ways like any other entry, also when the input stops one unit short of them.
TEST_F(TableFileTest, LinesOfMegabytesLoadAndConvert)
{
    // Entries for the lowercase letters and the blank give each of them its ASCII byte.
    std::string table = "41=A\r\n20= \r\n";
    for (char c = 'a'; c <= 'z'; ++c) {
        table += common::Format("%x=%s\r\n", {static_cast<std::int64_t>(c), std::string(1, c)});
    }
    std::string longText = "B";
    for (std::size_t i = 0; longText.size() < (2u << 20); ++i) {
        longText +=
            {'w', static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26), ' '};
    }
    std::vector<std::uint8_t> longKey;
    std::string longHex;
    for (std::size_t i = 0; longKey.size() < (1u << 20); ++i) {
        const auto byte = static_cast<std::uint8_t>(0x80 + i * 7 % 0x7F);
        longKey.push_back(byte);
        longHex += "0123456789ABCDEF"[byte >> 4];
        longHex += "0123456789ABCDEF"[byte & 15];
    }
    table += "4243=" + longText + "\r\n" + longHex + "=D\r\n42=B\r\n";
    Table.SetByteMask(u"{%2x}");
    Table.LoadTableFromFile(Write("long.tbl", table), false);
    EXPECT_TRUE(Log.empty());
    ASSERT_EQ(Table.Table.size(), 31u);
    const UString text = common::NarrowToUtf16(longText);

    const std::uint8_t codes[] = {0x41, 0x42, 0x43, 0x41};
    UString decoded;
    EXPECT_EQ(Table.ImportText(codes, std::size(codes), decoded, {}, 0), std::size(codes));
    EXPECT_EQ(decoded, u"A" + text + u"A");
    TByteArray bytes;
    Table.ExportString(&bytes, u"A" + text + u"A", false);
    EXPECT_EQ(bytes, TByteArray(std::begin(codes), std::end(codes)));
    // One unit short of the long text, "B" and the letters take over.
    bytes.clear();
    Table.ExportString(&bytes, text.substr(0, text.size() - 1), false);
    EXPECT_EQ(bytes, TByteArray(longText.begin(), longText.end() - 1));

    decoded.clear();
    EXPECT_EQ(Table.ImportText(longKey.data(), longKey.size(), decoded, {}, 0), longKey.size());
    EXPECT_EQ(decoded, u"D");
    bytes.clear();
    Table.ExportString(&bytes, u"D", false);
    EXPECT_EQ(bytes, longKey);
    decoded.clear();
    EXPECT_EQ(Table.ImportText(longKey.data(), longKey.size() - 1, decoded, {}, 0),
              longKey.size() - 1);
    // Every byte raw, "{80}" first.
    EXPECT_EQ(decoded.size(), 4 * (longKey.size() - 1));
    EXPECT_EQ(decoded.substr(0, 4), u"{80}");
}

TEST_F(TableFileTest, BinaryGarbageLoadsWithWarningsOnly)
{
    std::mt19937 random(20240611);
    std::string garbage(4096, '\0');
    for (char& c : garbage) {
        // No NUL, so the whole of it is read; no '.', so no include can be spelled by chance.
        do {
            c = static_cast<char>(random() & 0xFF);
        } while (c == '\0' || c == '.');
    }
    for (const std::string& bytes : {garbage, "\xFF\xFE"s + garbage, "\xFE\xFF"s + garbage}) {
        Log.clear();
        EXPECT_NO_THROW(Table.LoadTableFromFile(Write("garbage.tbl", bytes), false));
        EXPECT_FALSE(Log.empty());
        for (const TLogLine& line : Log) {
            EXPECT_EQ(line.Level, 2);
            EXPECT_EQ(line.Msg.rfind("TGameText.LoadTable: Invalid table line: ", 0), 0u);
        }
    }
}

} // namespace
} // namespace codingtable
