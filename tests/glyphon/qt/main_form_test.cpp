/*
 * Tests the real main window end to end. TWindow builds a TMainForm over test::TScriptedDialogs,
 * shows it, and offers helpers to trigger actions by object name, open files, click the sheet and
 * glyph views and read the status panels. Answers for file dialogs, questions and colour pickers
 * are queued on Dialogs before the action that takes them, and what was shown is read back from
 * its Messages, Questions and FileDialogsShown. Views are checked by grabbing widgets into RGB32
 * images and comparing pixels with values worked out from the zoom of each view. Fonts and bitmaps
 * are written into a test::TTempDir for each test.
 */
#include "common/file_util.h"
#include "glyphon/core/sheet_transfer.h"
#include "glyphon/qt/action_icons.h"
#include "glyphon/qt/image_view.h"
#include "glyphon/qt/main_form.h"
#include "glyphon/qt/preview_form.h"
#include "glyphon/qt/qt_dialogs.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

// Failure messages show texts, not their code units.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace glyphon {
namespace {

using fontdata::TCharRecord;
using fontdata::TSaveAnswer;

// Opaque ARGB values; LightGrey and Grey are the default palette's entries 2 and 3, as the
// start-state strip shows.
constexpr QRgb Black = 0xFF000000u;
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb LightGrey = 0xFFA0A0A0u;
constexpr QRgb Grey = 0xFF808080u;

QImage Grab(QWidget* widget)
{
    // RGB32 pixels always carry alpha FF, so grabbed pixels compare directly with the opaque
    // constants above.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb Invert(QRgb colour)
{
    // Flips the RGB bits and keeps alpha; the views mark the selected palette square and the width
    // marker this way.
    return colour ^ 0x00FFFFFFu;
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers keys, QPoint at)
{
    // The event is built by hand so a move can carry held buttons and keys, and so moves and
    // releases can arrive with no press before them, as some tests need.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, keys);
    QApplication::sendEvent(widget, &event);
}

// The real window over scripted dialogs.
struct TWindow {
    // Members are built in declaration order, so Dialogs exists before Form takes it and outlives
    // Form when the window is destroyed.
    test::TScriptedDialogs Dialogs;
    TMainForm Form;

    // The arguments are the command line: a font named first is loaded at start.
    explicit TWindow(const std::vector<std::string>& arguments = {})
        : Form(Dialogs, arguments)
    {
        Form.show();
        // Showing and processing events lays the window out before tests read geometry or grab
        // views.
        QApplication::processEvents();
    }

    TEditorState& State() { return Form.Editor().MutableState(); }
    // at() makes a glyph index past the table a thrown error rather than a read past the end.
    TCharRecord& Glyph(int g) { return State().Font.Chars.at(static_cast<std::size_t>(g)); }
    QString Panel(int i) const { return Form.PanelText(i); }
    void Trigger(const char* action) { Form.Action(QString::fromUtf8(action))->trigger(); }
    void Open(const std::string& fileName)
    {
        // The name is queued first, because the open dialog takes it as soon as the action runs.
        Dialogs.Answer(fileName);
        Trigger("FileOpenAction");
    }
    void ClickSheet(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Form.CharsImage(), button, {}, at);
    }
    // A left click on the glyph view with the given keys held.
    void ClickGlyph(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(Form.CharImage(), Qt::LeftButton, keys, at);
    }
};

TEST(WindowLayoutTest, ControlsSitWhereTheyBelong)
{
    TWindow w;
    EXPECT_EQ(w.Form.windowTitle(), "Corvane Games Remakes Font Editor");
    QWidget* client = w.Form.centralWidget();
    // The window height is the menu bar plus the 307-pixel client area, with nothing else outside
    // it.
    EXPECT_EQ(client->size(), QSize(550, 307));
    EXPECT_EQ(w.Form.height(), w.Form.menuBar()->height() + 307) << "the area below the menu";
    EXPECT_EQ(w.Form.minimumSize(), w.Form.maximumSize()) << "not resizable";
    EXPECT_FALSE(w.Form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // Status panels are placed within the status bar, and their widths 20 + 50 + 50 + 120 + 310
    // fill its 550 pixels; the sheet view is 262 wide for 256 drawn pixels, which leaves room for
    // the sheet click quirk.
    const std::pair<const char*, QRect> controls[] = {
        {"ToolBar1", QRect(0, 0, 550, 29)},        {"CharsImage", QRect(0, 32, 262, 256)},
        {"PaletteImage", QRect(270, 32, 16, 256)}, {"CharImage", QRect(294, 32, 256, 256)},
        {"StatusBar", QRect(0, 288, 550, 19)},     {"StatusPanel0", QRect(0, 0, 20, 19)},
        {"StatusPanel1", QRect(20, 0, 50, 19)},    {"StatusPanel2", QRect(70, 0, 50, 19)},
        {"StatusPanel3", QRect(120, 0, 120, 19)},  {"StatusPanel4", QRect(240, 0, 310, 19)},
    };
    for (const auto& [name, geometry] : controls) {
        SCOPED_TRACE(name);
        const QWidget* control = client->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), geometry);
    }
}

