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
// Each edit finds its lines as the reader reads them (the first of a key
// given twice counts). One edit that cannot apply refuses the whole list with
// one sentence naming it, and nothing written.
//
// Freestanding like the reader: the caller hands over the room to work in.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/memory.h"
#include "panel/panel_config.h"
#include "panel/text.h"

namespace panel {

enum class EditKind { Move, Size, Add, Remove, Renumber };

struct PanelEdit {
    EditKind kind = EditKind::Move;
    int window = 0;
    const char* argument = "";  // as the command line gives it, without the option: "gauge03=10,20"
};

// The edit as a sentence names it: "--move gauge03=10,20", and its window when not 00.
inline Text& editName(Text& t, const PanelEdit& e) {
    static constexpr const char* kOptions[] = {"--move", "--size", "--add", "--remove", "--renumber"};
    t.str(kOptions[int(e.kind)]);
    if (e.argument && *e.argument) t.ch(' ').str(e.argument);
    if (e.window) t.str(" in window ").str(e.window < 10 ? "0" : "").dec(e.window);
    return t;
}

// The room the editor works in: the text as edited so far and each of its
// lines' origin, twice (the edit reads one and writes the other).
struct EditRoom {
    char* text[2] = {};
    size_t textCapacity = 0;
    int32_t* origin[2] = {};  // per line: its line in the file as read (from 1), or 0 for a new line
    size_t lineCapacity = 0;

    // An edit never grows the text by more than one line of Text's capacity.
    static size_t textNeeded(size_t length, int edits) { return length + size_t(edits) * (Text::kCapacity + 16) + 16; }
    static size_t linesNeeded(const char* text, size_t length, int edits) {
        size_t lines = 1;
        for (size_t i = 0; i < length; ++i) lines += text[i] == '\n';
        return lines + size_t(edits) + 1;
    }
};

struct EditResult {
    const char* text = "";
    size_t length = 0;
    const int32_t* origin = nullptr;  // per line of the new text
    size_t lines = 0;
    bool changed = false;  // the bytes differ from the file's
};

namespace edit {

// One line of a text: [start, textEnd) without its ending, [textEnd, end) the ending.
struct Line {
    size_t start = 0, textEnd = 0, end = 0;
    size_t endingLength() const { return end - textEnd; }
};

// Calls f(lineNumber, Line) for every line, numbered as the reader numbers them.
template <class F>
void forEachLine(const char* text, size_t length, F f) {
    size_t at = 0;
    for (int number = 1; at < length; ++number) {
        Line l;
        l.start = at;
        size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        l.textEnd = end;
        if (end < length) {
            if (end > at && text[end - 1] == '\r') l.textEnd = end - 1;
            ++end;
        }
        l.end = end;
        if (!f(number, l)) return;
        at = end;
    }
}

// The ending a new line takes when it follows a last line without one: the
// file's own (CR LF if any line has it, else LF).
inline const char* fileEnding(const char* text, size_t length) {
    for (size_t i = 1; i < length; ++i)
        if (text[i] == '\n' && text[i - 1] == '\r') return "\r\n";
    return "\n";
}

// A change to one line of the text as it is before the edit.
struct LineOp {
    enum Kind { Replace, Delete, InsertAfter } kind = Replace;
    int line = 0;
    size_t from = 0, to = 0;  // Replace: the bytes replaced, as offsets into the text
    char with[64] = {};       // Replace: what replaces them: digits, or ", W, H"
    size_t withLength = 0;
};

// A gaugeNN key line of a window's section, as written (kept even when the
// reader ignores it as given twice).
struct KeyLine {
    int line = 0;
    int number = 0;
    size_t digits = 0, digitCount = 0;  // where the key's digits are, as text offsets
    size_t keyStart = 0;
};

class Editor {
public:
    Editor(const char* fileName, PanelConfig& config) : fileName_(fileName), config_(config) {}

