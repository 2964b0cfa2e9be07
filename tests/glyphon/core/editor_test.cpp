/*
 * Tests the editor core by driving TEditor through TEditorFixture, whose view records each redraw
 * as a named event ("DrawChars", "DrawChar", "DrawPalette", "Saved") and whose dialogs replay
 * queued answers and record what was shown. Each test builds a fresh fixture, sets up state,
 * clears the recorded events, runs one editor command and then checks the glyph records, the event
 * list and the FontSaved mark. File tests work in a temporary folder on fonts written by
 * test::WriteFont, and a fake PNG codec can be passed in so PNG saves run without a real encoder.
 */
#include "common/errors.h"
#include "common/file_util.h"
#include "editor_fixture.h"
#include "fontdata/errors.h"
#include "fontdata/palette_file.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/view_render.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace glyphon {
namespace {

using fontdata::TCharRecord;
using fontdata::TSaveAnswer;
using test::GlyphRefresh;
using test::TEditorFixture;

// Compares the two records byte for byte over the whole struct, so every field (pixels, both
// widths, the Empty flag) and any padding bytes must match.
bool SameRecord(const TCharRecord& a, const TCharRecord& b)
{
    return std::memcmp(&a, &b, sizeof(TCharRecord)) == 0;
}

// Builds the shift state of a pointer event from the left button and the three modifiers; any
// other field, such as Middle, keeps TShiftState's default.
TShiftState Held(bool left, bool shift = false, bool ctrl = false, bool alt = false)
{
    TShiftState state;
    state.Left = left;
    state.Shift = shift;
    state.Ctrl = ctrl;
    state.Alt = alt;
    return state;
}

// Building the fixture already starts the editor: it draws the sheet, then the current cell, then
// the palette, with a 256-glyph blank font in 64-pixel cells, so the sheet picture is 1024 pixels
// wide; a font that is saved and unnamed gives the bare AppTitle caption.
TEST(EditorStartTest, DrawsTheBlankFontAndTheDefaultColours)
{
    TEditorFixture f;
    const std::vector<std::string> expected = {"DrawChars", "DrawChar", "DrawPalette"};
    EXPECT_EQ(f.View.Events, expected);
    EXPECT_EQ(f.State().Font.Chars.size(), 256u);
    EXPECT_EQ(f.State().CharsDIB.Width(), 1024);
    EXPECT_EQ(f.State().CharDIB.Width(), 64);
    EXPECT_EQ(f.State().CharsDIB.ColorTable()[1], (fontdata::TBgrQuad{255, 255, 255, 0}));
    EXPECT_EQ(f.State().CharDIB.ColorTable()[2], (fontdata::TBgrQuad{160, 160, 160, 0}));
    EXPECT_TRUE(f.State().FontSaved);
    EXPECT_EQ(f.Editor.Caption(), AppTitle);
}

// Only a first argument equal to "--help" or "-h" asks for the usage: a later "--help", a longer
// word and a path that ends in it do not.
TEST(EditorStartTest, HelpAsksForTheUsage)
{
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--help", "font.fnt"}, true},
        {{}, false},
        {{"font.fnt"}, false},
        {{"font.fnt", "--help"}, false},
        {{"--helpful"}, false},
        {{"./--help"}, false},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(AsksForUsage(arguments), expected) << testing::PrintToString(arguments);
    }
}

// Left and Right step by one glyph, Up and Down by one sheet row of 16, all modulo 256: 250 + 16 =
// 266 wraps to 10, and 5 - 16 = -11 wraps to 245. Each move redraws the sheet and the cell but not
// the palette.
TEST(EditorInputTest, ArrowKeysWrapModulo256)
{
    struct TCase {
        int From;
        TArrowKey Key;
        int To;
    };
    const TCase cases[] = {{0, TArrowKey::Left, 255},
                           {250, TArrowKey::Down, 10},
                           {5, TArrowKey::Up, 245},
                           {255, TArrowKey::Right, 0},
                           {17, TArrowKey::Down, 33}};
    TEditorFixture f;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From);
        f.State().Font.CurrentChar = static_cast<std::uint8_t>(c.From);
        f.ClearEvents();
        f.Editor.KeyDown(c.Key);
        EXPECT_EQ(f.State().Font.CurrentChar, c.To);
        EXPECT_EQ(f.View.Events, (std::vector<std::string>{"DrawChars", "DrawChar"}));
    }
}

// Right and middle presses are ignored on both the sheet and the palette. With squares 20 pixels
// wide (x = 20 is square 1), x = 40 selects colour 2, and a colour change redraws only the
// palette.
TEST(EditorInputTest, OnlyTheLeftButtonSelectsOnTheSheetAndPalette)
{
    TEditorFixture f;
    f.Editor.SheetMouseDown(TMouseButton::Right, 17, 33);
    f.Editor.SheetMouseDown(TMouseButton::Middle, 17, 33);
    EXPECT_EQ(f.State().Font.CurrentChar, 0);
    f.Editor.SheetMouseDown(TMouseButton::Left, 17, 33);
    EXPECT_EQ(f.State().Font.CurrentChar, 33);

    f.Editor.PaletteMouseDown(TMouseButton::Right, 40);
    EXPECT_EQ(f.State().SelectedColour, 0);
    f.ClearEvents();
    f.Editor.PaletteMouseDown(TMouseButton::Left, 40);
    EXPECT_EQ(f.State().SelectedColour, 2);
    EXPECT_EQ(f.View.Events, std::vector<std::string>{"DrawPalette"});
}

