/*
 * Lets a caller drop unsaved glyphs only when the host reports them saved, the user declines
 * saving, or the save succeeds.
 */
#include "fontdata/confirm_save.h"

namespace fontdata {

bool ConfirmSave(IConfirmSaveHost& host)
{
    if (host.FontSaved()) {
        return true;
    }
    switch (host.AskYesNoCancel(SaveChangesQuestion)) {
    case TSaveAnswer::Yes:
        return host.SaveFont();
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Cancel:
        break;
    }
    return false;
}

} // namespace fontdata
