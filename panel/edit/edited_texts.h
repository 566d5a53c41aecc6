// The panel's text after each edit of the window's history (edit_history.h):
// step 0 the file as read (or as last saved), step N the text the first N
// edits leave. A new edit is applied once, to the text before it, never the
// whole history again; Undo and Redo only step to a text already made; Save
// writes the text at hand. Each text keeps, per line, its line in the file as
// read, so the changes a save lists are those of the edits all applied at
// once (panel_edit.h): the editor maps a line's origin through every edit in
// turn, and mapping it through one edit at a time is the same.
#pragma once

#include "panel/basics/memory.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/edit_history.h"

namespace panel {

struct EditedText {
    char* text = nullptr;  // terminated, for the reader
    size_t length = 0;
    int32_t* origin = nullptr;  // per line: its line in the file as read, 0 a line an edit made; none at step 0
    size_t lines = 0;
};

class EditedTexts {
public:
    EditedTexts() = default;
    ~EditedTexts() { dropFrom(0); }
    EditedTexts(const EditedTexts&) = delete;
    EditedTexts& operator=(const EditedTexts&) = delete;

    // The file's bytes copied as step 0; false when there is no memory.
    bool start(const char* text, size_t length) {
        dropFrom(0);
        texts_[0].text = copyOf(text, length);
        texts_[0].length = length;
        return texts_[0].text != nullptr;
    }

    const EditedText& at(int step) const { return texts_[step]; }

    // Step `step` made from the one before with edit `e`, a fix made with
    // `mend`, an import placing `import` (read by the caller, window_import.h);
    // the texts after it, of edits that could have been redone, go.
    // False, with the editor's sentence or that there is no memory, and no
    // text made.
    bool make(int step, const PanelEdit& e, const char* path, Mend mend, Text& why, ImportedWindow* import = nullptr) {
        dropFrom(step);
        const EditedText& before = texts_[step - 1];
        EditRequest r;
        r.path = path;
        r.text = before.text;
        r.length = before.length;
        r.edits = &e;
        r.count = 1;
        r.mend = mend;
        r.imports = import ? &import : nullptr;
        r.importCount = import ? 1 : 0;
        OwnedEditRoom room(r);
        EditResult result;
        if (!room.apply(result, why)) return false;
        EditedText after;
        after.text = copyOf(result.text, result.length);
        after.origin = makeArray<int32_t>(result.lines + 1);
        if (!after.text || !after.origin) {
            release(after);
            return noMemoryToEdit(path, why);
        }
        after.length = result.length;
        after.lines = result.lines;
        // The editor numbered the lines of the text before; each is mapped on to the file as read.
        for (size_t i = 0; i < result.lines; ++i) {
            const int32_t from = result.origin[i];
            after.origin[i] = from > 0 && before.origin ? before.origin[from - 1] : from;
        }
        texts_[step] = after;
        return true;
    }

    // Step `step` and every one after it released (a refused edit's text,
    // once nothing reads it any more).
    void dropFrom(int step) {
        for (int i = step; i <= EditHistory::kMaxEdits; ++i) release(texts_[i]);
    }

    // Step `step` as the edit command's result for the file as read: what a
    // save writes and lists.
    EditResult result(int step) const {
        const EditedText& now = texts_[step];
        const EditedText& read = texts_[0];
        EditResult r;
        r.text = now.text;
        r.length = now.length;
        r.origin = now.origin;
        r.lines = now.lines;
        r.changed = now.length != read.length;
        for (size_t i = 0; i < now.length && !r.changed; ++i) r.changed = now.text[i] != read.text[i];
        return r;
    }

    // The file was saved with step `step`'s text: it is the file as read now.
    void saved(int step) {
        if (step == 0) return;
        EditedText kept = texts_[step];
        texts_[step] = EditedText();
        releaseMemory(kept.origin);
        kept.origin = nullptr;
        kept.lines = 0;
        dropFrom(0);
        texts_[0] = kept;
    }

private:
    static char* copyOf(const char* text, size_t length) {
        char* c = makeArray<char>(length + 1);
        if (!c) return nullptr;
        for (size_t i = 0; i < length; ++i) c[i] = text[i];
        c[length] = 0;
        return c;
    }
    static void release(EditedText& t) {
        releaseMemory(t.text);
        releaseMemory(t.origin);
        t = EditedText();
    }

    EditedText texts_[EditHistory::kMaxEdits + 1];
};

}  // namespace panel