// Each step is either a press or a move, and the table gives the pixel it should paint in colour 3
// and the pointer text the status bar should show.
TEST(EditorPaintTest, PointerEventsPaintAndReportThePixel)
{
    struct TStep {
        const char* Name;
        bool Press;
        TShiftState Shift;
        int X;
        int Y;
        // Pixel painted, or x = -1 for none.
        int Px;
        int Py;
        const char* Pointer;
    };
    // 16-pixel cells: each glyph pixel is 16 x 16 screen pixels.
    const TStep steps[] = {
        {"click", true, Held(true), 40, 100, 2, 6, "X: 2; Y: 6"},
        {"drag", false, Held(true), 250, 10, 15, 0, "X: 15; Y: 0"},
        {"shift drag", false, Held(true, true), 60, 60, -1, 0, "X: 3; Y: 3"},
        {"ctrl drag", false, Held(true, false, true), 70, 60, -1, 0, "X: 4; Y: 3"},
        {"alt drag", false, Held(true, false, false, true), 90, 60, 5, 3, "X: 5; Y: 3"},
        {"move without button", false, Held(false), 120, 60, -1, 0, "X: 7; Y: 3"},
        {"left of view, less than z", false, Held(true), -15, 50, 0, 3, "X: 0; Y: 3"},
        {"left of view by z", false, Held(true), -16, 50, -1, 0, "X: -1; Y: 3"},
        {"right of view", false, Held(true), 256, 50, -1, 0, "X: -1; Y: 3"},
        {"below view", false, Held(true), 50, 300, -1, 0, "X: -1; Y: 3"},
        {"middle press", true, TShiftState{false, false, false, false, false, true}, 10, 10, -1, 0,
         "X: 0; Y: 0"},
    };
    TEditorFixture f;
    f.UseCellSize(16);
    f.State().SelectedColour = 3;
    // The steps share one fixture, so each starts from the glyph the previous steps left behind.
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        const TCharRecord before = f.Current();
        f.ClearEvents();
        // The saved mark is reset before every step so that each step's own effect on it is
        // checked.
        f.State().FontSaved = true;
        if (s.Press) {
            // The Middle flag in the step's shift state picks the middle button, the only press in
            // the table that must not paint.
            const TMouseButton button = s.Shift.Middle ? TMouseButton::Middle : TMouseButton::Left;
            f.Editor.CharMouseDown(button, s.Shift, s.X, s.Y);
        } else {
            f.Editor.CharMouseMove(s.Shift, s.X, s.Y);
        }
        EXPECT_EQ(f.View.Pointer, s.Pointer);
        TCharRecord expected = before;
        // With cells of 16 pixels, x = 40 and y = 100 give pixel (2, 6); x = -15 still gives
        // column 0 and paints it, while x = -16 and x = 256 are outside the glyph and report X as
        // -1. Shift and Ctrl drags only report the pointer, but an Alt drag paints.
        if (s.Px >= 0) {
            expected.Pixels[s.Py][s.Px] = 3;
            EXPECT_EQ(f.View.Events, GlyphRefresh);
            EXPECT_FALSE(f.State().FontSaved);
        } else {
            EXPECT_TRUE(f.View.Events.empty());
            EXPECT_TRUE(f.State().FontSaved);
        }
        EXPECT_TRUE(SameRecord(f.Current(), expected));
    }
    // Painting a pixel with the colour it has still counts as a change.
    f.ClearEvents();
    f.Editor.CharMouseDown(TMouseButton::Left, Held(true), 40, 100);
    EXPECT_EQ(f.View.Events, GlyphRefresh);
}

// With zoom 4, x = 83 and y = 40 name pixel (20, 10). Picking a colour redraws the palette last
// and leaves the saved mark alone; the pixel at (0, 0) picks colour 0.
TEST(EditorPaintTest, RightClickPicksTheColourUnderThePointer)
{
    TEditorFixture f; // 64-pixel cells: zoom 4
    f.Current().Pixels[10][20] = 3;
    f.Editor.CharMouseDown(TMouseButton::Right, TShiftState{}, 20 * 4 + 3, 10 * 4);
    EXPECT_EQ(f.State().SelectedColour, 3);
    EXPECT_EQ(f.View.Events.back(), "DrawPalette");
    EXPECT_TRUE(f.State().FontSaved);
    f.Editor.CharMouseDown(TMouseButton::Right, TShiftState{}, 0, 0);
    EXPECT_EQ(f.State().SelectedColour, 0);
}

// Ctrl makes any button set the glyph width from x instead of painting or picking. With zoom 4, x
// = 248 gives 62 and x = 120 gives 30, while x = 250 and x = 255 both give the full width of 64.
TEST(EditorPaintTest, CtrlWithAnyButtonSetsTheWidth)
{
    struct TCase {
        TMouseButton Button;
        int X;
        int Width;
    };
    const TCase cases[] = {{TMouseButton::Left, 250, 64},
                           {TMouseButton::Left, 248, 62},
                           {TMouseButton::Left, 0, 0},
                           {TMouseButton::Right, 120, 30},
                           {TMouseButton::Middle, 255, 64}};
    TEditorFixture f; // 64-pixel cells
    // A pixel of colour 2 lets each case check that the width press painted nothing over it.
    f.Current().Pixels[0][0] = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.X);
        f.ClearEvents();
        f.State().SelectedColour = 1;
        TShiftState shift;
        shift.Ctrl = true;
        f.Editor.CharMouseDown(c.Button, shift, c.X, 0);
        EXPECT_EQ(f.Current().Width, c.Width);
        EXPECT_EQ(f.State().SelectedColour, 1) << "no colour picked";
        EXPECT_EQ(f.Current().Pixels[0][0], 2) << "nothing painted";
        EXPECT_EQ(f.View.Events, GlyphRefresh);
    }
}

