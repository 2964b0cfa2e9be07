/*
 * Implements the Win32 main window: a fixed-size frame with menus, accelerators, a toolbar, three
 * owner-painted picture views and a status bar, all built from the shared action, menu and layout
 * descriptions. Each action's command id is FirstActionId plus its index in ActionDescriptions, so
 * the menu, accelerators, toolbar, tooltips and FEnabled all use that same index. Mouse and key
 * input go to TEditor through Run, which turns any exception into a message. The editor calls back
 * through DrawChars, DrawChar, DrawPalette, SetSaved, ShowPointer and HistoryChanged, and those
 * render into the pictures that PaintView copies to the screen.
 */
#include "glyphon/win32/main_window.h"

#include "glyphon/core/action_icons.h"
#include "glyphon/core/actions.h"
#include "glyphon/core/error_message.h"
#include "glyphon/core/font_import.h"
#include "glyphon/core/window_layout.h"
#include "glyphon/win32/wide_text.h"
#include "glyphon/win32/window_owner.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <windowsx.h>

namespace glyphon {

namespace {

// Room between toolbar button groups.
constexpr int SeparatorWidth = 8;

// Letters map to their uppercase ASCII code, which Windows uses as the virtual key for letters.
// TKey::None and any other value give 0.
WORD VirtualKey(TKey key)
{
    switch (key) {
    case TKey::None:
        break;
    case TKey::B:
        return 'B';
    case TKey::C:
        return 'C';
    case TKey::I:
        return 'I';
    case TKey::L:
        return 'L';
    case TKey::N:
        return 'N';
    case TKey::O:
        return 'O';
    case TKey::P:
        return 'P';
    case TKey::S:
        return 'S';
    case TKey::V:
        return 'V';
    case TKey::W:
        return 'W';
    case TKey::X:
        return 'X';
    case TKey::Y:
        return 'Y';
    case TKey::Z:
        return 'Z';
    case TKey::Insert:
        return VK_INSERT;
    case TKey::F1:
        return VK_F1;
    case TKey::F2:
        return VK_F2;
    case TKey::F3:
        return VK_F3;
    case TKey::F4:
        return VK_F4;
    case TKey::F5:
        return VK_F5;
    case TKey::F6:
        return VK_F6;
    }
    return 0;
}

// The shortcut as a menu shows it after a tab: "Ctrl+Shift+Z", "Ins", "F1".
std::wstring ShortcutText(const TShortcut& shortcut)
{
    std::wstring text;
    if (shortcut.Ctrl) {
        text += L"Ctrl+";
    }
    if (shortcut.Shift) {
        text += L"Shift+";
    }
    // The text is built from the virtual key, not from TKey. For example, VK_F3 gives 3 and so
    // "F3", while a letter key is shown as its own uppercase character.
    const WORD key = VirtualKey(shortcut.Key);
    if (key == VK_INSERT) {
        text += L"Ins";
    } else if (key >= VK_F1 && key <= VK_F24) {
        text += L"F" + std::to_wstring(key - VK_F1 + 1);
    } else {
        text += static_cast<wchar_t>(key);
    }
    return text;
}

TShiftState ShiftOf(WPARAM wParam)
{
    TShiftState shift;
    shift.Shift = (wParam & MK_SHIFT) != 0;
    shift.Ctrl = (wParam & MK_CONTROL) != 0;
    // The mouse message's wParam has no Alt flag, so Alt is read from the key state instead; a
    // negative value means the key is down.
    shift.Alt = GetKeyState(VK_MENU) < 0;
    shift.Left = (wParam & MK_LBUTTON) != 0;
    shift.Right = (wParam & MK_RBUTTON) != 0;
    shift.Middle = (wParam & MK_MBUTTON) != 0;
    return shift;
}

// A disabled action's picture: its icon in grey, half transparent.
std::uint32_t Greyed(std::uint32_t pixel)
{
    // The weights add up to 256, so after the shift by 8 a white pixel, 255 in each channel, stays
    // at 255 and the grey level keeps the range 0 to 255.
    const std::uint32_t grey =
        (((pixel >> 16) & 0xFF) * 77 + ((pixel >> 8) & 0xFF) * 150 + (pixel & 0xFF) * 29) >> 8;
    // Shifting right by 25 and back by 24 halves the alpha, so 0xFF becomes 0x7F and a fully
    // transparent pixel stays at 0.
    return ((pixel >> 25) << 24) | (grey << 16) | (grey << 8) | grey;
}

// An icon of the action icons with its transparency, or an empty one for an index no action
// uses, so that image list positions equal icon indices.
HICON MakeIcon(int index, bool disabled)
{
    // An index that no action uses gives no pixels; the icon is then all zero, which is fully
    // transparent, and keeps its place in the image list.
    std::optional<TIconPixels> pixels = ActionIconPixels(index);
    if (pixels && disabled) {
        for (std::uint32_t& pixel : *pixels) {
            pixel = Greyed(pixel);
        }
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = IconSize;
    // A negative height makes the DIB top-down, so pixel y*IconSize+x of the icon lands in row y
    // of the bitmap.
    header.bV5Height = -IconSize;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    // With BI_BITFIELDS and the four masks, each 32-bit pixel is read as alpha, red, green and
    // blue from its high byte down, the same layout as the icon pixels.
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) {
        return nullptr;
    }
    // The mask hides what is fully transparent, for systems that draw icons without alpha.
    std::array<WORD, IconSize> maskRows{};
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < IconSize; ++y) {
        WORD row = 0;
        for (int x = 0; x < IconSize; ++x) {
            const auto i = static_cast<std::size_t>(y * IconSize + x);
            const std::uint32_t pixel = pixels ? (*pixels)[i] : 0;
            out[i] = pixel;
            if ((pixel >> 24) == 0) {
                // A set bit marks a transparent pixel, with the leftmost pixel in the highest bit.
                // For example, a transparent pixel at x = 0 sets 0x8000, which the swap below
                // turns into the byte 0x80 that comes first in memory.
                row = static_cast<WORD>(row | (0x8000 >> x));
            }
        }
        // Monochrome rows are big-endian words.
        maskRows[static_cast<std::size_t>(y)] = static_cast<WORD>((row >> 8) | ((row & 0xFF) << 8));
    }
    // A one-bit bitmap stores each row as whole WORDs; here each row is one WORD from maskRows.
    HBITMAP mask = CreateBitmap(IconSize, IconSize, 1, 1, maskRows.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    // CreateIconIndirect makes its own copies of both bitmaps, so they are deleted right after and
    // the icon is still usable.
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// Whether the window can run the action now.
bool MayRun(const TActionDescription& action, const TEditor& editor)
{
    // Every enabled state the window shows goes through this one test, both at construction and in
    // HistoryChanged.
    return ActionEnabled(action, editor);
}

bool IsArrowKey(WPARAM key)
{
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

// This is only called after IsArrowKey, so the default case stands for VK_DOWN.
TArrowKey ArrowOf(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
        return TArrowKey::Left;
    case VK_UP:
        return TArrowKey::Up;
    case VK_RIGHT:
        return TArrowKey::Right;
    default:
        return TArrowKey::Down;
    }
}

} // namespace

// FEditor gets this form as its view and the PNG codec by pointer. FPreview gets Run, so its
// handlers show their errors the same way the window's do.
TMainForm::TMainForm(HINSTANCE instance, IDialogs& dialogs)
    : FInstance(instance)
    , FDialogs(dialogs)
    , FEditor(dialogs, *this, &FPngCodec)
    , FImportDialog(dialogs)
    , FPreview(FEditor, dialogs, [this](const std::function<void()>& handler) { Run(handler); })
{
    const auto actions = ActionDescriptions();
    for (const TActionDescription& action : actions) {
        // FEnabled and FHints must be filled before CreateMenus and CreateToolBar, because both
        // read FEnabled by action index.
        FEnabled.push_back(MayRun(action, FEditor));
        FHints.push_back(Widen(TipText(action.Hint)));
    }
    RegisterClasses();
    // A fixed single border with the system menu and minimising only.
    constexpr DWORD style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    CreateMenus();
    RECT frame{0, 0, ClientWidth, ClientHeight};
    // Passing TRUE adds room for the menu bar, so the client area comes out at ClientWidth by
    // ClientHeight before FitClientArea corrects it.
    AdjustWindowRectEx(&frame, style, TRUE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // SystemParametersInfoW overwrites the screen rectangle with the work area, which leaves out
    // the taskbar. If it fails, the screen's size remains. For example, a width of 800 on a
    // 1920-pixel work area gives left = 560.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const int left = desktop.left + (desktop.right - desktop.left - width) / 2;
    const int top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    // this is passed as the creation parameter, so FormProc can find the form during the messages
    // sent while the window is being created.
    FHandle = CreateWindowExW(0, MainFormClass, Widen(AppTitle).c_str(), style, left, top, width,
                              height, nullptr, FMenu, FInstance, this);
    if (FHandle == nullptr) {
        throw std::runtime_error("The main window cannot be made.");
    }
    // The toolbar and the views are placed at fixed client coordinates, so the client area must
    // have its full size before they are made.
    FitClientArea();
    CreateAccelerators();
    CreateToolBar();
    CreateControls();
}

TMainForm::~TMainForm()
{
    if (FHandle != nullptr) {
        // The window outlives no form: its messages would reach a destroyed object.
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
    if (FAccelerators != nullptr) {
        DestroyAcceleratorTable(FAccelerators);
    }
    // Both image lists are still selected into the toolbar, which is why they are destroyed only
    // after the window.
    for (HIMAGELIST icons : {FIcons, FDisabledIcons}) {
        if (icons != nullptr) {
            ImageList_Destroy(icons);
        }
    }
}

void TMainForm::RegisterClasses()
{
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.hInstance = FInstance;
    // Resource 1 is the application's icon.
    form.hIcon = LoadIconW(FInstance, MAKEINTRESOURCEW(1));
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // The system expects a colour index plus one in place of a brush handle.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = MainFormClass;
    RegisterClassExW(&form);

    WNDCLASSEXW view{};
    view.cbSize = sizeof view;
    // Double clicks: the palette strip opens the colour chooser on one.
    view.style = CS_DBLCLKS;
    view.lpfnWndProc = ViewProc;
    view.hInstance = FInstance;
    view.hCursor = form.hCursor;
    // No background brush: the view paints every pixel itself, so it never flickers.
    view.lpszClassName = ImageViewClass;
    // Registration may fail if the class already exists, for example when a second form is made;
    // the return value is not checked.
    RegisterClassExW(&view);
}

void TMainForm::CreateMenus()
{
    const auto actions = ActionDescriptions();
    // The menu is created before the window, because CreateWindowExW attaches it.
    FMenu = CreateMenu();
    for (const TMenuDescription& description : MenuDescriptions()) {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(FMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                    Widen(description.Title).c_str());
        for (const char* item : description.Items) {
            // The separator entry is found by comparing pointers with Separator, not by comparing
            // its text.
            if (item == Separator) {
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            // Each item name is searched for among all actions. Hidden actions are left out of the
            // menu, and the command id FirstActionId + i lets WM_COMMAND map back to the action.
            for (std::size_t i = 0; i < actions.size(); ++i) {
                const TActionDescription& action = actions[i];
                if (std::string_view(action.Name) != item || !action.Visible) {
                    continue;
                }
                std::wstring caption = Widen(action.Caption);
                if (action.Shortcut.Key != TKey::None) {
                    caption += L"\t" + ShortcutText(action.Shortcut);
                }
                AppendMenuW(popup, MF_STRING | (FEnabled[i] ? MF_ENABLED : MF_GRAYED),
                            FirstActionId + i, caption.c_str());
            }
        }
    }
}

void TMainForm::CreateAccelerators()
{
    std::vector<ACCEL> table;
    const auto actions = ActionDescriptions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!actions[i].Visible) {
            continue;
        }
        // An action can have up to two shortcuts, and both map to the same command id as its menu
        // entry.
        for (const TShortcut& shortcut : {actions[i].Shortcut, actions[i].SecondShortcut}) {
            if (shortcut.Key == TKey::None) {
                continue;
            }
            ACCEL accelerator{};
            accelerator.fVirt = static_cast<BYTE>(FVIRTKEY | (shortcut.Ctrl ? FCONTROL : 0) |
                                                  (shortcut.Shift ? FSHIFT : 0));
            accelerator.key = VirtualKey(shortcut.Key);
            accelerator.cmd = static_cast<WORD>(FirstActionId + i);
            table.push_back(accelerator);
        }
    }
    // Keys that TranslateAcceleratorW matches in PreTranslateMessage arrive as WM_COMMAND with the
    // action's id.
    FAccelerators = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

void TMainForm::CreateToolBar()
{
    FToolBar = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, nullptr,
        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE |
            CCS_NOPARENTALIGN,
        ToolBarRect.Left, ToolBarRect.Top, ToolBarRect.Width, ToolBarRect.Height, FHandle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ToolBarId)), FInstance, nullptr);
    SendMessageW(FToolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    for (const bool disabled : {false, true}) {
        // The loop builds two lists with the same icons, in colour and in grey. The toolbar takes
        // its picture for a disabled button from the second list at the same index.
        HIMAGELIST& icons = disabled ? FDisabledIcons : FIcons;
        icons = ImageList_Create(IconSize, IconSize, ILC_COLOR32 | ILC_MASK, LastIconIndex + 1, 0);
        for (int index = 0; index <= LastIconIndex; ++index) {
            HICON icon = MakeIcon(index, disabled);
            ImageList_AddIcon(icons, icon);
            if (icon != nullptr) {
                DestroyIcon(icon);
            }
        }
    }
    SendMessageW(FToolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FIcons));
    SendMessageW(FToolBar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(FDisabledIcons));
    SendMessageW(FToolBar, TB_SETBITMAPSIZE, 0, MAKELPARAM(IconSize, IconSize));
    SendMessageW(FToolBar, TB_SETBUTTONSIZE, 0, MAKELPARAM(ToolButtonSize, ToolButtonSize));

