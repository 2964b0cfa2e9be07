#pragma once

#include "glyphon/core/editor.h"

#include <span>
#include <string>
#include <string_view>

namespace glyphon {

// The keys the actions' shortcuts use; each window maps them to its toolkit's key codes.
enum class TKey { None, B, C, I, L, N, O, P, S, V, W, X, Y, Z, Insert, F1, F2, F3, F4, F5, F6 };

// A key with the modifiers held; Key None is no shortcut.
struct TShortcut {
    TKey Key = TKey::None;
    bool Ctrl = false;
    bool Shift = false;
};

// What an action runs that is the window's own rather than the editor's.
enum class TWindowCommand { None, Close, ShowPreview, ImportGlyphs };

// An action's description: everything a window needs to build it with its toolkit. The action
// runs the editor's Command or, when that is empty, the window's own command; with neither it is
// shown disabled.
struct TActionDescription {
    // The object name tests and menus find it by ("FileOpenAction").
    const char* Name;
    // The menu text, '&' before the mnemonic.
    const char* Caption;
    // The tool tip; empty for none.
    const char* Hint;
    TShortcut Shortcut;
    // A second shortcut that does the same; Key None for none.
    TShortcut SecondShortcut;
    // Index of the action's picture in the action icons; -1 for none.
    int Icon;
    void (TEditor::*Command)();
    TWindowCommand WindowCommand = TWindowCommand::None;
    // When set, the action is enabled exactly while this gives true (asked again whenever the
    // editor reports a history change).
    bool (TEditor::*EnabledWhen)() const = nullptr;
    bool Visible = true;
};

// One menu of the menu bar: its title, object name and items, action names or Separator.
struct TMenuDescription {
    const char* Title;
    const char* Name;
    std::span<const char* const> Items;
};

// The item that stands for a separator in menus and the toolbar.
inline constexpr std::string_view Separator = "-";

// Every action of the main window, in the order they are made.
std::span<const TActionDescription> ActionDescriptions();
// The menus of the main window, left to right.
std::span<const TMenuDescription> MenuDescriptions();
// The toolbar's buttons, left to right.
std::span<const char* const> ToolBarItems();

// A hint or caption as a tool tip shows it: "&" only marks the access letter, and "&&" stands for
// the character itself.
std::string TipText(std::string_view text);

// Whether the action may be chosen now.
bool ActionEnabled(const TActionDescription& action, const TEditor& editor);

} // namespace glyphon
