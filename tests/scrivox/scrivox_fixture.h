#pragma once

#include "common/encoding.h"
#include "tools/gamegen/message_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace scrivox::test {

// A fresh folder under the system's temporary directory, removed with its content at the end.
class TTempDir {
public:
    TTempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scrivox_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        FPath = pattern;
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

inline std::string ReadAll(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& fileName, const std::string& bytes)
{
    std::ofstream(fileName, std::ios::binary) << bytes;
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct TRunResult {
    int Status = -1;
    std::string Out;
    std::string Err;

    std::vector<std::string> OutLines() const { return SplitLines(Out); }
    // The lines after the two banner lines.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines = OutLines();
        return lines.size() < 2 ? lines : std::vector<std::string>(lines.begin() + 2, lines.end());
    }
};

// Runs the built program with args in workDir and collects its exit status and output.
inline TRunResult RunScrivox(const std::vector<std::string>& args, const std::string& workDir)
{
    TTempDir outputs;
    const std::string outFile = outputs.File("stdout");
    const std::string errFile = outputs.File("stderr");
    std::vector<std::string> argv = {SCRIVOX_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& arg : argv) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        execv(argp[0], argp.data());
        _exit(127);
    }
    TRunResult result;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "cannot run " << SCRIVOX_EXE;
        return result;
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadAll(outFile);
    result.Err = ReadAll(errFile);
    return result;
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
