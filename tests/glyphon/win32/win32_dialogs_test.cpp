// The system clipboard as the window's dialogs reach it, as a plain program (see check.h). Wine
// keeps its clipboard on the X display: it runs on a virtual X server.
#include "fontdata/bitmap8.h"
#include "fontdata/errors.h"
#include "glyphon/win32/win32_dialogs.h"
#include "tests/glyphon/win32/check.h"

#include <cstring>
#include <windows.h>

namespace glyphon {
namespace {

using test::Case;

// Puts data of one format on the clipboard, alone, as another program would.
void PutOnClipboard(HWND owner, UINT format, const void* data, std::size_t size)
{
    if (!CHECK(OpenClipboard(owner))) {
        return;
    }
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    CHECK(SetClipboardData(format, memory) != nullptr);
    CloseClipboard();
}

void PicturesComeBackAndDataThatIsNoneIsRefused()
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    TWin32Dialogs dialogs(owner);

    Case = "a glyph's picture copied and pasted";
    fontdata::TBitmap8 glyph(16, 16);
    glyph.Fill(0);
    glyph.Row(3)[5] = 1;
    glyph.Row(15)[0] = 3;
    glyph.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    const common::TByteArray file = glyph.ToBmpFile();
    dialogs.SetClipboardBitmap(file);
    CHECK(IsClipboardFormatAvailable(CF_DIB));
    CHECK(dialogs.ClipboardBitmap() == file);

    Case = "text alone";
    const char text[] = "not a picture";
    PutOnClipboard(owner, CF_TEXT, text, sizeof text);
    CHECK(dialogs.ClipboardBitmap().empty());

    // The system offers every bitmap in the device-dependent format as well; data that is no
    // picture converts to none, and the paste must say so rather than take an empty picture.
    Case = "bitmap data that is no picture";
    unsigned char junk[16];
    for (std::size_t i = 0; i < sizeof junk; ++i) {
        junk[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    PutOnClipboard(owner, CF_DIB, junk, sizeof junk);
    bool refused = false;
    try {
        dialogs.ClipboardBitmap();
    } catch (const fontdata::EInvalidDib&) {
        refused = true;
    }
    CHECK(refused);
    // The clipboard is closed again after the refusal.
    CHECK(OpenClipboard(owner));
    CloseClipboard();

    DestroyWindow(owner);
}

} // namespace
} // namespace glyphon

int main()
{
    return glyphon::test::RunChecks({
        glyphon::PicturesComeBackAndDataThatIsNoneIsRefused,
    });
}
