#pragma once

#include "common/beside.h"
#include "textset/game_text_set.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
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

class TReadBack;

using common::TRunBeside;

// The round trip of FindLostStrings in steps, so that they may run on other threads while the
// text file is made: EncodeOwnTexts encodes the set's strings from their own texts (reading the
// set without changing it, and writing to no log; two threads may share the work by calling it
// at once), LoadOptimData and ReadText read the optimize data and the text back (they may run
// while EncodeOwnTexts runs on other threads), and Check compares, once no other thread
// encodes. The set's items and originals must be complete when the round trip is made (the
// duplicate search may still link strings until EncodeOwnTexts starts), and outlive it.
class TRoundTrip {
public:
    TRoundTrip(TGameTextSet& set, const std::vector<std::vector<std::string_view>>& originals);
    ~TRoundTrip();
    TRoundTrip(const TRoundTrip&) = delete;
    TRoundTrip& operator=(const TRoundTrip&) = delete;

    // Returns early, leaving the items it has not taken to a later call, once until (when
    // given) is true.
    void EncodeOwnTexts(const std::atomic<bool>* until = nullptr);
    // Reads optimData back as the build does, or not at all (ReadText or Check then does it).
    // Touches neither the set nor any log: where the build would refuse the data, Check finds
    // the set unreadable. ReadText and Check must then be given the same data.
    void LoadOptimData(std::string_view optimData);
    // Reads lfText back, as common::DecodeLfText gives the text file's bytes, after
    // LoadOptimData on this thread or on one that this one has waited for, or not at all (Check
    // then does it). lfText must stay until Check returns, and Check must be given it again.
    void ReadText(const UString& lfText, bool optimized, std::string_view optimData);
    // Encodes what EncodeOwnTexts left and compares. With beside, the thread it gives compares
    // items from the last back while this one compares them from the first on; the result is
    // the same as without it, and only this thread logs.
    std::vector<TLostString> Check(const UString& lfText, bool optimized,
                                   std::string_view optimData,
                                   const TRunBeside& beside = TRunBeside());

private:
    TGameTextSet& FSet;
    const std::vector<std::vector<std::string_view>>& FOriginals;
    std::unique_ptr<TReadBack> FReadBack;
    bool FRead = false;
    bool FReadable = false;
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
