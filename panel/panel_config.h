// The aircraft's panel configuration file (panel.cfg), as both hosts read it.
//
// INI-like text: [Section] lines and key=value lines, section names and keys
// without regard to case, blanks around '=' and ',' and at line ends ignored,
// // or ; first on a line for a comment (and // anywhere in a gauge line).
// CR LF or LF, a last line without an ending and ANSI bytes above 127 all read.
//
// [Window Titles] holds windowNN=Title. The panel's windows are [Window00],
// [Window01], ... from 00 upward until the first missing number. A window has
//   file=NAME.bmp            its background, beside the configuration file
//   size_mm=W[,H]            the units of its gauge lines (default: background pixels)
//   gaugeNN=REF, X, Y[, W[, H]][, more]   REF: GAUGE, or FILE!GAUGE
// and any other keys, which are kept and listed.
//
// An odd file is read as far as it can be, with one warning a line naming the
// file, the line and what is wrong: a key given twice (the first counts, as
// Windows' profile functions read it), a gap in the gauge numbers (the gauges
// after it are still drawn, marked), a line without '=', a gauge line without
// a number for X or Y or with a size of zero or less (skipped).
//
// Freestanding like the rest of panel/: the configuration refers into the
// text it was read from (which must outlive it), and allocates nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/text.h"

namespace panel {

// A piece of the configuration text.
struct Slice {
    const char* p = "";
    size_t n = 0;
    bool empty() const { return n == 0; }
};

constexpr char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool sameFolded(Slice a, Slice b) {
    if (a.n != b.n) return false;
    for (size_t i = 0; i < a.n; ++i)
        if (foldCase(a.p[i]) != foldCase(b.p[i])) return false;
    return true;
}
inline bool sameFolded(Slice a, const char* b) {
    size_t n = 0;
    while (b[n]) ++n;
    return sameFolded(a, Slice{b, n});
}
inline bool sameFolded(const char* a, const char* b) {
    size_t n = 0;
    while (a[n]) ++n;
    return sameFolded(Slice{a, n}, b);
}

// A whole decimal number, optionally signed, filling the slice.
inline bool parseWhole(Slice s, int32_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.n && (s.p[i] == '-' || s.p[i] == '+')) negative = s.p[i++] == '-';
    if (i == s.n) return false;
    int64_t v = 0;
    for (; i < s.n; ++i) {
        if (s.p[i] < '0' || s.p[i] > '9') return false;
        v = v * 10 + (s.p[i] - '0');
        if (v > 0x7FFFFFFF) return false;
    }
    out = int32_t(negative ? -v : v);
    return true;
}

// A name followed by decimal digits only ("gauge07"): its number, or -1.
inline int numberedName(Slice s, const char* name) {
    size_t n = 0;
    while (name[n]) ++n;
    if (s.n <= n || !sameFolded(Slice{s.p, n}, Slice{name, n})) return -1;
    int32_t v = 0;
    for (size_t i = n; i < s.n; ++i)
        if (s.p[i] < '0' || s.p[i] > '9') return -1;
    if (s.n - n > 6 || !parseWhole(Slice{s.p + n, s.n - n}, v)) return -1;
    return int(v);
}

inline Slice trim(Slice s) {
    while (s.n && (s.p[0] == ' ' || s.p[0] == '\t')) ++s.p, --s.n;
    while (s.n && (s.p[s.n - 1] == ' ' || s.p[s.n - 1] == '\t' || s.p[s.n - 1] == '\r')) --s.n;
    return s;
}

// Where text is found in a slice, or s.n.
inline size_t find(Slice s, const char* what) {
    size_t m = 0;
    while (what[m]) ++m;
    for (size_t i = 0; i + m <= s.n; ++i) {
        size_t k = 0;
        while (k < m && s.p[i + k] == what[k]) ++k;
        if (k == m) return i;
    }
    return s.n;
}

struct KeyValue {
    int line = 0;
    Slice key, value;
};

// One gaugeNN line of a window.
struct GaugeLine {
    int line = 0;    // in the file, from 1
    int number = 0;  // the NN of gaugeNN
    Slice key;       // gaugeNN as written
    Slice value;     // as written, without a trailing comment
    Slice ref;       // GAUGE or FILE!GAUGE
    Slice file;      // FILE of FILE!GAUGE; empty for a plain name
    Slice gauge;     // GAUGE
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool hasW = false, hasH = false;
    Slice rest;             // what follows H: kept and listed, not used
    bool skipped = false;   // unusable as written (a warning says why)
    bool afterGap = false;  // a gauge number before it is missing
};

