#pragma once

#include "common/errors.h"
#include "glyphon/core/dialogs.h"

#include <string>
#include <string_view>
#include <windows.h>

namespace glyphon {

// A file dialog's filter in the form the system's dialogs take: "Font (*.fnt)|*.fnt" gives
// "Font (*.fnt)\0*.fnt\0", the whole ending in a second NUL.
std::wstring SystemFilter(std::string_view filter);

// The real dialogs: the system's file dialogs, colour chooser and message boxes, and the
// clipboard in its device-independent bitmap format. Every dialog opens over the owner window
// and is titled with the application title, as the Linux window's are.
class TWin32Dialogs final : public IDialogs {
public:
    // The owner may be set later: the window is made after its dialogs.
    explicit TWin32Dialogs(HWND owner = nullptr)
        : FOwner(owner)
    {
    }
    void SetOwner(HWND owner) { FOwner = owner; }

    bool Execute(TFileDialog& dialog) override;
    std::optional<fontdata::TColor> ChooseColour(fontdata::TColor initial) override;
    fontdata::TSaveAnswer AskYesNoCancel(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    // Throws EClipboardError when the clipboard cannot be opened or written.
    void SetClipboardBitmap(const common::TByteArray& bmpFile) override;
    // The clipboard's device-independent bitmap with a file header put before it; a bitmap
    // another program put there in the device-dependent format is converted. Throws
    // EClipboardError when the clipboard cannot be opened, fontdata::EInvalidDib for data that
    // is no bitmap.
    common::TByteArray ClipboardBitmap() override;

private:
    int Box(const std::string& text, UINT buttons);

    HWND FOwner;
    // The chooser's sixteen custom colours, kept between uses as the system's dialog expects.
    COLORREF FCustomColours[16] = {};
};

// The clipboard was held by another program or refused the data.
class EClipboardError : public common::EError {
public:
    explicit EClipboardError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "EClipboardError"; }
};

} // namespace glyphon
