// The Windows Imaging Component codec, as a plain program (see check.h).
//   glyphon_win32_tests <tests/glyphon folder, as a Windows path>
#include "glyphon/win32/wic_png_codec.h"
#include "tests/glyphon/win32/check.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <objbase.h>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace glyphon {
namespace {

using test::Case;

using fontdata::TBgrQuad;
using fontdata::TBitmap8;
using fontdata::TDibPicture;

// Compares only the three colour components and ignores the fourth byte of each quad, so two
// tables that differ only in their reserved bytes still match.
bool SameRgb(const TBgrQuad& a, const TBgrQuad& b)
{
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

common::TByteArray ReadFile(const std::string& name)
{
    // If the file cannot be opened, the CHECK fails but an empty array is still returned, and the
    // codec then receives that empty array.
    std::ifstream in(name, std::ios::binary);
    CHECK(in.good());
    return common::TByteArray(std::istreambuf_iterator<char>(in), {});
}

// Reads the four bytes from at onward as one unsigned number, most significant first, which is how
// PNG stores chunk lengths. The caller must keep at + 3 inside data.
std::uint32_t BigEndian(const common::TByteArray& data, std::size_t at)
{
    return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
           std::uint32_t{data[at + 2]} << 8 | data[at + 3];
}

// The length of chunk type in PNG data, or -1 when there is none.
long ChunkLength(const common::TByteArray& png, const char* type)
{
    // Starts after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, so the next chunk begins 12 + length further on. For example, an IHDR at 8
    // of length 13 puts the next chunk at 33. The walk stops when fewer than 8 bytes are left for
    // a chunk header.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = BigEndian(png, at);
        // The type sits four bytes after the length, and the first chunk with a matching type
        // wins.
        if (std::equal(type, type + 4, png.begin() + static_cast<long>(at) + 4)) {
            return static_cast<long>(length);
        }
        at += 12 + std::size_t{length};
    }
    return -1;
}

// A picture checked entry for entry and index for index against what it should hold.
struct TExpected {
    int Width;
    int Height;
    int BitCount;
    // Only these entries are compared, so the picture may carry more. An empty table checks
    // indices alone.
    std::vector<TBgrQuad> Table;
    // Gives the index expected at each pixel, and is called once for every checked pixel.
    std::function<std::uint8_t(int x, int y)> Index;
};

void CheckIndexed(const TDibPicture& picture, const TExpected& expected)
{
    // The chain stops at the first failed CHECK, so the loops below never index a picture of the
    // wrong shape or with too short a table.
    if (!CHECK(picture.IsIndexed()) || !CHECK(picture.BitCount() == expected.BitCount) ||
        !CHECK(picture.Width() == expected.Width) || !CHECK(picture.Height() == expected.Height) ||
        !CHECK(picture.ColorTable().size() >= expected.Table.size())) {
        return;
    }
    for (std::size_t i = 0; i < expected.Table.size(); ++i) {
        if (!CHECK(SameRgb(picture.ColorTable()[i], expected.Table[i]))) {
            std::printf("  colour table entry %zu\n", i);
            return;
        }
    }
    for (int y = 0; y < expected.Height; ++y) {
        // Only the first Width entries of each row are compared, so any row padding goes
        // unchecked. The first mismatch ends the check after printing where it is, which keeps the
        // report to one line.
        const auto row = picture.IndexRow(y);
        for (int x = 0; x < expected.Width; ++x) {
            if (!CHECK(row[static_cast<std::size_t>(x)] == expected.Index(x, y))) {
                std::printf("  pixel %d, %d\n", x, y);
                return;
            }
        }
    }
}

std::vector<TBgrQuad> Ramp()
{
    std::vector<TBgrQuad> table;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        // Entry i is the grey of level i, so 16 is 16, 16, 16.
        table.push_back({v, v, v, 0});
    }
    return table;
}

std::vector<TBgrQuad> ColourfulTable()
{
    std::vector<TBgrQuad> table;
    for (int i = 0; i < 256; ++i) {
        // Components i, 255 - i and i * 7 wrapped to a byte; entry 40, for example, is 40, 215,
        // 24. Because 255 - i differs for every i, no two entries are the same colour, so an index
        // read as another index shows.
        table.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                         static_cast<std::uint8_t>(i * 7), 0});
    }
    return table;
}

TBitmap8 MakeBitmap(int width, int height, const std::vector<TBgrQuad>& table,
                    const std::function<std::uint8_t(int, int)>& index)
{
    TBitmap8 bitmap(width, height);
    // All 256 entries are copied, so table must hold at least 256.
    for (std::size_t i = 0; i < 256; ++i) {
        bitmap.ColorTable()[i] = table[i];
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.Row(y)[static_cast<std::size_t>(x)] = index(x, y);
        }
    }
    return bitmap;
}

