#include "panel/edit/panel_edit.h"

#include "panel/edit/edit_plan.h"
#include "panel/basics/memory.h"

namespace panel {
namespace edit {
namespace {

// "KEY=A,B[,C[,D]]": the key, and whole numbers; false with the reason.
bool numbers(const char* argument, bool keyed, Slice& key, int32_t* v, int& count, int least, int most, Text& why) {
    const Slice all{argument, lengthOf(argument)};
    const size_t eq = find(all, "=");
    if (eq == all.n) {
        why.str("'").str(argument).str("' has no '='");
        return false;
    }
    key = trim(Slice{argument, eq});
    if (keyed && key.empty()) {
        why.str("'").str(argument).str("' names no gauge");
        return false;
    }
    const Fields f(Slice{argument + eq + 1, all.n - eq - 1});
    count = f.count;
    if (f.count < least || f.count > most) {
        why.str("'").str(argument + eq + 1).str("' is not ").str(least == most ? "two" : least == 1 ? "one or two" : "two to four");
        why.str(" whole numbers");
        return false;
    }
    for (int i = 0; i < f.count; ++i)
        if (!parseWhole(f.at[i], v[i])) {
            why.str("'").str(f.at[i].p, f.at[i].n).str("' is not a whole number");
            return false;
        }
    return true;
}

bool aboveZero(const int32_t* v, int from, int count, Text& why) {
    for (int i = from; i < count; ++i)
        if (v[i] <= 0) {
            why.str("a ").str(i == from ? "width" : "height").str(" of ").dec(v[i]).str(" is not above zero");
            return false;
        }
    return true;
}

// A reference a new gauge line can hold as written: GAUGE or FILE!GAUGE, and
// nothing the reader would take for a field, a comment or a section.
bool holdableReference(Slice ref) {
    const size_t bang = find(ref, "!");
    bool usable = ref.n < kMaxPathChars && (bang == ref.n || (bang > 0 && bang + 1 < ref.n && find(Slice{ref.p + bang + 1, ref.n - bang - 1}, "!") == ref.n - bang - 1));
    for (size_t i = 0; i < ref.n && usable; ++i)
        usable = ref.p[i] != ',' && ref.p[i] != '\r' && ref.p[i] != '\n' && ref.p[i] != '[' && ref.p[i] != ';' &&
                 !(ref.p[i] == '/' && i + 1 < ref.n && ref.p[i + 1] == '/');
    return usable;
}

// Plans one edit as changes to lines the reader found, then writes the text
// with them. Every position it changes comes from the reader's record of the
// window, so it patches exactly the lines the reader counts.
class Editor {
public:
    Editor(const char* fileName, PanelConfig& config, Mend mend) : fileName_(fileName), config_(config), mend_(mend) {}

    // One edit of the text as edited so far (`now`) into side `side` of the
    // room, which `now` then holds; false with one sentence in `error`.
    bool apply(const PanelEdit& e, const ImportedWindow* import, EditResult& now, EditRoom& room, int side,
               Text& error) {
        const char* text = now.text;
        const size_t length = now.length;
        text_ = text;
        plan_.begin(text, length);
        Text why;
        if (!readPanelConfig(text, length, fileName_, config_, why)) return refuse(error, e, why.c_str());
        const bool adds = e.kind == EditKind::AddWindow || e.kind == EditKind::ImportWindow;
        added_ = adds ? config_.windowCount : -1;
        if (isWindowEdit(e.kind)) {
            if (!adds && (e.window < 0 || e.window >= config_.windowCount)) return noWindow(error, e);
            if (!planWindowEdit(e, config_, import, plan_, why)) return refuse(error, e, why.c_str());
            return write(now, room, side, error, e);
        }
        if (e.kind == EditKind::Fix) return mend(e, now, room, side, error);
        if (e.window < 0 || e.window >= config_.windowCount) return noWindow(error, e);
        window_ = &config_.windows[e.window];
        bool planned = false;
        switch (e.kind) {
            case EditKind::Move: planned = planMove(e, why); break;
            case EditKind::Size: planned = planSize(e, why); break;
            case EditKind::Add: planned = planAdd(e, why); break;
            case EditKind::Remove: planned = planRemove(e, why); break;
            case EditKind::Renumber: planned = planRenumber(e, why); break;
            default: break;
        }
        if (!planned) return refuse(error, e, why.c_str());
        return write(now, room, side, error, e);
    }

