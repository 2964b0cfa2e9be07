#include "fontdata/confirm_save.h"

namespace fontdata {

bool ConfirmSave(IConfirmSaveHost& host)
{
    if (host.FontSaved()) {
        return true;
    }
    switch (host.AskYesNoCancel(SaveChangesQuestion)) {
    case TSaveAnswer::Yes:
        // Deliberate: the caller goes on even when the save's own Save As dialog was cancelled,
        // so the changes are then lost. Only a failing save stops it, by propagating.
        host.SaveFont();
        return true;
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Cancel:
        break;
    }
    return false;
}

} // namespace fontdata
