/*
 * Holds the static tables from which a window builds its actions, menus and toolbar, plus two
 * helpers for showing them. Each action is described once in the action table. Menus and the
 * toolbar refer to actions only by Name, with "-" as the separator, so every name listed there
 * must match an action's Name exactly. The accessor functions return spans over these tables,
 * which live as long as the program. TipText strips the mnemonic markers for a tool tip, and
 * ActionEnabled decides from a table entry and the editor whether an action can be chosen.
 */
#include "glyphon/core/actions.h"

namespace glyphon {

namespace {

// Key None with no modifiers: the "no shortcut" value, used for every unused SecondShortcut and
// for actions without a key.
constexpr TShortcut NoKey{};

// These helpers fill TShortcut in member order, as {key, Ctrl, Shift}.
constexpr TShortcut Key(TKey key)
{
    return {key, false, false};
}

constexpr TShortcut Ctrl(TKey key)
{
    return {key, true, false};
}

constexpr TShortcut Shift(TKey key)
{
    return {key, false, true};
}

constexpr TShortcut CtrlShift(TKey key)
{
    return {key, true, true};
}

// Each entry gives, in order, Name, Caption, Hint, Shortcut, SecondShortcut, Icon and Command,
// then optionally WindowCommand, EnabledWhen and Visible. Icon is an index into the action icons,
// or -1 for none. An entry with a null Command and WindowCommand None, such as FileNewAction,
// comes out disabled from ActionEnabled. Undo and Redo are enabled by CanUndo and CanRedo instead.
// Insert To Rom is the only entry marked not visible.
const TActionDescription Actions[] = {
    {"FileNewAction", "&New...", "New", Ctrl(TKey::N), NoKey, 0, nullptr},
    {"FileOpenAction", "&Open...", "Open", Ctrl(TKey::O), NoKey, 5, &TEditor::FileOpen},
    {"FileSaveAction", "&Save", "Save", Ctrl(TKey::S), NoKey, 4, &TEditor::FileSave},
    {"FileSaveAsAction", "Save &As...", "Save As", NoKey, NoKey, -1, &TEditor::FileSaveAs},
    {"FileSaveTableAction", "Save ASCI Table...", "", NoKey, NoKey, -1, &TEditor::FileSaveTable},
    {"FileExitAction", "E&xit", "", NoKey, NoKey, -1, nullptr, TWindowCommand::Close},
    {"EditUndoAction", "U&ndo", "Undo", Ctrl(TKey::Z), NoKey, 20, &TEditor::EditUndo,
     TWindowCommand::None, &TEditor::CanUndo},
    {"EditRedoAction", "Red&o", "Redo", Ctrl(TKey::Y), CtrlShift(TKey::Z), 21, &TEditor::EditRedo,
     TWindowCommand::None, &TEditor::CanRedo},
    {"EditCopyAction", "&Copy", "Copy", Ctrl(TKey::C), NoKey, 14, &TEditor::EditCopy},
    {"EditPasteAction", "Pas&te", "Paste", Ctrl(TKey::V), NoKey, 15, &TEditor::EditPaste},
    {"EditClearAction", "Cle&ar", "Clear", Ctrl(TKey::X), NoKey, 3, &TEditor::EditClear},
    {"EditCopyToBitmapAction", "Copy To Bitmap", "Copy &To Bitmap", Ctrl(TKey::Insert), NoKey, 19,
     &TEditor::EditCopyToBitmap},
    {"EditPasteFromBitmapAction", "Paste &From Bitmap", "Paste From Bitmap", Shift(TKey::Insert),
     NoKey, 18, &TEditor::EditPasteFromBitmap},
    {"EditSaveToBitmapAction", "Save To Bitmap...", "Save To &Bitmap", Ctrl(TKey::B), NoKey, 7,
     &TEditor::EditSaveToBitmap},
    {"EditLoadFromBitmapAction", "Load From Bitmap...", "&Load From Bitmap", Ctrl(TKey::L), NoKey,
     10, &TEditor::EditLoadFromBitmap},
    {"EditSaveAllToBitmap", "Save All To Bitmap...", "", NoKey, NoKey, 7,
     &TEditor::EditSaveAllToBitmap},
    {"EditLoadAllFromBitmap", "Load All From Bitmap...", "", NoKey, NoKey, 10,
     &TEditor::EditLoadAllFromBitmap},
    {"EditFlipHorisontalAction", "Flip &Horisontal", "Flip Horisontal", Key(TKey::F1), NoKey, 12,
     &TEditor::EditFlipHorisontal},
    {"EditFlipVerticalAction", "Flip &Vertical", "Flip Vertical", Key(TKey::F2), NoKey, 11,
     &TEditor::EditFlipVertical},
    {"EditMoveUpAction", "Move &Up", "Move Up", Key(TKey::F3), NoKey, 1, &TEditor::EditMoveUp},
    {"EditMoveDownAction", "Move &Down", "Move Down", Key(TKey::F4), NoKey, 2,
     &TEditor::EditMoveDown},
    {"EditMoveLeftAction", "Move L&eft", "Move Left", Key(TKey::F5), NoKey, 8,
     &TEditor::EditMoveLeft},
    {"EditMoveRightAction", "Move &Right", "Move Right", Key(TKey::F6), NoKey, 9,
     &TEditor::EditMoveRight},
    {"EditFitWidthAction", "Fit &Width", "Fit Width", Ctrl(TKey::W), NoKey, -1,
     &TEditor::EditFitWidth},
    {"EditFitAllWidthsAction", "Fit Width of A&ll", "Fit Width of All", NoKey, NoKey, -1,
     &TEditor::EditFitAllWidths},
    {"EditImportGlyphsAction", "Import &Glyphs From Font...", "Import Glyphs From Font", NoKey,
     NoKey, -1, nullptr, TWindowCommand::ImportGlyphs},
    {"EditInsertToRomAction", "&Insert To Rom...", "Insert To Rom", Ctrl(TKey::I), NoKey, -1,
     nullptr, TWindowCommand::None, nullptr, false},
    {"PaletteLoadAction", "L&oad...", "Load Palette", NoKey, NoKey, -1, &TEditor::PaletteLoad},
    {"PaletteSaveAction", "Sa&ve...", "Save Palette", NoKey, NoKey, -1, &TEditor::PaletteSave},
    {"ViewPreviewTextAction", "&Preview Text...", "Preview Text", Ctrl(TKey::P), NoKey, -1, nullptr,
     TWindowCommand::ShowPreview},
};

// Each menu lists action names or the separator "-", in the order they are shown.
const char* const FileMenuItems[] = {"FileNewAction",
                                     "FileOpenAction",
                                     "FileSaveAction",
                                     "FileSaveAsAction",
                                     "-",
                                     "FileSaveTableAction",
                                     "-",
                                     "FileExitAction"};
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
                                     "EditImportGlyphsAction",
                                     "EditInsertToRomAction"};
const char* const PaletteMenuItems[] = {"PaletteLoadAction", "PaletteSaveAction"};
const char* const ViewMenuItems[] = {"ViewPreviewTextAction"};

// Each entry gives a title, an object name and an item list. The menu bar shows the menus in this
// order.
const TMenuDescription Menus[] = {
    {"File", "FileMenu", FileMenuItems},
    {"Edit", "EditMenu", EditMenuItems},
    {"Palette", "PaletteMenu", PaletteMenuItems},
    {"View", "ViewMenu", ViewMenuItems},
};

// Toolbar buttons, by action name. Every action listed here has an icon number other than -1.
const char* const ToolBar[] = {"FileNewAction",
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

} // namespace

std::span<const TActionDescription> ActionDescriptions()
{
    // A span over the static array, valid for the whole program.
    return Actions;
}

std::span<const TMenuDescription> MenuDescriptions()
{
    return Menus;
}

std::span<const char* const> ToolBarItems()
{
    // The span covers the whole array, separators included; callers tell "-" apart by comparing
    // with Separator.
    return ToolBar;
}

std::string TipText(std::string_view text)
{
    // An '&' is skipped and the character after it is kept as it is. So "Pas&te" gives "Paste",
    // "a&&b" gives "a&b", and an '&' at the very end is dropped.
    std::string tip;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pre-increment steps past the '&'. When the '&' was the last character, the loop
        // stops before text[i] would read past the end.
        if (text[i] == '&' && ++i == text.size()) {
            break;
        }
        tip += text[i];
    }
    return tip;
}

bool ActionEnabled(const TActionDescription& action, const TEditor& editor)
{
    // When EnabledWhen is set, it alone decides, even for an action that has a Command.
    if (action.EnabledWhen != nullptr) {
        return (editor.*action.EnabledWhen)();
    }
    // Otherwise an action is enabled exactly when it has something to run: an editor command or a
    // window command.
    return action.Command != nullptr || action.WindowCommand != TWindowCommand::None;
}

} // namespace glyphon
