/*
 * Builds the Import Glyphs dialog at run time from an in-memory extended template that has no
 * controls, then creates every label, edit, number box, radio button and tooltip in WM_INITDIALOG.
 * Ask sets the limits that depend on the font, runs the modal loop with the object passed through
 * DWLP_USER, and returns FRequest. Button clicks go through Command; both OK and Cancel copy the
 * controls back into FFields, so the answers last from one use to the next. OK only closes the
 * dialog when ImportRequest accepts the fields.
 */
#include "glyphon/win32/import_dialog.h"

#include "glyphon/win32/wide_text.h"

#include <algorithm>
#include <commctrl.h>
#include <exception>
#include <string>
#include <vector>

namespace glyphon {

namespace {

// The dialog's size in dialog units, which follow the dialog font, so the layout grows with it.
constexpr short DialogWidth = 262;
// The buttons at the bottom are placed 21 units above this height.
constexpr short DialogHeight = 192;

// Appends a DWORD to a dialog template as two little-endian words.
void PushDword(std::vector<WORD>& words, DWORD value)
{
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
}

// Template strings are UTF-16 with a terminating zero word, written in place with no padding.
void PushText(std::vector<WORD>& words, const std::wstring& text)
{
    words.insert(words.end(), text.begin(), text.end());
    words.push_back(0);
}

// An extended dialog template without controls (they are made in WM_INITDIALOG) in the shell's
// dialog font, which Windows maps to the system's user-interface font.
std::vector<WORD> DialogTemplate(const std::string& title)
{
    // Every field of this template is a WORD or a pair of WORDs, so no alignment padding is ever
    // needed between them.
    std::vector<WORD> words;
    words.push_back(1);      // dlgVer
    words.push_back(0xFFFF); // signature of the extended template
    PushDword(words, 0);     // helpID
    PushDword(words, 0);     // exStyle
    // DS_SHELLFONT includes DS_SETFONT. That flag is what makes Windows read the point size,
    // weight, charset and face name at the end of the template.
    PushDword(words, DS_SHELLFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // The item count is 0, so the template ends after the font; the controls are created by
    // CreateControls.
    words.push_back(0); // no items
    words.push_back(0); // x
    words.push_back(0); // y
    words.push_back(static_cast<WORD>(DialogWidth));
    words.push_back(static_cast<WORD>(DialogHeight));
    words.push_back(0); // no menu
    // A zero class word selects the system's predefined dialog class, and the title follows right
    // after it.
    words.push_back(0); // the dialog class
    PushText(words, Widen(title));
    words.push_back(8);                                           // point size
    words.push_back(FW_NORMAL);                                   // weight
    // The high byte holds the charset and the low byte the italic flag, which 0 leaves off.
    words.push_back(static_cast<WORD>(DEFAULT_CHARSET << 8 | 0)); // charset, italic
    PushText(words, L"MS Shell Dlg");
    return words;
}

// A child control at x, y, width, height in dialog units, in the dialog's font.
HWND AddControl(HWND dialog, const wchar_t* className, const std::string& text, DWORD style, int id,
                int x, int y, int width, int height, DWORD exStyle = 0)
{
    // MapDialogRect turns the dialog-unit box into pixels for the dialog's own font, so every
    // control scales along with the template's size.
    RECT box{x, y, x + width, y + height};
    MapDialogRect(dialog, &box);
    HWND control = CreateWindowExW(
        exStyle, className, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, box.left, box.top,
        box.right - box.left, box.bottom - box.top, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // Windows made with CreateWindowEx start in the system font; giving each one the dialog's font
    // makes it match the template's font.
    SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)),
                 FALSE);
    return control;
}

void AddLabel(HWND dialog, const std::string& text, int x, int y, int width)
{
    // The label sits 3 units lower and is 9 high, which centres its text on the 14-unit edit or
    // button placed at the same y.
    AddControl(dialog, L"STATIC", text, SS_LEFT, -1, x, y + 3, width, 9);
}

HWND AddEdit(HWND dialog, int id, const std::string& text, int x, int y, int width, DWORD style = 0)
{
    return AddControl(dialog, L"EDIT", text, WS_TABSTOP | ES_AUTOHSCROLL | style, id, x, y, width,
                      14, WS_EX_CLIENTEDGE);
}

// A number box: an edit of digits with up and down arrows inside its right edge.
void AddNumber(HWND dialog, int editId, int spinId, int value, int low, int high, int x, int y,
               int width)
{
    AddEdit(dialog, editId, std::to_string(value), x, y, width, ES_NUMBER);
    // UDS_AUTOBUDDY attaches the arrows to the edit created just before, and UDS_ALIGNRIGHT moves
    // and sizes them inside that edit. That is why a zero box is enough here and why the edit has
    // to be created first.
    HWND spin = AddControl(dialog, UPDOWN_CLASSW, "",
                           UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
                               UDS_AUTOBUDDY,
                           spinId, 0, 0, 0, 0);
    // UDM_SETRANGE32 takes the low limit in wParam and the high limit in lParam, which lets the
    // range go past the 16-bit one of UDM_SETRANGE.
    SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    SendMessageW(spin, UDM_SETPOS32, 0, value);
}

void AddButton(HWND dialog, int id, const std::string& text, DWORD style, int x, int y, int width)
{
    AddControl(dialog, L"BUTTON", text, WS_TABSTOP | style, id, x, y, width, 14);
}

std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // Room for the terminating zero is added. After the copy the string is cut to the count
    // GetWindowTextW reports, so no zero is left inside it.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

// The number in a number box, kept within low and high; fallback when the box holds none.
int NumberValue(HWND dialog, int id, int fallback, int low, int high)
{
    BOOL ok = FALSE;
    // GetDlgItemInt reads the text as an unsigned number; ok stays FALSE for an empty box or one
    // whose text is not a number.
    const UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
    if (!ok) {
        return std::clamp(fallback, low, high);
    }
    // The clamp is done in UINT, so a typed 999 in a box limited to 0 to 255 gives 255. The limits
    // are never negative, so converting them to UINT keeps their order.
    return static_cast<int>(std::clamp(value, static_cast<UINT>(low), static_cast<UINT>(high)));
}

bool IsChecked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool checked)
{
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

using TControl = TImportGlyphsDialog::TControl;

// The radio buttons are plain BS_RADIOBUTTON, which Windows does not check by itself. Exactly one
// of them is checked here on every click, and ReadFields relies on that.
void ShowMapping(HWND dialog, TImportMapping mapping)
{
    SetChecked(dialog, TControl::RangeButton, mapping == TImportMapping::Range);
    SetChecked(dialog, TControl::TableButton, mapping == TImportMapping::Table);
    SetChecked(dialog, TControl::Cp1252Button, mapping == TImportMapping::Cp1252);
}

// The baseline's number box is for a baseline of the user's own only.
void EnableBaseline(HWND dialog)
{
    // The box is checked when the font's own baseline is used; then both the edit and its arrows
    // are disabled.
    const bool own = !IsChecked(dialog, TControl::FontBaselineBox);
    EnableWindow(GetDlgItem(dialog, TControl::BaselineEdit), own);
    EnableWindow(GetDlgItem(dialog, TControl::BaselineSpin), own);
}

void AddToolTip(HWND dialog, int id, const std::string& text)
{
    // TTS_ALWAYSTIP shows the tip even while the dialog is not the active window.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    std::wstring wide = Widen(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // TTF_IDISHWND makes uId the control's handle, so the tip covers the whole control.
    // TTF_SUBCLASS lets the tooltip see the control's mouse messages without the dialog procedure
    // relaying them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
    tool.lpszText = wide.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace

TImportGlyphsDialog::TImportGlyphsDialog(IDialogs& dialogs)
    : FDialogs(dialogs)
{
}

std::optional<TFontImportRequest> TImportGlyphsDialog::Ask(HWND owner,
                                                           const fontdata::TFontState& font)
{
    // ICC_UPDOWN_CLASS registers the arrows of the number boxes and ICC_BAR_CLASSES registers the
    // tooltip class.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The pixel height is taken from the font every time the dialog opens, kept between 1 and
    // MaxImportPixelHeight, so an answer from an earlier font is not kept.
    FFields.PixelHeight = std::clamp(ImportRows(font), 1, MaxImportPixelHeight);
    FMaxBaseline = std::clamp(static_cast<int>(font.CellHeight), 0, fontdata::MaxGlyphSize);
    // A stored baseline is lowered to fit the current font. For example, a baseline of 20 left
    // over from a tall font becomes 12 when the cell height is 12.
    FFields.Baseline = std::min(FFields.Baseline, FMaxBaseline);
    // This is the index of the last glyph. An empty font gives -1, which the clamp raises to 0.
    FMaxFirstGlyph = std::clamp(static_cast<int>(font.Chars.size()) - 1, 0, ImportMaxFirstGlyph);
    FFields.FirstGlyph = std::min(FFields.FirstGlyph, static_cast<std::size_t>(FMaxFirstGlyph));
    // The request is cleared so that a cancel, or a close from the system menu, returns nothing
    // and not the request from the previous use.
    FRequest.reset();
    const std::vector<WORD> dialogTemplate = DialogTemplate(ImportCaption);
    // The dialog runs modally until EndDialog. The object's address travels as the init parameter,
    // which DialogProc stores at WM_INITDIALOG.
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                            reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), owner,
                            DialogProc, reinterpret_cast<LPARAM>(this));
    return FRequest;
}