TEST(EditorEditTest, CopyAndPasteCarryTheWholeRecord)
{
    TEditorFixture f;
    f.ClearEvents();
    // With nothing copied yet, paste writes a default-constructed record and still counts as a
    // change.
    f.Editor.EditPaste();
    EXPECT_TRUE(SameRecord(f.Current(), TCharRecord{})) << "paste before any copy";
    EXPECT_EQ(f.View.Events, GlyphRefresh);

    // Glyph 5 is given a pattern, both widths and the Empty flag, so the copy must carry every
    // field of the record.
    TCharRecord& absent = f.Glyph(5);
    test::FillPattern(absent);
    absent.Width = 9;
    absent.PackedWidth = 3;
    absent.Empty = 1;
    f.State().Font.CurrentChar = 5;
    f.State().FontSaved = true;
    f.ClearEvents();
    f.Editor.EditCopy();
    EXPECT_TRUE(f.View.Events.empty()) << "a copy changes nothing";
    EXPECT_TRUE(f.State().FontSaved);
    f.State().Font.CurrentChar = 6;
    f.Editor.EditPaste();
    EXPECT_TRUE(SameRecord(f.Glyph(6), f.Glyph(5)));
    EXPECT_EQ(f.Glyph(6).Empty, 1);

    // Clear writes a default-constructed record, which also resets the Empty flag copied from
    // glyph 5.
    f.Editor.EditClear();
    EXPECT_TRUE(SameRecord(f.Glyph(6), TCharRecord{})) << "a cleared glyph is present again";
}

// Every editing command refreshes the glyph and marks the font modified, except a flip of a glyph
// 0 or 1 pixels wide, which has nothing to swap and changes nothing.
TEST(EditorEditTest, EveryCommandRefreshesExceptFlipsOfNarrowGlyphs)
{
    using TCommand = void (TEditor::*)();
    const std::pair<const char*, TCommand> commands[] = {
        {"flip horisontal", &TEditor::EditFlipHorisontal},
        {"flip vertical", &TEditor::EditFlipVertical},
        {"move up", &TEditor::EditMoveUp},
        {"move down", &TEditor::EditMoveDown},
        {"move left", &TEditor::EditMoveLeft},
        {"move right", &TEditor::EditMoveRight},
        {"clear", &TEditor::EditClear},
        {"paste", &TEditor::EditPaste},
        {"fit width", &TEditor::EditFitWidth},
    };
    for (const auto& [name, command] : commands) {
        for (const int width : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << name << ", width " << width);
            // Each command and width gets a fresh fixture, so the saved mark and the event list
            // come from that one call only.
            TEditorFixture f;
            f.Current().Width = static_cast<std::uint8_t>(width);
            f.ClearEvents();
            (f.Editor.*command)();
            const bool flip = std::string(name).starts_with("flip");
            if (flip && width < 2) {
                EXPECT_TRUE(f.View.Events.empty());
                EXPECT_TRUE(f.State().FontSaved);
            } else {
                EXPECT_EQ(f.View.Events, GlyphRefresh);
                EXPECT_FALSE(f.State().FontSaved);
            }
        }
    }
}

TEST(EditorEditTest, FitWidthLooksOnlyAtTheRowsASaveKeeps)
{
    // Glyph 0 has a pixel in column 2 of row 0 and one in column 9 of row 12. A font of glyph
    // height 12 (16-pixel cells) saves rows 0 to 11 only, so its fitted width is 3; before any
    // load the save keeps the whole cell.
    test::TTempDir dir;
    // The font has 256 glyphs of height 12, which load into 16-pixel cells, as the assert below
    // checks.
    test::WriteFont(dir.File("twelve.fnt"), 256, 12);
    struct TCase {
        const char* Name;
        bool Load;
        int Width;
    };
    const TCase cases[] = {{"glyph height 12", true, 3}, {"no font loaded", false, 10}};
    for (const TCase& c : cases) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Name << (all ? ", all" : ", one"));
            TEditorFixture f;
            if (c.Load) {
                f.Editor.LoadFont(dir.File("twelve.fnt"));
            } else {
                // Without a load the cells are set to 16 directly, so both cases differ only in
                // the kept glyph height: 12 rows give width 3 (column 2 + 1), the whole cell gives
                // 10 (column 9 + 1).
                f.UseCellSize(16);
            }
            ASSERT_EQ(f.State().Font.CellHeight, 16);
            f.Glyph(0).Pixels[0][2] = 1;
            f.Glyph(0).Pixels[12][9] = 1;
            // The single-glyph and the all-glyph commands must use the same rule for the rows they
            // look at.
            all ? f.Editor.EditFitAllWidths() : f.Editor.EditFitWidth();
            EXPECT_EQ(f.Glyph(0).Width, c.Width);
        }
    }
}

