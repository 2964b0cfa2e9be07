/*
 * Checks that each editor command records one undo step that undoes and redoes to the exact glyph
 * records. It also checks that a mouse drag from press to release is a single step, that a command
 * leaving every record unchanged records nothing, and that both the saved mark and the packed
 * widths a save recomputes follow the history position. Most tests drive the editor through
 * TEditorFixture: its Drag and mouse calls feed view coordinates, Dialogs supplies answers and
 * collects messages, and View logs refresh events. The last tests call TUndoHistory directly to
 * check its byte limit, which drops the oldest steps and any saved state that began with them, and
 * to check that width-only steps store no pixels.
 */
#include "editor_fixture.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/glyph_edit.h"
#include "glyphon/core/sheet_transfer.h"
#include "glyphon/core/undo_history.h"

#include <gtest/gtest.h>

namespace glyphon {
namespace {

using fontdata::TCharRecord;
using test::SameGlyphs;
using test::TEditorFixture;

// Left button down, with Ctrl optional. It is passed at presses and moves, and at a release to
// show that the left button is still held.
TShiftState Held(bool ctrl = false)
{
    TShiftState shift;
    shift.Left = true;
    shift.Ctrl = ctrl;
    return shift;
}

// A 16-pixel-cell editor on glyph 3, which holds a pattern 10 pixels wide; glyph 4 is absent
// from the font, the copy buffer holds another pattern, and the clipboard a 20 x 20 picture.
void SetUpGlyphs(TEditorFixture& f, const test::TTempDir& dir)
{
    f.UseCellSize(16);
    // Each glyph gets its own pattern, a Width of g % 13 and a PackedWidth of g % 5, so commands
    // that touch every glyph change something, and SameGlyphs can catch records that end up mixed.
    for (int g = 0; g < 256; ++g) {
        test::FillPattern(f.Glyph(g), g);
        f.Glyph(g).Width = static_cast<std::uint8_t>(g % 13);
        f.Glyph(g).PackedWidth = static_cast<std::uint8_t>(g % 5);
    }
    f.Glyph(3).Width = 10;
    // Glyph 4 is used only by the "paste onto an absent glyph" case.
    f.Glyph(4).Empty = 1;
    // The copy buffer differs from glyph 3, so a paste is a real change.
    test::FillPattern(f.State().CharBuffer, 99);
    f.State().CharBuffer.Width = 7;
    f.State().SelectedColour = 2;
    f.Editor.SelectChar(3);

    // The picture uses the editor's own colour table, so its indices (x + y) % 4 map to font
    // colours. It serves the clipboard for paste from bitmap and glyph.bmp for load from bitmap.
    fontdata::TBitmap8 picture(20, 20);
    picture.ColorTable() = f.State().CharDIB.ColorTable();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            picture.Row(y)[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x + y) % 4);
        }
    }
    f.Dialogs.Clipboard = picture.ToBmpFile();
    picture.SaveToBmpFile(dir.File("glyph.bmp"));

    // The sheet holds every glyph moved down, so loading it back changes every glyph rather than
    // reproducing the font.
    fontdata::TChars shifted = f.State().Font.Chars;
    for (TCharRecord& rec : shifted) {
        MoveDown(rec, 16, 16);
    }
    TransferSheet(shifted, 16, 16, f.State().FontPalette).SaveToBmpFile(dir.File("sheet.bmp"));
}

