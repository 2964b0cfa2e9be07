#pragma once

#include "fontdata/char_record.h"

#include <cstdint>
#include <vector>

namespace fontdata {

// Marks a glyph that is absent from the file (Empty 1) in a match table.
constexpr std::int32_t NoBlock = -1;

// Finds, glyph by glyph in ascending order, the first earlier glyph with the same content, the
// way a save shares blocks. Glyphs are grouped by a hash of Width and their first keyRows rows
// (the font's stored rows, where glyphs usually differ); only glyphs whose group already has a
// member are compared in full, through a hash of all their pixels. keyRows changes the speed,
// never the result. The glyph set must not change while the matcher is in use.
class TGlyphMatcher {
public:
    TGlyphMatcher(const TChars& chars, int keyRows);
    TGlyphMatcher(const TGlyphMatcher&) = delete;
    TGlyphMatcher& operator=(const TGlyphMatcher&) = delete;

    // The match of the next glyph i (0 on the first call, then 1, 2, ...): NoBlock when absent;
    // else the first glyph j <= i that is present, has the same Width and all 64 x 64 pixel bytes
    // equal. j == i means glyph i gets a block of its own. Glyph i's first keyRows rows have just
    // been read, so a caller that packs them right after finds them in the cache.
    std::int32_t Next();

private:
    // A slot keeps the high half of the hash as a tag; the low half picks the slot. Two hashes
    // that share a tag and a probe sequence are taken as one, which only merges candidates that
    // are compared byte for byte anyway.
    struct TSlot {
        std::uint32_t Tag;
        std::int32_t Value;
    };
    // Open addressing with linear probing in one array, sized for every glyph at once: a look-up
    // costs one memory access, where a node map costs several.
    class THashIndex {
    public:
        explicit THashIndex(std::size_t count);
        // The value stored for hash, after storing value there when there was none; inserted
        // tells which.
        std::int32_t& FindOrInsert(std::uint64_t hash, std::int32_t value, bool& inserted);
        // Asks for the memory of hash's slot ahead of a look-up.
        void Prefetch(std::uint64_t hash) const;
        // The value stored for hash, or NoBlock; stores nothing.
        std::int32_t Find(std::uint64_t hash) const;

    private:
        std::vector<TSlot> FSlots;
        std::size_t FMask = 0;
    };
    struct TGroup {
        std::int32_t First;
        bool InFullIndex;
    };

    // Glyphs are worked on in stages a few glyphs apart, so that their memory arrives before it
    // is needed: rows asked for; first-level hash computed and its slot asked for; a glyph that
    // looks like a copy gets both whole grids asked for; glyph matched.
    static constexpr std::size_t HashAhead = 4;
    static constexpr std::size_t PeekAhead = 2;
    static constexpr std::size_t RowsAhead = 2 * HashAhead;

    void PrepareHash(std::size_t i);
    void PeekGroup(std::size_t i);
    void AddOwner(std::int32_t index, std::uint64_t fullHash);
    std::int32_t FindInFullIndex(std::int32_t index);

    const TChars& FChars;
    int FKeyRows;
    std::size_t FNext = 0;
    std::uint64_t FAreaHash[HashAhead + 1] = {};
    THashIndex FGroupOf;
    std::vector<TGroup> FGroups;
    THashIndex FChainHead;
    std::vector<std::int32_t> FChainNext;
};

// The whole match table of TGlyphMatcher at once.
std::vector<std::int32_t> FindFirstIdenticalGlyphs(const TChars& chars, int keyRows = MaxGlyphSize);

// The same table from the plain ascending search over all earlier glyphs; quadratic, kept as the
// reference the fast search must agree with.
std::vector<std::int32_t> FindFirstIdenticalGlyphsPairwise(const TChars& chars);

} // namespace fontdata