TEST(WindowLayoutTest, ActionsMenusAndToolbarFollowTheActionTable)
{
    struct TCase {
        const char* Name;
        const char* Caption;
        const char* Hint;
        const char* Shortcut;
        int Icon;
    };
    // Icon is an index into the shared icon set; -1 means no icon, and equal indices must give the
    // very same icon.
    const TCase cases[] = {
        {"FileNewAction", "&New...", "New", "Ctrl+N", 0},
        {"FileOpenAction", "&Open...", "Open", "Ctrl+O", 5},
        {"FileSaveAction", "&Save", "Save", "Ctrl+S", 4},
        {"FileSaveAsAction", "Save &As...", "Save As", "", -1},
        {"FileSaveTableAction", "Save ASCI Table...", "", "", -1},
        {"FileExitAction", "E&xit", "", "", -1},
        {"EditCopyAction", "&Copy", "Copy", "Ctrl+C", 14},
        {"EditPasteAction", "Pas&te", "Paste", "Ctrl+V", 15},
        {"EditClearAction", "Cle&ar", "Clear", "Ctrl+X", 3},
        {"EditCopyToBitmapAction", "Copy To Bitmap", "Copy &To Bitmap", "Ctrl+Ins", 19},
        {"EditPasteFromBitmapAction", "Paste &From Bitmap", "Paste From Bitmap", "Shift+Ins", 18},
        {"EditSaveToBitmapAction", "Save To Bitmap...", "Save To &Bitmap", "Ctrl+B", 7},
        {"EditLoadFromBitmapAction", "Load From Bitmap...", "&Load From Bitmap", "Ctrl+L", 10},
        {"EditSaveAllToBitmap", "Save All To Bitmap...", "", "", 7},
        {"EditLoadAllFromBitmap", "Load All From Bitmap...", "", "", 10},
        {"EditFlipHorisontalAction", "Flip &Horisontal", "Flip Horisontal", "F1", 12},
        {"EditFlipVerticalAction", "Flip &Vertical", "Flip Vertical", "F2", 11},
        {"EditMoveUpAction", "Move &Up", "Move Up", "F3", 1},
        {"EditMoveDownAction", "Move &Down", "Move Down", "F4", 2},
        {"EditMoveLeftAction", "Move L&eft", "Move Left", "F5", 8},
        {"EditMoveRightAction", "Move &Right", "Move Right", "F6", 9},
        {"EditInsertToRomAction", "&Insert To Rom...", "Insert To Rom", "Ctrl+I", -1},
        {"EditImportGlyphsAction", "Import &Glyphs From Font...", "Import Glyphs From Font", "",
         -1},
        {"PaletteLoadAction", "L&oad...", "Load Palette", "", -1},
        {"PaletteSaveAction", "Sa&ve...", "Save Palette", "", -1},
        {"EditUndoAction", "U&ndo", "Undo", "Ctrl+Z", 20},
        {"EditRedoAction", "Red&o", "Redo", "Ctrl+Y", 21},
        {"EditFitWidthAction", "Fit &Width", "Fit Width", "Ctrl+W", -1},
        {"EditFitAllWidthsAction", "Fit Width of A&ll", "Fit Width of All", "", -1},
        {"ViewPreviewTextAction", "&Preview Text...", "Preview Text", "Ctrl+P", -1},
    };
    TWindow w;
    std::map<int, qint64> iconKeys;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QAction* action = w.Form.Action(QString::fromUtf8(c.Name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.Caption));
        // An empty hint leaves the tooltip unchecked.
        if (*c.Hint != '\0') {
            // The "&" of a hint marks its access letter; the tip shows no mark.
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.Hint).remove('&'));
        }
        EXPECT_EQ(action->shortcut().toString(), QString::fromUtf8(c.Shortcut));
        EXPECT_EQ(action->icon().isNull(), c.Icon < 0);
        if (c.Icon >= 0) {
            // The first action with an index records its icon's cache key; a later action with
            // that index must show the same key, so the icon is shared rather than loaded again.
            const auto [known, added] = iconKeys.emplace(c.Icon, action->icon().cacheKey());
            EXPECT_EQ(known->second, action->icon().cacheKey()) << "shared icon index";
        }
        // Undo and Redo have nothing to do at start.
        const bool inactive = std::string(c.Name) == "FileNewAction" ||
                              std::string(c.Name) == "EditInsertToRomAction" ||
                              std::string(c.Name) == "EditUndoAction" ||
                              std::string(c.Name) == "EditRedoAction";
        EXPECT_EQ(action->isEnabled(), !inactive);
        // Insert To Rom is the only hidden action.
        EXPECT_EQ(action->isVisible(), std::string(c.Name) != "EditInsertToRomAction");
    }
    // The table uses 18 distinct icon indices, so 18 keys mean each index maps to one icon.
    EXPECT_EQ(iconKeys.size(), 18u) << "one icon for each index";
    // Redo answers a second key as well, which its single-shortcut entry in the table does not
    // show.
    EXPECT_EQ(w.Form.Action("EditRedoAction")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));

    // Separators become "-", so each menu's order reads as one string.
    const auto names = [](const QList<QAction*>& actions) {
        QStringList list;
        for (const QAction* a : actions) {
            list << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        }
        return list.join(QLatin1Char(' '));
    };
    const QList<QAction*> menus = w.Form.menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "Edit");
    EXPECT_EQ(menus[2]->text(), "Palette");
    EXPECT_EQ(menus[3]->text(), "View");
    EXPECT_EQ(names(menus[0]->menu()->actions()),
              "FileNewAction FileOpenAction FileSaveAction FileSaveAsAction - "
              "FileSaveTableAction - FileExitAction");
    EXPECT_EQ(names(menus[1]->menu()->actions()),
              "EditUndoAction EditRedoAction - EditCopyAction EditPasteAction - "
              "EditCopyToBitmapAction EditPasteFromBitmapAction EditSaveToBitmapAction "
              "EditLoadFromBitmapAction EditSaveAllToBitmap EditLoadAllFromBitmap - "
              "EditFlipHorisontalAction EditFlipVerticalAction EditMoveUpAction "
              "EditMoveDownAction EditMoveLeftAction EditMoveRightAction EditClearAction - "
              "EditFitWidthAction EditFitAllWidthsAction - EditImportGlyphsAction "
              "EditInsertToRomAction");
    EXPECT_EQ(names(menus[2]->menu()->actions()), "PaletteLoadAction PaletteSaveAction");
    EXPECT_EQ(names(menus[3]->menu()->actions()), "ViewPreviewTextAction");
    EXPECT_EQ(names(w.Form.ToolBar()->actions()),
              "FileNewAction FileOpenAction FileSaveAction - EditCopyAction EditPasteAction - "
              "EditCopyToBitmapAction EditPasteFromBitmapAction EditSaveToBitmapAction "
              "EditLoadFromBitmapAction - EditFlipHorisontalAction EditFlipVerticalAction "
              "EditMoveUpAction EditMoveDownAction EditMoveLeftAction EditMoveRightAction "
              "EditClearAction - EditUndoAction EditRedoAction");
    QWidget* open = w.Form.ToolBar()->widgetForAction(w.Form.Action("FileOpenAction"));
    ASSERT_NE(open, nullptr);
    // Toolbar buttons are 25 pixels square.
    EXPECT_EQ(open->size(), QSize(25, 25));
}

TEST(WindowLayoutTest, AltWithATitlesFirstLetterOpensItsMenu)
{
    TWindow w;
    const std::pair<Qt::Key, const char*> cases[] = {{Qt::Key_F, "FileMenu"},
                                                     {Qt::Key_E, "EditMenu"},
                                                     {Qt::Key_P, "PaletteMenu"},
                                                     {Qt::Key_V, "ViewMenu"}};
    for (const auto& [key, name] : cases) {
        SCOPED_TRACE(name);
        // The form is made active before each key, since the key goes through the active window's
        // shortcuts.
        QApplication::setActiveWindow(&w.Form);
        QTest::keyClick(&w.Form, key, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->objectName(), QString::fromUtf8(name));
        // The popup is closed so the next Alt key reaches the menu bar rather than the open menu.
        popup->close();
    }
    // The title carries no "&", so the letter works without one shown in the caption.
    EXPECT_EQ(w.Form.menuBar()->actions().at(0)->text(), "File") << "the title stays as it is";
}

// The outline of sheet cell g in a grabbed sheet view: its 16 x 16 square's edge pixels.
bool OnOutline(int x, int y, int g)
{
    // The sheet view always draws 16 pixels per cell, whatever the font's cell size: glyph 33 is
    // the square from (16, 32) to (31, 47).
    const int left = (g % 16) * 16;
    const int top = (g / 16) * 16;
    const bool inside = x >= left && x < left + 16 && y >= top && y < top + 16;
    return inside && (x == left || x == left + 15 || y == top || y == top + 15);
}

void ExpectBlankSheetWithOutline(const QImage& sheet, int g)
{
    // ASSERT_EQ returns from this helper at the first wrong pixel, so one fault does not flood the
    // output.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(sheet.pixel(x, y), OnOutline(x, y, g) ? White : Black) << x << ", " << y;
        }
    }
}

TEST(WindowViewTest, StartState)
{
    TWindow w;
    ExpectBlankSheetWithOutline(Grab(w.Form.CharsImage()), 0);

    const QImage strip = Grab(w.Form.PaletteImage());
    // Only the first four palette entries have colours at start; squares 4 to 15 are black.
    const QRgb squares[] = {Black, White, LightGrey, Grey};
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb colour = y < 64 ? squares[y / 16] : Black;
            // Square 0 is selected: its frame is rows 0, 1, 14 and 15 and columns 0, 1, 14 and 15
            // of the top square.
            const bool frame = y <= 15 && (y <= 1 || y >= 14 || x <= 1 || x >= 14);
            ASSERT_EQ(strip.pixel(x, y), frame ? Invert(colour) : colour) << x << ", " << y;
        }
    }

    // Width 0 with 64-pixel cells: the marker is the first 4 columns, all outline.
    const QImage glyph = Grab(w.Form.CharImage());
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(glyph.pixel(x, y), x < 4 ? Red : Black) << x << ", " << y;
        }
    }
    // Panel 0 is empty for glyph 0, and panel 4, the pointer position, stays empty until the
    // pointer moves over the glyph view.
    EXPECT_EQ(w.Panel(0), "");
    EXPECT_EQ(w.Panel(1), "$00");
    EXPECT_EQ(w.Panel(2), "#0");
    EXPECT_EQ(w.Panel(3), "W: 0; P: 0; $00");
    EXPECT_EQ(w.Panel(4), "");
}

TEST(WindowInputTest, ArrowKeysWrapAndAreNotConsumed)
{
    struct TCase {
        int From;
        Qt::Key Key;
        const char* Panel;
    };
    // Left and Right step one glyph, Up and Down one row of 16, all modulo 256: 250 + 16 = 266
    // wraps to 10, and 5 - 16 = -11 wraps to 245.
    const TCase cases[] = {{0, Qt::Key_Left, "#255"},
                           {250, Qt::Key_Down, "#10"},
                           {5, Qt::Key_Up, "#245"},
                           {255, Qt::Key_Right, "#0"}};
    TWindow w;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Panel);
        w.Form.Editor().SelectChar(c.From);
        QTest::keyClick(&w.Form, c.Key);
        EXPECT_EQ(w.Panel(2), c.Panel);
    }
    // The event is sent directly so its accepted flag can be read afterwards; it moves on from
    // glyph 0, where the last case ended.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&w.Form, &press);
    EXPECT_FALSE(press.isAccepted()) << "the key goes on to whoever wants it";
    EXPECT_EQ(w.Panel(2), "#1");
}

