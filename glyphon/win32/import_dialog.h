#pragma once

#include "glyphon/core/dialogs.h"
#include "glyphon/core/font_import.h"

#include <optional>
#include <windows.h>

namespace glyphon {

// Asks what Import Glyphs From Font does: the font file, the pixel height, the baseline and which
// characters go to which glyphs. It keeps its answers between uses, as the file dialogs do, also
// when the user cancels.
class TImportGlyphsDialog {
public:
    // The ids of the controls, for whoever drives the dialog from outside (tests, scripts).
    enum TControl : int {
        FontFileEdit = 101,
        BrowseFontButton,
        PixelHeightEdit,
        PixelHeightSpin,
        FontBaselineBox,
        BaselineEdit,
        BaselineSpin,
        RangeButton,
        FirstGlyphEdit,
        FirstGlyphSpin,
        FirstCharEdit,
        LastCharEdit,
        TableButton,
        TableFileEdit,
        BrowseTableButton,
        Cp1252Button,
    };

    // dialogs answers the file pickers and shows messages; it must outlive the dialog.
    explicit TImportGlyphsDialog(IDialogs& dialogs);

    // Sets the pixel height and the limits of baseline and first glyph for the font being edited,
    // shows the dialog modal to owner and gives the request when the user confirms it; nothing
    // when cancelled. A range whose first or last character is not one is told and the dialog
    // stays open.
    std::optional<TFontImportRequest> Ask(HWND owner, const fontdata::TFontState& font);

    // The answers as the dialog was left.
    const TImportFields& Fields() const { return FFields; }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls(HWND dialog);
    void Command(HWND dialog, int id);
    void ReadFields(HWND dialog);
    void BrowseFont(HWND dialog);
    void BrowseTable(HWND dialog);
    void Confirm(HWND dialog);

    IDialogs& FDialogs;
    TFileDialog FFontDialog = FontFileDialog();
    TFileDialog FTableDialog = ImportTableDialog();
    TImportFields FFields;
    int FMaxBaseline = fontdata::MaxGlyphSize;
    int FMaxFirstGlyph = ImportMaxFirstGlyph;
    std::optional<TFontImportRequest> FRequest;
};

} // namespace glyphon
