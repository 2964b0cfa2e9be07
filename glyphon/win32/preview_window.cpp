/*
 * The Preview Text window: a top-level window with a multi-line text box, a zoom box with arrows,
 * buttons to load and clear a table, a scrolling view and a status line. It is created on the
 * first Show and only hidden when closed. Typing, zoom changes and table changes all end in
 * Refresh, which lays the text out in the editor's current font into FLayout, updates the status
 * line and scroll ranges, and invalidates the view. The view paints only from FLayout: the
 * rendered picture at the zoom, then each line's text in a column to its right. WindowProc and
 * ViewProc find the object through WindowOwner from the creation parameter, and WM_NCDESTROY
 * clears the handles so the next Show builds the window again.
 */
#include "glyphon/win32/preview_window.h"

#include "glyphon/core/window_layout.h"
#include "glyphon/win32/wide_text.h"
#include "glyphon/win32/window_owner.h"

#include <algorithm>
#include <commctrl.h>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace glyphon {

namespace {

// Class names for the top-level window and for the scrolling view inside it; RegisterClasses
// registers both together, once per module.
constexpr const wchar_t* WindowClass = L"GlyphonPreviewWindow";
constexpr const wchar_t* ViewClass = L"GlyphonPreviewView";

// Room around and between the controls, and the height of a row of buttons, in pixels.
constexpr int Margin = 9;
constexpr int Spacing = 6;
constexpr int RowHeight = 23;
// Width of the zoom box in pixels; the up-down arrows are drawn inside its right edge.
constexpr int ZoomBoxWidth = 56;
// Extra room before the table buttons, apart from the zoom.
constexpr int ButtonGroupGap = 12;
// Pixels a click on a scroll arrow moves.
constexpr int ScrollLine = 16;

using TControl = TPreviewWindow::TControl;

// Creates a visible child at zero size, because LayOut places every control on WM_SIZE. The id
// becomes the control id, so GetDlgItem finds it. createParam reaches the child's WM_NCCREATE,
// which is how the view finds its owner.
HWND AddControl(HWND parent, const wchar_t* className, const std::string& text, DWORD style, int id,
                HFONT font, DWORD exStyle = 0, void* createParam = nullptr)
{
    HWND control = CreateWindowExW(
        exStyle, className, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), createParam);
    // FALSE asks for no redraw, since the control has no size yet.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// The width of a caption in font, without its mnemonic mark.
int CaptionWidth(HWND window, HFONT font, const std::string& caption)
{
    std::wstring text = Widen(caption);
    std::erase(text, L'&');
    // Measures on the window's DC with the font selected, and puts the old object back before the
    // DC is released.
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

void Place(HWND window, int id, int x, int y, int width, int height)
{
    // Widths and heights go negative when the window is smaller than the margins; for example, a
    // client width of 10 gives 10 - 2 * 9 = -8, which is placed as 0.
    MoveWindow(GetDlgItem(window, id), x, y, std::max(0, width), std::max(0, height), TRUE);
}

std::wstring ControlText(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    // One extra character of room for the terminating null that GetWindowTextW writes. The resize
    // to the copied count leaves no trailing null; an empty control gives a buffer of 1 and an
    // empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A zoom as typed into the zoom box: the number, with or without the suffix, within the limits.
std::optional<int> ParseZoom(const std::wstring& text)
{
    std::wstring digits = text;
    const std::wstring suffix = Widen(PreviewZoomSuffix);
    // The suffix is stripped only when something comes before it, so the suffix on its own stays
    // and fails the digit test below.
    if (digits.size() > suffix.size() && digits.ends_with(suffix)) {
        digits.resize(digits.size() - suffix.size());
    }
    // Digits only and at most three of them, so signs and spaces are refused and std::stoi can
    // neither throw nor overflow; "1234" is rejected before parsing.
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return std::nullopt;
    }
    const int zoom = std::stoi(digits);
    // An out-of-range number is refused rather than clamped, so a half-typed value does not make
    // the zoom jump.
    if (zoom < PreviewMinZoom || zoom > PreviewMaxZoom) {
        return std::nullopt;
    }
    return zoom;
}

// The text box shows the preview's hint in grey while it is empty, as the Linux window's does.
LRESULT CALLBACK HintEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR)
{
    // Every message except WM_PAINT, and painting of a box that holds text, goes straight to the
    // edit control.
    if (message != WM_PAINT || GetWindowTextLengthW(edit) != 0) {
        return DefSubclassProc(edit, message, wParam, lParam);
    }
    // The edit control paints itself first. The hint is then drawn over it in the control's own
    // font and inside its formatting rectangle, so it sits where typed text would begin.
    const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT box{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
    const std::wstring hint = Widen(PreviewTextHint);
    DrawTextW(dc, hint.c_str(), -1, &box, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return result;
}

// The text box's text for the core, which takes the edit control's CR LF as one line break.
std::u16string PreviewText(HWND window)
{
    const std::wstring text = ControlText(window, TControl::TextEdit);
    // Each 16-bit wchar_t unit on Windows is copied unchanged into a char16_t.
    return std::u16string(text.begin(), text.end());
}

} // namespace

// Only stores its arguments; the window is made lazily in Show. The editor and dialogs are kept by
// reference and must outlive the object.
TPreviewWindow::TPreviewWindow(const TEditor& editor, IDialogs& dialogs, TRunner run)
    : OpenTableDialog(PreviewTableDialog())
    , FEditor(editor)
    , FDialogs(dialogs)
    , FRun(std::move(run))
{
}

// DestroyWindow runs WM_NCDESTROY, which clears the handles. The font is deleted only after the
// controls that use it are gone.
TPreviewWindow::~TPreviewWindow()
{
    if (FWindow != nullptr) {
        DestroyWindow(FWindow);
    }
    if (FFont != nullptr) {
        DeleteObject(FFont);
    }
}

void TPreviewWindow::RegisterClasses()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // A no-op once the window class exists, for example on a Show after the window was destroyed
    // with its owner. Both classes are registered together, so checking one is enough.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), WindowClass, &windowClass)) {
        return;
    }
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClass;
    windowClass.lpfnWndProc = WindowProc;
    RegisterClassExW(&windowClass);
    // The view reuses the same structure with its own name and procedure, and adds redraw on
    // resize.
    windowClass.lpszClassName = ViewClass;
    windowClass.lpfnWndProc = ViewProc;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    RegisterClassExW(&windowClass);
}

