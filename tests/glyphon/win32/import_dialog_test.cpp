// The Import Glyphs From Font dialog, driven through its controls as a user would, as a plain
// program (see check.h). It needs a display: Wine on a virtual X server.
#include "glyphon/win32/import_dialog.h"
#include "glyphon/win32/wide_text.h"
#include "tests/glyphon/core/editor_fixture.h"
#include "tests/glyphon/win32/check.h"

#include <functional>
#include <optional>
#include <string>
#include <windows.h>

namespace glyphon {
namespace {

using test::Case;
using TControl = TImportGlyphsDialog::TControl;

// What a test does to the dialog once it is shown; it must end the dialog.
std::function<void(HWND)> Script;

// Called on each 20 ms tick until a visible dialog with the import caption exists and a script is
// waiting; "#32770" is the window class of standard dialogs.
void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowW(L"#32770", Widen(ImportCaption).c_str());
    if (dialog == nullptr || !IsWindowVisible(dialog) || !Script) {
        return;
    }
    // The timer is killed and Script emptied before the call, so a tick handled while the script
    // works the dialog finds nothing to run.
    KillTimer(nullptr, timer);
    const std::function<void(HWND)> script = std::move(Script);
    Script = nullptr;
    script(dialog);
}

// Runs the dialog with script acting on it from the dialog's own message loop.
std::optional<TFontImportRequest> AskWith(TImportGlyphsDialog& dialog,
                                          const fontdata::TFontState& font,
                                          std::function<void(HWND)> script)
{
    // RunScript empties Script when it takes it, so the CHECK after Ask shows whether the script
    // ran at all.
    Script = std::move(script);
    // A thread timer with no window fires inside whatever message loop is running, here the one
    // Ask runs while the dialog is open.
    SetTimer(nullptr, 0, 20, RunScript);
    std::optional<TFontImportRequest> request = dialog.Ask(nullptr, font);
    CHECK(!Script); // the script ran
    return request;
}

void Click(HWND dialog, int id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void Type(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextW(dialog, id, Widen(text).c_str());
}

std::string Text(HWND dialog, int id)
{
    // Text longer than 511 characters is cut.
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return Narrow(text);
}

bool Checked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Only glyph count, glyph height and cell size are set; the range test reads its limits from
// these.
fontdata::TFontState Font(int glyphs, int glyphHeight, int cell)
{
    fontdata::TFontState font;
    font.Chars.resize(static_cast<std::size_t>(glyphs));
    font.FontHeader.GlyphHeight = static_cast<std::uint8_t>(glyphHeight);
    font.CellWidth = static_cast<std::uint8_t>(cell);
    font.CellHeight = static_cast<std::uint8_t>(cell);
    return font;
}

void TheFieldsBecomeTheRequest()
{
    test::TScriptedDialogs dialogs;
    TImportGlyphsDialog dialog(dialogs);
    const fontdata::TFontState font = Font(256, 12, 16);

    Case = "a range typed as a character and as a code point";
    std::optional<TFontImportRequest> request = AskWith(dialog, font, [](HWND d) {
        CHECK(Text(d, TControl::PixelHeightEdit) == "12"); // the font's glyph height
        CHECK(Checked(d, TControl::FontBaselineBox));
        CHECK(!IsWindowEnabled(GetDlgItem(d, TControl::BaselineEdit)));
        CHECK(Checked(d, TControl::RangeButton));
        Type(d, TControl::FontFileEdit, "C:\\\xD1\x88\xD1\x80\xD0\xB8\xD1\x84\xD1\x82\\a.ttf");
        Type(d, TControl::PixelHeightEdit, "14");
        Type(d, TControl::FirstGlyphEdit, "192");
        Type(d, TControl::FirstCharEdit, "\xD0\x90"); // Cyrillic A
        Type(d, TControl::LastCharEdit, "U+044F");
        Click(d, IDOK);
    });
    // CHECK returns its condition, so the fields are read only when a request came back.
    if (CHECK(request)) {
        CHECK(request->FontFileName == "C:\\\xD1\x88\xD1\x80\xD0\xB8\xD1\x84\xD1\x82\\a.ttf");
        CHECK(request->PixelHeight == 14);
        CHECK(!request->Baseline);
        CHECK(request->Mapping == TImportMapping::Range);
        CHECK(request->FirstGlyph == 192);
        CHECK(request->FirstChar == U'\u0410');
        CHECK(request->LastChar == U'\u044F');
    }

    Case = "a baseline of one's own, the table chosen through its file dialog";
    // Answered before the Browse click, so the scripted file dialog has the path when the dialog
    // asks for one.
    dialogs.Answer("C:\\tables\\game.tbl");
    request = AskWith(dialog, font, [&dialogs](HWND d) {
        CHECK(Text(d, TControl::FontFileEdit) ==
              "C:\\\xD1\x88\xD1\x80\xD0\xB8\xD1\x84\xD1\x82\\a.ttf");
        Click(d, TControl::FontBaselineBox);
        CHECK(IsWindowEnabled(GetDlgItem(d, TControl::BaselineEdit)));
        Type(d, TControl::BaselineEdit, "11");
        Click(d, TControl::BrowseTableButton);
        CHECK(dialogs.FileDialogsShown.back().first == "OpenImportTableDialog");
        // Picking a table file also selects the table mapping.
        CHECK(Checked(d, TControl::TableButton) && !Checked(d, TControl::RangeButton));
        Click(d, IDOK);
    });
    if (CHECK(request)) {
        CHECK(request->Baseline == 11);
        CHECK(request->Mapping == TImportMapping::Table);
        CHECK(request->TableFileName == "C:\\tables\\game.tbl");
    }

    // The same dialog object keeps its fields between Ask calls, as the checks below show.
    Case = "the answers kept, then the code page layout";
    request = AskWith(dialog, font, [](HWND d) {
        CHECK(Checked(d, TControl::TableButton));
        CHECK(Text(d, TControl::TableFileEdit) == "C:\\tables\\game.tbl");
        CHECK(Text(d, TControl::BaselineEdit) == "11");
        CHECK(Text(d, TControl::FirstGlyphEdit) == "192");
        Click(d, TControl::Cp1252Button);
        Click(d, IDOK);
    });
    CHECK(request && request->Mapping == TImportMapping::Cp1252);
    CHECK(dialogs.Messages.empty());
}

void WrongFieldsAreToldOrKeptInRange()
{
    test::TScriptedDialogs dialogs;
    TImportGlyphsDialog dialog(dialogs);

    Case = "a character that is none";
    bool stayedOpen = false;
    std::optional<TFontImportRequest> request =
        AskWith(dialog, Font(256, 12, 16), [&stayedOpen](HWND d) {
            // OK with an unreadable character shows ImportCharacterMessage and keeps the dialog
            // open, so visibility is read right after the click.
            Type(d, TControl::LastCharEdit, "U+XYZ");
            Click(d, IDOK);
            stayedOpen = IsWindowVisible(d) != FALSE;
            Type(d, TControl::FirstCharEdit, "B");
            // Cancel gives no request, yet the typed fields stay for the next Ask.
            Click(d, IDCANCEL);
        });
    CHECK(!request);
    CHECK(stayedOpen);
    CHECK(dialogs.Messages.size() == 1 && dialogs.Messages[0] == ImportCharacterMessage);

    Case = "numbers beyond the font's limits";
    // Out-of-range numbers are clamped rather than refused: baseline to 8, first glyph to 99 (the
    // last of 100 glyphs), pixel height to MaxImportPixelHeight.
    request = AskWith(dialog, Font(100, 8, 8), [](HWND d) {
        CHECK(Text(d, TControl::FirstCharEdit) == "B"); // kept although cancelled
        CHECK(Text(d, TControl::LastCharEdit) == "U+XYZ");
        Type(d, TControl::LastCharEdit, "Z");
        Click(d, TControl::FontBaselineBox);
        Type(d, TControl::BaselineEdit, "99");
        Type(d, TControl::FirstGlyphEdit, "500");
        Type(d, TControl::PixelHeightEdit, "1000");
        Click(d, IDOK);
    });
    if (CHECK(request)) {
        CHECK(request->Baseline == 8);
        CHECK(request->FirstGlyph == 99);
        CHECK(request->PixelHeight == MaxImportPixelHeight);
        CHECK(request->FirstChar == U'B');
        CHECK(request->LastChar == U'Z');
    }
}

} // namespace
} // namespace glyphon

int main()
{
    // The exit status is 0 only if every check passed; an exception thrown from a test also counts
    // as a failure.
    return glyphon::test::RunChecks({
        glyphon::TheFieldsBecomeTheRequest,
        glyphon::WrongFieldsAreToldOrKeptInRange,
    });
}
