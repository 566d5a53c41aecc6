// Editing a panel configuration in place, alike in both hosts: from the
// file's bytes and a list of edits, the new bytes. A builder's panel.cfg is
// precious, so an edit changes only the bytes it must: the digits of a place
// or a size, one whole line added or removed, the digits of a key. Every other
// byte stays: comments (a // comment after an edited line stays after it),
// blank lines, unknown sections and keys, each line's own ending (CR LF or LF,
// mixed files too), bytes above 127, a byte order mark, a last line without
// an ending.
//
// The edits, each in a window (00 unless given), applied in the order given:
//   move gaugeNN=X,Y            only the text of X and Y changes
//   size gaugeNN=W[,H]          W alone replaces W (a line without one gets ", W" after Y);
//                               W,H replaces or adds both; what follows stays
//   add REF=X,Y[,W[,H]]         gaugeNN=REF, X, Y[, W[, H]], NN one above the window's highest
//                               number, after the window's last gauge line
//   remove gaugeNN              its line goes; the later numbers move down one, so no gap opens
//   renumber                    every gap of the window's gauge numbers closed, in their order
// and the window edits (window_edit.cpp):
//   add-window TITLE            a window one above the highest: its title line after the last
//                               title line, its section after the highest window's last keyed line
//   set KEY=VALUE               a property of the window: the value's bytes replaced, or a new line
//                               after its last property line (after its section line when none)
//   unset KEY                   the property's line goes
//   title TEXT                  the window's title replaced, or a title line added
//   remove-window               the window's title lines and section go; the later windows move down one
//   import-window OTHER.cfg:NN  a window one above the highest, placed as add-window places one: its
//                               title and section lines those of another panel's window NN, which the
//                               caller read and hands over in the room (imported_window.h)
// and the check command's safe fixes, all at once, with the mend the caller
// hands over in the room (mended_text.h):
//   fix                         what check --fix changes of the text as edited so far
// Each edit finds its lines as the reader reads them (the first of a key
// given twice counts). One edit that cannot apply refuses the whole list with
// one sentence naming it, and nothing written.
//
// Freestanding like the reader: the caller hands over the room to work in.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/config/config_lines.h"
#include "panel/basics/host_contracts.h"
#include "panel/config/panel_config.h"
#include "panel/basics/text.h"
#include "panel/edit/imported_window.h"
#include "panel/edit/mended_text.h"

namespace panel {

enum class EditKind { Move, Size, Add, Remove, Renumber, AddWindow, Set, Unset, Title, RemoveWindow, ImportWindow, Fix };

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
    {"--import-window", EditKind::ImportWindow, true,
     "OTHER.cfg:NN: a copy of another panel's window NN, with its background and libraries; the edits after it are its"},
    {"check --fix", EditKind::Fix, false, nullptr},
};

