#include "common/command_line.h"
#include "scrivox/console.h"
#include "scrivox/huge_pages.h"
#include "scrivox/runs.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "common/encoding.h"

#include <streambuf>
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Standard output or error as a Windows user reads it. A console gets the text as UTF-16, so
// that it shows every character its font has, whatever its code page; a file or a pipe gets the
// system's ANSI code page, as Windows console programs write. Every line break goes out as
// CR LF, those inside a message too, and each line is passed on whole.
class TWindowsOutput : public std::streambuf {
public:
    explicit TWindowsOutput(DWORD which)
        : FHandle(GetStdHandle(which))
    {
        DWORD mode = 0;
        FConsole = FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE &&
                   GetConsoleMode(FHandle, &mode) != 0;
    }
    ~TWindowsOutput() override { Flush(); }
    TWindowsOutput(const TWindowsOutput&) = delete;
    TWindowsOutput& operator=(const TWindowsOutput&) = delete;

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char c = traits_type::to_char_type(ch);
        if (c == '\n' && !FAfterCr) {
            FLine += '\r';
        }
        FLine += c;
        FAfterCr = c == '\r';
        if (c == '\n') {
            Flush();
        }
        return ch;
    }
    int sync() override
    {
        Flush();
        return 0;
    }

private:
    void Flush()
    {
        if (FLine.empty()) {
            return;
        }
        if (FConsole) {
            const std::u16string text = common::NarrowToUtf16(FLine);
            DWORD written = 0;
            for (std::size_t done = 0; done < text.size(); done += written) {
                if (WriteConsoleW(FHandle, text.data() + done,
                                  static_cast<DWORD>(text.size() - done), &written, nullptr) == 0 ||
                    written == 0) {
                    break;
                }
            }
        } else {
            const std::string bytes = scrivox::ToConsoleText(FLine);
            DWORD written = 0;
            for (std::size_t done = 0; done < bytes.size(); done += written) {
                if (WriteFile(FHandle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                              &written, nullptr) == 0 ||
                    written == 0) {
                    break;
                }
            }
        }
        FLine.clear();
    }

    HANDLE FHandle;
    bool FConsole = false;
    bool FAfterCr = false;
    std::string FLine;
};
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const std::vector<std::string> params = common::WideCommandLineParams();
    TWindowsOutput outBuffer(STD_OUTPUT_HANDLE);
    TWindowsOutput errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer);
    std::ostream errOut(&errBuffer);
#else
    scrivox::RestartWithHugePageHeap(argv);
    scrivox::UseOneLastingHeap();
    const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::ostream& out = std::cout;
    std::ostream& errOut = std::cerr;
#endif
    // The error report comes after everything the run wrote to standard output.
    std::ostringstream err;
    const int status = scrivox::ScrivoxMain(params, out, err);
    out.flush();
    errOut << err.str();
    errOut.flush();
    return status;
}
