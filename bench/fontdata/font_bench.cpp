/*
 * Times saving and loading generated fonts against a plain write of the same bytes, and the hashed
 * identical-glyph search against the pairwise one, printing wall and processor times with their
 * ratios. MakeFont builds a seeded font state with repeated and empty glyphs; BenchSaveLoad saves
 * it with SaveFontFile, writes the BuildFontFile bytes with a bare ofstream, then loads the saved
 * file back; BenchSearch runs both searches on one font, prints RESULTS DIFFER when their results
 * disagree, and also times BuildFontFile alone as the whole save in memory. All files go into a
 * temporary folder that main removes at the end.
 */
#include "common/file_util.h"
#include "fontdata/font_file.h"
#include "fontdata/glyph_match.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

using namespace fontdata;

namespace {

// Sets the header height, the cell size and how many pixel rows MakeFont fills for each glyph.
constexpr int GlyphHeight = 16;

// A font of count glyphs of 16 rows: random widths and 2-bit pixels inside the stored area, one
// glyph in ten a copy of an earlier one and one in fifty absent, like a real font with repeats.
TFontState MakeFont(int count, unsigned seed)
{
    std::mt19937 random(seed);
    TFontState state;
    state.FontHeader.GlyphHeight = GlyphHeight;
    state.FontHeader.GlyphCount = static_cast<std::uint16_t>(count);
    state.Chars.assign(static_cast<std::size_t>(count), TCharRecord{});
    state.CellWidth = state.CellHeight = CellSizeForHeight(GlyphHeight);
    for (std::size_t i = 0; i < state.Chars.size(); ++i) {
        TCharRecord& rec = state.Chars[i];
        // Skipped for glyph 0, which has nothing earlier to copy; random() % i picks an index in
        // [0, i), which may itself be a copy or an empty glyph.
        if (i > 0 && random() % 10 == 0) {
            rec = state.Chars[random() % i];
            continue;
        }
        // An empty glyph keeps the other fields TCharRecord{} gave it.
        if (random() % 50 == 0) {
            rec.Empty = 1;
            continue;
        }
        // Widths run from 1 to 16, and only columns below the width get pixels; the rest keep
        // their TCharRecord{} values.
        rec.Width = static_cast<std::uint8_t>(1 + random() % 16);
        for (int y = 0; y < GlyphHeight; ++y) {
            for (int x = 0; x < rec.Width; ++x) {
                rec.Pixels[y][x] = static_cast<std::uint8_t>(random() % 4);
            }
        }
    }
    return state;
}

// Best of several runs, in milliseconds of wall-clock time and of processor time (user and
// system) of this process: the machine may be shared, the minimum is the figure least disturbed by
// other work, and processor time leaves out the time spent waiting for a turn.
struct TTiming {
    // Starts far above any real time, so the first run always replaces it.
    double Wall = 1e300;
    double Cpu = 1e300;
};

TTiming Best(int runs, const std::function<void()>& work)
{
    TTiming best;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        work();
        const std::clock_t cpuEnd = std::clock();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best.Wall = std::min(best.Wall, took.count());
        // std::clock counts this process's processor time in ticks; at 1,000,000 CLOCKS_PER_SEC,
        // 2,500 ticks give 2.5 ms.
        best.Cpu = std::min(best.Cpu, 1000.0 * double(cpuEnd - cpuStart) / CLOCKS_PER_SEC);
    }
    return best;
}

void PlainWrite(const std::string& fileName, const common::TByteArray& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void BenchSaveLoad(int count, const std::string& folder)
{
    TFontState state = MakeFont(count, 42);
    const std::string fontName = folder + "/bench.fnt";
    const std::string plainName = folder + "/plain.bin";
    const common::TByteArray bytes = BuildFontFile(state);
    // The 65,535-glyph font gets 15 runs, the 256-glyph one 50.
    const int runs = count > 10000 ? 15 : 50;
    const TTiming save = Best(runs, [&] { SaveFontFile(state, fontName); });
    const TTiming plain = Best(runs, [&] { PlainWrite(plainName, bytes); });
    TFontState loaded;
    // Every run loads into the same loaded state.
    const TTiming load = Best(runs, [&] { LoadFontFile(loaded, fontName); });
    std::printf("%5d glyphs, file %7zu bytes, wall (cpu) ms: save %7.3f (%7.3f), plain write "
                "%6.3f (%6.3f), save/plain %5.2fx (%5.2fx), load %8.3f (%8.3f)\n",
                count, bytes.size(), save.Wall, save.Cpu, plain.Wall, plain.Cpu,
                save.Wall / plain.Wall, save.Cpu / plain.Cpu, load.Wall, load.Cpu);
}

void BenchSearch(int count)
{
    const TFontState state = MakeFont(count, 7);
    std::vector<std::int32_t> hashed;
    std::vector<std::int32_t> pairwise;
    const TTiming fast =
        Best(20, [&] { hashed = FindFirstIdenticalGlyphs(state.Chars, GlyphHeight); });
    // Three runs for the pairwise search against twenty for the hashed one.
    const TTiming slow = Best(3, [&] { pairwise = FindFirstIdenticalGlyphsPairwise(state.Chars); });
    TFontState copy = state;
    // BuildFontFile gets a mutable copy, as state is const here.
    const TTiming build = Best(20, [&] { BuildFontFile(copy); });
    std::printf("%5d glyphs, wall (cpu) ms: hashed search %6.3f (%6.3f), pairwise search %8.3f "
                "(%8.3f), pairwise/hashed %5.1fx (%5.1fx); whole save in memory %6.3f (%6.3f), "
                "pairwise/save %5.1fx (%5.1fx)%s\n",
                count, fast.Wall, fast.Cpu, slow.Wall, slow.Cpu, slow.Wall / fast.Wall,
                slow.Cpu / fast.Cpu, build.Wall, build.Cpu, slow.Wall / build.Wall,
                slow.Cpu / build.Cpu, hashed == pairwise ? "" : "  RESULTS DIFFER");
}

} // namespace

int main()
{
    // The random suffix gives each run its own folder name.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("fontdata_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    BenchSaveLoad(256, folder.string());
    // 65,535 is the largest count that fits the std::uint16_t GlyphCount cast in MakeFont.
    BenchSaveLoad(65535, folder.string());
    BenchSearch(4096);
    std::filesystem::remove_all(folder);
    return 0;
}