void BitmapsComeBackIndexForIndex()
{
    // The fixed seed gives the same noise on every run. The noise is 1500 wide and 40 rows, row
    // after row, which covers both the 61 x 37 and the 1500 x 3 pictures.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(1500 * 40);
    for (std::uint8_t& byte : noise) {
        byte = static_cast<std::uint8_t>(random());
    }
    const auto sheet = [](int x, int y) {
        // The product of the 8 x 8 cell coordinates plus y % 3, wrapped to a byte; x = 20, y = 17
        // gives 2 * 2 + 2 = 6.
        return static_cast<std::uint8_t>(((x / 8) * (y / 8) + y % 3) & 0xFF);
    };
    const auto noisy = [&noise](int x, int y) {
        return noise[static_cast<std::size_t>(y * 1500 + x)];
    };
    // The cases are a sheet-sized picture, every index once in a 16 x 16 grey ramp, noise at 61 x
    // 37, a single pixel, a wide picture of three rows, and a 1024 x 1024 picture of index 0.
    const TExpected cases[] = {
        {128, 128, 8, ColourfulTable(), sheet},
        {16, 16, 8, Ramp(), [](int x, int y) { return static_cast<std::uint8_t>(y * 16 + x); }},
        {61, 37, 8, ColourfulTable(), noisy},
        {1, 1, 8, ColourfulTable(), [](int, int) { return std::uint8_t{200}; }},
        {1500, 3, 8, ColourfulTable(), noisy},
        {1024, 1024, 8, ColourfulTable(), [](int, int) { return std::uint8_t{0}; }},
    };
    const TWicPngCodec codec;
    for (const TExpected& c : cases) {
        Case = "round trip " + std::to_string(c.Width) + " x " + std::to_string(c.Height);
        const common::TByteArray png =
            codec.WritePng(MakeBitmap(c.Width, c.Height, c.Table, c.Index));
        CHECK(IsPngData(png));
        // An 8-bit palette PNG with all 256 entries, as an image editor is to see the bitmap.
        CHECK(ChunkLength(png, "IHDR") == 13 && png[24] == 8 && png[25] == 3);
        // 768 bytes is 256 entries of three bytes each.
        CHECK(ChunkLength(png, "PLTE") == 768);
        CheckIndexed(codec.ReadPng(png), c);
    }
}

// Files the Linux window's Qt codec wrote (win32/data/qt_indexed.png: the 40 x 24 bitmap below,
// qt_grey.png: the grey-ramp bitmap, which Qt writes as a grey PNG), files Qt wrote from its own
// images (qt_two_colour.png: a two-colour picture of 1 bit a pixel, qt_sixteen.png: a palette of
// sixteen colours, qt_rgb.png: colours without a palette), pixels packed below a byte
// (packed_png.py writes them) and a glyph the editor's earlier PNG writer wrote
// (qt/data/glyph_16.png). Each must read as the Linux codec reads it.
void FilesOfTheLinuxWindowReadAsThere(const std::string& folder)
{
    std::vector<TBgrQuad> sixteen;
    for (int i = 0; i < 16; ++i) {
        // Entry i is 255 - 16i, 100, 16i.
        sixteen.push_back(
            {static_cast<std::uint8_t>(255 - i * 16), 100, static_cast<std::uint8_t>(i * 16), 0});
    }
    const struct {
        const char* File;
        TExpected Expected;
    } cases[] = {
        {"win32/data/qt_indexed.png",
         {40, 24, 8, ColourfulTable(),
          [](int x, int y) { return static_cast<std::uint8_t>(x * 7 + y * 13); }}},
        {"win32/data/qt_grey.png",
         {16, 16, 8, Ramp(), [](int x, int y) { return static_cast<std::uint8_t>(y * 16 + x); }}},
        {"win32/data/qt_two_colour.png",
         {10,
          3,
          1,
          {{0, 0, 255, 0}, {255, 0, 0, 0}},
          [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 2); }}},
        {"win32/data/qt_sixteen.png",
         {7, 5, 8, sixteen,
          [](int x, int y) { return static_cast<std::uint8_t>((x + 3 * y) % 16); }}},
        {"win32/data/palette_4bit.png",
         {7, 5, 8, sixteen,
          [](int x, int y) { return static_cast<std::uint8_t>((x + 3 * y) % 16); }}},
        {"win32/data/grey_2bit.png",
         {5,
          3,
          8,
          {{0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}},
          [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); }}},
        {"qt/data/glyph_16.png",
         {16, 16, 8, {}, [](int x, int y) { return static_cast<std::uint8_t>((x * 3 + y) % 4); }}},
    };
    const TWicPngCodec codec;
    for (const auto& c : cases) {
        Case = c.File;
        try {
            // An EError from reading or decoding counts as one failed check, and the remaining
            // files are still read.
            CheckIndexed(codec.ReadPng(ReadFile(folder + "/" + c.File)), c.Expected);
        } catch (const common::EError& error) {
            test::Report(false, error.what(), __FILE__, __LINE__);
        }
    }

    Case = "true colour";
    const TDibPicture rgb = codec.ReadPng(ReadFile(folder + "/win32/data/qt_rgb.png"));
    if (CHECK(rgb.BitCount() == 32) && CHECK(rgb.Width() == 3) && CHECK(rgb.Height() == 2)) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Components 17, y * 200 and x * 100; pixel 2, 1 is 17, 200, 200.
                const TBgrQuad want{17, static_cast<std::uint8_t>(y * 200),
                                    static_cast<std::uint8_t>(x * 100), 0};
                CHECK(rgb.PixelColor(x, y) == want);
            }
        }
    }
}