namespace detail {
// Every kind, so that the table is checked against the enum: a kind added to
// EditKind and not here is a -Wswitch warning, which the build makes an error.
constexpr bool isEditKind(EditKind k) {
    switch (k) {
        case EditKind::Move: case EditKind::Size: case EditKind::Add: case EditKind::Remove:
        case EditKind::Renumber: case EditKind::AddWindow: case EditKind::Set: case EditKind::Unset:
        case EditKind::Title: case EditKind::RemoveWindow: case EditKind::ImportWindow: case EditKind::Fix: return true;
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

struct PanelEdit {
    // The window the last add-window before the edit made: its number is the
    // file's to say, not the command line's.
    static constexpr int kAddedWindow = -1;

    EditKind kind = EditKind::Move;
    int window = 0;
    const char* argument = "";  // as the command line gives it, without the option: "gauge03=10,20"
};

// The edit as a sentence names it: "--move gauge03=10,20", and its window
// when not 00 (before the edits apply, a window added is only "the new window").
inline Text& editName(Text& t, const PanelEdit& e) {
    t.str(editOption(e.kind).name);
    if (e.argument && *e.argument) t.ch(' ').str(e.argument);
    if (e.kind == EditKind::AddWindow || e.kind == EditKind::ImportWindow || e.kind == EditKind::Fix) return t;
    if (e.window == PanelEdit::kAddedWindow)
        t.str(" in the new window");
    else if (e.window)
        t.str(" in window ").twoDigits(e.window);
    return t;
}

// The window an edit leaves shown in a window that shows one: an added or
// imported window, the one before a removed window, else the edit's own.
// `windows` is the count before it.
inline int windowShownAfter(const PanelEdit& e, int windows) {
    if (e.kind == EditKind::AddWindow || e.kind == EditKind::ImportWindow) return windows;
    if (e.kind == EditKind::RemoveWindow) return e.window > 0 ? e.window - 1 : 0;
    return e.window;
}

// The room the editor works in: the text as edited so far and each of its
// lines' origin, twice (the edit reads one and writes the other).
struct EditRoom {
    char* text[2] = {};
    size_t textCapacity = 0;
    int32_t* origin[2] = {};  // per line: its line in the file as read (from 1), or 0 for a new line
    size_t lineCapacity = 0;
    Mend mend = nullptr;  // what a fix is made with (check's mendText); without it a fix is refused
    // The windows the import-window edits place, the Nth for the Nth of them,
    // each by its place in the record its reader keeps; without one an import
    // is refused. Each learns the number it was given.
    ImportedWindow* const* imports = nullptr;
    int importCount = 0;

    // An edit never grows the text by more than one line of Text's capacity,
    // nor by more lines than an add-window in a file without [Window Titles]
    // adds (that section, its title line and a blank; a blank and the window's
    // section line); a fix by no more than a title line a section.
    static constexpr size_t kMostLinesAnEditAdds = 5;
    static constexpr size_t kMostBytesAFixAdds = 4096, kMostLinesAFixAdds = 80;
    static int fixesIn(const PanelEdit* edits, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i) n += edits[i].kind == EditKind::Fix;
        return n;
    }
    static size_t textNeeded(size_t length, const PanelEdit* edits, int count,
                             ImportedWindow* const* imports = nullptr, int importCount = 0) {
        size_t imported = 0;
        for (int i = 0; i < importCount; ++i) imported += imports[i]->bytesAdded();
        return length + size_t(count) * (Text::kCapacity + 16) + size_t(fixesIn(edits, count)) * kMostBytesAFixAdds +
               imported + 16;
    }
    static size_t linesNeeded(const char* text, size_t length, const PanelEdit* edits, int count,
                              ImportedWindow* const* imports = nullptr, int importCount = 0) {
        size_t lines = 1;
        for (size_t i = 0; i < length; ++i) lines += text[i] == '\n';
        for (int i = 0; i < importCount; ++i) lines += imports[i]->linesAdded();
        return lines + size_t(count) * kMostLinesAnEditAdds + size_t(fixesIn(edits, count)) * kMostLinesAFixAdds + 1;
    }
};

// The one sentence of an edit that finds no memory to work in; false.
inline bool noMemoryToEdit(const char* file, Text& error) {
    error.str(file).str(": there is no memory to edit it in; nothing written");
    return false;
}

inline bool hasLineBreak(Slice s) {
    for (size_t i = 0; i < s.n; ++i)
        if (s.p[i] == '\r' || s.p[i] == '\n') return true;
    return false;
}

// The rule of a window's title, the editor's (--title, --add-window, the
// window's dialogs) and new-panel's: false with the reason.
inline bool usableTitle(Slice t, Text& why) {
    if (t.empty()) return why.str("a window's title cannot be empty"), false;
    if (hasLineBreak(t)) return why.str("a title cannot hold a line break"), false;
    if (find(t, "[") < t.n) return why.str("a title cannot hold '[': the simulator would read the line as a section"), false;
    if (find(t, "]") < t.n) return why.str("a title cannot hold ']': it would end the section's name"), false;
    if (t.n > kMaxTitleBytes) return why.str("a title can be at most ").dec(kMaxTitleBytes).str(" bytes"), false;
    return true;
}

// The same ident, as the simulator tells windows apart: as text without
// regard to case, or as the same whole number.
inline bool sameIdent(Slice a, Slice b) {
    int32_t x = 0, y = 0;
    if (parseWhole(a, x) && parseWhole(b, y)) return x == y;
    return sameFolded(a, b);
}

struct EditResult {
    const char* text = "";
    size_t length = 0;
    const int32_t* origin = nullptr;  // per line of the new text
    size_t lines = 0;
    bool changed = false;  // the bytes differ from the file's
};

// Applies the edits in order. False, with one sentence naming the edit that
// cannot apply, when any cannot; the result then is not to be written.
// `scratch` is room for the reader, as large as a configuration is.
bool applyEdits(const char* text, size_t length, const char* fileName, const PanelEdit* edits, int count,
                PanelConfig& scratch, EditRoom& room, EditResult& result, Text& error);

// The number of lines of a text, as the reader numbers them.
int32_t lineCount(const char* text, size_t length);

// The changed lines as a diff shows them: "-N: old line" for a line that went
// or changed (N its line in the file as read), "+N: new line" for a line that
// came or changed (N its line in the new file), in file order.
template <Lines Out>
void listChanges(const char* text, size_t length, const EditResult& r, Out& out) {
    auto emit = [&](char sign, int32_t number, const char* base, const ConfigLine& l) {
        Text t;
        t.ch(sign).dec(number).str(": ").str(base + l.start, l.textEnd - l.start);
        out.line(t);
    };
    // The old text's lines, walked alongside: edits never reorder lines.
    ConfigLines oldLines(text, length);
    ConfigLine old;
    int32_t oldNumber = 0;
    auto nextOld = [&] {
        oldLines.next(old);
        ++oldNumber;
    };
    const int32_t oldCount = lineCount(text, length);
    int32_t newNumber = 0;
    ConfigLines newLines(r.text, r.length);
    for (ConfigLine l; newLines.next(l);) {
        const int32_t from = r.origin[newNumber++];
        if (from <= 0) {
            emit('+', newNumber, r.text, l);
            continue;
        }
        while (oldNumber + 1 < from) {
            nextOld();
            emit('-', oldNumber, text, old);
        }
        nextOld();
        bool same = old.textEnd - old.start == l.textEnd - l.start;
        for (size_t i = 0; same && i < l.textEnd - l.start; ++i) same = text[old.start + i] == r.text[l.start + i];
        if (!same) {
            emit('-', from, text, old);
            emit('+', newNumber, r.text, l);
        }
    }
    while (oldNumber < oldCount) {
        nextOld();
        emit('-', oldNumber, text, old);
    }
}

}  // namespace panel
