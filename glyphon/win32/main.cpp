#include "common/command_line.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/view_render.h"
#include "glyphon/win32/main_window.h"
#include "glyphon/win32/wide_text.h"
#include "glyphon/win32/win32_dialogs.h"

#include <windows.h>
// commctrl.h needs the types of windows.h declared before it.
#include <commctrl.h>
#include <exception>
#include <objbase.h>
#include <string>
#include <vector>

namespace {

// The usage goes to standard output when the caller gave the program one (a redirection or a
// pipe); a program started from the desktop or a console has none, and shows it in a box.
void ShowUsage()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
        // Windows text ends its lines with CR LF.
        std::string text;
        for (const char* c = glyphon::UsageText; *c != '\0'; ++c) {
            if (*c == '\n') {
                text += '\r';
            }
            text += *c;
        }
        DWORD written = 0;
        if (WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            return;
        }
    }
    MessageBoxW(nullptr, glyphon::Widen(glyphon::UsageText).c_str(),
                glyphon::Widen(glyphon::AppTitle).c_str(), MB_OK);
}

int RunWindow(HINSTANCE instance, int showCommand, const std::vector<std::string>& params)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    glyphon::TWin32Dialogs dialogs;
    glyphon::TMainForm form(instance, dialogs);
    dialogs.SetOwner(form.Handle());
    ShowWindow(form.Handle(), showCommand);
    UpdateWindow(form.Handle());
    form.Start(params);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.PreTranslateMessage(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    const std::vector<std::string> params = common::WideCommandLineParams();
    if (glyphon::AsksForUsage(params)) {
        ShowUsage();
        return 0;
    }
    // The file dialogs and the Imaging Component are COM objects: the window's thread is a
    // single-threaded apartment for its whole life.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int status = 1;
    try {
        status = RunWindow(instance, showCommand, params);
    } catch (const std::exception& error) {
        // Only the window's own making can fail here; commands show their errors themselves.
        MessageBoxW(nullptr, glyphon::Widen(error.what()).c_str(),
                    glyphon::Widen(glyphon::AppTitle).c_str(), MB_OK | MB_ICONERROR);
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return status;
}