TEST(UndoTest, EveryCommandIsOneStepThatUndoesAndRedoesToTheExactRecords)
{
    struct TCase {
        const char* Name;
        std::function<void(TEditorFixture&, const test::TTempDir&)> Command;
    };
    const TCase cases[] = {
        {"paint drag",
         [](TEditorFixture& f, auto&) {
             f.Drag({{5, 5}, {40, 5}, {40, 60}});
         }},
        {"ctrl width",
         [](TEditorFixture& f, auto&) {
             f.Editor.CharMouseDown(TMouseButton::Left, Held(true), 100, 0);
             f.Editor.CharMouseUp(TShiftState{});
         }},
        {"clear", [](TEditorFixture& f, auto&) { f.Editor.EditClear(); }},
        {"paste", [](TEditorFixture& f, auto&) { f.Editor.EditPaste(); }},
        {"paste onto an absent glyph",
         [](TEditorFixture& f, auto&) {
             f.Editor.SelectChar(4);
             f.Editor.EditPaste();
         }},
        {"flip horisontal", [](TEditorFixture& f, auto&) { f.Editor.EditFlipHorisontal(); }},
        {"flip vertical", [](TEditorFixture& f, auto&) { f.Editor.EditFlipVertical(); }},
        {"move up", [](TEditorFixture& f, auto&) { f.Editor.EditMoveUp(); }},
        {"move down", [](TEditorFixture& f, auto&) { f.Editor.EditMoveDown(); }},
        {"move left", [](TEditorFixture& f, auto&) { f.Editor.EditMoveLeft(); }},
        {"move right", [](TEditorFixture& f, auto&) { f.Editor.EditMoveRight(); }},
        {"paste from bitmap", [](TEditorFixture& f, auto&) { f.Editor.EditPasteFromBitmap(); }},
        {"load from bitmap",
         [](TEditorFixture& f, const test::TTempDir& dir) {
             f.Dialogs.Answer(dir.File("glyph.bmp"));
             f.Editor.EditLoadFromBitmap();
         }},
        {"load all from bitmap",
         [](TEditorFixture& f, const test::TTempDir& dir) {
             f.Dialogs.Answer(dir.File("sheet.bmp"));
             f.Editor.EditLoadAllFromBitmap();
         }},
        {"fit width", [](TEditorFixture& f, auto&) { f.Editor.EditFitWidth(); }},
        {"fit width of all", [](TEditorFixture& f, auto&) { f.Editor.EditFitAllWidths(); }},
    };
    // Each case gets a fresh fixture and directory, so no history or files carry over between
    // cases.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        TEditorFixture f;
        SetUpGlyphs(f, dir);
        const fontdata::TChars before = f.State().Font.Chars;
        c.Command(f, dir);
        ASSERT_TRUE(f.Dialogs.Messages.empty());
        const fontdata::TChars after = f.State().Font.Chars;
        // A command that changed nothing would record no step and pass the undo and redo checks
        // vacuously.
        ASSERT_FALSE(SameGlyphs(before, after)) << "the command changed nothing";
        // After the command the history has one step and stands after it.
        EXPECT_EQ(f.Editor.History().Position(), 1u);
        EXPECT_EQ(f.Editor.History().StepCount(), 1u);

        f.ClearEvents();
        f.Editor.EditUndo();
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, before));
        // Undo repaints the glyph list and the glyph, and also reports Saved because the starting
        // state counts as saved. Redo gives test::GlyphRefresh instead.
        EXPECT_EQ(f.View.Events, (std::vector<std::string>{"DrawChars", "DrawChar", "Saved"}));
        EXPECT_FALSE(f.Editor.CanUndo());
        // At position 0 a further undo leaves the records as they are.
        f.Editor.EditUndo();
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, before)) << "nothing more to undo";

        f.ClearEvents();
        f.Editor.EditRedo();
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, after));
        EXPECT_EQ(f.View.Events, test::GlyphRefresh);
        EXPECT_FALSE(f.Editor.CanRedo());
        f.Editor.EditRedo();
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, after)) << "nothing more to redo";
    }
}

