// Batch cases: a file of cases that either host runs against a library and
// answers in the same words, so that the emulated host (gaugebench) and the
// native one (gaugehost.exe under a real Windows API) compare by plain diff.
//
// One case a line; '#' starts a comment. Numbers may be decimal or 0x hex.
//   library PATH [rebased | at BASE]   load a library (PATH without blanks; rebased: its preferred
//                                      base is taken first, so the loader must move it)
//   exports                            every export, found by name and by ordinal
//   records                            header, element tree and mouse table as the host reads them
//   bitmaps                            every bitmap resource as the host loads it
//   version                            the version block as the host reads it
//   trace                              the whole life cycle, every service call
//   press X Y press|drag [cw W] [answer N] [set TOKEN=V ...]
//                                      a fresh placement, then a mouse event at gauge point X,Y
//   handler ENTRY X Y FLAGS [cw W] [answer N]
//                                      a fresh placement, then the handler of area entry ENTRY (from 1)
//                                      with a point measured from the area's corner
//   callback VALUE [cw W]              a fresh placement, then the icon's value callback with VALUE bound
//   render NAME [set TOKEN=V ...]      a fresh placement, then the gauge drawn (the host saves it as NAME)
//   panel PATH [gauges DIR] [window N] [at X,Y ...] [press | drag] [render NAME] [set TOKEN=V ...]
//                                      a window of a panel configuration, as the panel command shows it
//                                      (needs no library case before it)
//
// cw is the x87 control word the caller runs with (0x027F, double precision,
// unless given); answer is what SendEvent returns (1 unless given).
#pragma once

#include "panel/basics/panel_rules.h"
#include "panel/basics/text.h"

namespace panel {

enum class CaseKind { None, Library, Exports, Records, Bitmaps, Version, Trace, Press, Handler, Callback, Render, Panel };
enum class LoadMode { Preferred, Rebased, At };

constexpr uint16_t kDefaultControlWord = 0x027F;

struct Case {
    static constexpr int kMaxSettings = 8;
    CaseKind kind = CaseKind::None;
    char path[kMaxPathChars] = {};
    char name[kMaxPathChars] = {};
    LoadMode mode = LoadMode::Preferred;
    uint32_t base = 0;
    int32_t x = 0, y = 0, value = 0;
    uint32_t flags = 0;
    size_t entry = 0;
    uint16_t controlWord = kDefaultControlWord;
    uint32_t answer = kSendEventResult;
    int settings = 0;
    uint32_t tokens[kMaxSettings] = {};
    int32_t values[kMaxSettings] = {};
    // A panel case: its gauges folder (empty: found from the panel's place),
    // window, and the panel points of its mouse events.
    static constexpr int kMaxPoints = 8;
    char gauges[kMaxPathChars] = {};
    int window = 0;
    int points = 0;
    int32_t xs[kMaxPoints] = {}, ys[kMaxPoints] = {};
};

namespace detail {

inline bool same(const char* a, size_t n, const char* word) {
    size_t i = 0;
    for (; i < n; ++i)
        if (!word[i] || a[i] != word[i]) return false;
    return word[i] == 0;
}

// Words of a line, separated by blanks, up to a '#'.
struct Words {
    static constexpr int kMax = 32;
    const char* at[kMax];
    size_t length[kMax];
    int count = 0;
    explicit Words(const char* line) {
        const char* p = line;
        while (*p && *p != '#' && count < kMax) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (!*p || *p == '#') break;
            at[count] = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
            length[count] = size_t(p - at[count]);
            ++count;
        }
    }
    bool is(int i, const char* word) const { return i < count && same(at[i], length[i], word); }
};

}  // namespace detail

