#pragma once

#include "codingtable/table.h"

#include <cstddef>
#include <cstdint>

namespace codingtable {

// The codec as a plain walk over Table in table order at every step, with no index. It is the
// reference the indexed codec is checked against, and the baseline of the benchmark. Same
// contracts as TTable::ImportText and the text part of TTable::ExportString, without their
// argument checks: table must not be empty for decoding.
std::size_t ScanImportText(const TTable& table, const std::uint8_t* data, std::size_t size,
                           UString& text, const TLeadBytes& leadBytes, int maxLen,
                           bool* stopped = nullptr);

// Encodes text with escapes, entries and DefaultBytes, appending to dest; adds no stop data.
// Returns the number of bytes appended.
std::size_t ScanExportText(const TTable& table, const UString& text, TByteArray& dest);

} // namespace codingtable
