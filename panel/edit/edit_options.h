// The edit command's options, read alike by both hosts: the edits in the
// order the command line gives them, each in the window the last --window
// before it named (00 before any). A --window with no edit after it is a
// mistake the builder should hear of, not a silent no-op. The edits after an
// --add-window are the new window's, whose number only the file can tell.
//
// Each host finds the options its own way (CLI11 in the bench, argv by hand
// in gaugehost) and hands them here one at a time, with their values.
#pragma once

#include "panel/edit/panel_edit.h"
#include "panel/basics/text.h"

namespace panel {

class EditOptions {
public:
    // The room for the edits is the caller's: a host sizes it as it can.
    EditOptions(PanelEdit* room, int capacity) : edits_(room), capacity_(capacity) {}

    enum class Read {
        Taken,    // an edit, --window or --dry-run
        NotOurs,  // no option of edit: the host says so in its own words
        Refused,  // a bad value, or one edit too many: the sentence is in why
    };

    // Whether the option takes a value after it.
    static bool takesValue(const char* option) {
        const int kind = kindOf(option);
        return (kind != kNoKind && kind != int(EditKind::Renumber) && kind != int(EditKind::RemoveWindow)) ||
               sameText(option, "--window");
    }

    // One option with its value (null for a flag). The value must stay alive
    // as long as the edits are used: an edit keeps a pointer to it.
    Read read(const char* option, const char* value, Text& why) {
        if (sameText(option, "--dry-run")) {
            dryRun_ = true;
            return Read::Taken;
        }
        if (sameText(option, "--window")) {
            int64_t n = 0;
            if (!value || !parseNumber(value, n) || n < 0 || n > kMaxWindow) {
                why.str("--window takes 0 to ").dec(kMaxWindow);
                return Read::Refused;
            }
            window_ = int(n);
            windowPending_ = true;
            return Read::Taken;
        }
        const int kind = kindOf(option);
        if (kind == kNoKind) return Read::NotOurs;
        if (count_ == capacity_) {
            why.str("edit takes at most ").dec(capacity_).str(" edits");
            return Read::Refused;
        }
        PanelEdit& e = edits_[count_++];
        e.kind = EditKind(kind);
        e.window = window_;
        e.argument = !takesValue(option) ? "" : value ? value : "";
        windowPending_ = false;
        if (e.kind == EditKind::AddWindow) window_ = PanelEdit::kAddedWindow;
        return Read::Taken;
    }

    // After the last option: false with the sentence when a --window was left with no edit.
    bool finish(Text& why) const {
        if (!windowPending_) return true;
        why.str("--window applies to the edits after it, and none follows");
        return false;
    }

    const PanelEdit* edits() const { return edits_; }
    int count() const { return count_; }
    bool dryRun() const { return dryRun_; }

    static constexpr int kMaxWindow = 99;  // windows are numbered with two digits

private:
    static constexpr int kNoKind = -1;
    static int kindOf(const char* option) {
        if (sameText(option, "--move")) return int(EditKind::Move);
        if (sameText(option, "--size")) return int(EditKind::Size);
        if (sameText(option, "--add")) return int(EditKind::Add);
        if (sameText(option, "--remove")) return int(EditKind::Remove);
        if (sameText(option, "--renumber")) return int(EditKind::Renumber);
        if (sameText(option, "--add-window")) return int(EditKind::AddWindow);
        if (sameText(option, "--set")) return int(EditKind::Set);
        if (sameText(option, "--unset")) return int(EditKind::Unset);
        if (sameText(option, "--title")) return int(EditKind::Title);
        if (sameText(option, "--remove-window")) return int(EditKind::RemoveWindow);
        return kNoKind;
    }

    PanelEdit* edits_;
    int capacity_;
    int count_ = 0, window_ = 0;
    bool windowPending_ = false, dryRun_ = false;
};

}  // namespace panel
