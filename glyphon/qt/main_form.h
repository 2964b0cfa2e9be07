#pragma once

#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/editor_view.h"
#include "glyphon/core/view_render.h"
#include "glyphon/qt/qt_png_codec.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMouseEvent;
class QToolBar;

namespace glyphon {

class TImageView;
class TImportGlyphsDialog;
class TPreviewForm;

// The editor's window: toolbar, sheet view, palette strip, glyph view and status bar under the
// File, Edit, Palette and View menus, and the text preview as a window of its own. It holds no
// logic of its own: input goes to TEditor in one call per event, and the views paint what the
// editor computed. Every handler runs through Run, so a failing command shows its message and the
// window carries on.
class TMainForm final : public QMainWindow, private IEditorView {
public:
    // Loads the font the first argument names (TEditor::Start). dialogs must outlive the window.
    TMainForm(IDialogs& dialogs, const std::vector<std::string>& arguments,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    TEditor& Editor() { return FEditor; }
    // The action of that name ("FileOpenAction", ...), or nullptr.
    QAction* Action(const QString& name) const;
    TImageView* CharsImage() const { return FCharsImage; }
    TImageView* PaletteImage() const { return FPaletteImage; }
    TImageView* CharImage() const { return FCharImage; }
    QToolBar* ToolBar() const { return FToolBar; }
    QString PanelText(int panel) const;
    // The text preview window, made the first time it is shown; nullptr until then.
    TPreviewForm* Preview() const { return FPreview; }
    // Shows the text preview window and brings it to the front.
    // Moves a window of this one's beside it on the screen (see glyphon::PlaceBeside).
    void PlaceBeside(QWidget& window) const;
    void ShowPreview();
    // Asks what to import from a font file and imports it; tells the user what was left out.
    void ImportGlyphs();

    // Runs a handler: an exception ends it and its message is shown.
    void Run(const std::function<void()>& handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // IEditorView.
    void DrawChars() override;
    void DrawChar() override;
    void DrawPalette() override;
    void SetSaved(bool saved) override;
    void ShowPointer(const std::string& text) override;
    void HistoryChanged() override;

    void CreateActions();
    void CreateMenus();
    void CreateControls(QWidget* client);
    void ConnectMouse();

    IDialogs& FDialogs;
    TQtPngCodec FPngCodec;
    TEditor FEditor;
    TPreviewForm* FPreview = nullptr;
    TImportGlyphsDialog* FImportDialog = nullptr;

    QToolBar* FToolBar = nullptr;
    TImageView* FCharsImage = nullptr;
    TImageView* FPaletteImage = nullptr;
    TImageView* FCharImage = nullptr;
    std::array<QLabel*, 5> FPanels{};
    // True from a press in the glyph view until its last button is released: only such a drag
    // paints.
    bool FGlyphDrag = false;

    TRgbImage FSheetPicture;
    TRgbImage FGlyphPicture;
    TRgbImage FPalettePicture;
};

} // namespace glyphon
