#pragma once

#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/editor_view.h"
#include "glyphon/core/view_render.h"
#include "glyphon/win32/import_dialog.h"
#include "glyphon/win32/preview_window.h"
#include "glyphon/win32/wic_png_codec.h"

#include <windows.h>
// commctrl.h needs the types of windows.h declared before it.
#include <array>
#include <commctrl.h>
#include <functional>
#include <string>
#include <vector>

namespace glyphon {

// What programs that drive the window from outside (the Wine tests) can rely on:
//   - the main window's class is MainFormClass; its caption is the editor's caption
//     (TEditor::Caption: the application title until a font is named);
//   - its client area is ClientWidth x ClientHeight (window_layout.h) and every control sits at
//     the rectangle window_layout.h gives, in client coordinates;
//   - the three views are children of class ImageViewClass with the control ids SheetViewId
//     (CharsImage), PaletteViewId (PaletteImage) and GlyphViewId (CharImage); the toolbar
//     (ToolbarWindow32) has ToolBarId and the status bar (msctls_statusbar32) StatusBarId;
//   - action i of ActionDescriptions() has the command id FirstActionId + i, in the menus, the
//     toolbar and the accelerators alike;
//   - the file dialogs carry the system's own titles ("Open", "Save As"); message boxes and the
//     colour chooser belong to the main window, message boxes titled with the application title.
inline constexpr const wchar_t* MainFormClass = L"GlyphonMainForm";
inline constexpr const wchar_t* ImageViewClass = L"GlyphonImageView";
constexpr int ToolBarId = 100;
constexpr int SheetViewId = 101;
constexpr int PaletteViewId = 102;
constexpr int GlyphViewId = 103;
constexpr int StatusBarId = 104;
constexpr int FirstActionId = 1000;

// The editor's window: toolbar, sheet view, palette strip, glyph view and status bar under the
// File, Edit, Palette and View menus. It holds no logic of its own: input goes to TEditor in one
// call per event, and the views paint what the editor computed. Every handler runs through Run,
// so a failing command shows its message and the window carries on.
class TMainForm final : private IEditorView {
public:
    // Makes the window, hidden; dialogs must outlive it. Throws std::runtime_error when the
    // system refuses a window.
    TMainForm(HINSTANCE instance, IDialogs& dialogs);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    HWND Handle() const { return FHandle; }
    // The editor behind the window, for tests that drive the window and look at the result.
    const TEditor& Editor() const { return FEditor; }
    // Shows the start state, then loads the font the first argument names (TEditor::Start).
    void Start(const std::vector<std::string>& arguments);
    // What the window does with a message before it is dispatched: the arrow keys reach the
    // editor from anywhere in the window (without being consumed), and the shortcuts run their
    // actions; the preview window's controls get their dialog keys. True when the message was
    // used up.
    bool PreTranslateMessage(MSG& message);

    // Runs a handler: an exception ends it and its message is shown.
    void Run(const std::function<void()>& handler);

private:
    // IEditorView.
    void DrawChars() override;
    void DrawChar() override;
    void DrawPalette() override;
    void SetSaved(bool saved) override;
    void ShowPointer(const std::string& text) override;
    void HistoryChanged() override;

    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ViewMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintView(HWND view);
    void ViewMouseDown(int viewId, TMouseButton button, WPARAM wParam, LPARAM lParam);
    void ViewMouseUp(HWND view, int viewId, WPARAM wParam);

    void RegisterClasses();
    void CreateMenus();
    void CreateAccelerators();
    void CreateToolBar();
    void CreateControls();
    void FitClientArea();
    void Execute(int actionIndex);
    void Close();
    // Asks what to import from a font file and imports it; tells the user what was left out.
    void ImportGlyphs();
    void SetPanel(int panel, const std::wstring& text);
    const TRgbImage* PictureOf(int viewId) const;

    HINSTANCE FInstance;
    IDialogs& FDialogs;
    TWicPngCodec FPngCodec;
    TEditor FEditor;
    TImportGlyphsDialog FImportDialog;
    TPreviewWindow FPreview;

    HWND FHandle = nullptr;
    HMENU FMenu = nullptr;
    HACCEL FAccelerators = nullptr;
    HIMAGELIST FIcons = nullptr;
    HIMAGELIST FDisabledIcons = nullptr;
    HWND FToolBar = nullptr;
    HWND FStatusBar = nullptr;
    HWND FCharsImage = nullptr;
    HWND FPaletteImage = nullptr;
    HWND FCharImage = nullptr;
    // Whether each action may run now, as last told to the menus and the toolbar.
    std::vector<bool> FEnabled;
    // The tooltip of each action, kept alive while the toolbar shows it.
    std::vector<std::wstring> FHints;
    // A button went down in the glyph view and has not been released: the drag's undo step is
    // open until the last button comes up or the view loses the mouse.
    bool FGlyphDrag = false;

    TRgbImage FSheetPicture;
    TRgbImage FGlyphPicture;
    TRgbImage FPalettePicture;
};

} // namespace glyphon
