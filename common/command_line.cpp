/*
 * Splits a command line into parameters by a plain rule in which quote marks only toggle whether
 * blanks part parameters. ProgramParams chooses between that split and the system's own split,
 * then drops the program's name. On Windows, WideCommandLineParams has the system split the wide
 * command line, lets ProgramParams choose, and returns each parameter as UTF-8.
 */
#include "common/command_line.h"

#include <algorithm>

#ifdef _WIN32
#include "common/encoding.h"

#include <windows.h>
// shellapi.h needs the types of windows.h declared before it.
#include <shellapi.h>
#endif

namespace common {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> params;
    std::size_t at = 0;
    for (;;) {
        // Every unit up to the space counts as a blank, so leading, trailing and repeated blanks
        // make no empty parameter.
        while (at < line.size() && line[at] <= u' ') {
            ++at;
        }
        if (at >= line.size()) {
            return params;
        }
        std::u16string param;
        // Example: a"b c"d e gives "ab cd" and "e", and "" alone gives an empty parameter. An
        // unclosed quote runs to the end of the line.
        for (bool quoted = false; at < line.size() && (quoted || line[at] > u' '); ++at) {
            if (line[at] == u'"') {
                quoted = !quoted;
            } else {
                param += line[at];
            }
        }
        params.push_back(std::move(param));
    }
}

std::vector<std::u16string> ProgramParams(std::u16string_view line,
                                          const std::vector<std::u16string>& systemSplit)
{
    const bool quoteInAParam =
        std::any_of(systemSplit.begin(), systemSplit.end(), [](const std::u16string& param) {
            return param.find(u'"') != std::u16string::npos;
        });
    // The system's split is kept unless it left a quote mark inside some parameter.
    std::vector<std::u16string> params = quoteInAParam ? SplitCommandLine(line) : systemSplit;
    if (!params.empty()) {
        // An empty split stays empty instead of failing.
        params.erase(params.begin());
    }
    return params;
}

#ifdef _WIN32
std::vector<std::string> WideCommandLineParams()
{
    const wchar_t* line = GetCommandLineW();
    std::vector<std::u16string> systemSplit;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(line, &count);
    if (args == nullptr) {
        return {};
    }
    for (int i = 0; i < count; ++i) {
        const std::wstring_view arg(args[i]);
        systemSplit.emplace_back(arg.begin(), arg.end());
    }
    // systemSplit holds copies of the strings by now, so the system's array is freed before they
    // are used.
    LocalFree(args);
    const std::wstring_view whole(line);
    std::vector<std::string> params;
    for (const std::u16string& param :
         ProgramParams(std::u16string(whole.begin(), whole.end()), systemSplit)) {
        params.push_back(Utf16ToUtf8(param));
    }
    return params;
}
#endif

} // namespace common
