// The window edits of the shared editor: a window added or removed, its title
// and its properties set. Like the gauge edits they patch only lines the
// reader found (its record of [Window Titles] and of each window section),
// so a line the reader does not count is a line they leave alone.
#include "panel/edit/edit_plan.h"
#include "panel/edit/edit_options.h"
#include "panel/config/panel_config.h"
#include "panel/edit/panel_edit.h"

namespace panel {
namespace edit {
namespace {

// A value as long as a title (kMaxTitleBytes, panel_edit.h) is plenty for a path beside the panel.
constexpr size_t kMaxValueBytes = kMaxTitleBytes, kMaxKeyBytes = 64;
constexpr size_t kLetters = 6;  // "window" before the digits of windowNN


// A number from 0 to 1 as the simulator's fractions of the screen are written: 0, 1, 0.25, .5.
bool fraction(Slice s) {
    size_t i = 0, digits = 0;
    int whole = 0;
    for (; i < s.n && s.p[i] >= '0' && s.p[i] <= '9'; ++i, ++digits)
        if ((whole = whole * 10 + (s.p[i] - '0')) > 1) return false;
    bool zeros = true;
    if (i < s.n && s.p[i] == '.')
        for (++i; i < s.n && s.p[i] >= '0' && s.p[i] <= '9'; ++i, ++digits) zeros = zeros && s.p[i] == '0';
    return i == s.n && digits > 0 && (whole == 0 || zeros);
}

// One or two fields of a value, each as `good` wants it.
template <class Good>
bool oneOrTwo(Slice value, Good good) {
    const Fields f(value);
    if (f.count > 2) return false;
    for (int i = 0; i < f.count; ++i)
        if (!good(f.at[i])) return false;
    return true;
}

class WindowPlanner {
public:
    WindowPlanner(const PanelEdit& e, const PanelConfig& c, const ImportedWindow* import, EditPlan& plan, Text& why)
        : e_(e), c_(c), import_(import), plan_(plan), why_(why), argument_(trim(Slice{e.argument, lengthOf(e.argument)})) {}

    bool plan() {
        switch (e_.kind) {
            case EditKind::AddWindow: return addWindow();
            case EditKind::Set: return set();
            case EditKind::Unset: return unset();
            case EditKind::Title: return usableTitle() && title(window().number, argument_);
            case EditKind::ImportWindow: return importWindow();
            case EditKind::RemoveWindow: return removeWindow();
            default: return false;
        }
    }

private:
    const PanelWindowConfig& window() const { return c_.windows[e_.window]; }

    bool usableTitle() { return panel::usableTitle(argument_, why_); }

    // The title of window `number`: its title line's value replaced, or a new
    // title line after the last line of [Window Titles], keyed as the last
    // title line writes its key; a file without the section gets one, before
    // its first window section.
    bool title(int number, Slice text) {
        for (int i = 0; i < c_.titleLineCount; ++i)
            if (c_.titleLines[i].number == number) {
                Text with;
                plan_.replace(c_.titleLines[i].line, c_.titleLines[i].value, with.str(text.p, text.n));
                return true;
            }
        Text line;
        if (c_.titleLineCount)
            line.str(plan_.text() + c_.titleLines[c_.titleLineCount - 1].key.from, kLetters);
        else
            line.str("Window");
        line.twoDigits(number).ch('=').str(text.p, text.n);
        if (c_.titlesLine) {
            plan_.insertAfter(c_.titlesLastLine, line);
            return true;
        }
        int first = c_.windows[0].line;
        for (int i = 1; i < c_.windowCount; ++i)
            if (c_.windows[i].line < first) first = c_.windows[i].line;
        Text header, blank;
        plan_.insertBefore(first, header.str("[Window Titles]"));
        plan_.insertBefore(first, line);
        plan_.insertBefore(first, blank);
        return true;
    }

    // After the highest window's last keyed line (the blank and comment lines
    // below it introduce what follows, so they stay below the new section),
    // one blank line, then the section line, cased as the highest window's.
    bool roomForAnother() {
        const int number = c_.windowCount;
        if (number > EditOptions::kMaxWindow)
            return why_.str("the panel has ").dec(number).str(" windows, as many as two digits can number"), false;
        if (number >= PanelConfig::kMaxWindows)
            return why_.str("the panel has ").dec(number).str(" windows, as many as the hosts read"), false;
        return true;
    }