TEST(UndoTest, ADragIsOneStepFromPressToRelease)
{
    TEditorFixture f; // 64-pixel cells: 4 view pixels a glyph pixel
    f.State().SelectedColour = 1;
    // 4 view pixels per glyph pixel: x = 0, 4, 8 paint row 0, columns 0 to 2, as one step.
    f.Drag({{0, 0}, {4, 0}, {8, 0}});
    // y = 40 is row 10; this drag paints columns 0 and 1.
    f.Drag({{0, 40}, {4, 40}});
    // The third drag starts on row 20 and stays open in a group.
    f.Editor.CharMouseDown(TMouseButton::Left, Held(), 0, 80); // not released yet
    f.Editor.CharMouseMove(Held(), 4, 80);
    EXPECT_EQ(f.Editor.History().StepCount(), 2u) << "the open drag is no step yet";
    EXPECT_TRUE(f.Editor.History().InGroup());

    // Undo during the drag closes it first, then takes it back whole.
    f.Editor.EditUndo();
    // Undo closed the open group and took back both of its pixels, while the second drag's pixels
    // on row 10 remain.
    EXPECT_EQ(f.Glyph(0).Pixels[20][0], 0);
    EXPECT_EQ(f.Glyph(0).Pixels[20][1], 0);
    EXPECT_EQ(f.Glyph(0).Pixels[10][1], 1);
    EXPECT_TRUE(f.Editor.CanRedo());
    // The rest of that drag is one step of its own.
    f.Editor.CharMouseMove(Held(), 8, 80);
    EXPECT_FALSE(f.Editor.CanRedo()) << "the new change will drop the undone drag";
    f.Editor.CharMouseMove(Held(), 12, 80);
    f.Editor.CharMouseUp(TShiftState{});
    // The steps are the two earlier drags plus the remainder of the third, which painted columns 2
    // and 3.
    EXPECT_EQ(f.Editor.History().StepCount(), 3u);
    EXPECT_FALSE(f.Editor.CanRedo());

    f.Editor.EditUndo();
    EXPECT_EQ(f.Glyph(0).Pixels[20][2], 0);
    EXPECT_EQ(f.Glyph(0).Pixels[20][3], 0);
    f.Editor.EditUndo();
    EXPECT_EQ(f.Glyph(0).Pixels[10][0], 0);
    EXPECT_EQ(f.Glyph(0).Pixels[0][2], 1) << "the first drag stays";
    f.Editor.EditUndo();
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(f.Glyph(0).Pixels[0][x], 0) << "the first drag went back whole";
    }

    // Releasing the right button while the left is held does not end the drag.
    f.Editor.CharMouseDown(TMouseButton::Left, Held(), 0, 0);
    // The shift state at this release still has Left set, so the drag continues.
    f.Editor.CharMouseUp(Held());
    f.Editor.CharMouseMove(Held(), 4, 0);
    f.Editor.CharMouseUp(TShiftState{});
    // The three undos left position 0, so the new drag replaced all three steps and is now the
    // only one.
    EXPECT_EQ(f.Editor.History().StepCount(), 1u);
}

TEST(UndoTest, KeysLetGoOrPressedDuringADragDoNotSplitIt)
{
    struct TCase {
        const char* Name;
        TMouseButton Button;
        bool CtrlAtPress;
    };
    // Each drag sets the width at the press (Ctrl held), then Ctrl is let go and the left button
    // paints three pixels, or the reverse: paints, then Ctrl goes down and a right press with it
    // sets the width.
    const TCase cases[] = {
        {"ctrl+left press, ctrl let go", TMouseButton::Left, true},
        {"left press, then ctrl+right", TMouseButton::Left, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditorFixture f; // 64-pixel cells: 4 view pixels a glyph pixel
        f.State().SelectedColour = 1;
        const fontdata::TChars before = f.State().Font.Chars;
        // x = 40 is glyph column 10. A Ctrl press there sets Width 10, while a plain left press
        // paints there instead.
        f.Editor.CharMouseDown(c.Button, Held(c.CtrlAtPress), 40, 0);
        for (int x = 0; x < 12; x += 4) {
            // y = 8 is row 2; these moves paint columns 0 to 2 without Ctrl.
            f.Editor.CharMouseMove(Held(), x, 8);
        }
        if (!c.CtrlAtPress) {
            TShiftState both = Held(true);
            both.Right = true;
            f.Editor.CharMouseDown(TMouseButton::Right, both, 40, 0);
            f.Editor.CharMouseUp(Held(true));      // the right button goes up, the left stays
            f.Editor.CharMouseMove(Held(), 12, 8); // Ctrl let go again: paints on
            f.Editor.CharMouseUp(TShiftState{});
        } else {
            f.Editor.CharMouseMove(Held(), 12, 8);
            f.Editor.CharMouseUp(TShiftState{});
        }
        // Both cases end with Width 10 and column 3 of row 2 painted, all within one step that a
        // single undo takes back.
        EXPECT_EQ(f.Glyph(0).Width, 10);
        EXPECT_EQ(f.Glyph(0).Pixels[2][3], 1);
        EXPECT_EQ(f.Editor.History().StepCount(), 1u);
        f.Editor.EditUndo();
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, before));
    }
}

TEST(UndoTest, ChangesThatLeaveEveryRecordMakeNoStep)
{
    TEditorFixture f;
    f.Glyph(0).Width = 1;
    f.Drag({{0, 0}, {4, 4}});      // colour 0 onto colour 0
    f.Editor.EditFlipHorisontal(); // a glyph 1 pixel wide does not flip
    f.Editor.EditClear();          // clears width 1 to 0: a real change
    f.Editor.EditClear();          // already clear
    // Only the first clear counted. The drag, the flip and the second clear left every record as
    // it was.
    EXPECT_EQ(f.Editor.History().StepCount(), 1u);
    f.Editor.EditUndo();
    EXPECT_EQ(f.Glyph(0).Width, 1);
}

