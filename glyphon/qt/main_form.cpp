/*
 * Main editor window. It turns the core's action, menu and toolbar descriptions into QActions,
 * menus and tool buttons, places three image views and a status bar at fixed rectangles, and
 * routes mouse, key and close events to the editor. The editor receives the form itself in the
 * constructor; DrawChars, DrawChar, DrawPalette, SetSaved, ShowPointer and HistoryChanged update
 * the window from the editor's state. Every editor call made from the UI goes through Run, which
 * shows a std::exception as a message instead of letting it leave the event handler. Actions are
 * created before the menus and toolbar because those look actions up by name.
 */
#include "glyphon/qt/main_form.h"

#include "glyphon/core/actions.h"
#include "glyphon/core/error_message.h"
#include "glyphon/core/font_import.h"
#include "glyphon/core/window_layout.h"
#include "glyphon/qt/action_icons.h"
#include "glyphon/qt/image_view.h"
#include "glyphon/qt/import_glyphs_dialog.h"
#include "glyphon/qt/preview_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QtMath>

#include <algorithm>
#include <optional>

namespace glyphon {

namespace {

Qt::Key QtKey(TKey key)
{
    switch (key) {
    // None has no Qt key and falls out of the switch to Key_unknown.
    case TKey::None:
        break;
    case TKey::B:
        return Qt::Key_B;
    case TKey::C:
        return Qt::Key_C;
    case TKey::I:
        return Qt::Key_I;
    case TKey::L:
        return Qt::Key_L;
    case TKey::N:
        return Qt::Key_N;
    case TKey::O:
        return Qt::Key_O;
    case TKey::P:
        return Qt::Key_P;
    case TKey::S:
        return Qt::Key_S;
    case TKey::V:
        return Qt::Key_V;
    case TKey::W:
        return Qt::Key_W;
    case TKey::X:
        return Qt::Key_X;
    case TKey::Y:
        return Qt::Key_Y;
    case TKey::Z:
        return Qt::Key_Z;
    case TKey::Insert:
        return Qt::Key_Insert;
    case TKey::F1:
        return Qt::Key_F1;
    case TKey::F2:
        return Qt::Key_F2;
    case TKey::F3:
        return Qt::Key_F3;
    case TKey::F4:
        return Qt::Key_F4;
    case TKey::F5:
        return Qt::Key_F5;
    case TKey::F6:
        return Qt::Key_F6;
    }
    return Qt::Key_unknown;
}

QKeySequence QtShortcut(const TShortcut& shortcut)
{
    // Only Ctrl and Shift can appear in a shortcut; Alt is never set here.
    Qt::KeyboardModifiers keys;
    keys.setFlag(Qt::ControlModifier, shortcut.Ctrl);
    keys.setFlag(Qt::ShiftModifier, shortcut.Shift);
    return QKeySequence(QKeyCombination(keys, QtKey(shortcut.Key)));
}

QRect QtRect(const TRect& rect)
{
    return QRect(rect.Left, rect.Top, rect.Width, rect.Height);
}

// Only the left, right and middle buttons reach the editor; any other button gives nothing, and
// the callers then drop the event.
std::optional<TMouseButton> ButtonOf(const QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

TShiftState ShiftOf(const QMouseEvent* event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
    // buttons() is the state after the event, so on a release the released button is already
    // cleared; the glyph view's release handler relies on this.
    const Qt::MouseButtons buttons = event->buttons();
    TShiftState shift;
    shift.Shift = keys.testFlag(Qt::ShiftModifier);
    shift.Ctrl = keys.testFlag(Qt::ControlModifier);
    shift.Alt = keys.testFlag(Qt::AltModifier);
    shift.Left = buttons.testFlag(Qt::LeftButton);
    shift.Right = buttons.testFlag(Qt::RightButton);
    shift.Middle = buttons.testFlag(Qt::MiddleButton);
    return shift;
}

// The pixel under the pointer; floor, so that points left of or above the view are negative.
QPoint PixelOf(const QMouseEvent* event)
{
    // For example, x = -0.5 floors to -1, where truncation would give 0 and land on the view's
    // first column.
    return QPoint(qFloor(event->position().x()), qFloor(event->position().y()));
}

} // namespace

TMainForm::TMainForm(IDialogs& dialogs, const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent)
    , FDialogs(dialogs)
    , FEditor(dialogs, *this, &FPngCodec)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(AppTitle));
    // A fixed single border: system menu and minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Arrow keys reach the window whatever was clicked: no child takes the focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    // Actions come first because menus and toolbar find them by name. The views must exist before
    // ConnectMouse sets their callbacks.
    CreateActions();
    CreateMenus();
    CreateControls(client);
    ConnectMouse();
    // With SetFixedSize the window takes the fixed client size plus the menu bar, so adjustSize
    // yields the final size before centring.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* desktop = screen()) {
        // rect() is in the window's own coordinates, so subtracting its centre from the screen's
        // available centre puts the window in the middle.
        move(desktop->availableGeometry().center() - rect().center());
    }

    // The editor starts with the command-line arguments only after all controls exist.
    // HistoryChanged then sets each conditional action's enabled state.
    FEditor.Start(arguments);
    HistoryChanged();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateActions()
{
    for (const TActionDescription& description : ActionDescriptions()) {
        auto* action = new QAction(QString::fromUtf8(description.Caption), this);
        action->setObjectName(QString::fromUtf8(description.Name));
        action->setToolTip(QString::fromStdString(TipText(description.Hint)));
        QList<QKeySequence> shortcuts;
        // Up to two shortcuts per action; a key of None marks an unused slot.
        for (const TShortcut& shortcut : {description.Shortcut, description.SecondShortcut}) {
            if (shortcut.Key != TKey::None) {
                shortcuts << QtShortcut(shortcut);
            }
        }
        action->setShortcuts(shortcuts);
        // A negative icon index means the action has no icon.
        if (description.Icon >= 0) {
            action->setIcon(ActionIcon(description.Icon));
        }
        // Command points to an editor member function; each trigger calls it on FEditor through
        // Run.
        if (const auto command = description.Command) {
            connect(action, &QAction::triggered, this,
                    [this, command] { Run([this, command] { (FEditor.*command)(); }); });
        }
        switch (description.WindowCommand) {
        case TWindowCommand::None:
            break;
        case TWindowCommand::Close:
            connect(action, &QAction::triggered, this, &QWidget::close);
            break;
        case TWindowCommand::ShowPreview:
            connect(action, &QAction::triggered, this, [this] { Run([this] { ShowPreview(); }); });
            break;
        case TWindowCommand::ImportGlyphs:
            connect(action, &QAction::triggered, this, [this] { Run([this] { ImportGlyphs(); }); });
            break;
        }
        // This sets the starting enabled state; HistoryChanged refreshes it later, but only for
        // actions that have an EnabledWhen.
        action->setEnabled(ActionEnabled(description, FEditor));
        action->setVisible(description.Visible);
    }
}