    // One edit of `text` into `out`; false with one sentence in `error`.
    bool apply(const PanelEdit& e, const char* text, size_t length, const int32_t* origin, char* out,
               size_t outCapacity, int32_t* outOrigin, size_t lineCapacity, size_t& outLength, size_t& outLines,
               Text& error) {
        text_ = text;
        length_ = length;
        opCount_ = 0;
        addition_.clear();
        Text why;
        if (!readPanelConfig(text, length, fileName_, config_, why)) return refuse(error, e, why.c_str());
        if (e.window < 0 || e.window >= config_.windowCount) {
            why.str("the panel has no window ").str(e.window < 10 ? "0" : "").dec(e.window).str(" (it has ");
            why.dec(config_.windowCount).str(config_.windowCount == 1 ? " window)" : " windows)");
            return refuse(error, e, why.c_str());
        }
        window_ = &config_.windows[e.window];
        scanSection();
        bool planned = false;
        switch (e.kind) {
            case EditKind::Move: planned = planMove(e, why); break;
            case EditKind::Size: planned = planSize(e, why); break;
            case EditKind::Add: planned = planAdd(e, why); break;
            case EditKind::Remove: planned = planRemove(e, why); break;
            case EditKind::Renumber: planned = planRenumber(e, why); break;
        }
        if (!planned) return refuse(error, e, why.c_str());
        return write(origin, out, outCapacity, outOrigin, lineCapacity, outLength, outLines, error, e);
    }

private:
    static constexpr int kMaxKeyLines = 2 * PanelWindowConfig::kMaxGauges;
    static constexpr int kMaxOps = kMaxKeyLines + 2;

    bool refuse(Text& error, const PanelEdit& e, const char* why) {
        error.clear();
        editName(error.str(fileName_).str(": "), e).str(": ").str(why).str("; nothing written");
        return false;
    }

    // The window's section: its gaugeNN lines as written, and its last line
    // that holds a key (or its [WindowNN] line).
    void scanSection() {
        keyCount_ = 0;
        lastKeyed_ = window_->line;
        forEachLine(text_, length_, [&](int number, const Line& l) {
            if (number < window_->line) return true;
            const Slice s = trim(Slice{text_ + l.start, l.textEnd - l.start});
            if (number == window_->line) return true;
            if (!s.empty() && s.p[0] == '[') return false;
            if (s.empty() || s.p[0] == ';' || (s.n >= 2 && s.p[0] == '/' && s.p[1] == '/')) return true;
            lastKeyed_ = number;
            const size_t eq = find(s, "=");
            if (eq == s.n) return true;
            const Slice key = trim(Slice{s.p, eq});
            const int n = numberedName(key, "gauge");
            if (n < 0 || keyCount_ == kMaxKeyLines) return true;
            KeyLine& k = keys_[keyCount_++];
            k.line = number;
            k.number = n;
            k.keyStart = size_t(key.p - text_);
            k.digits = k.keyStart + 5;
            k.digitCount = key.n - 5;
            return true;
        });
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
            why.str("window ").str(window_->number < 10 ? "0" : "").dec(window_->number).str(" has no ");
            why.str(key.p, key.n).str(" line");
            return nullptr;
        }
        if (usable && g->skipped) {
            why.str(g->key.p, g->key.n).str(" (line ").dec(g->line).str(") is a line the reader skips; mend it by hand");
            return nullptr;
        }
        return g;
    }

