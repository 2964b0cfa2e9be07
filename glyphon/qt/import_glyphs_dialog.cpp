/*
 * Builds and runs the modal dialog that gathers the settings for importing glyphs from a font
 * file. The constructor lays out the font file, pixel height and baseline fields above a group
 * that chooses how characters map to glyphs, then connects the browse buttons, the baseline
 * checkbox and OK. Ask fits the spin box limits to the font being edited and runs the dialog. OK
 * goes through Confirm, which builds the request with Request and closes the dialog only when that
 * succeeds. The widgets live as long as the dialog, so entries persist between imports.
 */
#include "glyphon/qt/import_glyphs_dialog.h"

#include "glyphon/qt/qt_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace glyphon {

namespace {

// A line edit with a "Browse..." button beside it.
QWidget* WithBrowse(QLineEdit* edit, QPushButton*& button, const char* name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    // The button goes back through the reference so that the caller can connect its click once the
    // whole layout is built.
    button = new QPushButton(QString::fromUtf8(ImportBrowseCaption), row);
    button->setObjectName(name);
    layout->addWidget(button);
    return row;
}

} // namespace

TImportGlyphsDialog::TImportGlyphsDialog(IDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , FDialogs(dialogs)
{
    setObjectName("ImportGlyphsDialog");
    setWindowTitle(QString::fromUtf8(ImportCaption));
    auto* layout = new QVBoxLayout(this);

    auto* drawing = new QFormLayout;
    FFontFile = new QLineEdit(this);
    FFontFile->setObjectName("FontFileEdit");
    QPushButton* browseFont = nullptr;
    drawing->addRow(QString::fromUtf8(ImportFontFileCaption),
                    WithBrowse(FFontFile, browseFont, "BrowseFontButton", this));
    FPixelHeight = new QSpinBox(this);
    FPixelHeight->setObjectName("PixelHeightBox");
    FPixelHeight->setRange(1, MaxImportPixelHeight);
    FPixelHeight->setToolTip(QString::fromUtf8(ImportPixelHeightHint));
    drawing->addRow(QString::fromUtf8(ImportPixelHeightCaption), FPixelHeight);
    FFontBaseline = new QCheckBox(QString::fromUtf8(ImportFontBaselineCaption), this);
    FFontBaseline->setObjectName("FontBaselineBox");
    // The font's own baseline is the default, so the manual baseline box starts disabled; the
    // toggled connection below keeps the two in step.
    FFontBaseline->setChecked(true);
    FBaseline = new QSpinBox(this);
    FBaseline->setObjectName("BaselineBox");
    // This is a first bound only; Ask narrows the maximum to the edited font's cell height.
    FBaseline->setRange(0, fontdata::MaxGlyphSize);
    FBaseline->setEnabled(false);
    auto* baselineRow = new QWidget(this);
    auto* baselineLayout = new QHBoxLayout(baselineRow);
    baselineLayout->setContentsMargins(0, 0, 0, 0);
    baselineLayout->addWidget(FFontBaseline);
    baselineLayout->addWidget(FBaseline);
    drawing->addRow(QString::fromUtf8(ImportBaselineCaption), baselineRow);
    layout->addLayout(drawing);

    auto* mapping = new QGroupBox(QString::fromUtf8(ImportCharactersCaption), this);
    auto* mappingLayout = new QFormLayout(mapping);
    FRange = new QRadioButton(QString::fromUtf8(ImportRangeCaption), mapping);
    FRange->setObjectName("RangeButton");
    // Range is the default mapping. The three radio buttons share the group box as parent, so Qt
    // keeps only one of them checked.
    FRange->setChecked(true);
    FFirstGlyph = new QSpinBox(mapping);
    FFirstGlyph->setObjectName("FirstGlyphBox");
    FFirstGlyph->setRange(0, ImportMaxFirstGlyph);
    mappingLayout->addRow(FRange, FFirstGlyph);
    FFirstChar = new QLineEdit(QString::fromUtf8(ImportFirstCharDefault), mapping);
    FFirstChar->setObjectName("FirstCharEdit");
    FLastChar = new QLineEdit(QString::fromUtf8(ImportLastCharDefault), mapping);
    FLastChar->setObjectName("LastCharEdit");
    auto* charsRow = new QWidget(mapping);
    auto* charsLayout = new QHBoxLayout(charsRow);
    charsLayout->setContentsMargins(0, 0, 0, 0);
    charsLayout->addWidget(FFirstChar);
    charsLayout->addWidget(FLastChar);
    mappingLayout->addRow(QString::fromUtf8(ImportFirstLastCaption), charsRow);
    FTable = new QRadioButton(QString::fromUtf8(ImportTableCaption), mapping);
    FTable->setObjectName("TableButton");
    FTableFile = new QLineEdit(mapping);
    FTableFile->setObjectName("TableFileEdit");
    QPushButton* browseTable = nullptr;
    mappingLayout->addRow(FTable,
                          WithBrowse(FTableFile, browseTable, "BrowseTableButton", mapping));
    FCp1252 = new QRadioButton(QString::fromUtf8(ImportCp1252Caption), mapping);
    FCp1252->setObjectName("Cp1252Button");
    mappingLayout->addRow(FCp1252);
    layout->addWidget(mapping);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The browse buttons are connected only here, after WithBrowse has replaced the null pointers
    // declared above.
    connect(browseFont, &QPushButton::clicked, this, [this] { BrowseFont(); });
    connect(browseTable, &QPushButton::clicked, this, [this] { BrowseTable(); });
    connect(FFontBaseline, &QCheckBox::toggled, FBaseline,
            [this](bool fromFont) { FBaseline->setEnabled(!fromFont); });
    // OK does not accept directly: Confirm validates first, so a bad code point leaves the dialog
    // open with the user's entries.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<TFontImportRequest> TImportGlyphsDialog::Ask(const fontdata::TFontState& font)
{
    FPixelHeight->setValue(ImportRows(font));
    FBaseline->setMaximum(font.CellHeight);
    // The upper bound is the last glyph index. For example, 256 glyphs give 255, and an empty font
    // gives max(0, -1) = 0.
    FFirstGlyph->setMaximum(std::max(0, static_cast<int>(font.Chars.size()) - 1));
    const TKeepActiveWindow keepActive(parentWidget());
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Accepting required Confirm's Request to succeed with these same fields, so this call builds
    // the same request.
    return Request();
}

std::optional<TFontImportRequest> TImportGlyphsDialog::Request()
{
    TImportFields fields;
    fields.FontFileName = FFontFile->text().toStdString();
    fields.PixelHeight = FPixelHeight->value();
    fields.FontBaseline = FFontBaseline->isChecked();
    fields.Baseline = FBaseline->value();
    // Table takes precedence over Cp1252, and Range is the fallback when neither is checked.
    fields.Mapping = FTable->isChecked()    ? TImportMapping::Table
                     : FCp1252->isChecked() ? TImportMapping::Cp1252
                                            : TImportMapping::Range;
    fields.FirstGlyph = static_cast<std::size_t>(FFirstGlyph->value());
    fields.FirstChar = FFirstChar->text().toStdString();
    fields.LastChar = FLastChar->text().toStdString();
    fields.TableFileName = FTableFile->text().toStdString();
    std::optional<TFontImportRequest> request = ImportRequest(fields);
    if (!request) {
        // The user sees the message, and the empty result tells Confirm to keep the dialog open.
        FDialogs.ShowMessage(ImportCharacterMessage);
    }
    return request;
}

void TImportGlyphsDialog::BrowseFont()
{
    // The picker starts from the name typed in the edit. On cancel the edit keeps its text.
    FFontDialog.FileName = FFontFile->text().toStdString();
    if (FDialogs.Execute(FFontDialog)) {
        FFontFile->setText(QString::fromStdString(FFontDialog.FileName));
    }
}

void TImportGlyphsDialog::BrowseTable()
{
    FTableDialog.FileName = FTableFile->text().toStdString();
    if (FDialogs.Execute(FTableDialog)) {
        FTableFile->setText(QString::fromStdString(FTableDialog.FileName));
        // Choosing a table file also selects the Table mapping, the only mapping that uses the
        // file.
        FTable->setChecked(true);
    }
}

void TImportGlyphsDialog::Confirm()
{
    if (Request()) {
        accept();
    }
}

} // namespace glyphon