// Parses one line. Returns false with a sentence in `error` for a bad line; a
// blank or comment line gives kind None.
inline bool parseCase(const char* line, Case& c, Text& error) {
    using detail::Words;
    c = Case{};
    const Words w(line);
    if (w.count == 0) return true;
    auto number = [&](int i, int64_t& v) {
        if (i < w.count && parseNumber(w.at[i], w.length[i], v)) return true;
        error.str("'").str(i < w.count ? w.at[i] : "", i < w.count ? w.length[i] : 0).str("' is not a 32-bit number");
        return false;
    };
    auto copy = [&](int i, char* to, size_t capacity) {
        if (w.length[i] >= capacity) {
            error.str("'").str(w.at[i], w.length[i]).str("' is too long");
            return false;
        }
        for (size_t k = 0; k < w.length[i]; ++k) to[k] = w.at[i][k];
        to[w.length[i]] = 0;
        return true;
    };
    // Optional trailing words: cw W, answer N, set TOKEN=V ...
    auto options = [&](int from) {
        for (int i = from; i < w.count; ++i) {
            int64_t v = 0;
            if (w.is(i, "cw")) {
                if (!number(++i, v)) return false;
                c.controlWord = uint16_t(v);
            } else if (w.is(i, "answer")) {
                if (!number(++i, v)) return false;
                c.answer = uint32_t(v);
            } else if (w.is(i, "set")) {
                while (i + 1 < w.count) {
                    const char* s = w.at[i + 1];
                    size_t eq = 0;
                    while (eq < w.length[i + 1] && s[eq] != '=') ++eq;
                    if (eq == w.length[i + 1]) break;
                    int64_t token = 0, value = 0;
                    if (!parseNumber(s, eq, token) ||
                        !parseNumber(s + eq + 1, w.length[i + 1] - eq - 1, value)) {
                        error.str("'").str(s, w.length[i + 1]).str("' is not TOKEN=VALUE");
                        return false;
                    }
                    if (c.settings == Case::kMaxSettings) {
                        error.str("a case sets at most 8 variables");
                        return false;
                    }
                    c.tokens[c.settings] = uint32_t(token);
                    c.values[c.settings++] = int32_t(value);
                    ++i;
                }
            } else {
                error.str("'").str(w.at[i], w.length[i]).str("' is not an option of this case");
                return false;
            }
        }
        return true;
    };
    int64_t a = 0, b = 0, d = 0;
    if (w.is(0, "library") && w.count >= 2) {
        c.kind = CaseKind::Library;
        if (!copy(1, c.path, sizeof c.path)) return false;
        if (w.is(2, "rebased") && w.count == 3)
            c.mode = LoadMode::Rebased;
        else if (w.is(2, "at") && w.count == 4) {
            if (!number(3, a)) return false;
            c.mode = LoadMode::At;
            c.base = uint32_t(a);
        } else if (w.count != 2) {
            error.str("a library line is: library PATH [rebased | at BASE]");
            return false;
        }
        return true;
    }
    struct Simple {
        const char* word;
        CaseKind kind;
    };
    constexpr Simple simple[] = {{"exports", CaseKind::Exports},
                                 {"records", CaseKind::Records},
                                 {"bitmaps", CaseKind::Bitmaps},
                                 {"version", CaseKind::Version},
                                 {"trace", CaseKind::Trace}};
    for (const auto& s : simple)
        if (w.is(0, s.word) && w.count == 1) {
            c.kind = s.kind;
            return true;
        }
    if (w.is(0, "press") && w.count >= 4) {
        c.kind = CaseKind::Press;
        if (!number(1, a) || !number(2, b)) return false;
        c.x = int32_t(a);
        c.y = int32_t(b);
        if (w.is(3, "press"))
            c.flags = kPressBits;
        else if (w.is(3, "drag"))
            c.flags = kDragBits;
        else {
            error.str("the event of a press case is press or drag");
            return false;
        }
        return options(4);
    }
    if (w.is(0, "handler") && w.count >= 5) {
        c.kind = CaseKind::Handler;
        if (!number(1, a) || !number(2, b) || !number(3, d)) return false;
        int64_t flags = 0;
        if (!number(4, flags)) return false;
        if (a < 1) {
            error.str("area entries count from 1");
            return false;
        }
        c.entry = size_t(a - 1);
        c.x = int32_t(b);
        c.y = int32_t(d);
        c.flags = uint32_t(flags);
        return options(5);
    }
    if (w.is(0, "callback") && w.count >= 2) {
        c.kind = CaseKind::Callback;
        if (!number(1, a)) return false;
        c.value = int32_t(a);
        return options(2);
    }
    if (w.is(0, "panel") && w.count >= 2) {
        c.kind = CaseKind::Panel;
        c.flags = kPressBits;
        if (!copy(1, c.path, sizeof c.path)) return false;
        for (int i = 2; i < w.count; ++i) {
            int64_t v = 0;
            if (w.is(i, "gauges") && i + 1 < w.count) {
                if (!copy(++i, c.gauges, sizeof c.gauges)) return false;
            } else if (w.is(i, "window")) {
                if (!number(++i, v)) return false;
                c.window = int(v);
            } else if (w.is(i, "render") && i + 1 < w.count) {
                if (!copy(++i, c.name, sizeof c.name)) return false;
            } else if (w.is(i, "press") || w.is(i, "drag")) {
                c.flags = w.is(i, "drag") ? kDragBits : kPressBits;
            } else if (w.is(i, "at") && i + 1 < w.count) {
                ++i;
                size_t comma = 0;
                while (comma < w.length[i] && w.at[i][comma] != ',') ++comma;
                int64_t x = 0, y = 0;
                if (comma == w.length[i] || c.points == Case::kMaxPoints ||
                    !parseNumber(w.at[i], comma, x) ||
                    !parseNumber(w.at[i] + comma + 1, w.length[i] - comma - 1, y)) {
                    error.str("'").str(w.at[i], w.length[i]).str("' is not a point X,Y (at most 8 a case)");
                    return false;
                }
                c.xs[c.points] = int32_t(x);
                c.ys[c.points++] = int32_t(y);
            } else if (w.is(i, "set")) {
                return options(i);
            } else {
                error.str("'").str(w.at[i], w.length[i]).str("' is not an option of a panel case");
                return false;
            }
        }
        return true;
    }
    if (w.is(0, "render") && w.count >= 2) {
        c.kind = CaseKind::Render;
        if (!copy(1, c.name, sizeof c.name)) return false;
        return options(2);
    }
    error.str("'").str(line).str("' is not a case");
    return false;
}

}  // namespace panel