struct PanelWindowConfig {
    static constexpr int kMaxKeys = 48, kMaxGauges = 128;
    int number = 0;
    int line = 0;  // of its [WindowNN] line
    Slice title, file;
    bool hasSize = false, hasSizeHeight = false;
    int32_t sizeW = 0, sizeH = 0;
    KeyValue keys[kMaxKeys];  // every key but the gauge lines, the first of each, in file order
    int keyCount = 0;
    GaugeLine gauges[kMaxGauges];  // in number order
    int gaugeCount = 0;
};

struct ConfigWarning {
    int line = 0;
    char text[240] = {};
};

struct PanelConfig {
    static constexpr int kMaxWindows = 32, kMaxWarnings = 64;
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    char fileName[64] = {};  // the configuration file's own name, as warnings name it
    PanelWindowConfig windows[kMaxWindows];  // 00, 01, ... without a gap
    int windowCount = 0;
    ConfigWarning warnings[kMaxWarnings];
    int warningCount = 0, warningsLeftOut = 0;
    Slice titles[kMaxWindows];  // from [Window Titles], by window number
};

namespace detail {

inline void warn(PanelConfig& c, int line, const Text& what) {
    if (c.warningCount == PanelConfig::kMaxWarnings) {
        ++c.warningsLeftOut;
        return;
    }
    ConfigWarning& w = c.warnings[c.warningCount++];
    w.line = line;
    Text t;
    t.str(c.fileName).str(", line ").dec(line).str(": ").str(what.c_str());
    size_t i = 0;
    for (; i + 1 < sizeof w.text && t.c_str()[i]; ++i) w.text[i] = t.c_str()[i];
    w.text[i] = 0;
}

// The comma-separated fields of a gauge line, trimmed.
struct Fields {
    static constexpr int kMax = 8;
    Slice at[kMax];
    const char* start[kMax] = {};
    int count = 0;
    explicit Fields(Slice s) {
        size_t from = 0;
        while (count < kMax) {
            size_t end = from;
            while (end < s.n && s.p[end] != ',') ++end;
            start[count] = s.p + from;
            at[count++] = trim(Slice{s.p + from, end - from});
            if (end >= s.n) break;
            from = end + 1;
        }
    }
    // Everything from field i to the end of the line.
    Slice from(int i, Slice whole) const {
        return trim(Slice{start[i], size_t(whole.p + whole.n - start[i])});
    }
};

inline void readGaugeLine(PanelConfig& c, GaugeLine& g) {
    Text why;
    const Fields f(g.value);
    g.ref = f.at[0];
    const size_t bang = find(g.ref, "!");
    if (bang < g.ref.n) {
        g.file = trim(Slice{g.ref.p, bang});
        g.gauge = trim(Slice{g.ref.p + bang + 1, g.ref.n - bang - 1});
    } else {
        g.gauge = g.ref;
    }
    auto skip = [&](const Text& t) {
        g.skipped = true;
        warn(c, g.line, t);
    };
    if (g.ref.empty() || g.gauge.empty() || (bang < g.ref.n && g.file.empty()))
        return skip(why.str(g.key.p, g.key.n).str(" names no gauge; the line is skipped"));
    const bool xRead = f.count > 1 && parseWhole(f.at[1], g.x);
    if (!xRead || f.count < 3 || !parseWhole(f.at[2], g.y))
        return skip(why.str(g.key.p, g.key.n)
                        .str(" has no whole number for its ")
                        .str(xRead ? "Y" : "X")
                        .str(" place; the line is skipped"));
    int next = 3;
    if (next < f.count && parseWhole(f.at[next], g.w)) {
        g.hasW = true;
        ++next;
        if (next < f.count && parseWhole(f.at[next], g.h)) {
            g.hasH = true;
            ++next;
        }
    }
    if ((g.hasW && g.w <= 0) || (g.hasH && g.h <= 0))
        return skip(why.str(g.key.p, g.key.n).str(" has a ").str(g.hasW && g.w <= 0 ? "width" : "height").str(" of ")
                        .dec(g.hasW && g.w <= 0 ? g.w : g.h)
                        .str(", not above zero; the line is skipped"));
    if (next < f.count) g.rest = f.from(next, g.value);
}

}  // namespace detail

