#pragma once

#include "common/types.h"
#include "textset/game_text_set.h"

#include <cstddef>
#include <memory>
#include <string>

// The text file's helpers that need no text set. Writing and reading the text file are members
// of TGameTextSet, as they fill its items.

namespace textset {

// The 1-based position of the first occurrence of sub in s at or after start, 0 when none.
int FindFrom(const UString& sub, const UString& s, int start);
// s without its CR characters.
UString RemoveCR(const UString& s);

// Makes the units of the text file (as TGameTextSet::SaveTextToUnits gives them) an item at a
// time, so that an item may be written as soon as it is final while another thread still adds
// items to the set. Reads only the items it is given and the set's structure strings.
class TTextFileMaker {
public:
    // Room for unitsBound units is reserved, not filled: pages the text does not reach are never
    // touched, and a text that outgrows it only costs a move.
    TTextFileMaker(TGameTextSet& set, std::size_t unitsBound);
    ~TTextFileMaker();
    TTextFileMaker(const TTextFileMaker&) = delete;
    TTextFileMaker& operator=(const TTextFileMaker&) = delete;

    // Writes items from..to-1 after those written before. A string that holds U+0000 stops the
    // writing, without a word to the set's log: Finish reports it.
    void AddItems(int from, int to);
    // The units made. The error that the string holding U+0000 gives, logged through the set's
    // log, when there was one.
    std::u16string Finish();

private:
    class TWriter;
    TGameTextSet& FSet;
    const std::string FPrefix;
    const std::string FDelimiter;
    const std::string FPostfix;
    std::unique_ptr<TWriter> FWriter;
    int FNulItem = -1;
    int FNulString = 0;
};

} // namespace textset
