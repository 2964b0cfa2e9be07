#include "common/unit_scan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace common {
namespace {

bool PlainUnit(char16_t c)
{
    return c > u'\r' && c != u'\u2028';
}

// Every unit value in every lane, beside plain units that reach a borrow or none (0x000E, the
// lowest plain one, and FFFF).
TEST(AllPlainUnits, EveryValueInEveryLane)
{
    for (const char16_t neighbour : {u'\x000E', u'\xFFFF', u'a'}) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
                char16_t units[4] = {neighbour, neighbour, neighbour, neighbour};
                units[lane] = static_cast<char16_t>(value);
                if (AllPlainUnits(units) != PlainUnit(units[lane])) {
                    ADD_FAILURE() << "unit " << value << " in lane " << lane << " beside "
                                  << static_cast<int>(neighbour);
                    return;
                }
            }
        }
    }
}

// FindUnits against std::u16string_view::find: a needle at every place of texts of 0 to 40
// units, near misses before it, unit values whose lanes borrow from each other, and needles that
// start with line breaks and spaces (which the search does not look for first).
TEST(FindUnits, EqualsTheStandardFind)
{
    const std::u16string needles[] = {
        u"\n{E}",        u"{",      u"[@",           u"\n\n", std::u16string(1, u'\0'),
        u"\x0001\x0001", u"\xFFFF", u"\x8000\x7FFF", u"aa",   u"",
        u"\n \r{E",      u" \n\n",
    };
    const std::u16string fillers[] = {u"x",      u"\n{",    std::u16string(1, u'\0'),
                                      u"\x0001", u"\x8000", u"\xFFFF\x7FFF",
                                      u"\n{E",   u"\r\n "};
    for (const std::u16string& needle : needles) {
        for (const std::u16string& filler : fillers) {
            for (std::size_t length = 0; length <= 40; ++length) {
                for (std::size_t at = 0; at <= length; ++at) {
                    std::u16string text;
                    while (text.size() < length) {
                        text += filler;
                    }
                    text.resize(length);
                    text.insert(at, needle);
                    // A start before, at and after the needle, and past the end.
                    for (const std::size_t from :
                         {std::size_t{0}, at, at + 1, text.size(), text.size() + 1}) {
                        const std::u16string_view view(text);
                        if (FindUnits(view, needle, from) != view.find(needle, from)) {
                            ADD_FAILURE() << "needle " << testing::PrintToString(needle) << " in "
                                          << testing::PrintToString(text) << " from " << from;
                            return;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace common