void TPreviewWindow::Show(HWND owner)
{
    if (FWindow == nullptr) {
        // The up-down class must be initialised before WM_CREATE makes the zoom arrows.
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&controls);
        RegisterClasses();
        RECT frame{0, 0, PreviewWindowWidth, PreviewWindowHeight};
        // Grows the designed client size into the frame size for the window style.
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        // Passes this as the creation parameter. WindowProc sets FWindow on WM_NCCREATE during
        // this call, so a null FWindow afterwards means creation failed.
        CreateWindowExW(0, WindowClass, Widen(PreviewCaption).c_str(),
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                        GetModuleHandleW(nullptr), this);
        if (FWindow == nullptr) {
            throw std::runtime_error("Cannot create the Preview Text window.");
        }
        // Beside its owner, not where the system puts a new window (the screen's corner when no
        // window manager places it, over the owner's menus).
        RECT main{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (owner != nullptr && GetWindowRect(owner, &main) &&
            GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& work = monitor.rcWork;
            // PlaceBeside is given the owner's rectangle, the frame size, half the designed height
            // and the monitor's work area, all as left, top, width, height.
            const TRect placed = PlaceBeside(
                {main.left, main.top, main.right - main.left, main.bottom - main.top},
                frame.right - frame.left, frame.bottom - frame.top, PreviewWindowHeight / 2,
                {work.left, work.top, work.right - work.left, work.bottom - work.top});
            SetWindowPos(FWindow, nullptr, placed.Left, placed.Top, placed.Width, placed.Height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // A minimised window is restored; otherwise it is simply shown.
    ShowWindow(FWindow, IsIconic(FWindow) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(FWindow);
    BringWindowToTop(FWindow);
    // Refresh does nothing while the window is hidden, so this picks up any editor change made in
    // the meantime.
    Refresh();
}

void TPreviewWindow::Refresh()
{
    // A hidden window skips the layout work; Show refreshes when it appears again.
    if (FWindow == nullptr || !IsWindowVisible(FWindow)) {
        return;
    }
    const TEditorState& state = FEditor.State();
    // FLayout is what PaintView, ContentSize and the status line read.
    FPreview.Layout(PreviewText(FWindow), state.Font, FLayout);
    SetDlgItemTextW(FWindow, StatusLabel, Widen(PreviewStatusText(FLayout, state.Font)).c_str());
    UpdateScrollBars();
    InvalidateRect(FView, nullptr, TRUE);
}

bool TPreviewWindow::PreTranslateMessage(MSG& message)
{
    // Only messages for this window or its children are handled; IsDialogMessageW then moves the
    // keyboard between the WS_TABSTOP controls.
    if (FWindow == nullptr || (message.hwnd != FWindow && !IsChild(FWindow, message.hwnd))) {
        return false;
    }
    return IsDialogMessageW(FWindow, &message) != FALSE;
}

void TPreviewWindow::LoadTable()
{
    // A cancelled dialog changes nothing. An exception from LoadTable goes up to the FRun wrapper
    // in Command.
    if (FDialogs.Execute(OpenTableDialog)) {
        FPreview.LoadTable(OpenTableDialog.FileName);
        ShowTableName();
        Refresh();
        // The text is what one goes on with once the table is in.
        SetFocus(GetDlgItem(FWindow, TextEdit));
    }
}

void TPreviewWindow::ClearTable()
{
    FPreview.ClearTable();
    ShowTableName();
    Refresh();
}

LRESULT CALLBACK TPreviewWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before the object is attached have no owner and get default handling.
    auto* self = WindowOwner<TPreviewWindow>(window, message, lParam);
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // FWindow must be set here, before WM_CREATE, because CreateControls and OnMessage's default
    // case use it.
    if (message == WM_NCCREATE) {
        self->FWindow = window;
    }
    // No exception may pass back into the system's window code.
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        self->FDialogs.ShowMessage(error.what());
        return 0;
    }
}

LRESULT CALLBACK TPreviewWindow::ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = WindowOwner<TPreviewWindow>(view, message, lParam);
    if (self == nullptr) {
        return DefWindowProcW(view, message, wParam, lParam);
    }
    if (message == WM_NCCREATE) {
        // FView is set on the first message that finds the owner, before OnViewMessage uses it.
        self->FView = view;
    }
    return self->OnViewMessage(message, wParam, lParam);
}

LRESULT TPreviewWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateControls();
        return 0;
    case WM_SIZE:
        LayOut();
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // The window can be shrunk to half its designed size, but no smaller.
        limits->ptMinTrackSize = {PreviewWindowWidth / 2, PreviewWindowHeight / 2};
        return 0;
    }
    case WM_COMMAND:
        // The low word is the control id and the high word its notification code.
        Command(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_VSCROLL:
        // Only the zoom's arrows send this to the window itself.
        SetZoom(static_cast<int>(SendDlgItemMessageW(FWindow, ZoomSpin, UDM_GETPOS32, 0, 0)));
        return 0;
    case WM_ACTIVATE:
        // The control that had the keyboard gets it back, the text box the first time.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // Remembers the focused control only when it lies inside this window; otherwise the
            // earlier one is kept.
            FFocus = focus != nullptr && IsChild(FWindow, focus) ? focus : FFocus;
        } else {
            SetFocus(FFocus != nullptr ? FFocus : GetDlgItem(FWindow, TextEdit));
        }
        return 0;
    case WM_CLOSE:
        // Hidden, not destroyed: the text, zoom and table stay for the next time.
        ShowWindow(FWindow, SW_HIDE);
        return 0;
    case WM_NCDESTROY:
        // Also when the owner goes first and takes the window with it.
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
        FWindow = nullptr;
        FView = nullptr;
        FFocus = nullptr;
        return 0;
    default:
        return DefWindowProcW(FWindow, message, wParam, lParam);
    }
}

