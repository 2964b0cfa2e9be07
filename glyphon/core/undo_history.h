#pragma once

#include "fontdata/char_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace glyphon {

// The three bytes of a glyph record before its pixels.
struct TRecordHead {
    std::uint8_t Width = 0;
    std::uint8_t PackedWidth = 0;
    std::uint8_t Empty = 0;

    friend bool operator==(const TRecordHead&, const TRecordHead&) = default;
};

TRecordHead HeadOf(const fontdata::TCharRecord& rec);

// One glyph as a step found it and left it. The pixels are kept only when the step changed them,
// so a step that only sets widths (Fit Width of All over a large font) stays small.
struct TGlyphEdit {
    std::size_t Glyph = 0;
    TRecordHead Before;
    TRecordHead After;
    // Both empty, or both the whole 64 x 64 grid.
    std::vector<std::uint8_t> BeforePixels;
    std::vector<std::uint8_t> AfterPixels;

    static TGlyphEdit Make(std::size_t glyph, const fontdata::TCharRecord& before,
                           const fontdata::TCharRecord& after);
    // The record before the step, given the record as the step left it.
    fontdata::TCharRecord BeforeRecord(const fontdata::TCharRecord& afterState) const;
    // The record after the step, given the record as the step found it.
    fontdata::TCharRecord AfterRecord(const fontdata::TCharRecord& beforeState) const;
    bool ChangesNothing() const { return Before == After && BeforePixels.empty(); }
    std::size_t ByteSize() const;
};

// One undoable step: the glyphs it changed, in the order it changed them.
struct TUndoStep {
    std::vector<TGlyphEdit> Edits;
};

// The undo history of the glyph set. Every change is recorded glyph by glyph and closed as one
// step; a group (one drag of the mouse) gathers all its changes into one step. Changes that leave
// every record as it was make no step. The position of the state last saved or loaded is kept, so
// undo and redo can tell whether the glyphs are back at it. The oldest steps are dropped when the
// history holds more than its byte limit; the newest step is always kept.
class TUndoHistory {
public:
    static constexpr std::size_t DefaultByteLimit = std::size_t{64} << 20;

    explicit TUndoHistory(std::size_t byteLimit = DefaultByteLimit)
        : FByteLimit(byteLimit)
    {
    }

    // Forgets every step; the glyphs as they are count as saved (a font was loaded).
    void Clear();

    // Opens a group: the changes recorded until EndGroup make one step. An open group is closed
    // first.
    void BeginGroup();
    // Closes the open group, if any, as one step.
    void EndGroup();
    bool InGroup() const { return FInGroup; }

    // Records that glyph went from before to after. Outside a group the record joins the change
    // being built until EndChange; inside one, the group's step.
    void Record(std::size_t glyph, const fontdata::TCharRecord& before,
                const fontdata::TCharRecord& after);
    // Ends one change: outside a group the records since the last EndChange become one step.
    void EndChange();
    // Makes the records gathered so far a step, also inside a group, which then goes on
    // gathering into the next step (an undo or a save in the middle of a drag).
    void Flush();

    bool CanUndo() const { return FPosition > 0 || !FPending.Edits.empty(); }
    bool CanRedo() const { return FPending.Edits.empty() && FPosition < FSteps.size(); }

    // Flushes, then puts the records of the step before the position back into chars and moves
    // back. Gives false, changing nothing, when there is no step to undo.
    bool Undo(fontdata::TChars& chars);
    // Flushes, then writes the records of the step after the position into chars and moves
    // forward. Gives false when there is none.
    bool Redo(fontdata::TChars& chars);

    // Flushes; the glyphs as they are now were saved.
    void MarkSaved();
    // True when the position is the state last saved or loaded.
    bool AtSavedState() const { return FSaved == FPosition; }

    // The head of glyph's record went from before to after outside the history, at the position
    // (a save recomputes PackedWidth). The two steps next to the position take it in: undoing
    // or redoing away from here gives back before, which is what the record held everywhere
    // else, and coming back here gives after. Call right after Flush.
    void AmendHead(std::size_t glyph, const TRecordHead& before, const TRecordHead& after);

    std::size_t Position() const { return FPosition; }
    std::size_t StepCount() const { return FSteps.size(); }
    std::size_t ByteSize() const { return FBytes; }

private:
    void DropOldSteps();
    // Makes step change glyph's head from before to after: its edit of glyph takes the end
    // given by atStart (its Before) or not (its After); a step without one gets a head-only edit.
    void SetStepEnd(TUndoStep& step, std::size_t glyph, const TRecordHead& before,
                    const TRecordHead& after, bool atStart);
    static std::size_t StepBytes(const TUndoStep& step);

    std::size_t FByteLimit;
    std::vector<TUndoStep> FSteps;
    // Steps before the position are done, those from it on are undone.
    std::size_t FPosition = 0;
    // The position of the saved state; nothing when no step leads back to it.
    std::optional<std::size_t> FSaved = 0;
    // The change being recorded, not yet a step.
    TUndoStep FPending;
    bool FInGroup = false;
    std::size_t FBytes = 0;
};

} // namespace glyphon
