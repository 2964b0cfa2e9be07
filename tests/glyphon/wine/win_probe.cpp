// Tells the Wine tests of the font editor where a window's client area lies on the screen, which
// the X side cannot know: Wine draws the frame and the menu bar inside its X window itself.
//   win_probe client <window class> <timeout ms>  -> "left top width height" of the client area
//                                                    of the first visible top-level window of
//                                                    that class, once there is one
//   win_probe close <window class>                -> asks that window to close, as its close
//                                                    box does (WM_CLOSE)
//   win_probe list                                -> every visible top-level window, for logs
#include <cstdio>
#include <cwchar>
#include <windows.h>

namespace {

void PrintWindow(HWND window)
{
    wchar_t className[256] = {};
    wchar_t title[256] = {};
    GetClassNameW(window, className, 256);
    GetWindowTextW(window, title, 256);
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%ls \"%ls\" %ld %ld %ld %ld\n", className, title, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top);
}

BOOL CALLBACK PrintVisible(HWND window, LPARAM)
{
    if (IsWindowVisible(window)) {
        PrintWindow(window);
    }
    return TRUE;
}

HWND FindVisible(const wchar_t* className)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, nullptr)) != nullptr) {
        if (IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"list") == 0) {
        EnumWindows(PrintVisible, 0);
        return 0;
    }
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0) {
        const HWND window = FindVisible(argv[2]);
        if (window == nullptr) {
            std::fprintf(stderr, "no visible window of class %ls\n", argv[2]);
            return 1;
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (argc != 4 || std::wcscmp(argv[1], L"client") != 0) {
        std::fprintf(stderr,
                     "usage: win_probe client <class> <timeout ms> | close <class> | list\n");
        return 2;
    }
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
    HWND window = nullptr;
    while ((window = FindVisible(argv[2])) == nullptr) {
        if (static_cast<LONG>(GetTickCount() - deadline) > 0) {
            std::fprintf(stderr, "no visible window of class %ls\n", argv[2]);
            return 1;
        }
        Sleep(100);
    }
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    return 0;
}