TEST(UndoTest, TheSavedMarkFollowsTheHistoryPosition)
{
    test::TTempDir dir;
    // All 256 glyphs are 8 wide, so the paints below land inside them.
    test::WriteFont(dir.File("font.fnt"), 256, 8, [](int, TCharRecord& rec) { rec.Width = 8; });
    TEditorFixture f;
    f.Editor.LoadFont(dir.File("font.fnt"));
    const auto paint = [&f](int x) {
        f.State().SelectedColour = 1;
        f.Drag({{x * 32, 0}});
    };
    // Two steps; the loaded state is position 0, and the history treats it as saved.
    paint(0);
    paint(1);
    EXPECT_FALSE(f.State().FontSaved);
    f.Editor.EditUndo();
    f.Editor.EditUndo();
    EXPECT_TRUE(f.State().FontSaved) << "back at the loaded state";
    // The caption ends in ']' when saved and in '*' when not.
    EXPECT_EQ(f.Editor.Caption().back(), ']');
    EXPECT_TRUE(f.Editor.ConfirmSave());
    EXPECT_TRUE(f.Dialogs.Questions.empty()) << "nothing to ask";
    f.Editor.EditRedo();
    EXPECT_FALSE(f.State().FontSaved);
    EXPECT_EQ(f.Editor.Caption().back(), '*');

    // The save moves the saved mark to position 1, and the next lines check that FontSaved holds
    // only there.
    f.Editor.FileSave(); // saved after one step
    EXPECT_TRUE(f.State().FontSaved);
    f.Editor.EditUndo();
    EXPECT_FALSE(f.State().FontSaved) << "the file holds the painted pixel";
    f.Editor.EditRedo();
    EXPECT_TRUE(f.State().FontSaved);
    f.Editor.EditRedo();
    EXPECT_FALSE(f.State().FontSaved);
    f.Editor.EditUndo();
    EXPECT_TRUE(f.State().FontSaved);

    // A new change after undoing past the save makes the saved state unreachable.
    f.Editor.EditUndo();
    // Undo is at position 0 here, so this paint replaces steps 1 and 2, and with them the position
    // the file was saved at.
    paint(5);
    f.Editor.EditUndo();
    EXPECT_FALSE(f.State().FontSaved);
    f.Editor.EditRedo();
    EXPECT_FALSE(f.State().FontSaved);

    // A load starts a new history.
    f.Editor.LoadFont(dir.File("font.fnt"));
    EXPECT_FALSE(f.Editor.CanUndo());
    EXPECT_FALSE(f.Editor.CanRedo());
    EXPECT_EQ(f.Editor.History().StepCount(), 0u);
    // There is nothing to undo after a load. The pixel paint(0) set comes from the file written by
    // the save at position 1.
    f.Editor.EditUndo();
    EXPECT_EQ(f.Glyph(0).Pixels[0][0], 1) << "the saved pixel, from the file";
    EXPECT_TRUE(f.State().FontSaved);
}

TEST(UndoTest, LoadAllFromBitmapMarksTheFontAndUndoAndRedoTellTheTruth)
{
    test::TTempDir dir;
    TEditorFixture f;
    f.UseCellSize(8);
    fontdata::TChars glyphs(256);
    // The sheet differs from the starting font only in pixel [0][0] of glyph 0.
    glyphs[0].Pixels[0][0] = 1;
    TransferSheet(glyphs, 8, 8, f.State().FontPalette).SaveToBmpFile(dir.File("sheet.bmp"));

    f.Dialogs.Answer(dir.File("sheet.bmp"));
    f.Editor.EditLoadAllFromBitmap();
    EXPECT_FALSE(f.State().FontSaved);
    f.Editor.EditUndo();
    EXPECT_TRUE(f.State().FontSaved) << "back at the state the editor started with";
    f.Editor.EditRedo();
    EXPECT_FALSE(f.State().FontSaved);
    EXPECT_FALSE(f.Editor.ConfirmSave()) << "the question is asked and cancelled";
    EXPECT_EQ(f.Dialogs.Questions.size(), 1u);
}