void TPreviewWindow::CreateControls()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // The system's message font is used for every control. Its height is also kept, as the
    // smallest height of the status line and of each line's text box in the view.
    FFont = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(FWindow);
    HGDIOBJ old = SelectObject(dc, FFont);
    TEXTMETRICW textMetrics{};
    GetTextMetricsW(dc, &textMetrics);
    FFontHeight = textMetrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(FWindow, dc);

    HWND text = AddControl(FWindow, L"EDIT", "",
                           WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                           TextEdit, FFont, WS_EX_CLIENTEDGE);
    // Subclassed so the empty box shows the hint.
    SetWindowSubclass(text, HintEditProc, 0, 0);
    // The system's edit box stops at some 30,000 characters unless told otherwise; a pasted
    // script is previewed whole, as in the other window.
    SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
    AddControl(FWindow, L"STATIC", PreviewZoomCaption, SS_LEFT | SS_CENTERIMAGE, ZoomLabel, FFont);
    AddControl(FWindow, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, ZoomEdit, FFont,
               WS_EX_CLIENTEDGE);
    HWND spin = AddControl(FWindow, UPDOWN_CLASSW, "",
                           UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_AUTOBUDDY, ZoomSpin, FFont);
    // The arrows' range equals the limits ParseZoom and SetZoom enforce.
    SendMessageW(spin, UDM_SETRANGE32, PreviewMinZoom, PreviewMaxZoom);
    AddControl(FWindow, L"BUTTON", PreviewLoadTableCaption, WS_TABSTOP | BS_PUSHBUTTON,
               LoadTableButton, FFont);
    AddControl(FWindow, L"BUTTON", PreviewNoTableCaption, WS_TABSTOP | BS_PUSHBUTTON,
               ClearTableButton, FFont);
    AddControl(FWindow, L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, TableLabel,
               FFont);
    // The view receives this as its creation parameter, which ViewProc picks up.
    AddControl(FWindow, ViewClass, "", WS_HSCROLL | WS_VSCROLL, View, FFont, WS_EX_CLIENTEDGE,
               this);
    AddControl(FWindow, L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, StatusLabel, FFont);
    // Fills the zoom box and the arrows from FZoom, and sets the table label and the clear
    // button's state.
    SetZoom(FZoom);
    ShowTableName();
}

