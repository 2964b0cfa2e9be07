#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace codingtable {

// Appends to a string or byte array through a buffer of its own, which it hands on in one
// insert when full and when its user calls Flush at the end. The destructor hands on nothing:
// it runs also while an error (such as memory running out in an insert) unwinds, and a second
// error thrown there would end the program on the spot. Most values are one unit, and this way they
// cost one store instead of a capacity check in the container; and unlike resizing the container
// ahead of the writes, it never fills memory with zeros only to overwrite it.
template <typename Out> class TAppender {
public:
    using Unit = typename Out::value_type;
    // The most that Room can be asked for.
    static constexpr std::size_t Capacity = 8192;

    explicit TAppender(Out& out)
        : FOut(out)
    {
        FAt = FBuffer.data();
    }
    TAppender(const TAppender&) = delete;
    TAppender& operator=(const TAppender&) = delete;
    ~TAppender() = default;

    void Put(Unit unit)
    {
        if (FAt == FBuffer.data() + Capacity) {
            Flush();
        }
        *FAt++ = unit;
    }

    void Put(const Unit* units, std::size_t count)
    {
        if (count > Left()) {
            Flush();
            if (count > Capacity) {
                FOut.insert(FOut.end(), units, units + count);
                return;
            }
        }
        if (count != 0) {
            std::memcpy(FAt, units, count * sizeof(Unit));
            FAt += count;
        }
    }

    // A write position with room for at least count units (count <= Capacity). Loops that
    // write there move the position on with MoveTo, with no capacity check of their own.
    Unit* Room(std::size_t count)
    {
        assert(count <= Capacity);
        if (count > Left()) {
            Flush();
        }
        return FAt;
    }
    void MoveTo(Unit* at) { FAt = at; }

    // Hands what is buffered on to the container.
    void Flush()
    {
        FOut.insert(FOut.end(), FBuffer.data(), FAt);
        FAt = FBuffer.data();
    }

private:
    std::size_t Left() const { return static_cast<std::size_t>(FBuffer.data() + Capacity - FAt); }

    Out& FOut;
    // Left uninitialised: every unit is written before it is handed on.
    std::array<Unit, Capacity> FBuffer;
    Unit* FAt = nullptr;
};

} // namespace codingtable
