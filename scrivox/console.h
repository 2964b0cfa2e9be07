#pragma once

#include "common/types.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace scrivox {

// The end of every console line. Files keep their own line ends; only the console follows the
// platform.
#ifdef _WIN32
inline constexpr std::string_view ConsoleLineEnd = "\r\n";
#else
inline constexpr std::string_view ConsoleLineEnd = "\n";
#endif

// A narrow text as a file or pipe that standard output goes to gets it. Narrow strings are
// UTF-8 inside the program; on Windows such output is in the system's ANSI code page
// (characters it lacks become its default character, bytes that are not UTF-8 are taken as that
// code page already), while a console gets the text as UTF-16 (the program's main does that).
// Elsewhere the text is written as it is.
std::string ToConsoleText(std::string_view text);

// The program's standard output: one line per message, in narrow text that the stream passes
// on to the console (ToConsoleText).
class TConsole {
public:
    explicit TConsole(std::ostream& out)
        : FOut(out)
    {
    }

    void WriteLine(std::string_view line);
    // The log callback: the level's prefix ("***LOG: ", "***HINT: ", "***WARNING: ",
    // "***ERROR: ") and the message.
    void WriteLog(const std::string& msg, std::uint8_t level);
    // The progress callback: "[index + 1/count] name". Never asks to stop.
    bool WriteProgress(int index, int count, const std::string& name);

    // Callbacks bound to this console; it must outlive them.
    common::TLogProc LogProc();
    common::TProgressFunc ProgressFunc();

private:
    std::ostream& FOut;
};

// The two banner lines: title with the author's credit, then the maker's credit.
void WriteBanner(TConsole& console);
// The 22 lines of the usage text.
void WriteUsage(TConsole& console);

} // namespace scrivox