    // The number of the window the edit added, or -1.
    int added() const { return added_; }

private:
    bool noWindow(Text& error, const PanelEdit& e) {
        Text why;
        why.str("the panel has no window ").twoDigits(e.window).str(" (it has ");
        why.dec(config_.windowCount).str(config_.windowCount == 1 ? " window)" : " windows)");
        return refuse(error, e, why.c_str());
    }

    bool refuse(Text& error, const PanelEdit& e, const char* why) {
        error.clear();
        editName(error.str(fileName_).str(": "), e).str(": ").str(why).str("; nothing written");
        return false;
    }

    const GaugeLine* gaugeNumbered(int n) const {
        for (int i = 0; i < window_->gaugeCount; ++i)
            if (window_->gauges[i].number == n) return &window_->gauges[i];
        return nullptr;
    }

    // The gauge line an edit names, as the reader counts it; null with the reason.
    const GaugeLine* target(Slice key, Text& why, bool usable) {
        const int n = numberedName(key, "gauge");
        if (n < 0) {
            why.str("'").str(key.p, key.n).str("' is not a gaugeNN key");
            return nullptr;
        }
        const GaugeLine* g = gaugeNumbered(n);
        if (!g) {
            why.str("window ").twoDigits(window_->number).str(" has no ");
            why.str(key.p, key.n).str(" line");
            return nullptr;
        }
        if (usable && g->skipped) {
            why.str(g->key.p, g->key.n).str(" (line ").dec(g->line).str(") is a line the reader skips; mend it by hand");
            return nullptr;
        }
        return g;
    }

    const GaugeKeyLine* keyLines() const { return window_->gaugeKeyLines; }
    int keyLineCount() const { return window_->gaugeKeyLineCount; }

    void replace(int line, Slice what, const Text& with) { plan_.replace(line, what, with); }
    void replace(int line, size_t from, size_t to, const Text& with) { plan_.replace(line, from, to, with); }
    size_t offset(Slice s) const { return plan_.offset(s); }

    bool planMove(const PanelEdit& e, Text& why) {
        Slice key;
        int32_t v[2] = {};
        int count = 0;
        if (!numbers(e.argument, true, key, v, count, 2, 2, why)) return false;
        const GaugeLine* g = target(key, why, true);
        if (!g) return false;
        // The digits only: whatever stands between them stays as it is.
        Text x, y;
        replace(g->line, g->xText, x.dec(v[0]));
        replace(g->line, g->yText, y.dec(v[1]));
        return true;
    }

    bool planSize(const PanelEdit& e, Text& why) {
        Slice key;
        int32_t v[2] = {};
        int count = 0;
        if (!numbers(e.argument, true, key, v, count, 1, 2, why) || !aboveZero(v, 0, count, why)) return false;
        const GaugeLine* g = target(key, why, true);
        if (!g) return false;
        Text with;
        if (!g->hasW) {
            // After Y: ", W" or ", W, H".
            with.str(", ").dec(v[0]);
            if (count == 2) with.str(", ").dec(v[1]);
            const size_t afterY = offset(g->yText) + g->yText.n;
            replace(g->line, afterY, afterY, with);
        } else if (count == 1) {
            replace(g->line, g->wText, with.dec(v[0]));
        } else if (!g->hasH) {
            replace(g->line, g->wText, with.dec(v[0]).str(", ").dec(v[1]));
        } else {
            Text h;
            replace(g->line, g->wText, with.dec(v[0]));
            replace(g->line, g->hText, h.dec(v[1]));
        }
        return true;
    }

