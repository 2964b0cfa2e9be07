#pragma once

#include <string>

namespace glyphon {

// What the editor tells its window. Every glyph change ends in DrawChars, DrawChar and
// SetSaved(false) from one place of the editor; loads and saves end in SetSaved(true). The
// defaults do nothing, so tests record only what they look at.
class IEditorView {
public:
    virtual ~IEditorView() = default;
    // The sheet bitmap was rebuilt: show it with its outline and status panels 0 to 3.
    virtual void DrawChars() {}
    // The one-glyph bitmap was rebuilt: show it with its width marker.
    virtual void DrawChar() {}
    // The palette or the selected colour changed: show the strip.
    virtual void DrawPalette() {}
    // FontSaved became saved: show the caption.
    virtual void SetSaved(bool saved) { (void)saved; }
    // Status panel 4 shows text.
    virtual void ShowPointer(const std::string& text) { (void)text; }
    // What undo and redo can do may have changed.
    virtual void HistoryChanged() {}
};

} // namespace glyphon
