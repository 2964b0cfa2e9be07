/*
 * Tests the editor's action table: names, shortcuts, menu and toolbar entries, access letters,
 * tool tips, when actions are enabled and which icons they draw. ActionDescriptions lists the
 * actions. Menus and the toolbar refer to actions by name, with Separator marking gaps.
 * ActionEnabled asks the editor state whether an action may be chosen.
 */
#include "glyphon/core/action_icons.h"
#include "glyphon/core/actions.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace glyphon {
namespace {

using test::TEditorFixture;

// Searches linearly by name; a null result means no action has that name.
const TActionDescription* Find(std::string_view name)
{
    for (const TActionDescription& action : ActionDescriptions()) {
        if (action.Name == name) {
            return &action;
        }
    }
    return nullptr;
}

TEST(ActionTableTest, MenusAndToolbarNameEveryActionOnceAndNothingElse)
{
    std::set<std::string> names;
    // A shortcut is its key together with the Ctrl and Shift flags, so one key with different
    // modifiers counts as different shortcuts. Both slots of every action share one set, and
    // TKey::None marks an empty slot.
    std::set<std::tuple<TKey, bool, bool>> shortcuts;
    for (const TActionDescription& action : ActionDescriptions()) {
        SCOPED_TRACE(action.Name);
        EXPECT_TRUE(names.insert(action.Name).second) << "two actions of one name";
        for (const TShortcut& key : {action.Shortcut, action.SecondShortcut}) {
            if (key.Key != TKey::None) {
                EXPECT_TRUE(shortcuts.insert({key.Key, key.Ctrl, key.Shift}).second)
                    << "shortcut taken twice";
            }
        }
    }
    std::set<std::string> inMenus;
    for (const TMenuDescription& menu : MenuDescriptions()) {
        for (const char* item : menu.Items) {
            // Separator entries are recognised by pointer comparison with Separator, not by their
            // text.
            if (item != Separator) {
                EXPECT_EQ(names.count(item), 1u) << menu.Name << ": " << item;
                EXPECT_TRUE(inMenus.insert(item).second) << item << " in two menu places";
            }
        }
    }
    // Together with the checks above, this makes menu entries and actions match one to one.
    EXPECT_EQ(inMenus, names) << "every action sits in a menu";
    // Toolbar items need only name a known action. One may appear there more than once or not at
    // all.
    for (const char* item : ToolBarItems()) {
        EXPECT_TRUE(item == Separator || names.count(item) == 1) << item;
    }
}

// Tool tips show no access letter: the mark goes, and a doubled one stands for itself.
TEST(ActionTableTest, TipsShowHintsWithoutTheAccessMark)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Copy &To Bitmap", "Copy To Bitmap"},
        {"&Load From Bitmap", "Load From Bitmap"},
        {"Save", "Save"},
        {"Fonts && Tables", "Fonts & Tables"},
        {"Trailing&", "Trailing"},
        {"", ""},
    };
    for (const auto& [hint, tip] : cases) {
        EXPECT_EQ(TipText(hint), tip) << hint;
    }
}

// A letter marked with "&" runs its entry when typed in the open menu, but only when no other
// shown entry of that menu marks the same letter: then the key only moves between them. The
// editor's own entries must leave the letters of the others (Move Up, Move Right, Clear) alone.
TEST(ActionTableTest, NoTwoEntriesOfAMenuShareAnAccessLetter)
{
    for (const TMenuDescription& menu : MenuDescriptions()) {
        std::map<char, std::string> letters;
        for (const char* item : menu.Items) {
            const TActionDescription* action = item == Separator ? nullptr : Find(item);
            // Hidden actions and separators are skipped, since only shown entries compete for a
            // letter.
            if (action == nullptr || !action->Visible) {
                continue;
            }
            const std::string_view caption = action->Caption;
            const std::size_t mark = caption.find('&');
            // Only the first "&" counts, and one at the very end marks nothing.
            if (mark == std::string_view::npos || mark + 1 >= caption.size()) {
                continue;
            }
            // Letters are compared without case, so "&A" and "&a" clash.
            const char letter =
                static_cast<char>(std::tolower(static_cast<unsigned char>(caption[mark + 1])));
            const auto [other, isNew] = letters.emplace(letter, action->Name);
            EXPECT_TRUE(isNew) << menu.Name << ": " << action->Name << " and " << other->second
                               << " both mark " << letter;
        }
    }
}

TEST(ActionTableTest, WhatMayBeChosenFollowsTheCommandsAndTheHistory)
{
    TEditorFixture f;
    const std::pair<const char*, bool> atStart[] = {
        {"FileOpenAction", true},         {"FileExitAction", true},
        {"ViewPreviewTextAction", true},  {"FileNewAction", false},
        {"EditInsertToRomAction", false}, {"EditUndoAction", false},
        {"EditRedoAction", false},        {"EditImportGlyphsAction", true},
    };
    for (const auto& [name, enabled] : atStart) {
        const TActionDescription* action = Find(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(ActionEnabled(*action, f.Editor), enabled) << name;
    }
    // This action is hidden as well as disabled at the start.
    EXPECT_FALSE(Find("EditInsertToRomAction")->Visible);

    // One pixel set in an 8-pixel cell gives the move something to shift.
    f.UseCellSize(8);
    f.Current().Pixels[0][0] = 1;
    f.Editor.EditMoveDown();
    EXPECT_TRUE(ActionEnabled(*Find("EditUndoAction"), f.Editor));
    EXPECT_FALSE(ActionEnabled(*Find("EditRedoAction"), f.Editor));
    // Undoing moves the step to the redo side, so the two checks swap.
    f.Editor.EditUndo();
    EXPECT_FALSE(ActionEnabled(*Find("EditUndoAction"), f.Editor));
    EXPECT_TRUE(ActionEnabled(*Find("EditRedoAction"), f.Editor));
}

TEST(ActionTableTest, EveryIconAnActionNamesHasAPictureOfItsOwn)
{
    std::map<int, TIconPixels> used;
    for (const TActionDescription& action : ActionDescriptions()) {
        if (action.Icon >= 0) {
            const std::optional<TIconPixels> pixels = ActionIconPixels(action.Icon);
            ASSERT_TRUE(pixels) << action.Name;
            used.emplace(action.Icon, *pixels);
        }
    }
    // Every index from -1 to one past LastIconIndex must have pixels exactly when some action uses
    // it. Unused indices inside the range must give nothing as well.
    for (int index = -1; index <= LastIconIndex + 1; ++index) {
        EXPECT_EQ(ActionIconPixels(index).has_value(), used.count(index) == 1) << index;
    }
    std::set<TIconPixels> distinct;
    for (const auto& [index, pixels] : used) {
        EXPECT_TRUE(distinct.insert(pixels).second) << "icon " << index << " repeats another";
        // A picture counts as drawing something when at least one pixel has 0xFF in its top byte.
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(),
                                [](std::uint32_t p) { return p >> 24 == 0xFF; }))
            << "icon " << index << " draws nothing";
    }
}

} // namespace
} // namespace glyphon
