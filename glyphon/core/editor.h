#pragma once

#include "fontdata/bitmap8.h"
#include "fontdata/char_record.h"
#include "fontdata/confirm_save.h"
#include "fontdata/dib_picture.h"
#include "fontdata/font_state.h"
#include "fontdata/palette.h"
#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor_view.h"
#include "glyphon/core/png_file.h"
#include "glyphon/core/undo_history.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glyphon {

// What "glyphon --help" prints.
inline constexpr const char* UsageText =
    "Usage: glyphon [FONT]\n"
    "Opens the font editor, with the font file FONT when given.\n"
    "  -h, --help  shows this text and exits\n";

// True when the command line (without the program name) asks for UsageText rather than the
// window: its first argument is "--help" or "-h".
bool AsksForUsage(const std::vector<std::string>& arguments);

// The question before a save replaces the existing file fileName.
std::string ReplaceQuestion(const std::string& fileName);

// The editor's state: the font, the colours, the selection, the copy buffer, the file name with
// its saved mark and the two bitmaps behind the views.
struct TEditorState {
    fontdata::TFontState Font;
    fontdata::TFontPalette FontPalette = fontdata::DefaultFontPalette();
    // The colour index the left button paints.
    std::uint8_t SelectedColour = 0;
    // The copy buffer: a whole glyph record, all zero until the first copy.
    fontdata::TCharRecord CharBuffer;
    // Empty until a font is loaded or a name is chosen in Save As.
    std::string FontFileName;
    // False while the glyphs hold changes that are not saved.
    bool FontSaved = true;
    // The sheet, 16 x 16 cells, and one cell: what the views show and what single glyphs are
    // exchanged through.
    fontdata::TBitmap8 CharsDIB{16 * fontdata::InitialCellSize, 16 * fontdata::InitialCellSize};
    fontdata::TBitmap8 CharDIB{fontdata::InitialCellSize, fontdata::InitialCellSize};
};

// One change to the glyph set: the new content of some records, each with its glyph number.
// Every change to glyphs goes through TEditor::ApplyChange, so the views, the saved mark and the
// undo history see them all in one place.
struct TGlyphChange {
    std::vector<std::pair<std::size_t, fontdata::TCharRecord>> Records;
};

enum class TMouseButton { Left, Right, Middle };

// Keys and buttons held during a mouse event.
struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool Left = false;
    bool Right = false;
    bool Middle = false;
};

enum class TArrowKey { Left, Up, Right, Down };

// The font editor without its window: every command and input of the window as one call. The
// window implements IEditorView and IDialogs; tests hand in recording ones. Commands that fail
// throw (the window shows the message and carries on); a failed font load shows "Error!" itself.
// Commands on a current glyph at or beyond the glyph count change nothing.
//
// Every change to the glyphs is one step of the undo history (a drag of the mouse is one step
// from press to release). Undo and redo tell the saved mark the truth: back at the state last
// saved or loaded the font counts as saved, anywhere else as modified.
class TEditor : private fontdata::IConfirmSaveHost {
public:
    // The state the window starts with: 256 blank glyphs, 64-pixel cells, the default colours.
    // Nothing is drawn until Start. pngCodec, when given, must outlive the editor; without it a
    // PNG picture can be neither read nor written.
    TEditor(IDialogs& dialogs, IEditorView& view, const IPngCodec* pngCodec = nullptr);

    // Shows the start state, then loads the font named by the first command-line argument (other
    // arguments are ignored). A name that does not exist or cannot be read shows the file error,
    // which names the file; the editor then starts with the blank font.
    void Start(const std::vector<std::string>& arguments);

    const TEditorState& State() const { return FState; }
    // For tests and benchmarks that set up a state directly.
    TEditorState& MutableState() { return FState; }

    std::string Caption() const;
    bool HasFileName() const { return !FState.FontFileName.empty(); }

    // Drawing: rebuild the bitmaps from the state and tell the view.
    void ApplyPalette();
    void DrawChars();
    void DrawChar();
    void DrawPalette();
    void SetSaved(bool flag);