    // After the window's last gauge line, with a number one above its highest,
    // cased as that last line writes it; in a window without one, after its
    // last line that is neither blank nor a comment.
    bool planAdd(const PanelEdit& e, Text& why) {
        Slice ref;
        int32_t v[4] = {};
        int count = 0;
        if (!numbers(e.argument, true, ref, v, count, 2, 4, why) || !aboveZero(v, 2, count, why)) return false;
        if (!holdableReference(ref)) {
            why.str("'").str(ref.p, ref.n).str("' is not a reference a gauge line can hold (GAUGE or FILE!GAUGE)");
            return false;
        }
        Text addition;
        int highest = -1;
        for (int i = 0; i < keyLineCount(); ++i)
            if (keyLines()[i].number > highest) highest = keyLines()[i].number;
        // The record is in file order: its last is the last in the file.
        const GaugeKeyLine* last = keyLineCount() ? &keyLines()[keyLineCount() - 1] : nullptr;
        if (last)
            addition.str(text_ + last->key.from, 5);
        else
            addition.str("gauge");
        if (highest + 1 < 10) addition.ch('0');
        addition.dec(highest + 1).ch('=').str(ref.p, ref.n);
        for (int i = 0; i < count; ++i) addition.str(", ").dec(v[i]);
        plan_.insertAfter(last ? last->line : window_->lastLine, addition);
        return true;
    }

    // The key of a line renumbered: the same width of digits, zeros in front.
    void renumber(const GaugeKeyLine& k, int to) {
        const size_t digits = k.key.from + 5;
        char text[16] = {};
        const int n = int(k.key.to - digits);
        for (int i = n - 1; i >= 0; --i, to /= 10) text[i] = char('0' + to % 10);
        Text with;
        replace(k.line, digits, k.key.to, with.str(text, size_t(n)));
    }

    bool planRemove(const PanelEdit& e, Text& why) {
        const Slice key = trim(Slice{e.argument, lengthOf(e.argument)});
        const GaugeLine* g = target(key, why, false);
        if (!g) return false;
        for (int i = 0; i < keyLineCount(); ++i)
            if (keyLines()[i].number == g->number && keyLines()[i].line != g->line) {
                why.str(g->key.p, g->key.n).str(" is given twice, on lines ").dec(g->line).str(" and ").dec(keyLines()[i].line);
                why.str("; remove the one you mean by hand");
                return false;
            }
        plan_.remove(g->line, g->line);
        for (int i = 0; i < keyLineCount(); ++i)
            if (keyLines()[i].number > g->number) renumber(keyLines()[i], keyLines()[i].number - 1);
        return true;
    }

    bool planRenumber(const PanelEdit& e, Text& why) {
        if (e.argument && *e.argument) {
            why.str("renumber takes nothing");
            return false;
        }
        const GaugeKeyLine* keys = keyLines();
        for (int i = 0; i < keyLineCount(); ++i) {
            // Its rank among the window's distinct numbers.
            int rank = 0;
            for (int k = 0; k < keyLineCount(); ++k) {
                bool counted = keys[k].number < keys[i].number;
                for (int j = 0; j < k && counted; ++j) counted = keys[j].number != keys[k].number;
                rank += counted;
            }
            if (rank != keys[i].number) renumber(keys[i], rank);
        }
        return true;
    }