void TMainForm::PlaceBeside(QWidget& window) const
{
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    const QRect main = frameGeometry();
    // Its frame is not there before it shows; it will be as wide as this window's own.
    const QSize frame = main.size() - geometry().size();
    // For example, a 300x400 preview with a main-window frame of 8x30 is placed as 308x430.
    const QSize size = window.size() + frame;
    const TRect placed =
        glyphon::PlaceBeside({main.x(), main.y(), main.width(), main.height()}, size.width(),
                             size.height(), window.minimumSizeHint().height() + frame.height(),
                             {room.x(), room.y(), room.width(), room.height()});
    // Only the height changes. The frame is subtracted again because resize sets the size inside
    // the frame, while move below places the frame's top-left.
    window.resize(window.width(), placed.Height - frame.height());
    window.move(placed.Left, placed.Top);
}

void TMainForm::ShowPreview()
{
    // The preview is created once, owned by this window, and placed only when first shown; later
    // calls just bring it forward.
    if (FPreview == nullptr) {
        FPreview = new TPreviewForm(
            FEditor, FDialogs, [this](const std::function<void()>& handler) { Run(handler); },
            this);
        PlaceBeside(*FPreview);
    }
    FPreview->show();
    FPreview->raise();
    FPreview->activateWindow();
}

void TMainForm::ImportGlyphs()
{
    // The dialog is created once and kept, so its fields and file dialogs keep their values
    // between imports.
    if (FImportDialog == nullptr) {
        FImportDialog = new TImportGlyphsDialog(FDialogs, this);
    }
    if (const std::optional<TFontImportRequest> request =
            FImportDialog->Ask(FEditor.State().Font)) {
        const TImportOutcome outcome = ImportGlyphsFromFont(FEditor, *request);
        // A message appears only when the outcome reports characters that were left out; a
        // complete import stays silent.
        if (outcome.LeftOut) {
            FDialogs.ShowMessage(outcome.Text);
        }
    }
}

