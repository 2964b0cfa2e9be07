#pragma once

#include "textset/game_text_set.h"

#include <string>
#include <string_view>
#include <vector>

namespace textset {

// A string that does not come back as it was through the text file (and optimize data) that an
// extract writes: Reason says why, in the translator's words.
struct TLostString {
    int Item = 0;
    int Index = 0;
    std::string Reason;
};

// Reads text (and optimData when optimized) back as the build reads them, in memory and without a
// word to set's log, encodes every string with set's table and the build's question mark default,
// and compares it with originals[item][index], the game bytes the string came from (stop data
// included). Returns the strings whose bytes differ or that the read-back text does not hold, in
// item and string order. A text that does not read back at all loses every string.
std::vector<TLostString>
FindLostStrings(TGameTextSet& set, std::string_view text, bool optimized,
                std::string_view optimData,
                const std::vector<std::vector<std::string_view>>& originals);

// The same for the text file's text as common::DecodeLfText gives it, so that a caller may let
// go of the file's bytes first.
std::vector<TLostString>
FindLostStringsInLfText(TGameTextSet& set, const UString& lfText, bool optimized,
                        std::string_view optimData,
                        const std::vector<std::vector<std::string_view>>& originals);

} // namespace textset
