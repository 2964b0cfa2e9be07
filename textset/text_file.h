#pragma once

#include "common/types.h"
#include "textset/game_text_set.h"

// The text file's helpers that need no text set. Writing and reading the text file are members
// of TGameTextSet, as they fill its items.

namespace textset {

// The 1-based position of the first occurrence of sub in s at or after start, 0 when none.
int FindFrom(const UString& sub, const UString& s, int start);
// s without its CR characters.
UString RemoveCR(const UString& s);

} // namespace textset
