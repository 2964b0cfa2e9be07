#pragma once

#include "glyphon/core/dialogs.h"

#include <QPointer>
#include <QStringList>

class QWidget;

namespace glyphon {

// The filter of a file dialog in Qt's form: "Font (*.fnt)|*.fnt|All files (*.*)|*" gives
// "Font (*.fnt) (*.fnt)" and "All files (*.*) (*)", each description as written followed by the
// patterns that apply. The dialog hides that last part (QFileDialog::HideNameFilterDetails), so
// the user reads the descriptions as written while the patterns decide what is listed.
QStringList QtNameFilters(const std::string& filter);

// Gives the keyboard back to the window that had it when a dialog or message box was opened.
// Without a window manager nothing else does: the keyboard stays with the screen's root when the
// box closes, and the shortcuts and arrow keys do nothing until the user clicks into the window.
class TKeepActiveWindow {
public:
    explicit TKeepActiveWindow(QWidget* parent);
    ~TKeepActiveWindow();
    TKeepActiveWindow(const TKeepActiveWindow&) = delete;
    TKeepActiveWindow& operator=(const TKeepActiveWindow&) = delete;

private:
    QPointer<QWidget> FWindow;
};

// The extension a name typed without one gets under the filter filterIndex (1-based): the
// dialog's DefaultExt under its first filter, and under another filter that filter's extension
// when it names exactly one ("*.png"), so that choosing "PNG (*.png)" and typing a bare name gives
// a PNG file.
QString SuffixForFilter(const TFileDialog& dialog, int filterIndex);

// The real dialogs: Qt's file and colour dialogs, message boxes and the system clipboard.
class TQtDialogs : public IDialogs {
public:
    // Dialogs open over parent, which may be set later (the window is made after its dialogs).
    explicit TQtDialogs(QWidget* parent = nullptr)
        : FParent(parent)
    {
    }
    void SetParent(QWidget* parent) { FParent = parent; }

    bool Execute(TFileDialog& dialog) override;
    std::optional<fontdata::TColor> ChooseColour(fontdata::TColor initial) override;
    fontdata::TSaveAnswer AskYesNoCancel(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void SetClipboardBitmap(const common::TByteArray& bmpFile) override;
    common::TByteArray ClipboardBitmap() override;

private:
    QWidget* FParent;
};

} // namespace glyphon