TEST(EditorEditTest, FitWidthOfAllFitsEveryGlyphOfTheSheetInOneStep)
{
    test::TTempDir dir;
    const std::string font = dir.File("wide.fnt");
    // Every glyph g starts 8 wide with one pixel at column g % 8, so its fitted width is g % 8 +
    // 1; glyph 3 has no pixel and fits to 0.
    test::WriteFont(font, 300, 8, [](int g, TCharRecord& rec) {
        rec.Width = 8;
        if (g != 3) {
            rec.Pixels[g % 8][g % 8] = 1;
        }
    });
    TEditorFixture f;
    f.Editor.LoadFont(font);
    // A pixel at column 12 lies outside the 8-pixel cell, so glyph 10 still fits to 10 % 8 + 1 =
    // 3.
    f.Glyph(10).Pixels[0][12] = 1; // outside the 8-pixel cell
    f.Glyph(11).Empty = 1;
    f.ClearEvents();
    f.Editor.EditFitAllWidths();
    EXPECT_EQ(f.View.Events, GlyphRefresh);
    for (int g = 0; g < 300; ++g) {
        // Only the 256 glyphs of the sheet are fitted; glyphs 256 to 299 keep their width of 8.
        const int expected = g >= 256 ? 8 : g == 3 ? 0 : g % 8 + 1;
        ASSERT_EQ(f.Glyph(g).Width, expected) << g;
    }
    EXPECT_EQ(f.Glyph(11).Empty, 1) << "an absent glyph stays absent";
    // Fitting all glyphs is recorded as a single history step, so one undo restores all 256 widths
    // and, the font having been saved when loaded, the saved mark.
    EXPECT_EQ(f.Editor.History().StepCount(), 1u);
    f.Editor.EditUndo();
    for (int g = 0; g < 256; ++g) {
        ASSERT_EQ(f.Glyph(g).Width, 8) << g;
    }
    EXPECT_TRUE(f.State().FontSaved);
}

