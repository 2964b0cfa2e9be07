#pragma once

#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/text_preview.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace glyphon {

// Paints the preview picture at a zoom, with the width of each line in pixels beside it.
class TPreviewView : public QWidget {
public:
    explicit TPreviewView(QWidget* parent = nullptr);

    // Shows layout in the glyphs and colours given, which must stay until the next Show; the
    // picture is drawn when painted, only as far as it is in view.
    void Show(const TPreviewLayout& layout, int zoom, const fontdata::TChars& chars,
              const fontdata::TFontPalette& palette);
    int Zoom() const { return FZoom; }
    // Where the picture ends and the line widths begin, in view pixels.
    int TextLeft() const;
    // The text shown beside line l.
    QString LineText(int line) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPreviewLayout FLayout;
    int FZoom = 1;
    const fontdata::TChars* FChars = nullptr;
    const fontdata::TFontPalette* FPalette = nullptr;
};

// The text preview window: the user types text and sees it in the font's glyphs. It reads the
// font from the editor whenever Refresh runs; the main window calls Refresh after every redraw,
// so the preview follows edits as they happen.
class TPreviewForm final : public QWidget {
public:
    // Runs a handler so that a failure shows its message (the main window's wrapper).
    using TRunner = std::function<void(const std::function<void()>&)>;

    // editor and dialogs must outlive the form.
    TPreviewForm(const TEditor& editor, IDialogs& dialogs, TRunner run, QWidget* parent = nullptr);

    // Lays the text out anew in the editor's font and colours and shows it, when visible.
    void Refresh();
    // Asks for a coding table file and loads it.
    void LoadTable();
    void ClearTable();

    QPlainTextEdit* TextEdit() const { return FText; }
    QSpinBox* ZoomBox() const { return FZoom; }
    TPreviewView* View() const { return FView; }
    QLabel* TableLabel() const { return FTableLabel; }
    QLabel* StatusLabel() const { return FStatus; }
    const TPreviewLayout& Layout() const { return FLayout; }

    TFileDialog OpenTableDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowTableName();

    const TEditor& FEditor;
    IDialogs& FDialogs;
    TRunner FRun;
    TTextPreview FPreview;
    TPreviewLayout FLayout;

    QPlainTextEdit* FText = nullptr;
    QSpinBox* FZoom = nullptr;
    QPushButton* FLoadTable = nullptr;
    QPushButton* FClearTable = nullptr;
    QLabel* FTableLabel = nullptr;
    TPreviewView* FView = nullptr;
    QLabel* FStatus = nullptr;
};

} // namespace glyphon
