// Tools > Check panel: the check command's findings of a panel being edited
// in the window, in the command's words, of the text as the window now reads
// it (the edits in effect, saved or not), so that what the builder sees
// listed is what a save followed by `check` would list. Nothing is written.
#pragma once

#include "panel/check/check_command.h"
#include "panel/session/edited_panel.h"

namespace panel {

// 0 nothing found, kFindings findings, or 2 with the sentence.
template <class Host, class Gauge, Lines Out>
    requires EditingHost<Host, Gauge>
int checkEdited(EditedPanel<Host, Gauge>& edited, Host& host, Out& out, Text& error) {
    const PanelRequest shown = edited.asShown();
    CheckRequest r;
    r.path = shown.configPath;
    r.text = shown.text;
    r.length = shown.length;
    r.gaugesFolder = shown.gaugesFolder;
    r.pending = shown.pending;
    return runCheck(host, out, r, error);
}

}  // namespace panel
