// What one long table line costs: a table file of a few short entries and one line of the given
// size, as a text or as a key, loaded from the file and used once in each direction. Prints the
// peak memory the work added, as a multiple of the line's size, and the time it took. Run by hand
// on a release build:
//
//   codingtable_long_line_bench [MiB]      (default: 4)

#include "codingtable/table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace codingtable;

namespace {

namespace fs = std::filesystem;

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Writes the table a piece at a time, so that making it adds nothing to the peak: "41=A", the
// long line, "42=B". Returns the long line's size in bytes.
std::size_t WriteTable(const std::string& fileName, bool asKey, std::size_t size)
{
    std::ofstream out(fileName, std::ios::binary);
    out << "41=A\r\n" << (asKey ? "" : "4243=");
    const std::string piece = asKey ? "8182838485868788" : "lorem ipsum dolor sit amet, ";
    std::size_t written = 0;
    for (std::size_t i = 0; written < size; ++i) {
        out << piece;
        written += piece.size();
    }
    out << (asKey ? "=D\r\n" : "\r\n") << "42=B\r\n";
    return written;
}

void Measure(const std::string& fileName, bool asKey, std::size_t size)
{
    const std::size_t lineSize = WriteTable(fileName, asKey, size);
    const double before = PeakMiB();
    const auto start = std::chrono::steady_clock::now();
    TTable table;
    table.SetByteMask(u"{%2x}");
    table.LoadTableFromFile(fileName, false);
    // The long entry both ways: its code decoded, its text encoded.
    const TTableRecord& entry = table.Table[1];
    UString text;
    table.ImportText(entry.Bytes.data(), entry.Bytes.size(), text, {}, 0);
    TByteArray bytes;
    table.ExportString(&bytes, entry.Text, false);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const bool same = text == entry.Text && bytes == entry.Bytes;
    const double added = PeakMiB() - before;
    std::printf("%-5s line of %7.2f MiB: peak +%7.1f MiB = %5.1f x the line, %6.3f s%s\n",
                asKey ? "key" : "text", static_cast<double>(lineSize) / 1048576.0, added,
                added * 1048576.0 / static_cast<double>(lineSize), took.count(),
                same ? "" : "  (WRONG RESULT)");
}

} // namespace

int main(int argc, char** argv)
{
    const double mib = argc > 1 ? std::atof(argv[1]) : 4.0;
    const auto size = static_cast<std::size_t>(mib * 1048576.0);
    const fs::path file =
        fs::temp_directory_path() / ("long_line_bench_" + std::to_string(getpid()));
    // Each case in a process of its own, so that one's peak does not hide the other's.
    for (const bool asKey : {false, true}) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            Measure(file.string(), asKey, size);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    fs::remove(file);
    return 0;
}
