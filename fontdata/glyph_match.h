#pragma once

#include "fontdata/char_record.h"

#include <cstdint>
#include <vector>

namespace fontdata {

// Marks a glyph that is absent from the file (Empty 1) in a match table.
constexpr std::int32_t NoBlock = -1;

// For each glyph i: NoBlock when absent; else the first glyph j <= i that is present, has the
// same Width and all 64 x 64 pixel bytes equal. j == i means glyph i gets a block of its own.
// Finds matches through a hash of the glyph content, in time linear in the glyph count.
std::vector<std::int32_t> FindFirstIdenticalGlyphs(const TChars& chars);

// The same table from the plain ascending search over all earlier glyphs; quadratic, kept as the
// reference the fast search must agree with.
std::vector<std::int32_t> FindFirstIdenticalGlyphsPairwise(const TChars& chars);

} // namespace fontdata
