/*
 * Runs the built program's fit check ("-c") on files in a temporary folder and compares its exit
 * status, its printed lines and its error output with what each case expects. The fixture sets up
 * each test's folder with a game subfolder, an ASCII table and a generated font, and each test
 * then writes its own text file, table or message files before calling Run. Report builds the
 * normal output (three load lines, then warnings, then four counts and "Done!"). The first test
 * also snapshots every file before and after each run to show the check writes nothing.
 */
#include "fontdata/font_file.h"
#include "scrivox_fixture.h"

#include <map>

// The fit check ("-c") run as users run it: the built program on files in a temporary folder.
namespace scrivox::test {
namespace {

using Lines = std::vector<std::string>;

// A font of 128 glyphs, 8 rows high: W is 10 pixels wide, glyph 9 is absent from the file, every
// other glyph 4 wide. Its placeholder width is 4.
std::string FontBytes()
{
    // The font is built in memory and written by BuildFontFile, so the check loads the same format
    // it meets in real use.
    fontdata::TFontState font;
    font.FontHeader.GlyphCount = 128;
    font.FontHeader.GlyphHeight = 8;
    font.Chars.assign(128, fontdata::TCharRecord{});
    for (int g = 0; g < 128; ++g) {
        fontdata::TCharRecord& rec = font.Chars[static_cast<std::size_t>(g)];
        // The widths give the pixel counts the tests expect: "WWWWW WW" is 7 × 10 + 4 for the
        // space = 74, "Hi there" is 8 × 4 = 32, and the 43-character pangram is 43 × 4 = 172.
        rec.Width = g == 'W' ? 10 : 4;
        rec.Pixels[0][0] = static_cast<std::uint8_t>(g % 4);
        // Only glyph 9 is marked empty, so the {09} escape in the first test is the single code
        // counted without a glyph; it still measures at the placeholder width, which makes
        // "x{09}{05}" 3 × 4 = 12 px.
        rec.Empty = g == 9 ? 1 : 0;
    }
    const common::TByteArray bytes = fontdata::BuildFontFile(font);
    return std::string(bytes.begin(), bytes.end());
}

// The lines the run prints after the banner when it gets through the text.
Lines Report(const Lines& warnings, int strings, int tooWide, int tooMany, int missing)
{
    // The three load lines come in this order only when no optimize data is given; the
    // linked-strings test spells its lines out because "Optimize data loaded!" falls between them.
    Lines lines = {"Font loaded!", "Table loaded!", "Text loaded!"};
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    lines.push_back("Strings checked: " + std::to_string(strings));
    lines.push_back("Too wide: " + std::to_string(tooWide));
    lines.push_back("Too many lines: " + std::to_string(tooMany));
    lines.push_back("Codes without a glyph: " + std::to_string(missing));
    lines.push_back("Done!");
    return lines;
}

class CheckTest : public ::testing::Test {
protected:
    CheckTest()
    {
        // The game subfolder must exist before any test writes message files such as "game/a.msg"
        // into it.
        std::filesystem::create_directory(Dir.File("game"));
        Write("game.tbl", AsciiTable());
        Write("font.fnt", FontBytes());
    }

    // Dir.File("") names the temporary folder itself, which RunScrivox gets along with the
    // arguments.
    TRunResult Run(const std::vector<std::string>& args) { return RunScrivox(args, Dir.File("")); }
    void Write(const std::string& name, const std::string& bytes)
    {
        WriteAll(Dir.File(name), bytes);
    }
    // Every file under the folder with its bytes, to see that the check writes nothing.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        // The walk is recursive, so files under game count too; keys are full paths, so a file
        // added, removed or changed makes the two maps differ.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.File(""))) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = ReadAll(entry.path().string());
            }
        }
        return files;
    }

    TTempDir Dir;
};