// A font of one glyph, 8 rows, stored 5 pixels wide in 3 bytes a row (a save would take 2).
common::TByteArray WideStoredFont()
{
    // Byte 8 of the header holds the glyph height and byte 10 the glyph count.
    common::TByteArray bytes(fontdata::FontHeaderSize, 0);
    bytes[8] = 8;  // GlyphHeight
    bytes[10] = 1; // GlyphCount
    // The glyph's 4-byte little-endian data offset points just past itself, to the width and
    // row-size bytes that follow.
    const std::uint32_t offset = fontdata::FontHeaderSize + 4;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
    }
    // Width 5, then 3 stored bytes a row; 0x55 is four 2-bit fields of 1. Five 2-bit pixels fit in
    // 2 bytes, which is the size a save uses.
    bytes.push_back(5);
    bytes.push_back(3);
    for (int i = 0; i < 8 * 3; ++i) {
        bytes.push_back(0x55); // colour 1 in every pixel of every stored byte
    }
    return bytes;
}

TEST(UndoTest, PackedWidthsRecomputedByASaveComeBackWithTheSavedState)
{
    // Saved at the end of the history: undo, then redo back to the save.
    {
        test::TTempDir dir;
        test::WriteBytes(dir.File("font.fnt"), WideStoredFont());
        TEditorFixture f;
        f.UseCellSize(8);
        f.Editor.LoadFont(dir.File("font.fnt"));
        ASSERT_EQ(f.Glyph(0).PackedWidth, 3);
        // With 8-pixel cells one glyph pixel is 32 view pixels, so x = 224 sets Width 7. Seven
        // pixels at 2 bits also fit in 2 bytes.
        f.Editor.CharMouseDown(TMouseButton::Left, Held(true), 32 * 7, 0); // Width 7
        f.Editor.FileSave();
        const fontdata::TChars saved = f.State().Font.Chars;
        // The save recomputes PackedWidth from 3 to 2 and leaves the saved records at the end of
        // the history.
        ASSERT_EQ(saved[0].PackedWidth, 2);
        f.Editor.EditUndo();
        EXPECT_EQ(f.Glyph(0).Width, 5);
        // Undo brings back the record as loaded, with its stored 3-byte rows.
        EXPECT_EQ(f.Glyph(0).PackedWidth, 3) << "as loaded";
        f.Editor.EditRedo();
        // Redo returns to the records the save produced, not to the ones recorded before it.
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, saved));
        EXPECT_TRUE(f.State().FontSaved);
    }
    // Saved with a step to redo: redo, then undo back to the save.
    {
        test::TTempDir dir;
        test::WriteBytes(dir.File("font.fnt"), WideStoredFont());
        TEditorFixture f;
        f.UseCellSize(8);
        f.Editor.LoadFont(dir.File("font.fnt"));
        f.Editor.CharMouseDown(TMouseButton::Left, Held(true), 32 * 7, 0);
        f.Editor.EditUndo();
        // Here the save happens at position 0, with the width step still available to redo.
        f.Editor.FileSave();
        const fontdata::TChars saved = f.State().Font.Chars;
        ASSERT_EQ(saved[0].PackedWidth, 2);
        f.Editor.EditRedo();
        EXPECT_EQ(f.Glyph(0).Width, 7);
        EXPECT_FALSE(f.State().FontSaved);
        f.Editor.EditUndo();
        EXPECT_TRUE(SameGlyphs(f.State().Font.Chars, saved));
        EXPECT_TRUE(f.State().FontSaved);
    }
}