    // The one place glyphs change: records the change in the undo history, writes the records,
    // redraws, and marks the font modified.
    void ApplyChange(TGlyphChange change);

    const TUndoHistory& History() const { return FHistory; }
    bool CanUndo() const { return FHistory.CanUndo(); }
    bool CanRedo() const { return FHistory.CanRedo(); }

    // Input.
    void SelectChar(int glyph);
    void KeyDown(TArrowKey key);
    void SheetMouseDown(TMouseButton button, int x, int y);
    void PaletteMouseDown(TMouseButton button, int y);
    void PaletteDoubleClick();
    void CharMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void CharMouseMove(TShiftState shift, int x, int y);
    // A button was released over or after the glyph view; shift holds the buttons still held.
    // Ends the drag's step once no button is held.
    void CharMouseUp(TShiftState shift);

    // File and palette commands.
    void LoadFont(const std::string& fileName);
    bool ConfirmSave();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FileSaveTable();
    void PaletteLoad();
    void PaletteSave();

    // Edit commands.
    void EditUndo();
    void EditRedo();
    void EditCopy();
    void EditPaste();
    void EditClear();
    void EditFlipHorisontal();
    void EditFlipVertical();
    void EditMoveUp();
    void EditMoveDown();
    void EditMoveLeft();
    void EditMoveRight();
    // Width of the current glyph := FittedWidth of the rows a save keeps.
    void EditFitWidth();
    // The same for every glyph the sheet shows (0 to 255 that exist), as one step.
    void EditFitAllWidths();

    // Bitmap exchange.
    void EditCopyToBitmap();
    void EditPasteFromBitmap();
    void EditSaveToBitmap();
    void EditLoadFromBitmap();
    void EditSaveAllToBitmap();
    void EditLoadAllFromBitmap();

    // The file dialogs, with the names they keep between uses.
    TFileDialog OpenDialog;
    TFileDialog SaveDialog;
    TFileDialog OpenBmpDialog;
    TFileDialog SaveBmpDialog;
    TFileDialog OpenActDialog;
    TFileDialog SaveActDialog;
    TFileDialog SaveTableDialog;

private:
    // IConfirmSaveHost.
    bool FontSaved() const override { return FState.FontSaved; }
    fontdata::TSaveAnswer AskYesNoCancel(const std::string& question) override;
    bool SaveFont() override { return DoSave(); }

    // The glyph rows a save writes, within the cell.
    int SavedRows() const;
    // The current glyph, or nothing when it is at or beyond the glyph count.
    const fontdata::TCharRecord* CurrentRecord() const;
    // Runs edit on a copy of the current glyph and applies it when edit gives true.
    void EditCurrent(const std::function<bool(fontdata::TCharRecord&)>& edit);
    // Puts a picture into the current glyph's cell through CharDIB's colour matching.
    void TakeGlyphPicture(const fontdata::TDibPicture& picture);
    // A BMP or PNG file, told apart by its first bytes.
    fontdata::TDibPicture LoadPicture(const std::string& fileName) const;
    // Writes a picture as PNG when the name ends in ".png", else as BMP.
    void SavePicture(const fontdata::TBitmap8& picture, const std::string& fileName) const;
    // Runs a save dialog until the user cancels or settles on a name. The name written is
    // finalName of the dialog's choice (the chosen name itself when finalName is empty); when it
    // names an existing file the user is asked whether to replace it, and No opens the dialog
    // again. Gives the name to write, or nothing when the user cancelled.
    std::optional<std::string>
    ChooseSaveName(TFileDialog& dialog,
                   const std::function<std::string(const TFileDialog&)>& finalName = {});
    // Save and Save As: true when the font was written, false when the user cancelled.
    bool DoSave();
    bool DoSaveAs();
    // Redraws after undo or redo and sets the saved mark from the history.
    void ShowHistoryStep();
    // Saves, then hands the PackedWidth values the save recomputed to the history.
    void SaveFontKeepingHistory();

    IDialogs& FDialogs;
    IEditorView& FView;
    const IPngCodec* FPngCodec;
    TEditorState FState;
    TUndoHistory FHistory;
};

} // namespace glyphon
