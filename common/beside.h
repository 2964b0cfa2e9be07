#pragma once

#include "common/on_exit.h"

#include <chrono>
#include <exception>
#include <functional>
#include <future>

namespace common {

// Starts work beside the calling thread and gives what to wait for it by. It may as well leave
// the work to the wait (a deferred future), or throw, and the calling thread does the work.
using TRunBeside = std::function<std::future<void>(std::function<void()> work)>;

// Runs work on this thread and, with beside, at once on the thread it gives, and returns once
// both runs have returned. Each run takes its share of the work itself (from a counter both
// read), so that where no thread is given, the run on this thread does all of it. However this
// ends, the run beside has ended before; one left to the wait is not started by it.
inline void ShareWithBeside(const std::function<void()>& work, const TRunBeside& beside)
{
    std::future<void> other;
    const TOnExit wait([&other] {
        if (other.valid() &&
            other.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
            other.wait();
        }
    });
    if (beside) {
        try {
            other = beside(work);
        } catch (const std::exception&) {
            // Without a thread beside, this one does all the work.
        }
    }
    work();
    if (other.valid()) {
        other.get();
    }
}

} // namespace common