TEST_F(CheckTest, ReportsWhatDoesNotFitAndWritesNothing)
{
    // 0: one line; 1: line 3 is the widest, 74 pixels; 2: three lines; 3: glyph 9 (absent from
    // the font) and glyph 5 by escapes; 4: an empty last line counts as a line.
    Write("text.txt", Utf16File("[@a.msg,5]\n\n"
                                "Hi there\n{E}\n\n"
                                "WW\nshort\nWWWWW WW\n{E}\n\n"
                                "a\nb\nc\n{E}\n\n"
                                "x{09}{05}\n{E}\n\n"
                                "end\n\n{E}\n\n"));
    struct Case {
        const char* Label;
        std::vector<std::string> Limits;
        int Status;
        Lines Output;
    };
    // String 1's third line, "WWWWW WW", is its widest line at 74 px; only the limit in the
    // warning changes from case to case.
    const auto wide = [](int limit) {
        return "***WARNING: a.msg: string 1, line 3: 74 px, limit " + std::to_string(limit) +
               ": \"WWWWW WW\"";
    };
    // A limit equal to the width passes ("74") and one below fails ("73"), so a line may be
    // exactly as wide as the limit. Strings 1 and 2 have three lines and string 4 has two (its
    // empty last line counts), so a limit of 2 flags two strings and a limit of 1 flags three.
    const Case cases[] = {
        {"everything fits", {"74", "3"}, 0, Report({}, 5, 0, 0, 1)},
        {"no line limit", {"74"}, 0, Report({}, 5, 0, 0, 1)},
        {"an empty line limit is none", {"74", ""}, 0, Report({}, 5, 0, 0, 1)},
        {"too wide", {"73"}, 1, Report({wide(73)}, 5, 1, 0, 1)},
        {"too wide and too many lines",
         {"40", "2"},
         1,
         Report({wide(40), "***WARNING: a.msg: string 1: 3 lines, limit 2",
                 "***WARNING: a.msg: string 2: 3 lines, limit 2"},
                5, 1, 2, 1)},
        {"one line each",
         {"100", "1"},
         1,
         Report({"***WARNING: a.msg: string 1: 3 lines, limit 1",
                 "***WARNING: a.msg: string 2: 3 lines, limit 1",
                 "***WARNING: a.msg: string 4: 2 lines, limit 1"},
                5, 0, 3, 1)},
        {"every string too wide",
         {"1"},
         1,
         Report({"***WARNING: a.msg: string 0, line 1: 32 px, limit 1: \"Hi there\"", wide(1),
                 "***WARNING: a.msg: string 2, line 1: 4 px, limit 1: \"a\"",
                 "***WARNING: a.msg: string 3, line 1: 12 px, limit 1: \"x{09}{05}\"",
                 "***WARNING: a.msg: string 4, line 1: 12 px, limit 1: \"end\""},
                5, 5, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // The order is table, text, font, width, then an optional line limit.
        std::vector<std::string> args = {"-c", "game", "game.tbl", "text.txt", "font.fnt"};
        args.insert(args.end(), c.Limits.begin(), c.Limits.end());
        // A snapshot is taken before every run, so a file written by any single case is caught.
        const auto before = Snapshot();
        const TRunResult result = Run(args);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(result.Lines(), c.Output);
        EXPECT_EQ(result.Err, "");
        EXPECT_EQ(Snapshot(), before);
    }
}

// Duplicates found by an optimized extract are measured once, where the text file holds them; the
// optimize data file comes last, after the line limit.
TEST_F(CheckTest, LinkedStringsAreMeasuredWhereTheTextHoldsThem)
{
    // Both message files hold "WWWWWWWWWW", so the extract below records the second one as a
    // duplicate in opt.txt.
    Write("game/a.msg", MessageFile({"Hello", "WWWWWWWWWW"}));
    Write("game/b.msg", MessageFile({"WWWWWWWWWW", "Hi"}));
    ASSERT_EQ(Run({"-e", "game", "game.tbl", "text.txt", "opt.txt"}).Status, 0);

    // The empty line limit keeps the limit off while holding its place, so opt.txt is read as the
    // optimize data file. Three strings are checked rather than four, and the single warning names
    // a.msg string 1, where the text holds the shared string, at 10 × 10 = 100 px.
    const TRunResult result =
        Run({"-c", "game", "game.tbl", "text.txt", "font.fnt", "50", "", "opt.txt"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Lines(),
              (Lines{"Font loaded!", "Table loaded!", "Optimize data loaded!", "Text loaded!",
                     "***WARNING: a.msg: string 1, line 1: 100 px, limit 50: \"WWWWWWWWWW\"",
                     "Strings checked: 3", "Too wide: 1", "Too many lines: 0",
                     "Codes without a glyph: 0", "Done!"}));
}

// A warning shows the line up to its 24th character.
TEST_F(CheckTest, ALongLineIsShownCutShort)
{
    Write("text.txt",
          Utf16File("[@a.msg,1]\n\nThe quick brown fox jumps over the lazy dog\n{E}\n\n"));
    const TRunResult result = Run({"-c", "game", "game.tbl", "text.txt", "font.fnt", "100"});
    EXPECT_EQ(result.Status, 1);
    ASSERT_GE(result.Lines().size(), 4u);
    // Index 3 is the first line after the three load lines. "The quick brown fox jump" is exactly
    // 24 characters, followed by "...".
    EXPECT_EQ(result.Lines()[3], "***WARNING: a.msg: string 0, line 1: 172 px, limit 100: "
                                 "\"The quick brown fox jump...\"");

    // A control character of the line shows by its number, and the warning stays one line.
    Write("tab.tbl", AsciiTable() + ".format\r\n09=\\t\r\n");
    Write("text.txt", Utf16File("[@a.msg,1]\n\nWW\tWW\n{E}\n\n"));
    const TRunResult tab = Run({"-c", "game", "tab.tbl", "text.txt", "font.fnt", "10"});
    EXPECT_EQ(tab.Status, 1);
    ASSERT_GE(tab.Lines().size(), 4u);
    EXPECT_EQ(tab.Lines()[3],
              "***WARNING: a.msg: string 0, line 1: 44 px, limit 10: \"WWU+0009WW\"");
}

TEST_F(CheckTest, BadParametersAndFilesAreClearErrors)
{
    // goodText is written back before every case, so a case that replaces text.txt does not leak
    // into the cases after it.
    const std::string goodText = Utf16File("[@a.msg,1]\n\nHi\n{E}\n\n");
    struct Case {
        const char* Label;
        std::vector<std::pair<std::string, std::string>> Files;
        std::vector<std::string> Args; // after "-c game"
        Lines Output;
    };
    // A width must be a plain positive decimal integer: zero, a sign, a unit, a "$" prefix, an
    // empty string and a number too large to hold are all refused. Font errors print before any
    // load line, text errors after "Table loaded!", and errors found while exporting or linking
    // after "Text loaded!".
    const Case cases[] = {
        {"width zero",
         {},
         {"game.tbl", "text.txt", "font.fnt", "0"},
         {"***ERROR: Invalid width: \"0\" is not a positive integer!"}},
        {"negative width",
         {},
         {"game.tbl", "text.txt", "font.fnt", "-5"},
         {"***ERROR: Invalid width: \"-5\" is not a positive integer!"}},
        {"width with a unit",
         {},
         {"game.tbl", "text.txt", "font.fnt", "240px"},
         {"***ERROR: Invalid width: \"240px\" is not a positive integer!"}},
        {"width in hexadecimal",
         {},
         {"game.tbl", "text.txt", "font.fnt", "$F0"},
         {"***ERROR: Invalid width: \"$F0\" is not a positive integer!"}},
        {"empty width",
         {},
         {"game.tbl", "text.txt", "font.fnt", ""},
         {"***ERROR: Invalid width: \"\" is not a positive integer!"}},
        {"width too large",
         {},
         {"game.tbl", "text.txt", "font.fnt", "99999999999"},
         {"***ERROR: Invalid width: \"99999999999\" is not a positive integer!"}},
        {"line limit zero",
         {},
         {"game.tbl", "text.txt", "font.fnt", "240", "0"},
         {"***ERROR: Invalid lines: \"0\" is not a positive integer!"}},
        {"line limit not a number",
         {},
         {"game.tbl", "text.txt", "font.fnt", "240", "two"},
         {"***ERROR: Invalid lines: \"two\" is not a positive integer!"}},
        {"missing font",
         {},
         {"game.tbl", "text.txt", "nofont.fnt", "240"},
         {"***ERROR: File does not exist: nofont.fnt"}},
        {"font shorter than its header",
         {{"bad.fnt", FontBytes().substr(0, 100)}},
         {"game.tbl", "text.txt", "bad.fnt", "240"},
         {"***ERROR: Invalid font file: bad.fnt (The file is shorter than the font header (100 "
          "bytes))"}},
        {"font block past the end",
         {{"bad.fnt", FontBytes().substr(0, FontBytes().size() - 1)}},
         {"game.tbl", "text.txt", "bad.fnt", "240"},
         {"***ERROR: Invalid font file: bad.fnt (Glyph 87: block at 820 runs past the end of the "
          "file)"}},
        {"missing text",
         {},
         {"game.tbl", "notext.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "***ERROR: File does not exist: notext.txt"}},
        {"unterminated header",
         {{"bad.txt", Utf16File("[@a.msg,1")}},
         {"game.tbl", "bad.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "***ERROR: Unterminated block header! (Pos: 1)",
          "***ERROR: Damaged text file: bad.txt"}},
        {"missing end delimiter",
         {{"bad.txt", Utf16File("[@a.msg,1]\n\nHello\n\n")}},
         {"game.tbl", "bad.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "***ERROR: LoadItem: Unterminated string block!",
          "***ERROR: Invalid Structure!",
          "***ERROR: Damaged text file at line 3: a.msg, string 0: the string has no end mark",
          "***ERROR: Damaged text file: bad.txt"}},
        {"missing separator",
         {{"bad.txt", Utf16File("[@a.msg,2]\n\nA\n{E}\nB\n{E}\n\n")}},
         {"game.tbl", "bad.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "***ERROR: LoadItem: Structure is damaged!",
          "***ERROR: Damaged text file at line 4: a.msg, string 0: its end mark {E} is not "
          "followed by an empty line",
          "***ERROR: Damaged text file: bad.txt"}},
        {"table without stop data",
         {{"nostop.tbl", "48=H\r\n69=i\r\n"}, {"text.txt", goodText}},
         {"nostop.tbl", "text.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "Text loaded!",
          "***ERROR: ExportString: Stop data not found!"}},
        // What the build refuses before it writes, the check refuses too: a script that checks
        // first must not go on to a build that fails.
        {"a name the build cannot write",
         {{"bad.txt", Utf16File("[@../a.msg,1]\n\nHi\n{E}\n\n")}},
         {"game.tbl", "bad.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "Text loaded!",
          "***ERROR: Invalid message file name! (../a.msg)"}},
        {"one message file named twice",
         {{"bad.txt", Utf16File("[@a.msg,1]\n\nHi\n{E}\n\n[@a.msg,1]\n\nHo\n{E}\n\n")}},
         {"game.tbl", "bad.txt", "font.fnt", "240"},
         {"Font loaded!", "Table loaded!", "Text loaded!",
          "***ERROR: The message file game" + std::string(1, Target.Separator) +
              "a.msg and the message file game" + std::string(1, Target.Separator) +
              "a.msg are the same file!"}},
        {"a link to a string that is itself a link",
         {{"opt.txt", "[@a.msg,3]\r\n1,a.msg,0\r\n2,a.msg,1\r\n\r\n"},
          {"bad.txt", Utf16File("[@a.msg,3]\n\nHi\n{E}\n\n")}},
         {"game.tbl", "bad.txt", "font.fnt", "240", "", "opt.txt"},
         {"Font loaded!", "Table loaded!", "Optimize data loaded!", "Text loaded!",
          "***ERROR: Optimize data: a.msg, string 2 links to a.msg, string 1, which is itself a "
          "link!"}},
    };
    // Files a case writes under other names (bad.fnt, bad.txt, nostop.tbl, opt.txt) stay for later
    // cases, which only read them when their own arguments name them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Write("text.txt", goodText);
        for (const auto& [name, bytes] : c.Files) {
            Write(name, bytes);
        }
        std::vector<std::string> args = {"-c", "game"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRunResult result = Run(args);
        // Every case fails with status 1, and the error output is the one line Target gives for
        // ECreateError, whatever the printed error was.
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Lines(), c.Output);
        EXPECT_EQ(result.Err, Target.Line("ECreateError"));
    }
}

} // namespace
} // namespace scrivox::test