    // check's fixes of the text as edited so far, made at once; each line
    // keeps the origin of the line it was mended from.
    bool mend(const PanelEdit& e, EditResult& now, EditRoom& room, int side, Text& error) {
        MendedText m;
        int fixes = 0;
        Text why;
        if (!mend_) return refuse(error, e, "no mend was given to make it with");
        if (!mend_(fileName_, now.text, now.length, m, fixes, why)) {
            error.clear();
            error.str(why.c_str());
            return false;
        }
        if (!fixes) return refuse(error, e, "check finds nothing it can mend");
        if (m.length > room.textCapacity || m.lines > room.lineCapacity)
            return refuse(error, e, "the edited file would not fit the room it was given");
        char* out = room.text[side];
        int32_t* outOrigin = room.origin[side];
        for (size_t i = 0; i < m.length; ++i) out[i] = m.text[i];
        for (size_t i = 0; i < m.lines; ++i) outOrigin[i] = m.origin[i] > 0 ? now.origin[m.origin[i] - 1] : 0;
        return wrote(now, room, side, m.length, m.lines);
    }

    bool write(EditResult& now, EditRoom& room, int side, Text& error, const PanelEdit& e) {
        size_t length = 0, lines = 0;
        if (!plan_.write(now.origin, room.text[side], room.textCapacity, room.origin[side], room.lineCapacity, length,
                         lines))
            return refuse(error, e, "the edited file would not fit the room it was given");
        return wrote(now, room, side, length, lines);
    }

    // The text as edited so far is now side `side` of the room.
    static bool wrote(EditResult& now, const EditRoom& room, int side, size_t length, size_t lines) {
        now.text = room.text[side];
        now.origin = room.origin[side];
        now.length = length;
        now.lines = lines;
        return true;
    }

    const char* fileName_;
    PanelConfig& config_;
    Mend mend_;
    const char* text_ = "";
    const PanelWindowConfig* window_ = nullptr;
    EditPlan plan_;
    int added_ = -1;
};

}  // namespace
}  // namespace edit

bool applyEdits(const char* text, size_t length, const char* fileName, const PanelEdit* edits, int count,
                PanelConfig& scratch, EditRoom& room, EditResult& result, Text& error) {
    auto editor = make<edit::Editor>(fileName, scratch, room.mend);
    if (!editor) return noMemoryToEdit(fileName, error);
    // The file as read is the text so far, each line its own origin.
    EditResult now;
    now.text = text;
    now.length = length;
    now.lines = EditRoom::linesNeeded(text, length, nullptr, 0) - 1;
    int32_t* origin = room.origin[1];
    now.origin = origin;
    bool ok = now.lines <= room.lineCapacity && length <= room.textCapacity;
    if (!ok) error.str(fileName).str(": the room given to the editor is too small");
    for (size_t i = 0; ok && i < now.lines; ++i) origin[i] = int32_t(i + 1);
    int side = 0, added = -1, imported = 0;
    for (int i = 0; ok && i < count; ++i) {
        // After --add-window, the edits that follow are the new window's.
        PanelEdit e = edits[i];
        if (e.window == PanelEdit::kAddedWindow) e.window = added;
        ImportedWindow* import = nullptr;
        if (e.kind == EditKind::ImportWindow && imported < room.importCount) import = room.imports[imported];
        imported += e.kind == EditKind::ImportWindow;
        ok = editor->apply(e, import, now, room, side, error);
        if (editor->added() >= 0) added = editor->added();
        if (ok && import) import->placedAs = editor->added();
        // A window removed takes an imported one with it, or moves it down one.
        for (int k = 0; ok && e.kind == EditKind::RemoveWindow && k < imported && k < room.importCount; ++k) {
            int& n = room.imports[k]->placedAs;
            n = n == e.window ? -1 : n > e.window ? n - 1 : n;
        }
        side ^= 1;
    }
    unmake(editor);
    if (!ok) return false;
    result = now;
    result.changed = now.length != length;
    for (size_t i = 0; i < length && !result.changed; ++i) result.changed = now.text[i] != text[i];
    return true;
}

int32_t lineCount(const char* text, size_t length) {
    ConfigLines lines(text, length);
    int32_t n = 0;
    for (ConfigLine l; lines.next(l);) ++n;
    return n;
}

}  // namespace panel
