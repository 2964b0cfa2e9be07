#pragma once

#include <utility>

namespace common {

// Runs an action when it goes out of scope, however the scope ends: a hand-over closed, a helper
// thread stopped and waited for, a log given back.
template <typename TAction> class TOnExit {
public:
    explicit TOnExit(TAction action)
        : FAction(std::move(action))
    {
    }
    ~TOnExit() { FAction(); }
    TOnExit(const TOnExit&) = delete;
    TOnExit& operator=(const TOnExit&) = delete;

private:
    TAction FAction;
};

} // namespace common
