/*
 * Implements TEditor, which holds the open font's state and edit history and turns the window's
 * input and commands into changes to them. Glyph records change only through EditCurrent and
 * ApplyChange. These log each old and new record in FHistory as one undo step, rebuild the sheet
 * and glyph bitmaps, mark the font unsaved and tell the view that the history changed. Dialogs,
 * message boxes and the clipboard are reached through IDialogs, and drawing goes to IEditorView
 * once the bitmaps in FState are rebuilt. The save commands share ChooseSaveName, which asks
 * before replacing a file. Pictures are read and written as BMP, or as PNG when a codec is given.
 */
#include "glyphon/core/editor.h"

#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "fontdata/font_file.h"
#include "fontdata/palette_file.h"
#include "fontdata/table_export.h"
#include "glyphon/core/glyph_edit.h"
#include "glyphon/core/png_file.h"
#include "glyphon/core/sheet_colours.h"
#include "glyphon/core/sheet_transfer.h"
#include "glyphon/core/view_render.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <exception>
#include <span>

namespace glyphon {

using fontdata::TCharRecord;

namespace {

TFileDialog MakeDialog(const char* name, TFileDialog::TKind kind, const char* filter,
                       const char* defaultExt, bool fileMustExist)
{
    // The dialog starts with an empty FileName and FilterIndex 1. The editor keeps each dialog as
    // a member, so the name and filter chosen last survive until its next use.
    TFileDialog dialog;
    dialog.Name = name;
    dialog.Kind = kind;
    dialog.Filter = filter;
    dialog.DefaultExt = defaultExt;
    dialog.FileMustExist = fileMustExist;
    return dialog;
}

constexpr auto Open = TFileDialog::TKind::Open;
constexpr auto Save = TFileDialog::TKind::Save;
// Glyph and sheet pictures travel as BMP or PNG; the default extension stays ".bmp".
constexpr const char* BitmapFilter = "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png";
// The save filter's position picks the format (fontdata::PaletteFormatForFilter); a load goes by
// the file name's extension, so the first filter shows every palette the editor reads.
constexpr const char* PaletteOpenFilter =
    "Palettes (*.act, *.rgb, *.pal, *.gpl)|*.act;*.rgb;*.pal;*.gpl|"
    "Photoshop Palette / GBA Palette (*.act, *.rgb)|*.act;*.rgb|"
    "JASC Palette (*.pal)|*.pal|GIMP Palette (*.gpl)|*.gpl";
constexpr const char* PaletteSaveFilter =
    "Photoshop Palette (*.act)|*.act|GBA Palette (*.rgb)|*.rgb|"
    "JASC Palette (*.pal)|*.pal|GIMP Palette (*.gpl)|*.gpl";

// fileName without its last count characters, or nothing when it has no more than count. A name
// in UTF-8 loses whole characters, never part of one; other names are one character a byte.
std::optional<std::string> WithoutLastCharacters(const std::string& fileName, std::size_t count)
{
    // Validity is judged once for the whole name, so a name that is not valid UTF-8 is cut byte by
    // byte.
    const bool utf8 = common::IsValidUtf8(fileName);
    std::size_t end = fileName.size();
    for (std::size_t dropped = 0; dropped < count; ++dropped) {
        if (end == 0) {
            return std::nullopt;
        }
        --end;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so each count removes
        // one whole character. For example, "fé" minus one character is "f".
        while (utf8 && end > 0 && (static_cast<unsigned char>(fileName[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    // Removing every character also gives nothing: "a.bmp" with count 5 has end 0.
    if (end == 0) {
        return std::nullopt;
    }
    return fileName.substr(0, end);
}

} // namespace

bool AsksForUsage(const std::vector<std::string>& arguments)
{
    // Only the first argument is examined; "--help" in a later position is not.
    return !arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h");
}

std::string ReplaceQuestion(const std::string& fileName)
{
    // The question ChooseSaveName asks before it writes over an existing file.
    return "\"" + fileName + "\" already exists. Replace it?";
}

// The editor keeps references to dialogs and view, so both must outlive it. pngCodec may be null;
// PNG reads and writes then throw.
TEditor::TEditor(IDialogs& dialogs, IEditorView& view, const IPngCodec* pngCodec)
    : OpenDialog(
          MakeDialog("OpenDialog", Open, "Font (*.fnt)|*.fnt|All files (*.*)|*", "aft", false))
    // A name typed without extension gets the one its filter shows.
    , SaveDialog(MakeDialog("SaveDialog", Save, "Font (*.fnt)|*.fnt", "fnt", false))
    , OpenBmpDialog(MakeDialog("OpenBmpDialog", Open, BitmapFilter, "bmp", true))
    , SaveBmpDialog(MakeDialog("SaveBmpDialog", Save, BitmapFilter, "bmp", false))
    , OpenActDialog(MakeDialog("OpenActDialog", Open, PaletteOpenFilter, "act", true))
    , SaveActDialog(MakeDialog("SaveActDialog", Save, PaletteSaveFilter, "act", false))
    // A table is usually a new file, so the dialog must accept a name that does not exist yet.
    , SaveTableDialog(MakeDialog("SaveTableDialog", Save, "Table (*.tbl)|*.tbl", "tbl", false))
    , FDialogs(dialogs)
    , FView(view)
    , FPngCodec(pngCodec)
{
}

void TEditor::Start(const std::vector<std::string>& arguments)
{
    // The palette is applied first, so both bitmaps have their colour table before anything is
    // drawn.
    ApplyPalette();
    DrawPalette();
    if (arguments.empty()) {
        return;
    }
    // Only the first argument is used as a font file; any others are ignored.
    const std::string& fileName = arguments.front();
    // LoadFont's "Error!" does not say which file failed or why; a name typed on the command line
    // deserves both, so a file that cannot be read is reported before any load.
    try {
        // The bytes read here are discarded. The read only checks that the file can be read, and
        // LoadFont reads it again.
        common::ReadFileBytes(fileName);
    } catch (const common::EInOutError& error) {
        FDialogs.ShowMessage(error.Message());
        return;
    }
    LoadFont(fileName);
}

std::string TEditor::Caption() const
{
    return CaptionFor(FState.FontFileName, FState.FontSaved);
}

void TEditor::ApplyPalette()
{
    // Both bitmaps get the same table, so the sheet and the glyph view show the same colours. Both
    // are redrawn because their pixels are palette indices.
    const fontdata::TColorTable table = fontdata::ApplyPalette(FState.FontPalette);
    FState.CharsDIB.ColorTable() = table;
    FState.CharDIB.ColorTable() = table;
    DrawChars();
    DrawChar();
}

void TEditor::DrawChars()
{
    const fontdata::TFontState& font = FState.Font;
    // The bitmap is rebuilt from the records before the view is told to show it.
    BuildSheetBitmap(font.Chars, font.CellWidth, font.CellHeight, FState.CharsDIB);
    FView.DrawChars();
}

void TEditor::DrawChar()
{
    const TCharRecord* rec = CurrentRecord();
    // There is nothing to draw when CurrentChar lies beyond the records, for example when the font
    // has no records.
    if (rec == nullptr) {
        return;
    }
    BuildGlyphBitmap(*rec, FState.CharDIB);
    FView.DrawChar();
}

void TEditor::DrawPalette()
{
    FView.DrawPalette();
}

void TEditor::SetSaved(bool flag)
{
    // Sets the editor's flag and the view's display together, so the two always agree.
    FState.FontSaved = flag;
    FView.SetSaved(flag);
}

void TEditor::ApplyChange(TGlyphChange change)
{
    fontdata::TChars& chars = FState.Font.Chars;
    for (auto& [glyph, rec] : change.Records) {
        // Glyph indices must lie inside the records; this is only asserted.
        assert(glyph < chars.size());
        // Record must see the old record, so it runs before the assignment overwrites it.
        FHistory.Record(glyph, chars[glyph], rec);
        chars[glyph] = rec;
    }
    // Closes the change, so all of its records form one undo step.
    FHistory.EndChange();
    DrawChars();
    DrawChar();
    SetSaved(false);
    FView.HistoryChanged();
}

void TEditor::ShowHistoryStep()
{
    DrawChars();
    DrawChar();
    // The saved flag comes from the history, so undoing back to the last saved position shows the
    // font as saved again.
    SetSaved(FHistory.AtSavedState());
    FView.HistoryChanged();
}

const TCharRecord* TEditor::CurrentRecord() const
{
    const fontdata::TChars& chars = FState.Font.Chars;
    const std::size_t current = FState.Font.CurrentChar;
    // Returns null for an index past the end. Every edit path checks for this, and a null result
    // turns the edit into a no-op.
    return current < chars.size() ? &chars[current] : nullptr;
}

void TEditor::EditCurrent(const std::function<bool(TCharRecord&)>& edit)
{
    const TCharRecord* rec = CurrentRecord();
    if (rec == nullptr) {
        return;
    }
    TGlyphChange change;
    change.Records.emplace_back(FState.Font.CurrentChar, *rec);
    // The edit works on a copy stored in the change. Returning false discards that copy, so an
    // edit that changes nothing adds no undo step and leaves the saved flag alone.
    if (edit(change.Records.front().second)) {
        ApplyChange(std::move(change));
    }
}

// ---- Input -----------------------------------------------------------------------------------

void TEditor::SelectChar(int glyph)
{
    // The mask wraps the index: -1 becomes 255 and 256 becomes 0. Moving past either end of the
    // glyph range therefore comes round to the other end.
    FState.Font.CurrentChar = static_cast<std::uint8_t>(glyph & 0xFF);
    DrawChars();
    DrawChar();
}

void TEditor::KeyDown(TArrowKey key)
{
    // Indexed by the TArrowKey value: one cell back, one sheet row back, one cell on, one sheet
    // row on. For example, from glyph 0 a step of -1 gives -1, which SelectChar turns into 255.
    static constexpr int Steps[] = {-1, -SheetCells, 1, SheetCells};
    SelectChar(FState.Font.CurrentChar + Steps[static_cast<int>(key)]);
}

void TEditor::SheetMouseDown(TMouseButton button, int x, int y)
{
    if (button == TMouseButton::Left) {
        SelectChar(SheetGlyphAt(x, y));
    }
}

void TEditor::PaletteMouseDown(TMouseButton button, int y)
{
    // Only left clicks inside the column of FontPaletteSize squares pick a colour.
    if (button != TMouseButton::Left || y < 0 ||
        y >= PaletteSquareSize * fontdata::FontPaletteSize) {
        return;
    }
    // The square under the pointer, counting from 0 at the top.
    FState.SelectedColour = static_cast<std::uint8_t>(y / PaletteSquareSize);
    DrawPalette();
}

void TEditor::PaletteDoubleClick()
{
    // A colour picked from a glyph may lie beyond the sixteen editor colours; it has no entry.
    const std::size_t selected = FState.SelectedColour;
    if (selected >= FState.FontPalette.size()) {
        return;
    }
    const std::optional<fontdata::TColor> colour =
        FDialogs.ChooseColour(FState.FontPalette[selected]);
    if (!colour) {
        return;
    }
    // The top byte is cleared, so only the 24-bit RGB value is stored.
    FState.FontPalette[selected] = *colour & 0xFFFFFFu;
    ApplyPalette(); // redraws the sheet and the glyph view
    DrawPalette();
}

void TEditor::CharMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const fontdata::TFontState& font = FState.Font;
    // A right press without Ctrl only picks a colour, so it starts no group.
    if (shift.Ctrl || button != TMouseButton::Right) {
        // A press starts the step that the moves of its drag extend, up to the release, whatever
        // keys are let go or pressed on the way. A left press always starts a drag of its own; a
        // press of another button joins the drag under way.
        if (button == TMouseButton::Left || !FHistory.InGroup()) {
            FHistory.BeginGroup();
            FView.HistoryChanged();
        }
    }
    // A Ctrl press of any button sets the glyph width from the click's x. This is one edit inside
    // the group just begun.
    if (shift.Ctrl) {
        EditCurrent([&](TCharRecord& rec) {
            rec.Width = WidthForClick(x, font.CellWidth);
            return true;
        });
        return;
    }
    if (button == TMouseButton::Right) {
        const TCharRecord* rec = CurrentRecord();
        // Presses outside the view square are ignored. Otherwise the colour under the pointer
        // becomes the drawing colour, with no change to the glyph.
        if (rec == nullptr || x < 0 || x >= ViewSize || y < 0 || y >= ViewSize) {
            return;
        }
        const TGlyphPoint p = GlyphPointAt(x, y, font.CellWidth);
        FState.SelectedColour = rec->Pixels[p.Y][p.X];
        DrawPalette();
        return;
    }
    // Left and middle presses go on as a move would, so a single left click paints one pixel.
    // CharMouseMove paints only while the left button is held.
    CharMouseMove(shift, x, y);
}

void TEditor::CharMouseMove(TShiftState shift, int x, int y)
{
    // Only the upper bounds are checked here; negative points are rejected after GlyphPointAt.
    if (x >= ViewSize || y >= ViewSize) {
        return;
    }
    const TGlyphPoint p = GlyphPointAt(x, y, FState.Font.CellWidth);
    // The pointer position is shown on every move, whether or not anything is painted.
    FView.ShowPointer(PointerText(p.X, p.Y));
    // Painting needs the left button held, with neither Ctrl nor Shift. Each painted pixel is its
    // own EditCurrent, and the group begun on the press joins them into one undo step.
    if (!shift.Left || shift.Ctrl || shift.Shift || p.X < 0 || p.Y < 0) {
        return;
    }
    const std::uint8_t colour = FState.SelectedColour;
    EditCurrent([&](TCharRecord& rec) {
        rec.Pixels[p.Y][p.X] = colour;
        return true;
    });
}

void TEditor::CharMouseUp(TShiftState shift)
{
    // The group ends only once every button is up, so a drag with two buttons held stays one step.
    if (!shift.Left && !shift.Right && !shift.Middle && FHistory.InGroup()) {
        FHistory.EndGroup();
        FView.HistoryChanged();
    }
}

// ---- File and palette commands ---------------------------------------------------------------

void TEditor::LoadFont(const std::string& fileName)
{
    try {
        // Any exception from loading or resizing shows "Error!" and returns. File name, history
        // and saved flag then stay as they were.
        fontdata::LoadFontFile(FState.Font, fileName);
        const int cell = FState.Font.CellWidth;
        // Both bitmaps are sized from CellWidth alone. The glyph view is one square cell, and the
        // sheet is SheetCells cells on each side.
        FState.CharDIB.SetSize(cell, cell);
        FState.CharsDIB.SetSize(SheetCells * cell, SheetCells * cell);
    } catch (const std::exception&) {
        FDialogs.ShowMessage("Error!");
        return;
    }
    FState.FontFileName = fileName;
    // The history is cleared, because steps recorded for the previous font no longer apply.
    FHistory.Clear();
    SetSaved(true);
    DrawChars();
    DrawChar();
    FView.HistoryChanged();
}

bool TEditor::ConfirmSave()
{
    // Passes the editor itself to fontdata::ConfirmSave; its result decides whether the calling
    // command goes on.
    return fontdata::ConfirmSave(*this);
}

fontdata::TSaveAnswer TEditor::AskYesNoCancel(const std::string& question)
{
    return FDialogs.AskYesNoCancel(question);
}

void TEditor::FileOpen()
{
    // When ConfirmSave gives false, the open dialog is never shown.
    if (ConfirmSave() && FDialogs.Execute(OpenDialog)) {
        LoadFont(OpenDialog.FileName);
    }
}

void TEditor::FileSave()
{
    DoSave();
}

bool TEditor::DoSave()
{
    // Without a file name this goes through Save As, which sets the name and comes back here. A
    // cancelled dialog gives false.
    if (!HasFileName()) {
        return DoSaveAs();
    }
    // A failed write throws out of here before SetSaved runs, so the font stays marked unsaved.
    SaveFontKeepingHistory();
    SetSaved(true);
    return true;
}

void TEditor::SaveFontKeepingHistory()
{
    FHistory.Flush();
    const fontdata::TChars& chars = FState.Font.Chars;
    // A snapshot of every record's PackedWidth before the save, compared with the records
    // afterwards.
    std::vector<std::uint8_t> packedWidths(chars.size());
    for (std::size_t g = 0; g < chars.size(); ++g) {
        packedWidths[g] = chars[g].PackedWidth;
    }
    // The save recomputes PackedWidth in the records, outside ApplyChange; the history learns of
    // it at this position, also when the write fails after it, so undo and redo meet the records
    // as they are and every other position keeps the PackedWidth it had.
    // The status bar shows the current glyph's PackedWidth, so it is shown again where one changed.
    const auto amendHistory = [&] {
        bool changed = false;
        for (std::size_t g = 0; g < chars.size(); ++g) {
            if (chars[g].PackedWidth != packedWidths[g]) {
                TRecordHead before = HeadOf(chars[g]);
                before.PackedWidth = packedWidths[g];
                // The history receives the head before and after the save; the two differ only in
                // PackedWidth.
                FHistory.AmendHead(g, before, HeadOf(chars[g]));
                changed = true;
            }
        }
        if (changed) {
            FView.DrawChars();
        }
    };
    try {
        fontdata::SaveFontFile(FState.Font, FState.FontFileName);
    } catch (...) {
        amendHistory();
        // Rethrown after the history is amended, so the caller still sees the failure.
        throw;
    }
    amendHistory();
    // MarkSaved runs only after a successful write, so AtSavedState later refers to this position.
    FHistory.MarkSaved();
}

void TEditor::FileSaveAs()
{
    DoSaveAs();
}

bool TEditor::DoSaveAs()
{
    // The dialog opens on the current font name.
    SaveDialog.FileName = FState.FontFileName;
    const std::optional<std::string> fileName = ChooseSaveName(SaveDialog);
    if (!fileName) {
        return false;
    }
    // The name is kept even if the write that follows fails.
    FState.FontFileName = *fileName;
    return DoSave();
}

std::optional<std::string>
TEditor::ChooseSaveName(TFileDialog& dialog,
                        const std::function<std::string(const TFileDialog&)>& finalName)
{
    // Answering No to the replace question opens the dialog again. Only cancelling the dialog
    // gives nothing.
    while (FDialogs.Execute(dialog)) {
        // finalName lets the caller change the chosen name; the existence check and the question
        // both use the name as changed.
        std::string fileName = finalName ? finalName(dialog) : dialog.FileName;
        if (!common::FileExists(fileName) || FDialogs.AskYesNo(ReplaceQuestion(fileName))) {
            return fileName;
        }
    }
    return std::nullopt;
}

void TEditor::FileSaveTable()
{
    if (const std::optional<std::string> fileName = ChooseSaveName(SaveTableDialog)) {
        // The fixed extent makes AsciiMap go out as exactly 128 entries.
        fontdata::SaveTableFile(
            *fileName, std::span<const std::int16_t, 128>(FState.Font.FontHeader.AsciiMap));
    }
}

void TEditor::PaletteLoad()
{
    if (FDialogs.Execute(OpenActDialog)) {
        // Exceptions from the load propagate. ApplyPalette and DrawPalette run only when the load
        // returns normally.
        fontdata::LoadPaletteFile(OpenActDialog.FileName, FState.FontPalette);
        ApplyPalette();
        DrawPalette();
    }
}

void TEditor::PaletteSave()
{
    // The filter decides the format, and the format the extension of the name written.
    const auto formatOf = [](const TFileDialog& dialog) {
        // Maps the dialog's 1-based filter index to a palette format.
        return fontdata::PaletteFormatForFilter(dialog.FilterIndex);
    };
    const std::optional<std::string> fileName =
        ChooseSaveName(SaveActDialog, [&](const TFileDialog& dialog) {
            return fontdata::PaletteFileNameForSave(dialog.FileName, formatOf(dialog));
        });
    if (fileName) {
        // SaveActDialog still holds the filter index confirmed in ChooseSaveName. The format
        // written therefore matches the extension the name was given.
        fontdata::SavePaletteFile(*fileName, formatOf(SaveActDialog), FState.FontPalette);
    }
}

// ---- Edit commands ---------------------------------------------------------------------------

void TEditor::EditUndo()
{
    // Redraws only when a step was actually undone; with nothing to undo, nothing happens.
    if (FHistory.Undo(FState.Font.Chars)) {
        ShowHistoryStep();
    }
}

void TEditor::EditRedo()
{
    if (FHistory.Redo(FState.Font.Chars)) {
        ShowHistoryStep();
    }
}

void TEditor::EditCopy()
{
    if (const TCharRecord* rec = CurrentRecord()) {
        // Copies into the editor's own buffer rather than the system clipboard, and adds no undo
        // step.
        FState.CharBuffer = *rec;
    }
}

void TEditor::EditPaste()
{
    EditCurrent([this](TCharRecord& rec) {
        // Always returns true, so a paste is an undo step even when the buffer equals the glyph.
        rec = FState.CharBuffer;
        return true;
    });
}

void TEditor::EditClear()
{
    EditCurrent([](TCharRecord& rec) {
        // Replaces the glyph with a default-constructed record.
        rec = TCharRecord{};
        return true;
    });
}

void TEditor::EditFlipHorisontal()
{
    const fontdata::TFontState& font = FState.Font;
    // The flip's result decides whether a step is recorded.
    EditCurrent(
        [&](TCharRecord& rec) { return FlipHorizontal(rec, font.CellWidth, font.CellHeight); });
}

void TEditor::EditFlipVertical()
{
    const fontdata::TFontState& font = FState.Font;
    EditCurrent(
        [&](TCharRecord& rec) { return FlipVertical(rec, font.CellWidth, font.CellHeight); });
}

void TEditor::EditMoveUp()
{
    const fontdata::TFontState& font = FState.Font;
    EditCurrent([&](TCharRecord& rec) {
        // A move always counts as a change, even when the glyph comes out the same.
        MoveUp(rec, font.CellWidth, font.CellHeight);
        return true;
    });
}

void TEditor::EditMoveDown()
{
    const fontdata::TFontState& font = FState.Font;
    EditCurrent([&](TCharRecord& rec) {
        MoveDown(rec, font.CellWidth, font.CellHeight);
        return true;
    });
}

void TEditor::EditMoveLeft()
{
    const fontdata::TFontState& font = FState.Font;
    EditCurrent([&](TCharRecord& rec) {
        MoveLeft(rec, font.CellWidth, font.CellHeight);
        return true;
    });
}

void TEditor::EditMoveRight()
{
    const fontdata::TFontState& font = FState.Font;
    EditCurrent([&](TCharRecord& rec) {
        MoveRight(rec, font.CellWidth, font.CellHeight);
        return true;
    });
}

int TEditor::SavedRows() const
{
    const fontdata::TFontState& font = FState.Font;
    // Keeps rows within 1 to CellHeight: a count of 0 becomes 1, and one above CellHeight becomes
    // CellHeight.
    return std::clamp(fontdata::SavedGlyphRows(font), 1, static_cast<int>(font.CellHeight));
}

void TEditor::EditFitWidth()
{
    const int cellWidth = FState.Font.CellWidth;
    const int rows = SavedRows();
    EditCurrent([&](TCharRecord& rec) {
        // The width is fitted to the rows the save keeps, not to the whole cell.
        rec.Width = FittedWidth(rec, cellWidth, rows);
        return true;
    });
}

void TEditor::EditFitAllWidths()
{
    const fontdata::TFontState& font = FState.Font;
    const int rows = SavedRows();
    // Only glyphs that have a place on the sheet are fitted; records beyond SheetGlyphs stay as
    // they are.
    const std::size_t count = std::min<std::size_t>(font.Chars.size(), SheetGlyphs);
    TGlyphChange change;
    for (std::size_t g = 0; g < count; ++g) {
        TCharRecord rec = font.Chars[g];
        rec.Width = FittedWidth(rec, font.CellWidth, rows);
        change.Records.emplace_back(g, rec);
    }
    // All records go into one change, so this is one undo step, even for glyphs whose width stays
    // the same.
    ApplyChange(std::move(change));
}

// ---- Bitmap exchange -------------------------------------------------------------------------

void TEditor::EditCopyToBitmap()
{
    // CharDIB holds the current glyph as it was last drawn.
    FDialogs.SetClipboardBitmap(FState.CharDIB.ToBmpFile());
}

void TEditor::EditPasteFromBitmap()
{
    const common::TByteArray data = FDialogs.ClipboardBitmap();
    // Exceptions from the clipboard or from reading the BMP propagate before the glyph is touched.
    TakeGlyphPicture(fontdata::ReadBmpFile(data));
}

void TEditor::EditSaveToBitmap()
{
    if (const std::optional<std::string> fileName = ChooseSaveName(SaveBmpDialog)) {
        SavePicture(FState.CharDIB, *fileName);
    }
}

void TEditor::EditLoadFromBitmap()
{
    if (FDialogs.Execute(OpenBmpDialog)) {
        TakeGlyphPicture(LoadPicture(OpenBmpDialog.FileName));
    }
}

void TEditor::TakeGlyphPicture(const fontdata::TDibPicture& picture)
{
    // Checked before CharDIB is touched, so with no current glyph the bitmap stays as it is.
    if (CurrentRecord() == nullptr) {
        return;
    }
    fontdata::TBitmap8& cell = FState.CharDIB;
    // Filled with 0 first, so any part the picture does not cover becomes colour index 0.
    cell.Fill(0);
    cell.DrawUnscaled(picture);
    EditCurrent([&](TCharRecord& rec) {
        for (int y = 0; y < cell.Height(); ++y) {
            // Copies cell.Width() bytes for each of cell.Height() rows, so each row of rec.Pixels
            // must hold at least that many.
            std::memcpy(rec.Pixels[y], cell.Row(y).data(), static_cast<std::size_t>(cell.Width()));
        }
        // The glyph takes the full cell width.
        rec.Width = FState.Font.CellWidth;
        return true;
    });
}

fontdata::TDibPicture TEditor::LoadPicture(const std::string& fileName) const
{
    const std::string bytes = common::ReadFileBytes(fileName);
    const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // PNG is recognised by the file's content, not its name; anything else is read as BMP.
    if (!IsPngData(data)) {
        return fontdata::ReadBmpFile(data);
    }
    if (FPngCodec == nullptr) {
        throw EInvalidPng();
    }
    return FPngCodec->ReadPng(data);
}

void TEditor::SavePicture(const fontdata::TBitmap8& picture, const std::string& fileName) const
{
    // When saving, the format goes by the name: names IsPngFileName accepts are written as PNG,
    // all others as BMP.
    if (IsPngFileName(fileName)) {
        if (FPngCodec == nullptr) {
            throw EPngWriteError();
        }
        SavePngFile(*FPngCodec, picture, fileName);
    } else {
        picture.SaveToBmpFile(fileName);
    }
}

void TEditor::EditSaveAllToBitmap()
{
    // Suggests the font's name with its last four characters replaced, so "font.fnt" becomes
    // "font.bmp". A name of four characters or fewer keeps the previous suggestion.
    if (const auto stem = WithoutLastCharacters(FState.FontFileName, 4)) {
        SaveBmpDialog.FileName = *stem + ".bmp";
    }
    const std::optional<std::string> fileName = ChooseSaveName(SaveBmpDialog);
    if (!fileName) {
        return;
    }
    const fontdata::TFontState& font = FState.Font;
    // The whole sheet of glyphs, drawn with the font palette.
    SavePicture(TransferSheet(font.Chars, font.CellWidth, font.CellHeight, FState.FontPalette),
                *fileName);
}

void TEditor::EditLoadAllFromBitmap()
{
    if (!FDialogs.Execute(OpenBmpDialog)) {
        return;
    }
    const fontdata::TFontState& font = FState.Font;
    // The glyphs are taken from the loaded picture after IndexedSheet has converted it with the
    // font palette and cell size.
    const fontdata::TDibPicture picture = IndexedSheet(
        LoadPicture(OpenBmpDialog.FileName), FState.FontPalette, font.CellWidth, font.CellHeight);
    const std::size_t count = std::min<std::size_t>(font.Chars.size(), SheetGlyphs);
    // Works on a copy of the first count glyphs, so the font itself changes only through
    // ApplyChange.
    fontdata::TChars glyphs(font.Chars.begin(),
                            font.Chars.begin() + static_cast<std::ptrdiff_t>(count));
    TransferSheet(picture, glyphs, font.CellWidth, font.CellHeight);
    TGlyphChange change;
    for (std::size_t g = 0; g < count; ++g) {
        change.Records.emplace_back(g, glyphs[g]);
    }
    // All transferred glyphs form one undo step.
    ApplyChange(std::move(change));
}

} // namespace glyphon
