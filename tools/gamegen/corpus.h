#pragma once

#include "tools/gamegen/sample_game.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamegen {

// A large generated game for measuring: random strings of words and kanji-like two-byte
// characters, some of them copies of earlier strings.
struct TCorpusOptions {
    int Files = 1000;
    std::int64_t Strings = 1000000;
    // Share of strings that repeat an earlier string, in percent.
    int DuplicatePercent = 30;
    // Entries of the coding table: stop data, line break, printable ASCII, two-byte codes.
    int TableEntries = 7000;
    std::uint32_t Seed = 1;
};

struct TCorpusStats {
    std::int64_t Strings = 0;
    std::int64_t Duplicates = 0;
    std::int64_t MessageBytes = 0;
    // UTF-16 code units of all texts.
    std::int64_t TextUnits = 0;
};

// The coding table of the corpus ("corpus.tbl" lines, UTF-8).
std::vector<std::string> CorpusTableLines(int tableEntries);

// count texts of the corpus, drawn with the seed; duplicatePercent of them repeat an earlier
// text. Characters are those of CorpusTableLines(tableEntries), plus raw colour codes "{0F}{0x}".
std::vector<std::u16string> CorpusTexts(std::int64_t count, int duplicatePercent, int tableEntries,
                                        std::uint32_t seed);

// A corpus text as the game's bytes, without stop data.
std::string EncodeCorpusText(const std::u16string& text);

// Writes "corpus.tbl" and options.Files message files "m0000.msg", ... into dir.
TCorpusStats WriteCorpus(const std::string& dir, const TCorpusOptions& options);

} // namespace gamegen