TEST(WindowInputTest, SheetClicksSelectWithTheWideViewQuirk)
{
    TWindow w;
    // The same cases as the SheetGlyphAt test, now through the widget's mouse handling.
    w.ClickSheet(QPoint(258, 10));
    EXPECT_EQ(w.Panel(2), "#16");
    w.ClickSheet(QPoint(258, 250));
    EXPECT_EQ(w.Panel(2), "#0");
    w.ClickSheet(QPoint(17, 33));
    EXPECT_EQ(w.Panel(2), "#33");
    w.ClickSheet(QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(w.Panel(2), "#33") << "a right click does nothing";
    // The outline follows the selection to cell 33.
    ExpectBlankSheetWithOutline(Grab(w.Form.CharsImage()), 33);
}

TEST(WindowViewTest, PanelsOfGlyph200And65)
{
    TWindow w;
    w.Glyph(200).Width = 12;
    w.Glyph(200).PackedWidth = 3;
    // (131, 195) lies in column 8, row 12: 12 * 16 + 8 = 200.
    w.ClickSheet(QPoint(8 * 16 + 3, 12 * 16 + 3));
    EXPECT_EQ(w.Panel(0), QString(QChar(0x00C8)));
    EXPECT_EQ(w.Panel(1), "$C8");
    EXPECT_EQ(w.Panel(2), "#200");
    EXPECT_EQ(w.Panel(3), "W: 12; P: 3; $8308");
    // Selecting from code updates the panels just as a click does; glyph 65 keeps its default
    // width 0.
    w.Form.Editor().SelectChar(65);
    EXPECT_EQ(w.Panel(0), "A");
    EXPECT_EQ(w.Panel(1), "$41");
    EXPECT_EQ(w.Panel(3), "W: 0; P: 0; $41");
}

TEST(WindowViewTest, WidthMarkerOfWidth5InEightPixelCells)
{
    test::TTempDir dir;
    // 256 glyphs in 8-pixel cells; the callback fills each record before it is written.
    test::WriteFont(dir.File("eight.fnt"), 256, 8, [](int g, TCharRecord& rec) {
        rec.Width = 8; // the file keeps only the pixels within the width
        if (g == 0) {
            for (int y = 0; y < 8; ++y) {
                rec.Pixels[y][5] = 1; // column 5 white
            }
        }
    });
    TWindow w;
    w.Open(dir.File("eight.fnt"));
    ASSERT_TRUE(w.Dialogs.Messages.empty());
    // Ctrl with a left click sets the width; at 32 view pixels per cell pixel, x 160 is the left
    // edge of cell column 5, giving width 5.
    w.ClickGlyph(QPoint(160, 10), Qt::ControlModifier);
    EXPECT_EQ(w.Panel(3), "W: 5; P: 2; $00"); // PackedWidth as the file stored it
    const QImage glyph = Grab(w.Form.CharImage());
    for (int y = 0; y < 256; ++y) {
        for (int x = 150; x < 200; ++x) {
            const QRgb shown = x >= 160 && x < 192 ? White : Black;
            // The marker covers the 32 view columns of cell column 5, and its outer two pixels on
            // every side are red.
            const bool marker = x >= 160 && x <= 191;
            const bool outline = marker && (x <= 161 || x >= 190 || y <= 1 || y >= 254);
            ASSERT_EQ(glyph.pixel(x, y), outline  ? Red
                                         : marker ? Invert(shown)
                                                  : shown)
                << x << ", " << y;
        }
    }
    // At the right edge the width becomes the full 8, so the view shows the glyph with no marker.
    w.ClickGlyph(QPoint(255, 10), Qt::ControlModifier); // width 8: no marker
    const QImage full = Grab(w.Form.CharImage());
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(full.pixel(x, 100), x >= 160 && x < 192 ? White : Black) << x;
    }
    // The 128 x 128 sheet shows doubled: glyph 0's column 5 is view columns 10 and 11.
    const QImage sheet = Grab(w.Form.CharsImage());
    EXPECT_EQ(sheet.pixel(10, 5), White);
    EXPECT_EQ(sheet.pixel(11, 5), White);
    EXPECT_EQ(sheet.pixel(12, 5), Black);
}

TEST(WindowViewTest, HundredGlyphFontWithGlyph150Selected)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("hundred.fnt"), 100, 16, [](int, TCharRecord& rec) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                rec.Pixels[y][x] = 1;
            }
        }
        rec.Width = 16;
    });
    TWindow w;
    w.Open(dir.File("hundred.fnt"));
    // (164, 4) is column 10, row 0.
    w.ClickSheet(QPoint(10 * 16 + 4, 0 * 16 + 4)); // glyph 10
    const QImage glyphBefore = Grab(w.Form.CharImage());
    const QStringList panelsBefore = {w.Panel(0), w.Panel(1), w.Panel(2), w.Panel(3)};
    EXPECT_EQ(panelsBefore[2], "#10");

    // (100, 148) is column 6, row 9: glyph 150, beyond the 100 glyphs of the font.
    w.ClickSheet(QPoint(6 * 16 + 4, 9 * 16 + 4)); // glyph 150
    EXPECT_EQ(w.State().Font.CurrentChar, 150);
    // The selection moves past the table, yet the glyph view and panels keep what glyph 10 showed.
    EXPECT_EQ(Grab(w.Form.CharImage()), glyphBefore);
    EXPECT_EQ((QStringList{w.Panel(0), w.Panel(1), w.Panel(2), w.Panel(3)}), panelsBefore);
    const QImage sheet = Grab(w.Form.CharsImage());
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Cells 100 on are not drawn; the outline on cell 0 is white over white.
            const int g = (y / 16) * 16 + x / 16;
            // Every drawn cell is fully white, so the outline that falls back to cell 0 cannot be
            // seen.
            ASSERT_EQ(sheet.pixel(x, y), g < 100 ? White : Black) << x << ", " << y;
        }
    }
    // Selecting glyphs never marks the font modified.
    EXPECT_TRUE(w.State().FontSaved);
}

TEST(WindowViewTest, TheWidestPointerTextFitsItsPanel)
{
    TWindow w;
    const QLabel* panel = w.Form.findChild<QLabel*>(QStringLiteral("StatusPanel4"));
    ASSERT_NE(panel, nullptr);
    const QString widest = QStringLiteral("X: -1000; Y: -1000");
    // The panel must hold the text with its indent and frames on both sides, so a pointer far
    // outside the view is still shown whole.
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(widest) + panel->indent() +
                  2 * panel->frameWidth(),
              panel->contentsRect().width() + panel->frameWidth());
}

TEST(WindowViewTest, CaptionShowsBracketsAndStarsOfTheNameAsTheyAre)
{
    test::TTempDir dir;
    // Qt treats "[*]" in a window title as the place of the modified mark; these names check that
    // the file name reaches the title unchanged.
    for (const char* name : {"a[*]b.fnt", "*].fnt", "[*][*].fnt", "x[*"}) {
        SCOPED_TRACE(name);
        test::WriteFont(dir.File(name), 256, 8);
        TWindow w({dir.File(name)});
        const QString title =
            QStringLiteral("Corvane Games Remakes Font Editor - [%1]").arg(QString::fromUtf8(name));
        // The platform window's title is checked, since that is what the window system shows.
        EXPECT_EQ(w.Form.windowHandle()->title(), title);
        // A click paints with the selected colour, which modifies the font and adds the mark.
        w.ClickGlyph(QPoint(5, 5));
        EXPECT_EQ(w.Form.windowHandle()->title(), title + "*");
    }
}

TEST(WindowViewTest, CaptionShowsTheFirst24CharactersAndTheModifiedMark)
{
    test::TTempDir dir;
    // The name before the extension is 26 characters, so the caption cuts the last two letters and
    // the extension.
    const std::string name = dir.File("abcdefghijklmnopqrstuvwxyz.fnt"); // 30 characters
    test::WriteFont(name, 256, 8);
    TWindow w({name});
    const QString title = "Corvane Games Remakes Font Editor - [abcdefghijklmnopqrstuvwx]";
    EXPECT_EQ(w.Form.windowTitle(), title);
    w.ClickGlyph(QPoint(5, 5));
    EXPECT_EQ(w.Form.windowTitle(), title + "*");

    // Only the first argument is tried: the missing file fails to load and the second name is not
    // used.
    TWindow missing({dir.File("missing.fnt"), name});
    EXPECT_EQ(missing.Form.windowTitle(), "Corvane Games Remakes Font Editor");
    // A modified font with no file name gets no mark.
    missing.ClickGlyph(QPoint(5, 5));
    EXPECT_EQ(missing.Form.windowTitle(), "Corvane Games Remakes Font Editor")
        << "no file name, no mark";
}

