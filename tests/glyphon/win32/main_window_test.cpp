// The main window driven through the messages its views get from the mouse, as a plain program
// (see check.h). It needs a display: Wine on a virtual X server.
#include "glyphon/core/actions.h"
#include "glyphon/win32/main_window.h"
#include "tests/glyphon/core/editor_fixture.h"
#include "tests/glyphon/win32/check.h"

#include <commctrl.h>
#include <string>
#include <string_view>
#include <windows.h>

namespace glyphon {
namespace {

using test::Case;

void Mouse(HWND view, UINT message, WPARAM keys, int x, int y)
{
    SendMessageW(view, message, keys, MAKELPARAM(x, y));
}

void RunAction(const TMainForm& form, std::string_view name)
{
    const auto actions = ActionDescriptions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (name == actions[i].Name) {
            SendMessageW(form.Handle(), WM_COMMAND, FirstActionId + i, 0);
            return;
        }
    }
    CHECK(!"no such action");
}

// Colour 1, the second square of the palette strip, clicked with the left button.
void PickColourOne(const TMainForm& form)
{
    HWND paletteView = GetDlgItem(form.Handle(), PaletteViewId);
    Mouse(paletteView, WM_LBUTTONDOWN, MK_LBUTTON, 8, 20);
    Mouse(paletteView, WM_LBUTTONUP, 0, 8, 20);
}

// Pixels 0 to 3 of the top row of glyph 0, which the drags below paint.
bool TopRowIs(const TMainForm& form, std::uint8_t colour)
{
    const fontdata::TCharRecord& glyph = form.Editor().State().Font.Chars[0];
    for (int x = 0; x < 4; ++x) {
        if (glyph.Pixels[0][x] != colour) {
            return false;
        }
    }
    return true;
}

// One drag of the left button is one undo step, also when another button is pressed and let go
// on the way: the view keeps the mouse through it.
void ASecondButtonDuringADragKeepsItOneStep()
{
    struct TSecondButton {
        const char* Name;
        UINT Down;
        UINT Up;
        WPARAM Key;
    };
    for (const TSecondButton& second :
         {TSecondButton{"right", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
          TSecondButton{"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}}) {
        Case = second.Name;
        test::TScriptedDialogs dialogs;
        TMainForm form(GetModuleHandleW(nullptr), dialogs);
        form.Start({});
        HWND glyphView = GetDlgItem(form.Handle(), GlyphViewId);
        // 64-pixel cells, 4 view pixels a glyph pixel.
        PickColourOne(form);

        Mouse(glyphView, WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
        Mouse(glyphView, WM_MOUSEMOVE, MK_LBUTTON, 6, 2);
        // The right button picks the colour under it, 1 again; the middle one paints on.
        Mouse(glyphView, second.Down, MK_LBUTTON | second.Key, 6, 2);
        Mouse(glyphView, WM_MOUSEMOVE, MK_LBUTTON | second.Key, 10, 2);
        Mouse(glyphView, second.Up, MK_LBUTTON, 10, 2);
        CHECK(GetCapture() == glyphView);
        Mouse(glyphView, WM_MOUSEMOVE, MK_LBUTTON, 14, 2);
        Mouse(glyphView, WM_LBUTTONUP, 0, 14, 2);
        CHECK(GetCapture() == nullptr);

        CHECK(TopRowIs(form, 1));
        CHECK(form.Editor().History().StepCount() == 1);
        RunAction(form, "EditUndoAction");
        CHECK(TopRowIs(form, 0));
        CHECK(!form.Editor().CanUndo());
    }

    Case = "another window takes the mouse";
    test::TScriptedDialogs dialogs;
    TMainForm form(GetModuleHandleW(nullptr), dialogs);
    form.Start({});
    HWND glyphView = GetDlgItem(form.Handle(), GlyphViewId);
    Mouse(glyphView, WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
    CHECK(form.Editor().History().InGroup());
    // A message box, or another program, takes the mouse in the middle of the drag: its step
    // ends there.
    SetCapture(GetDlgItem(form.Handle(), SheetViewId));
    CHECK(!form.Editor().History().InGroup());
    ReleaseCapture();
}

// The double click on a file in a file dialog that lies over the glyph view closes the dialog on
// its second press; the pointer then moves over the view with the button held until it is let
// go. Those moves show where the pointer is and paint nothing into the font just opened.
void AButtonPressedElsewherePaintsNothing()
{
    Case = "moves with the button held";
    test::TScriptedDialogs dialogs;
    TMainForm form(GetModuleHandleW(nullptr), dialogs);
    form.Start({});
    HWND glyphView = GetDlgItem(form.Handle(), GlyphViewId);
    PickColourOne(form);

    Mouse(glyphView, WM_MOUSEMOVE, MK_LBUTTON, 6, 2);
    Mouse(glyphView, WM_MOUSEMOVE, MK_LBUTTON, 10, 6);
    Mouse(glyphView, WM_LBUTTONUP, 0, 10, 6);
    CHECK(TopRowIs(form, 0));
    CHECK(form.Editor().State().Font.Chars[0].Pixels[1][2] == 0);
    CHECK(!form.Editor().CanUndo());
    CHECK(form.Editor().State().FontSaved);
    wchar_t pointer[64] = {};
    SendMessageW(GetDlgItem(form.Handle(), StatusBarId), SB_GETTEXTW, 4,
                 reinterpret_cast<LPARAM>(pointer));
    CHECK(std::wstring_view(pointer) == L"X: 2; Y: 1");

    Case = "a press in the view after it";
    Mouse(glyphView, WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
    Mouse(glyphView, WM_MOUSEMOVE, MK_LBUTTON, 14, 2);
    Mouse(glyphView, WM_LBUTTONUP, 0, 14, 2);
    const fontdata::TCharRecord& glyph = form.Editor().State().Font.Chars[0];
    CHECK(glyph.Pixels[0][0] == 1 && glyph.Pixels[0][3] == 1);
}

// Alt with a menu title's first letter opens that menu: the menu bar asks the window which title
// a letter belongs to, as the titles mark no access letter.
void AltWithATitlesFirstLetterOpensThatMenu()
{
    test::TScriptedDialogs dialogs;
    TMainForm form(GetModuleHandleW(nullptr), dialogs);
    form.Start({});
    HMENU bar = GetMenu(form.Handle());
    const int titles = GetMenuItemCount(bar);
    CHECK(titles == static_cast<int>(MenuDescriptions().size()));
    for (int i = 0; i < titles; ++i) {
        wchar_t title[64] = {};
        GetMenuStringW(bar, static_cast<UINT>(i), title, 64, MF_BYPOSITION);
        for (const wchar_t letter : {title[0], static_cast<wchar_t>(title[0] | 0x20)}) {
            Case = "Alt+" + std::string(1, static_cast<char>(letter));
            const LRESULT answer = SendMessageW(form.Handle(), WM_MENUCHAR, MAKEWPARAM(letter, 0),
                                                reinterpret_cast<LPARAM>(bar));
            CHECK(answer == MAKELRESULT(i, MNC_EXECUTE));
        }
    }
    Case = "a letter no title begins with";
    const LRESULT answer = SendMessageW(form.Handle(), WM_MENUCHAR, MAKEWPARAM(L'q', 0),
                                        reinterpret_cast<LPARAM>(bar));
    CHECK(HIWORD(answer) != MNC_EXECUTE);
}

} // namespace
} // namespace glyphon

int main()
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    return glyphon::test::RunChecks({
        glyphon::ASecondButtonDuringADragKeepsItOneStep,
        glyphon::AButtonPressedElsewherePaintsNothing,
        glyphon::AltWithATitlesFirstLetterOpensThatMenu,
    });
}
