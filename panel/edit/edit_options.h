// The edit command's options, read alike by both hosts: the edits in the
// order the command line gives them, each in the window the last --window
// before it named (00 before any). A --window with no edit after it is a
// mistake the builder should hear of, not a silent no-op. The edits after an
// --add-window or an --import-window are the new window's, whose number only
// the file can tell. --replace lets an import replace a different library of
// the same name (kept as a backup), as install's does.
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
        Taken,    // an edit, --window, --dry-run or --replace
        NotOurs,  // no option of edit: the host says so in its own words
        Refused,  // a bad value, or one edit too many: the sentence is in why
    };

    // Whether the option takes a value after it.
    static bool takesValue(const char* option) {
        const EditOption* o = optionNamed(option);
        return (o && o->takesValue) || sameText(option, "--window");
    }

    // One option with its value (null for a flag). The value must stay alive
    // as long as the edits are used: an edit keeps a pointer to it.
    Read read(const char* option, const char* value, Text& why) {
        if (sameText(option, "--dry-run")) {
            dryRun_ = true;
            return Read::Taken;
        }
        if (sameText(option, "--replace")) {
            replace_ = true;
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
        const EditOption* o = optionNamed(option);
        if (!o) return Read::NotOurs;
        if (count_ == capacity_) {
            why.str("edit takes at most ").dec(capacity_).str(" edits");
            return Read::Refused;
        }
        PanelEdit& e = edits_[count_++];
        e.kind = o->kind;
        e.window = window_;
        e.argument = !o->takesValue ? "" : value ? value : "";
        windowPending_ = false;
        if (e.kind == EditKind::AddWindow || e.kind == EditKind::ImportWindow) window_ = PanelEdit::kAddedWindow;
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
    bool replace() const { return replace_; }

    static constexpr int kMaxWindow = 99;  // windows are numbered with two digits

private:
    // The row of an option of edit, or null.
    static const EditOption* optionNamed(const char* option) {
        for (const EditOption& o : kEditOptions)
            if (o.help && sameText(option, o.name)) return &o;
        return nullptr;
    }

    PanelEdit* edits_;
    int capacity_;
    int count_ = 0, window_ = 0;
    bool windowPending_ = false, dryRun_ = false, replace_ = false;
};

}  // namespace panel
