#include "common/command_line.h"

#ifdef _WIN32
#include "common/encoding.h"

#include <windows.h>
// shellapi.h needs the types of windows.h declared before it.
#include <shellapi.h>

namespace common {

std::vector<std::string> WideCommandLineParams()
{
    std::vector<std::string> params;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) {
        return params;
    }
    for (int i = 1; i < count; ++i) {
        const std::wstring arg(args[i]);
        params.push_back(Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    LocalFree(args);
    return params;
}

} // namespace common
#endif
