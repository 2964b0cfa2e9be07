#include "glyphon/qt/qt_dialogs.h"

#include "fontdata/errors.h"
#include "glyphon/core/view_render.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>

namespace glyphon {

namespace {

const QString BmpMimeType = QStringLiteral("image/bmp");

QString Title()
{
    return QString::fromUtf8(AppTitle);
}

QByteArray ToQByteArray(const common::TByteArray& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

common::TByteArray FromQByteArray(const QByteArray& bytes)
{
    return common::TByteArray(bytes.begin(), bytes.end());
}

} // namespace

TKeepActiveWindow::TKeepActiveWindow(QWidget* parent)
    : FWindow(QApplication::activeWindow())
{
    if (FWindow == nullptr && parent != nullptr) {
        FWindow = parent->window();
    }
}

TKeepActiveWindow::~TKeepActiveWindow()
{
    if (FWindow != nullptr && FWindow->isVisible()) {
        FWindow->activateWindow();
    }
}

QStringList QtNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

QString SuffixForFilter(const TFileDialog& dialog, int filterIndex)
{
    const QStringList parts = QString::fromStdString(dialog.Filter).split(QLatin1Char('|'));
    const qsizetype patternPart = 2 * static_cast<qsizetype>(filterIndex - 1) + 1;
    if (filterIndex > 1 && patternPart < parts.size()) {
        const QString& patterns = parts[patternPart];
        if (patterns.startsWith(QLatin1String("*.")) && patterns.count(QLatin1Char('*')) == 1 &&
            !patterns.contains(QLatin1Char(';')) && !patterns.contains(QLatin1Char('?'))) {
            return patterns.mid(2);
        }
    }
    return QString::fromStdString(dialog.DefaultExt);
}

bool TQtDialogs::Execute(TFileDialog& dialog)
{
    const TKeepActiveWindow keepActive(FParent);
    QFileDialog box(FParent, Title());
    const bool save = dialog.Kind == TFileDialog::TKind::Save;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(dialog.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The command asks about the name it finally writes; the dialog would ask about another.
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    box.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = QtNameFilters(dialog.Filter);
    box.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()) {
        box.selectNameFilter(filters[dialog.FilterIndex - 1]);
    }
    box.setDefaultSuffix(SuffixForFilter(dialog, dialog.FilterIndex));
    // The dialog names a filter by its whole text or, as the details are hidden, by the
    // description alone; either gives its 1-based place, 0 for none.
    const auto filterIndex = [&](const QString& selected) {
        for (qsizetype i = 0; i < filters.size(); ++i) {
            const QString& whole = filters[i];
            if (selected == whole ||
                selected == whole.left(whole.lastIndexOf(QLatin1String(" (")))) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    };
    QObject::connect(&box, &QFileDialog::filterSelected, &box, [&](const QString& selected) {
        box.setDefaultSuffix(SuffixForFilter(dialog, filterIndex(selected)));
    });
    if (!dialog.FileName.empty()) {
        // A name relative to the working folder (a font given on the command line as
        // "fonts/a.fnt"): the dialog would read it relative to the folder it shows, and keep
        // the name alone.
        box.selectFile(QFileInfo(QString::fromStdString(dialog.FileName)).absoluteFilePath());
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.FileName = box.selectedFiles().constFirst().toStdString();
    dialog.FilterIndex = filterIndex(box.selectedNameFilter());
    if (dialog.FilterIndex < 1) {
        dialog.FilterIndex = 1;
    }
    return true;
}

std::optional<fontdata::TColor> TQtDialogs::ChooseColour(fontdata::TColor initial)
{
    const TKeepActiveWindow keepActive(FParent);
    const QColor start(fontdata::ColorRed(initial), fontdata::ColorGreen(initial),
                       fontdata::ColorBlue(initial));
    const QColor chosen = QColorDialog::getColor(start, FParent, Title());
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return fontdata::MakeColor(static_cast<std::uint8_t>(chosen.red()),
                               static_cast<std::uint8_t>(chosen.green()),
                               static_cast<std::uint8_t>(chosen.blue()));
}

fontdata::TSaveAnswer TQtDialogs::AskYesNoCancel(const std::string& text)
{
    const TKeepActiveWindow keepActive(FParent);
    QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, FParent);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return fontdata::TSaveAnswer::Yes;
    case QMessageBox::No:
        return fontdata::TSaveAnswer::No;
    default:
        return fontdata::TSaveAnswer::Cancel;
    }
}

bool TQtDialogs::AskYesNo(const std::string& text)
{
    const TKeepActiveWindow keepActive(FParent);
    QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, FParent);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TQtDialogs::ShowMessage(const std::string& text)
{
    const TKeepActiveWindow keepActive(FParent);
    QMessageBox box(QMessageBox::NoIcon, Title(), QString::fromStdString(text), QMessageBox::Ok,
                    FParent);
    box.exec();
}

void TQtDialogs::SetClipboardBitmap(const common::TByteArray& bmpFile)
{
    // Programs that read BMP data take the exact 8-bit picture; the others take the image.
    const QByteArray bytes = ToQByteArray(bmpFile);
    auto* data = new QMimeData;
    data->setData(BmpMimeType, bytes);
    data->setImageData(QImage::fromData(bytes, "BMP"));
    QGuiApplication::clipboard()->setMimeData(data);
}

common::TByteArray TQtDialogs::ClipboardBitmap()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) {
        return {};
    }
    if (data->hasFormat(BmpMimeType)) {
        return FromQByteArray(data->data(BmpMimeType));
    }
    QImage image;
    if (data->hasImage()) {
        image = qvariant_cast<QImage>(data->imageData());
    }
    // Picture data under a type Qt does not turn into an image by itself (another program's own
    // name for PNG, say): decoded by its content.
    bool offersPicture = data->hasImage();
    for (const QString& format : data->formats()) {
        if (!image.isNull()) {
            break;
        }
        if (format.startsWith(QLatin1String("image/"))) {
            offersPicture = true;
            image = QImage::fromData(data->data(format));
        }
    }
    if (image.isNull()) {
        // Only a clipboard without picture data is an empty picture. Data that claims to be a
        // picture and is none is refused: as an empty picture it would clear the glyph.
        if (offersPicture) {
            throw fontdata::EInvalidDib();
        }
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) {
        throw fontdata::EInvalidDib();
    }
    return FromQByteArray(bytes);
}

} // namespace glyphon
