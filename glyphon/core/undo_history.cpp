/*
 * Keeps an undo history of glyph edits as a list of steps. Each step holds per-glyph before and
 * after heads, and stores pixels only when they changed. Record gathers edits into a pending step
 * and merges repeated edits of one glyph. EndChange or EndGroup flushes the pending step into the
 * list: edits that change nothing are dropped, the undone steps are discarded, and then the oldest
 * steps go once the byte estimate passes the limit. Undo and Redo flush first and then apply a
 * step onto the current records. FPosition counts the applied steps, and FSaved holds the position
 * last saved until that position is discarded.
 */
#include "glyphon/core/undo_history.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace glyphon {

using fontdata::TCharRecord;

namespace {

// The size of a whole Pixels array; PixelsOf and every memcpy here copy exactly this many bytes.
constexpr std::size_t PixelBytes = sizeof(TCharRecord::Pixels);

std::vector<std::uint8_t> PixelsOf(const TCharRecord& rec)
{
    const auto* first = &rec.Pixels[0][0];
    return std::vector<std::uint8_t>(first, first + PixelBytes);
}

void SetHead(TCharRecord& rec, const TRecordHead& head)
{
    rec.Width = head.Width;
    rec.PackedWidth = head.PackedWidth;
    rec.Empty = head.Empty;
}

TGlyphEdit* FindEdit(TUndoStep& step, std::size_t glyph)
{
    const auto found = std::find_if(step.Edits.begin(), step.Edits.end(),
                                    [glyph](const TGlyphEdit& e) { return e.Glyph == glyph; });
    // A linear search, relying on each step holding at most one edit per glyph, which Record and
    // SetStepEnd keep by updating the edit they find.
    return found == step.Edits.end() ? nullptr : &*found;
}

} // namespace

TRecordHead HeadOf(const TCharRecord& rec)
{
    return {rec.Width, rec.PackedWidth, rec.Empty};
}

TGlyphEdit TGlyphEdit::Make(std::size_t glyph, const TCharRecord& before, const TCharRecord& after)
{
    TGlyphEdit edit;
    edit.Glyph = glyph;
    edit.Before = HeadOf(before);
    edit.After = HeadOf(after);
    // Pixels are stored only when they differ, so a change of width alone costs only the two
    // heads. Both vectors then stay empty, and BeforeRecord and AfterRecord keep the current
    // pixels.
    if (std::memcmp(before.Pixels, after.Pixels, PixelBytes) != 0) {
        edit.BeforePixels = PixelsOf(before);
        edit.AfterPixels = PixelsOf(after);
    }
    return edit;
}

TCharRecord TGlyphEdit::BeforeRecord(const TCharRecord& afterState) const
{
    // The result starts from the current record, so fields outside the head, and pixels that were
    // never stored, carry over.
    TCharRecord rec = afterState;
    SetHead(rec, Before);
    if (!BeforePixels.empty()) {
        std::memcpy(rec.Pixels, BeforePixels.data(), PixelBytes);
    }
    return rec;
}

TCharRecord TGlyphEdit::AfterRecord(const TCharRecord& beforeState) const
{
    TCharRecord rec = beforeState;
    SetHead(rec, After);
    if (!AfterPixels.empty()) {
        std::memcpy(rec.Pixels, AfterPixels.data(), PixelBytes);
    }
    return rec;
}

std::size_t TGlyphEdit::ByteSize() const
{
    // An estimate used against the byte limit: the struct plus both pixel copies, which adds 2 *
    // PixelBytes when the pixels changed.
    return sizeof(TGlyphEdit) + BeforePixels.size() + AfterPixels.size();
}

std::size_t TUndoHistory::StepBytes(const TUndoStep& step)
{
    std::size_t bytes = sizeof(TUndoStep);
    for (const TGlyphEdit& edit : step.Edits) {
        bytes += edit.ByteSize();
    }
    return bytes;
}

void TUndoHistory::Clear()
{
    FSteps.clear();
    FPending.Edits.clear();
    FPosition = 0;
    FSaved = 0;
    FInGroup = false;
    FBytes = 0;
}

void TUndoHistory::BeginGroup()
{
    // Ending any open group first flushes its pending edits, so a second BeginGroup starts a new
    // step instead of merging into the first.
    EndGroup();
    FInGroup = true;
}

void TUndoHistory::EndGroup()
{
    FInGroup = false;
    Flush();
}

void TUndoHistory::Record(std::size_t glyph, const TCharRecord& before, const TCharRecord& after)
{
    // Repeated edits of a glyph within one pending step merge into a single edit that spans from
    // the first before to the latest after: widths 8 to 9 and then 9 to 10 become 8 to 10.
    if (TGlyphEdit* known = FindEdit(FPending, glyph)) {
        // before is the record as the earlier change left it, so the earlier change's own
        // before can be rebuilt from it.
        *known = TGlyphEdit::Make(glyph, known->BeforeRecord(before), after);
        return;
    }
    FPending.Edits.push_back(TGlyphEdit::Make(glyph, before, after));
}

