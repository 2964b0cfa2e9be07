#pragma once

#include "common/types.h"
#include "fontdata/confirm_save.h"
#include "fontdata/palette.h"

#include <optional>
#include <string>

namespace glyphon {

// One file dialog of the window with its settings. The dialog keeps the last file name and
// filter between uses, as the editor's dialogs do. A save dialog never asks about an existing file
// itself: the command asks about the name it finally writes, which may differ from the name
// chosen (a palette takes the extension of its format).
struct TFileDialog {
    enum class TKind { Open, Save };

    // The dialog's name in the window ("OpenDialog", "SaveBmpDialog", ...), for tests and logs.
    std::string Name;
    TKind Kind = TKind::Open;
    // Pairs of description and patterns, all separated by '|': "Font (*.fnt)|*.fnt".
    std::string Filter;
    // Added, with its dot, to a chosen name without extension: "aft", "bmp".
    std::string DefaultExt;
    // Only an existing file may be chosen.
    bool FileMustExist = false;
    // The name shown when the dialog opens; the name chosen after it was confirmed.
    std::string FileName;
    // 1-based index of the selected filter.
    int FilterIndex = 1;
};

// Every dialog, message box and clipboard access of the window, so that tests can answer them.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // Runs a file dialog. When the user confirms, sets dialog.FileName (a full path, with the
    // default extension added when it had none) and dialog.FilterIndex and gives true.
    virtual bool Execute(TFileDialog& dialog) = 0;
    // The colour chooser opened with initial; nothing when the user cancels.
    virtual std::optional<fontdata::TColor> ChooseColour(fontdata::TColor initial) = 0;
    // A box with the buttons Yes, No and Cancel; closing it counts as Cancel.
    virtual fontdata::TSaveAnswer AskYesNoCancel(const std::string& text) = 0;
    // A box with the buttons Yes and No; closing it counts as No.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A plain message box.
    virtual void ShowMessage(const std::string& text) = 0;
    // Puts a picture on the system clipboard, alone: bmpFile is a whole 8-bit BMP file.
    virtual void SetClipboardBitmap(const common::TByteArray& bmpFile) = 0;
    // The picture on the clipboard as a BMP file, or empty data when it holds no picture data.
    // Data offered as a picture that cannot be read throws fontdata::EInvalidDib.
    virtual common::TByteArray ClipboardBitmap() = 0;
};

} // namespace glyphon