// Stacks the controls top to bottom: the text box, the row of zoom and table controls, the view,
// then the status line at the bottom. With a text box height H, a client height of 400 and a font
// height of 16, the status line takes 371 to 391 and the view spans H + 44 to 365.
void TPreviewWindow::LayOut()
{
    RECT client{};
    GetClientRect(FWindow, &client);
    const int width = client.right - 2 * Margin;
    Place(FWindow, TextEdit, Margin, Margin, width, PreviewTextBoxHeight);

    const int rowTop = Margin + PreviewTextBoxHeight + Spacing;
    int x = Margin;
    const int labelWidth = CaptionWidth(FWindow, FFont, PreviewZoomCaption);
    Place(FWindow, ZoomLabel, x, rowTop, labelWidth, RowHeight);
    x += labelWidth + Spacing;
    Place(FWindow, ZoomEdit, x, rowTop + 1, ZoomBoxWidth, RowHeight - 2);
    // The arrows sit inside the box's right edge; naming the box again puts them there.
    SendDlgItemMessageW(FWindow, ZoomSpin, UDM_SETBUDDY,
                        reinterpret_cast<WPARAM>(GetDlgItem(FWindow, ZoomEdit)), 0);
    x += ZoomBoxWidth + Spacing + ButtonGroupGap;
    for (const auto& [id, caption] : {std::pair{LoadTableButton, PreviewLoadTableCaption},
                                      std::pair{ClearTableButton, PreviewNoTableCaption}}) {
        // Each button is its caption's width plus 20, and at least 75; a 90-pixel caption gives
        // 110.
        const int buttonWidth = std::max(75, CaptionWidth(FWindow, FFont, caption) + 20);
        Place(FWindow, id, x, rowTop, buttonWidth, RowHeight);
        x += buttonWidth + Spacing;
    }
    // The table label takes what remains of the row.
    Place(FWindow, TableLabel, x, rowTop, client.right - Margin - x, RowHeight);

    const int statusHeight = FFontHeight + 4;
    const int statusTop = client.bottom - Margin - statusHeight;
    const int viewTop = rowTop + RowHeight + Spacing;
    Place(FWindow, View, Margin, viewTop, width, statusTop - Spacing - viewTop);
    Place(FWindow, StatusLabel, Margin, statusTop, width, statusHeight);
}

