#pragma once

#include <windows.h>

namespace glyphon {

// The object whose member serves a window's messages: the one passed as the window's create
// parameter, kept in its user data from WM_NCCREATE on. nullptr for the few messages that come
// before it.
template <typename TOwner> TOwner* WindowOwner(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<TOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace glyphon
