/*
 * Lays typed text out in the editor's font through TTextPreview and paints it in a zoomed,
 * scrollable TPreviewView. Refresh is the hub: text edits, zoom changes, showing the window and
 * loading or clearing a coding table all call it, and each time it reads the editor's current
 * state afresh. TPreviewView keeps its own copy of the layout but only pointers to the glyphs and
 * palette, so Show must run again before those go away. Painting renders only the picture pixels
 * under the exposed rectangle, then draws each visible line's text to the right of the picture.
 */
#include "glyphon/qt/preview_form.h"

#include "glyphon/qt/qt_dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <cstring>

namespace glyphon {

namespace {

// Pixels holds Width 32-bit values per row with rows back to back; each row is copied to its own
// scan line start.
QImage ToQImage(const TRgbImage& image)
{
    QImage out(image.Width, image.Height, QImage::Format_RGB32);
    const auto rowBytes = static_cast<std::size_t>(image.Width) * sizeof(std::uint32_t);
    for (int y = 0; y < image.Height; ++y) {
        std::memcpy(out.scanLine(y),
                    image.Pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width),
                    rowBytes);
    }
    return out;
}

} // namespace

TPreviewView::TPreviewView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewView"));
}

void TPreviewView::Show(const TPreviewLayout& layout, int zoom, const fontdata::TChars& chars,
                        const fontdata::TFontPalette& palette)
{
    FLayout = layout;
    FZoom = zoom;
    FChars = &chars;
    FPalette = &palette;
    // Computed in 64 bits so a tall picture times a large zoom cannot overflow int before being
    // clamped to QWIDGETSIZE_MAX; the height is at least one text line, so an empty layout still
    // has room for its text.
    const auto height = std::int64_t{PreviewPictureHeight(FLayout)} * FZoom;
    setFixedSize(static_cast<int>(std::min<std::int64_t>(
                     std::int64_t{TextLeft()} + PreviewWidthsRoom, QWIDGETSIZE_MAX)),
                 static_cast<int>(std::min<std::int64_t>(
                     std::max<std::int64_t>(height, fontMetrics().height()), QWIDGETSIZE_MAX)));
    update();
}

int TPreviewView::TextLeft() const
{
    // Clamped so that TextLeft() + PreviewWidthsRoom, used as the width in Show, never exceeds
    // QWIDGETSIZE_MAX.
    return static_cast<int>(std::min<std::int64_t>(
        std::int64_t{PreviewPictureWidth(FLayout)} * FZoom + PreviewWidthsGap,
        QWIDGETSIZE_MAX - PreviewWidthsRoom));
}

QString TPreviewView::LineText(int line) const
{
    return QString::fromStdString(PreviewLineText(FLayout, line));
}

void TPreviewView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (FChars != nullptr && FPalette != nullptr && !exposed.isEmpty()) {
        // The picture's pixels under the part to paint, and only those.
        const int left = std::max(0, exposed.left()) / FZoom;
        const int top = std::max(0, exposed.top()) / FZoom;
        const int right = std::min(exposed.right() / FZoom + 1, PreviewPictureWidth(FLayout));
        const int bottom = std::min(exposed.bottom() / FZoom + 1, PreviewPictureHeight(FLayout));
        if (right > left && bottom > top) {
            const QImage part = ToQImage(RenderPreviewPart(FLayout, *FChars, *FPalette, left, top,
                                                           right - left, bottom - top));
            // Glyph pixels grow into blocks: no smoothing.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(
                QRect(left * FZoom, top * FZoom, part.width() * FZoom, part.height() * FZoom),
                part);
        }
    }
    const int lineHeight = FLayout.LineHeight * FZoom;
    const int boxHeight = std::max(lineHeight, fontMetrics().height());
    const int pitch = (FLayout.LineHeight + PreviewLineGap) * FZoom;
    const auto lineCount = static_cast<int>(FLayout.Lines.size());
    // The widths of the lines in view.
    const int first = pitch > 0 ? std::max(0, (exposed.top() - boxHeight) / pitch) : 0;
    for (int l = first; l < lineCount; ++l) {
        const int lineTop = PreviewLineTop(FLayout, l) * FZoom;
        // Lines run downward in order, so the first line below the exposed area ends the loop.
        if (lineTop > exposed.bottom()) {
            break;
        }
        const QRect box(TextLeft(), lineTop, PreviewWidthsRoom, boxHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, LineText(l));
    }
}

