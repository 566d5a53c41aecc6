// The edits a builder has made to a panel since it was opened or saved, in
// every window, in order: undone and redone one at a time, and applied
// together to the file's bytes by the shared editor (panel_edit.h) when the
// window shows the panel as it now reads or saves it. A new edit after an
// undo drops the edits that could have been redone.
#pragma once

#include "panel/edit/panel_edit.h"

namespace panel {

class EditHistory {
public:
    static constexpr int kMaxEdits = 256;
    static constexpr size_t kMaxArgument = 300;

    // Takes an edit (its argument is copied); false when the history is full.
    bool push(const PanelEdit& e) {
        if (done_ == kMaxEdits) return false;
        PanelEdit& kept = edits_[done_];
        kept = e;
        size_t n = 0;
        for (; e.argument && e.argument[n] && n + 1 < kMaxArgument; ++n) arguments_[done_][n] = e.argument[n];
        arguments_[done_][n] = 0;
        kept.argument = arguments_[done_];
        total_ = ++done_;
        return true;
    }
    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < total_; }
    bool undo() { return canUndo() && (--done_, true); }
    bool redo() { return canRedo() && (++done_, true); }
    // The last edit could not apply after all: it goes, and nothing can be redone.
    void forgetLast() {
        if (done_ > 0) total_ = --done_;
    }
    // The file was saved with the edits in effect: they are its bytes now.
    void saved() { done_ = total_ = 0; }

    // The edits in effect, in the order they were made.
    const PanelEdit* edits() const { return edits_; }
    int count() const { return done_; }
    bool unsaved() const { return done_ > 0; }
    bool windowEdited(int window) const {
        for (int i = 0; i < done_; ++i)
            if (edits_[i].window == window) return true;
        return false;
    }

private:
    PanelEdit edits_[kMaxEdits];
    char arguments_[kMaxEdits][kMaxArgument] = {};
    int done_ = 0, total_ = 0;
};

}  // namespace panel
