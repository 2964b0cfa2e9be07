#include "fontdata/glyph_match.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fontdata {

namespace {

constexpr std::size_t WordsPerGlyph = sizeof(TCharRecord::Pixels) / sizeof(std::uint64_t);
constexpr std::size_t WordsPerRow = MaxGlyphSize / sizeof(std::uint64_t);

bool SameContent(const TCharRecord& a, const TCharRecord& b)
{
    return a.Width == b.Width && std::memcmp(a.Pixels, b.Pixels, sizeof a.Pixels) == 0;
}

// Each record lies on a page of its own, where the processor's own prefetching stops, so the
// matcher asks for the rows itself.
void PrefetchRows(const TCharRecord& rec, int rows)
{
#if defined(__GNUC__) || defined(__clang__)
    const char* p = reinterpret_cast<const char*>(&rec);
    const std::size_t end = static_cast<std::size_t>(rows) * MaxGlyphSize + 3;
    for (std::size_t offset = 0; offset < end; offset += 64) {
        __builtin_prefetch(p + offset);
    }
#else
    (void)rec;
    (void)rows;
#endif
}

// One fixed key for each 8-byte word of a glyph.
const std::array<std::uint64_t, WordsPerGlyph> WordKeys = [] {
    std::array<std::uint64_t, WordsPerGlyph> keys{};
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (std::uint64_t& key : keys) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        key = x;
    }
    return keys;
}();

std::uint64_t Finish(std::uint64_t sum, std::uint8_t width)
{
    std::uint64_t h = sum + width * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    return h;
}

// Sum of the products of the two halves of each word offset by its key. The steps do not wait on
// each other, so the compiler can run several at once; collisions only cost a byte comparison.
std::uint64_t HashWords(const std::uint8_t* bytes, std::size_t words, const std::uint64_t* keys)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i * sizeof word, sizeof word);
        const std::uint64_t x = word + keys[i];
        sum += (x & 0xFFFFFFFFULL) * (x >> 32);
    }
    return sum;
}

// A hash of Width and all 4,096 pixel bytes.
std::uint64_t FullHash(const TCharRecord& rec)
{
    return Finish(HashWords(&rec.Pixels[0][0], WordsPerGlyph, WordKeys.data()), rec.Width);
}

// A hash of Width and the pixels of the first rows up to the width, where glyphs of a font
// differ: far less memory to read than the whole grid.
std::uint64_t AreaHash(const TCharRecord& rec, int rows)
{
    const std::size_t words = std::clamp<std::size_t>((rec.Width + 7u) / 8u, 1, WordsPerRow);
    std::uint64_t sum = 0;
    for (int r = 0; r < rows; ++r) {
        sum += HashWords(rec.Pixels[r], words,
                         WordKeys.data() + static_cast<std::size_t>(r) * WordsPerRow);
    }
    return Finish(sum, rec.Width);
}

} // namespace

TGlyphMatcher::THashIndex::THashIndex(std::size_t count)
{
    std::size_t capacity = 16;
    while (capacity < 2 * count) {
        capacity *= 2;
    }
    FSlots.assign(capacity, TSlot{0, NoBlock});
    FMask = capacity - 1;
}

std::int32_t& TGlyphMatcher::THashIndex::FindOrInsert(std::uint64_t hash, std::int32_t value,
                                                      bool& inserted)
{
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t i = static_cast<std::size_t>(hash) & FMask;
    while (FSlots[i].Value != NoBlock && FSlots[i].Tag != tag) {
        i = (i + 1) & FMask;
    }
    inserted = FSlots[i].Value == NoBlock;
    if (inserted) {
        FSlots[i] = TSlot{tag, value};
    }
    return FSlots[i].Value;
}

void TGlyphMatcher::THashIndex::Prefetch(std::uint64_t hash) const
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&FSlots[static_cast<std::size_t>(hash) & FMask]);
#else
    (void)hash;
#endif
}

std::int32_t TGlyphMatcher::THashIndex::Find(std::uint64_t hash) const
{
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t i = static_cast<std::size_t>(hash) & FMask;
    while (FSlots[i].Value != NoBlock && FSlots[i].Tag != tag) {
        i = (i + 1) & FMask;
    }
    return FSlots[i].Value;
}

TGlyphMatcher::TGlyphMatcher(const TChars& chars, int keyRows)
    : FChars(chars)
    , FKeyRows(std::clamp(keyRows, 1, MaxGlyphSize))
    , FGroupOf(chars.size())
    , FChainHead(chars.size())
    , FChainNext(chars.size(), NoBlock)
{
    for (std::size_t i = 0; i < RowsAhead && i < chars.size(); ++i) {
        PrefetchRows(chars[i], FKeyRows);
    }
    for (std::size_t i = 0; i < HashAhead; ++i) {
        PrepareHash(i);
    }
    for (std::size_t i = 0; i < PeekAhead; ++i) {
        PeekGroup(i);
    }
}

