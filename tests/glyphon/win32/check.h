#pragma once

// The checks of the Windows test programs, which have no GoogleTest: a failed check prints its
// file, line, case and condition; RunChecks runs the test functions and gives the exit status.

#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

namespace glyphon::test {

inline int Failures = 0;
// Named in each message, so a failure inside a table of cases says which case.
inline std::string Case;

inline bool Report(bool ok, const char* condition, const char* file, int line)
{
    if (!ok) {
        ++Failures;
        std::printf("%s:%d: [%s] failed: %s\n", file, line, Case.c_str(), condition);
        std::fflush(stdout);
    }
    return ok;
}

// 0 when every check passed, 1 when any failed or a test threw.
inline int RunChecks(std::initializer_list<std::function<void()>> tests)
{
    for (const auto& run : tests) {
        try {
            run();
        } catch (const std::exception& error) {
            Report(false, error.what(), __FILE__, __LINE__);
        }
    }
    std::printf("%s\n", Failures == 0 ? "all checks passed" : "checks failed");
    return Failures == 0 ? 0 : 1;
}

} // namespace glyphon::test

#define CHECK(condition)                                                                           \
    ::glyphon::test::Report(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