TPreviewForm::TPreviewForm(const TEditor& editor, IDialogs& dialogs, TRunner run, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FEditor(editor)
    , FDialogs(dialogs)
    , FRun(std::move(run))
{
    OpenTableDialog = PreviewTableDialog();

    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QString::fromUtf8(PreviewCaption));
    resize(PreviewWindowWidth, PreviewWindowHeight);

    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("PreviewText"));
    FText->setPlaceholderText(QString::fromUtf8(PreviewTextHint));
    FText->setFixedHeight(PreviewTextBoxHeight);

    FZoom = new QSpinBox(this);
    FZoom->setObjectName(QStringLiteral("PreviewZoom"));
    FZoom->setRange(PreviewMinZoom, PreviewMaxZoom);
    FZoom->setValue(PreviewDefaultZoom);
    FZoom->setSuffix(QString::fromUtf8(PreviewZoomSuffix));
    auto* zoomLabel = new QLabel(QString::fromUtf8(PreviewZoomCaption), this);
    zoomLabel->setBuddy(FZoom);

    FLoadTable = new QPushButton(QString::fromUtf8(PreviewLoadTableCaption), this);
    FLoadTable->setObjectName(QStringLiteral("PreviewLoadTable"));
    FClearTable = new QPushButton(QString::fromUtf8(PreviewNoTableCaption), this);
    FClearTable->setObjectName(QStringLiteral("PreviewClearTable"));
    FTableLabel = new QLabel(this);
    FTableLabel->setObjectName(QStringLiteral("PreviewTableName"));

    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    FView = new TPreviewView;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PreviewScroll"));
    scroll->setWidget(FView);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("PreviewStatus"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(zoomLabel);
    controls->addWidget(FZoom);
    controls->addSpacing(12);
    controls->addWidget(FLoadTable);
    controls->addWidget(FClearTable);
    controls->addWidget(FTableLabel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    layout->addLayout(controls);
    layout->addWidget(scroll, 1);
    layout->addWidget(FStatus);

    // Every keystroke and zoom step lays the whole text out again.
    connect(FText, &QPlainTextEdit::textChanged, this, [this] { Refresh(); });
    connect(FZoom, &QSpinBox::valueChanged, this, [this] { Refresh(); });
    connect(FLoadTable, &QPushButton::clicked, this, [this] {
        // The keyboard comes back here after the file dialog and any message about the table,
        // also where the system would give it to the main window.
        const TKeepActiveWindow keepActive(this);
        // The load goes through the main window's runner, so an unreadable table shows its message
        // instead of leaving the slot with an exception.
        FRun([this] { LoadTable(); });
    });
    connect(FClearTable, &QPushButton::clicked, this, [this] { ClearTable(); });
    // Sets the table label and the clear button's state before the window is first shown.
    ShowTableName();
}

void TPreviewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refresh does nothing while the window is hidden, so the picture is first built here.
    Refresh();
}

void TPreviewForm::closeEvent(QCloseEvent* event)
{
    // The keyboard goes back to the main window, also where no window manager hands it over.
    if (QApplication::activeWindow() == this && parentWidget() != nullptr) {
        parentWidget()->activateWindow();
    }
    QWidget::closeEvent(event);
}

void TPreviewForm::Refresh()
{
    // While the window is hidden, no layout is done; showEvent catches up when it appears.
    if (!isVisible()) {
        return;
    }
    const TEditorState& state = FEditor.State();
    // The view keeps pointers into the editor's state, so they stay valid only until the font or
    // palette changes; the next Refresh hands it fresh ones.
    FPreview.Layout(FText->toPlainText().toStdU16String(), state.Font, FLayout);
    FView->Show(FLayout, FZoom->value(), state.Font.Chars, state.FontPalette);
    FStatus->setText(QString::fromStdString(PreviewStatusText(FLayout, state.Font)));
}

void TPreviewForm::LoadTable()
{
    // A cancelled dialog changes nothing. If loading throws, the label and picture are not updated
    // and the runner shows the error.
    if (FDialogs.Execute(OpenTableDialog)) {
        FPreview.LoadTable(OpenTableDialog.FileName);
        ShowTableName();
        Refresh();
        // The text is what one goes on with once the table is in.
        FText->setFocus();
    }
}

void TPreviewForm::ClearTable()
{
    FPreview.ClearTable();
    ShowTableName();
    Refresh();
}

void TPreviewForm::ShowTableName()
{
    FTableLabel->setText(QString::fromStdString(PreviewTableText(FPreview)));
    // Clearing only makes sense when a table file is loaded.
    FClearTable->setEnabled(!FPreview.TableFileName().empty());
}

} // namespace glyphon
