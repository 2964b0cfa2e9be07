/*
 * The main window, which builds its actions, menus, toolbar, image views and status panels and
 * ties them to a TEditor. Actions come from the ActionSpecs table; menus and the toolbar are
 * filled from lists of action names, looked up by object name, so CreateActions must run before
 * CreateMenus and CreateControls. Every action, mouse and key handler goes through Run, which
 * shows the message of any std::exception instead of letting it escape the event loop. DrawChars,
 * DrawChar, DrawPalette, SetSaved, ShowPointer and HistoryChanged read the editor's state and put
 * it into the views, panels, title and undo/redo actions.
 */
#include "glyphon/main_form.h"

#include "common/errors.h"
#include "glyphon/action_icons.h"
#include "glyphon/image_view.h"
#include "glyphon/preview_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QtMath>

#include <optional>

namespace glyphon {

namespace {

constexpr int ClientWidth = 550;
constexpr int ClientHeight = 307;
constexpr int ToolButtonSize = 25;
// The last width only moves left past the final panel; that panel itself is given whatever is left
// of the bar.
constexpr std::array<int, 5> PanelWidths = {20, 50, 50, 120, 50};

// One action of the window: its caption, hint, shortcut and icon index (-1: none), and the
// editor command it runs. An action without a command is shown disabled.
struct TActionSpec {
    // The QAction's object name, by which the menu and toolbar lists and Action() find it.
    const char* Name;
    const char* Caption;
    const char* Hint;
    // NoKey, the default combination, means no shortcut is set.
    QKeyCombination Shortcut;
    // Index passed to ActionIcon.
    int Icon;
    // Member of TEditor called on FEditor. A null member leaves the action disabled unless
    // CreateActions connects it itself.
    void (TEditor::*Command)();
};

constexpr QKeyCombination NoKey{};

// Actions whose command is the window's own (Exit, Preview Text) are listed without one here and
// connected by CreateActions.
const TActionSpec ActionSpecs[] = {
    {"FileNewAction", "&New...", "New", Qt::CTRL | Qt::Key_N, 0, nullptr},
    {"FileOpenAction", "&Open...", "Open", Qt::CTRL | Qt::Key_O, 5, &TEditor::FileOpen},
    {"FileSaveAction", "&Save", "Save", Qt::CTRL | Qt::Key_S, 4, &TEditor::FileSave},
    {"FileSaveAsAction", "Save &As...", "Save As", NoKey, -1, &TEditor::FileSaveAs},
    {"FileSaveTableAction", "Save ASCI Table...", "", NoKey, -1, &TEditor::FileSaveTable},
    {"FileExitAction", "E&xit", "", NoKey, -1, nullptr},
    {"EditUndoAction", "&Undo", "Undo", Qt::CTRL | Qt::Key_Z, 20, &TEditor::EditUndo},
    {"EditRedoAction", "&Redo", "Redo", Qt::CTRL | Qt::Key_Y, 21, &TEditor::EditRedo},
    {"EditCopyAction", "&Copy", "Copy", Qt::CTRL | Qt::Key_C, 14, &TEditor::EditCopy},
    {"EditPasteAction", "Pas&te", "Paste", Qt::CTRL | Qt::Key_V, 15, &TEditor::EditPaste},
    {"EditClearAction", "Cle&ar", "Clear", Qt::CTRL | Qt::Key_X, 3, &TEditor::EditClear},
    {"EditCopyToBitmapAction", "Copy To Bitmap", "Copy &To Bitmap", Qt::CTRL | Qt::Key_Insert, 19,
     &TEditor::EditCopyToBitmap},
    {"EditPasteFromBitmapAction", "Paste &From Bitmap", "Paste From Bitmap",
     Qt::SHIFT | Qt::Key_Insert, 18, &TEditor::EditPasteFromBitmap},
    {"EditSaveToBitmapAction", "Save To Bitmap...", "Save To &Bitmap", Qt::CTRL | Qt::Key_B, 7,
     &TEditor::EditSaveToBitmap},
    {"EditLoadFromBitmapAction", "Load From Bitmap...", "&Load From Bitmap", Qt::CTRL | Qt::Key_L,
     10, &TEditor::EditLoadFromBitmap},
    {"EditSaveAllToBitmap", "Save All To Bitmap...", "", NoKey, 7, &TEditor::EditSaveAllToBitmap},
    {"EditLoadAllFromBitmap", "Load All From Bitmap...", "", NoKey, 10,
     &TEditor::EditLoadAllFromBitmap},
    {"EditFlipHorisontalAction", "Flip &Horisontal", "Flip Horisontal", QKeyCombination(Qt::Key_F1),
     12, &TEditor::EditFlipHorisontal},
    {"EditFlipVerticalAction", "Flip &Vertical", "Flip Vertical", QKeyCombination(Qt::Key_F2), 11,
     &TEditor::EditFlipVertical},
    {"EditMoveUpAction", "Move &Up", "Move Up", QKeyCombination(Qt::Key_F3), 1,
     &TEditor::EditMoveUp},
    {"EditMoveDownAction", "Move &Down", "Move Down", QKeyCombination(Qt::Key_F4), 2,
     &TEditor::EditMoveDown},
    {"EditMoveLeftAction", "Move L&eft", "Move Left", QKeyCombination(Qt::Key_F5), 8,
     &TEditor::EditMoveLeft},
    {"EditMoveRightAction", "Move &Right", "Move Right", QKeyCombination(Qt::Key_F6), 9,
     &TEditor::EditMoveRight},
    {"EditFitWidthAction", "Fit &Width", "Fit Width", Qt::CTRL | Qt::Key_W, -1,
     &TEditor::EditFitWidth},
    {"EditFitAllWidthsAction", "Fit Width of &All", "Fit Width of All", NoKey, -1,
     &TEditor::EditFitAllWidths},
    {"EditInsertToRomAction", "&Insert To Rom...", "Insert To Rom", Qt::CTRL | Qt::Key_I, -1,
     nullptr},
    {"PaletteLoadAction", "L&oad...", "Load Palette", NoKey, -1, &TEditor::PaletteLoad},
    {"PaletteSaveAction", "Sa&ve...", "Save Palette", NoKey, -1, &TEditor::PaletteSave},
    {"ViewPreviewTextAction", "&Preview Text...", "Preview Text", Qt::CTRL | Qt::Key_P, -1,
     nullptr},
};

// Menu and toolbar contents; "-" is a separator.
const char* const FileMenuItems[] = {"FileNewAction",
                                     "FileOpenAction",
                                     "FileSaveAction",
                                     "FileSaveAsAction",
                                     "-",
                                     "FileSaveTableAction",
                                     "-",
                                     "FileExitAction"};
// Every name here must match a Name in ActionSpecs, since CreateMenus adds the action that
// Action() finds under it.
const char* const EditMenuItems[] = {"EditUndoAction",
                                     "EditRedoAction",
                                     "-",
                                     "EditCopyAction",
                                     "EditPasteAction",
                                     "-",
                                     "EditCopyToBitmapAction",
                                     "EditPasteFromBitmapAction",
                                     "EditSaveToBitmapAction",
                                     "EditLoadFromBitmapAction",
                                     "EditSaveAllToBitmap",
                                     "EditLoadAllFromBitmap",
                                     "-",
                                     "EditFlipHorisontalAction",
                                     "EditFlipVerticalAction",
                                     "EditMoveUpAction",
                                     "EditMoveDownAction",
                                     "EditMoveLeftAction",
                                     "EditMoveRightAction",
                                     "EditClearAction",
                                     "-",
                                     "EditFitWidthAction",
                                     "EditFitAllWidthsAction",
                                     "-",
                                     "EditInsertToRomAction"};
const char* const PaletteMenuItems[] = {"PaletteLoadAction", "PaletteSaveAction"};
const char* const ViewMenuItems[] = {"ViewPreviewTextAction"};
// Toolbar buttons in order, each forced to a 25 x 25 size and never taking focus.
const char* const ToolBarItems[] = {"FileNewAction",
                                    "FileOpenAction",
                                    "FileSaveAction",
                                    "-",
                                    "EditCopyAction",
                                    "EditPasteAction",
                                    "-",
                                    "EditCopyToBitmapAction",
                                    "EditPasteFromBitmapAction",
                                    "EditSaveToBitmapAction",
                                    "EditLoadFromBitmapAction",
                                    "-",
                                    "EditFlipHorisontalAction",
                                    "EditFlipVerticalAction",
                                    "EditMoveUpAction",
                                    "EditMoveDownAction",
                                    "EditMoveLeftAction",
                                    "EditMoveRightAction",
                                    "EditClearAction",
                                    "-",
                                    "EditUndoAction",
                                    "EditRedoAction"};

// Only the button that caused the event counts. Any other button gives nothing, and the callers
// then do nothing.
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

// Modifier keys and buttons held during the event. For a release, Qt no longer lists the released
// button among those held.
TShiftState ShiftOf(const QMouseEvent* event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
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
    // qFloor maps x = -0.5 to -1, where truncation would give 0.
    return QPoint(qFloor(event->position().x()), qFloor(event->position().y()));
}

// The checks run in order: a table error with logged text gives that text, an EError gives its
// message or, when that is empty, its class name, and anything else gives what().
std::string MessageOf(const std::exception& error)
{
    // A coding table's error carries its text only as what it logged.
    if (const auto* table = dynamic_cast<const common::ECreateError*>(&error)) {
        if (!table->LoggedText().empty()) {
            return table->LoggedText();
        }
    }
    if (const auto* own = dynamic_cast<const common::EError*>(&error)) {
        const std::string message = own->Message();
        return message.empty() ? own->ClassName() : message;
    }
    return error.what();
}

} // namespace

TMainForm::TMainForm(IDialogs& dialogs, const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent)
    , FDialogs(dialogs)
    , FEditor(dialogs, *this, &FPngReader)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(AppTitle));
    // A fixed single border: system menu and minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Arrow keys reach the window whatever was clicked: no child takes the focus.
    setFocusPolicy(Qt::StrongFocus);

    // The fixed client size together with SetFixedSize on the layout makes the window's size
    // follow its contents and prevents resizing.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    CreateActions();
    CreateMenus();
    CreateControls(client);
    ConnectMouse();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* desktop = screen()) {
        // Centres the window on the free area of its screen; screen() can be null, and then the
        // position is left alone.
        move(desktop->availableGeometry().center() - rect().center());
    }

    // The editor starts only after every control and action exists. The undo and redo actions are
    // then set from its state.
    FEditor.Start(arguments);
    HistoryChanged();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateActions()
{
    // Each action is a direct child of the window, which is what Action() searches. Its command is
    // run through Run, so an exception becomes a message.
    for (const TActionSpec& spec : ActionSpecs) {
        auto* action = new QAction(QString::fromUtf8(spec.Caption), this);
        action->setObjectName(QString::fromUtf8(spec.Name));
        action->setToolTip(QString::fromUtf8(spec.Hint));
        if (spec.Shortcut != NoKey) {
            action->setShortcut(QKeySequence(spec.Shortcut));
        }
        if (spec.Icon >= 0) {
            action->setIcon(ActionIcon(spec.Icon));
        }
        if (spec.Command != nullptr) {
            // The member pointer is copied into the lambda, so the connection does not depend on
            // spec.
            const auto command = spec.Command;
            connect(action, &QAction::triggered, this,
                    [this, command] { Run([this, command] { (FEditor.*command)(); }); });
        } else {
            // Of the actions without a command, Exit and Preview Text are re-enabled and connected
            // below; New and Insert To Rom stay disabled.
            action->setEnabled(false);
        }
    }
    QAction* exitAction = Action(QStringLiteral("FileExitAction"));
    exitAction->setEnabled(true);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    // Hidden, though EditMenuItems still adds it to the Edit menu.
    Action(QStringLiteral("EditInsertToRomAction"))->setVisible(false);
    // Replaces the single shortcut from the table with two, Ctrl+Y and Ctrl+Shift+Z.
    Action(QStringLiteral("EditRedoAction"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    QAction* previewAction = Action(QStringLiteral("ViewPreviewTextAction"));
    previewAction->setEnabled(true);
    connect(previewAction, &QAction::triggered, this, [this] { Run([this] { ShowPreview(); }); });
}

void TMainForm::ShowPreview()
{
    // The preview is made on first use, parented to the window, and kept. Later calls only show
    // and raise it, and DrawChars refreshes it. Its handlers go through Run, so errors there show
    // the same way.
    if (FPreview == nullptr) {
        FPreview = new TPreviewForm(
            FEditor, FDialogs, [this](const std::function<void()>& handler) { Run(handler); },
            this);
    }
    FPreview->show();
    FPreview->raise();
    FPreview->activateWindow();
}

QAction* TMainForm::Action(const QString& name) const
{
    // Searches only direct children, which are the actions made by CreateActions; Qt gives null
    // for a name it does not find.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TMainForm::CreateMenus()
{
    // The auto& parameter lets the one lambda take name arrays of any length.
    const auto fill = [this](const char* title, const char* name, auto& items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        menu->setObjectName(QString::fromUtf8(name));
        for (const char* item : items) {
            if (QLatin1String(item) == QLatin1String("-")) {
                menu->addSeparator();
            } else {
                menu->addAction(Action(QString::fromUtf8(item)));
            }
        }
    };
    fill("File", "FileMenu", FileMenuItems);
    fill("Edit", "EditMenu", EditMenuItems);
    fill("Palette", "PaletteMenu", PaletteMenuItems);
    fill("View", "ViewMenu", ViewMenuItems);
}

void TMainForm::CreateControls(QWidget* client)
{
    FToolBar = new QToolBar(client);
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FToolBar->setGeometry(0, 0, ClientWidth, 29);
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->layout()->setContentsMargins(0, 2, 0, 2);
    FToolBar->layout()->setSpacing(0);
    for (const char* item : ToolBarItems) {
        if (QLatin1String(item) == QLatin1String("-")) {
            FToolBar->addSeparator();
            continue;
        }
        QAction* action = Action(QString::fromUtf8(item));
        FToolBar->addAction(action);
        // NoFocus keeps the keyboard focus on the window, so arrow keys reach keyPressEvent after
        // a button is clicked.
        if (QWidget* button = FToolBar->widgetForAction(action)) {
            button->setFixedSize(ToolButtonSize, ToolButtonSize);
            button->setFocusPolicy(Qt::NoFocus);
        }
    }

    FCharsImage = new TImageView(client);
    FCharsImage->setObjectName(QStringLiteral("CharsImage"));
    FCharsImage->setGeometry(0, 32, 262, 256);

    FPaletteImage = new TImageView(client);
    FPaletteImage->setObjectName(QStringLiteral("PaletteImage"));
    FPaletteImage->setGeometry(270, 32, 16, 256);

    FCharImage = new TImageView(client);
    FCharImage->setObjectName(QStringLiteral("CharImage"));
    FCharImage->setGeometry(294, 32, 256, 256);
    // Mouse tracking delivers moves with no button held, so the pointer panel updates while the
    // pointer merely hovers.
    FCharImage->setMouseTracking(true);

    auto* statusBar = new QWidget(client);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setGeometry(0, 288, ClientWidth, 19);
    int left = 0;
    // Panels start at left 0, 20, 70, 120 and 240, so the last one is 550 - 240 = 310 pixels wide.
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        auto* panel = new QLabel(statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel takes the rest of the bar, so "X: %d; Y: %d" is never cut off.
        const bool last = i + 1 == FPanels.size();
        panel->setGeometry(left, 0, last ? ClientWidth - left : PanelWidths[i], 19);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        left += PanelWidths[i];
        FPanels[i] = panel;
    }
}

void TMainForm::ConnectMouse()
{
    // Run calls the lambda at once, so capturing p and button by reference is enough.
    FCharsImage->OnMouseDown = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(event);
        if (const auto button = ButtonOf(event)) {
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
            Run([&] { FEditor.CharMouseDown(*button, ShiftOf(event), p.x(), p.y()); });
        }
    };
    // Moves are passed on whatever buttons are held; ShiftOf tells the editor which ones are.
    FCharImage->OnMouseMove = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(event);
        Run([&] { FEditor.CharMouseMove(ShiftOf(event), p.x(), p.y()); });
    };
    FCharImage->OnMouseUp = [this](QMouseEvent* event) {
        Run([&] { FEditor.CharMouseUp(ShiftOf(event)); });
    };
}

QString TMainForm::PanelText(int panel) const
{
    // at() throws std::out_of_range for a panel index outside 0 to 4.
    return FPanels.at(static_cast<std::size_t>(panel))->text();
}

void TMainForm::Run(const std::function<void()>& handler)
{
    // Only std::exception is caught; anything else thrown by a handler propagates to the caller.
    try {
        handler();
    } catch (const std::exception& error) {
        FDialogs.ShowMessage(MessageOf(error));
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
            // The key codes are distinct, so at most one KeyDown is run per event; the key is
            // copied into the lambda by an init-capture.
            Run([this, key = key] { FEditor.KeyDown(key); });
        }
    }
    // The keys are not consumed: the event goes on as if the window had not looked at it.
    QMainWindow::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // It starts false, so when ConfirmSave throws, Run shows the message and the close is refused.
    bool mayClose = false;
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
    // The panels are updated only while the current glyph exists; otherwise they keep their last
    // text.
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
    // With no current glyph, the glyph view keeps its last picture.
    if (font.CurrentChar >= font.Chars.size()) {
        return;
    }
    // The record's Width places the marker column.
    RenderGlyphView(state.CharDIB, font.Chars[font.CurrentChar].Width, FGlyphPicture);
    FCharImage->SetImage(FGlyphPicture);
}

void TMainForm::DrawPalette()
{
    const TEditorState& state = FEditor.State();
    RenderPaletteStrip(state.FontPalette, state.SelectedColour, FPalettePicture);
    FPaletteImage->SetImage(FPalettePicture);
}

void TMainForm::SetSaved(bool)
{
    // Qt reads "[*]" in a title as the place of its own modified mark; doubled, it shows as it
    // is. The whole caption is escaped, since the brackets around the name can make one too.
    QString title = QString::fromStdString(FEditor.Caption());
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title);
}

void TMainForm::ShowPointer(const std::string& text)
{
    // Panel 4 holds the pointer text.
    FPanels[4]->setText(QString::fromStdString(text));
}

void TMainForm::HistoryChanged()
{
    // Both actions are looked up by name on each call, so they must keep the names given in
    // ActionSpecs.
    Action(QStringLiteral("EditUndoAction"))->setEnabled(FEditor.CanUndo());
    Action(QStringLiteral("EditRedoAction"))->setEnabled(FEditor.CanRedo());
}

} // namespace glyphon
