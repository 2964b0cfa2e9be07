#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

// The parameters of a command line split the simple way: blanks (any character up to the space)
// part them, and a quote mark starts or ends a stretch in which blanks belong to the parameter.
// The quote marks are dropped, and a backslash is a character like any other, so that a quoted
// folder may end with one ("C:\My Game\", as the Windows command prompt completes a folder's
// name). The first parameter is the program's name.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// The program's parameters (without its own name) from its command line, given the system's
// split of it: that split, but where it put a quote mark into a parameter (it reads \" as a
// quote mark that belongs to the parameter, and no file's name holds one), the simple split.
std::vector<std::u16string> ProgramParams(std::u16string_view line,
                                          const std::vector<std::u16string>& systemSplit);

#ifdef _WIN32
// The program's parameters (without its own name) from the wide command line, as UTF-8, so that
// names outside the ANSI code page survive; the narrow argv would have replaced their characters
// already.
std::vector<std::string> WideCommandLineParams();
#endif

} // namespace common
