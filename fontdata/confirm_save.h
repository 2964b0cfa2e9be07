#pragma once

#include <string>

namespace fontdata {

// The question asked before unsaved glyphs would be dropped.
inline constexpr const char* SaveChangesQuestion = "Font has been modified. Save it?";

// Answers of the Yes / No / Cancel box; closing the box counts as Cancel.
enum class TSaveAnswer { Yes, No, Cancel };

// What ConfirmSave needs of the editor: the saved mark, the question box and the save command.
class IConfirmSaveHost {
public:
    virtual ~IConfirmSaveHost() = default;
    // True when the glyphs have no unsaved change.
    virtual bool FontSaved() const = 0;
    // Shows question with the buttons Yes, No and Cancel.
    virtual TSaveAnswer AskYesNoCancel(const std::string& question) = 0;
    // The Save command: goes through Save As when there is no file name. True when the font was
    // written, false when the user cancelled Save As. A failure propagates.
    virtual bool SaveFont() = 0;
};

// Whether the caller may go on and drop the glyphs in memory. Saved: true without asking. Else
// asks SaveChangesQuestion: Cancel gives false, No gives true, Yes runs SaveFont and gives true
// only when the font was written. A Save As that is cancelled counts as Cancel, and a failing save
// propagates, so in both cases the asking command ends and the changes stay in memory.
bool ConfirmSave(IConfirmSaveHost& host);

} // namespace fontdata
