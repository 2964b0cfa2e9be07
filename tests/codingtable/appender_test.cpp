#include "codingtable/appender.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

namespace codingtable {
namespace {

// A string that runs out of memory once it holds a given number of units.
class TFullingString {
public:
    using value_type = char;

    explicit TFullingString(std::size_t room)
        : FRoom(room)
    {
    }
    std::string::iterator end() { return FUnits.end(); }
    void insert(std::string::iterator at, const char* first, const char* last)
    {
        if (FUnits.size() + static_cast<std::size_t>(last - first) > FRoom) {
            throw std::bad_alloc();
        }
        FUnits.insert(at, first, last);
    }
    const std::string& Units() const { return FUnits; }

private:
    std::size_t FRoom;
    std::string FUnits;
};

TEST(Appender, MemoryRunningOutIsAnErrorTheCallerCatches)
{
    // Whatever is still buffered when the error leaves the appender is dropped, not handed on
    // a second time on the way out (which would end the program instead of reporting).
    TFullingString out(TAppender<TFullingString>::Capacity);
    EXPECT_THROW(
        {
            TAppender<TFullingString> appender(out);
            for (std::size_t i = 0; i <= 2 * TAppender<TFullingString>::Capacity; ++i) {
                appender.Put('a');
            }
        },
        std::bad_alloc);
    EXPECT_EQ(out.Units(), std::string(TAppender<TFullingString>::Capacity, 'a'));
}

TEST(Appender, FlushHandsOnWhatIsBuffered)
{
    TFullingString out(100);
    TAppender<TFullingString> appender(out);
    appender.Put('x');
    appender.Put("yz", 2);
    EXPECT_EQ(out.Units(), "");
    appender.Flush();
    EXPECT_EQ(out.Units(), "xyz");
}

} // namespace
} // namespace codingtable