    bool addWindow() {
        if (!usableTitle() || !roomForAnother()) return false;
        const int number = c_.windowCount;
        const PanelWindowConfig& highest = c_.windows[number - 1];
        Text blank, header;
        const size_t letters = highest.name.n >= kLetters ? kLetters : highest.name.n;
        header.ch('[').str(highest.name.p, letters).twoDigits(number).ch(']');
        plan_.insertAfter(highest.lastLine, blank);
        plan_.insertAfter(highest.lastLine, header);
        return title(number, argument_);
    }

    // Placed as add-window places a window, its section line the other
    // panel's with this panel's number in the digits' width (two at least),
    // then the lines the caller read, each ended as the line it follows.
    bool importWindow() {
        if (!import_) return why_.str("the other panel's window was not read"), false;
        if (!roomForAnother()) return false;
        const int number = c_.windowCount;
        const PanelWindowConfig& highest = c_.windows[number - 1];
        const ImportedWindow& w = *import_;
        Text blank, header, digits;
        digits.dec(number);
        const size_t width = w.digitsTo - w.digitsFrom;
        header.str(w.header, w.digitsFrom);
        for (size_t d = digits.size(); d < width || d < 2; ++d) header.ch('0');
        header.str(digits.c_str()).str(w.header + w.digitsTo, w.headerLength - w.digitsTo);
        plan_.insertAfter(highest.lastLine, blank);
        plan_.insertAfter(highest.lastLine, header);
        plan_.insertLinesAfter(highest.lastLine, w.body, w.bodyLength);
        return title(number, Slice{w.title, lengthOf(w.title)});
    }

    // A key a property line can hold: no '=', no blanks, nothing the reader
    // would take for a comment or a section, and not a gauge line's.
    bool usableKey(Slice key) {
        if (key.empty()) return why_.str("'").str(e_.argument).str("' names no key"), false;
        for (size_t i = 0; i < key.n; ++i)
            if (key.p[i] == '=' || key.p[i] == ' ' || key.p[i] == '\t' || key.p[i] == '\r' || key.p[i] == '\n')
                return why_.str("a key cannot hold '=', blanks or line breaks"), false;
        if (key.p[0] == ';' || key.p[0] == '[' || (key.n > 1 && key.p[0] == '/' && key.p[1] == '/'))
            return why_.str("'").str(key.p, key.n).str("' would read as a comment or a section"), false;
        if (key.n > kMaxKeyBytes) return why_.str("a key can be at most ").dec(kMaxKeyBytes).str(" bytes"), false;
        if (numberedName(key, "gauge") >= 0)
            return why_.str(key.p, key.n).str(" is a gauge line; use --add, --move, --size or --remove"), false;
        return true;
    }

    const KeyValue* property(Slice key) const {
        for (int i = 0; i < window().keyCount; ++i)
            if (sameFolded(window().keys[i].key, key)) return &window().keys[i];
        return nullptr;
    }

    // The values the simulator reads, as it can read them.
    bool usableValue(Slice key, Slice value) {
        if (value.empty()) return why_.str("a value cannot be empty; --unset ").str(key.p, key.n).str(" removes the line"), false;
        if (hasLineBreak(value)) return why_.str("a value cannot hold a line break"), false;
        if (find(value, "//") < value.n)
            return why_.str("the value holds \"//\", and the simulator would read what follows it as a comment"), false;
        if (value.n > kMaxValueBytes) return why_.str("a value can be at most ").dec(kMaxValueBytes).str(" bytes"), false;
        int32_t n = 0;
        if (sameFolded(key, "position") && !(parseWhole(value, n) && n >= 0 && n <= 8))
            return why_.str("position must be 0 to 8 (0 top left, 4 centre, 8 bottom right, row by row)"), false;
        if (sameFolded(key, "visible") && !(parseWhole(value, n) && (n == 0 || n == 1)))
            return why_.str("visible must be 0 or 1"), false;
        if (sameFolded(key, "size_mm") && !oneOrTwo(value, [](Slice s) {
                int32_t v = 0;
                return parseWhole(s, v) && v > 0;
            }))
            return why_.str("size_mm must be one or two whole numbers above zero (W[,H])"), false;
        if ((sameFolded(key, "window_size") || sameFolded(key, "window_pos")) && !oneOrTwo(value, fraction))
            return why_.str(key.p, key.n).str(" must be one or two numbers from 0 to 1 (X[,Y])"), false;
        if (sameFolded(key, "ident"))
            for (int i = 0; i < c_.windowCount; ++i) {
                if (i == e_.window) continue;
                for (int k = 0; k < c_.windows[i].keyCount; ++k) {
                    const KeyValue& kv = c_.windows[i].keys[k];
                    if (sameFolded(kv.key, "ident") && sameIdent(kv.value, value))
                        return why_.str("window ").twoDigits(c_.windows[i].number).str(" has ident ")
                                   .str(value.p, value.n).str(" already; two windows must not share one"), false;
                }
            }
        return true;
    }