void TGlyphMatcher::PrepareHash(std::size_t i)
{
    if (i >= FChars.size() || FChars[i].Empty != 0) {
        return;
    }
    const std::uint64_t hash = AreaHash(FChars[i], FKeyRows);
    FAreaHash[i % (HashAhead + 1)] = hash;
    FGroupOf.Prefetch(hash);
}

// A glyph whose first rows match an earlier group will be compared with that group's first
// glyph over all 4,096 bytes: ask for both grids now. Groups made in between are missed, which
// costs time only.
void TGlyphMatcher::PeekGroup(std::size_t i)
{
    if (i >= FChars.size() || FChars[i].Empty != 0) {
        return;
    }
    const std::int32_t group = FGroupOf.Find(FAreaHash[i % (HashAhead + 1)]);
    if (group == NoBlock) {
        return;
    }
    PrefetchRows(FChars[static_cast<std::size_t>(FGroups[static_cast<std::size_t>(group)].First)],
                 MaxGlyphSize);
    PrefetchRows(FChars[i], MaxGlyphSize);
}

void TGlyphMatcher::AddOwner(std::int32_t index, std::uint64_t fullHash)
{
    bool inserted = false;
    std::int32_t& head = FChainHead.FindOrInsert(fullHash, index, inserted);
    if (!inserted) {
        FChainNext[static_cast<std::size_t>(index)] = head;
        head = index;
    }
}

// Owners with equal full hashes are chained; walk the chain, else make the glyph an owner.
std::int32_t TGlyphMatcher::FindInFullIndex(std::int32_t index)
{
    const TCharRecord& rec = FChars[static_cast<std::size_t>(index)];
    const std::uint64_t fullHash = FullHash(rec);
    bool inserted = false;
    std::int32_t& head = FChainHead.FindOrInsert(fullHash, index, inserted);
    if (inserted) {
        return index;
    }
    for (std::int32_t j = head; j != NoBlock; j = FChainNext[static_cast<std::size_t>(j)]) {
        if (SameContent(FChars[static_cast<std::size_t>(j)], rec)) {
            return j;
        }
    }
    FChainNext[static_cast<std::size_t>(index)] = head;
    head = index;
    return index;
}

std::int32_t TGlyphMatcher::Next()
{
    const std::size_t i = FNext++;
    if (i + RowsAhead < FChars.size()) {
        PrefetchRows(FChars[i + RowsAhead], FKeyRows);
    }
    PrepareHash(i + HashAhead);
    PeekGroup(i + PeekAhead);
    const TCharRecord& rec = FChars[i];
    if (rec.Empty != 0) {
        return NoBlock;
    }
    // Only glyphs that own a block are ever candidates: a later copy of a glyph always matches
    // the earliest one, which is the owner. A glyph alone in its group cannot equal an earlier
    // one, so most glyphs are settled without reading the rest of their grid.
    const auto index = static_cast<std::int32_t>(i);
    bool newGroup = false;
    const std::int32_t group = FGroupOf.FindOrInsert(
        FAreaHash[i % (HashAhead + 1)], static_cast<std::int32_t>(FGroups.size()), newGroup);
    if (newGroup) {
        FGroups.push_back(TGroup{index, false});
        return index;
    }
    TGroup& g = FGroups[static_cast<std::size_t>(group)];
    if (!g.InFullIndex) {
        const TCharRecord& first = FChars[static_cast<std::size_t>(g.First)];
        // The usual second member of a group is a copy of the first: settle that with one
        // comparison before hashing whole grids.
        if (SameContent(first, rec)) {
            return g.First;
        }
        AddOwner(g.First, FullHash(first));
        g.InFullIndex = true;
    }
    return FindInFullIndex(index);
}

std::vector<std::int32_t> FindFirstIdenticalGlyphs(const TChars& chars, int keyRows)
{
    TGlyphMatcher matcher(chars, keyRows);
    std::vector<std::int32_t> match(chars.size());
    for (std::int32_t& m : match) {
        m = matcher.Next();
    }
    return match;
}

std::vector<std::int32_t> FindFirstIdenticalGlyphsPairwise(const TChars& chars)
{
    std::vector<std::int32_t> match(chars.size(), NoBlock);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].Empty != 0) {
            continue;
        }
        match[i] = static_cast<std::int32_t>(i);
        for (std::size_t j = 0; j < i; ++j) {
            if (chars[j].Empty == 0 && SameContent(chars[j], chars[i])) {
                match[i] = static_cast<std::int32_t>(j);
                break;
            }
        }
    }
    return match;
}

} // namespace fontdata