    const auto actions = ActionDescriptions();
    std::vector<TBBUTTON> buttons;
    for (const char* item : ToolBarItems()) {
        TBBUTTON button{};
        if (item == Separator) {
            // For a separator, iBitmap holds its width in pixels, not an image index.
            button.iBitmap = SeparatorWidth;
            button.fsStyle = BTNS_SEP;
            buttons.push_back(button);
            continue;
        }
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (std::string_view(actions[i].Name) == item) {
                // iBitmap holds the action's icon index, which is also its position in both image
                // lists.
                button.iBitmap = actions[i].Icon;
                button.idCommand = static_cast<int>(FirstActionId + i);
                button.fsState = FEnabled[i] ? TBSTATE_ENABLED : 0;
                button.fsStyle = BTNS_BUTTON;
                // Buttons carry no text. Their tooltips come from FHints through TTN_GETDISPINFOW
                // in FormMessage.
                button.iString = -1;
                buttons.push_back(button);
            }
        }
    }
    SendMessageW(FToolBar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    // The buttons keep their size whatever the system's metrics say.
    SendMessageW(FToolBar, TB_SETBUTTONSIZE, 0, MAKELPARAM(ToolButtonSize, ToolButtonSize));
}

void TMainForm::CreateControls()
{
    struct TView {
        HWND* Handle;
        int Id;
        TRect Rect;
    };
    // Each view is created with this as its creation parameter, so ViewProc can find the form, and
    // with its id, which ViewMessage uses to tell the three views apart.
    const TView views[] = {{&FCharsImage, SheetViewId, SheetViewRect},
                           {&FPaletteImage, PaletteViewId, PaletteViewRect},
                           {&FCharImage, GlyphViewId, GlyphViewRect}};
    for (const TView& view : views) {
        *view.Handle = CreateWindowExW(
            0, ImageViewClass, nullptr, WS_CHILD | WS_VISIBLE, view.Rect.Left, view.Rect.Top,
            view.Rect.Width, view.Rect.Height, FHandle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(view.Id)), FInstance, this);
    }

