#include "glyphon/win32/win32_dialogs.h"

#include "fontdata/dib_picture.h"
#include "fontdata/errors.h"
#include "glyphon/core/view_render.h"
#include "glyphon/win32/wide_text.h"

#include <cderr.h>
#include <commdlg.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace glyphon {

namespace {

// Longest file name the dialogs hand back, in UTF-16 units: the longest path Windows knows.
constexpr DWORD FileNameCapacity = 32768;

// The clipboard, open for one copy or paste and closed again whatever happens.
class TOpenClipboard {
public:
    explicit TOpenClipboard(HWND owner)
    {
        // Another program may hold it for a moment; a few short waits ride that out.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (OpenClipboard(owner)) {
                return;
            }
            Sleep(20);
        }
        throw EClipboardError("Cannot open clipboard.");
    }
    ~TOpenClipboard() { CloseClipboard(); }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
};

// The bytes of a clipboard handle in memory, empty when it has none.
common::TByteArray GlobalBytes(HANDLE handle)
{
    if (handle == nullptr) {
        return {};
    }
    const void* data = GlobalLock(handle);
    if (data == nullptr) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    common::TByteArray copy(bytes, bytes + GlobalSize(handle));
    GlobalUnlock(handle);
    return copy;
}

// Whether clipboard bitmap data holds every byte its header asks for: its header, colour masks and
// colour table, and its rows (or, compressed, the size the header gives them). The system makes
// its device-dependent copy of a picture from these, and reads past the end of data that is
// shorter; such data is refused, not converted.
bool DibIsWhole(const common::TByteArray& dib)
{
    auto field = [&dib](std::size_t at, std::size_t bytes) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value |= std::uint64_t{dib[at + i]} << (8 * i);
        }
        return value;
    };
    if (dib.size() < 4) {
        return false;
    }
    const std::uint64_t headerSize = field(0, 4);
    if (headerSize == 12) {
        if (dib.size() < 12) {
            return false;
        }
        const std::uint64_t width = field(4, 2);
        const std::uint64_t height = field(6, 2);
        const std::uint64_t bits = field(10, 2);
        const std::uint64_t colours = bits <= 8 ? std::uint64_t{1} << bits : 0;
        const std::uint64_t stride = (width * bits + 31) / 32 * 4;
        return headerSize + 3 * colours + stride * height <= dib.size();
    }
    if (headerSize < 40 || headerSize > dib.size()) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(field(4, 4));
    const auto height = static_cast<std::int32_t>(field(8, 4));
    const std::uint64_t bits = field(14, 2);
    const std::uint64_t compression = field(16, 4);
    const std::uint64_t imageSize = field(20, 4);
    const std::uint64_t used = field(32, 4);
    // Sizes beyond any picture the reader takes stay far from overflowing the sums below.
    constexpr std::int32_t MaxSide = 1 << 24;
    if (width <= 0 || width > MaxSide || height == 0 || height < -MaxSide || height > MaxSide ||
        bits == 0 || bits > 32 || used > 65536) {
        return false;
    }
    // Masks follow a 40-byte header for the bit-field layouts; later headers hold them.
    const std::uint64_t masks = headerSize == 40 && compression == 3   ? 12
                                : headerSize == 40 && compression == 6 ? 16
                                                                       : 0;
    const std::uint64_t colours = used != 0 ? used : bits <= 8 ? std::uint64_t{1} << bits : 0;
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const bool compressed = compression != 0 && compression != 3 && compression != 6;
    const std::uint64_t pixels = compressed ? imageSize : stride * rows;
    return (!compressed || imageSize != 0) &&
           headerSize + masks + 4 * colours + pixels <= dib.size();
}

// A device-dependent bitmap as clipboard bitmap data: 32 bits a pixel, bottom row first.
common::TByteArray DibOfBitmap(HBITMAP bitmap)
{
    BITMAP shape{};
    if (GetObjectW(bitmap, sizeof shape, &shape) == 0 || shape.bmWidth <= 0 ||
        shape.bmHeight <= 0) {
        return {};
    }
    if (std::int64_t{shape.bmWidth} * shape.bmHeight > fontdata::MaxPicturePixels) {
        throw fontdata::EInvalidDib();
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = shape.bmWidth;
    header.biHeight = shape.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const std::size_t rows =
        static_cast<std::size_t>(shape.bmWidth) * 4 * static_cast<std::size_t>(shape.bmHeight);
    common::TByteArray dib(sizeof header + rows);
    HDC screen = GetDC(nullptr);
    auto* info = reinterpret_cast<BITMAPINFO*>(&header);
    const int copied = GetDIBits(screen, bitmap, 0, static_cast<UINT>(shape.bmHeight),
                                 dib.data() + sizeof header, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (copied != shape.bmHeight) {
        return {};
    }
    std::memcpy(dib.data(), &header, sizeof header);
    return dib;
}

} // namespace

std::wstring SystemFilter(std::string_view filter)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            break;
        }
        start = bar + 1;
    }
    std::wstring system;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        system += Widen(parts[i]);
        system += L'\0';
        system += Widen(parts[i + 1]);
        system += L'\0';
    }
    system += L'\0';
    return system;
}

