#pragma once

#include <string>
#include <vector>

namespace common {

#ifdef _WIN32
// The program's parameters (without its own name) from the wide command line, as UTF-8, so that
// names outside the ANSI code page survive; the narrow argv would have replaced their characters
// already.
std::vector<std::string> WideCommandLineParams();
#endif

} // namespace common
