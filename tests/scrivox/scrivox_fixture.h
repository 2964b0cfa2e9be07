#pragma once

#include "common/encoding.h"
#include "tests/support/temp_dir.h"
#include "tools/gamegen/message_writer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iconv.h>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace scrivox::test {

// Converts between UTF-16 and a code page as the C library's iconv knows it, so the tests judge
// the program's code page handling against a conversion of their own.
class TCodePage {
public:
    explicit TCodePage(std::string name)
        : FName(std::move(name))
    {
    }

    // bytes of the code page as UTF-16; a byte the code page does not define fails the test.
    std::u16string Decode(const std::string& bytes) const
    {
        std::string utf16;
        if (!Convert("UTF-16LE", FName, bytes, utf16)) {
            ADD_FAILURE() << "bytes not in " << FName;
        }
        std::u16string text;
        for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(utf16[i]) |
                                          static_cast<unsigned char>(utf16[i + 1]) << 8);
        }
        return text;
    }

    // UTF-8 text in the code page, a character it lacks as "?".
    std::string Encode(const std::string& utf8) const
    {
        std::string bytes;
        for (std::size_t i = 0; i < utf8.size();) {
            std::size_t length = 1;
            while (i + length < utf8.size() && (utf8[i + length] & 0xC0) == 0x80) {
                ++length;
            }
            std::string converted;
            bytes += Convert(FName, "UTF-8", utf8.substr(i, length), converted) ? converted : "?";
            i += length;
        }
        return bytes;
    }

private:
    static bool Convert(const std::string& to, const std::string& from, std::string in,
                        std::string& out)
    {
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            ADD_FAILURE() << "iconv knows no " << from << " to " << to;
            return false;
        }
        out.assign(4 * in.size() + 4, '\0');
        char* inPtr = in.data();
        std::size_t inLeft = in.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        const bool ok =
            iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        iconv_close(cd);
        out.resize(out.size() - outLeft);
        return ok;
    }

    std::string FName;
};

// The program under test and everything it shows differently on its platform. The native
// program and the Windows program under Wine run the same tests; the expectations that differ
// between them come from here and nowhere else.
struct TTarget {
    // The program, behind its launcher when it needs one.
    std::vector<std::string> Command;
    // Set for the program on top of the test's own environment.
    std::vector<std::string> Environment;
    // What the program appends to a directory.
    char Separator;
    // The end of every console line.
    std::string LineEnd;
    // The code page of narrow text files without a byte order mark that are not valid UTF-8.
    TCodePage NarrowFallback;
    // The code page of the console; empty when the console gets UTF-8 as it is.
    std::string ConsoleCodePage;

    // A narrow text (UTF-8 inside the program) as the console shows it.
    std::string ConsoleText(const std::string& utf8) const
    {
        return ConsoleCodePage.empty() ? utf8 : TCodePage(ConsoleCodePage).Encode(utf8);
    }
    // One console line, line end included.
    std::string Line(const std::string& utf8) const { return ConsoleText(utf8) + LineEnd; }
    // True for the Windows program, which cannot meet some files (a name that is not text).
    bool Windows() const { return Separator == '\\'; }
    // A path of the test's file system as the program names it: under Wine the root is drive Z:
    // and every separator a backslash.
    std::string ProgramPath(const std::string& path) const
    {
        if (!Windows()) {
            return path;
        }
        std::string windows = path.starts_with('/') ? "Z:" + path : path;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }
};

#ifdef SCRIVOX_WINE
// The Windows program under Wine, in a Russian locale: its ANSI code page (1251) then differs
// from Windows-1252, so the tests see that the program follows the system's code page. The
// test set-up makes the prefix and compiles the locale (wine_setup.sh).
inline const TTarget Target{{SCRIVOX_WINE, SCRIVOX_EXE},
                            {"WINEPREFIX=" SCRIVOX_WINE_PREFIX, "LOCPATH=" SCRIVOX_WINE_LOCALES,
                             "WINEDEBUG=-all", "LC_ALL=ru_RU.UTF-8"},
                            '\\',
                            "\r\n",
                            TCodePage("CP1251"),
                            "CP1251"};
#else
inline const TTarget Target{{SCRIVOX_EXE}, {}, '/', "\n", TCodePage("CP1252"), ""};
#endif

using testsupport::TTempDir;

using testsupport::ReadAll;
using testsupport::WriteAll;
// The console lines of text, each of which must end with the target's line end; a line end of
// another platform stays in the line, where the comparison shows it.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(Target.LineEnd, start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "output does not end with the line end: " << text.substr(start);
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + Target.LineEnd.size();
    }
    return lines;
}

struct TRunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
    // Whether the run was sent the stop that RunScrivox's stopWhen asked for.
    bool Stopped = false;

    std::vector<std::string> OutLines() const { return SplitLines(Out); }
    // The lines after the two banner lines.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines = OutLines();
        return lines.size() < 2 ? lines : std::vector<std::string>(lines.begin() + 2, lines.end());
    }
};

