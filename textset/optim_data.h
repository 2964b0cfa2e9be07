#pragma once

#include "common/types.h"
#include "textset/game_text_set.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Duplicate removal and the optimize data file: the free functions beside the members of
// TGameTextSet that do the work (Optimize, SaveOptimData, LoadOptimData and their list forms).

namespace textset {

// The first-occurrence search done the plain way, comparing every string with every earlier one:
// quadratic. Gives the same links as TGameTextSet::Optimize; kept as the reference it is checked
// and measured against.
void OptimizeByFullSearch(TGameTextSet& set, const TProgressFunc& progress);

// Links the strings as TGameTextSet::Optimize does while another thread still appends items to
// set: itemsReady(done) waits until more than done items are complete and returns how many are,
// or returns done when no more will come. Items that are complete never change meanwhile; the
// set's item array must not move (reserve it). strings is what the search is sized for (the
// strings expected in all); more is allowed. Reports no progress, and raises its errors
// (common::ECreateError) without a word to the set's log, which another thread may be writing.
void OptimizeAsItemsCome(TGameTextSet& set, std::size_t strings,
                         const std::function<int(int done)>& itemsReady,
                         TTextHash hash = DefaultTextHash);

// Piece partNo (1-based) of the characters start..end (1-based, inclusive) of s, cut at every
// character of delimiters. start below 1 counts as 1; end below 1 or past the end as the length.
std::string GetCharPart(std::string_view s, std::string_view delimiters, int partNo, int start,
                        int end);

} // namespace textset
