#include "glyphon/qt/import_glyphs_dialog.h"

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
    button = new QPushButton(QObject::tr("Browse..."), row);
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
    setWindowTitle(tr("Import Glyphs From Font"));
    auto* layout = new QVBoxLayout(this);

    auto* drawing = new QFormLayout;
    FFontFile = new QLineEdit(this);
    FFontFile->setObjectName("FontFileEdit");
    QPushButton* browseFont = nullptr;
    drawing->addRow(tr("&Font file:"), WithBrowse(FFontFile, browseFont, "BrowseFontButton", this));
    FPixelHeight = new QSpinBox(this);
    FPixelHeight->setObjectName("PixelHeightBox");
    FPixelHeight->setRange(1, MaxImportPixelHeight);
    FPixelHeight->setToolTip(tr("Rows from the font's ascender to its descender"));
    drawing->addRow(tr("&Pixel height:"), FPixelHeight);
    FFontBaseline = new QCheckBox(tr("At the font's &ascender"), this);
    FFontBaseline->setObjectName("FontBaselineBox");
    FFontBaseline->setChecked(true);
    FBaseline = new QSpinBox(this);
    FBaseline->setObjectName("BaselineBox");
    FBaseline->setRange(0, fontdata::MaxGlyphSize);
    FBaseline->setEnabled(false);
    auto* baselineRow = new QWidget(this);
    auto* baselineLayout = new QHBoxLayout(baselineRow);
    baselineLayout->setContentsMargins(0, 0, 0, 0);
    baselineLayout->addWidget(FFontBaseline);
    baselineLayout->addWidget(FBaseline);
    drawing->addRow(tr("&Baseline row:"), baselineRow);
    layout->addLayout(drawing);

    auto* mapping = new QGroupBox(tr("Characters"), this);
    auto* mappingLayout = new QFormLayout(mapping);
    FRange = new QRadioButton(tr("&Range of code points to glyphs from"), mapping);
    FRange->setObjectName("RangeButton");
    FRange->setChecked(true);
    FFirstGlyph = new QSpinBox(mapping);
    FFirstGlyph->setObjectName("FirstGlyphBox");
    FFirstGlyph->setRange(0, 65534);
    mappingLayout->addRow(FRange, FFirstGlyph);
    FFirstChar = new QLineEdit(QStringLiteral("U+0041"), mapping);
    FFirstChar->setObjectName("FirstCharEdit");
    FLastChar = new QLineEdit(QStringLiteral("U+005A"), mapping);
    FLastChar->setObjectName("LastCharEdit");
    auto* charsRow = new QWidget(mapping);
    auto* charsLayout = new QHBoxLayout(charsRow);
    charsLayout->setContentsMargins(0, 0, 0, 0);
    charsLayout->addWidget(FFirstChar);
    charsLayout->addWidget(FLastChar);
    mappingLayout->addRow(tr("First and last character:"), charsRow);
    FTable = new QRadioButton(tr("Every character of a &coding table"), mapping);
    FTable->setObjectName("TableButton");
    FTableFile = new QLineEdit(mapping);
    FTableFile->setObjectName("TableFileEdit");
    QPushButton* browseTable = nullptr;
    mappingLayout->addRow(FTable,
                          WithBrowse(FTableFile, browseTable, "BrowseTableButton", mapping));
    FCp1252 = new QRadioButton(tr("The &Windows-1252 layout (glyph n shows byte n)"), mapping);
    FCp1252->setObjectName("Cp1252Button");
    mappingLayout->addRow(FCp1252);
    layout->addWidget(mapping);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(browseFont, &QPushButton::clicked, this, [this] { BrowseFont(); });
    connect(browseTable, &QPushButton::clicked, this, [this] { BrowseTable(); });
    connect(FFontBaseline, &QCheckBox::toggled, FBaseline,
            [this](bool fromFont) { FBaseline->setEnabled(!fromFont); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<TFontImportRequest> TImportGlyphsDialog::Ask(const fontdata::TFontState& font)
{
    FPixelHeight->setValue(ImportRows(font));
    FBaseline->setMaximum(font.CellHeight);
    FFirstGlyph->setMaximum(std::max(0, static_cast<int>(font.Chars.size()) - 1));
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return Request();
}

std::optional<TFontImportRequest> TImportGlyphsDialog::Request()
{
    TFontImportRequest request;
    request.FontFileName = FFontFile->text().toStdString();
    request.PixelHeight = FPixelHeight->value();
    if (!FFontBaseline->isChecked()) {
        request.Baseline = FBaseline->value();
    }
    if (FTable->isChecked()) {
        request.Mapping = TImportMapping::Table;
        request.TableFileName = FTableFile->text().toStdString();
    } else if (FCp1252->isChecked()) {
        request.Mapping = TImportMapping::Cp1252;
    } else {
        request.Mapping = TImportMapping::Range;
        request.FirstGlyph = static_cast<std::size_t>(FFirstGlyph->value());
        const std::optional<char32_t> first = ParseCodePoint(FFirstChar->text().toStdString());
        const std::optional<char32_t> last = ParseCodePoint(FLastChar->text().toStdString());
        if (!first || !last) {
            FDialogs.ShowMessage("A character is one character or its code point in hexadecimal, "
                                 "such as U+00E9.");
            return std::nullopt;
        }
        request.FirstChar = *first;
        request.LastChar = *last;
    }
    return request;
}

void TImportGlyphsDialog::BrowseFont()
{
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