TEST(WindowStartTest, AFontNamedOnTheCommandLineLoadsOrSaysWhyNot)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("good.fnt"), 10, 8);
    // A hundred zero bytes open and read without error but hold no font.
    test::WriteBytes(dir.File("damaged.fnt"), common::TByteArray(100, 0));
    std::filesystem::create_directory(dir.File("folder.fnt"));
    struct TCase {
        const char* Name;
        // The message shown; "" for none.
        std::string Message;
        std::size_t Glyphs;
    };
    // Glyphs is 256 where the load fails, the size of the empty font the window starts with.
    const TCase cases[] = {
        {"good.fnt", "", 10},
        {"missing.fnt",
         "cannot open \"" + dir.File("missing.fnt") + "\": No such file or directory", 256},
        {"folder.fnt", "cannot read \"" + dir.File("folder.fnt") + "\": Is a directory", 256},
        // Read, but no font: the load's own message.
        {"damaged.fnt", "Error!", 256},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindow w({dir.File(c.Name)});
        EXPECT_EQ(w.Dialogs.Messages, c.Message.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.Message});
        EXPECT_EQ(w.State().Font.Chars.size(), c.Glyphs);
        // The title names the file only when it loaded.
        EXPECT_EQ(w.Form.windowTitle().contains(QLatin1String(c.Name)), c.Message.empty());
    }
    TWindow none;
    // No argument means nothing to load, so nothing to report.
    EXPECT_TRUE(none.Dialogs.Messages.empty());
}

// Makes the window's font modified: glyph 0 gets width 10 and its pixel (1, 1) colour 1.
void Modify(TWindow& w)
{
    // Ctrl with a left click at x 40, zoom 4 for the starting 64-pixel cells, sets width 10; the
    // plain click at (5, 5) then paints pixel (1, 1) in colour 1.
    w.ClickGlyph(QPoint(40, 5), Qt::ControlModifier);
    w.State().SelectedColour = 1;
    w.ClickGlyph(QPoint(5, 5));
    ASSERT_FALSE(w.State().FontSaved);
}

// How the question before dropping changes is answered: the button, then what the save that Yes
// runs comes to.
enum class TSaveOutcome { NotAsked, Named, Cancelled, Fails };

// Answers the question with answer and scripts the save that Yes runs: a name in Save As, a
// cancelled Save As, or a file name whose folder does not exist, so the save fails.
void ScriptAnswer(TWindow& w, const test::TTempDir& dir, TSaveAnswer answer, TSaveOutcome outcome)
{
    // The question comes before any save, so its answer is queued first.
    w.Dialogs.Answers.push_back(answer);
    switch (outcome) {
    case TSaveOutcome::NotAsked:
        break;
    case TSaveOutcome::Named:
        // The new window's font has no name, so Yes runs Save As, which takes this name.
        w.Dialogs.Answer(dir.File("saved.fnt"));
        break;
    case TSaveOutcome::Cancelled:
        w.Dialogs.Answer(std::nullopt);
        break;
    case TSaveOutcome::Fails:
        // With a name set, Yes saves straight to it without Save As, and the missing folder makes
        // the write fail.
        w.State().FontFileName = dir.File("no/such/folder/font.fnt");
        break;
    }
}

TEST(WindowConfirmTest, OpenAsksBeforeDroppingChanges)
{
    struct TCase {
        const char* Name;
        TSaveAnswer Answer;
        TSaveOutcome Save;
        const char* Dialogs;
        bool Opened;
    };
    // Dialogs lists the file dialogs shown, in order; a failed save or a Cancel stops before the
    // open dialog.
    const TCase cases[] = {
        {"cancel", TSaveAnswer::Cancel, TSaveOutcome::NotAsked, "", false},
        {"no", TSaveAnswer::No, TSaveOutcome::NotAsked, "OpenDialog", true},
        {"yes, unnamed, named in Save As", TSaveAnswer::Yes, TSaveOutcome::Named,
         "SaveDialog OpenDialog", true},
        // The changes would be lost: a cancelled Save As is a Cancel.
        {"yes, unnamed, Save As cancelled", TSaveAnswer::Yes, TSaveOutcome::Cancelled, "SaveDialog",
         false},
        {"yes, the save fails", TSaveAnswer::Yes, TSaveOutcome::Fails, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        test::WriteFont(dir.File("other.fnt"), 10, 8);
        TWindow w;
        Modify(w);
        ScriptAnswer(w, dir, c.Answer, c.Save);
        // Answers are taken in the order queued, so Save As gets saved.fnt and the open dialog
        // other.fnt; where no dialog runs, other.fnt is left over.
        w.Open(dir.File("other.fnt"));
        EXPECT_EQ(w.Dialogs.Questions,
                  std::vector<std::string>{"Font has been modified. Save it?"});
        QStringList shown;
        for (const auto& [dialog, fileName] : w.Dialogs.FileDialogsShown) {
            shown << QString::fromStdString(dialog);
        }
        EXPECT_EQ(shown.join(' '), c.Dialogs);
        // The opened font has 10 glyphs; otherwise the modified 256-glyph font stays.
        EXPECT_EQ(w.State().Font.Chars.size(), c.Opened ? 10u : 256u);
        // A font just opened counts as saved; a refused open leaves the changes unsaved, even
        // after a failed save.
        EXPECT_EQ(w.State().FontSaved, c.Opened);
        EXPECT_EQ(w.Dialogs.Messages.size(), c.Save == TSaveOutcome::Fails ? 1u : 0u)
            << "a failed save says why";
        EXPECT_EQ(common::FileExists(dir.File("saved.fnt")), c.Save == TSaveOutcome::Named);
        if (c.Save == TSaveOutcome::Named) {
            // A second window loads the saved file to show the changes reached it.
            TWindow check({dir.File("saved.fnt")});
            EXPECT_EQ(check.Glyph(0).Width, 10) << "the changes were saved";
            EXPECT_EQ(check.Glyph(0).Pixels[1][1], 1);
        }
    }
}

TEST(WindowConfirmTest, ClosingAsksBeforeDroppingChanges)
{
    struct TCase {
        const char* Name;
        TSaveAnswer Answer;
        TSaveOutcome Save;
        bool Closed;
    };
    const TCase cases[] = {
        {"cancel", TSaveAnswer::Cancel, TSaveOutcome::NotAsked, false},
        {"no", TSaveAnswer::No, TSaveOutcome::NotAsked, true},
        {"yes, unnamed", TSaveAnswer::Yes, TSaveOutcome::Named, true},
        {"yes, Save As cancelled", TSaveAnswer::Yes, TSaveOutcome::Cancelled, false},
        {"yes, the save fails", TSaveAnswer::Yes, TSaveOutcome::Fails, false},
    };
    // Exit and the close button go through the same question.
    for (const bool viaExit : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << (viaExit ? ", Exit" : ", close button"));
            test::TTempDir dir;
            TWindow w;
            Modify(w);
            ScriptAnswer(w, dir, c.Answer, c.Save);
            if (viaExit) {
                w.Trigger("FileExitAction");
            } else {
                // close() returns false and leaves the window visible when the close is refused.
                w.Form.close();
            }
            EXPECT_EQ(w.Dialogs.Questions.size(), 1u);
            EXPECT_EQ(w.Form.isVisible(), !c.Closed);
            EXPECT_EQ(w.State().FontSaved, c.Save == TSaveOutcome::Named);
            EXPECT_EQ(w.Dialogs.Messages.size(), c.Save == TSaveOutcome::Fails ? 1u : 0u);
            EXPECT_EQ(common::FileExists(dir.File("saved.fnt")), c.Save == TSaveOutcome::Named);
        }
    }
    TWindow unchanged;
    // An unmodified font closes without a question.
    EXPECT_TRUE(unchanged.Form.close());
    EXPECT_TRUE(unchanged.Dialogs.Questions.empty());
}

TEST(WindowConfirmTest, ASheetLoadedFromABitmapIsAChangeToAskAbout)
{
    test::TTempDir dir;
    const std::string font = dir.File("sheet.fnt");
    test::WriteFont(font, 256, 8);
    // Glyph 65 of an otherwise blank 256-glyph sheet of 8-pixel cells gets one pixel, written as a
    // bitmap in the default palette.
    fontdata::TChars glyphs(256);
    glyphs[65].Pixels[2][3] = 1;
    TransferSheet(glyphs, 8, 8, fontdata::DefaultFontPalette())
        .SaveToBmpFile(dir.File("sheet.bmp"));
    TWindow w({font});
    w.Dialogs.Answer(dir.File("sheet.bmp"));
    w.Trigger("EditLoadAllFromBitmap");
    ASSERT_EQ(w.Glyph(65).Pixels[2][3], 1);
    EXPECT_TRUE(w.Form.windowTitle().endsWith("[sheet.fnt]*"));

    w.Form.close(); // Cancel
    EXPECT_EQ(w.Dialogs.Questions, std::vector<std::string>{"Font has been modified. Save it?"});
    EXPECT_TRUE(w.Form.isVisible());
    // The name is queued but never taken, because the question is cancelled before the open
    // dialog.
    w.Dialogs.Answer(dir.File("other.fnt"));
    w.Trigger("FileOpenAction"); // Cancel again: no open dialog
    EXPECT_EQ(w.Dialogs.Questions.size(), 2u);
    EXPECT_EQ(w.Dialogs.FileDialogsShown.size(), 1u) << "only the bitmap dialog";

    // Undoing the load returns to the glyphs the file held, so the font counts as saved again and
    // the mark goes.
    w.Trigger("EditUndoAction");
    EXPECT_TRUE(w.Form.windowTitle().endsWith("[sheet.fnt]"));
    EXPECT_TRUE(w.Form.close()) << "back at the loaded glyphs: nothing to ask";
    EXPECT_EQ(w.Dialogs.Questions.size(), 2u);
}

