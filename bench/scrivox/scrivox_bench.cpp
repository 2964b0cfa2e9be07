// Measures the two runs of scrivox on a generated corpus against a plain read and write of the
// same bytes, the fit check against the build of the same text, and the duplicate search alone
// against its quadratic reference.
//
//   scrivox_bench [files] [strings]      (defaults: 1000 files, 1000000 strings)

#include "common/file_util.h"
#include "scrivox/huge_pages.h"
#include "textset/game_text_set.h"
#include "textset/optim_data.h"
#include "tools/gamegen/corpus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TMeasure {
    double Seconds = 0;
    // User and system time together: less swayed than Seconds by other work on the machine.
    double CpuSeconds = 0;
    double PeakMiB = 0;
    int Status = -1;
};

// Runs a program with stdout discarded and returns its wall time and peak resident memory.
TMeasure RunDirectly(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    TMeasure measure;
    measure.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    measure.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    measure.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    measure.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

// The same through a fresh, small copy of this program ("--run"), which runs the program and
// writes the measure to a pipe: a child forked from the benchmark itself would start as a copy of
// it, and the kernel would count the benchmark's own memory as the child's peak.
TMeasure RunChild(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        std::vector<std::string> runArgs = {"/proc/self/exe", "--run"};
        runArgs.insert(runArgs.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : runArgs) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    char buffer[256];
    for (ssize_t got = 0; (got = read(fds[0], buffer, sizeof(buffer))) > 0;) {
        line.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    TMeasure measure;
    std::istringstream in(line);
    if (!(in >> measure.Seconds >> measure.CpuSeconds >> measure.PeakMiB >> measure.Status)) {
        measure.Status = -1;
    }
    return measure;
}

// The fastest of a few runs (other work on the machine only ever slows a run down), with the
// largest peak memory seen. A run ending with another status than 0 or okStatus ends the series.
TMeasure BestOf(int runs, const std::vector<std::string>& args, int okStatus = 0)
{
    TMeasure best = RunChild(args);
    for (int i = 1; i < runs && (best.Status == 0 || best.Status == okStatus); ++i) {
        const TMeasure next = RunChild(args);
        best.Seconds = std::min(best.Seconds, next.Seconds);
        best.CpuSeconds = std::min(best.CpuSeconds, next.CpuSeconds);
        best.PeakMiB = std::max(best.PeakMiB, next.PeakMiB);
        best.Status = next.Status;
    }
    return best;
}

// The plain job: read the "r" files of a list whole, one at a time, and write files of the sizes
// the "w" lines give, each through a temporary file and a rename as scrivox does.
int PlainReadWrite(const std::string& listFile)
{
    std::ifstream list(listFile);
    std::string kind;
    std::string path;
    std::string data(1, 'x');
    while (list >> kind >> path) {
        if (kind == "r") {
            data = common::ReadFileBytes(path);
            if (data.empty()) {
                data.assign(1, 'x');
            }
        } else {
            std::size_t size = 0;
            list >> size;
            std::string bytes;
            bytes.reserve(size);
            while (bytes.size() < size) {
                bytes.append(data, 0, std::min(data.size(), size - bytes.size()));
            }
            common::WriteFileAtomic(path, bytes);
        }
    }
    return 0;
}

// A text set of the first count texts spread over items of 1,000 strings, as the runs hold it.
void FillSet(textset::TGameTextSet& set, const std::vector<std::u16string>& texts,
             std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 1000 == 0) {
            std::string name(1, 'm');
            name += std::to_string(i / 1000);
            name.append(".msg");
            set.AddItem(name);
        }
        set.AddString(set.ItemCount() - 1, texts[i]);
    }
}