void TPreviewWindow::Command(int id, int code)
{
    switch (id) {
    case TextEdit:
        if (code == EN_CHANGE) {
            // The hint may have to go or come back over the whole box.
            InvalidateRect(GetDlgItem(FWindow, TextEdit), nullptr, TRUE);
            Refresh();
        }
        break;
    case ZoomEdit:
        // SetZoom raises FSettingZoom while it writes the box, so its own EN_CHANGE is not taken
        // as typing.
        if (code == EN_CHANGE && !FSettingZoom) {
            // A typed zoom counts once it is a number in range; leaving the box shows the zoom
            // in force again.
            const std::optional<int> typed = ParseZoom(ControlText(FWindow, ZoomEdit));
            // Invalid text is left in the box as typed, and FZoom keeps its value.
            if (typed) {
                FZoom = *typed;
                SendDlgItemMessageW(FWindow, ZoomSpin, UDM_SETPOS32, 0, FZoom);
                Refresh();
            }
        } else if (code == EN_KILLFOCUS) {
            // Rewrites the box as the zoom in force, with its suffix.
            SetZoom(FZoom);
        }
        break;
    case LoadTableButton:
        if (code == BN_CLICKED) {
            // Runs through the runner so a failing load shows its message; ClearTable is called
            // directly.
            FRun([this] { LoadTable(); });
        }
        break;
    case ClearTableButton:
        if (code == BN_CLICKED) {
            ClearTable();
        }
        break;
    default:
        break;
    }
}

void TPreviewWindow::SetZoom(int zoom)
{
    // Clamped, so a value above PreviewMaxZoom becomes PreviewMaxZoom.
    FZoom = std::clamp(zoom, PreviewMinZoom, PreviewMaxZoom);
    FSettingZoom = true;
    SetDlgItemTextW(FWindow, ZoomEdit, Widen(std::to_string(FZoom) + PreviewZoomSuffix).c_str());
    FSettingZoom = false;
    SendDlgItemMessageW(FWindow, ZoomSpin, UDM_SETPOS32, 0, FZoom);
    Refresh();
}

void TPreviewWindow::ShowTableName()
{
    SetDlgItemTextW(FWindow, TableLabel, Widen(PreviewTableText(FPreview)).c_str());
    HWND clear = GetDlgItem(FWindow, ClearTableButton);
    // An empty file name means no table is loaded.
    const bool hasTable = !FPreview.TableFileName().empty();
    // Moves the keyboard to the load button first, so focus is not left on the button about to be
    // disabled.
    if (!hasTable && GetFocus() == clear) {
        SetFocus(GetDlgItem(FWindow, LoadTableButton));
    }
    EnableWindow(clear, hasTable);
}

int TPreviewWindow::PictureWidth() const
{
    // Caps the width so that width * PreviewMaxZoom plus the gap and the text column still fits in
    // an int. ContentSize and PaintView multiply it by FZoom, which never exceeds PreviewMaxZoom.
    return std::min(PreviewPictureWidth(FLayout),
                    (std::numeric_limits<int>::max() - PreviewWidthsGap - PreviewWidthsRoom) /
                        PreviewMaxZoom);
}

SIZE TPreviewWindow::ContentSize() const
{
    // The picture at the zoom, then the gap and the text column. The height is at least one font
    // line, so the line texts fit even when the picture is empty.
    return {PictureWidth() * FZoom + PreviewWidthsGap + PreviewWidthsRoom,
            std::max(PreviewPictureHeight(FLayout) * FZoom, FFontHeight)};
}

void TPreviewWindow::UpdateScrollBars()
{
    RECT client{};
    GetClientRect(FView, &client);
    const SIZE content = ContentSize();
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    // Ranges are inclusive, hence content - 1, and a page is the view's client size. Content 500
    // wide in a 300-pixel view gives range 0..499 and page 300, so positions run 0..200.
    info.nMax = content.cx - 1;
    info.nPage = static_cast<UINT>(client.right);
    SetScrollInfo(FView, SB_HORZ, &info, TRUE);
    info.nMax = content.cy - 1;
    info.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(FView, SB_VERT, &info, TRUE);
}

void TPreviewWindow::Scroll(int bar, int request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(FView, bar, &info);
    int position = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
    case SB_LINEUP:
        position -= ScrollLine;
        break;
    case SB_LINEDOWN:
        position += ScrollLine;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // nTrackPos is the full 32-bit position from GetScrollInfo, not the 16-bit one carried by
        // the message.
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        break;
    }
    info.fMask = SIF_POS;
    // The highest position is nMax - page + 1, 499 - 300 + 1 = 200 in the example above. The
    // std::max keeps the bound at nMin when the content is smaller than the view, so SB_BOTTOM's
    // nMax is pulled back to it too.
    info.nPos = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1));
    SetScrollInfo(FView, bar, &info, TRUE);
    InvalidateRect(FView, nullptr, TRUE);
}