    FStatusBar = CreateWindowExW(
        0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE,
        StatusBarRect.Left, StatusBarRect.Top, StatusBarRect.Width, StatusBarRect.Height, FHandle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusBarId)), FInstance, nullptr);
    std::array<int, StatusPanelWidths.size()> rightEdges{};
    int right = 0;
    // SB_SETPARTS expects the right edge of each panel. Panel widths of 40 and 60, for example,
    // give edges 40 and 100.
    for (std::size_t i = 0; i < StatusPanelWidths.size(); ++i) {
        right += StatusPanelWidths[i];
        rightEdges[i] = right;
    }
    SendMessageW(FStatusBar, SB_SETPARTS, rightEdges.size(),
                 reinterpret_cast<LPARAM>(rightEdges.data()));
}

void TMainForm::FitClientArea()
{
    // A menu bar that wraps, or a frame the system draws wider than it said, would take room
    // from the client area: measure it and grow the window by what is missing.
    RECT client{};
    GetClientRect(FHandle, &client);
    // The difference is measured after creation. For example, a menu bar that wraps to two lines
    // makes the client area one menu-bar height too short, and the window grows by exactly that.
    const int missingWidth = ClientWidth - (client.right - client.left);
    const int missingHeight = ClientHeight - (client.bottom - client.top);
    if (missingWidth == 0 && missingHeight == 0) {
        return;
    }
    RECT frame{};
    GetWindowRect(FHandle, &frame);
    SetWindowPos(FHandle, nullptr, 0, 0, frame.right - frame.left + missingWidth,
                 frame.bottom - frame.top + missingHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::Start(const std::vector<std::string>& arguments)
{
    // Start may load the fonts given on the command line; HistoryChanged then brings the menu and
    // toolbar in line with the state that results.
    Run([&] { FEditor.Start(arguments); });
    HistoryChanged();
}

bool TMainForm::PreTranslateMessage(MSG& message)
{
    // The preview window is a window of its own: Tab and Enter move between its controls there.
    if (FPreview.PreTranslateMessage(message)) {
        return true;
    }
    // Only messages for this window or its child windows go further; everything else goes on
    // untouched.
    if (message.hwnd == nullptr || GetAncestor(message.hwnd, GA_ROOT) != FHandle) {
        return false;
    }
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        IsArrowKey(message.wParam)) {
        const TArrowKey key = ArrowOf(message.wParam);
        Run([&] { FEditor.KeyDown(key); });
        // Not consumed: the message goes on as if the window had not looked at it.
        return false;
    }
    // A matched accelerator has already been sent as WM_COMMAND, and returning true skips
    // TranslateMessage and DispatchMessage for that key.
    return TranslateAcceleratorW(FHandle, FAccelerators, &message) != 0;
}

// Every call into the editor goes through here, so its exceptions become a message and never reach
// the system's window code.
void TMainForm::Run(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        FDialogs.ShowMessage(ErrorMessage(error));
    }
}