TEST(WindowEditTest, PaintingPickingAndWidthWithTheMouse)
{
    TWindow w; // 64-pixel cells: each glyph pixel is 4 x 4 screen pixels
    // (8, 20) is square 1, white.
    QTest::mouseClick(w.Form.PaletteImage(), Qt::LeftButton, {}, QPoint(8, 20)); // white
    QWidget* view = w.Form.CharImage();
    // At zoom 4, (10, 10) is glyph pixel (2, 2) and (30, 10) is (7, 2); the Shift move to (50,
    // 10), pixel (12, 2), paints nothing.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, QPoint(10, 10));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(30, 10));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier,
              QPoint(50, 10));
    // Integer division truncates towards zero, so x -3 still maps to column 0 and paints (0, 12);
    // x -4 gives -1, shown as "X: -1" with y 70 / 4 = 17.
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(-3, 50));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(-4, 70));
    EXPECT_EQ(w.Panel(4), "X: -1; Y: 17");
    // Past the view's right edge the pointer panel is not updated.
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(300, 70));
    EXPECT_EQ(w.Panel(4), "X: -1; Y: 17") << "right of the view: nothing";
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, QPoint(300, 70));

    const QImage glyph = Grab(view);
    const QPoint painted[] = {{2, 2}, {7, 2}, {0, 12}};
    for (int py = 0; py < 64; ++py) {
        for (int px = 1; px < 64; ++px) { // column 0 holds the width marker
            const bool isPainted = std::find(std::begin(painted), std::end(painted),
                                             QPoint(px, py)) != std::end(painted);
            // (4 * px + 1, 4 * py + 2) lies inside each pixel's 4 x 4 block.
            ASSERT_EQ(glyph.pixel(4 * px + 1, 4 * py + 2), isPainted ? White : Black)
                << px << ", " << py;
        }
    }
    // Pixels is indexed row first: [12][0] is x 0, y 12.
    EXPECT_EQ(w.Glyph(0).Pixels[12][0], 1);
    EXPECT_EQ(w.Glyph(0).Pixels[2][12], 0) << "the shift drag painted nothing";
    EXPECT_TRUE(w.Form.windowTitle().endsWith("Editor")) << "no name: no mark";

    // A right click on a pixel of colour 3 selects it; the strip's frame moves to square 3.
    w.Glyph(0).Pixels[20][20] = 3;
    // The font is marked saved so the pick below can be seen to change nothing.
    w.State().FontSaved = true;
    // (81, 82) at zoom 4 is glyph pixel (20, 20).
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(81, 82));
    EXPECT_EQ(w.State().SelectedColour, 3);
    EXPECT_TRUE(w.State().FontSaved);
    const QImage strip = Grab(w.Form.PaletteImage());
    // Square 3 covers strip rows 48 to 63; row 48 is its top edge, inside its frame.
    EXPECT_EQ(strip.pixel(8, 48), Invert(Grey)) << "frame on square 3";
    EXPECT_EQ(strip.pixel(8, 8), Black) << "square 0 no longer framed";
    EXPECT_EQ(strip.pixel(8, 1), Black);

    // x 248 at zoom 4 gives width 62, x 250 near the right edge the full 64, and x 0 width 0.
    const std::pair<int, const char*> widths[] = {{250, "W: 64"}, {248, "W: 62"}, {0, "W: 0"}};
    for (const auto& [x, text] : widths) {
        w.ClickGlyph(QPoint(x, 30), Qt::ControlModifier);
        EXPECT_TRUE(w.Panel(3).startsWith(text)) << w.Panel(3).toStdString();
    }
    // x 120 at zoom 4 is width 30.
    QTest::mouseClick(view, Qt::RightButton, Qt::ControlModifier, QPoint(120, 30));
    EXPECT_TRUE(w.Panel(3).startsWith("W: 30;"));
    EXPECT_EQ(w.State().SelectedColour, 3) << "Ctrl+right sets the width, picks nothing";
}

TEST(WindowEditTest, OnlyAPressInTheGlyphViewPaints)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("font.fnt"), 256, 8);
    TWindow w({dir.File("font.fnt")});
    w.State().SelectedColour = 1;
    QWidget* view = w.Form.CharImage();
    // The double click that closed a file dialog lying over the view: the pointer comes over it
    // with the left button held and is released there, with no press in the view.
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(40, 40));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(72, 100));
    // At zoom 32 for 8-pixel cells, (72, 100) is glyph pixel (2, 3); the pointer panel follows
    // moves with or without a press.
    EXPECT_EQ(w.Panel(4), "X: 2; Y: 3") << "the pointer is still shown";
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, QPoint(72, 100));
    EXPECT_EQ(w.Glyph(0).Pixels[1][1], 0);
    EXPECT_EQ(w.Glyph(0).Pixels[3][2], 0);
    EXPECT_EQ(w.Form.windowTitle(), "Corvane Games Remakes Font Editor - [font.fnt]");
    // Nothing was recorded, so there is nothing to undo.
    EXPECT_FALSE(w.Form.Action("EditUndoAction")->isEnabled());

    // A press in the view paints, and so does the drag that follows it, up to its release.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, QPoint(40, 40));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(72, 100));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, QPoint(72, 100));
    EXPECT_EQ(w.Glyph(0).Pixels[1][1], 1);
    EXPECT_EQ(w.Glyph(0).Pixels[3][2], 1);
    // (100, 100) is glyph pixel (3, 3).
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(w.Glyph(0).Pixels[3][3], 0) << "after the release the drag is over";
}

TEST(WindowEditTest, ASecondButtonDuringADragKeepsItOneStep)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("font.fnt"), 256, 8);
    TWindow w({dir.File("font.fnt")});
    w.State().SelectedColour = 1;
    QWidget* view = w.Form.CharImage();
    const QImage blank = Grab(view);
    const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
    // At zoom 32, x 8, 40, 72, 104 and 136 are glyph columns 0 to 4 of row 0; the right and middle
    // presses and releases in between leave the left drag going.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, QPoint(8, 8));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(40, 8));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, both, {}, QPoint(40, 8));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, both, {}, QPoint(72, 8));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, {}, QPoint(72, 8));
    SendMouse(view, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton,
              {}, QPoint(104, 8));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::LeftButton, {},
              QPoint(104, 8));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(136, 8));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, QPoint(136, 8));
    for (int x : {0, 1, 2, 3, 4}) {
        EXPECT_EQ(w.Glyph(0).Pixels[0][x], 1) << x;
    }
    w.Trigger("EditUndoAction");
    // One undo brings back the blank view, so the drag with its extra buttons was recorded as one
    // step.
    EXPECT_EQ(Grab(view), blank) << "one undo takes back the whole drag";
    EXPECT_FALSE(w.Form.Action("EditUndoAction")->isEnabled());
}

TEST(WindowEditTest, EditCommandsChangeTheShownGlyph)
{
    TWindow w;
    w.State().SelectedColour = 1;
    // (16, 16) at zoom 4 is glyph pixel (4, 4).
    w.ClickGlyph(QPoint(16, 16)); // pixel (4, 4)
    // The 1024-pixel sheet shows at a quarter: sheet pixel (4, 4) is view pixel (1, 1).
    EXPECT_EQ(Grab(w.Form.CharsImage()).pixel(1, 1), White);
    w.Trigger("EditMoveRightAction");
    w.Trigger("EditMoveDownAction");
    EXPECT_EQ(w.Glyph(0).Pixels[5][5], 1);
    // Moved right and down, the pixel is now at (5, 5), and view pixel (1, 1) still shows sheet
    // pixel (4, 4).
    EXPECT_EQ(Grab(w.Form.CharsImage()).pixel(1, 1), Black);
    w.Trigger("EditCopyAction");
    // (20, 4) is the sheet cell of glyph 1.
    w.ClickSheet(QPoint(20, 4)); // glyph 1
    w.Trigger("EditPasteAction");
    // Glyph view (21, 22) at zoom 4 is glyph pixel (5, 5), where the pasted pixel lies.
    EXPECT_EQ(Grab(w.Form.CharImage()).pixel(21, 22), White);
    // The font is modified, but with no file name the caption shows no mark.
    EXPECT_EQ(w.Form.windowTitle(), "Corvane Games Remakes Font Editor");
    w.Trigger("EditClearAction");
    EXPECT_EQ(Grab(w.Form.CharImage()).pixel(21, 22), Black);
}

