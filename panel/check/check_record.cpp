// The check command's findings of the reader's record: a window's keys and
// its gauge numbers (panel_check.h), and the reader's own warnings in the
// check's words.
#include "panel/check/panel_check.h"

namespace panel {

namespace {

// Takes digits with at most one point, and the scan must reach the end, so a sign, a space or an
// exponent fails. "0.5", ".5", "1." and "1.00" pass; "1.01", "2", "." and an empty value do not.
bool fractionOfScreen(Slice s) {
    size_t i = 0, whole = 0, digits = 0;
    bool one = false, fractionZero = true;
    for (; i < s.n && s.p[i] >= '0' && s.p[i] <= '9'; ++i, ++whole) one = one || s.p[i] != '0';
    if (i < s.n && s.p[i] == '.')
        for (++i; i < s.n && s.p[i] >= '0' && s.p[i] <= '9'; ++i, ++digits) fractionZero = fractionZero && s.p[i] == '0';
    if (i != s.n || whole + digits == 0) return false;
    int32_t v = 0;
    // A whole part of zeros is never parsed, however long; any other must come to exactly 1 with
    // nothing but zeros after the point.
    if (one && (!parseWhole(Slice{s.p, whole}, v) || v != 1 || !fractionZero)) return false;
    return true;
}

// Any key without a rule of its own here is judged as fractions of the screen, so callers should
// ask only about the keys checkRecord lists.
bool usableValue(Slice key, Slice value) {
    int32_t v = 0;
    if (sameFolded(key, "position")) return parseWhole(value, v) && v >= 0 && v <= 8;
    if (sameFolded(key, "visible")) return parseWhole(value, v) && (v == 0 || v == 1);
    const Fields f(value);
    const bool oneOrTwo = f.count == 1 || f.count == 2;
    bool ok = oneOrTwo;
    for (int i = 0; i < f.count && ok; ++i)
        ok = sameFolded(key, "size_mm") ? parseWhole(f.at[i], v) && v > 0 : fractionOfScreen(f.at[i]);
    return ok;
}

// Keep in step with usableValue: a key added to the list in checkRecord without its own words here
// would be described as a window position.
const char* whatItCannot(Slice key) {
    if (sameFolded(key, "position")) return " is not a whole number from 0 to 8; the simulator cannot place the window by it";
    if (sameFolded(key, "visible")) return " is not 0 or 1; the simulator cannot tell whether the window opens with the panel";
    if (sameFolded(key, "size_mm"))
        return " is not one or two whole numbers above zero; the simulator cannot size the window's gauges by it";
    if (sameFolded(key, "window_size"))
        return " is not one or two numbers from 0 to 1 (fractions of the screen); the simulator cannot size the window "
               "by it";
    return " is not one or two numbers from 0 to 1 (fractions of the screen); the simulator cannot place the window by it";
}

bool contains(const char* s, const char* what) { return find(Slice{s, lengthOf(s)}, what) < lengthOf(s); }

}  // namespace

// The reader's warnings come first, then each window's gauge numbers, key values and ident. Flags
// in renumber are only ever set, never cleared, so the caller starts with them clear; a null
// renumber gets the findings alone.
void checkRecord(const PanelConfig& c, const TextFacts& facts, Findings& found, bool* renumber) {
    Text t;
    for (int i = 0; i < c.warningCount; ++i) {
        // The filter matches pieces of the reader's own sentences: reword one there and it passes
        // through here, to be told a second time.
        const ConfigWarning& w = c.warnings[i];
        // Said here in words of their own, with their fix.
        if (contains(w.text, " follows a gap in the gauge numbers") || contains(w.text, "size_mm '") ||
            contains(w.text, "] appears again") || contains(w.text, "] is not read: the windows stop"))
            continue;
        const char* what = w.text;
        const size_t colon = find(Slice{w.text, lengthOf(w.text)}, ": ");
        // Cuts what stands before the first colon and space, as the finding carries its own line:
        // "panel.cfg:12: words" becomes "words". A warning without one is kept whole.
        if (colon < lengthOf(w.text)) what += colon + 2;
        t.clear();
        found.add(w.line, FindingKind::Fault, t.str(what));
    }
    if (c.warningsLeftOut) {
        t.clear();
        // The unlisted warnings have no line here, so they are put at the last listed one; this
        // counts on at least one being listed whenever some are left out.
        found.add(c.warnings[c.warningCount - 1].line, FindingKind::Fault,
                  t.str("and ").dec(c.warningsLeftOut).str(" more lines the reader stopped listing"));
    }
    const char* keys[] = {"position", "visible", "size_mm", "window_size", "window_pos"};
    for (int i = 0; i < c.windowCount; ++i) {
        const PanelWindowConfig& w = c.windows[i];
        for (int k = 0; k < w.gaugeCount; ++k) {
            const GaugeLine& g = w.gauges[k];
            if (!g.afterGap) continue;
            // With windowGapAt 3 and renumbering not safe, window 2 can still be mended but window
            // 3 cannot: the mend then starts from the decoded text, where the windows' numbers
            // have not been closed up.
            const bool reachable = facts.windowGapAt < 0 || facts.renumberSafe || w.number < facts.windowGapAt;
            // Gauges numbered 00, 01 and 03 give 02 at the third; a window whose first gauge is
            // not 00 gives 00.
            const int expected = k == 0 ? 0 : w.gauges[k - 1].number + 1;
            t.clear();
            t.str(g.key.p, g.key.n).str(" follows a gap in the window's gauge numbers (none is numbered ").twoDigits(expected)
                .str("); the simulator reads no gauge of the window from here on");
            if (reachable)
                t.str("; --fix: the window's gauges are renumbered, as edit --renumber does");
            else
                t.str("; no fix while the window's own number cannot be mended");
            // The kind and the flag go together: a gap is Fixable only where the window may be
            // flagged, so no fix is promised that mendFromCheck would not be asked to make.
            found.add(g.line, reachable ? FindingKind::Fixable : FindingKind::Fault, t);
            if (reachable && renumber && w.number < PanelConfig::kMaxWindows) renumber[w.number] = true;
            // One finding a window is enough, as a single renumbering closes its later gaps too.
            break;
        }
        for (int k = 0; k < w.keyCount; ++k) {
            const KeyValue& kv = w.keys[k];
            bool listed = false;
            for (const char* key : keys) listed = listed || sameFolded(kv.key, key);
            if (listed && !usableValue(kv.key, kv.value)) {
                t.clear();
                found.add(kv.line, FindingKind::Fault,
                          t.str(kv.key.p, kv.key.n).ch('=').str(kv.value.p, kv.value.n).str(whatItCannot(kv.key)));
            }
            // An empty ident names no window, so two blank ones are not a clash.
            if (!sameFolded(kv.key, "ident") || kv.value.empty()) continue;
            // Only earlier windows are compared, so a pair is reported once, on the later line.
            // Three windows sharing an ident give three findings: one at the second and two at the
            // third.
            for (int o = 0; o < i; ++o)
                for (int m = 0; m < c.windows[o].keyCount; ++m) {
                    const KeyValue& other = c.windows[o].keys[m];
                    if (!sameFolded(other.key, "ident") || !sameFolded(other.value, kv.value)) continue;
                    t.clear();
                    found.add(kv.line, FindingKind::Fault,
                              t.str("ident=").str(kv.value.p, kv.value.n).str(" is also the ident of the window on line ")
                                  .dec(c.windows[o].line).str("; the simulator reaches only one of the two by it"));
                }
        }
    }
}

}  // namespace panel
