#pragma once

#include "common/types.h"
#include "textset/game_text_set.h"

#include <string>
#include <string_view>

// Duplicate removal and the optimize data file: the free functions beside the members of
// TGameTextSet that do the work (Optimize, SaveOptimData, LoadOptimData and their list forms).

namespace textset {

// The first-occurrence search done the plain way, comparing every string with every earlier one:
// quadratic. Gives the same links as TGameTextSet::Optimize; kept as the reference it is checked
// and measured against.
void OptimizeByFullSearch(TGameTextSet& set, const TProgressFunc& progress);

// Piece partNo (1-based) of the characters start..end (1-based, inclusive) of s, cut at every
// character of delimiters. start below 1 counts as 1; end below 1 or past the end as the length.
std::string GetCharPart(const std::string& s, std::string_view delimiters, int partNo, int start,
                        int end);

} // namespace textset