    // "KEY=A,B[,C[,D]]": the key, and whole numbers; false with the reason.
    static bool numbers(const char* argument, bool keyed, Slice& key, int32_t* v, int& count, int least, int most,
                        Text& why) {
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
        const detail::Fields f(Slice{argument + eq + 1, all.n - eq - 1});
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
    static bool aboveZero(const int32_t* v, int from, int count, Text& why) {
        for (int i = from; i < count; ++i)
            if (v[i] <= 0) {
                why.str("a ").str(i == from ? "width" : "height").str(" of ").dec(v[i]).str(" is not above zero");
                return false;
            }
        return true;
    }

    LineOp& op(LineOp::Kind kind, int line) {
        LineOp& o = ops_[opCount_++];
        o = LineOp{};
        o.kind = kind;
        o.line = line;
        return o;
    }
    // Replaces text bytes [from, to) with `with`.
    void replace(int line, size_t from, size_t to, const Text& with) {
        LineOp& o = op(LineOp::Replace, line);
        o.from = from;
        o.to = to;
        for (; o.withLength < with.size() && o.withLength < sizeof o.with; ++o.withLength) o.with[o.withLength] = with.c_str()[o.withLength];
    }
    size_t offset(Slice s) const { return size_t(s.p - text_); }

    bool planMove(const PanelEdit& e, Text& why) {
        Slice key;
        int32_t v[2] = {};
        int count = 0;
        if (!numbers(e.argument, true, key, v, count, 2, 2, why)) return false;
        const GaugeLine* g = target(key, why, true);
        if (!g) return false;
        const detail::Fields f(g->value);
        // The digits only: whatever stands between them stays as it is.
        Text x, y;
        replace(g->line, offset(f.at[1]), offset(f.at[1]) + f.at[1].n, x.dec(v[0]));
        replace(g->line, offset(f.at[2]), offset(f.at[2]) + f.at[2].n, y.dec(v[1]));
        return true;
    }

    bool planSize(const PanelEdit& e, Text& why) {
        Slice key;
        int32_t v[2] = {};
        int count = 0;
        if (!numbers(e.argument, true, key, v, count, 1, 2, why) || !aboveZero(v, 0, count, why)) return false;
        const GaugeLine* g = target(key, why, true);
        if (!g) return false;
        const detail::Fields f(g->value);
        Text with;
        if (!g->hasW) {
            // After Y: ", W" or ", W, H".
            with.str(", ").dec(v[0]);
            if (count == 2) with.str(", ").dec(v[1]);
            const size_t afterY = offset(f.at[2]) + f.at[2].n;
            replace(g->line, afterY, afterY, with);
        } else if (count == 1) {
            replace(g->line, offset(f.at[3]), offset(f.at[3]) + f.at[3].n, with.dec(v[0]));
        } else if (!g->hasH) {
            replace(g->line, offset(f.at[3]), offset(f.at[3]) + f.at[3].n, with.dec(v[0]).str(", ").dec(v[1]));
        } else {
            Text h;
            replace(g->line, offset(f.at[3]), offset(f.at[3]) + f.at[3].n, with.dec(v[0]));
            replace(g->line, offset(f.at[4]), offset(f.at[4]) + f.at[4].n, h.dec(v[1]));
        }
        return true;
    }

    bool planAdd(const PanelEdit& e, Text& why) {
        Slice ref;
        int32_t v[4] = {};
        int count = 0;
        if (!numbers(e.argument, true, ref, v, count, 2, 4, why) || !aboveZero(v, 2, count, why)) return false;
        const size_t bang = find(ref, "!");
        bool usable = ref.n < 260 && (bang == ref.n || (bang > 0 && bang + 1 < ref.n && find(Slice{ref.p + bang + 1, ref.n - bang - 1}, "!") == ref.n - bang - 1));
        for (size_t i = 0; i < ref.n && usable; ++i)
            usable = ref.p[i] != ',' && ref.p[i] != '\r' && ref.p[i] != '\n' && ref.p[i] != '[' && ref.p[i] != ';' &&
                     !(ref.p[i] == '/' && i + 1 < ref.n && ref.p[i + 1] == '/');
        if (!usable) {
            why.str("'").str(ref.p, ref.n).str("' is not a reference a gauge line can hold (GAUGE or FILE!GAUGE)");
            return false;
        }
        // The new key: one above the highest number, cased as the last gauge line writes it.
        int highest = -1;
        const KeyLine* last = nullptr;
        for (int i = 0; i < keyCount_; ++i) {
            if (keys_[i].number > highest) highest = keys_[i].number;
            if (!last || keys_[i].line > last->line) last = &keys_[i];
        }
        if (last)
            addition_.str(text_ + last->keyStart, 5);
        else
            addition_.str("gauge");
        if (highest + 1 < 10) addition_.ch('0');
        addition_.dec(highest + 1).ch('=').str(ref.p, ref.n);
        for (int i = 0; i < count; ++i) addition_.str(", ").dec(v[i]);
        op(LineOp::InsertAfter, last ? last->line : lastKeyed_);
        return true;
    }

    // The key of a line renumbered: the same width of digits, zeros in front.
    void renumber(const KeyLine& k, int to) {
        char digits[16] = {};
        int n = int(k.digitCount);
        for (int i = n - 1; i >= 0; --i, to /= 10) digits[i] = char('0' + to % 10);
        Text with;
        replace(k.line, k.digits, k.digits + k.digitCount, with.str(digits, size_t(n)));
    }

    bool planRemove(const PanelEdit& e, Text& why) {
        const Slice key = trim(Slice{e.argument, lengthOf(e.argument)});
        const GaugeLine* g = target(key, why, false);
        if (!g) return false;
        for (int i = 0; i < keyCount_; ++i)
            if (keys_[i].number == g->number && keys_[i].line != g->line) {
                why.str(g->key.p, g->key.n).str(" is given twice, on lines ").dec(g->line).str(" and ").dec(keys_[i].line);
                why.str("; remove the one you mean by hand");
                return false;
            }
        op(LineOp::Delete, g->line);
        for (int i = 0; i < keyCount_; ++i)
            if (keys_[i].number > g->number) renumber(keys_[i], keys_[i].number - 1);
        return true;
    }

    bool planRenumber(const PanelEdit& e, Text& why) {
        if (e.argument && *e.argument) {
            why.str("renumber takes nothing");
            return false;
        }
        for (int i = 0; i < keyCount_; ++i) {
            // Its rank among the window's distinct numbers.
            int rank = 0;
            for (int k = 0; k < keyCount_; ++k) {
                bool counted = keys_[k].number < keys_[i].number;
                for (int j = 0; j < k && counted; ++j) counted = keys_[j].number != keys_[k].number;
                rank += counted;
            }
            if (rank != keys_[i].number) renumber(keys_[i], rank);
        }
        return true;
    }

    // The text with the planned changes, line by line; the origins follow.
    bool write(const int32_t* origin, char* out, size_t capacity, int32_t* outOrigin, size_t lineCapacity,
               size_t& outLength, size_t& outLines, Text& error, const PanelEdit& e) {
        size_t n = 0, lines = 0;
        bool fits = true;
        auto put = [&](const char* p, size_t count) {
            if (n + count > capacity) {
                fits = false;
                return;
            }
            for (size_t i = 0; i < count; ++i) out[n + i] = p[i];
            n += count;
        };
        auto newLine = [&](int32_t from) {
            if (lines < lineCapacity)
                outOrigin[lines++] = from;
            else
                fits = false;
        };
        const char* ending = fileEnding(text_, length_);
        forEachLine(text_, length_, [&](int number, const Line& l) {
            bool deleted = false;
            for (int i = 0; i < opCount_; ++i) deleted = deleted || (ops_[i].line == number && ops_[i].kind == LineOp::Delete);
            if (deleted) return true;
            newLine(origin[number - 1]);
            size_t at = l.start;
            for (int i = 0; i < opCount_; ++i) {
                const LineOp& o = ops_[i];
                if (o.line != number || o.kind != LineOp::Replace) continue;
                put(text_ + at, o.from - at);
                put(o.with, o.withLength);
                at = o.to;
            }
            put(text_ + at, l.textEnd - at);
            for (int i = 0; i < opCount_; ++i) {
                if (ops_[i].line != number || ops_[i].kind != LineOp::InsertAfter) continue;
                // The new line takes the ending of the line it follows; after a
                // last line without one, that line gets the file's, the new one none.
                const bool ended = l.endingLength() > 0;
                put(ended ? text_ + l.textEnd : ending, ended ? l.endingLength() : lengthOf(ending));
                put(addition_.c_str(), addition_.size());
                newLine(0);
                if (ended) put(text_ + l.textEnd, l.endingLength());
                return true;
            }
            put(text_ + l.textEnd, l.endingLength());
            return true;
        });
        if (!fits) return refuse(error, e, "the edited file would not fit the room it was given");
        outLength = n;
        outLines = lines;
        return true;
    }

    const char* fileName_;
    PanelConfig& config_;
    const char* text_ = "";
    size_t length_ = 0;
    const PanelWindowConfig* window_ = nullptr;
    KeyLine keys_[kMaxKeyLines];
    int keyCount_ = 0, lastKeyed_ = 0;
    LineOp ops_[kMaxOps];
    int opCount_ = 0;
    Text addition_;
};

}  // namespace edit

// Applies the edits in order. False, with one sentence naming the edit that
// cannot apply, when any cannot; the result then is not to be written.
// `scratch` is room for the reader, as large as a configuration is.
inline bool applyEdits(const char* text, size_t length, const char* fileName, const PanelEdit* edits, int count,
                       PanelConfig& scratch, EditRoom& room, EditResult& result, Text& error) {
    auto editor = make<edit::Editor>(fileName, scratch);
    if (!editor) {
        error.str(fileName).str(": there is no memory to edit it in; nothing written");
        return false;
    }
    const size_t lines = EditRoom::linesNeeded(text, length, 0) - 1;
    const char* current = text;
    size_t currentLength = length, currentLines = lines;
    int32_t* origin = room.origin[1];
    bool ok = lines <= room.lineCapacity && length <= room.textCapacity;
    if (!ok) error.str(fileName).str(": the room given to the editor is too small");
    for (size_t i = 0; ok && i < lines; ++i) origin[i] = int32_t(i + 1);
    int side = 0;
    for (int i = 0; ok && i < count; ++i) {
        size_t n = 0, l = 0;
        ok = editor->apply(edits[i], current, currentLength, origin, room.text[side], room.textCapacity,
                           room.origin[side], room.lineCapacity, n, l, error);
        current = room.text[side];
        origin = room.origin[side];
        currentLength = n;
        currentLines = l;
        side ^= 1;
    }
    unmake(editor);
    if (!ok) return false;
    result.text = current;
    result.length = currentLength;
    result.origin = origin;
    result.lines = currentLines;
    result.changed = currentLength != length;
    for (size_t i = 0; i < length && !result.changed; ++i) result.changed = current[i] != text[i];
    return true;
}

// The number of lines of a text, as the reader numbers them.
inline int32_t lineCount(const char* text, size_t length) {
    int32_t n = 0;
    edit::forEachLine(text, length, [&](int, const edit::Line&) { return ++n, true; });
    return n;
}

// The changed lines as a diff shows them: "-N: old line" for a line that went
// or changed (N its line in the file as read), "+N: new line" for a line that
// came or changed (N its line in the new file), in file order.
template <class Out>
void listChanges(const char* text, size_t length, const EditResult& r, Out& out) {
    auto emit = [&](char sign, int32_t number, const char* base, const edit::Line& l) {
        Text t;
        t.ch(sign).dec(number).str(": ").str(base + l.start, l.textEnd - l.start);
        out.line(t);
    };
    // The old text's lines, walked alongside: edits never reorder lines.
    edit::Line old;
    int32_t oldNumber = 0;
    auto nextOld = [&] {
        const size_t at = oldNumber ? old.end : 0;
        edit::forEachLine(text + at, length - at, [&](int, const edit::Line& l) {
            old = {at + l.start, at + l.textEnd, at + l.end};
            return false;
        });
        ++oldNumber;
    };
    const int32_t oldCount = lineCount(text, length);
    int32_t newNumber = 0;
    edit::forEachLine(r.text, r.length, [&](int, const edit::Line& l) {
        const int32_t from = r.origin[newNumber++];
        if (from <= 0) {
            emit('+', newNumber, r.text, l);
            return true;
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
        return true;
    });
    while (oldNumber < oldCount) {
        nextOld();
        emit('-', oldNumber, text, old);
    }
}

}  // namespace panel