void DamagedDataIsNoPng(const std::string& folder)
{
    const common::TByteArray good = ReadFile(folder + "/win32/data/qt_indexed.png");
    const auto damaged = [&good](const std::function<void(common::TByteArray&)>& damage) {
        common::TByteArray data = good;
        damage(data);
        return data;
    };
    // Finds the offset of the first IDAT chunk's data, 8 bytes past its start. When there is no
    // IDAT it gives -1, which the CHECK below reports.
    const long idat = [&good] {
        for (std::size_t at = 8; at + 8 < good.size(); at += 12 + BigEndian(good, at)) {
            if (std::equal(good.begin() + static_cast<long>(at) + 4,
                           good.begin() + static_cast<long>(at) + 8, "IDAT")) {
                return static_cast<long>(at) + 8;
            }
        }
        return -1L;
    }();
    CHECK(idat > 0);
    const struct {
        const char* Name;
        common::TByteArray Data;
    } cases[] = {
        {"empty", {}},
        {"signature only", common::TByteArray(good.begin(), good.begin() + 8)},
        {"cut in the pixel data", common::TByteArray(good.begin(), good.begin() + idat + 20)},
        {"pixel data changed", damaged([idat](common::TByteArray& d) {
             // Flips bits inside the compressed pixel data, leaving the data's length and every
             // chunk boundary in place.
             d[static_cast<std::size_t>(idat) + 10] ^= 0x55;
         })},
        {"signature changed", damaged([](common::TByteArray& d) { d[1] = 'Q'; })},
        {"a BMP file", TBitmap8(4, 4).ToBmpFile()},
    };
    const TWicPngCodec codec;
    for (const auto& c : cases) {
        Case = c.Name;
        // Only EInvalidPng counts as a pass. Any other exception is swallowed with invalid still
        // false, and so is a read that returns normally, so both fail the check.
        bool invalid = false;
        try {
            codec.ReadPng(c.Data);
        } catch (const EInvalidPng&) {
            invalid = true;
        } catch (...) {
        }
        CHECK(invalid);
    }

    Case = "empty bitmap";
    bool refused = false;
    try {
        // Only EPngWriteError counts as a refusal. Any other exception leaves this function.
        codec.WritePng(TBitmap8());
    } catch (const EPngWriteError&) {
        refused = true;
    }
    CHECK(refused);
}

// The codec on threads whose COM state the caller chose, which it must find usable and leave
// as it was.
void WorksWhateverTheCallersComState()
{
    const struct {
        const char* Name;
        bool Initialise;
        DWORD Apartment;
    } cases[] = {
        {"COM not initialised", false, 0},
        {"single-threaded apartment", true, COINIT_APARTMENTTHREADED},
        {"multithreaded apartment", true, COINIT_MULTITHREADED},
    };
    for (const auto& c : cases) {
        Case = c.Name;
        // Each case runs on a fresh thread, so it starts with COM uninitialised and leaves the
        // main thread's COM state alone. The join ends the thread before the next case begins,
        // which keeps the reference to c valid.
        std::thread([&c] {
            if (c.Initialise) {
                CHECK(SUCCEEDED(CoInitializeEx(nullptr, c.Apartment)));
            }
            const auto index = [](int x, int y) { return static_cast<std::uint8_t>(x ^ y); };
            try {
                const TWicPngCodec codec;
                CheckIndexed(codec.ReadPng(codec.WritePng(MakeBitmap(9, 9, Ramp(), index))),
                             {9, 9, 8, Ramp(), index});
            } catch (const common::EError& error) {
                test::Report(false, error.what(), __FILE__, __LINE__);
            }
            // A thread left uninitialised takes the multithreaded apartment afresh (a leftover
            // single-threaded one would refuse it); an initialised one is still in its own.
            const DWORD probe = c.Initialise ? c.Apartment : DWORD{COINIT_MULTITHREADED};
            CHECK(CoInitializeEx(nullptr, probe) == (c.Initialise ? S_FALSE : S_OK));
            // Either result of the probe, S_OK or S_FALSE, needs its own CoUninitialize. The one
            // below undoes the case's own initialisation.
            CoUninitialize();
            if (c.Initialise) {
                CoUninitialize();
            }
        }).join();
    }
}

} // namespace
} // namespace glyphon

int main(int argc, char** argv)
{
    // Exactly one argument, the folder, is accepted. Anything else prints the usage and returns 2.
    if (argc != 2) {
        std::printf("usage: glyphon_win32_tests <tests/glyphon folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The tests that read files are wrapped in lambdas that capture folder by reference; folder
    // outlives RunChecks.
    return glyphon::test::RunChecks({
        glyphon::BitmapsComeBackIndexForIndex,
        [&folder] { glyphon::FilesOfTheLinuxWindowReadAsThere(folder); },
        [&folder] { glyphon::DamagedDataIsNoPng(folder); },
        glyphon::WorksWhateverTheCallersComState,
    });
}