TEST(UndoTest, EveryPositionShowsThePackedWidthTheFontHadThere)
{
    // Glyph 0 is 5 pixels wide and stored 3 bytes a row, as another program may write it; a save
    // makes that 2. Two steps paint glyphs 1 and 2 and leave glyph 0 alone. Wherever the save
    // happens, only that position has PackedWidth 2.
    for (const std::size_t savedAt : {0u, 1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "saved at position " << savedAt);
        test::TTempDir dir;
        TEditorFixture f;
        f.UseCellSize(8);
        // Gives FileSave a file to write in the temporary directory.
        f.State().FontFileName = dir.File("font.fnt");
        f.Glyph(0).Width = 5;
        f.Glyph(0).PackedWidth = 3;
        f.State().SelectedColour = 1;
        for (const int g : {1, 2}) {
            f.Editor.SelectChar(g);
            f.Drag({{0, 0}});
        }
        while (f.Editor.History().Position() > savedAt) {
            f.Editor.EditUndo();
        }
        f.Editor.FileSave();
        ASSERT_EQ(f.Glyph(0).PackedWidth, 2);

        // Walks back to the start, then forward through every position, checking PackedWidth and
        // the saved mark at each.
        while (f.Editor.CanUndo()) {
            f.Editor.EditUndo();
        }
        for (std::size_t position = 0;; ++position) {
            ASSERT_EQ(f.Editor.History().Position(), position);
            EXPECT_EQ(f.Glyph(0).PackedWidth, position == savedAt ? 2 : 3) << position;
            EXPECT_EQ(f.State().FontSaved, position == savedAt) << position;
            // Glyph 1's pixel shows which steps have been applied at this position.
            EXPECT_EQ(f.Glyph(1).Pixels[0][0], position >= 1 ? 1 : 0);
            if (!f.Editor.CanRedo()) {
                break;
            }
            f.Editor.EditRedo();
        }
        while (f.Editor.History().Position() > savedAt) {
            f.Editor.EditUndo();
        }
        EXPECT_EQ(f.Glyph(0).PackedWidth, 2) << "back at the save";
    }
}

TEST(UndoHistoryTest, OldestStepsGoWhenTheHistoryOutgrowsItsLimit)
{
    // Each step changes pixels of one glyph: about 8 KiB, so 3 steps fit in 30 KiB.
    TUndoHistory history(30 * 1024);
    fontdata::TChars chars(1);
    // Each call records glyph 0's old and new record, applies the new one, and closes the step
    // with EndChange.
    const auto change = [&](std::uint8_t value) {
        TCharRecord rec = chars[0];
        rec.Pixels[0][0] = value;
        history.Record(0, chars[0], rec);
        chars[0] = rec;
        history.EndChange();
    };
    change(1);
    // The saved mark sits at position 1, after the first step.
    history.MarkSaved();
    change(2);
    change(3);
    EXPECT_EQ(history.StepCount(), 3u);
    // The oldest step goes, so the saved state becomes the start of the history.
    change(4); // drops the first step; the saved state is where it began
    EXPECT_EQ(history.StepCount(), 3u);
    EXPECT_LE(history.ByteSize(), 30u * 1024);
    // Three undos reach the oldest kept state, the saved one, where the pixel value is 1.
    history.Undo(chars);
    history.Undo(chars);
    EXPECT_FALSE(history.AtSavedState());
    history.Undo(chars);
    EXPECT_TRUE(history.AtSavedState());
    EXPECT_EQ(chars[0].Pixels[0][0], 1);
    EXPECT_FALSE(history.CanUndo()) << "the first step was dropped";
    history.Redo(chars);
    history.Redo(chars);
    history.Redo(chars);
    // At the limit again, the step that begins at the saved state is dropped, taking the saved
    // mark with it.
    change(5); // drops the step that began at the saved state
    EXPECT_FALSE(history.AtSavedState());
    while (history.Undo(chars)) {
    }
    EXPECT_FALSE(history.AtSavedState()) << "the saved state was dropped with its step";

    // A one-byte limit is smaller than any step.
    TUndoHistory tiny(1);
    tiny.Record(0, chars[0], TCharRecord{});
    tiny.EndChange();
    EXPECT_EQ(tiny.StepCount(), 1u) << "the newest step is kept whatever its size";
}

TEST(UndoHistoryTest, WidthOnlyStepsKeepNoPixels)
{
    TUndoHistory history;
    // One change sets Width 9 on 1000 glyphs and never touches a pixel.
    fontdata::TChars chars(1000);
    for (std::size_t g = 0; g < chars.size(); ++g) {
        TCharRecord rec = chars[g];
        rec.Width = 9;
        history.Record(g, chars[g], rec);
        chars[g] = rec;
    }
    history.EndChange();
    // The history grows by about one edit record per glyph plus overhead, far less than 1000 pixel
    // copies at roughly 8 KiB each.
    EXPECT_LT(history.ByteSize(), 1000 * sizeof(TGlyphEdit) + 1024);
    history.Undo(chars);
    // One undo restores all 1000 widths; glyph 999 returns to 0.
    EXPECT_EQ(chars[999].Width, 0);
}

} // namespace
} // namespace glyphon