// Reads the configuration. False, with one sentence in `error`, when the text
// describes no panel (no [Window00]); odd lines only add warnings.
inline bool readPanelConfig(const char* text, size_t length, const char* fileName, PanelConfig& c, Text& error) {
    using detail::warn;
    // A configuration read again starts afresh (its windows are reset as found).
    c.windowCount = c.warningCount = c.warningsLeftOut = 0;
    for (Slice& t : c.titles) t = Slice{};
    size_t nameLength = 0;
    for (; fileName[nameLength] && nameLength + 1 < sizeof c.fileName; ++nameLength)
        c.fileName[nameLength] = fileName[nameLength];
    c.fileName[nameLength] = 0;

    // Every window section as found, before the panel's windows are chosen.
    static constexpr int kFound = PanelConfig::kMaxWindows;
    int foundCount = 0;
    enum class Section { None, Titles, Window, Other } section = Section::None;
    PanelWindowConfig* window = nullptr;
    KeyValue titleKeys[PanelConfig::kMaxWindows];
    int titleKeyCount = 0;
    Text why;

    size_t at = 0;
    for (int lineNo = 1; at < length; ++lineNo) {
        size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        const Slice line = trim(Slice{text + at, end - at});
        at = end + 1;
        why.clear();
        if (line.empty() || line.p[0] == ';' || (line.n >= 2 && line.p[0] == '/' && line.p[1] == '/')) continue;
        if (line.p[0] == '[') {
            const size_t close = find(line, "]");
            const Slice name = trim(Slice{line.p + 1, (close < line.n ? close : line.n) - 1});
            if (close == line.n) warn(c, lineNo, why.str("the section line has no closing ']'"));
            section = Section::Other;
            window = nullptr;
            if (sameFolded(name, "Window Titles")) {
                section = Section::Titles;
                continue;
            }
            const int number = numberedName(name, "window");
            if (number < 0) continue;
            bool seen = false;
            for (int i = 0; i < foundCount; ++i) seen = seen || c.windows[i].number == number;
            if (seen) {
                warn(c, lineNo, why.str("[").str(name.p, name.n).str("] appears again; the first one counts"));
            } else if (foundCount == kFound) {
                warn(c, lineNo, why.str("more windows than the host reads; [").str(name.p, name.n).str("] is left out"));
            } else {
                window = &c.windows[foundCount++];
                *window = PanelWindowConfig{};
                window->number = number;
                window->line = lineNo;
                section = Section::Window;
            }
            continue;
        }
        const size_t eq = find(line, "=");
        if (eq == line.n) {
            if (section == Section::Window || section == Section::Titles)
                warn(c, lineNo, why.str("'").str(line.p, line.n).str("' has no '='; the line is ignored"));
            continue;
        }
        const Slice key = trim(Slice{line.p, eq}), value = trim(Slice{line.p + eq + 1, line.n - eq - 1});
        if (section == Section::Titles) {
            bool seen = false;
            for (int i = 0; i < titleKeyCount; ++i) seen = seen || sameFolded(titleKeys[i].key, key);
            if (seen)
                warn(c, lineNo, why.str(key.p, key.n).str(" is given again; the first one counts"));
            else if (titleKeyCount < PanelConfig::kMaxWindows)
                titleKeys[titleKeyCount++] = {lineNo, key, value};
            continue;
        }
        if (section != Section::Window) continue;
        PanelWindowConfig& w = *window;
        const int gaugeNumber = numberedName(key, "gauge");
        bool seen = false;
        int firstLine = 0;
        for (int i = 0; i < w.keyCount && !seen; ++i)
            if (sameFolded(w.keys[i].key, key)) seen = true, firstLine = w.keys[i].line;
        for (int i = 0; i < w.gaugeCount && !seen && gaugeNumber >= 0; ++i)
            if (w.gauges[i].number == gaugeNumber) seen = true, firstLine = w.gauges[i].line;
        if (seen) {
            warn(c, lineNo,
                 why.str(key.p, key.n).str(" is given again (first on line ").dec(firstLine).str("); the first one counts"));
            continue;
        }
        if (gaugeNumber >= 0) {
            if (w.gaugeCount == PanelWindowConfig::kMaxGauges) {
                warn(c, lineNo, why.str("more gauge lines than the host reads; this one is left out"));
                continue;
            }
            // Kept in number order, whatever the order of the lines.
            int i = w.gaugeCount++;
            while (i > 0 && w.gauges[i - 1].number > gaugeNumber) {
                w.gauges[i] = w.gauges[i - 1];
                --i;
            }
            GaugeLine& g = w.gauges[i];
            g = GaugeLine{};
            g.line = lineNo;
            g.number = gaugeNumber;
            g.key = key;
            const size_t comment = find(value, "//");
            g.value = trim(Slice{value.p, comment});
            detail::readGaugeLine(c, g);
            continue;
        }
        if (w.keyCount < PanelWindowConfig::kMaxKeys) w.keys[w.keyCount++] = {lineNo, key, value};
        if (sameFolded(key, "file")) {
            w.file = value;
        } else if (sameFolded(key, "size_mm")) {
            const detail::Fields f(value);
            w.hasSize = parseWhole(f.at[0], w.sizeW) && w.sizeW > 0;
            w.hasSizeHeight = w.hasSize && f.count > 1 && parseWhole(f.at[1], w.sizeH) && w.sizeH > 0;
            if (!w.hasSize)
                warn(c, lineNo, why.str("size_mm '").str(value.p, value.n).str(
                                    "' is not a width above zero; the units are the background's pixels"));
        }
    }

    // The panel's windows: 00 upward until the first missing number.
    PanelWindowConfig* found = c.windows;
    int count = 0;
    for (int number = 0;; ++number) {
        int i = count;
        while (i < foundCount && found[i].number != number) ++i;
        if (i == foundCount) break;
        if (i != count) {
            const PanelWindowConfig t = found[i];
            found[i] = found[count];
            found[count] = t;
        }
        ++count;
    }
    for (int i = count; i < foundCount; ++i) {
        why.clear();
        why.str("[Window").str(found[i].number < 10 ? "0" : "").dec(found[i].number);
        why.str("] is not read: the windows stop at the first missing number, ").str(count < 10 ? "0" : "").dec(count);
        warn(c, found[i].line, why);
    }
    c.windowCount = count;
    // Editors of today may save with a byte order mark or as UTF-16; the
    // simulator reads neither as the text it means.
    const bool utf8Mark = length >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF;
    const bool utf16 = length >= 2 && ((uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) ||
                                       (uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF));
    if (!count) {
        error.str(c.fileName);
        if (utf16)
            error.str(": is UTF-16 text, which the simulator cannot read, so it finds no [Window00] section; save the file "
                      "as ANSI");
        else if (utf8Mark)
            error.str(": starts with a UTF-8 byte order mark, which the simulator reads as part of the first line, so it "
                      "finds no [Window00] section; save the file as ANSI");
        else
            error.str(": has no [Window00] section, so it describes no panel");
        return false;
    }
    if (utf8Mark) {
        why.clear();
        warn(c, 1, why.str("the file starts with a UTF-8 byte order mark, which the simulator reads as part of "
                                         "the first line; save the file as ANSI"));
    }
    for (int k = 0; k < titleKeyCount; ++k) {
        const int number = numberedName(titleKeys[k].key, "window");
        if (number >= 0 && number < count) c.windows[number].title = titleKeys[k].value;
    }
    for (int i = 0; i < count; ++i) {
        PanelWindowConfig& w = c.windows[i];
        int expected = 0;
        bool gap = false;
        for (int k = 0; k < w.gaugeCount; ++k) {
            GaugeLine& g = w.gauges[k];
            if (g.number != expected && !gap) {
                gap = true;
                why.clear();
                warn(c, g.line, why.str(g.key.p, g.key.n).str(" follows a gap in the gauge numbers (none is numbered ")
                                    .dec(expected)
                                    .str("); it and the gauges after it are drawn, marked"));
            }
            g.afterGap = gap;
            expected = g.number + 1;
        }
    }
    // Warnings in file order, whenever they were found.
    for (int i = 1; i < c.warningCount; ++i)
        for (int k = i; k > 0 && c.warnings[k - 1].line > c.warnings[k].line; --k) {
            const ConfigWarning t = c.warnings[k];
            c.warnings[k] = c.warnings[k - 1];
            c.warnings[k - 1] = t;
        }
    return true;
}

}  // namespace panel