INT_PTR CALLBACK TImportGlyphsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no stored pointer
        // and get the system's default handling.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<TImportGlyphsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    // No exception may pass back into the system's dialog code.
    try {
        switch (message) {
        case WM_INITDIALOG:
            self->CreateControls(dialog);
            SetFocus(GetDlgItem(dialog, FontFileEdit));
            // Returning FALSE keeps the focus SetFocus just placed on the font file edit; TRUE
            // would let the system move it to the first tab stop.
            return FALSE; // the focus is set
        case WM_COMMAND:
            // BN_CLICKED is notification code 0, so the IDOK and IDCANCEL that Enter and Esc send
            // arrive here as well. Edit notifications such as EN_CHANGE are ignored.
            if (HIWORD(wParam) == BN_CLICKED) {
                self->Command(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
        }
    } catch (const std::exception& error) {
        // The error is shown and the dialog stays open, since TRUE marks the message as handled.
        self->FDialogs.ShowMessage(error.what());
        return TRUE;
    }
}

void TImportGlyphsDialog::CreateControls(HWND dialog)
{
    constexpr int Left = 7;
    constexpr int FieldLeft = 70;
    // All positions below are in dialog units and run from a 7-unit margin on the left to 7 units
    // before the right edge.
    constexpr int Right = DialogWidth - 7;
    constexpr int BrowseWidth = 50;

    AddLabel(dialog, ImportFontFileCaption, Left, 7, FieldLeft - Left - 2);
    // The edit fills the space from the field column up to the Browse button, leaving a 4-unit
    // gap.
    AddEdit(dialog, FontFileEdit, FFields.FontFileName, FieldLeft, 7,
            Right - BrowseWidth - 4 - FieldLeft);
    AddButton(dialog, BrowseFontButton, ImportBrowseCaption, BS_PUSHBUTTON, Right - BrowseWidth, 7,
              BrowseWidth);
    AddLabel(dialog, ImportPixelHeightCaption, Left, 25, FieldLeft - Left - 2);
    AddNumber(dialog, PixelHeightEdit, PixelHeightSpin, FFields.PixelHeight, 1,
              MaxImportPixelHeight, FieldLeft, 25, 40);
    AddToolTip(dialog, PixelHeightEdit, ImportPixelHeightHint);
    AddLabel(dialog, ImportBaselineCaption, Left, 43, FieldLeft - Left - 2);
    AddButton(dialog, FontBaselineBox, ImportFontBaselineCaption, BS_AUTOCHECKBOX, FieldLeft, 43,
              110);
    SetChecked(dialog, FontBaselineBox, FFields.FontBaseline);
    AddNumber(dialog, BaselineEdit, BaselineSpin, FFields.Baseline, 0, FMaxBaseline, 184, 43, 40);
    // This must follow SetChecked, because the enabled state is read from the checkbox itself.
    EnableBaseline(dialog);

    constexpr int GroupTop = 62;
    constexpr int Inner = Left + 7;
    AddControl(dialog, L"BUTTON", ImportCharactersCaption, BS_GROUPBOX, -1, Left, GroupTop,
               Right - Left, 100);
    // WS_GROUP on the first radio starts the group, and WS_GROUP on OK ends it. The arrow keys
    // move between the three radios, while the edits and number boxes in between are reached with
    // Tab.
    AddButton(dialog, RangeButton, ImportRangeCaption, BS_RADIOBUTTON | WS_GROUP, Inner,
              GroupTop + 12, 160);
    // The first glyph's box shares the row with the Range radio and uses the same column as the
    // baseline box.
    AddNumber(dialog, FirstGlyphEdit, FirstGlyphSpin, static_cast<int>(FFields.FirstGlyph), 0,
              FMaxFirstGlyph, 184, GroupTop + 12, 40);
    AddLabel(dialog, ImportFirstLastCaption, Inner + 10, GroupTop + 30, 96);
    AddEdit(dialog, FirstCharEdit, FFields.FirstChar, 130, GroupTop + 30, 50);
    AddEdit(dialog, LastCharEdit, FFields.LastChar, 184, GroupTop + 30, 50);
    AddButton(dialog, TableButton, ImportTableCaption, BS_RADIOBUTTON, Inner, GroupTop + 48, 160);
    AddEdit(dialog, TableFileEdit, FFields.TableFileName, Inner + 10, GroupTop + 64,
            Right - 7 - BrowseWidth - 4 - Inner - 10);
    AddButton(dialog, BrowseTableButton, ImportBrowseCaption, BS_PUSHBUTTON,
              Right - 7 - BrowseWidth, GroupTop + 64, BrowseWidth);
    AddButton(dialog, Cp1252Button, ImportCp1252Caption, BS_RADIOBUTTON, Inner, GroupTop + 82,
              Right - 7 - Inner);
    ShowMapping(dialog, FFields.Mapping);

    // BS_DEFPUSHBUTTON makes OK the button that Enter presses.
    AddButton(dialog, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP, Right - 2 * BrowseWidth - 4,
              DialogHeight - 21, BrowseWidth);
    AddButton(dialog, IDCANCEL, "Cancel", BS_PUSHBUTTON, Right - BrowseWidth, DialogHeight - 21,
              BrowseWidth);
}

void TImportGlyphsDialog::Command(HWND dialog, int id)
{
    switch (id) {
    case BrowseFontButton:
        BrowseFont(dialog);
        break;
    case BrowseTableButton:
        BrowseTable(dialog);
        break;
    case FontBaselineBox:
        EnableBaseline(dialog);
        break;
    case RangeButton:
        // A click only moves the check mark; the choice is read back from the radios when the
        // dialog closes.
        ShowMapping(dialog, TImportMapping::Range);
        break;
    case TableButton:
        ShowMapping(dialog, TImportMapping::Table);
        break;
    case Cp1252Button:
        ShowMapping(dialog, TImportMapping::Cp1252);
        break;
    case IDOK:
        // Confirm decides whether the dialog closes, so no EndDialog is called here.
        Confirm(dialog);
        break;
    case IDCANCEL:
        // The answers stay for the next time, as a cancelled dialog of the Linux window keeps them.
        ReadFields(dialog);
        EndDialog(dialog, IDCANCEL);
        break;
    default:
        break;
    }
}

// Copies every control back into FFields. A number box left empty keeps the value it had before,
// clamped to the box's limits.
void TImportGlyphsDialog::ReadFields(HWND dialog)
{
    FFields.FontFileName = ControlText(dialog, FontFileEdit);
    FFields.PixelHeight =
        NumberValue(dialog, PixelHeightEdit, FFields.PixelHeight, 1, MaxImportPixelHeight);
    FFields.FontBaseline = IsChecked(dialog, FontBaselineBox);
    FFields.Baseline = NumberValue(dialog, BaselineEdit, FFields.Baseline, 0, FMaxBaseline);
    // If neither the Table nor the CP1252 radio is checked, the mapping falls back to Range.
    FFields.Mapping = IsChecked(dialog, TableButton)    ? TImportMapping::Table
                      : IsChecked(dialog, Cp1252Button) ? TImportMapping::Cp1252
                                                        : TImportMapping::Range;
    FFields.FirstGlyph = static_cast<std::size_t>(NumberValue(
        dialog, FirstGlyphEdit, static_cast<int>(FFields.FirstGlyph), 0, FMaxFirstGlyph));
    FFields.FirstChar = ControlText(dialog, FirstCharEdit);
    FFields.LastChar = ControlText(dialog, LastCharEdit);
    FFields.TableFileName = ControlText(dialog, TableFileEdit);
}

void TImportGlyphsDialog::BrowseFont(HWND dialog)
{
    // The picker starts from whatever name is in the edit, including one typed by hand.
    FFontDialog.FileName = ControlText(dialog, FontFileEdit);
    if (FDialogs.Execute(FFontDialog)) {
        SetDlgItemTextW(dialog, FontFileEdit, Widen(FFontDialog.FileName).c_str());
    }
}

void TImportGlyphsDialog::BrowseTable(HWND dialog)
{
    FTableDialog.FileName = ControlText(dialog, TableFileEdit);
    if (FDialogs.Execute(FTableDialog)) {
        SetDlgItemTextW(dialog, TableFileEdit, Widen(FTableDialog.FileName).c_str());
        // Picking a table file also selects the Table mapping, since that is the only mapping that
        // uses the file.
        ShowMapping(dialog, TImportMapping::Table);
    }
}

void TImportGlyphsDialog::Confirm(HWND dialog)
{
    ReadFields(dialog);
    // ImportRequest returns nothing for fields it cannot turn into a request. The message is shown
    // and the dialog stays open with the user's answers still in place.
    FRequest = ImportRequest(FFields);
    if (!FRequest) {
        FDialogs.ShowMessage(ImportCharacterMessage);
        return;
    }
    EndDialog(dialog, IDOK);
}

} // namespace glyphon
