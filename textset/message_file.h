#pragma once

#include "common/types.h"
#include "textset/game_text_set.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textset {

// The fixed part of a message file: a 16-byte header, then entries of four 32-bit words.
constexpr std::size_t MessageHeaderSize = 16;
constexpr std::size_t MessageEntrySize = 16;
// EntryCount is a 24-bit field.
constexpr std::int64_t MaxMessageEntries = 0xFFFFFF;

// Decodes the text strings of one message file (size bytes at data) into new strings of the
// set's last item, in entry order. Every read stays inside the data: a file shorter than its
// header or entry table, a text offset outside the file, or a string that reaches the end of the
// file without stop data is an error naming the last item (the file being read). Errors of
// AddString and of the codec pass through; strings decoded before an error stay. With strings,
// the game bytes of every decoded string (its stop data included) are appended to it as views
// into data.
void ExtractMessageFile(TGameTextSet& set, const std::uint8_t* data, std::size_t size,
                        std::vector<std::string_view>* strings = nullptr);

// Where a message file that ExtractMessageFile read (size bytes at data, its strings' game bytes
// in strings, stop data included) lies otherwise than the file that BuildMessageFile writes for
// the same strings, with stop the bytes that the build ends a string with; empty where the file is
// laid out as the build lays it out. The build writes its own layout, so such a file does not come
// back byte for byte even where every string does.
std::string MessageLayoutDifference(const std::uint8_t* data, std::size_t size,
                                    const std::vector<std::string_view>& strings,
                                    std::string_view stop);

// How many strings ExtractMessageFile takes from a message file of size bytes at data, as its
// header tells; 0 when the header or the entry table does not fit in the file.
std::size_t MessageStringCount(const std::uint8_t* data, std::size_t size);

// Builds the message file of item item into buffer (emptied first, grown as needed) and returns
// its size. Linked strings are encoded from their parents' texts. A table without stop data
// fails on the first string ("ExportString: Stop data not found!"); more entries than the
// header can count, or a file past 4 GiB, is an error. On error the buffer holds a partial file.
// With defaulted, it gets the numbers of the strings that hold characters the table gives its
// DefaultBytes for, found by the encoding itself.
std::size_t BuildMessageFile(TGameTextSet& set, common::TByteArray& buffer, int item,
                             std::vector<int>* defaulted = nullptr);

} // namespace textset