// Scripted dialogs with the system clipboard of the real ones.
class TClipboardDialogs : public test::TScriptedDialogs {
public:
    void SetClipboardBitmap(const common::TByteArray& bmpFile) override
    {
        // Clipboard calls go to the real dialogs, so the system clipboard is used while every
        // other dialog stays scripted.
        FQt.SetClipboardBitmap(bmpFile);
    }
    common::TByteArray ClipboardBitmap() override { return FQt.ClipboardBitmap(); }

private:
    TQtDialogs FQt;
};

TEST(WindowClipboardTest, CopyAndPasteThroughTheSystemClipboard)
{
    TClipboardDialogs dialogs;
    TMainForm form(dialogs, {});
    form.show();
    auto& chars = form.Editor().MutableState().Font.Chars;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // 8 x 8 blocks of indices 0 to 3, so each colour can be found at a known point.
            chars[7].Pixels[y][x] = static_cast<std::uint8_t>((x / 8 + y / 8) % 4);
        }
    }
    chars[7].Width = 20;
    form.Editor().SelectChar(7);
    form.Action("EditCopyToBitmapAction")->trigger();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/bmp"));
    const QByteArray bmp = data->data("image/bmp");
    // An 8-bit BMP of 64 x 64: 14 bytes of file header, 40 of information header and 256 four-byte
    // palette entries make 1078, then 64 rows of 64 bytes with no padding.
    EXPECT_EQ(bmp.size(), 1078 + 64 * 64);
    ASSERT_TRUE(data->hasImage()) << "other programs get the image too";
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(image.size(), QSize(64, 64));
    // (8, 0) is block index 1, white; (16, 0) is index 2, light grey.
    EXPECT_EQ(image.pixel(8, 0), White);
    EXPECT_EQ(image.pixel(16, 0), LightGrey);

    form.Editor().SelectChar(8);
    form.Action("EditPasteFromBitmapAction")->trigger();
    EXPECT_TRUE(dialogs.Messages.empty());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(chars[8].Pixels[y][x], chars[7].Pixels[y][x]) << x << ", " << y;
        }
    }
    // After a paste the width is the full 64, not glyph 7's width of 20.
    EXPECT_EQ(form.PanelText(3), "W: 64; P: 0; $08");

    // An image without BMP data, as other programs offer it: colours match the editor's.
    QImage offered(3, 2, QImage::Format_RGB32);
    offered.fill(Black);
    offered.setPixel(2, 1, White);
    offered.setPixel(0, 0, Grey);
    QGuiApplication::clipboard()->setImage(offered);
    form.Action("EditPasteFromBitmapAction")->trigger();
    EXPECT_EQ(chars[8].Pixels[1][2], 1);
    EXPECT_EQ(chars[8].Pixels[0][0], 3);
    EXPECT_EQ(chars[8].Pixels[0][1], 0);
    // The cell outside the picture is cleared to index 0.
    EXPECT_EQ(chars[8].Pixels[5][5], 0) << "outside the picture";

    // Text alone: the cell is cleared.
    QGuiApplication::clipboard()->setText("not a picture");
    form.Action("EditPasteFromBitmapAction")->trigger();
    EXPECT_EQ(chars[8].Pixels[1][2], 0);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST(WindowClipboardTest, PictureDataThatIsNoPictureIsRefused)
{
    TClipboardDialogs dialogs;
    TMainForm form(dialogs, {});
    form.show();
    auto& chars = form.Editor().MutableState().Font.Chars;
    form.Editor().SelectChar(5);
    // Offered under the BMP type, another picture type, and a type Qt knows no reader for.
    for (const char* type : {"image/bmp", "image/png", "image/x-unknown"}) {
        SCOPED_TRACE(type);
        // The glyph and the saved flag are set again each round, so each refusal can be seen to
        // leave them as they were.
        chars[5].Pixels[3][3] = 2;
        chars[5].Width = 7;
        form.Editor().MutableState().FontSaved = true;
        dialogs.Messages.clear();
        auto* data = new QMimeData;
        data->setData(QString::fromUtf8(type), QByteArray("no picture at all, just bytes"));
        // The clipboard takes ownership of the mime data, so the test never deletes it.
        QGuiApplication::clipboard()->setMimeData(data);
        form.Action("EditPasteFromBitmapAction")->trigger();
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"Invalid DIB."});
        EXPECT_EQ(chars[5].Pixels[3][3], 2);
        EXPECT_EQ(chars[5].Width, 7);
        EXPECT_TRUE(form.Editor().State().FontSaved);
    }

    // A PNG under another program's own name for it is read by its content.
    QImage offered(2, 2, QImage::Format_RGB32);
    offered.fill(White);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(offered.save(&buffer, "PNG"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/x-png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    dialogs.Messages.clear();
    form.Action("EditPasteFromBitmapAction")->trigger();
    EXPECT_TRUE(dialogs.Messages.empty());
    // White maps to index 1, and pixel (3, 3), outside the picture, is cleared.
    EXPECT_EQ(chars[5].Pixels[1][1], 1);
    EXPECT_EQ(chars[5].Pixels[3][3], 0);
}

TEST(WindowBitmapTest, ADamagedBmpShowsInvalidDibAndLeavesTheGlyph)
{
    test::TTempDir dir;
    fontdata::TBitmap8 picture(64, 64);
    // A valid 64 x 64 bitmap whose information header size is then made too small.
    common::TByteArray bytes = picture.ToBmpFile();
    bytes[14] = 20; // an information header of 20 bytes
    test::WriteBytes(dir.File("damaged.bmp"), bytes);

    TWindow w;
    w.State().SelectedColour = 2;
    // (40, 40) at zoom 4 is glyph pixel (10, 10), painted in colour 2.
    w.ClickGlyph(QPoint(40, 40));
    // Marked saved so the failed load can be seen to change nothing.
    w.State().FontSaved = true;
    const QImage before = Grab(w.Form.CharImage());
    w.Dialogs.Answer(dir.File("damaged.bmp"));
    w.Trigger("EditLoadFromBitmapAction");
    EXPECT_EQ(w.Dialogs.Messages, std::vector<std::string>{"Invalid DIB."});
    EXPECT_EQ(w.Glyph(0).Pixels[10][10], 2);
    EXPECT_EQ(Grab(w.Form.CharImage()), before);
    EXPECT_TRUE(w.State().FontSaved);
    EXPECT_TRUE(w.Form.isVisible()) << "the window carries on";
}

TEST(WindowPaletteTest, DoubleClickRecoloursTheViews)
{
    TWindow w;
    w.Glyph(0).Pixels[8][8] = 2;
    // Pixels written straight into the state are drawn only when the views are redrawn by hand.
    w.Form.Editor().DrawChars();
    w.Form.Editor().DrawChar();
    const QImage sheetBefore = Grab(w.Form.CharsImage());
    // A double click arrives as a click, then the double click.
    const auto doubleClick = [&w](QPoint at) {
        QTest::mouseClick(w.Form.PaletteImage(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.Form.PaletteImage(), Qt::LeftButton, {}, at);
    };
    // (5, 40) is square 2; with no colour queued the picker is cancelled, yet the first click
    // still selects the square.
    doubleClick(QPoint(5, 40)); // cancelled
    EXPECT_EQ(w.State().SelectedColour, 2);
    EXPECT_EQ(Grab(w.Form.CharsImage()), sheetBefore);

    w.Dialogs.Colours.push_back(fontdata::MakeColor(0, 0, 255));
    doubleClick(QPoint(5, 40));
    const fontdata::TColor grey = fontdata::MakeColor(160, 160, 160);
    // Each double click offered entry 2's current light grey to the picker.
    EXPECT_EQ(w.Dialogs.ColoursOffered, (std::vector<fontdata::TColor>{grey, grey}));
    // At a quarter scale, sheet view (2, 2) shows sheet pixel (8, 8).
    EXPECT_EQ(sheetBefore.pixel(2, 2), LightGrey) << "sheet pixel (8, 8) before";
    EXPECT_EQ(Grab(w.Form.CharsImage()).pixel(2, 2), 0xFF0000FFu);
    // Glyph view (33, 33) at zoom 4 is glyph pixel (8, 8).
    EXPECT_EQ(Grab(w.Form.CharImage()).pixel(33, 33), 0xFF0000FFu);
    const QImage strip = Grab(w.Form.PaletteImage());
    EXPECT_EQ(strip.pixel(8, 40), 0xFF0000FFu);
    EXPECT_EQ(w.Form.windowTitle(), "Corvane Games Remakes Font Editor");
}

TEST(QtDialogsTest, ATypedNameGetsTheExtensionOfTheChosenFilter)
{
    TWindow w;
    TEditor& e = w.Form.Editor();
    for (TFileDialog* bitmaps : {&e.SaveBmpDialog, &e.OpenBmpDialog}) {
        EXPECT_EQ(bitmaps->Filter, "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png");
        EXPECT_EQ(bitmaps->DefaultExt, "bmp");
    }
    // Filter indices count from 1; an index of 0 or past the last filter falls back to DefaultExt.
    const std::tuple<const TFileDialog*, int, const char*> cases[] = {
        {&e.SaveBmpDialog, 1, "bmp"}, {&e.SaveBmpDialog, 2, "png"},
        {&e.SaveDialog, 1, "fnt"},    {&e.OpenDialog, 2, "aft"}, // "*" names no extension
        {&e.SaveActDialog, 1, "act"}, {&e.SaveActDialog, 2, "rgb"},
        {&e.SaveActDialog, 3, "pal"}, {&e.SaveActDialog, 4, "gpl"},
        {&e.SaveBmpDialog, 0, "bmp"}, {&e.SaveBmpDialog, 3, "bmp"}, // no such filter
    };
    for (const auto& [dialog, filter, suffix] : cases) {
        EXPECT_EQ(SuffixForFilter(*dialog, filter), suffix) << dialog->Name << " " << filter;
    }
}

TEST(QtDialogsTest, FiltersReadAsWrittenAndListWhatTheirPatternsMatch)
{
    // Each "description|patterns" pair becomes the description followed by its patterns in
    // parentheses, with ";" turned into a space; the description is kept whole even when it has
    // parentheses of its own.
    EXPECT_EQ(QtNameFilters("Font (*.fnt)|*.fnt|All files (*.*)|*"),
              QStringList({"Font (*.fnt) (*.fnt)", "All files (*.*) (*)"}));
    EXPECT_EQ(QtNameFilters("Photoshop Palette / GBA Palette (*.act, *.rgb)|*.act;*.rgb"),
              QStringList({"Photoshop Palette / GBA Palette (*.act, *.rgb) (*.act *.rgb)"}));

    // What the open dialog shows: the descriptions as written.
    TWindow w;
    TQtDialogs real(&w.Form);
    QStringList shown;
    // Execute blocks in the dialog's own event loop, so this zero-delay timer runs inside it to
    // read and close the dialog.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The list is read only where the dialog has this combo box; where it has none, shown
        // stays empty.
        if (const auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < types->count(); ++i) {
                shown << types->itemText(i);
            }
        }
        box->reject();
    });
    TFileDialog dialog = w.Form.Editor().OpenDialog;
    EXPECT_FALSE(real.Execute(dialog));
    // The list shows only the descriptions; the patterns added by QtNameFilters are not displayed.
    EXPECT_EQ(shown, QStringList({"Font (*.fnt)", "All files (*.*)"}));

    // The filter chosen comes back by its place in the list.
    test::TTempDir dir;
    // FilterIndex counts from 1, the combo box from 0, so filter 2 is entry 1.
    dialog.FilterIndex = 2;
    int current = -1;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (const auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            current = types->currentIndex();
        }
        box->selectFile(QString::fromStdString(dir.File("any")));
        // accept is invoked as a slot, the way the dialog's own button would end it.
        QMetaObject::invokeMethod(box, "accept");
    });
    ASSERT_TRUE(real.Execute(dialog));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(dialog.FilterIndex, 2);
    // The "*" of filter 2 names no extension, so the bare name gets the default "aft".
    EXPECT_EQ(dialog.FileName, dir.File("any.aft"));

    // Choosing "PNG (*.png)" in the list gives a bare name that extension.
    TFileDialog bitmap = w.Form.Editor().SaveBmpDialog;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        // One step down picks the second filter, PNG.
        QTest::keyClick(types, Qt::Key_Down);
        box->selectFile(QString::fromStdString(dir.File("glyph")));
        QMetaObject::invokeMethod(box, "accept");
    });
    ASSERT_TRUE(real.Execute(bitmap));
    EXPECT_EQ(bitmap.FilterIndex, 2);
    EXPECT_EQ(bitmap.FileName, dir.File("glyph.png"));
}