// A font of 100 glyphs with glyph 150 current: nothing may change, nothing may be read or
// written past the glyph set (the sanitizers watch the last).
TEST(EditorEditTest, CommandsOnAGlyphBeyondTheCountChangeNothing)
{
    test::TTempDir dir;
    const std::string font = dir.File("small.fnt");
    test::WriteFont(font, 100, 8, [](int g, TCharRecord& rec) {
        test::FillPattern(rec, g);
        rec.Width = 4;
    });
    const std::string picture = dir.File("glyph.bmp");
    fontdata::TBitmap8 bitmap(8, 8);
    bitmap.Fill(1);
    bitmap.SaveToBmpFile(picture);

    const std::vector<std::pair<const char*, std::function<void(TEditorFixture&)>>> commands = {
        {"paint",
         [](TEditorFixture& f) { f.Editor.CharMouseDown(TMouseButton::Left, Held(true), 5, 5); }},
        {"pick", [](TEditorFixture& f) { f.Editor.CharMouseDown(TMouseButton::Right, {}, 5, 5); }},
        {"width",
         [](TEditorFixture& f) {
             TShiftState ctrl;
             ctrl.Ctrl = true;
             f.Editor.CharMouseDown(TMouseButton::Left, ctrl, 100, 5);
         }},
        {"copy then paste",
         [](TEditorFixture& f) {
             f.Editor.EditCopy();
             f.Editor.EditPaste();
         }},
        {"clear", [](TEditorFixture& f) { f.Editor.EditClear(); }},
        {"flip h", [](TEditorFixture& f) { f.Editor.EditFlipHorisontal(); }},
        {"flip v", [](TEditorFixture& f) { f.Editor.EditFlipVertical(); }},
        {"moves",
         [](TEditorFixture& f) {
             f.Editor.EditMoveUp();
             f.Editor.EditMoveDown();
             f.Editor.EditMoveLeft();
             f.Editor.EditMoveRight();
         }},
        {"paste from bitmap", [](TEditorFixture& f) { f.Editor.EditPasteFromBitmap(); }},
        {"load from bitmap",
         [&](TEditorFixture& f) {
             f.Dialogs.Answer(picture);
             f.Editor.EditLoadFromBitmap();
         }},
        {"fit width", [](TEditorFixture& f) { f.Editor.EditFitWidth(); }},
        {"undo and redo",
         [](TEditorFixture& f) {
             f.Editor.EditUndo();
             f.Editor.EditRedo();
         }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        TEditorFixture f;
        f.Editor.LoadFont(font);
        ASSERT_EQ(f.State().Font.Chars.size(), 100u);
        // Glyph 150 can be selected although the font has only 100 glyphs, which puts every
        // command below on a glyph with no record.
        f.Editor.SelectChar(150);
        f.State().SelectedColour = 2;
        // The clipboard holds an 8 x 8 picture of colour 1, so the bitmap paste has data to use
        // and would change the glyph if it reached it.
        f.Dialogs.Clipboard = bitmap.ToBmpFile();
        const fontdata::TChars before = f.State().Font.Chars;
        // The cell picture is compared as BMP bytes to show that no command drew into it.
        const common::TByteArray cellBefore = f.State().CharDIB.ToBmpFile();
        f.ClearEvents();
        command(f);
        EXPECT_TRUE(f.View.Events.empty());
        EXPECT_TRUE(f.State().FontSaved);
        EXPECT_EQ(f.State().SelectedColour, 2);
        EXPECT_EQ(f.State().CharDIB.ToBmpFile(), cellBefore);
        for (std::size_t g = 0; g < before.size(); ++g) {
            ASSERT_TRUE(SameRecord(f.State().Font.Chars[g], before[g])) << "glyph " << g;
        }
    }
}

TEST(EditorPaletteTest, DoubleClickEditsTheSelectedColour)
{
    TEditorFixture f;
    // A left press at x = 20 selects square 1, which holds white in the default palette.
    f.Editor.PaletteMouseDown(TMouseButton::Left, 20); // square 1
    f.State().FontSaved = false;
    f.ClearEvents();
    // The colour dialog is offered the square's current colour; an empty queue of answers cancels
    // it and nothing is redrawn.
    f.Editor.PaletteDoubleClick(); // cancelled
    EXPECT_EQ(f.Dialogs.ColoursOffered, std::vector<fontdata::TColor>{0xFFFFFF});
    EXPECT_TRUE(f.View.Events.empty());
    EXPECT_EQ(f.State().FontPalette, fontdata::DefaultFontPalette());

    f.Dialogs.Colours.push_back(fontdata::MakeColor(10, 20, 30));
    f.Editor.PaletteDoubleClick();
    EXPECT_EQ(f.State().FontPalette[1], fontdata::MakeColor(10, 20, 30));
    // The palette holds a colour made from red 10, green 20, blue 30, and both DIB colour tables
    // store it as a BGR quad, blue first.
    EXPECT_EQ(f.State().CharsDIB.ColorTable()[1], (fontdata::TBgrQuad{30, 20, 10, 0}));
    EXPECT_EQ(f.State().CharDIB.ColorTable()[1], (fontdata::TBgrQuad{30, 20, 10, 0}));
    EXPECT_EQ(f.View.Events, (std::vector<std::string>{"DrawChars", "DrawChar", "DrawPalette"}));
    EXPECT_FALSE(f.State().FontSaved) << "colours leave the saved mark alone";
}

TEST(EditorPaletteTest, APickedIndexBeyondTheSixteenColoursHasNothingToEdit)
{
    TEditorFixture f;
    // Colour 200 lies beyond the 16 palette entries, so the pick still selects it but
    // double-clicking has no entry to edit: no dialog is shown and the queued colour stays unused.
    f.Current().Pixels[0][0] = 200; // as a sheet loaded from a picture may leave it
    f.Editor.CharMouseDown(TMouseButton::Right, {}, 0, 0);
    ASSERT_EQ(f.State().SelectedColour, 200);
    f.Dialogs.Colours.push_back(fontdata::MakeColor(1, 2, 3));
    f.Editor.PaletteDoubleClick();
    EXPECT_TRUE(f.Dialogs.ColoursOffered.empty());
    EXPECT_EQ(f.State().FontPalette, fontdata::DefaultFontPalette());
}

TEST(EditorPaletteTest, PaletteFilesGoThroughTheirDialogs)
{
    test::TTempDir dir;
    TEditorFixture f;
    f.State().FontPalette[1] = fontdata::MakeColor(255, 255, 255);
    // Typing colours.act with filter 2 writes colours.rgb: the chosen filter, not the typed
    // extension, picks the format, and that file holds 16 colours in 2 bytes each.
    f.Dialogs.Answer(dir.File("colours.act"), 2); // the GBA filter decides the format
    f.Editor.PaletteSave();
    EXPECT_EQ(test::ReadBytes(dir.File("colours.rgb")).size(), 32u);

    f.State().FontSaved = false;
    f.Dialogs.Answer(dir.File("colours.rgb"));
    f.ClearEvents();
    f.Editor.PaletteLoad();
    // Loading the GBA file back keeps only the top five bits of each channel, so 255 returns as
    // 248 in the palette and in the sheet's colour table.
    EXPECT_EQ(f.State().FontPalette[1], fontdata::MakeColor(248, 248, 248));
    EXPECT_EQ(f.State().CharsDIB.ColorTable()[1], (fontdata::TBgrQuad{248, 248, 248, 0}));
    EXPECT_EQ(f.View.Events, (std::vector<std::string>{"DrawChars", "DrawChar", "DrawPalette"}));
    EXPECT_FALSE(f.State().FontSaved);

    // A file of 31 bytes, one short of 16 two-byte colours, is rejected with EPaletteFileError and
    // the palette keeps its last loaded colours.
    test::WriteBytes(dir.File("short.rgb"), common::TByteArray(31, 0));
    f.Dialogs.Answer(dir.File("short.rgb"));
    EXPECT_THROW(f.Editor.PaletteLoad(), fontdata::EPaletteFileError);
    EXPECT_EQ(f.State().FontPalette[1], fontdata::MakeColor(248, 248, 248));
    EXPECT_EQ(f.Dialogs.FileDialogsShown.front().first, "SaveActDialog");
    EXPECT_EQ(f.Dialogs.FileDialogsShown.back().first, "OpenActDialog");
}

TEST(EditorFileTest, LoadSetsTheCellSizeNameAndSavedMark)
{
    test::TTempDir dir;
    const std::string name = dir.File("eight.fnt");
    // Three glyphs of height 8: glyph g is g + 1 wide and has colour 2 at column g of row 1.
    test::WriteFont(name, 3, 8, [](int g, TCharRecord& rec) {
        rec.Width = static_cast<std::uint8_t>(g + 1);
        rec.Pixels[1][g] = 2;
    });
    TEditorFixture f;
    f.State().Font.CurrentChar = 2;
    f.ClearEvents();
    f.Editor.LoadFont(name);
    EXPECT_TRUE(f.Dialogs.Messages.empty());
    EXPECT_EQ(f.State().Font.Chars.size(), 3u);
    EXPECT_EQ(f.State().Font.CellWidth, 8);
    // Cells of 8 pixels make the sheet 16 x 8 = 128 pixels wide.
    EXPECT_EQ(f.State().CharsDIB.Width(), 128);
    EXPECT_EQ(f.State().CharDIB.Width(), 8);
    EXPECT_EQ(f.State().Font.CurrentChar, 2) << "a load keeps the current glyph";
    // Current glyph 2 is kept across the load, so the cell picture shows its colour-2 pixel at
    // column 2 of row 1.
    EXPECT_EQ(f.State().CharDIB.Row(1)[2], 2);
    EXPECT_EQ(f.State().FontFileName, name);
    EXPECT_EQ(f.View.Events, (std::vector<std::string>{"Saved", "DrawChars", "DrawChar"}));
    EXPECT_EQ(f.Editor.Caption(), std::string(AppTitle) + " - [eight.fnt]");
}

TEST(EditorFileTest, AFailedLoadSaysErrorAndKeepsTheFont)
{
    test::TTempDir dir;
    const std::string damaged = dir.File("damaged.fnt");
    // Each bad file is tried on a fresh fixture holding an unsaved change, which the queued No
    // answer lets FileOpen discard before it asks for the name.
    test::WriteBytes(damaged, common::TByteArray(100, 0)); // shorter than the header
    const std::string tooHigh = dir.File("high.fnt");
    test::WriteFont(tooHigh, 1, 8);
    common::TByteArray bytes = test::ReadBytes(tooHigh);
    bytes[8] = 65; // GlyphHeight above 64
    test::WriteBytes(tooHigh, bytes);

    for (const std::string& name : {damaged, tooHigh, dir.File("missing.fnt")}) {
        SCOPED_TRACE(name);
        TEditorFixture f;
        f.Current().Width = 7;
        f.State().FontSaved = false;
        f.ClearEvents();
        f.Dialogs.Answers.push_back(TSaveAnswer::No);
        f.Dialogs.Answer(name);
        f.Editor.FileOpen();
        // Every failure shows the same single "Error!" message and leaves the font, its header,
        // the file name, the saved mark and the view as they were.
        EXPECT_EQ(f.Dialogs.Messages, std::vector<std::string>{"Error!"});
        EXPECT_EQ(f.State().Font.Chars.size(), 256u);
        EXPECT_EQ(f.Current().Width, 7);
        EXPECT_EQ(f.State().Font.FontHeader.GlyphHeight, 0);
        EXPECT_TRUE(f.State().FontFileName.empty());
        EXPECT_FALSE(f.State().FontSaved);
        EXPECT_TRUE(f.View.Events.empty());
    }
}

TEST(EditorFileTest, SaveAsNamesTheFileAndSaveWritesIt)
{
    test::TTempDir dir;
    TEditorFixture f;
    f.Current().Width = 5;
    // A left press paints pixel (0, 0), which marks the font modified.
    f.Editor.CharMouseDown(TMouseButton::Left, Held(true), 0, 0);
    ASSERT_FALSE(f.State().FontSaved);

    // With the dialog's answer queue empty, Save As is cancelled, and it was opened with an empty
    // name.
    f.Editor.FileSave(); // no name: Save As, cancelled
    EXPECT_EQ(f.Dialogs.FileDialogsShown.back(),
              (std::pair<std::string, std::string>{"SaveDialog", ""}));
    EXPECT_FALSE(f.State().FontSaved);
    EXPECT_TRUE(f.State().FontFileName.empty());

    const std::string name = dir.File("new.aft");
    f.Dialogs.Answer(name);
    f.View.Events.clear();
    f.Editor.FileSave();
    EXPECT_TRUE(f.State().FontSaved);
    // The save gives the glyph the packed width of its 5 pixels, which the status bar shows.
    EXPECT_EQ(f.Current().PackedWidth, 2);
    // The save redraws the sheet before it reports the saved state.
    EXPECT_EQ(f.View.Events, (std::vector<std::string>{"DrawChars", "Saved"}));
    EXPECT_EQ(f.State().FontFileName, name);
    EXPECT_EQ(f.Editor.Caption(), std::string(AppTitle) + " - [new.aft]");

    // Saved before any load: the glyph set is kept with the cell height as glyph height.
    TEditorFixture g;
    g.Editor.LoadFont(name);
    EXPECT_TRUE(g.Dialogs.Messages.empty());
    EXPECT_EQ(g.State().Font.Chars.size(), 256u);
    EXPECT_EQ(g.State().Font.FontHeader.GlyphHeight, 64);
    EXPECT_EQ(g.Current().Width, 5);

    f.Dialogs.Answer(dir.File("other.aft"));
    f.Editor.FileSaveAs();
    // Save As starts from the current name and then writes the same bytes under the new one.
    EXPECT_EQ(f.Dialogs.FileDialogsShown.back().second, name) << "Save As opens with the name";
    EXPECT_EQ(f.State().FontFileName, dir.File("other.aft"));
    EXPECT_EQ(test::ReadBytes(dir.File("other.aft")), test::ReadBytes(name));
}

TEST(EditorFileTest, ConfirmSaveAnswers)
{
    struct TCase {
        const char* Name;
        bool Saved;
        std::vector<TSaveAnswer> Answers;
        // Name chosen in Save As (empty: cancelled).
        bool ChooseName;
        bool Result;
        bool Written;
    };
    const TCase cases[] = {
        {"saved: no question", true, {}, false, true, false},
        {"cancel", false, {TSaveAnswer::Cancel}, false, false, false},
        {"no", false, {TSaveAnswer::No}, false, true, false},
        {"yes, named in Save As", false, {TSaveAnswer::Yes}, true, true, true},
        {"yes, Save As cancelled: as cancel", false, {TSaveAnswer::Yes}, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        TEditorFixture f;
        f.State().FontSaved = c.Saved;
        f.Dialogs.Answers.assign(c.Answers.begin(), c.Answers.end());
        if (c.ChooseName) {
            f.Dialogs.Answer(dir.File("asked.fnt"));
        }
        // ConfirmSave returns true when the command that asked may go on: the font was already
        // saved, the answer was No, or Yes was followed by a successful save.
        EXPECT_EQ(f.Editor.ConfirmSave(), c.Result);
        // One question is asked only when the font is modified, so the count of questions equals
        // the count of queued answers.
        EXPECT_EQ(f.Dialogs.Questions.size(), c.Answers.size());
        if (!c.Answers.empty()) {
            EXPECT_EQ(f.Dialogs.Questions.front(), "Font has been modified. Save it?");
        }
        EXPECT_EQ(common::FileExists(dir.File("asked.fnt")), c.Written);
    }
}

TEST(EditorFileTest, AFailingSaveEndsTheCommandThatAsked)
{
    test::TTempDir dir;
    TEditorFixture f;
    // The folder does not exist, so the Yes answer's save of the named font fails and its error
    // propagates out of FileOpen.
    f.State().FontFileName = dir.File("no/such/folder/font.fnt");
    f.State().FontSaved = false;
    f.Dialogs.Answers.push_back(TSaveAnswer::Yes);
    f.Dialogs.Answer(dir.File("other.fnt"));
    EXPECT_THROW(f.Editor.FileOpen(), common::EInOutError);
    // No dialog was shown at all: the named font needs no Save As, and the open dialog never comes
    // after the failed save.
    EXPECT_EQ(f.Dialogs.FileDialogsShown.size(), 0u) << "no open dialog after the failure";
    EXPECT_FALSE(f.State().FontSaved);
}

TEST(EditorFileTest, TableExportTakesANewFileName)
{
    test::TTempDir dir;
    TEditorFixture f;
    // An entry of -1 marks a character as unmapped, and only mapped entries are written.
    for (auto& entry : f.State().Font.FontHeader.AsciiMap) {
        entry = -1;
    }
    f.State().Font.FontHeader.AsciiMap[65] = 33;
    f.State().Font.FontHeader.AsciiMap[97] = 200;
    f.Dialogs.Answer(dir.File("new.tbl"));
    f.Editor.FileSaveTable();
    const common::TByteArray bytes = test::ReadBytes(dir.File("new.tbl"));
    // The two mapped characters come out in character order, each line ending in CRLF, and
    // exporting the table leaves the font's saved mark set.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "21=A\r\n8308=a\r\n");
    EXPECT_TRUE(f.State().FontSaved);
}

// Every command that writes a file under a chosen name: its dialog, the name typed with the
// filter chosen, and the name the command writes.
struct TSaveCommand {
    const char* Name;
    void (TEditor::*Command)();
    const char* Dialog;
    const char* Typed;
    int Filter;
    const char* Written;
};

// Filter 1 and 2 choose between the two formats each dialog offers: colour table or GBA colours,
// BMP or PNG.
const TSaveCommand SaveCommands[] = {
    {"font, Save As", &TEditor::FileSaveAs, "SaveDialog", "font.fnt", 1, "font.fnt"},
    {"palette as colour table", &TEditor::PaletteSave, "SaveActDialog", "colours.rgb", 1,
     "colours.act"},
    {"palette as GBA colours", &TEditor::PaletteSave, "SaveActDialog", "colours.act", 2,
     "colours.rgb"},
    {"coding table", &TEditor::FileSaveTable, "SaveTableDialog", "map.tbl", 1, "map.tbl"},
    {"glyph as BMP", &TEditor::EditSaveToBitmap, "SaveBmpDialog", "glyph.bmp", 1, "glyph.bmp"},
    {"glyph as PNG", &TEditor::EditSaveToBitmap, "SaveBmpDialog", "glyph.png", 2, "glyph.png"},
    {"sheet as BMP", &TEditor::EditSaveAllToBitmap, "SaveBmpDialog", "sheet.bmp", 1, "sheet.bmp"},
    {"sheet as PNG", &TEditor::EditSaveAllToBitmap, "SaveBmpDialog", "sheet.png", 2, "sheet.png"},
};

TEST(EditorFileTest, EverySaveAsksBeforeReplacingTheFileItWrites)
{
    const common::TByteArray old = {'o', 'l', 'd'};
    for (const TSaveCommand& c : SaveCommands) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        const std::string typed = dir.File(c.Typed);
        const std::string written = dir.File(c.Written);
        // The fake codec lets the PNG rows run through the same save path as the BMP rows.
        const test::TFakePngCodec codec;
        TEditorFixture f(&codec);

        // Only the name written counts: a file under the typed name is no reason to ask.
        if (typed != written) {
            test::WriteBytes(typed, old);
        }
        // First pass: the written name does not exist yet, so no replace question is asked.
        f.Dialogs.Answer(typed, c.Filter);
        (f.Editor.*c.Command)();
        EXPECT_TRUE(f.Dialogs.YesNoQuestions.empty());
        ASSERT_TRUE(common::FileExists(written));
        EXPECT_NE(test::ReadBytes(written), old);
        if (typed != written) {
            EXPECT_EQ(test::ReadBytes(typed), old);
        }

        // No: the dialog opens again with the name; cancelling it writes nothing.
        test::WriteBytes(written, old);
        f.Dialogs.FileDialogsShown.clear();
        f.Dialogs.Answer(typed, c.Filter);
        // Second pass: No to the replace question reopens the same dialog on the typed name, and
        // with no answer left it is cancelled.
        f.Dialogs.YesNoAnswers.push_back(false);
        (f.Editor.*c.Command)();
        EXPECT_EQ(f.Dialogs.YesNoQuestions, std::vector<std::string>{ReplaceQuestion(written)});
        ASSERT_EQ(f.Dialogs.FileDialogsShown.size(), 2u);
        EXPECT_EQ(f.Dialogs.FileDialogsShown[0].first, c.Dialog);
        EXPECT_EQ(f.Dialogs.FileDialogsShown[1].first, c.Dialog);
        EXPECT_EQ(f.Dialogs.FileDialogsShown[1].second, typed) << "opened again on the name";
        EXPECT_EQ(test::ReadBytes(written), old);

        // Yes: replaced.
        f.Dialogs.Answer(typed, c.Filter);
        f.Dialogs.YesNoAnswers.push_back(true);
        (f.Editor.*c.Command)();
        EXPECT_EQ(f.Dialogs.YesNoQuestions.size(), 2u);
        EXPECT_NE(test::ReadBytes(written), old);
    }
}

// Runs a save command into folder, answering its dialog and its question with Yes; the font's
// own Save (no dialog) writes FontFileName.
void SaveInto(TEditorFixture& f, const TSaveCommand* c, const std::filesystem::path& folder)
{
    // A null command stands for the font's own Save, which writes FontFileName without a dialog or
    // a replace question.
    if (c == nullptr) {
        f.State().FontFileName = (folder / "font.fnt").string();
        f.Editor.FileSave();
        return;
    }
    f.Dialogs.Answer((folder / c->Typed).string(), c->Filter);
    f.Dialogs.YesNoAnswers.push_back(true);
    (f.Editor.*c->Command)();
}

TEST(EditorFileTest, SavesWriteThroughLinksKeepPermissionsAndRefuseReadOnlyFiles)
{
    namespace fs = std::filesystem;
    // The null entry adds the font's own Save to every row of SaveCommands.
    std::vector<const TSaveCommand*> commands = {nullptr};
    for (const TSaveCommand& c : SaveCommands) {
        commands.push_back(&c);
    }
    const std::string old = "old";
    for (const TSaveCommand* c : commands) {
        SCOPED_TRACE(c == nullptr ? "font, Save" : c->Name);
        const std::string written = c == nullptr ? "font.fnt" : c->Written;
        test::TTempDir dir;
        fs::create_directories(dir.Path() / "plain");
        fs::create_directories(dir.Path() / "linked");
        fs::create_directories(dir.Path() / "elsewhere");
        fs::create_directories(dir.Path() / "locked");
        const test::TFakePngCodec codec;
        TEditorFixture f(&codec);
        f.Glyph(0).Pixels[1][2] = 3;
        f.Glyph(0).Width = 4;
        const fs::path plain = dir.Path() / "plain" / written;
        SaveInto(f, c, dir.Path() / "plain");
        // The first save into the empty folder gives the bytes that every later save must write.
        const std::string expected = testsupport::ReadAll(plain.string());
        ASSERT_FALSE(expected.empty());

        // Replacing a file keeps its permission bits.
        fs::permissions(plain, fs::perms(0604));
        SaveInto(f, c, dir.Path() / "plain");
        EXPECT_EQ(testsupport::ReadAll(plain.string()), expected);
        EXPECT_EQ(fs::status(plain).permissions(), fs::perms(0604));

        // A link is written through: it stays a link, and the file it names gets the bytes.
        const fs::path real = dir.Path() / "elsewhere" / written;
        const fs::path link = dir.Path() / "linked" / written;
        testsupport::WriteAll(real.string(), old);
        fs::permissions(real, fs::perms(0640));
        fs::create_symlink(real, link);
        SaveInto(f, c, dir.Path() / "linked");
        EXPECT_TRUE(f.Dialogs.Messages.empty());
        EXPECT_TRUE(fs::is_symlink(link));
        // The error-code overload returns an empty path instead of throwing when the link is gone,
        // so the check fails without aborting the test.
        std::error_code noLink;
        EXPECT_EQ(fs::read_symlink(link, noLink), real);
        EXPECT_EQ(testsupport::ReadAll(real.string()), expected);
        EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640)) << "the mode is kept";

        // A read-only file is refused, even where permission bits stop nobody.
        const fs::path locked = dir.Path() / "locked" / written;
        testsupport::WriteAll(locked.string(), old);
        fs::permissions(locked, fs::perms(0444));
        // The snapshot shows that the refused save left no new file, such as a temporary copy, in
        // the folder.
        const auto before = testsupport::Snapshot(dir.Path() / "locked");
        EXPECT_THROW(SaveInto(f, c, dir.Path() / "locked"), common::EInOutError);
        EXPECT_EQ(testsupport::Snapshot(dir.Path() / "locked"), before);
        EXPECT_EQ(fs::status(locked).permissions(), fs::perms(0444));
    }
}

TEST(EditorFileTest, NotReplacingTheFileInSaveAsCountsAsCancel)
{
    test::TTempDir dir;
    test::WriteBytes(dir.File("taken.fnt"), {'o', 'l', 'd'});
    TEditorFixture f;
    f.State().FontSaved = false;
    // Yes to the save question opens Save As on a name that exists; No to the replace question
    // reopens the dialog, and the empty answer queue then cancels it.
    f.Dialogs.Answers.push_back(TSaveAnswer::Yes);
    f.Dialogs.Answer(dir.File("taken.fnt"));
    f.Dialogs.YesNoAnswers.push_back(false);
    EXPECT_FALSE(f.Editor.ConfirmSave()) << "the dialog came again and was cancelled";
    EXPECT_TRUE(f.State().FontFileName.empty());
    EXPECT_FALSE(f.State().FontSaved);
}

} // namespace
} // namespace glyphon
