/*
 * Runs the scrivox program end to end in a fresh temporary folder: each test writes a coding
 * table, message files or a text file, starts the program through RunScrivox with a key (-e
 * extract, -b build) and compares its exit status, console lines, error stream and the files it
 * leaves. The ScrivoxTest fixture resolves names against its TTempDir and starts runs there; tests
 * whose cases must not share files make a TTempDir of their own. Lines() is compared to what
 * follows the banner, OutLines() and Out to the whole output. Many tests extract and then build to
 * show that bytes come back unchanged.
 */
#include "scrivox_fixture.h"
#include "tools/gamegen/corpus.h"

#include <map>

namespace scrivox::test {
namespace {

using Lines = std::vector<std::string>;

// The two lines every run prints first; the usage test expects them before Usage, and the test of
// refused names finds them at the head of Out.
const Lines Banner = {"Vantrel text extractor/paster by the Vantrel team",
                      "Made for game translators by the Vantrel tools project"};

// The program's help, line for line with its blank lines; it is matched exactly, so any change to
// the help's wording must be made here as well.
const Lines Usage = {
    "Usage:",
    "  Scrivox <key> <dir> <table> <text> [optimize_data]",
    "  Scrivox -c <dir> <table> <text> <font> <width> [lines] [optimize_data]",
    "",
    "Keys:",
    "  -e         - Extract text",
    "  -b         - Build text files",
    "  -c         - Check that the text fits, writing nothing: warn of each string",
    "               whose widest line is over <width> pixels in the glyphon <font>,",
    "               or that has more than [lines] lines; exit status 1 if any does",
    "",
    "Dir          - directory with *.msg files",
    "Table        - coding table with advanced features:",
    "  - Unicode supported ;)",
    "  - Directives:",
    "    .format         - use cpp formatting string (\\n, \\t, etc)",
    "    .normal         - use standard text format (default)",
    "    .include <name> - include table file",
    "  - Stop data must be defines as <data>!=<text>, for example - 02!=\\0",
    "Text - text file",
    "Optimize data - if defined, the text will be optimized",
    "                (All the duplicate strings will be removed)",
};

// Each test gets a new TTempDir; the helpers below take names relative to it.
class ScrivoxTest : public ::testing::Test {
protected:
    // Dir.File("") names the folder itself, so runs start there and relative arguments such as
    // "game" or "text.txt" reach the files that Write made.
    TRunResult Run(const std::vector<std::string>& args) { return RunScrivox(args, Dir.File("")); }
    std::string File(const std::string& name) const { return Dir.File(name); }
    void Write(const std::string& name, const std::string& bytes) { WriteAll(File(name), bytes); }
    std::string Read(const std::string& name) const { return ReadAll(File(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    TTempDir Dir;
};

// Too few arguments, a key in capitals, an unknown key, a key without its dash, or -c without its
// width: each prints the banner and the usage, exits 0 and says nothing on the error stream.
TEST_F(ScrivoxTest, PrintsTheUsageTextForAnythingButARun)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-e", "game", "game.tbl"},
        {"-b", "game", "game.tbl"},
        {"-E", "game", "game.tbl", "text.txt"},
        {"-B", "game", "game.tbl", "text.txt", "opt.txt"},
        {"-x", "game", "game.tbl", "text.txt"},
        {"e", "game", "game.tbl", "text.txt"},
        {"-c", "game", "game.tbl", "text.txt", "font.fnt"},
        {"-C", "game", "game.tbl", "text.txt", "font.fnt", "240"},
    };
    // OutLines holds the whole output, so the expected lines start with the banner, unlike the
    // Lines() checks elsewhere.
    Lines expected = Banner;
    expected.insert(expected.end(), Usage.begin(), Usage.end());
    for (const auto& args : cases) {
        // The empty argument list has no args[0] to label its trace, hence the fixed label.
        SCOPED_TRACE(args.empty() ? "no parameters" : args[0]);
        const TRunResult result = Run(args);
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(result.OutLines(), expected);
        EXPECT_EQ(result.Err, "");
    }
}

// The smallest build: one item with one string, checked against every byte of the message file,
// then extracted back into the identical text file.
TEST_F(ScrivoxTest, BuildsTheThirtyFiveByteFileAndExtractsItBack)
{
    std::filesystem::create_directory(File("game"));
    // Code 41 reads as A; 00 is the stop data, whose text after "!=" is empty, so it shows as
    // nothing in the text file.
    Write("game.tbl", "41=A\n00!=\n");
    // A text item: the header names the message file and its string count, an empty line follows,
    // then each string ends with a line {E} and an empty line.
    const std::string text = Utf16File("[@a.msg,1]\n\nA\n{E}\n\n");
    Write("text.txt", text);

    TRunResult build = Run({"-b", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(build.Status, 0);
    // A build logs the table and the text as loaded, then one progress line per message file
    // counted from one, then Done!.
    EXPECT_EQ(build.Lines(), (Lines{"Table loaded!", "Text loaded!", "[1/1] a.msg", "Done!"}));
    // The length 35 is given because the literal holds zero bytes that would otherwise end it
    // early; the file is compared byte for byte.
    const std::string expected("\x00\x00\x00\x00TEXT\x04\x01\x00\x00\x23\x00\x00\x00"
                               "\x20\x00\x00\x00\x21\x00\x00\x00\x20\x00\x00\x00\x21\x00\x00\x00"
                               "\x00\x41\x00",
                               35);
    EXPECT_EQ(Read("game/a.msg"), expected);

    // The folder given with a trailing slash reads as the one without; an extract logs each
    // message file's name and then Done!.
    TRunResult extract = Run({"-e", "game/", "game.tbl", "again.txt"});
    EXPECT_EQ(extract.Status, 0);
    EXPECT_EQ(extract.Lines(), (Lines{"a.msg", "Done!"}));
    // Extracting the built file reproduces the text that was written, byte order mark included.
    EXPECT_EQ(Read("again.txt"), text);
}

// Two message files, one with two strings and one with none, give one item each in name order; the
// empty file still gets its header, with count 0 and no blocks.
TEST_F(ScrivoxTest, ExtractsTheTextFileExample)
{
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    // The second string holds a line break: in the text file it becomes a second line of the same
    // block, which only {E} ends.
    Write("game/a.msg", MessageFile({"Hello", "Two\nlines"}));
    Write("game/b.msg", MessageFile({}));

    TRunResult result = Run({"-e", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Lines(), (Lines{"a.msg", "b.msg", "Done!"}));
    EXPECT_EQ(Read("text.txt"), Utf16File("[@a.msg,2]\n"
                                          "\n"
                                          "Hello\n"
                                          "{E}\n"
                                          "\n"
                                          "Two\n"
                                          "lines\n"
                                          "{E}\n"
                                          "\n"
                                          "[@b.msg,0]\n"
                                          "\n"));
}

// Optimize data keeps a string that repeats across message files only once in the text file and
// lets the build put it back; a translation of the kept copy reaches both places.
TEST_F(ScrivoxTest, OptimizedExtractAndBuildRestoreLinkedStrings)
{
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    const std::string a = MessageFile({"Hello", "X"});
    const std::string b = MessageFile({"Y", "Hello"});
    Write("game/a.msg", a);
    Write("game/b.msg", b);

    // An optimized extract logs each file as it is read, then Optimizing... and a progress line
    // per file.
    TRunResult extract = Run({"-e", "game", "game.tbl", "text.txt", "opt.txt"});
    EXPECT_EQ(extract.Status, 0);
    EXPECT_EQ(extract.Lines(),
              (Lines{"a.msg", "b.msg", "Optimizing...", "[1/2] a.msg", "[2/2] b.msg", "Done!"}));
    // Lines of the optimize data end in CR LF. Each header repeats the full string count; a link
    // line reads string,file,string: here string 1 of b.msg is string 0 of a.msg, the duplicate
    // Hello.
    EXPECT_EQ(Read("opt.txt"), "[@a.msg,2]\r\n\r\n[@b.msg,2]\r\n1,a.msg,0\r\n\r\n");
    // b.msg keeps the count 2 in its header but holds only its own string Y: the linked Hello is
    // left out of the text.
    EXPECT_EQ(Read("text.txt"),
              Utf16File("[@a.msg,2]\n\nHello\n{E}\n\nX\n{E}\n\n[@b.msg,2]\n\nY\n{E}\n\n"));

    // With both message files gone, the build has only the text and the optimize data to make them
    // from.
    std::filesystem::remove(File("game/a.msg"));
    std::filesystem::remove(File("game/b.msg"));
    TRunResult build = Run({"-b", "game", "game.tbl", "text.txt", "opt.txt"});
    EXPECT_EQ(build.Status, 0);
    // An optimized build logs the optimize data as loaded between the table and the text.
    EXPECT_EQ(build.Lines(), (Lines{"Table loaded!", "Optimize data loaded!", "Text loaded!",
                                    "[1/2] a.msg", "[2/2] b.msg", "Done!"}));
    EXPECT_EQ(Read("game/a.msg"), a);
    EXPECT_EQ(Read("game/b.msg"), b);

    // A translation of the first occurrence reaches its duplicate too.
    Write("text.txt", Utf16File("[@a.msg,2]\n\nHallo\n{E}\n\nX\n{E}\n\n[@b.msg,2]\n\nY\n{E}\n\n"));
    EXPECT_EQ(Run({"-b", "game", "game.tbl", "text.txt", "opt.txt"}).Status, 0);
    // Hallo reaches b.msg too, since its string 1 is taken from a.msg's string 0 at build time.
    EXPECT_EQ(Read("game/a.msg"), MessageFile({"Hallo", "X"}));
    EXPECT_EQ(Read("game/b.msg"), MessageFile({"Y", "Hallo"}));
}

// With either key a missing table ends the run at once: status 1, one error line naming the file,
// the exception class on the error stream, and no text file made.
TEST_F(ScrivoxTest, AMissingTableEndsTheRun)
{
    std::filesystem::create_directory(File("game"));
    Write("game/a.msg", MessageFile({"A"}));
    for (const char* key : {"-e", "-b"}) {
        SCOPED_TRACE(key);
        TRunResult result = Run({key, "game", "nope.tbl", "text.txt"});
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Lines(), Lines{"***ERROR: File does not exist: nope.tbl"});
        // Target.Line gives one line with the platform's line end; the error stream carries the
        // class name only.
        EXPECT_EQ(result.Err, Target.Line("ECreateError"));
        EXPECT_FALSE(Exists("text.txt"));
    }
}

// A table line that is no entry is only warned about: the run goes on, extracts and exits 0.
TEST_F(ScrivoxTest, WarningsLetTheRunGoOn)
{
    std::filesystem::create_directory(File("game"));
    // The loader knows no comment lines: the whole line, semicolon included, comes back in the
    // warning.
    Write("game.tbl", "; a comment the table does not allow\n41=A\n00!=\n");
    Write("game/a.msg", MessageFile({"A"}));
    TRunResult result = Run({"-e", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Lines(),
              (Lines{"***WARNING: TGameText.LoadTable: Invalid table line: ; a comment the table "
                     "does not allow",
                     "a.msg", "Done!"}));
}

// A folder named like a message file and a file of another extension are skipped; with nothing
// left to read the run prints nothing after the banner, exits 0 and makes neither the text file
// nor the optimize data.
TEST_F(ScrivoxTest, ADirectoryWithoutMessageFilesWritesNothing)
{
    std::filesystem::create_directory(File("game"));
    std::filesystem::create_directory(File("game/folder.msg"));
    Write("game/notes.txt", "not a message file");
    Write("game.tbl", AsciiTable());
    TRunResult result = Run({"-e", "game", "game.tbl", "text.txt", "opt.txt"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Lines(), Lines{});
    EXPECT_FALSE(Exists("text.txt"));
    EXPECT_FALSE(Exists("opt.txt"));
}

// Message files are found by their .msg extension in any letter case, hidden ones included, while
// c.msg.bak is left out.
TEST_F(ScrivoxTest, MessageFilesAreFoundInByteOrderInAnyCase)
{
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    for (const char* name : {"b.msg", "A.MSG", ".hidden.msg", "a.Msg", "c.msg.bak"}) {
        Write(std::string("game/") + name, MessageFile({name}));
    }
    // A message file that is only readable is extracted all the same, since the extract only reads
    // it.
    std::filesystem::permissions(File("game/b.msg"), std::filesystem::perms::owner_read);
    TRunResult result = Run({"-e", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(result.Status, 0);
    // Names sort by their bytes: the dot comes before capitals and capitals before small letters,
    // giving .hidden.msg, A.MSG, a.Msg, b.msg.
    EXPECT_EQ(result.Lines(), (Lines{".hidden.msg", "A.MSG", "a.Msg", "b.msg", "Done!"}));

    // The current directory, when dir is empty.
    TRunResult here = RunScrivox({"-e", "", "../game.tbl", "../here.txt"}, File("game"));
    // Run from inside game, with table and text one level up, the empty folder argument gives the
    // same text as naming game from above.
    EXPECT_EQ(here.Status, 0);
    EXPECT_EQ(Read("here.txt"), Read("text.txt"));
}

// A character the table lacks is built as the table's own question mark when it has an entry for
// ?, and is dropped when it has none: é gives A?B, then AB.
TEST_F(ScrivoxTest, TheQuestionMarkStandsInForCharactersTheTableLacks)
{
    std::filesystem::create_directory(File("game"));
    Write("text.txt", Utf16File("[@a.msg,1]\n\nA\u00E9B\n{E}\n\n"));
    Write("with.tbl", "41=A\n42=B\n3F=?\n00!=\n");
    Write("without.tbl", "41=A\n42=B\n00!=\n");
    EXPECT_EQ(Run({"-b", "game", "with.tbl", "text.txt"}).Status, 0);
    EXPECT_EQ(Read("game/a.msg"), MessageFile({"A?B"}));
    EXPECT_EQ(Run({"-b", "game", "without.tbl", "text.txt"}).Status, 0);
    EXPECT_EQ(Read("game/a.msg"), MessageFile({"AB"}));
}

// Every spelling of the folder, bare, with a slash, with the program's separator or as ./game/
// with separators, must extract and build the same files; the table's path uses the separator as
// well.
TEST_F(ScrivoxTest, ADirectoryReadsTheSameWithOrWithoutItsSeparator)
{
    const std::string sep(1, Target.Separator);
    std::filesystem::create_directory(File("game"));
    std::filesystem::create_directory(File("tables"));
    Write("tables/game.tbl", AsciiTable());
    const std::string message = MessageFile({"Hello"});
    const std::string table = "tables" + sep + "game.tbl";
    for (const std::string& dir :
         std::vector<std::string>{"game", "game/", "game" + sep, "." + sep + "game" + sep}) {
        SCOPED_TRACE(dir);
        // a.msg is written anew for each spelling and removed before the build, so each spelling
        // is checked in both directions.
        Write("game/a.msg", message);
        TRunResult extract = Run({"-e", dir, table, "text.txt"});
        EXPECT_EQ(extract.Status, 0) << extract.Err;
        EXPECT_EQ(Read("text.txt"), Utf16File("[@a.msg,1]\n\nHello\n{E}\n\n"));
        std::filesystem::remove(File("game/a.msg"));
        TRunResult build = Run({"-b", dir, table, "text.txt"});
        EXPECT_EQ(build.Status, 0) << build.Err;
        EXPECT_EQ(Read("game/a.msg"), message);
    }
}

// Names reach their files whatever code page the console shows them in: a folder, message files
// and a text file named in Cyrillic and Greek, with a Latin accent.
TEST_F(ScrivoxTest, NamesOfAnyScriptReachTheirFiles)
{
    // Folder, text file and message file names in Cyrillic and Greek, one with a Latin accent and
    // a space, all given in UTF-8.
    const std::string dir = "\u0438\u0433\u0440\u0430";
    const std::string text = "\u0442\u0435\u043A\u0441\u0442.txt";
    const std::vector<std::string> names = {"\u03A9mega \u00E9.msg", "\u0416\u0443\u043A.msg"};
    std::filesystem::create_directory(File(dir));
    Write("game.tbl", AsciiTable());
    for (const std::string& name : names) {
        Write(dir + "/" + name, MessageFile({"A"}));
    }

    TRunResult extract = Run({"-e", dir, "game.tbl", text});
    EXPECT_EQ(extract.Status, 0) << extract.Err;
    // The console shows names through Target.ConsoleText, as the console's code page renders them,
    // while the text file holds the names themselves.
    EXPECT_EQ(extract.Lines(),
              (Lines{Target.ConsoleText(names[0]), Target.ConsoleText(names[1]), "Done!"}));
    EXPECT_EQ(Read(text),
              Utf16File("[@" + names[0] + ",1]\n\nA\n{E}\n\n[@" + names[1] + ",1]\n\nA\n{E}\n\n"));

    // The folder is emptied so that the build must make both message files from the names in the
    // text file alone.
    std::filesystem::remove_all(File(dir));
    std::filesystem::create_directory(File(dir));
    TRunResult build = Run({"-b", dir, "game.tbl", text});
    EXPECT_EQ(build.Status, 0) << build.Err;
    EXPECT_EQ(build.Lines(),
              (Lines{"Table loaded!", "Text loaded!", "[1/2] " + Target.ConsoleText(names[0]),
                     "[2/2] " + Target.ConsoleText(names[1]), "Done!"}));
    for (const std::string& name : names) {
        EXPECT_EQ(Read(dir + "/" + name), MessageFile({"A"})) << name;
    }

    // A file the program cannot open is named in the error report as the console shows names.
    TRunResult missing = Run({"-b", dir, "game.tbl", text, names[1]});
    // The fifth argument names optimize data that does not exist here; opening it fails, the run
    // ends with status 1 and the error stream names the file as it was given.
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, Target.Line("EInOutError: cannot open \"" + names[1] +
                                       "\": No such file or directory"));

    // A terminal shows every name as it is, whatever the narrow code page lacks.
    EXPECT_EQ(RunScrivoxOnTerminal({"-e", dir, "game.tbl", text}, File("")),
              Banner[0] + "\n" + Banner[1] + "\n" + names[0] + "\n" + names[1] + "\nDone!\n");
}

// A table without a byte order mark is UTF-8 when its bytes are valid UTF-8, else the narrow
// code page; its lines, invalid ones in the warnings too, keep their characters either way.
TEST_F(ScrivoxTest, ATableWithoutByteOrderMarkIsUtf8OrTheNarrowCodePage)
{
    // One way of writing the characters of the entry for 41 into a table that has no byte order
    // mark.
    struct TCase {
        const char* Label;
        std::string Characters; // the table's bytes for the entry of 41
        std::string Utf8;       // what they read as
    };
    // The second case's bytes are not valid UTF-8, so its expected reading comes from the target's
    // narrow code page through Target.NarrowFallback.
    const TCase cases[] = {
        {"UTF-8", "\u0416\u00E9", "\u0416\u00E9"},
        {"narrow code page", "\xC0\xE9",
         common::Utf16ToUtf8(Target.NarrowFallback.Decode("\xC0\xE9"))},
    };
    std::filesystem::create_directory(File("game"));
    Write("game/a.msg", MessageFile({"A"}));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // The second table line, the characters without any "=", is invalid on purpose: its
        // warning shows how the line's bytes were read. Lines end in CR LF.
        Write("game.tbl", "41=" + c.Characters + "\r\n" + c.Characters + "\r\n00!=\r\n");
        TRunResult result = Run({"-e", "game", "game.tbl", "text.txt"});
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Lines(), (Lines{"***WARNING: TGameText.LoadTable: Invalid table line: " +
                                             Target.ConsoleText(c.Utf8),
                                         "a.msg", "Done!"}));
        // The message file's A, code 41, comes out as the entry's characters in the text file.
        EXPECT_EQ(Read("text.txt"), Utf16File("[@a.msg,1]\n\n" + c.Utf8 + "\n{E}\n\n"));
    }
}

// One run of the bad-input test: files written first, relative to the case's folder, its
// arguments, the lines after the banner, exit status, error stream, and the files that must still
// hold the bytes Files gave them.
struct TBadInputCase {
    const char* Label;
    std::vector<std::pair<std::string, std::string>> Files;
    std::vector<std::string> Args;
    Lines Output; // after the banner
    int Status;
    std::string Err;
    // Files whose content must be as Files gave them after the run.
    std::vector<std::string> Unchanged;
};

// The first size bytes of bytes; a size past the end gives the whole string.
std::string Truncated(const std::string& bytes, std::size_t size)
{
    return bytes.substr(0, size);
}

// Writes value over the four bytes at offset, lowest byte first: 5000, hex 1388, becomes 88 13 00
// 00. offset plus 4 must not pass the end of bytes.
std::string WithWord(std::string bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

// Each broken input ends the run with a message saying what is wrong, while the files a failing
// run would replace keep their old bytes and no .tmp file is left.
TEST_F(ScrivoxTest, BadInputGivesAClearMessageAndKeepsGoodFiles)
{
    const std::string table = AsciiTable();
    const std::string good = MessageFile({"Hello", "X"});
    const std::string oldText = Utf16File("[@a.msg,1]\n\nOld\n{E}\n\n");
    const std::string oldMsg = "old message file";
    const std::vector<std::string> extract = {"-e", "game", "game.tbl", "text.txt", "opt.txt"};
    const std::vector<std::string> build = {"-b", "game", "game.tbl", "text.txt"};
    const std::vector<std::string> buildOpt = {"-b", "game", "game.tbl", "text.txt", "opt.txt"};
    // Runs that fail through a logged error end with the class name ECreateError alone on the
    // error stream; the others expect the message of their own class.
    const std::string err = Target.Line("ECreateError");

    // Extracts of damaged message files stop at the first bad file and keep the old text.txt, even
    // when an earlier file read well, as the text is written only after every file is read. Build
    // failures keep the old a.msg. A link line naming a string number past its item's count, or
    // standing before any header, is only logged and the build still ends with status 0. Failures
    // to convert or to open a file go to the error stream with their own class.
    const TBadInputCase cases[] = {
        {"empty message file",
         {{"game/a.msg", ""}, {"text.txt", oldText}},
         extract,
         {"a.msg", "***ERROR: ExtractMessageFile: a.msg is shorter than its header!"},
         1,
         err,
         {"text.txt"}},
        {"message file shorter than its header",
         {{"game/a.msg", Truncated(good, 11)}, {"text.txt", oldText}},
         extract,
         {"a.msg", "***ERROR: ExtractMessageFile: a.msg is shorter than its header!"},
         1,
         err,
         {"text.txt"}},
        {"message file shorter than its entry table",
         {{"game/a.msg", Truncated(good, 40)}, {"text.txt", oldText}},
         extract,
         {"a.msg", "***ERROR: ExtractMessageFile: a.msg is shorter than its entry table!"},
         1,
         err,
         {"text.txt"}},
        {"text offset outside the file",
         {{"game/a.msg", WithWord(good, 36, 5000)}, {"text.txt", oldText}},
         extract,
         {"a.msg", "***ERROR: ExtractMessageFile: Text offset out of file in a.msg! (Entry: 1, "
                   "Offset: 5000)"},
         1,
         err,
         {"text.txt"}},
        {"string without stop data",
         {{"game/a.msg", Truncated(good, good.size() - 1)}, {"text.txt", oldText}},
         extract,
         {"a.msg",
          "***ERROR: ExtractMessageFile: No stop data before the end of a.msg! (Entry: 1)"},
         1,
         err,
         {"text.txt"}},
        {"second file bad, first file good",
         {{"game/a.msg", good}, {"game/b.msg", "TEXT"}, {"text.txt", oldText}},
         extract,
         {"a.msg", "b.msg", "***ERROR: ExtractMessageFile: b.msg is shorter than its header!"},
         1,
         err,
         {"text.txt"}},
        {"missing directory",
         {},
         {"-e", "nowhere", "game.tbl", "text.txt"},
         {},
         1,
         Target.Line("EInOutError: cannot open directory \"nowhere" +
                     std::string(1, Target.Separator) + "\": No such file or directory"),
         {}},
        {"unterminated header",
         {{"game/a.msg", oldMsg}, {"text.txt", Utf16File("[@a.msg,1")}},
         build,
         {"Table loaded!", "***ERROR: Unterminated block header! (Pos: 1)"},
         1,
         err,
         {"game/a.msg"}},
        {"missing end delimiter",
         {{"game/a.msg", oldMsg}, {"text.txt", Utf16File("[@a.msg,1]\n\nHello\n\n")}},
         build,
         {"Table loaded!", "***ERROR: LoadItem: Unterminated string block!",
          "***ERROR: Invalid Structure!",
          "***ERROR: Damaged text file at line 3: a.msg, string 0: the string has no end mark"},
         1,
         err,
         {"game/a.msg"}},
        {"header naming no item in optimized mode",
         {{"game/a.msg", oldMsg},
          {"opt.txt", "[@a.msg,1]\r\n\r\n"},
          {"text.txt", Utf16File("[@b.msg,1]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!", "Optimize data loaded!", "***ERROR: FindItem: Not found!",
          "***ERROR: Damaged text file at line 1: b.msg: the optimize data names no message file "
          "of that name (was the header edited?)"},
         1,
         err,
         {"game/a.msg"}},
        {"optimize data count not a number",
         {{"game/a.msg", oldMsg},
          {"opt.txt", "[@a.msg,x]\r\n\r\n"},
          {"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!"},
         1,
         Target.Line("EConvertError: 'x' is not a valid integer value"),
         {"game/a.msg"}},
        {"optimize data link out of range",
         {{"opt.txt", "[@a.msg,1]\r\n3,a.msg,0\r\n\r\n"},
          {"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!", "***ERROR: Invalid string number in line 3,a.msg,0!",
          "Optimize data loaded!", "Text loaded!", "[1/1] a.msg", "Done!"},
         0,
         "",
         {}},
        {"optimize data link before a header",
         {{"opt.txt", "0,a.msg,0\r\n[@a.msg,1]\r\n\r\n"},
          {"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!", "***ERROR: No item for link line 0,a.msg,0!", "Optimize data loaded!",
          "Text loaded!", "[1/1] a.msg", "Done!"},
         0,
         "",
         {}},
        {"optimize data count far beyond the text file",
         {{"game/a.msg", oldMsg},
          {"opt.txt", "[@a.msg,16000000]\r\n\r\n"},
          {"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!", "***ERROR: Optimize data: the header [@a.msg,16000000] counts more "
                           "strings than the text file holds!"},
         1,
         err,
         {"game/a.msg"}},
        // Without a text file the counts are bounded as by an empty one: they cannot claim
        // memory for strings that no file holds.
        {"optimize data count far beyond a missing text file",
         {{"game/a.msg", oldMsg}, {"opt.txt", "[@a.msg,16000000]\r\n\r\n"}},
         buildOpt,
         {"Table loaded!", "***ERROR: Optimize data: the header [@a.msg,16000000] counts more "
                           "strings than the text file holds!"},
         1,
         err,
         {"game/a.msg"}},
        {"missing optimize data",
         {{"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!"},
         1,
         Target.Line("EInOutError: cannot open \"opt.txt\": No such file or directory"),
         {}},
        {"missing text file",
         {},
         build,
         {"Table loaded!", "***ERROR: File does not exist: text.txt"},
         1,
         err,
         {}},
        {"table without stop data",
         {{"game.tbl", "41=A\n"},
          {"game/a.msg", oldMsg},
          {"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n")}},
         build,
         {"Table loaded!", "Text loaded!", "[1/1] a.msg",
          "***ERROR: ExportString: Stop data not found!"},
         1,
         err,
         {"game/a.msg"}},
        {"item name that leaves the directory",
         {{"a.msg", oldMsg},
          {"game/a.msg", oldMsg},
          {"text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n[@../a.msg,1]\n\nB\n{E}\n\n")}},
         build,
         {"Table loaded!", "Text loaded!", "***ERROR: Invalid message file name! (../a.msg)"},
         1,
         err,
         {"a.msg", "game/a.msg"}},
        {"link to a string that is itself a link",
         {{"game/a.msg", oldMsg},
          {"opt.txt", "[@a.msg,3]\r\n1,a.msg,0\r\n2,a.msg,1\r\n\r\n"},
          {"text.txt", Utf16File("[@a.msg,3]\n\nA\n{E}\n\n")}},
         buildOpt,
         {"Table loaded!", "Optimize data loaded!", "Text loaded!", "[1/1] a.msg",
          "***ERROR: Optimize data: a.msg, string 2 links to a.msg, string 1, which is itself a "
          "link!"},
         1,
         err,
         {"game/a.msg"}},
        {"link to a missing item",
         {{"game/a.msg", oldMsg},
          {"opt.txt", "[@a.msg,1]\r\n0,gone.msg,0\r\n\r\n"},
          {"text.txt", Utf16File("[@a.msg,1]\n\n")}},
         buildOpt,
         {"Table loaded!", "Optimize data loaded!", "Text loaded!", "[1/1] a.msg",
          "***ERROR: FindItem: Not found!"},
         1,
         err,
         {"game/a.msg"}},
    };
    // A fresh TTempDir per case keeps one case's files away from the next; every case gets the
    // game folder and the usual table, which a case's Files may overwrite, as the case without
    // stop data does.
    for (const TBadInputCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir dir;
        std::filesystem::create_directory(dir.File("game"));
        WriteAll(dir.File("game.tbl"), table);
        for (const auto& [name, bytes] : c.Files) {
            WriteAll(dir.File(name), bytes);
        }
        // RunScrivox runs in the case's own folder, not the fixture's, which Run would use.
        const TRunResult result = RunScrivox(c.Args, dir.File(""));
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(result.Lines(), c.Output);
        EXPECT_EQ(result.Err, c.Err);
        // Unchanged names are looked up in Files for their expected bytes; a name absent from
        // Files is not checked.
        for (const std::string& name : c.Unchanged) {
            for (const auto& [fileName, bytes] : c.Files) {
                if (fileName == name) {
                    EXPECT_EQ(ReadAll(dir.File(name)), bytes) << name;
                }
            }
        }
        // Nothing half-written is left beside the targets.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
            // Any file with the .tmp extension anywhere under the case's folder fails the case.
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
    }
}

// A text file that is not the one the build expects builds nothing: the loader's own messages
// come first, then one error naming the line, the message file and the string.
TEST_F(ScrivoxTest, ADamagedTextFileBuildsNothing)
{
    // One damaged text: Optim empty means a plain build, and Messages are the lines logged while
    // the text loads, after Table loaded! and, when optimized, Optimize data loaded!.
    struct TCase {
        const char* Label;
        std::string Text;
        std::string Optim; // empty: a plain build
        Lines Messages;    // the log lines of the text's loading
    };
    // Its a.msg part ends where [@b begins; adding the block X gives three strings under a header
    // that counts two.
    const std::string twoItems = "[@a.msg,2]\n\nA\n{E}\n\nB\n{E}\n\n[@b.msg,1]\n\nC\n{E}\n\n";
    // a.msg counts 3 strings, string 2 being a link to string 0, so its item must hold exactly 2
    // blocks; b.msg counts 1.
    const std::string linked = "[@a.msg,3]\r\n2,a.msg,0\r\n\r\n[@b.msg,1]\r\n\r\n";
    const TCase cases[] = {
        {"empty file",
         "",
         "",
         {"***ERROR: Damaged text file: it holds no item header (is it empty, or not a text file "
          "this tool wrote?)"}},
        {"another encoding",
         std::string("\x00\x00\xFE\xFF\x00\x00\x00[", 8),
         "",
         {"***ERROR: Damaged text file: it holds no item header (is it empty, or not a text file "
          "this tool wrote?)"}},
        {"count not a number",
         Utf16File("[@a.msg,two]\n\nA\n{E}\n\n"),
         "",
         {"***ERROR: Invalid integer string: \"two\", Code: 1",
          "***ERROR: Damaged text file at line 1: a.msg: the header's string count is no number "
          "(did the header lose its empty line?)"}},
        {"header lost its empty line",
         Utf16File("[@a.msg,1]\nA\n{E}\n\n[@b.msg,1]\n\nC\n{E}\n\n"),
         "",
         {"***ERROR: Invalid integer string: \"1]", "A", "{E}", "", "[@b.msg\", Code: 2",
          "***ERROR: Damaged text file at line 1: a.msg: the header's string count is no number "
          "(did the header lose its empty line?)"}},
        {"block lost its empty line",
         Utf16File("[@a.msg,2]\n\nA\n{E}\nB\n{E}\n\n"),
         "",
         {"***ERROR: LoadItem: Structure is damaged!",
          "***ERROR: Damaged text file at line 4: a.msg, string 0: its end mark {E} is not "
          "followed by an empty line"}},
        {"fewer strings than the header counts",
         Utf16File("[@a.msg,3]\n\nA\n{E}\n\nB\n{E}\n\n"),
         "",
         {"***WARNING: Different strings count in a.msg: 3 != 2",
          "***ERROR: Damaged text file at line 1: a.msg: its header counts 3 strings, the text "
          "holds 2 (a text extracted with optimize data builds only with that optimize data "
          "file: is it missing?)"}},
        {"a short string at the end without its end mark",
         Utf16File("[@a.msg,1]\n\nA\n{E}\n\nOk"),
         "",
         {"***ERROR: Damaged text file at line 6: a.msg, string 1: the string has no end mark"}},
        {"more strings than the header counts",
         Utf16File(twoItems.substr(0, twoItems.find("[@b")) + "X\n{E}\n\n"),
         "",
         {"***WARNING: Different strings count in a.msg: 2 != 3",
          "***ERROR: Damaged text file at line 1: a.msg: its header counts 2 strings, the text "
          "holds 3"}},
        {"optimized: a block missing",
         Utf16File("[@a.msg,3]\n\nA\n{E}\n\n[@b.msg,1]\n\nC\n{E}\n\n"),
         linked,
         {"***ERROR: Damaged text file at line 3: a.msg: the item holds 1 string, the optimize "
          "data expects 2"}},
        {"optimized: a block too many",
         Utf16File("[@a.msg,3]\n\nA\n{E}\n\nB\n{E}\n\nX\n{E}\n\n[@b.msg,1]\n\nC\n{E}\n\n"),
         linked,
         {"***ERROR: LoadItem: Too many strings in a.msg!", "***ERROR: Invalid Structure!",
          "***ERROR: Damaged text file at line 9: a.msg, string 3: the item holds more strings "
          "than the optimize data gives it"}},
        {"optimized: an item missing",
         Utf16File("[@a.msg,3]\n\nA\n{E}\n\nB\n{E}\n\n"),
         linked,
         {"***ERROR: Damaged text file: it holds no strings for b.msg, which the optimize data "
          "names"}},
        {"optimized: an item twice",
         Utf16File("[@a.msg,3]\n\nA\n{E}\n\nB\n{E}\n\n[@a.msg,3]\n\nA\n{E}\n\nB\n{E}\n\n"),
         linked,
         {"***ERROR: Damaged text file at line 9: a.msg: the item is named a second time"}},
    };
    // Placeholder message files that no damaged text may touch: each case must leave both exactly
    // as written.
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    Write("game/a.msg", "old a");
    Write("game/b.msg", "old b");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Write("text.txt", c.Text);
        // opt.txt is written in every case, empty for plain ones, but named on the command line
        // only when Optim is not empty.
        Write("opt.txt", c.Optim);
        std::vector<std::string> args = {"-b", "game", "game.tbl", "text.txt"};
        Lines expected = {"Table loaded!"};
        if (!c.Optim.empty()) {
            args.push_back("opt.txt");
            expected.push_back("Optimize data loaded!");
        }
        expected.insert(expected.end(), c.Messages.begin(), c.Messages.end());
        const TRunResult result = Run(args);
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Lines(), expected);
        EXPECT_EQ(result.Err, Target.Line("ECreateError"));
        EXPECT_EQ(Read("game/a.msg"), "old a");
        EXPECT_EQ(Read("game/b.msg"), "old b");
    }

    // Blank lines after the last string are no damage.
    Write("text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n \n"));
    // A line holding a space after the last block still builds, with status 0.
    EXPECT_EQ(Run({"-b", "game", "game.tbl", "text.txt"}).Status, 0);
    EXPECT_EQ(Read("game/a.msg"), MessageFile({"A"}));
}

// Editors write UTF-16 without a byte order mark too; such a text file builds as usual.
TEST_F(ScrivoxTest, UnmarkedUtf16TextFilesBuild)
{
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    // Dropping the first two bytes removes the byte order mark and leaves little-endian UTF-16.
    const std::string little = Utf16File("[@a.msg,1]\n\nHello\n{E}\n\n").substr(2);
    std::string big = little;
    // Swapping each byte pair gives the same text in big-endian order; both forms must build the
    // same message file.
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) {
        std::swap(big[i], big[i + 1]);
    }
    for (const std::string& text : {little, big}) {
        Write("text.txt", text);
        std::filesystem::remove(File("game/a.msg"));
        const TRunResult result = Run({"-b", "game", "game.tbl", "text.txt"});
        EXPECT_EQ(result.Status, 0) << result.Out;
        EXPECT_EQ(Read("game/a.msg"), MessageFile({"Hello"}));
    }
}

// The extract reads what it wrote back as the build would and names every string that would not
// come back to the same bytes, with its cause; the files are written all the same.
TEST_F(ScrivoxTest, TheExtractWarnsAboutStringsThatWillNotComeBack)
{
    // One string that the extract writes but the build would not turn back into the same bytes,
    // with the table lines that make it so and the cause the warning names.
    struct TCase {
        const char* Label;
        std::string TableLines;
        std::string String;
        std::string Reason;
    };
    // The tables add .format, which lets entries use escapes such as \r, and the case's own lines:
    // entries for the braces so that a string can hold {E}, one for the carriage return, an entry
    // 01 whose text looks like a raw-byte escape, and an entry 80 sharing A with 41.
    const TCase cases[] = {
        {"item prefix", "", "[@x",
         "it begins with \"[@\", which the text file takes for the start of a message file"},
        {"end mark", "7B={\r\n7D=}\r\n", "A\n{E}B",
         "it holds the end mark \"{E}\" at the start of a line, which the text file takes for "
         "the end of the string"},
        {"carriage return", "0D=\\r\r\n", "A\rB",
         "it holds a carriage return, which the text file turns into a line break"},
        {"raw-byte escape", "01={41}\r\n", "\x01",
         "the table gives other bytes for its text: it holds text that reads as a raw-byte "
         "escape, or two codes of the table share one text"},
        {"two codes, one text", "80=A\r\n", "\x80",
         "the table gives other bytes for its text: two codes of the table share one text, or "
         "the string ends with other stop data than the table's first"},
    };
    std::filesystem::create_directory(File("game"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Write("game.tbl", AsciiTable() + ".format\r\n" + c.TableLines);
        Write("game/a.msg", MessageFile({c.String}));
        Write("game/b.msg", MessageFile({"Fine"}));
        std::filesystem::remove(File("text.txt"));
        const TRunResult result = Run({"-e", "game", "game.tbl", "text.txt"});
        EXPECT_EQ(result.Status, 0) << result.Err;
        // Only the item prefix breaks the text's structure: the string starting with [@ reads as a
        // new item, so b.msg's string, which follows it, is lost as well and the summary counts
        // two.
        const std::string reason = c.Label == std::string("item prefix")
                                       ? "an earlier string breaks the text file, so that this "
                                         "one is lost"
                                       : "";
        Lines expected = {"a.msg", "b.msg",
                          "***WARNING: a.msg, string 0 will not come back as it was: " + c.Reason};
        if (!reason.empty()) {
            expected.push_back("***WARNING: b.msg, string 0 will not come back as it was: " +
                               reason);
        }
        // The summary line's count decides between singular and plural wording.
        expected.push_back(reason.empty() ? "***WARNING: 1 string will not come back as it was "
                                            "when the text file is built"
                                          : "***WARNING: 2 strings will not come back as they "
                                            "were when the text file is built");
        expected.push_back("Done!");
        EXPECT_EQ(result.Lines(), expected);
        // Warnings do not stop the extract: the text file is still written.
        EXPECT_TRUE(Exists("text.txt"));
    }

    // A carriage return changes its own string only, unless the line break it becomes ends the
    // string's block early: the loss after it is told by its own cause, or as lost.
    const std::string carriageReturn =
        "it holds a carriage return, which the text file turns into a line break";
    const std::string sharedText = "the table gives other bytes for its text: two codes of the "
                                   "table share one text, or the string ends with other stop "
                                   "data than the table's first";
    const std::string lostAfterIt = "an earlier string breaks the text file, so that this one is "
                                    "lost";
    // A CR LF before "[@" is one line break: the string starts no message file.
    const std::pair<std::string, std::string> afterCarriageReturns[] = {
        {"A\rB", sharedText}, {"\r\n[@y", sharedText}, {"A\r{E}B", lostAfterIt}};
    // One table for every pass: braces, .format with 0D as \r, and 80=A, which shares its text
    // with 41. a.msg's second string is byte 80, named for its own cause unless the first string's
    // carriage return ended the block early.
    Write("game.tbl", AsciiTable() + "7B={\r\n7D=}\r\n.format\r\n0D=\\r\r\n80=A\r\n");
    std::filesystem::remove(File("game/b.msg"));
    // A\rB keeps the break inside its block, so string 1 is named for its shared text; CR LF
    // before [@y is one line break, so [@y starts no item; in A\r{E}B the break puts {E} at a
    // line's start, ending the block, and string 1 is named as lost.
    for (const auto& [first, secondReason] : afterCarriageReturns) {
        SCOPED_TRACE(first);
        Write("game/a.msg", MessageFile({first, "\x80"}));
        const std::string warning = "***WARNING: a.msg, string ";
        EXPECT_EQ(Run({"-e", "game", "game.tbl", "text.txt"}).Lines(),
                  (Lines{"a.msg", warning + "0 will not come back as it was: " + carriageReturn,
                         warning + "1 will not come back as it was: " + secondReason,
                         "***WARNING: 2 strings will not come back as they were when the text "
                         "file is built",
                         "Done!"}));
    }

    // Strings that come back, linked duplicates included, give no warning.
    Write("game.tbl", AsciiTable());
    // Empty strings and a repeated Hello, linked through the optimize data, come back as they
    // were, so the extract logs no warning.
    Write("game/a.msg", MessageFile({"Hello", "Two\nlines", "", "Hello"}));
    Write("game/b.msg", MessageFile({"Hello", ""}));
    const TRunResult clean = Run({"-e", "game", "game.tbl", "text.txt", "opt.txt"});
    EXPECT_EQ(clean.Lines(),
              (Lines{"a.msg", "b.msg", "Optimizing...", "[1/2] a.msg", "[2/2] b.msg", "Done!"}));

    // A file that the build lays out otherwise is named once it is read: it will not come back
    // byte for byte, though its strings do.
    Write("game/b.msg", MessageFile({"Hello", ""}) + "xyz");
    // Three bytes after the file's strings change nothing the text holds, yet the build would lay
    // b.msg out otherwise; the warning names the file, not a string.
    const TRunResult layout = Run({"-e", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(layout.Status, 0);
    EXPECT_EQ(layout.Lines(),
              (Lines{"a.msg", "b.msg",
                     "***WARNING: b.msg will not come back byte for byte: its header is not the "
                     "one the build writes (its first word, the mark \"TEXT\" or the file's size)",
                     "Done!"}));
}

TEST_F(ScrivoxTest, NamesTheTextFileCannotCarryAreRefused)
{
    // A message file name that cannot go into the text file, and the reason the refusal gives.
    struct TCase {
        std::string Name;
        std::string Reason;
        // Windows names are UTF-16 without line breaks: the program there never meets the name.
        bool OnWindows = true;
    };
    const TCase cases[] = {
        {"a,b.msg", "a comma or \"]\" ends the name in the text file"},
        {"a]b.msg", "a comma or \"]\" ends the name in the text file"},
        {"a\nb.msg", "a line break cuts the name in the text file", false},
        {"#1.msg", "a name starting with \"#\" reads as an item number"},
        {"\xE9t\xE9.msg", "its characters do not come back through the text file's encoding",
         false},
    };
    Write("game.tbl", AsciiTable());
    for (const TCase& c : cases) {
        if (Target.Windows() && !c.OnWindows) {
            continue;
        }
        SCOPED_TRACE(c.Name);
        // Each name gets its own folder, since one such file ends the extract; the table is taken
        // by its full path from the fixture's folder.
        TTempDir dir;
        std::filesystem::create_directory(dir.File("game"));
        WriteAll(dir.File("game/" + c.Name), MessageFile({"A"}));
        const TRunResult result =
            RunScrivox({"-e", "game", File("game.tbl"), "text.txt"}, dir.File(""));
        EXPECT_EQ(result.Status, 1);
        // Out is compared whole with platform line ends: after the banner comes only the refusal,
        // not even the file's name, and the run exits 1 without a text file.
        EXPECT_EQ(result.Out, Target.Line("Vantrel text extractor/paster by the Vantrel team") +
                                  Target.Line("Made for game translators by the Vantrel tools "
                                              "project") +
                                  Target.Line("***ERROR: The message file name " + c.Name +
                                              " cannot go into the text file: " + c.Reason + "!"));
        EXPECT_FALSE(std::filesystem::exists(dir.File("text.txt")));
    }
}

// The build names every string holding characters the table cannot encode, and what it holds.
TEST_F(ScrivoxTest, TheBuildNamesCharactersTheTableCannotEncode)
{
    std::filesystem::create_directory(File("game"));
    // The entry C3A9 gives the two-byte code for the text é!, written to the table in UTF-8; é
    // alone has no entry.
    Write("game.tbl", AsciiTable() + "C3A9=\xC3\xA9!\r\n");
    // String 0 repeats é and ü, string 1 is exactly é!, string 2 holds a character beyond U+FFFF,
    // a tab and an escape character.
    Write("text.txt", Utf16File("[@a.msg,3]\n\nA\u00E9\u00FC\u00E9B\u00FC\n{E}\n\n\u00E9!\n{E}\n\n"
                                "x\U0001F600\ty\x1B\n{E}\n\n"));
    const TRunResult result = Run({"-b", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    // Each character the table cannot encode is named once, in the order met: é then ü for string
    // 0, though both occur twice; string 1 encodes whole and gets no warning, so the summary
    // counts 2.
    EXPECT_EQ(
        result.Lines(),
        (Lines{"Table loaded!", "Text loaded!", "[1/1] a.msg",
               "***WARNING: a.msg, string 0 holds characters the table cannot encode: " +
                   Target.ConsoleText("\u00E9\u00FC"),
               "***WARNING: a.msg, string 2 holds characters the table cannot encode: " +
                   // Control characters by their numbers: the warning stays one line.
                   Target.ConsoleText("\U0001F600") + "U+0009U+001B",
               "***WARNING: 2 strings hold characters the table cannot encode; they are built "
               "with the table's question mark, or without those characters when it has none",
               "Done!"}));
    EXPECT_EQ(Read("game/a.msg"), MessageFile({"A???B?", "\xC3\xA9", "x???y?"}));
}

// Files are encoded ahead of their writing; what each one's encoding says still comes right
// after its progress line, and an error in a late file stops the build there, writing nothing.
TEST_F(ScrivoxTest, WhatTheEncodingSaysComesInTheOrderOfTheFiles)
{
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    std::string text;
    std::string optim;
    Lines expected = {"Table loaded!", "Optimize data loaded!", "Text loaded!"};
    // Forty items named f10.msg to f49.msg, two digits each, so name order and i agree.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(10 + i) + ".msg";
        // Progress lines are expected for the first 31 items, up to f40.msg, where the build
        // stops.
        if (i <= 30) {
            expected.push_back("[" + std::to_string(i + 1) + "/40] " + name);
        }
        // f40.msg holds the broken link; its error comes right after its own progress line and
        // ends the build.
        if (i == 30) {
            // Its last string links to one that is itself a link.
            text += "[@" + name + ",3]\n\nA\n{E}\n\n";
            optim += "[@" + name + ",3]\r\n1," + name + ",0\r\n2," + name + ",1\r\n\r\n";
            expected.push_back("***ERROR: Optimize data: " + name + ", string 2 links to " + name +
                               ", string 1, which is itself a link!");
            continue;
        }
        // Three items hold é: f13 and f30 come before the failure, so their warnings are expected
        // after their own progress lines, while f48's is never shown.
        const bool unencodable = i == 3 || i == 20 || i == 38;
        text += "[@" + name + ",1]\n\n" + (unencodable ? "\u00E9" : "A") + "\n{E}\n\n";
        optim += "[@" + name + ",1]\r\n\r\n";
        if (unencodable && i < 30) {
            expected.push_back("***WARNING: " + name +
                               ", string 0 holds characters the table cannot encode: " +
                               Target.ConsoleText("\u00E9"));
        }
    }
    Write("text.txt", Utf16File(text));
    Write("opt.txt", optim);
    const TRunResult result = Run({"-b", "game", "game.tbl", "text.txt", "opt.txt"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Lines(), expected);
    // Though earlier files encoded fine, nothing was written: the game folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(File("game")));
}

// A message file that cannot be written fails the build only after every warning of the
// encoding, whichever file it is, and no file changes.
TEST_F(ScrivoxTest, AFileThatCannotBeWrittenIsNamedAfterTheWarnings)
{
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    Write("game/a.msg", "old a");
    // a.msg, first in order, is made read-only so that its write fails; the failure must still
    // wait until b.msg's warnings are logged.
    std::filesystem::permissions(File("game/a.msg"), std::filesystem::perms::owner_read);
    Write("text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n[@b.msg,1]\n\nB\u00E9\n{E}\n\n"));
    const TRunResult result = Run({"-b", "game", "game.tbl", "text.txt"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Lines(),
              (Lines{"Table loaded!", "Text loaded!", "[1/2] a.msg", "[2/2] b.msg",
                     "***WARNING: b.msg, string 0 holds characters the table cannot encode: " +
                         Target.ConsoleText("\u00E9"),
                     "***WARNING: 1 string holds characters the table cannot encode; it is "
                     "built with the table's question mark, or without those characters when it "
                     "has none"}));
    // The error stream starts with EInOutError and names a.msg.
    EXPECT_EQ(result.Err.rfind("EInOutError", 0), 0u) << result.Err;
    EXPECT_NE(result.Err.find("a.msg"), std::string::npos) << result.Err;
    // The folder holds only a.msg afterwards: no b.msg and no temporary file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(File("game"))) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"a.msg"});
    EXPECT_EQ(Read("game/a.msg"), "old a");
}

// Includes nest only so deep: a chain past the limit is an error, not a crash, and a long chain
// within it loads.
TEST_F(ScrivoxTest, IncludesNestOnlySoDeep)
{
    std::filesystem::create_directory(File("game"));
    Write("game/a.msg", MessageFile({"A"}));
    // Each pass writes t1 to t(depth-1) as includes of the next file and t(depth) as the real
    // table, so the 65 pass turns t64 into an include of t65: 64 files in a chain load, a 65th is
    // one too many.
    for (int depth : {64, 65}) {
        SCOPED_TRACE(depth);
        for (int i = 1; i < depth; ++i) {
            Write("t" + std::to_string(i) + ".tbl",
                  ".include t" + std::to_string(i + 1) + ".tbl\n");
        }
        Write("t" + std::to_string(depth) + ".tbl", "41=A\n00!=\n");
        const TRunResult result = Run({"-e", "game", "t1.tbl", "text.txt"});
        if (depth == 64) {
            EXPECT_EQ(result.Status, 0) << result.Out;
        } else {
            EXPECT_EQ(result.Status, 1);
            // The error names the file that would be the 65th, by its full path as
            // Target.ProgramPath gives it.
            EXPECT_EQ(
                result.Lines(),
                Lines{"***ERROR: TGameText.LoadTable: Includes nested deeper than 64 files: " +
                      Target.ProgramPath(File("t65.tbl"))});
        }
    }
}

// Tables may include one file more than once (two tables that include a third): that file is only
// read, and clashes with nothing.
TEST_F(ScrivoxTest, ATableMayIncludeOneFileTwice)
{
    std::filesystem::create_directory(File("game"));
    const std::string original = MessageFile({"AB", "BA"});
    Write("game/a.msg", original);
    // main.tbl reaches common.tbl through both left.tbl and right.tbl; twice.tbl includes left.tbl
    // twice, and so common.tbl twice as well, with 42=B after.
    Write("main.tbl", ".include left.tbl\n.include right.tbl\n");
    Write("left.tbl", ".include common.tbl\n41=A\n");
    Write("right.tbl", ".include common.tbl\n42=B\n");
    Write("common.tbl", "00!=\n");
    Write("twice.tbl", ".include left.tbl\n.include left.tbl\n42=B\n");
    for (const char* table : {"main.tbl", "twice.tbl"}) {
        SCOPED_TRACE(table);
        // An extract with optimize data and the build from it must give back a.msg's original
        // bytes with either table.
        const TRunResult extract = Run({"-e", "game", table, "text.txt", "text.opt"});
        EXPECT_EQ(extract.Status, 0) << extract.Out;
        std::filesystem::remove(File("game/a.msg"));
        const TRunResult build = Run({"-b", "game", table, "text.txt", "text.opt"});
        EXPECT_EQ(build.Status, 0) << build.Out;
        EXPECT_EQ(Read("game/a.msg"), original);
    }
}

// A game folder deep in the tree, its path longer than Windows' short limit of 260 characters, is
// read whole: every message file comes out and goes back.
TEST_F(ScrivoxTest, AFolderWithALongPathIsReadWhole)
{
    // The folder part alone is 5 + 120 + 1 + 120 = 246 characters; with the temporary folder's
    // path in front the whole exceeds 260.
    const std::string deep = "game/" + std::string(120, 'a') + "/" + std::string(120, 'b');
    std::filesystem::create_directories(File(deep));
    const std::string first = MessageFile({"AB"});
    const std::string second = MessageFile({"BA", "B"});
    Write(deep + "/a.msg", first);
    Write(deep + "/b.msg", second);
    Write("game.tbl", AsciiTable());
    const TRunResult extract = Run({"-e", deep, "game.tbl", "text.txt"});
    EXPECT_EQ(extract.Status, 0) << extract.Out << extract.Err;
    EXPECT_EQ(extract.Lines(), (Lines{"a.msg", "b.msg", "Done!"}));
    EXPECT_EQ(Read("text.txt"), Utf16File("[@a.msg,1]\n\nAB\n{E}\n\n[@b.msg,2]\n\nBA\n{E}\n\nB\n"
                                          "{E}\n\n"));
    // Only a.msg is removed: the build makes it anew and writes b.msg over itself with the same
    // bytes.
    std::filesystem::remove(File(deep + "/a.msg"));
    const TRunResult build = Run({"-b", deep, "game.tbl", "text.txt"});
    EXPECT_EQ(build.Status, 0) << build.Out << build.Err;
    EXPECT_EQ(Read(deep + "/a.msg"), first);
    EXPECT_EQ(Read(deep + "/b.msg"), second);
}

// On Windows, a message file name the system takes for a device or cannot hold is refused by the
// build before anything is written, as a name that leaves the folder is.
TEST_F(ScrivoxTest, NamesWindowsCannotHoldAreRefusedThere)
{
    if (!Target.Windows()) {
        GTEST_SKIP() << "such names are files like any other on Linux";
    }
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    Write("game/a.msg", "old a");
    // Device names with and without an extension and in mixed case, a space before the dot,
    // wildcards, a <, and a trailing dot or space.
    for (const char* name : {"CON", "nul.msg", "Com1.msg", "LPT9", "aux .msg", "a?.msg", "a*.msg",
                             "a<b.msg", "a.msg.", "a.msg "}) {
        SCOPED_TRACE(name);
        // The bad name stands second, after a good a.msg, so the refusal before any progress line
        // shows that not even a.msg is written.
        Write("text.txt",
              Utf16File("[@a.msg,1]\n\nA\n{E}\n\n[@" + std::string(name) + ",1]\n\nB\n{E}\n\n"));
        const TRunResult result = Run({"-b", "game", "game.tbl", "text.txt"});
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Lines(),
                  (Lines{"Table loaded!", "Text loaded!",
                         "***ERROR: Invalid message file name! (" + std::string(name) + ")"}));
        EXPECT_EQ(Read("game/a.msg"), "old a");
    }
}

// Two names of one file on a command line would make a run read what it overwrites, or write
// one file twice: such a run is refused before it reads anything, and nothing changes.
TEST_F(ScrivoxTest, FilesThatAreOneFileAreRefused)
{
    // Two arguments, or a name and a file the run reaches, that lead to one file, and the error
    // line that names both.
    struct TCase {
        const char* Label;
        std::vector<std::string> Args;
        std::string Error; // after "***ERROR: "
        // Letter case tells files apart on Linux only.
        bool WindowsOnly = false;
        // Writing through a link to no file yet creates the file it leads to on Linux only.
        bool LinuxOnly = false;
    };
    const std::string sep(1, Target.Separator);
    // Among the cases: main.tbl includes ./symbols.tbl, named in the error by the folder's program
    // path with ./symbols.tbl after it; with dir . and the table a.msg the build would write a
    // message file a.msg over its own table; links/dangling.opt leads to new.txt, not there yet,
    // which writing links/new.txt would create; links/x.msg leads to y.msg, and two.txt builds
    // both.
    const TCase cases[] = {
        {"text file is the optimize data",
         {"-e", "game", "game.tbl", "text.txt", "./text.txt"},
         "The text file text.txt and the optimize data file ./text.txt are the same file!"},
        {"text file is the table",
         {"-e", "game", "game.tbl", "game.tbl"},
         "The text file game.tbl and the coding table game.tbl are the same file!"},
        {"optimize data is the table through a link",
         {"-b", "game", "game.tbl", "text.txt", "link.tbl"},
         "The coding table game.tbl and the optimize data file link.tbl are the same file!"},
        {"optimize data is the table through a hard link",
         {"-b", "game", "game.tbl", "text.txt", "hard.tbl"},
         "The coding table game.tbl and the optimize data file hard.tbl are the same file!"},
        {"optimize data is the table in other letters",
         {"-b", "game", "game.tbl", "text.txt", "GAME.TBL"},
         "The coding table game.tbl and the optimize data file GAME.TBL are the same file!",
         true},
        {"text file is an included table",
         {"-e", "game", "main.tbl", "symbols.tbl"},
         "The text file symbols.tbl and the included table " + Target.ProgramPath(File("")) +
             "./symbols.tbl are the same file!"},
        {"text file is a message file",
         {"-e", "game", "game.tbl", "game/a.msg"},
         "The text file game/a.msg and the message file game" + sep + "a.msg are the same file!"},
        {"build writes over its text file",
         {"-b", "game", "game.tbl", "game/b.msg"},
         "The text file game/b.msg and the message file game" + sep + "b.msg are the same file!"},
        {"build writes over its table",
         {"-b", ".", "a.msg", "text.txt"},
         "The coding table a.msg and the message file ." + sep + "a.msg are the same file!"},
        {"optimize data is a link to the text file, not there yet",
         {"-e", "game", "game.tbl", "links/new.txt", "links/dangling.opt"},
         "The text file links/new.txt and the optimize data file links/dangling.opt are the same "
         "file!",
         false,
         true},
        {"a message file is a link to another, not there yet",
         {"-b", "links", "game.tbl", "two.txt"},
         "The message file links/x.msg and the message file links/y.msg are the same file!",
         false,
         true},
    };
    std::filesystem::create_directory(File("game"));
    Write("game.tbl", AsciiTable());
    // a.msg in the test's folder holds a table, for the case whose build in . would write a
    // message file a.msg over it.
    Write("a.msg", AsciiTable());
    Write("main.tbl", ".include ./symbols.tbl\n41=A\n00!=\n");
    Write("symbols.tbl", "21=!\n");
    std::filesystem::create_symlink("game.tbl", File("link.tbl"));
    std::filesystem::create_hard_link(File("game.tbl"), File("hard.tbl"));
    Write("game/a.msg", MessageFile({"A"}));
    Write("game/b.msg", Utf16File("[@b.msg,1]\n\nB\n{E}\n\n"));
    Write("text.txt", Utf16File("[@a.msg,1]\n\nA\n{E}\n\n"));
    Write("two.txt", Utf16File("[@x.msg,1]\n\nA\n{E}\n\n[@y.msg,1]\n\nB\n{E}\n\n"));
    std::filesystem::create_directory(File("links"));
    std::filesystem::create_symlink("new.txt", File("links/dangling.opt"));
    std::filesystem::create_symlink("y.msg", File("links/x.msg"));
    // One snapshot for all cases: every refused run must leave every file and link exactly as set
    // up here.
    const auto before = testsupport::Snapshot(Dir.Path());
    for (const TCase& c : cases) {
        if ((c.WindowsOnly && !Target.Windows()) || (c.LinuxOnly && Target.Windows())) {
            continue;
        }
        SCOPED_TRACE(c.Label);
        const TRunResult result = Run(c.Args);
        EXPECT_EQ(result.Status, 1);
        ASSERT_FALSE(result.Lines().empty());
        // Only the last line is checked, as the lines before it differ by key; the error stream
        // holds ECreateError alone.
        EXPECT_EQ(result.Lines().back(), "***ERROR: " + c.Error);
        EXPECT_EQ(result.Err, Target.Line("ECreateError"));
        EXPECT_EQ(testsupport::Snapshot(Dir.Path()), before);
    }
}

// A file reached through a symbolic link is replaced where it lies: the link stays a link and
// the file it leads to gets the new bytes. On Windows too, where such a link opens as the file.
TEST_F(ScrivoxTest, AFileReachedThroughALinkIsWrittenWhereItLies)
{
    namespace fs = std::filesystem;
    for (const char* dir : {"game", "real", "links", "built"}) {
        fs::create_directory(File(dir));
    }
    Write("game.tbl", AsciiTable());
    Write("game/a.msg", MessageFile({"Hello"}));
    Write("real/text.txt", "old");
    Write("real/a.msg", MessageFile({"Old"}));
    fs::create_symlink("../real/text.txt", File("links/text.txt"));
    fs::create_symlink("../real/a.msg", File("built/a.msg"));

    // plain.txt is the reference: the extract through the link must put the same bytes into
    // real/text.txt.
    ASSERT_EQ(Run({"-e", "game", "game.tbl", "plain.txt"}).Status, 0);
    const TRunResult extract = Run({"-e", "game", "game.tbl", "links/text.txt"});
    EXPECT_EQ(extract.Status, 0) << extract.Err;
    // The link itself stays a link after the write.
    EXPECT_TRUE(fs::is_symlink(File("links/text.txt")));
    EXPECT_EQ(Read("real/text.txt"), Read("plain.txt"));

    // built/a.msg is a link to real/a.msg: the build must write Hello into real/a.msg and keep the
    // link.
    const TRunResult build = Run({"-b", "built", "game.tbl", "plain.txt"});
    EXPECT_EQ(build.Status, 0) << build.Err;
    EXPECT_TRUE(fs::is_symlink(File("built/a.msg")));
    EXPECT_EQ(Read("real/a.msg"), MessageFile({"Hello"}));
    // No temporary is left beside the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(File("real")), fs::directory_iterator()), 2);
}

// A stop (Ctrl+C) while a run writes its files leaves them all old or all new, and no temporary
// file: while the new files are written the run ends stopped, while they replace the old ones the
// stop waits and the run ends as done. The stop comes the moment the first temporary file, or the
// first replaced message file, is seen.
TEST_F(ScrivoxTest, AStopWhileFilesAreWrittenLeavesThemAllOldOrAllNew)
{
    namespace fs = std::filesystem;
    // Two generated games of 200 files, 4000 strings and a 300-entry table; the old one only
    // changes the seed, and the checks compare each file with both corpora.
    gamegen::TCorpusOptions options;
    options.Files = 200;
    options.Strings = 4000;
    options.TableEntries = 300;
    gamegen::WriteCorpus(File("new"), options);
    options.Seed = 2;
    gamegen::WriteCorpus(File("old"), options);
    // The extract of the new game gives new.txt and new.opt, the input of the builds below and the
    // expected result of the stopped extract.
    ASSERT_EQ(Run({"-e", "new", File("new/corpus.tbl"), "new.txt", "new.opt"}).Status, 0);
    // The text file and optimize data of the old game, for the extract's files to replace.
    ASSERT_EQ(Run({"-e", "old", File("old/corpus.tbl"), "text.txt", "text.opt"}).Status, 0);

    // Counts the entries of a folder whose names start with .sx, the prefix of the program's
    // temporary files; rfind at 0 tests the prefix.
    const auto temporaries = [](const std::string& dir) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            count += entry.path().filename().string().rfind(".sx", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    // Each copied message file with its write time; std::map keeps names in order, so begin() is
    // the file the build replaces first.
    std::map<std::string, fs::file_time_type> copied;
    // The files are replaced in the order of their names.
    const auto replaced = [&] {
        std::error_code ec;
        // The error_code overload keeps a file that is missing during its rename from throwing; a
        // changed time means the file was replaced.
        return fs::last_write_time(copied.begin()->first, ec) != copied.begin()->second;
    };
    struct TMoment {
        const char* What;
        std::function<bool()> Reached;
    };
    // Stops during the build: one while new files are staged as temporaries, one once the first
    // file has been replaced.
    const TMoment buildMoments[] = {
        {"the first temporary file", [&] { return temporaries(File("game")) > 0; }},
        {"the first file replaced", replaced},
    };
    // A moment that passed before the stop was seen (the test's thread waited for a core) is
    // tried again; whatever happens, the files must be all old or all new.
    constexpr int Attempts = 5;
    for (const TMoment& moment : buildMoments) {
        SCOPED_TRACE(std::string("build stopped at ") + moment.What);
        bool stopped = false;
        // A run is retried, up to Attempts times, until one is in fact stopped.
        for (int attempt = 0; attempt < Attempts && !stopped; ++attempt) {
            fs::remove_all(File("game"));
            fs::create_directory(File("game"));
            copied.clear();
            for (const auto& entry : fs::directory_iterator(File("old"))) {
                if (entry.path().extension() == ".msg") {
                    const fs::path to = fs::path(File("game")) / entry.path().filename();
                    fs::copy_file(entry.path(), to);
                    // Older than anything the run writes, so that a replaced file shows at once.
                    fs::last_write_time(to, fs::last_write_time(to) - std::chrono::hours(1));
                    // The time recorded is the one moved back by an hour.
                    copied[to.string()] = fs::last_write_time(to);
                }
            }
            // The third argument tells RunScrivox when to stop the run; Stopped says whether it
            // did.
            const TRunResult run =
                RunScrivox({"-b", "game", File("new/corpus.tbl"), "new.txt", "new.opt"}, File(""),
                           moment.Reached);
            stopped = run.Stopped;
            int olds = 0;
            int news = 0;
            for (const auto& [name, time] : copied) {
                const std::string bytes = ReadAll(name);
                const std::string file = fs::path(name).filename().string();
                // Every file is counted as old or new by comparing it with the corpus each kind
                // came from.
                olds += bytes == Read("old/" + file) ? 1 : 0;
                news += bytes == Read("new/" + file) ? 1 : 0;
            }
            // All 200 files old, or all 200 new: never a mix.
            EXPECT_TRUE(olds == options.Files || news == options.Files)
                << olds << " old, " << news << " new";
            EXPECT_EQ(temporaries(File("game")), 0);
            // Done only where every file is new.
            EXPECT_EQ(run.Status == 0, news == options.Files) << run.Status;
            // Done! shows only for a run that ended with every file new.
            EXPECT_EQ(run.Out.find("Done!") != std::string::npos, news == options.Files);
        }
        EXPECT_TRUE(stopped) << "the moment was missed every time";
    }

    // The extract part: its temporaries lie beside text.txt and text.opt in the test's folder.
    SCOPED_TRACE("extract stopped at the first temporary file");
    bool stopped = false;
    for (int attempt = 0; attempt < Attempts && !stopped; ++attempt) {
        // The old bytes are read again before each attempt, since an earlier attempt that finished
        // has already replaced them.
        const std::string oldText = Read("text.txt");
        const std::string oldOpt = Read("text.opt");
        const TRunResult run =
            RunScrivox({"-e", "new", File("new/corpus.tbl"), "text.txt", "text.opt"}, File(""),
                       [&] { return temporaries(File("")) > 0; });
        stopped = run.Stopped;
        const bool allNew =
            Read("text.txt") == Read("new.txt") && Read("text.opt") == Read("new.opt");
        // Both files new or both old, never one of each.
        EXPECT_TRUE(allNew || (Read("text.txt") == oldText && Read("text.opt") == oldOpt));
        EXPECT_EQ(temporaries(File("")), 0);
        EXPECT_EQ(run.Status == 0, allNew) << run.Status;
    }
    // At least one attempt must have been stopped.
    EXPECT_TRUE(stopped) << "the moment was missed every time";
}

} // namespace
} // namespace scrivox::test