// A name relative to the working folder (a font opened as "fonts/a.fnt" from the command line)
// is proposed in its own folder: Enter saves where the font came from, not in the working folder.
TEST(QtDialogsTest, ARelativeNameIsProposedInItsOwnFolder)
{
    TWindow w;
    TQtDialogs real(&w.Form);
    test::TTempDir dir;
    std::filesystem::create_directory(dir.File("fonts"));
    std::ofstream(dir.File("fonts/a.fnt")) << "font";
    const std::filesystem::path before = std::filesystem::current_path();
    // Changing the working folder makes "fonts/a.fnt" name the file just written.
    std::filesystem::current_path(dir.Path());
    TFileDialog dialog = w.Form.Editor().SaveDialog;
    dialog.FileName = "fonts/a.fnt";
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QMetaObject::invokeMethod(box, "accept");
    });
    const bool accepted = real.Execute(dialog);
    // The folder is restored before the assert, which would return from the test and leave the
    // working folder changed.
    std::filesystem::current_path(before);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(std::filesystem::path(dialog.FileName),
              std::filesystem::path(dir.File("fonts/a.fnt")));
}

TEST(QtDialogsTest, TheWindowHasTheKeyboardAgainWhenABoxCloses)
{
    TWindow w;
    TQtDialogs real(&w.Form);
    w.Form.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &w.Form);
    // Closes whatever modal box is up once its event loop runs.
    const auto closeTheBox = [] {
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->close();
            }
        });
    };
    closeTheBox();
    real.ShowMessage("Invalid DIB.");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w.Form);
    closeTheBox();
    // Closing the question box without a button counts as Cancel.
    EXPECT_EQ(real.AskYesNoCancel("Font has been modified. Save it?"), TSaveAnswer::Cancel);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w.Form);
}

TEST(WindowShortcutTest, NoTwoActionsShareAShortcut)
{
    TWindow w;
    std::map<QString, QString> owners;
    for (const QAction* action : w.Form.findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            const auto [known, added] = owners.emplace(key.toString(), action->objectName());
            EXPECT_TRUE(added) << key.toString().toStdString() << ": "
                               << known->second.toStdString() << " and "
                               << action->objectName().toStdString();
        }
    }
    // The 21 shortcuts of the action table plus Redo's second one make 22.
    EXPECT_EQ(owners.size(), 22u);
}

// Presses a key combination in the active window, as a user would.
void PressKeys(TWindow& w, Qt::Key key, Qt::KeyboardModifiers keys)
{
    // Shortcuts fire only in the active window, so it is made active first.
    QApplication::setActiveWindow(&w.Form);
    QTest::keyClick(&w.Form, key, keys);
}

TEST(WindowUndoTest, KeysUndoAndRedoAndTheCaptionTellsTheTruth)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("font.fnt"), 256, 8);
    TWindow w({dir.File("font.fnt")});
    const QString saved = "Corvane Games Remakes Font Editor - [font.fnt]";
    ASSERT_EQ(w.Form.windowTitle(), saved);
    QAction* undo = w.Form.Action("EditUndoAction");
    QAction* redo = w.Form.Action("EditRedoAction");
    EXPECT_FALSE(undo->isEnabled());
    const QImage blank = Grab(w.Form.CharImage());

    // One drag over three pixels in white.
    QTest::mouseClick(w.Form.PaletteImage(), Qt::LeftButton, {}, QPoint(8, 20));
    QWidget* view = w.Form.CharImage();
    // At zoom 32, x 40, 72 and 104 are glyph columns 1 to 3 of row 1; (110, 50) below lies in
    // column 3.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, QPoint(40, 40));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(72, 40));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, QPoint(104, 40));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, QPoint(104, 40));
    const QImage painted = Grab(view);
    EXPECT_EQ(painted.pixel(110, 50), White);
    EXPECT_EQ(w.Form.windowTitle(), saved + "*");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    PressKeys(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Grab(view), blank) << "the whole drag went back";
    // Undoing back to the loaded font removes the mark, since the caption follows the saved state.
    EXPECT_EQ(w.Form.windowTitle(), saved);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());

    PressKeys(w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Grab(view), painted);
    EXPECT_EQ(w.Form.windowTitle(), saved + "*");
    PressKeys(w, Qt::Key_Z, Qt::ControlModifier);
    // Undo then Ctrl+Shift+Z puts the drag back just as Ctrl+Y did.
    PressKeys(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Grab(view), painted);
    EXPECT_EQ(w.Form.windowTitle(), saved + "*");

    // Fit Width: the drag reached glyph column 3.
    PressKeys(w, Qt::Key_W, Qt::ControlModifier);
    // The painted columns end at column 3, so the width counts columns 0 to 3.
    EXPECT_TRUE(w.Panel(3).startsWith("W: 4;")) << w.Panel(3).toStdString();
    w.Trigger("EditUndoAction");
    // The first undo takes back Fit Width, the second the drag.
    w.Trigger("EditUndoAction");
    EXPECT_EQ(w.Form.windowTitle(), saved);
    EXPECT_TRUE(w.Form.close());
    EXPECT_TRUE(w.Dialogs.Questions.empty()) << "back at the loaded font: nothing to ask";
}

