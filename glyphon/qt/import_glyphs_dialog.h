#pragma once

#include "glyphon/core/dialogs.h"
#include "glyphon/core/font_import.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace glyphon {

// Asks what Import Glyphs From Font does: the font file, the pixel height, the baseline and which
// characters go to which glyphs. It keeps its answers between uses, as the file dialogs do.
class TImportGlyphsDialog final : public QDialog {
public:
    // dialogs answers the file pickers and shows messages; it must outlive the dialog.
    TImportGlyphsDialog(IDialogs& dialogs, QWidget* parent = nullptr);

    // Sets the pixel height and the glyph limit for the font being edited, shows the dialog and
    // gives the request when the user confirms it.
    std::optional<TFontImportRequest> Ask(const fontdata::TFontState& font);

    // The request the fields describe now; a message and nothing when a code point is not one.
    std::optional<TFontImportRequest> Request();

    QLineEdit* FontEdit() const { return FFontFile; }
    QSpinBox* PixelHeightBox() const { return FPixelHeight; }
    QCheckBox* FontBaselineBox() const { return FFontBaseline; }
    QSpinBox* BaselineBox() const { return FBaseline; }
    QRadioButton* RangeButton() const { return FRange; }
    QRadioButton* TableButton() const { return FTable; }
    QRadioButton* Cp1252Button() const { return FCp1252; }
    QSpinBox* FirstGlyphBox() const { return FFirstGlyph; }
    QLineEdit* FirstCharEdit() const { return FFirstChar; }
    QLineEdit* LastCharEdit() const { return FLastChar; }
    QLineEdit* TableEdit() const { return FTableFile; }

private:
    void BrowseFont();
    void BrowseTable();
    void Confirm();

    IDialogs& FDialogs;
    TFileDialog FFontDialog = FontFileDialog();
    TFileDialog FTableDialog = ImportTableDialog();
    QLineEdit* FFontFile = nullptr;
    QSpinBox* FPixelHeight = nullptr;
    QCheckBox* FFontBaseline = nullptr;
    QSpinBox* FBaseline = nullptr;
    QRadioButton* FRange = nullptr;
    QRadioButton* FTable = nullptr;
    QRadioButton* FCp1252 = nullptr;
    QSpinBox* FFirstGlyph = nullptr;
    QLineEdit* FFirstChar = nullptr;
    QLineEdit* FLastChar = nullptr;
    QLineEdit* FTableFile = nullptr;
};

} // namespace glyphon
