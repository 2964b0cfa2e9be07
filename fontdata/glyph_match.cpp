#include "fontdata/glyph_match.h"

#include <cstring>
#include <unordered_map>

namespace fontdata {

namespace {

bool SameContent(const TCharRecord& a, const TCharRecord& b)
{
    return a.Width == b.Width && std::memcmp(a.Pixels, b.Pixels, sizeof a.Pixels) == 0;
}

// A hash of Width and all 4,096 pixel bytes. Four independent lanes keep the multiplies from
// waiting on each other; collisions are harmless because a match is always confirmed byte by
// byte.
std::uint64_t ContentHash(const TCharRecord& rec)
{
    constexpr std::uint64_t Mul = 0x9E3779B97F4A7C15ULL;
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL,
                              0x082EFA98EC4E6C89ULL};
    const auto* bytes = &rec.Pixels[0][0];
    constexpr std::size_t WordCount = sizeof rec.Pixels / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < WordCount; i += 4) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes + (i + lane) * sizeof word, sizeof word);
            lanes[lane] = (lanes[lane] ^ word) * Mul;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    std::uint64_t h = rec.Width;
    for (std::uint64_t lane : lanes) {
        h = (h ^ lane) * Mul;
        h ^= h >> 32;
    }
    return h;
}

} // namespace

std::vector<std::int32_t> FindFirstIdenticalGlyphs(const TChars& chars)
{
    std::vector<std::int32_t> match(chars.size(), NoBlock);
    // Only glyphs that own a block are ever candidates: a later copy of a glyph always matches
    // the earliest one, which is the owner. Owners with equal hashes are chained through next.
    std::unordered_map<std::uint64_t, std::int32_t> chainHead;
    chainHead.reserve(chars.size());
    std::vector<std::int32_t> next(chars.size(), NoBlock);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const TCharRecord& rec = chars[i];
        if (rec.Empty != 0) {
            continue;
        }
        const auto index = static_cast<std::int32_t>(i);
        auto [it, inserted] = chainHead.try_emplace(ContentHash(rec), index);
        if (inserted) {
            match[i] = index;
            continue;
        }
        std::int32_t found = NoBlock;
        for (std::int32_t j = it->second; j != NoBlock; j = next[static_cast<std::size_t>(j)]) {
            if (SameContent(chars[static_cast<std::size_t>(j)], rec)) {
                found = j;
                break;
            }
        }
        if (found == NoBlock) {
            next[i] = it->second;
            it->second = index;
            found = index;
        }
        match[i] = found;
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
