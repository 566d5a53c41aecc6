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

// The edits as the command line names them, one row a kind: its option, the
// kind, whether a value follows it, and its line of the bench's --help. Both
// hosts' readers, the bench's CLI11 options and the sentence naming an edit
// are built from it and find a kind by its row, never by its place in
// EditKind. Fix is check's mend, which no option of edit makes: its row names
// it as check's option and has no help.
struct EditOption {
    const char* name;
    EditKind kind;
    bool takesValue;
    const char* help;  // null: no option of edit
};

inline constexpr EditOption kEditOptions[] = {
    {"--move", EditKind::Move, true, "gaugeNN=X,Y: put a gauge at another place (units)"},
    {"--size", EditKind::Size, true, "gaugeNN=W[,H]: give a gauge another size"},
    {"--add", EditKind::Add, true, "REF=X,Y[,W[,H]]: a new gauge line"},
    {"--remove", EditKind::Remove, true, "gaugeNN: remove a gauge line, the later ones renumbered"},
    {"--renumber", EditKind::Renumber, false, "close the gaps in the gauge numbers"},
    {"--add-window", EditKind::AddWindow, true, "TITLE: a new window; the edits after it are its"},
    {"--set", EditKind::Set, true, "KEY=VALUE: a property of the window (file, size_mm, position, visible, ...)"},
    {"--unset", EditKind::Unset, true, "KEY: remove a property line of the window"},
    {"--title", EditKind::Title, true, "TEXT: the window's title"},
    {"--remove-window", EditKind::RemoveWindow, false, "remove the window, the later ones renumbered"},
    {"check --fix", EditKind::Fix, false, nullptr},
};

namespace detail {
// Every kind, so that the table is checked against the enum: a kind added to
// EditKind and not here is a -Wswitch warning, which the build makes an error.
constexpr bool isEditKind(EditKind k) {
    switch (k) {
        case EditKind::Move: case EditKind::Size: case EditKind::Add: case EditKind::Remove:
        case EditKind::Renumber: case EditKind::AddWindow: case EditKind::Set: case EditKind::Unset:
        case EditKind::Title: case EditKind::RemoveWindow: case EditKind::Fix: return true;
    }
    return false;
}
constexpr bool oneRowAKind() {
    int kinds = 0;
    while (isEditKind(EditKind(kinds))) ++kinds;
    for (int k = 0; k < kinds; ++k) {
        int rows = 0;
        for (const EditOption& o : kEditOptions) rows += o.kind == EditKind(k);
        if (rows != 1) return false;
    }
    return kinds == int(sizeof kEditOptions / sizeof kEditOptions[0]);
}
static_assert(oneRowAKind(), "kEditOptions holds one row for each EditKind");
}  // namespace detail

// The row of a kind.
inline const EditOption& editOption(EditKind kind) {
    for (const EditOption& o : kEditOptions)
        if (o.kind == kind) return o;
    return kEditOptions[0];  // not reached: every kind has its row
}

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
    // The row of an option of edit, or null.
    static const EditOption* optionNamed(const char* option) {
        for (const EditOption& o : kEditOptions)
            if (o.help && sameText(option, o.name)) return &o;
        return nullptr;
    }

    PanelEdit* edits_;
    int capacity_;
    int count_ = 0, window_ = 0;
    bool windowPending_ = false, dryRun_ = false;
};

}  // namespace panel