TEST(WindowPreviewTest, ShowsTheTextInTheFontAndFollowsEdits)
{
    test::TTempDir dir;
    // The map of a font written without one is all zero: every character is glyph 0.
    test::WriteFont(dir.File("font.fnt"), 256, 8, [](int g, TCharRecord& rec) {
        if (g == 0) {
            rec.Width = 3;
            rec.Pixels[0][0] = 1;
        }
    });
    TWindow w({dir.File("font.fnt")});
    // The preview is made only when first asked for.
    EXPECT_EQ(w.Form.Preview(), nullptr);
    PressKeys(w, Qt::Key_P, Qt::ControlModifier);
    TPreviewForm* preview = w.Form.Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->isWindow());

    preview->ZoomBox()->setValue(3);
    QTest::keyClicks(preview->TextEdit(), "ab");
    preview->TextEdit()->appendPlainText("a\u00e9");
    TPreviewView* view = preview->View();
    ASSERT_EQ(preview->Layout().Lines.size(), 2u);
    // Each glyph is glyph 0, 3 pixels wide, so "ab" is 6; in the second line the missing character
    // adds 4 more, giving 7.
    EXPECT_EQ(view->LineText(0), "6 px");
    EXPECT_EQ(view->LineText(1), "7 px, 1 missing");
    EXPECT_EQ(preview->StatusLabel()->text(), "Characters without a glyph: 1");

    // At zoom 3 glyph pixel (0, 0) of each glyph is a 3 x 3 white block.
    const QImage shown = Grab(view);
    EXPECT_EQ(shown.pixel(1, 1), White);
    // At zoom 3 the second glyph starts 3 * 3 = 9 pixels on.
    EXPECT_EQ(shown.pixel(9 + 1, 1), White) << "the second glyph, 3 pixels on";
    EXPECT_EQ(shown.pixel(3 + 1, 1), Black);
    // Line two starts (8 + 2) * 3 = 30 rows down: the 8-pixel cell plus 2, zoomed by 3.
    EXPECT_EQ(shown.pixel(0, (8 + 2) * 3), White) << "the second line";
    EXPECT_EQ(shown.pixel(3 * 3, (8 + 2) * 3), Red) << "the placeholder box";
    // A part painted alone (as when scrolled into view) is that part of the whole.
    for (const QRect part : {QRect(10, 1, 7, 5), QRect(4, 28, 11, 9), QRect(0, 0, 2, 40)}) {
        EXPECT_EQ(view->grab(part).toImage().convertToFormat(QImage::Format_RGB32),
                  shown.copy(part))
            << part.x() << ", " << part.y();
    }

    // Painting and setting the width in the main window show in the preview at once.
    w.State().SelectedColour = 1;
    // At zoom 32, x 69 is glyph column 2 and x 133 sets width 4, so "ab" grows to 8 pixels.
    w.ClickGlyph(QPoint(32 * 2 + 5, 5));                      // glyph pixel (2, 0)
    w.ClickGlyph(QPoint(32 * 4 + 5, 5), Qt::ControlModifier); // Width 4
    EXPECT_EQ(view->LineText(0), "8 px");
    // Glyph pixel (2, 0) at zoom 3 covers view columns 6 to 8.
    EXPECT_EQ(Grab(view).pixel(2 * 3 + 1, 1), White);
    w.Trigger("EditUndoAction");
    w.Trigger("EditUndoAction");
    // Two undos take back the width and the paint, and the preview follows.
    EXPECT_EQ(view->LineText(0), "6 px");
    EXPECT_EQ(Grab(view).pixel(2 * 3 + 1, 1), Black);
}

// Without a window manager a new window would open at the screen's corner; the preview opens
// beside the main window instead, and never over its menu bar.
TEST(WindowPreviewTest, OpensClearOfTheMainWindowsMenus)
{
    TWindow w;
    w.Trigger("ViewPreviewTextAction");
    TPreviewForm* preview = w.Form.Preview();
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    // The menu bar's rectangle in screen coordinates, to compare with the preview's frame.
    const QRect menus(w.Form.mapToGlobal(w.Form.menuBar()->geometry().topLeft()),
                      w.Form.menuBar()->geometry().size());
    EXPECT_FALSE(preview->frameGeometry().intersects(menus))
        << preview->frameGeometry().x() << "," << preview->frameGeometry().y() << " menus "
        << menus.x() << "," << menus.y();
    // The preview's frame stays within the screen's available area.
    EXPECT_TRUE(w.Form.screen()->availableGeometry().contains(preview->frameGeometry()));
}

// Closing the preview gives the keyboard back to the main window, where arrow keys move on
// through the glyphs, also where no window manager would hand it over.
TEST(WindowPreviewTest, ClosingItGivesTheKeyboardBackToTheMainWindow)
{
    TWindow w;
    w.Form.activateWindow();
    w.Trigger("ViewPreviewTextAction");
    TPreviewForm* preview = w.Form.Preview();
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    // Opening the preview gives it the keyboard.
    ASSERT_EQ(QApplication::activeWindow(), preview);
    preview->close();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w.Form);
}

TEST(WindowPreviewTest, ATableReachesGlyphsFrom128Up)
{
    test::TTempDir dir;
    // Glyph 200 is 5 pixels wide and every other glyph 1, so the width of a line shows which glyph
    // a character reached.
    test::WriteFont(dir.File("font.fnt"), 256, 8,
                    [](int g, TCharRecord& rec) { rec.Width = g == 200 ? 5 : 1; });
    const std::string table = "00!=\n8308=\xC3\xA9\n"; // e acute: glyph 200
    // The code 8308 in the table matches the code panel 3 shows for glyph 200.
    test::WriteBytes(dir.File("game.tbl"), common::TByteArray(table.begin(), table.end()));
    TWindow w({dir.File("font.fnt")});
    w.Trigger("ViewPreviewTextAction");
    TPreviewForm* preview = w.Form.Preview();
    ASSERT_NE(preview, nullptr);
    preview->TextEdit()->setPlainText("\u00e9");
    // Without a table the character is missing and takes the 4-pixel placeholder.
    EXPECT_EQ(preview->View()->LineText(0), "4 px, 1 missing");

    // A table that does not exist is reported and leaves the preview as it was.
    w.Dialogs.Answer(dir.File("missing.tbl"));
    QTest::mouseClick(preview->findChild<QPushButton*>("PreviewLoadTable"), Qt::LeftButton);
    ASSERT_EQ(w.Dialogs.Messages.size(), 1u);
    EXPECT_NE(w.Dialogs.Messages[0].find("File does not exist"), std::string::npos)
        << w.Dialogs.Messages[0];

    w.Dialogs.Answer(dir.File("game.tbl"));
    QTest::mouseClick(preview->findChild<QPushButton*>("PreviewLoadTable"), Qt::LeftButton);
    EXPECT_EQ(w.Dialogs.FileDialogsShown.back().first, "OpenTableDialog");
    EXPECT_EQ(preview->TableLabel()->text(), "game.tbl");
    // Typing goes on in the text, not on the button.
    EXPECT_EQ(preview->focusWidget(), static_cast<QWidget*>(preview->TextEdit()));
    // With the table the character reaches glyph 200, 5 pixels wide, and nothing is missing.
    EXPECT_EQ(preview->View()->LineText(0), "5 px");
    EXPECT_EQ(preview->StatusLabel()->text(), "Every character has a glyph.");
}

} // namespace
} // namespace glyphon