QAction* TMainForm::Action(const QString& name) const
{
    // Only direct children are searched, which is where CreateActions put every action; an unknown
    // name gives nullptr.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TMainForm::CreateMenus()
{
    for (const TMenuDescription& description : MenuDescriptions()) {
        const QString title = QString::fromUtf8(description.Title);
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(QString::fromUtf8(description.Name));
        // The titles mark no access letter, yet Alt with a title's first letter opens that menu,
        // as users of a menu bar expect; the titles' first letters differ.
        auto* opener =
            new QShortcut(QKeySequence(Qt::ALT | QKeySequence(title.left(1))[0].key()), this);
        connect(opener, &QShortcut::activated, this,
                [this, menu] { menuBar()->setActiveAction(menu->menuAction()); });
        for (const char* item : description.Items) {
            // Separator is compared by pointer, so only that constant marks a separator, not a
            // string with equal text.
            if (item == Separator) {
                menu->addSeparator();
            } else {
                menu->addAction(Action(QString::fromUtf8(item)));
            }
        }
    }
}

void TMainForm::CreateControls(QWidget* client)
{
    FToolBar = new QToolBar(client);
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FToolBar->setGeometry(QtRect(ToolBarRect));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->layout()->setContentsMargins(0, 2, 0, 2);
    FToolBar->layout()->setSpacing(0);
    for (const char* item : ToolBarItems()) {
        if (item == Separator) {
            FToolBar->addSeparator();
            continue;
        }
        QAction* action = Action(QString::fromUtf8(item));
        FToolBar->addAction(action);
        if (QWidget* button = FToolBar->widgetForAction(action)) {
            // The fixed size keeps each button at ToolButtonSize, and NoFocus leaves the keyboard
            // with the window for the arrow keys.
            button->setFixedSize(ToolButtonSize, ToolButtonSize);
            button->setFocusPolicy(Qt::NoFocus);
        }
    }

    FCharsImage = new TImageView(client);
    FCharsImage->setObjectName(QStringLiteral("CharsImage"));
    FCharsImage->setGeometry(QtRect(SheetViewRect));

    FPaletteImage = new TImageView(client);
    FPaletteImage->setObjectName(QStringLiteral("PaletteImage"));
    FPaletteImage->setGeometry(QtRect(PaletteViewRect));

    FCharImage = new TImageView(client);
    FCharImage->setObjectName(QStringLiteral("CharImage"));
    FCharImage->setGeometry(QtRect(GlyphViewRect));
    // Mouse tracking delivers moves with no button held, so CharMouseMove also sees the pointer
    // while it hovers.
    FCharImage->setMouseTracking(true);

    auto* statusBar = new QWidget(client);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setGeometry(QtRect(StatusBarRect));
    int left = 0;
    // Panels run left to right, each starting where the previous one ended. With widths 50 and 80,
    // the second panel starts at x 50 and the third at 130.
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        auto* panel = new QLabel(statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setGeometry(left, 0, StatusPanelWidths[i], StatusBarRect.Height);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        left += StatusPanelWidths[i];
        FPanels[i] = panel;
    }
}

void TMainForm::ConnectMouse()
{
    FCharsImage->OnMouseDown = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(event);
        if (const auto button = ButtonOf(event)) {
            // The reference capture is sound because Run calls the handler at once, while button
            // and p are still in scope.
            Run([&] { FEditor.SheetMouseDown(*button, p.x(), p.y()); });
        }
    };
    FPaletteImage->OnMouseDown = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(event);
        if (const auto button = ButtonOf(event)) {
            Run([&] { FEditor.PaletteMouseDown(*button, p.y()); });
        }
    };
    FPaletteImage->OnDoubleClick = [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton) {
            Run([this] { FEditor.PaletteDoubleClick(); });
        }
    };
    FCharImage->OnMouseDown = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(event);
        if (const auto button = ButtonOf(event)) {
            // This records that the press began in this view, which lets later moves keep their
            // held buttons.
            FGlyphDrag = true;
            Run([&] { FEditor.CharMouseDown(*button, ShiftOf(event), p.x(), p.y()); });
        }
    };
    FCharImage->OnMouseMove = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(event);
        TShiftState shift = ShiftOf(event);
        // Only a press in the view paints. A button held since a press elsewhere, such as the
        // double click on a file that closed a file dialog lying over the view, would otherwise
        // paint into the font just opened as the pointer moves before the release.
        if (!FGlyphDrag) {
            shift.Left = false;
            shift.Right = false;
            shift.Middle = false;
        }
        Run([&] { FEditor.CharMouseMove(shift, p.x(), p.y()); });
    };
    FCharImage->OnMouseUp = [this](QMouseEvent* event) {
        const TShiftState shift = ShiftOf(event);
        // The drag ends only when no button is left held, because buttons() already excludes the
        // one just released.
        if (!shift.Left && !shift.Right && !shift.Middle) {
            FGlyphDrag = false;
        }
        Run([&] { FEditor.CharMouseUp(shift); });
    };
}