LRESULT TPreviewWindow::OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        UpdateScrollBars();
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_PRINTCLIENT:
        // Draws into the device context the caller supplies.
        PaintView(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(FView, &paint);
        PaintView(dc);
        EndPaint(FView, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(FView, message, wParam, lParam);
    }
}

void TPreviewWindow::PaintView(HDC target)
{
    RECT client{};
    GetClientRect(FView, &client);
    // Drawn off screen and copied whole, so typing does not flicker.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP buffer = CreateCompatibleBitmap(target, std::max(1, static_cast<int>(client.right)),
                                            std::max(1, static_cast<int>(client.bottom)));
    HGDIOBJ oldBitmap = SelectObject(dc, buffer);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    // Negative scroll positions: where the content's origin lies in view coordinates.
    const int left = -GetScrollPos(FView, SB_HORZ);
    const int top = -GetScrollPos(FView, SB_VERT);
    // Only the picture's pixels that fall into the view are drawn, and only those are made: a
    // long text costs no more to show than a short one, and the system is never asked to stretch
    // a picture far beyond the view (it then draws nothing).
    const int pictureWidth = PictureWidth();
    const int pictureHeight = PreviewPictureHeight(FLayout);
    // At zoom 4 with a horizontal scroll of 10, the first visible column is 10 / 4 = 2. In a
    // 300-pixel view the end is (300 + 10) / 4 + 1 = 78, where the +1 covers a partly visible
    // column; both are clamped to the picture. Rows work the same way.
    const int firstColumn = std::clamp(-left / FZoom, 0, pictureWidth);
    const int endColumn =
        std::clamp((static_cast<int>(client.right) - left) / FZoom + 1, firstColumn, pictureWidth);
    const int firstRow = std::clamp(-top / FZoom, 0, pictureHeight);
    const int endRow =
        std::clamp((static_cast<int>(client.bottom) - top) / FZoom + 1, firstRow, pictureHeight);
    if (endColumn > firstColumn && endRow > firstRow) {
        const TEditorState& state = FEditor.State();
        const int columns = endColumn - firstColumn;
        const int rows = endRow - firstRow;
        // Only the visible window of columns by rows is rendered.
        const TRgbImage part = RenderPreviewPart(FLayout, state.Font.Chars, state.FontPalette,
                                                 firstColumn, firstRow, columns, rows);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = part.Width;
        info.bmiHeader.biHeight = -part.Height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Glyph pixels grow into blocks: no smoothing.
        SetStretchBltMode(dc, COLORONCOLOR);
        // The part is stretched by FZoom to where its first column and row fall in the view.
        StretchDIBits(dc, left + firstColumn * FZoom, top + firstRow * FZoom, columns * FZoom,
                      rows * FZoom, 0, 0, columns, rows, part.Pixels.data(), &info, DIB_RGB_COLORS,
                      SRCCOPY);
    }
    HGDIOBJ oldFont = SelectObject(dc, FFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The text column starts after the zoomed picture and the gap, matching ContentSize.
    const int textLeft = left + pictureWidth * FZoom + PreviewWidthsGap;
    for (int line = 0; line < static_cast<int>(FLayout.Lines.size()); ++line) {
        // Each line's box is as tall as the greater of its zoomed height and the font height.
        // Lines entirely above the view are skipped, and the loop stops at the first line whose
        // top lies below it.
        const int lineTop = top + PreviewLineTop(FLayout, line) * FZoom;
        // The widths of the lines in view.
        if (lineTop + std::max(FLayout.LineHeight * FZoom, FFontHeight) < 0) {
            continue;
        }
        if (lineTop > client.bottom) {
            break;
        }
        RECT box{textLeft, lineTop, textLeft + PreviewWidthsRoom,
                 lineTop + std::max(FLayout.LineHeight * FZoom, FFontHeight)};
        const std::wstring text = Widen(PreviewLineText(FLayout, line));
        DrawTextW(dc, text.c_str(), -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);

    // The finished buffer is copied in one step. The bitmap is deselected before it and the memory
    // DC are deleted.
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(buffer);
    DeleteDC(dc);
}

} // namespace glyphon