bool TWin32Dialogs::Execute(TFileDialog& dialog)
{
    const std::wstring filter = SystemFilter(dialog.Filter);
    const std::wstring defaultExt = Widen(dialog.DefaultExt);
    std::wstring initialName = Widen(dialog.FileName);
    if (initialName.size() >= FileNameCapacity) {
        initialName.clear();
    }
    std::vector<wchar_t> name(FileNameCapacity, L'\0');
    for (bool retried = false;; retried = true) {
        std::fill(name.begin(), name.end(), L'\0');
        std::copy(initialName.begin(), initialName.end(), name.begin());
        OPENFILENAMEW box{};
        box.lStructSize = sizeof box;
        box.hwndOwner = FOwner;
        box.lpstrFilter = filter.c_str();
        box.nFilterIndex = static_cast<DWORD>(dialog.FilterIndex >= 1 ? dialog.FilterIndex : 1);
        box.lpstrFile = name.data();
        box.nMaxFile = FileNameCapacity;
        box.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
        // The command asks about replacing the name it finally writes, which may differ from the
        // name chosen here, so the dialog never asks itself. The current directory stays put.
        box.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                    OFN_PATHMUSTEXIST | (dialog.FileMustExist ? OFN_FILEMUSTEXIST : 0);
        const bool save = dialog.Kind == TFileDialog::TKind::Save;
        if (save ? GetSaveFileNameW(&box) : GetOpenFileNameW(&box)) {
            dialog.FileName = Narrow(name.data());
            dialog.FilterIndex = box.nFilterIndex >= 1 ? static_cast<int>(box.nFilterIndex) : 1;
            return true;
        }
        // A remembered name the dialog refuses (its folder has gone) opens it without one.
        if (retried || initialName.empty() || CommDlgExtendedError() != FNERR_INVALIDFILENAME) {
            return false;
        }
        initialName.clear();
    }
}

std::optional<fontdata::TColor> TWin32Dialogs::ChooseColour(fontdata::TColor initial)
{
    CHOOSECOLORW box{};
    box.lStructSize = sizeof box;
    box.hwndOwner = FOwner;
    box.rgbResult = RGB(fontdata::ColorRed(initial), fontdata::ColorGreen(initial),
                        fontdata::ColorBlue(initial));
    box.lpCustColors = FCustomColours;
    box.Flags = CC_FULLOPEN | CC_RGBINIT | CC_SOLIDCOLOR | CC_ANYCOLOR;
    if (!ChooseColorW(&box)) {
        return std::nullopt;
    }
    return fontdata::MakeColor(GetRValue(box.rgbResult), GetGValue(box.rgbResult),
                               GetBValue(box.rgbResult));
}

int TWin32Dialogs::Box(const std::string& text, UINT buttons)
{
    return MessageBoxW(FOwner, Widen(text).c_str(), Widen(AppTitle).c_str(), buttons);
}

fontdata::TSaveAnswer TWin32Dialogs::AskYesNoCancel(const std::string& text)
{
    switch (Box(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return fontdata::TSaveAnswer::Yes;
    case IDNO:
        return fontdata::TSaveAnswer::No;
    default:
        return fontdata::TSaveAnswer::Cancel;
    }
}

bool TWin32Dialogs::AskYesNo(const std::string& text)
{
    return Box(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TWin32Dialogs::ShowMessage(const std::string& text)
{
    Box(text, MB_OK);
}

void TWin32Dialogs::SetClipboardBitmap(const common::TByteArray& bmpFile)
{
    // The clipboard's bitmap format is the file without its 14-byte file header.
    constexpr std::size_t FileHeaderSize = 14;
    if (bmpFile.size() <= FileHeaderSize) {
        throw fontdata::EInvalidDib();
    }
    const std::size_t size = bmpFile.size() - FileHeaderSize;
    TOpenClipboard clipboard(FOwner);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) {
        throw EClipboardError("Out of memory for the clipboard.");
    }
    void* data = GlobalLock(memory);
    if (data == nullptr) {
        GlobalFree(memory);
        throw EClipboardError("Out of memory for the clipboard.");
    }
    std::memcpy(data, bmpFile.data() + FileHeaderSize, size);
    GlobalUnlock(memory);
    // The clipboard holds this picture alone.
    EmptyClipboard();
    if (SetClipboardData(CF_DIB, memory) == nullptr) {
        GlobalFree(memory);
        throw EClipboardError("Cannot write the clipboard.");
    }
}

common::TByteArray TWin32Dialogs::ClipboardBitmap()
{
    TOpenClipboard clipboard(FOwner);
    const bool hasBitmap = IsClipboardFormatAvailable(CF_BITMAP) != 0;
    if (IsClipboardFormatAvailable(CF_DIB)) {
        const common::TByteArray dib = GlobalBytes(GetClipboardData(CF_DIB));
        if (!DibIsWhole(dib)) {
            throw fontdata::EInvalidDib();
        }
        try {
            return fontdata::BmpFileFromDib(dib);
        } catch (const fontdata::EInvalidDib&) {
            // A layout the reader does not take (compressed rows, 16-bit fields): the system
            // gives the same picture as a bitmap too, which converts to one it takes. Data that
            // is no picture at all converts to nothing, and is refused as it stands: an empty
            // picture would clear the glyph.
            common::TByteArray converted;
            if (hasBitmap) {
                converted = DibOfBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
            }
            if (converted.empty()) {
                throw;
            }
            return fontdata::BmpFileFromDib(converted);
        }
    }
    if (hasBitmap) {
        return fontdata::BmpFileFromDib(
            DibOfBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))));
    }
    return {};
}

} // namespace glyphon
