#include "codingtable/decode_cells.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace codingtable {
namespace {

TEST(DecodeCells, SecondBytesOfABlock)
{
    // The plain walk: a code starts where the last one ended, and a long one takes the next
    // byte with it.
    auto walk = [](std::uint64_t longCodes) {
        std::uint64_t second = 0;
        for (int i = 0; i < 64; ++i) {
            if ((longCodes >> i & 1) != 0 && i + 1 < 64) {
                second |= std::uint64_t{1} << (i + 1);
                ++i;
            }
        }
        return second;
    };
    std::mt19937_64 random(5);
    std::vector<std::uint64_t> masks = {0, ~std::uint64_t{0}, 0x5555555555555555,
                                        0xAAAAAAAAAAAAAAAA, std::uint64_t{1} << 63};
    for (int i = 0; i < 3000; ++i) {
        // Dense masks make long runs of both parities.
        masks.push_back(random() | random());
        masks.push_back(random() & random());
    }
    for (std::uint64_t mask : masks) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(SecondBytesOf(mask), walk(mask));
    }
}

} // namespace
} // namespace codingtable
