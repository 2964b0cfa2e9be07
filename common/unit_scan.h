#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <bit>
#include <emmintrin.h>
#endif

// Scans over UTF-16 units four at a time: the units are loaded as one 64-bit word, each in a
// 16-bit lane of its own whatever the machine's byte order, and one arithmetic test flags the
// lanes that match. Text files are millions of units long; a text of long lines gains the most,
// as a line break sends the scan back to single units.

namespace common {

namespace unit_lanes {

constexpr std::uint64_t Ones = 0x0001000100010001;
constexpr std::uint64_t Tops = 0x8000800080008000;

inline std::uint64_t Load(const char16_t* units)
{
    std::uint64_t word = 0;
    std::memcpy(&word, units, sizeof(word));
    return word;
}

// The top bit of a lane is set when the lane is below limit (at most 8000), or, only above a
// lane that is, when a borrow from that lane reaches it. So the result is 0 exactly when no lane
// is below limit.
inline std::uint64_t Below(std::uint64_t word, std::uint64_t limit)
{
    return (word - Ones * limit) & ~word & Tops;
}

// The same for the lanes equal to unit.
inline std::uint64_t Equal(std::uint64_t word, char16_t unit)
{
    return Below(word ^ (Ones * unit), 1);
}

} // namespace unit_lanes

// True when none of the four units at units is a line break, U+0000 or another control
// character up to U+000D, or U+2028: the units the text file's readers and writers pass on as
// they are.
inline bool AllPlainUnits(const char16_t* units)
{
    const std::uint64_t word = unit_lanes::Load(units);
    return (unit_lanes::Below(word, 0x000E) | unit_lanes::Equal(word, u'\u2028')) == 0;
}

// As std::u16string_view::find(sub, from): the index of the first occurrence of sub in text at or
// after from, or npos.
inline std::size_t FindUnits(std::u16string_view text, std::u16string_view sub, std::size_t from)
{
    if (from > text.size() || sub.size() > text.size() - from) {
        return std::u16string_view::npos;
    }
    if (sub.empty()) {
        return from;
    }
    // One unit of sub, the key, is looked for four units at a time, and the rest compared where
    // it is found. Line breaks and spaces fill a text file, so the key is the first unit that is
    // none of them, when sub has one. Places are tried from left to right whichever unit is the
    // key, so the first match found is the first one.
    std::size_t key = 0;
    while (key + 1 < sub.size() && (sub[key] == u'\n' || sub[key] == u'\r' || sub[key] == u' ')) {
        ++key;
    }
    const char16_t keyUnit = sub[key];
    const char16_t* units = text.data();
    // Where the key of a match may be: from its first place to its last one.
    std::size_t pos = from + key;
    const std::size_t end = text.size() - sub.size() + key + 1;
    // Needles are a few units long: a loop costs less than a call to compare them.
    auto matchesAt = [&](std::size_t keyPos) {
        if (units[keyPos] != keyUnit) {
            return false;
        }
        const char16_t* at = units + (keyPos - key);
        for (std::size_t k = 0; k < sub.size(); ++k) {
            if (at[k] != sub[k]) {
                return false;
            }
        }
        return true;
    };
#if defined(__SSE2__)
    // Eight units at a time where the processor has the registers for it (every x86-64 does):
    // each unit that equals the key gives two bits of the mask, in order.
    const __m128i keys = _mm_set1_epi16(static_cast<short>(keyUnit));
    for (; pos + 8 <= end; pos += 8) {
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + pos)), keys)));
        while (mask != 0) {
            const std::size_t k = static_cast<std::size_t>(std::countr_zero(mask)) / 2;
            if (matchesAt(pos + k)) {
                return pos + k - key;
            }
            mask &= ~(3U << (2 * k));
        }
    }
#endif
    for (; pos + 4 <= end; pos += 4) {
        if (unit_lanes::Equal(unit_lanes::Load(units + pos), keyUnit) != 0) {
            // A flagged lane above a true one may be a borrow's, so each unit is looked at.
            for (std::size_t k = 0; k < 4; ++k) {
                if (matchesAt(pos + k)) {
                    return pos + k - key;
                }
            }
        }
    }
    for (; pos < end; ++pos) {
        if (matchesAt(pos)) {
            return pos - key;
        }
    }
    return std::u16string_view::npos;
}

} // namespace common
