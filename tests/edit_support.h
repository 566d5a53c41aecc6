// What the editor's tests share: an edit as a table row writes it, the
// editor applied to a text in memory, and the lines an answer printed.
#pragma once

#include <string>
#include <vector>

#include "panel/edit_command.h"
#include "panel/panel_edit.h"

namespace testing_support {

// The lines an answer printed, each ended with a newline.
struct Collect {
    std::string text;
    void line(const panel::Text& t) { text += std::string(t.c_str()) + "\n"; }
};

inline panel::PanelEdit edit(panel::EditKind kind, const char* argument = "", int window = 0) {
    panel::PanelEdit e;
    e.kind = kind;
    e.argument = argument;
    e.window = window;
    return e;
}

struct Edited {
    bool ok = false;
    std::string bytes, error, changes;
    bool changed = false;
};

// The edits applied to a text as the edit command applies them, nothing written.
inline Edited applied(const std::string& text, const std::vector<panel::PanelEdit>& edits) {
    panel::EditRequest r;
    r.path = "panel.cfg";
    r.text = text.data();
    r.length = text.size();
    r.edits = edits.data();
    r.count = int(edits.size());
    panel::OwnedEditRoom room(r);
    panel::EditResult result;
    panel::Text error;
    Collect changes;
    Edited e;
    e.ok = panel::editedBytes(changes, r, room, result, error);
    e.error = error.c_str();
    if (e.ok) {
        e.bytes.assign(result.text, result.length);
        e.changed = result.changed;
        e.changes = changes.text;
    }
    return e;
}

}  // namespace testing_support
