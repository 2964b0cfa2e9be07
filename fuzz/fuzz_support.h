#pragma once

#include "common/errors.h"
#include "common/types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Stops the run with a message when a property of the code under test does not hold. Unlike
// assert it stays in every build type: a target that checks nothing finds only crashes.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fuzz::CheckFailed(#condition, __FILE__, __LINE__);                                     \
        }                                                                                          \
    } while (false)

namespace fuzz {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

using TBytes = std::vector<std::uint8_t>;

// Separates the files of an input that holds several (a table and the data it decodes, an
// optimize data file and its text file). Chosen so that it shows in a hex dump and is unlikely
// inside the files themselves.
constexpr std::string_view PartMarker = "|SPLIT|";

// Cuts an input into at most maxParts parts at the marker; the last part keeps any further
// markers. Each part is copied into a buffer of exactly its size, so that a read past the end of
// one part is caught by the address sanitizer instead of landing in the next one.
std::vector<TBytes> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t maxParts);

inline std::string_view AsChars(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::span<const std::uint8_t> AsBytes(std::string_view chars)
{
    return {reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size()};
}

// A folder of its own for the files a target writes: made on first use, removed at exit.
const std::string& ScratchDir();
// ScratchDir() + "/" + name.
std::string ScratchFile(const std::string& name);
// Plain writes and reads of the target's own files; a failure stops the run.
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

struct TLogRecord {
    std::string Message;
    std::uint8_t Level = 0;
};

// Keeps every message a log callback receives.
class TLogRecorder {
public:
    std::vector<TLogRecord> Records;

    common::TLogProc Proc();
    bool Has(std::uint8_t minLevel) const;
};

// An error of the text tool's libraries must have gone to the log at level 3 before it left.
void CheckErrorLogged(const common::ECreateError& error, const TLogRecorder& log);

} // namespace fuzz
