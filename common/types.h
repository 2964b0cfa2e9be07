#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace common {

// A UTF-16 string: table texts, decoded texts and the structure strings of the text file.
using UString = std::u16string;

// The byte string of a table entry, or the default bytes of the codec.
using TByteArray = std::vector<std::uint8_t>;

// Log levels handed to a TLogProc. The tools themselves only report warnings and errors.
enum TLogLevel : std::uint8_t { LogLevel = 0, HintLevel = 1, WarningLevel = 2, ErrorLevel = 3 };

// Receives one message (narrow text) and its level (0 log, 1 hint, 2 warning, 3 error).
using TLogProc = std::function<void(const std::string& msg, std::uint8_t level)>;

// Called once per item with its 0-based index, the item count and its name; returning true asks
// the caller to stop.
using TProgressFunc = std::function<bool(int index, int count, const std::string& name)>;

} // namespace common
