// Decoding and encoding speed of the indexed codec against the plain table-order scan and a
// memcpy of the same bytes, through a generated table of 7,000 entries. Run by hand on a
// release build; prints its figures and ratios.

#include "codingtable/codec.h"
#include "codingtable/table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace codingtable;

namespace {

constexpr std::size_t TableSize = 7000;
constexpr std::size_t DataSize = 4 << 20;
constexpr std::size_t ScanSize = 32 << 10;
constexpr std::size_t StringSize = 32;
constexpr int Repeats = 5;

// A kanji-style table: the printable ASCII characters and a line feed as single bytes, stop
// data 00 shown as nothing, and two-byte codes from 81 40 upwards for the rest.
void FillTable(TTable& table)
{
    table.SetByteMask(u"{%2x}");
    table.Table.push_back({UString(1, u'\0'), {0x00}, true});
    table.Table.push_back({u"\n", {0x0A}, false});
    for (std::uint8_t b = 0x20; b < 0x7F; ++b) {
        table.Table.push_back({UString(1, static_cast<char16_t>(b)), {b}, false});
    }
    unsigned lead = 0x81;
    unsigned trail = 0x40;
    for (char16_t c = u'\u4E00'; table.Table.size() < TableSize; ++c) {
        table.Table.push_back({UString(1, c),
                               {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)},
                               false});
        if (++trail == 0xFD) {
            trail = 0x40;
            ++lead;
        }
    }
}

// Game text: mostly two-byte codes, some ASCII, no stop data and no byte the table lacks, so
// encoding the decoded text gives the bytes back.
std::vector<std::uint8_t> MakeData(const TTable& table, std::size_t size)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> data;
    data.reserve(size + 2);
    while (data.size() < size) {
        const std::size_t pick =
            random() % 10 < 7 ? 97 + random() % (TableSize - 97) : 1 + random() % 96;
        const TByteArray& bytes = table.Table[pick].Bytes;
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return data;
}

template <typename F> double BestSeconds(F&& work)
{
    double best = 1e30;
    for (int i = 0; i < Repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double MBps(std::size_t bytes, double seconds)
{
    return static_cast<double>(bytes) / seconds / 1e6;
}

} // namespace

int main()
{
    TTable table;
    FillTable(table);
    const std::vector<std::uint8_t> data = MakeData(table, DataSize);
    const TLeadBytes lead = [] {
        TLeadBytes set;
        for (std::size_t b = 0x80; b < 0x100; ++b) {
            set.set(b);
        }
        return set;
    }();
    std::printf("table: %zu entries; data: %zu bytes (plain scan on the first %zu)\n",
                table.Table.size(), data.size(), ScanSize);

    // memcpy of the same bytes is the floor.
    std::vector<std::uint8_t> copy(data.size());
    unsigned sink = 0;
    const double copySeconds = BestSeconds([&] {
        std::memcpy(copy.data(), data.data(), data.size());
        sink += copy[copy.size() / 2];
    });

    // Whole buffer, one call each way.
    UString text;
    const double decodeSeconds = BestSeconds([&] {
        text.clear();
        table.ImportText(data.data(), data.size(), text, lead, 0);
    });
    TByteArray encoded;
    const double encodeSeconds = BestSeconds([&] {
        encoded.clear();
        table.ExportString(&encoded, text, false);
    });
    if (encoded != data) {
        std::printf("FAILED: encoding the decoded text did not give the data back\n");
        return 1;
    }

    // The plain scan on a slice; it checks against the indexed result of the same slice.
    // Cut the slice at a character boundary: two-byte codes start at 81 and up.
    std::size_t scanSize = 0;
    while (scanSize < std::min(ScanSize, data.size())) {
        scanSize += data[scanSize] >= 0x80 ? 2 : 1;
    }
    UString scanText;
    const double scanDecodeSeconds = BestSeconds([&] {
        scanText.clear();
        ScanImportText(table, data.data(), scanSize, scanText, lead, 0);
    });
    TByteArray scanEncoded;
    const double scanEncodeSeconds = BestSeconds([&] {
        scanEncoded.clear();
        ScanExportText(table, scanText, scanEncoded);
    });
    if (!std::equal(scanEncoded.begin(), scanEncoded.end(), data.begin()) ||
        scanText != text.substr(0, scanText.size())) {
        std::printf("FAILED: the plain scan disagrees with the index\n");
        return 1;
    }

    // Short strings, one call each, as message files are read: every string ends in stop data.
    std::vector<std::uint8_t> strings;
    std::vector<UString> stringTexts;
    for (std::size_t pos = 0; pos + StringSize <= data.size(); pos += StringSize) {
        std::size_t end = pos + StringSize;
        strings.insert(strings.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                       data.begin() + static_cast<std::ptrdiff_t>(end));
        strings.push_back(0x00);
    }
    std::size_t stringCount = 0;
    const double stringDecodeSeconds = BestSeconds([&] {
        stringTexts.clear();
        std::size_t pos = 0;
        while (pos < strings.size()) {
            UString one;
            pos += table.ImportText(strings.data() + pos, strings.size() - pos, one, lead, 0);
            stringTexts.push_back(std::move(one));
        }
        stringCount = stringTexts.size();
    });
    TByteArray stringBytes;
    const double stringEncodeSeconds = BestSeconds([&] {
        stringBytes.clear();
        for (const UString& one : stringTexts) {
            table.ExportString(&stringBytes, one, true);
        }
    });
    if (stringBytes != strings) {
        std::printf("FAILED: string-by-string round trip differs\n");
        return 1;
    }

    const double copyRate = MBps(data.size(), copySeconds);
    const double decodeRate = MBps(data.size(), decodeSeconds);
    const double encodeRate = MBps(data.size(), encodeSeconds);
    const double scanDecodeRate = MBps(scanSize, scanDecodeSeconds);
    const double scanEncodeRate = MBps(scanSize, scanEncodeSeconds);
    const double stringDecodeRate = MBps(strings.size(), stringDecodeSeconds);
    const double stringEncodeRate = MBps(strings.size(), stringEncodeSeconds);

    std::printf("\n%-34s %12s %14s %14s\n", "", "MB/s", "x plain scan", "memcpy / this");
    std::printf("%-34s %12.1f %14s %14s\n", "memcpy", copyRate, "", "1.0");
    std::printf("%-34s %12.1f %14.0f %14.1f\n", "decode, indexed", decodeRate,
                decodeRate / scanDecodeRate, copyRate / decodeRate);
    std::printf("%-34s %12.3f %14s %14.0f\n", "decode, plain scan", scanDecodeRate, "1",
                copyRate / scanDecodeRate);
    std::printf("%-34s %12.1f %14.0f %14.1f\n", "encode, indexed", encodeRate,
                encodeRate / scanEncodeRate, copyRate / encodeRate);
    std::printf("%-34s %12.3f %14s %14.0f\n", "encode, plain scan", scanEncodeRate, "1",
                copyRate / scanEncodeRate);
    std::printf("%-34s %12.1f %14.0f %14.1f\n", "decode, indexed, 32-byte strings",
                stringDecodeRate, stringDecodeRate / scanDecodeRate, copyRate / stringDecodeRate);
    std::printf("%-34s %12.1f %14.0f %14.1f\n", "encode, indexed, 32-byte strings",
                stringEncodeRate, stringEncodeRate / scanEncodeRate, copyRate / stringEncodeRate);
    std::printf("\n(%zu strings; targets: indexed >= 50x plain scan, memcpy / indexed <= 20)\n",
                stringCount);
    return sink == 12345 ? 2 : 0;
}
