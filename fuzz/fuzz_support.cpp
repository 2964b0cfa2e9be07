/*
 * Shared helpers for the fuzz targets: CheckFailed ends a run whose property fails, and SplitInput
 * cuts one input into several files. ScratchDir makes a private folder on first use and registers
 * its removal at exit, and ScratchFile, WriteBytes and ReadBytes work inside it. TLogRecorder
 * keeps logged messages so CheckErrorLogged can match the last one against an error.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

std::string MakeScratchDir()
{
    // TMPDIR when it is set (scripts/fuzz.sh points it at a folder it removes afterwards), else
    // memory-backed where there is such a folder: targets write files on every run, and a disk
    // file system's renames cost several times what the code under test does.
    std::error_code ec;
    const std::filesystem::path base =
        std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "gt_fuzz_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so pattern then names the
    // folder it made.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        std::abort();
    }
    return pattern;
}

// Allocated by the first ScratchDir call and never deleted, so RemoveScratchDir can still read it
// at exit.
std::string* ScratchPath = nullptr;

void RemoveScratchDir()
{
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ignored;
    std::filesystem::remove_all(*ScratchPath, ignored);
}

} // namespace

void CheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "\nProperty does not hold: %s\n  at %s:%d\n", condition, file, line);
    std::abort();
}

std::vector<TBytes> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t maxParts)
{
    std::vector<TBytes> parts;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // Stops one short of maxParts so the line after the loop takes the rest. For example, maxParts
    // 3 on "a|SPLIT|b|SPLIT|c|SPLIT|d" gives "a", "b" and "c|SPLIT|d", and an input without a
    // marker is one part.
    while (parts.size() + 1 < maxParts) {
        const std::size_t found = input.find(PartMarker, start);
        if (found == std::string_view::npos) {
            break;
        }
        parts.emplace_back(data + start, data + found);
        start = found + PartMarker.size();
    }
    parts.emplace_back(data + start, data + size);
    return parts;
}

const std::string& ScratchDir()
{
    if (ScratchPath == nullptr) {
        ScratchPath = new std::string(MakeScratchDir());
        std::atexit(RemoveScratchDir);
    }
    return *ScratchPath;
}

std::string ScratchFile(const std::string& name)
{
    return ScratchDir() + "/" + name;
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failure to flush the written bytes count as a failure too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

common::TLogProc TLogRecorder::Proc()
{
    return [this](const std::string& message, std::uint8_t level) {
        // The callback keeps this, so the recorder must outlive every call to it.
        Records.push_back({message, level});
    };
}

bool TLogRecorder::Has(std::uint8_t minLevel) const
{
    return std::any_of(Records.begin(), Records.end(),
                       [minLevel](const TLogRecord& r) { return r.Level >= minLevel; });
}

void CheckErrorLogged(const common::ECreateError& error, const TLogRecorder& log)
{
    FUZZ_CHECK(!log.Records.empty());
    FUZZ_CHECK(log.Records.back().Level == common::ErrorLevel);
    FUZZ_CHECK(log.Records.back().Message == error.LoggedText());
}

} // namespace fuzz