QString TMainForm::PanelText(int panel) const
{
    // at() throws for a panel index outside the array.
    return FPanels.at(static_cast<std::size_t>(panel))->text();
}

void TMainForm::Run(const std::function<void()>& handler)
{
    // A std::exception becomes a message box; exceptions of other types are not caught here.
    try {
        handler();
    } catch (const std::exception& error) {
        FDialogs.ShowMessage(ErrorMessage(error));
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    static const std::pair<int, TArrowKey> Keys[] = {{Qt::Key_Left, TArrowKey::Left},
                                                     {Qt::Key_Up, TArrowKey::Up},
                                                     {Qt::Key_Right, TArrowKey::Right},
                                                     {Qt::Key_Down, TArrowKey::Down}};
    for (const auto& [code, key] : Keys) {
        if (event->key() == code) {
            // The init-capture copies the key; a structured binding cannot be captured by name
            // before C++20.
            Run([this, key = key] { FEditor.KeyDown(key); });
        }
    }
    // The keys are not consumed: the event goes on as if the window had not looked at it.
    QMainWindow::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    // If ConfirmSave throws, mayClose stays false, so the window stays open after the error
    // message.
    Run([&] { mayClose = FEditor.ConfirmSave(); });
    if (mayClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainForm::DrawChars()
{
    const TEditorState& state = FEditor.State();
    const fontdata::TFontState& font = state.Font;
    RenderSheetView(state.CharsDIB,
                    OutlinedCell(font.CurrentChar, static_cast<int>(font.Chars.size())),
                    FSheetPicture);
    FCharsImage->SetImage(FSheetPicture);
    // The status panels change only when StatusTextsFor gives texts; otherwise they keep their
    // last text.
    if (const std::optional<TStatusTexts> texts = StatusTextsFor(font)) {
        FPanels[0]->setText(QString::fromStdU16String(texts->Char));
        FPanels[1]->setText(QString::fromStdString(texts->Hex));
        FPanels[2]->setText(QString::fromStdString(texts->Decimal));
        FPanels[3]->setText(QString::fromStdString(texts->Info));
    }
    // Every glyph change, load and palette change redraws the sheet: the preview follows.
    if (FPreview != nullptr) {
        FPreview->Refresh();
    }
}

void TMainForm::DrawChar()
{
    const TEditorState& state = FEditor.State();
    const fontdata::TFontState& font = state.Font;
    // With the current char out of range, the glyph view keeps its last picture.
    if (font.CurrentChar >= font.Chars.size()) {
        return;
    }
    RenderGlyphView(state.CharDIB, font.Chars[font.CurrentChar].Width, FGlyphPicture);
    FCharImage->SetImage(FGlyphPicture);
}

void TMainForm::DrawPalette()
{
    const TEditorState& state = FEditor.State();
    RenderPaletteStrip(state.FontPalette, state.SelectedColour, FPalettePicture);
    FPaletteImage->SetImage(FPalettePicture);
}

// The saved flag is not read; the title comes entirely from the editor's caption.
void TMainForm::SetSaved(bool)
{
    // Qt reads "[*]" in a title as the place of its own modified mark; doubled, it shows as it
    // is. The whole caption is escaped, since the brackets around the name can make one too.
    QString title = QString::fromStdString(FEditor.Caption());
    // For example, a caption "a[*]b" becomes "a[*][*]b", which Qt shows as "a[*]b".
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title);
}

void TMainForm::ShowPointer(const std::string& text)
{
    // Panel 4 holds the pointer text; DrawChars fills panels 0 to 3.
    FPanels[4]->setText(QString::fromStdString(text));
}

void TMainForm::HistoryChanged()
{
    for (const TActionDescription& description : ActionDescriptions()) {
        // Only actions with an EnabledWhen condition are updated; the rest keep the state set when
        // they were created.
        if (description.EnabledWhen != nullptr) {
            Action(QString::fromUtf8(description.Name))
                ->setEnabled(ActionEnabled(description, FEditor));
        }
    }
}

} // namespace glyphon
