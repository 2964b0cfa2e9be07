// The system clipboard as the window's dialogs reach it, as a plain program (see check.h). Wine
// keeps its clipboard on the X display: it runs on a virtual X server.
#include "fontdata/bitmap8.h"
#include "fontdata/errors.h"
#include "glyphon/win32/win32_dialogs.h"
#include "tests/glyphon/win32/check.h"

#include <cstdint>
#include <cstring>
#include <vector>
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

// Whether a paste of what the clipboard holds is refused as no picture.
bool PasteIsRefused(TWin32Dialogs& dialogs)
{
    try {
        dialogs.ClipboardBitmap();
    } catch (const fontdata::EInvalidDib&) {
        return true;
    }
    return false;
}

// Clipboard bitmap data of size bytes, all fill, whose 40-byte header gives an 8-bit picture of
// width x height.
std::vector<unsigned char> EightBitDib(std::int32_t width, std::int32_t height, std::size_t size,
                                       unsigned char fill)
{
    std::vector<unsigned char> dib(size, fill);
    std::memset(dib.data(), 0, 40);
    const std::int32_t header[] = {40, width, height};
    std::memcpy(dib.data(), header, sizeof header);
    const std::uint16_t planesAndBits[] = {1, 8};
    std::memcpy(dib.data() + 12, planesAndBits, sizeof planesAndBits);
    return dib;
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
    CHECK(PasteIsRefused(dialogs));
    // The clipboard is closed again after the refusal.
    CHECK(OpenClipboard(owner));
    CloseClipboard();

    // Data shorter than its header says is no picture either: the system's own conversion would
    // read past its end and paint whatever lies there.
    struct TShort {
        const char* Label;
        std::int32_t Width;
        std::int32_t Height;
        std::size_t PixelBytes;
    };
    const TShort shorts[] = {
        {"16 x 16 with 100 of its 256 pixel bytes", 16, 16, 100},
        {"64 x 64 with 100 of its 4096 pixel bytes", 64, 64, 100},
        {"16 x 16 with its colour table cut", 16, 16, 0},
    };
    for (const TShort& cut : shorts) {
        Case = cut.Label;
        const std::vector<unsigned char> dib = EightBitDib(
            cut.Width, cut.Height, 40 + (cut.PixelBytes > 0 ? 1024 : 500) + cut.PixelBytes, 1);
        PutOnClipboard(owner, CF_DIB, dib.data(), dib.size());
        CHECK(PasteIsRefused(dialogs));
    }
    Case = "two bytes";
    const unsigned char two[] = {0x28, 0x00};
    PutOnClipboard(owner, CF_DIB, two, sizeof two);
    CHECK(PasteIsRefused(dialogs));

    Case = "a whole 16 x 16 picture in the same layout";
    {
        std::vector<unsigned char> dib = EightBitDib(16, 16, 40 + 1024 + 256, 0);
        dib[40 + 1024 + 5] = 1;
        PutOnClipboard(owner, CF_DIB, dib.data(), dib.size());
        const common::TByteArray pasted = dialogs.ClipboardBitmap();
        // A file of the same picture: its 14-byte file header, then the data as it was.
        CHECK(pasted.size() >= 14 + dib.size() &&
              std::memcmp(pasted.data() + 14, dib.data(), dib.size()) == 0);
    }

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
