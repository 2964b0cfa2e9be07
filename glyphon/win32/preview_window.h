#pragma once

#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/text_preview.h"

#include <functional>
#include <windows.h>

namespace glyphon {

// The text preview window: the user types text and sees it in the font's glyphs at a zoom, with
// the width of each line beside it. It reads the font from the editor whenever Refresh runs; the
// main window calls Refresh after every redraw, so the preview follows edits as they happen.
// Closing it only hides it: text, zoom and table stay for the next Show.
class TPreviewWindow {
public:
    // Runs a handler so that a failure shows its message (the main window's wrapper).
    using TRunner = std::function<void(const std::function<void()>&)>;

    // The ids of the controls, for whoever drives the window from outside (tests, scripts).
    enum TControl : int {
        TextEdit = 201,
        ZoomLabel,
        ZoomEdit,
        ZoomSpin,
        LoadTableButton,
        ClearTableButton,
        TableLabel,
        View,
        StatusLabel,
    };

    // editor and dialogs must outlive the window.
    TPreviewWindow(const TEditor& editor, IDialogs& dialogs, TRunner run);
    ~TPreviewWindow();
    TPreviewWindow(const TPreviewWindow&) = delete;
    TPreviewWindow& operator=(const TPreviewWindow&) = delete;

    // Creates the window the first time (owned by owner, so it stays above it and goes with
    // it), shows it and brings it to the front.
    void Show(HWND owner);
    // Lays the text out anew in the editor's font and colours and shows it, when visible.
    void Refresh();
    // nullptr until first shown.
    HWND Handle() const { return FWindow; }

    // Gives the window's keyboard navigation (Tab between controls, mnemonics) its turn at a
    // message of the thread's loop; true when it took the message, which then needs no other
    // handling. The main loop calls it before its own accelerators, so that the editor's
    // shortcuts do not act on the preview's text.
    bool PreTranslateMessage(MSG& message);

    // Asks for a coding table file and loads it.
    void LoadTable();
    void ClearTable();
    const TPreviewLayout& Layout() const { return FLayout; }
    int Zoom() const { return FZoom; }
    TFileDialog OpenTableDialog;

private:
    static void RegisterClasses();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void LayOut();
    void Command(int id, int code);
    void SetZoom(int zoom);
    void ShowTableName();
    void UpdateScrollBars();
    void Scroll(int bar, int request);
    void PaintView(HDC dc);
    // The view's size in pixels: the picture at the zoom, the gap and the room for the widths.
    SIZE ContentSize() const;
    // The picture's width, cut where the view's pixel positions could no longer count it.
    int PictureWidth() const;

    const TEditor& FEditor;
    IDialogs& FDialogs;
    TRunner FRun;
    TTextPreview FPreview;
    TPreviewLayout FLayout;
    int FZoom = PreviewDefaultZoom;
    // Set while the window writes the zoom box itself, whose change notice then is no typing.
    bool FSettingZoom = false;

    HWND FWindow = nullptr;
    HWND FView = nullptr;
    // The control that had the keyboard when the window was last left.
    HWND FFocus = nullptr;
    HFONT FFont = nullptr;
    int FFontHeight = 13;
};

} // namespace glyphon