void TMainForm::Execute(int actionIndex)
{
    const auto actions = ActionDescriptions();
    // Command ids below FirstActionId give a negative index, and ids past the last action give one
    // too large; both are ignored.
    if (actionIndex < 0 || static_cast<std::size_t>(actionIndex) >= actions.size()) {
        return;
    }
    const auto index = static_cast<std::size_t>(actionIndex);
    const TActionDescription& action = actions[index];
    // A shortcut of a disabled or hidden action does nothing, as its greyed entry would.
    if (!FEnabled[index] || !action.Visible) {
        return;
    }
    if (const auto command = action.Command) {
        // Command is a pointer to a member of TEditor, called on FEditor.
        Run([&] { (FEditor.*command)(); });
        return;
    }
    switch (action.WindowCommand) {
    case TWindowCommand::None:
        break;
    case TWindowCommand::Close:
        Close();
        break;
    case TWindowCommand::ShowPreview:
        Run([this] { FPreview.Show(FHandle); });
        break;
    case TWindowCommand::ImportGlyphs:
        Run([this] { ImportGlyphs(); });
        break;
    }
}

void TMainForm::ImportGlyphs()
{
    if (const std::optional<TFontImportRequest> request =
            FImportDialog.Ask(FHandle, FEditor.State().Font)) {
        const TImportOutcome outcome = ImportGlyphsFromFont(FEditor, *request);
        // Glyphs are imported even when some characters are left out; in that case the outcome's
        // text is shown afterwards.
        if (outcome.LeftOut) {
            FDialogs.ShowMessage(outcome.Text);
        }
    }
}