    // The value's bytes replaced (a comment after it stays); a key the section
    // lacks after its last property line, or after its section line.
    bool set() {
        const size_t eq = find(argument_, "=");
        if (eq == argument_.n) return why_.str("'").str(e_.argument).str("' has no '='"), false;
        const Slice key = trim(Slice{argument_.p, eq}), value = trim(Slice{argument_.p + eq + 1, argument_.n - eq - 1});
        if (!usableKey(key) || !usableValue(key, value)) return false;
        Text with;
        with.str(value.p, value.n);
        if (const KeyValue* kv = property(key)) {
            plan_.replace(kv->line, kv->value, with);
            return true;
        }
        int after = window().line;
        for (int i = 0; i < window().keyCount; ++i) {
            const KeyValue& kv = window().keys[i];
            if (kv.line > after) after = kv.line;
            if (kv.again > after) after = kv.again;
        }
        Text line;
        plan_.insertAfter(after, line.str(key.p, key.n).ch('=').str(value.p, value.n));
        return true;
    }

    bool unset() {
        if (!usableKey(argument_)) return false;
        const KeyValue* kv = property(argument_);
        if (!kv) return why_.str("window ").twoDigits(window().number).str(" has no ").str(argument_.p, argument_.n).str(" line"), false;
        if (kv->again)
            return why_.str(kv->key.p, kv->key.n).str(" is given twice, on lines ").dec(kv->line).str(" and ").dec(kv->again)
                       .str("; remove the one you mean by hand"), false;
        plan_.remove(kv->line, kv->line);
        return true;
    }

    // The digits of a windowNN renumbered: the same width, zeros in front.
    void renumber(int line, size_t digitsFrom, size_t digitsTo, int to) {
        char text[16] = {};
        const int n = int(digitsTo - digitsFrom);
        for (int i = n - 1; i >= 0; --i, to /= 10) text[i] = char('0' + to % 10);
        Text with;
        plan_.replace(line, digitsFrom, digitsTo, with.str(text, size_t(n)));
    }

    // Its title lines and its section from the section line through its last
    // keyed line; the later windows' section lines and title lines one down,
    // so no gap hides them. A title line of a window the panel does not count
    // (past a gap) is left as it is, as its section is.
    bool removeWindow() {
        if (!argument_.empty()) return why_.str("--remove-window takes nothing"), false;
        const PanelWindowConfig& w = window();
        if (w.number == 0) return why_.str("window 00 is the panel's main window, which a panel cannot be without"), false;
        plan_.remove(w.line, w.lastLine);
        for (int i = 0; i < c_.titleLineCount; ++i) {
            const TitleLine& t = c_.titleLines[i];
            if (t.number == w.number)
                plan_.remove(t.line, t.line);
            else if (t.number > w.number && t.number < c_.windowCount)
                renumber(t.line, t.key.from + kLetters, t.key.to, t.number - 1);
        }
        for (int i = 0; i < c_.windowCount; ++i) {
            const PanelWindowConfig& later = c_.windows[i];
            if (later.number <= w.number) continue;
            const size_t from = plan_.offset(later.name);
            renumber(later.line, from + kLetters, from + later.name.n, later.number - 1);
        }
        return true;
    }

    const PanelEdit& e_;
    const PanelConfig& c_;
    const ImportedWindow* import_;
    EditPlan& plan_;
    Text& why_;
    Slice argument_;
};

}  // namespace

bool isWindowEdit(EditKind kind) {
    return kind == EditKind::AddWindow || kind == EditKind::Set || kind == EditKind::Unset || kind == EditKind::Title ||
           kind == EditKind::RemoveWindow || kind == EditKind::ImportWindow;
}

bool planWindowEdit(const PanelEdit& e, const PanelConfig& c, const ImportedWindow* import, EditPlan& plan, Text& why) {
    WindowPlanner planner(e, c, import, plan, why);
    return planner.plan();
}

}  // namespace edit
}  // namespace panel
