/*
 * Writes the program's messages to standard output, one line each, ending in ConsoleLineEnd. The
 * log and progress callbacks are lambdas capturing this console, so every message they send goes
 * through WriteLine. ToConsoleText reaches the ANSI code page on Windows by way of UTF-16.
 */
#include "scrivox/console.h"

#include "common/encoding.h"
#include "common/format.h"

#include <array>

namespace scrivox {

std::string ToConsoleText(std::string_view text)
{
#ifdef _WIN32
    return common::Utf16ToAnsi(common::NarrowToUtf16(text));
#else
    return std::string(text);
#endif
}

void TConsole::WriteLine(std::string_view line)
{
    // Uses ConsoleLineEnd rather than std::endl, so a line does not flush the stream by itself.
    FOut << line << ConsoleLineEnd;
}

void TConsole::WriteLog(const std::string& msg, std::uint8_t level)
{
    // Indexed by level 0 to 3; for example, level 7 clamps to index 3 and reads "***ERROR: ".
    static constexpr std::array<std::string_view, 4> Prefixes = {
        "***LOG: ", "***HINT: ", "***WARNING: ", "***ERROR: "};
    // Levels above 3 do not occur; should one come, it is shown as the gravest.
    std::string line(Prefixes[level < Prefixes.size() ? level : Prefixes.size() - 1]);
    line += msg;
    WriteLine(line);
}

bool TConsole::WriteProgress(int index, int count, const std::string& name)
{
    // index counts from zero but is shown from one: index 0 of 5 prints "[1/5] name".
    WriteLine(common::Format("[%d/%d] %s", {index + 1, count, name}));
    // A false result tells the caller to go on.
    return false;
}

common::TLogProc TConsole::LogProc()
{
    // Captures this by pointer; nothing is copied, so the console must still exist when the
    // callback runs.
    return [this](const std::string& msg, std::uint8_t level) { WriteLog(msg, level); };
}

common::TProgressFunc TConsole::ProgressFunc()
{
    return [this](int index, int count, const std::string& name) {
        return WriteProgress(index, count, name);
    };
}

void WriteBanner(TConsole& console)
{
    console.WriteLine("Vantrel text extractor/paster by the Vantrel team");
    console.WriteLine("Made for game translators by the Vantrel tools project");
}

void WriteUsage(TConsole& console)
{
    // The size must match the lines given: with fewer, the rest are empty views printed as blank
    // lines; with more, it does not compile.
    static constexpr std::array<std::string_view, 22> Lines = {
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
    for (std::string_view line : Lines) {
        console.WriteLine(line);
    }
}

} // namespace scrivox
