// Window > Properties...: the dialog's fields as the shown window's section
// writes them, and the edits its OK makes, one a changed field.
#pragma once

#include "panel/basics/text.h"

namespace panel {

// The properties dialog's fields, as the shown window's section writes them:
// a text key it lacks is "", `position` 0 to 8 or -1, `visible` 0, 1 or -1
// (not written, or not a value the dialog can show).
struct WindowProperties {
    Text title, file, size, ident;
    int position = -1, visible = -1;
};

// One property of the shown window set, the panel not drawn; an empty value
// removes the line. False with the reason in `why`.
template <class Edited>
bool setWindowProperty(Edited& panel, const char* key, const char* value, Text& why) {
    why.clear();
    if (!*value) return panel.unsetProperty(key, why);
    return panel.setProperty(key, value, why);
}

namespace detail {

template <class Edited>
int propertyNumber(Edited& panel, const char* key, int highest) {
    Text t;
    int64_t n = 0;
    return panel.property(key, t) && parseNumber(t.c_str(), n) && n >= 0 && n <= highest ? int(n) : -1;
}
template <class Edited>
bool changeProperty(Edited& panel, const char* key, const Text& was, const Text& now, Text& why) {
    return sameText(was.c_str(), now.c_str()) || setWindowProperty(panel, key, now.c_str(), why);
}
template <class Edited>
bool changeProperty(Edited& panel, const char* key, int was, int now, Text& why) {
    if (was == now) return true;
    Text v;
    if (now >= 0) v.dec(now);
    return setWindowProperty(panel, key, v.c_str(), why);
}

}  // namespace detail

// The fields of the shown window, all but its title (which the session
// words as its menus do).
template <class Edited>
void readWindowProperties(Edited& panel, WindowProperties& p) {
    panel.property("file", p.file);
    panel.property("size_mm", p.size);
    panel.property("ident", p.ident);
    p.position = detail::propertyNumber(panel, "position", 8);
    p.visible = detail::propertyNumber(panel, "visible", 1);
}

// The dialog's OK: each changed field one edit, in the dialog's order, each
// undone on its own; an emptied field removes its line. The first the editor
// refuses stops the rest, with its reason in `why`, and the fields after it
// are left as the file has them.
template <class Edited>
bool applyWindowProperties(Edited& panel, const WindowProperties& was, const WindowProperties& now, Text& why) {
    why.clear();
    return (sameText(was.title.c_str(), now.title.c_str()) || panel.retitle(now.title.c_str(), why)) &&
           detail::changeProperty(panel, "file", was.file, now.file, why) &&
           detail::changeProperty(panel, "size_mm", was.size, now.size, why) &&
           detail::changeProperty(panel, "position", was.position, now.position, why) &&
           detail::changeProperty(panel, "visible", was.visible, now.visible, why) &&
           detail::changeProperty(panel, "ident", was.ident, now.ident, why);
}

}  // namespace panel