void TUndoHistory::EndChange()
{
    if (!FInGroup) {
        // Inside a group, edits keep gathering until EndGroup.
        Flush();
    }
}

void TUndoHistory::Flush()
{
    std::vector<TGlyphEdit>& edits = FPending.Edits;
    edits.erase(std::remove_if(edits.begin(), edits.end(),
                               [](const TGlyphEdit& e) { return e.ChangesNothing(); }),
                edits.end());
    if (edits.empty()) {
        return;
    }
    // A new step makes the undone ones unreachable, and with them a saved state among them.
    for (std::size_t i = FPosition; i < FSteps.size(); ++i) {
        // The bytes of the undone steps leave the total before those steps are cut off.
        FBytes -= StepBytes(FSteps[i]);
    }
    FSteps.resize(FPosition);
    // If the history was saved at 5, undone to 3 and then edited, steps 4 and 5 are gone, and no
    // position holds the saved state any more.
    if (FSaved && *FSaved > FPosition) {
        FSaved.reset();
    }
    FBytes += StepBytes(FPending);
    FSteps.push_back(std::move(FPending));
    FPending = TUndoStep{};
    ++FPosition;
    DropOldSteps();
}

void TUndoHistory::DropOldSteps()
{
    std::size_t dropped = 0;
    // At least one step is always kept, so a single step larger than the limit can still be
    // undone.
    while (FBytes > FByteLimit && FSteps.size() - dropped > 1) {
        FBytes -= StepBytes(FSteps[dropped]);
        ++dropped;
    }
    if (dropped == 0) {
        return;
    }
    FSteps.erase(FSteps.begin(), FSteps.begin() + static_cast<std::ptrdiff_t>(dropped));
    FPosition -= dropped;
    // The saved position shifts down with the dropped steps. If it lay among them, it can no
    // longer be reached and is cleared: saved at 2 with 3 steps dropped leaves nothing marked as
    // saved.
    if (FSaved && *FSaved >= dropped) {
        *FSaved -= dropped;
    } else {
        FSaved.reset();
    }
}

bool TUndoHistory::Undo(fontdata::TChars& chars)
{
    // Flushing first turns any pending edits into a step of their own, so Undo reverts them rather
    // than an earlier step.
    Flush();
    if (FPosition == 0) {
        return false;
    }
    --FPosition;
    const std::vector<TGlyphEdit>& edits = FSteps[FPosition].Edits;
    // The edits are undone in reverse order, mirroring the forward order that Redo applies them
    // in.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        assert(edit->Glyph < chars.size());
        // The check repeats the assert so that builds without assertions skip an out-of-range
        // glyph instead of writing past chars.
        if (edit->Glyph < chars.size()) {
            chars[edit->Glyph] = edit->BeforeRecord(chars[edit->Glyph]);
        }
    }
    return true;
}

bool TUndoHistory::Redo(fontdata::TChars& chars)
{
    Flush();
    if (FPosition >= FSteps.size()) {
        return false;
    }
    for (const TGlyphEdit& edit : FSteps[FPosition].Edits) {
        assert(edit.Glyph < chars.size());
        if (edit.Glyph < chars.size()) {
            chars[edit.Glyph] = edit.AfterRecord(chars[edit.Glyph]);
        }
    }
    ++FPosition;
    return true;
}

void TUndoHistory::MarkSaved()
{
    Flush();
    FSaved = FPosition;
}

void TUndoHistory::AmendHead(std::size_t glyph, const TRecordHead& before, const TRecordHead& after)
{
    // A head changed outside the history is patched into the neighbouring steps. If either step
    // lacks the glyph, it gains a head-only edit: from before to after in the step that led here,
    // and from after back to before in the step that leads on.
    assert(FPending.Edits.empty());
    // The step that led here now ends at after; the one that leads on starts from it. Steps
    // further away keep before, which the record held at their positions.
    if (FPosition > 0) {
        SetStepEnd(FSteps[FPosition - 1], glyph, before, after, false);
    }
    if (FPosition < FSteps.size()) {
        SetStepEnd(FSteps[FPosition], glyph, after, before, true);
    }
}

void TUndoHistory::SetStepEnd(TUndoStep& step, std::size_t glyph, const TRecordHead& before,
                              const TRecordHead& after, bool atStart)
{
    if (TGlyphEdit* edit = FindEdit(step, glyph)) {
        (atStart ? edit->Before : edit->After) = atStart ? before : after;
        return;
    }
    TGlyphEdit edit;
    edit.Glyph = glyph;
    edit.Before = before;
    edit.After = after;
    // Head-only edits added here also count toward FBytes, so the byte limit covers them too.
    FBytes += edit.ByteSize();
    step.Edits.push_back(std::move(edit));
}

} // namespace glyphon
