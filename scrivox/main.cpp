#include "scrivox/console.h"
#include "scrivox/runs.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "common/encoding.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs the types of windows.h declared before it.
#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
// The parameters from the wide command line as UTF-8, so that names outside the ANSI code page
// survive; the narrow argv would have replaced their characters already.
std::vector<std::string> CommandLineParams()
{
    std::vector<std::string> params;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) {
        return params;
    }
    for (int i = 1; i < count; ++i) {
        const std::wstring arg(args[i]);
        params.push_back(common::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    LocalFree(args);
    return params;
}
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    // The console line end already holds the CR; text mode would add a second one.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::vector<std::string> params = CommandLineParams();
#else
    const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    // The error report can name files, so it goes through the console's text like every other
    // line.
    std::ostringstream err;
    const int status = scrivox::ScrivoxMain(params, std::cout, err);
    std::cerr << scrivox::ToConsoleText(err.str());
    return status;
}
