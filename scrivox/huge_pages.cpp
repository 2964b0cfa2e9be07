#include "scrivox/huge_pages.h"

// Also tells which C library this is.
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <climits>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#endif

namespace scrivox {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr const char* Tunables = "GLIBC_TUNABLES";
constexpr const char* HugePageHeap = "glibc.malloc.hugetlb=1";

// Whether the kernel gives huge pages to memory that asks for them and to no other: with
// "always" every heap has them already, with "never" asking changes nothing.
bool HugePagesOnRequest()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[madvise]") != std::string::npos;
}

// Whether a tool watches this process from inside it: a memory checker that runs the program
// on its own core and preloads its helpers would not follow the restart (the program would run
// unchecked, or not at all), and the sanitizers' allocator takes no C library tunable.
bool UnderWatch()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && *preload != '\0';
}

} // namespace

void RestartWithHugePageHeap(char** argv)
{
    const char* current = std::getenv(Tunables);
    const std::string before = current != nullptr ? current : "";
    // A tunable already set, by the user or by an earlier start, is left as it is; this also
    // keeps the restarted program from restarting again.
    if (argv == nullptr || argv[0] == nullptr ||
        before.find("glibc.malloc.hugetlb") != std::string::npos || UnderWatch() ||
        !HugePagesOnRequest()) {
        return;
    }
    const std::string wanted = before.empty() ? HugePageHeap : before + ":" + HugePageHeap;
    if (setenv(Tunables, wanted.c_str(), 1) != 0) {
        return;
    }
    // The running program itself, whatever name or path started it.
    execv("/proc/self/exe", argv);
    // Not restarted: the run goes on without huge pages, with the environment it was given.
    if (current != nullptr) {
        setenv(Tunables, before.c_str(), 1);
    } else {
        unsetenv(Tunables);
    }
}

void UseOneLastingHeap()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MXFAST, 0);
}

#else

void RestartWithHugePageHeap(char** /*argv*/)
{
}

void UseOneLastingHeap()
{
}

#endif

} // namespace scrivox