// The test's environment with the target's entries set on top.
inline std::vector<std::string> TargetEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (const std::string& set : Target.Environment) {
        const std::string key = set.substr(0, set.find('=') + 1);
        std::erase_if(entries, [&key](const std::string& e) { return e.rfind(key, 0) == 0; });
        entries.push_back(set);
    }
    return entries;
}

inline std::vector<char*> CStrings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the program under test with args in workDir and collects its exit status and output.
// With stopWhen, the program is sent SIGINT (Ctrl+C, as Wine passes it on to a Windows program)
// the first time stopWhen returns true while it runs; stopWhen is asked again and again, so that
// the moment it waits for is not missed.
inline TRunResult RunScrivox(const std::vector<std::string>& args, const std::string& workDir,
                             const std::function<bool()>& stopWhen = {})
{
    TTempDir outputs;
    const std::string outFile = outputs.File("stdout");
    const std::string errFile = outputs.File("stderr");
    std::vector<std::string> argv = Target.Command;
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp = CStrings(argv);
    std::vector<std::string> env = TargetEnvironment();
    std::vector<char*> envp = CStrings(env);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    TRunResult result;
    int status = 0;
    pid_t ended = 0;
    while (pid > 0 && stopWhen && !result.Stopped &&
           (ended = waitpid(pid, &status, WNOHANG)) == 0) {
        if (stopWhen()) {
            kill(pid, SIGINT);
            result.Stopped = true;
        }
    }
    if (pid < 0 || (ended != pid && waitpid(pid, &status, 0) != pid)) {
        ADD_FAILURE() << "cannot run " << argv[0];
        return result;
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (result.Status == 127) {
        ADD_FAILURE() << "cannot start " << argv[0];
    }
    result.Out = ReadAll(outFile);
    result.Err = ReadAll(errFile);
    return result;
}

// Runs the program under test with args in workDir on a terminal of its own and gives back what
// the terminal shows: the text without the terminal's control sequences, lines ending in LF.
inline std::string RunScrivoxOnTerminal(const std::vector<std::string>& args,
                                        const std::string& workDir)
{
    std::vector<std::string> argv = Target.Command;
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp = CStrings(argv);
    std::vector<std::string> env = TargetEnvironment();
    std::vector<char*> envp = CStrings(env);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(workDir.c_str()) == 0) {
            execve(argp[0], argp.data(), envp.data());
        }
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "cannot open a terminal for " << argv[0];
        return "";
    }
    // Helpers the program leaves behind may hold the terminal open, so the reading stops once
    // the program has ended and the terminal has been quiet for a moment.
    std::string shown;
    bool ended = false;
    // At most a minute, in steps of a tenth of a second.
    for (int step = 0, quiet = 0; quiet < 5 && step < 600; ++step) {
        pollfd ready{master, POLLIN, 0};
        char buffer[4096];
        ssize_t got = 0;
        if (poll(&ready, 1, 100) > 0 && (got = read(master, buffer, sizeof buffer)) > 0) {
            shown.append(buffer, static_cast<std::size_t>(got));
            quiet = 0;
            continue;
        }
        ended = ended || waitpid(pid, nullptr, WNOHANG) == pid;
        if (ended) {
            ++quiet;
        } else if (got < 0) {
            // The terminal has hung up and the program is on its way out.
            usleep(100000);
        }
    }
    close(master);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ADD_FAILURE() << argv[0] << " did not end";
    }
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\x1B' && i + 1 < shown.size() && shown[i + 1] == '[') {
            i += 2;
            while (i < shown.size() && !(shown[i] >= '@' && shown[i] <= '~')) {
                ++i;
            }
        } else if (shown[i] != '\r') {
            text += shown[i];
        }
    }
    return text;
}

// A text file as the program writes it: byte order mark, UTF-16LE, each LF as CR LF.
inline std::string Utf16File(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : common::Utf8ToUtf16(utf8)) {
        if (c == u'\n') {
            out += std::string("\r\0", 2);
        }
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// A message file with the given encoded strings and the stop byte 00.
inline std::string MessageFile(const std::vector<std::string>& strings)
{
    return gamegen::MessageFileBytes(strings, std::string(1, '\0'));
}

// A table of printable ASCII (without "{" and "}"), the line break 0A and the stop byte 00.
inline std::string AsciiTable()
{
    std::string table = ".format\r\n00!=\\0\r\n0A=\\n\r\n.normal\r\n";
    for (int c = 0x20; c <= 0x7E; ++c) {
        if (c != '{' && c != '}') {
            char line[8];
            std::snprintf(line, sizeof line, "%02X=%c\r\n", c, c);
            table += line;
        }
    }
    return table;
}

} // namespace scrivox::test
