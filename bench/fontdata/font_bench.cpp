#include "common/file_util.h"
#include "fontdata/font_file.h"
#include "fontdata/glyph_match.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

using namespace fontdata;

namespace {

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
        if (i > 0 && random() % 10 == 0) {
            rec = state.Chars[random() % i];
            continue;
        }
        if (random() % 50 == 0) {
            rec.Empty = 1;
            continue;
        }
        rec.Width = static_cast<std::uint8_t>(1 + random() % 16);
        for (int y = 0; y < GlyphHeight; ++y) {
            for (int x = 0; x < rec.Width; ++x) {
                rec.Pixels[y][x] = static_cast<std::uint8_t>(random() % 4);
            }
        }
    }
    return state;
}

// Best of several runs, in milliseconds: the machine is shared, and the minimum is the figure
// least disturbed by other work.
double BestMs(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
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
    const int runs = count > 10000 ? 15 : 50;
    const double save = BestMs(runs, [&] { SaveFontFile(state, fontName); });
    const double plain = BestMs(runs, [&] { PlainWrite(plainName, bytes); });
    TFontState loaded;
    const double load = BestMs(runs, [&] { LoadFontFile(loaded, fontName); });
    std::printf("%6d glyphs, file %9zu bytes: save %8.3f ms, plain write %7.3f ms, "
                "save/plain %6.2fx, load %8.3f ms\n",
                count, bytes.size(), save, plain, save / plain, load);
}

void BenchSearch(int count)
{
    const TFontState state = MakeFont(count, 7);
    std::vector<std::int32_t> hashed;
    std::vector<std::int32_t> pairwise;
    const double fast = BestMs(20, [&] { hashed = FindFirstIdenticalGlyphs(state.Chars); });
    const double slow =
        BestMs(3, [&] { pairwise = FindFirstIdenticalGlyphsPairwise(state.Chars); });
    TFontState copy = state;
    const double build = BestMs(20, [&] { BuildFontFile(copy); });
    std::printf("%6d glyphs: hashed search %8.3f ms, pairwise search %9.3f ms, "
                "pairwise/hashed %7.1fx, whole save in memory %8.3f ms (pairwise/save %6.1fx)%s\n",
                count, fast, slow, slow / fast, build, slow / build,
                hashed == pairwise ? "" : "  RESULTS DIFFER");
}

} // namespace

int main()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("fontdata_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    BenchSaveLoad(256, folder.string());
    BenchSaveLoad(65535, folder.string());
    BenchSearch(4096);
    std::filesystem::remove_all(folder);
    return 0;
}