// The time of one search over a fresh set; filling the set is not timed.
double TimeOptimize(const std::vector<std::u16string>& texts, std::size_t count, bool fullSearch)
{
    textset::TGameTextSet set(nullptr);
    FillSet(set, texts, count);
    const auto start = Clock::now();
    if (fullSearch) {
        textset::OptimizeByFullSearch(set, nullptr);
    } else {
        set.Optimize(nullptr);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uintmax_t SizeOf(const fs::path& path)
{
    return fs::file_size(path);
}

void Report(const char* what, const TMeasure& run, const TMeasure& plain)
{
    std::printf("%-8s %8.2f s  %8.1f MiB peak   plain read+write %6.3f s  %6.1f MiB   ratio "
                "%5.1f x time\n",
                what, run.Seconds, run.PeakMiB, plain.Seconds, plain.PeakMiB,
                run.Seconds / plain.Seconds);
    std::printf("%-8s %8.2f s CPU                  plain read+write %6.3f s CPU          ratio "
                "%5.1f x CPU time\n",
                what, run.CpuSeconds, plain.CpuSeconds, run.CpuSeconds / plain.CpuSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    // scrivox asks for a heap of huge pages at start where the system gives them on request, and
    // keeps what it frees for its next allocations; the benchmark does the same (its children
    // inherit the huge pages), so that the runs, the plain job they are held against and Optimize
    // here are all measured on the same kind of memory.
    scrivox::RestartWithHugePageHeap(argv);
    if (argc > 2 && std::string(argv[1]) == "--run") {
        const TMeasure measure = RunDirectly(std::vector<std::string>(argv + 2, argv + argc));
        std::printf("%.6f %.6f %.3f %d\n", measure.Seconds, measure.CpuSeconds, measure.PeakMiB,
                    measure.Status);
        return 0;
    }
    // For comparison, the plain job also runs on the C library's usual heap, which gives large
    // freed blocks back to the system.
    if (argc == 3 && std::string(argv[1]) == "--plain-usual-heap") {
        return PlainReadWrite(argv[2]);
    }
    scrivox::UseOneLastingHeap();
    if (argc == 3 && std::string(argv[1]) == "--plain") {
        return PlainReadWrite(argv[2]);
    }
    gamegen::TCorpusOptions options;
    if (argc > 1) {
        options.Files = std::atoi(argv[1]);
    }
    if (argc > 2) {
        options.Strings = std::atoll(argv[2]);
    }
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::string pattern = (fs::temp_directory_path() / "scrivox_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    const fs::path game = work / "game";
    const fs::path plainDir = work / "plain";
    fs::create_directories(game);
    fs::create_directories(plainDir);

    std::printf("corpus: %d files, %lld strings, %d%% repeated, %d-entry table\n", options.Files,
                static_cast<long long>(options.Strings), options.DuplicatePercent,
                options.TableEntries);
    const gamegen::TCorpusStats stats = gamegen::WriteCorpus(game.string(), options);
    const double messageMiB = static_cast<double>(stats.MessageBytes) / (1 << 20);
    const double textMiB = static_cast<double>(2 * stats.TextUnits) / (1 << 20);
    std::printf("message data %.1f MiB, its UTF-16 text %.1f MiB, %lld strings repeat\n",
                messageMiB, textMiB, static_cast<long long>(stats.Duplicates));

    std::vector<fs::path> messages;
    for (const auto& entry : fs::directory_iterator(game)) {
        if (entry.path().extension() == ".msg") {
            messages.push_back(entry.path());
        }
    }
    std::sort(messages.begin(), messages.end());
    std::vector<std::string> originals;
    for (const fs::path& path : messages) {
        originals.push_back(common::ReadFileBytes(path.string()));
    }

    const std::string table = (game / "corpus.tbl").string();
    const std::string text = (work / "text.txt").string();
    const std::string opt = (work / "opt.txt").string();
    // Five, as other work on a shared machine slows single runs by half or more.
    constexpr int Runs = 5;
    const TMeasure extract = BestOf(Runs, {SCRIVOX_EXE, "-e", game.string(), table, text, opt});
    const TMeasure build = BestOf(Runs, {SCRIVOX_EXE, "-b", game.string(), table, text, opt});
    // The check reads the same text as the build and measures every string in the sample font
    // against a GBA screen's width and four lines; status 1 only says that some string does not
    // fit.
    const TMeasure check = BestOf(
        Runs, {SCRIVOX_EXE, "-c", game.string(), table, text, SAMPLE_FONT, "240", "4", opt}, 1);
    if (extract.Status != 0 || build.Status != 0 || (check.Status != 0 && check.Status != 1)) {
        std::printf("scrivox failed: extract %d, build %d, check %d\n", extract.Status,
                    build.Status, check.Status);
        return 1;
    }
    bool identical = true;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        identical = identical && common::ReadFileBytes(messages[i].string()) == originals[i];
    }

    // The plain jobs move the same bytes: the extract reads the message files and writes the
    // text file and optimize data; the build reads those two and writes the message files.
    const std::string extractList = (work / "extract.list").string();
    const std::string buildList = (work / "build.list").string();
    {
        std::ofstream list(extractList);
        for (const fs::path& path : messages) {
            list << "r " << path.string() << "\n";
        }
        list << "w " << (plainDir / "text.txt").string() << " " << SizeOf(text) << "\n";
        list << "w " << (plainDir / "opt.txt").string() << " " << SizeOf(opt) << "\n";
    }
    {
        std::ofstream list(buildList);
        list << "r " << text << "\nr " << opt << "\n";
        for (const fs::path& path : messages) {
            list << "w " << (plainDir / path.filename()).string() << " " << SizeOf(path) << "\n";
        }
    }
    const TMeasure plainExtract = BestOf(Runs, {self, "--plain", extractList});
    const TMeasure plainBuild = BestOf(Runs, {self, "--plain", buildList});

    std::printf("best of %d runs each\n", Runs);
    std::printf("text file %.1f MiB, optimize data %.1f MiB, rebuilt files identical: %s\n",
                static_cast<double>(SizeOf(text)) / (1 << 20),
                static_cast<double>(SizeOf(opt)) / (1 << 20), identical ? "yes" : "NO");
    Report("extract", extract, plainExtract);
    Report("build", build, plainBuild);
    const TMeasure usualExtract = BestOf(Runs, {self, "--plain-usual-heap", extractList});
    const TMeasure usualBuild = BestOf(Runs, {self, "--plain-usual-heap", buildList});
    std::printf("plain read+write on the usual heap: extract %.3f s (ratio %.1f x), build %.3f s "
                "(ratio %.1f x)\n",
                usualExtract.Seconds, extract.Seconds / usualExtract.Seconds, usualBuild.Seconds,
                build.Seconds / usualBuild.Seconds);
    std::printf("check    %8.2f s  %8.1f MiB peak   build %6.3f s               ratio %5.2f x "
                "the build's time (limit 2)\n",
                check.Seconds, check.PeakMiB, build.Seconds, check.Seconds / build.Seconds);
    const double budget = 4 * (messageMiB + textMiB);
    std::printf("peak memory budget (4 x (message data + UTF-16 text)): %.1f MiB; extract %.2f x, "
                "build %.2f x of (message data + text)\n",
                budget, extract.PeakMiB / (messageMiB + textMiB),
                build.PeakMiB / (messageMiB + textMiB));

    // The sizes take turns, so that both meet the same load of the machine; the fastest run of
    // each counts. The smaller sets are the first strings of the largest one.
    const std::vector<std::u16string> texts = gamegen::CorpusTexts(1000000, 30, 7000, 1);
    double at100k = 1e9;
    double at1m = 1e9;
    double fast20k = 1e9;
    for (int i = 0; i < 7; ++i) {
        at100k = std::min(at100k, TimeOptimize(texts, 100000, false));
        at1m = std::min(at1m, TimeOptimize(texts, 1000000, false));
        fast20k = std::min(fast20k, TimeOptimize(texts, 20000, false));
    }
    const double full20k = TimeOptimize(texts, 20000, true);
    std::printf("Optimize (best of 7): 100,000 strings %.4f s, 1,000,000 strings %.4f s, ratio "
                "%.1f x\n",
                at100k, at1m, at1m / at100k);
    std::printf("Optimize at 20,000 strings: %.5f s; full search %.3f s; %.0f x faster\n", fast20k,
                full20k, full20k / fast20k);

    fs::remove_all(work);
    return identical ? 0 : 1;
}