void TMainForm::Close()
{
    bool mayClose = false;
    // If ConfirmSave throws, mayClose stays false and the window stays open.
    Run([&] { mayClose = FEditor.ConfirmSave(); });
    if (mayClose) {
        DestroyWindow(FHandle);
    }
}

LRESULT CALLBACK TMainForm::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = WindowOwner<TMainForm>(window, message, lParam);
    if (form == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // The handle is stored from the first message the form sees, because CreateWindowExW has not
    // returned FHandle yet while creation messages arrive.
    if (form->FHandle == nullptr) {
        form->FHandle = window;
    }
    // No exception may cross the system's code; Run has shown what a command raised already.
    try {
        return form->FormMessage(message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TMainForm::FormMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Menus, accelerators and toolbar buttons all send the action's command id in the low
        // word.
        Execute(static_cast<int>(LOWORD(wParam)) - FirstActionId);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // For a toolbar tip, idFrom is the button's command id. A smaller id wraps the
            // unsigned index around to a huge value, which the size check rejects.
            const auto index = static_cast<std::size_t>(header->idFrom) - FirstActionId;
            if (index < FHints.size()) {
                info->lpszText = const_cast<wchar_t*>(FHints[index].c_str());
            }
            return 0;
        }
        break;
    }
    case WM_MENUCHAR:
        // The titles mark no access letter, yet Alt with a title's first letter opens that menu,
        // as users of a menu bar expect and as in the Linux window; the titles' first letters
        // differ.
        if (reinterpret_cast<HMENU>(lParam) == FMenu) {
            const auto menus = MenuDescriptions();
            const wchar_t key = LOWORD(wParam);
            for (std::size_t i = 0; i < menus.size(); ++i) {
                const auto initial = static_cast<unsigned char>(menus[i].Title[0]);
                if (key < 0x80 && std::toupper(key) == std::toupper(initial)) {
                    // MNC_EXECUTE with index i opens the i-th menu on the bar, which is the i-th
                    // menu description, since CreateMenus appended them in that order.
                    return MAKELRESULT(i, MNC_EXECUTE);
                }
            }
        }
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_QUERYENDSESSION: {
        // Never lose work when the session ends: the same question as for closing.
        bool mayEnd = false;
        Run([&] { mayEnd = FEditor.ConfirmSave(); });
        // FALSE keeps the session from ending while the user still wants to save or has cancelled.
        return mayEnd ? TRUE : FALSE;
    }
    case WM_DESTROY:
        // The quit message ends the message loop, which returns its wParam, 0, as the program's
        // exit status.
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message. Clearing FHandle keeps the destructor from
        // destroying the window a second time.
        FHandle = nullptr;
        break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

LRESULT CALLBACK TMainForm::ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = WindowOwner<TMainForm>(window, message, lParam);
    if (form == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return form->ViewMessage(window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TMainForm::ViewMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(view);
    switch (message) {
    case WM_PAINT:
        PaintView(view);
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased; PaintView fills every pixel itself.
        return 1;
    case WM_LBUTTONDOWN:
        ViewMouseDown(id, TMouseButton::Left, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    // Because of CS_DBLCLKS, the second press of a double click arrives as a DBLCLK message, so
    // for the right and middle buttons it is handled as one more press.
    case WM_RBUTTONDBLCLK:
        ViewMouseDown(id, TMouseButton::Right, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        ViewMouseDown(id, TMouseButton::Middle, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The strip's double click edits the colour its first click selected; elsewhere a
        // double click is a second press.
        if (id == PaletteViewId) {
            // The capture makes sure the release after the double click reaches this view, which
            // then frees the mouse in ViewMouseUp.
            SetCapture(view);
            Run([&] { FEditor.PaletteDoubleClick(); });
        } else {
            ViewMouseDown(id, TMouseButton::Left, wParam, lParam);
        }
        return 0;
    case WM_MOUSEMOVE:
        // Only the glyph view follows mouse moves; the sheet and palette only react to presses.
        if (id == GlyphViewId) {
            const int x = GET_X_LPARAM(lParam);
            const int y = GET_Y_LPARAM(lParam);
            TShiftState shift = ShiftOf(wParam);
            // Only a press in the view paints. A button held since a press elsewhere, such as the
            // double click on a file that closed a file dialog lying over the view, would
            // otherwise paint into the font just opened as the pointer moves before the release.
            if (!FGlyphDrag) {
                shift.Left = false;
                shift.Right = false;
                shift.Middle = false;
            }
            Run([&] { FEditor.CharMouseMove(shift, x, y); });
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // The sheet and the palette get no release call; for them a release only frees the mouse.
        ViewMouseUp(view, id, wParam);
        return 0;
    case WM_CAPTURECHANGED:
        // A drag that loses the mouse (a message box, another program) ends its step here.
        if (id == GlyphViewId && FGlyphDrag) {
            FGlyphDrag = false;
            Run([&] { FEditor.CharMouseUp(TShiftState{}); });
        }
        return 0;
    }
    return DefWindowProcW(view, message, wParam, lParam);
}

void TMainForm::ViewMouseDown(int viewId, TMouseButton button, WPARAM wParam, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    // The view that got the press gets the moves and the release, also outside it. A view that
    // has the mouse already keeps it: taking it again would tell the view that it lost it, which
    // ends the glyph view's drag, so a second button pressed during a drag would split it into
    // many undo steps.
    HWND view = GetDlgItem(FHandle, viewId);
    if (GetCapture() != view) {
        SetCapture(view);
    }
    switch (viewId) {
    case SheetViewId:
        Run([&] { FEditor.SheetMouseDown(button, x, y); });
        break;
    case PaletteViewId:
        // The palette strip is addressed by y alone.
        Run([&] { FEditor.PaletteMouseDown(button, y); });
        break;
    case GlyphViewId:
        // FGlyphDrag is set before the call, so the moves that follow carry their buttons through
        // to the editor.
        FGlyphDrag = true;
        Run([&] { FEditor.CharMouseDown(button, ShiftOf(wParam), x, y); });
        break;
    }
}

void TMainForm::ViewMouseUp(HWND view, int viewId, WPARAM wParam)
{
    // For a button-up, wParam lists the buttons still held, not the one just released. Releasing
    // the right button while the left is still held, for example, leaves MK_LBUTTON set, so the
    // drag and the capture continue.
    const bool buttonsHeld = (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    if (viewId == GlyphViewId) {
        if (!buttonsHeld) {
            FGlyphDrag = false;
        }
        Run([&] { FEditor.CharMouseUp(ShiftOf(wParam)); });
    }
    if (!buttonsHeld && GetCapture() == view) {
        ReleaseCapture();
    }
}

const TRgbImage* TMainForm::PictureOf(int viewId) const
{
    switch (viewId) {
    case SheetViewId:
        return &FSheetPicture;
    case PaletteViewId:
        return &FPalettePicture;
    case GlyphViewId:
        return &FGlyphPicture;
    }
    return nullptr;
}

// Only the area the picture does not cover is filled, so no pixel is painted twice and the view
// does not flicker.
void TMainForm::PaintView(HWND view)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(view, &paint);
    RECT client{};
    GetClientRect(view, &client);
    const TRgbImage* picture = PictureOf(GetDlgCtrlID(view));
    const int width = picture != nullptr ? picture->Width : 0;
    const int height = picture != nullptr ? picture->Height : 0;
    // What the picture does not cover shows the window's background.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    if (width < client.right) {
        const RECT right{width, 0, client.right, client.bottom};
        FillRect(dc, &right, face);
    }
    if (height < client.bottom) {
        // The strip below only spans the picture's width, because the strip to the right already
        // covers the corner.
        const RECT below{0, height, width, client.bottom};
        FillRect(dc, &below, face);
    }
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the pixel rows top-down, in the same order as TRgbImage stores
        // them.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The pictures come at their shown size; no smoothing ever touches a pixel.
        SetStretchBltMode(dc, COLORONCOLOR);
        // The source and target sizes are equal, so each pixel is copied one to one.
        StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, picture->Pixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(view, &paint);
}

void TMainForm::SetPanel(int panel, const std::wstring& text)
{
    // Tabs would align the text; a glyph's character is shown as it is.
    SendMessageW(FStatusBar, SB_SETTEXTW, static_cast<WPARAM>(panel) | SBT_NOTABPARSING,
                 reinterpret_cast<LPARAM>(text.c_str()));
}

void TMainForm::DrawChars()
{
    const TEditorState& state = FEditor.State();
    const fontdata::TFontState& font = state.Font;
    RenderSheetView(state.CharsDIB,
                    OutlinedCell(font.CurrentChar, static_cast<int>(font.Chars.size())),
                    FSheetPicture);
    InvalidateRect(FCharsImage, nullptr, FALSE);
    if (const std::optional<TStatusTexts> texts = StatusTextsFor(font)) {
        SetPanel(0, std::wstring(texts->Char.begin(), texts->Char.end()));
        SetPanel(1, Widen(texts->Hex));
        SetPanel(2, Widen(texts->Decimal));
        SetPanel(3, Widen(texts->Info));
    }
    // Every glyph change, load and palette change redraws the sheet: the preview follows.
    FPreview.Refresh();
}

void TMainForm::DrawChar()
{
    const TEditorState& state = FEditor.State();
    const fontdata::TFontState& font = state.Font;
    // An out-of-range current glyph leaves the glyph view as it was.
    if (font.CurrentChar >= font.Chars.size()) {
        return;
    }
    RenderGlyphView(state.CharDIB, font.Chars[font.CurrentChar].Width, FGlyphPicture);
    InvalidateRect(FCharImage, nullptr, FALSE);
}

void TMainForm::DrawPalette()
{
    const TEditorState& state = FEditor.State();
    RenderPaletteStrip(state.FontPalette, state.SelectedColour, FPalettePicture);
    InvalidateRect(FPaletteImage, nullptr, FALSE);
}

void TMainForm::SetSaved(bool)
{
    // The flag passed in is not used; the caption, saved state included, comes from the editor.
    SetWindowTextW(FHandle, Widen(FEditor.Caption()).c_str());
}

void TMainForm::ShowPointer(const std::string& text)
{
    SetPanel(4, Widen(text));
}

void TMainForm::HistoryChanged()
{
    const auto actions = ActionDescriptions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const bool enabled = MayRun(actions[i], FEditor);
        // Only entries whose state changed are updated, which saves menu and toolbar calls after
        // every editor step.
        if (enabled == FEnabled[i]) {
            continue;
        }
        FEnabled[i] = enabled;
        const auto id = static_cast<UINT>(FirstActionId + i);
        EnableMenuItem(FMenu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        SendMessageW(FToolBar, TB_ENABLEBUTTON, id, MAKELPARAM(enabled ? TRUE : FALSE, 0));
    }
}

} // namespace glyphon
