/*
 * Turns the text of a panel.cfg into a PanelConfig in one pass over its lines followed by passes
 * over what was stored. LineReader gathers windows, keys, gauges and titles as the lines come;
 * chooseWindows then moves the windows that count to the front, so that a window's index equals
 * its number. Titles, gap marks and the sorting of warnings come after that and rely on it. Odd
 * input goes through warn and reading carries on; only a text without a [Window00] makes
 * readPanelConfig fail. The slices stored point into the caller's text.
 */
#include "panel/config/panel_config.h"

namespace panel {
namespace {

// Once the list is full, further warnings are only counted. Those left out are the ones found
// last, not the ones furthest down the file, because sorting happens at the end.
void warn(PanelConfig& c, int line, const Text& what) {
    if (c.warningCount == PanelConfig::kMaxWarnings) {
        ++c.warningsLeftOut;
        return;
    }
    ConfigWarning& w = c.warnings[c.warningCount++];
    w.line = line;
    Text t;
    t.str(c.fileName).str(", line ").dec(line).str(": ").str(what.c_str());
    size_t i = 0;
    // A sentence too long for the warning's buffer is cut, leaving room for the closing zero.
    for (; i + 1 < sizeof w.text && t.c_str()[i]; ++i) w.text[i] = t.c_str()[i];
    w.text[i] = 0;
}

// Splits the value at its commas and fills in g, whose key, value and line the caller has already
// set. An unusable line is marked skipped but stays in the window's list, so its number still
// counts as present when markGaps looks for gaps.
void readGaugeLine(PanelConfig& c, GaugeLine& g) {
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
    // Empty names are refused on either side of the '!': "!CLOCK" has no file and "FILE!" no
    // gauge, and both are skipped.
    if (g.ref.empty() || g.gauge.empty() || (bang < g.ref.n && g.file.empty()))
        return skip(why.str(g.key.p, g.key.n).str(" names no gauge; the line is skipped"));
    // X is tried first so the warning can name the number that is missing: "CLOCK" alone reports
    // X, "CLOCK, 10" reports Y.
    const bool xRead = f.count > 1 && parseWhole(f.at[1], g.x);
    if (!xRead || f.count < 3 || !parseWhole(f.at[2], g.y))
        return skip(why.str(g.key.p, g.key.n)
                        .str(" has no whole number for its ")
                        .str(xRead ? "Y" : "X")
                        .str(" place; the line is skipped"));
    g.xText = f.at[1];
    g.yText = f.at[2];
    // W and H are optional, and next moves on only past a field that was read as a number. "CLOCK,
    // 10, 20, 100, 50, more" takes next from 3 to 5, leaving "more" as the rest; in "CLOCK, 10,
    // 20, more" it stays at 3. H is tried only after a W.
    int next = 3;
    if (next < f.count && parseWhole(f.at[next], g.w)) {
        g.hasW = true;
        g.wText = f.at[next++];
        if (next < f.count && parseWhole(f.at[next], g.h)) {
            g.hasH = true;
            g.hText = f.at[next++];
        }
    }
    if ((g.hasW && g.w <= 0) || (g.hasH && g.h <= 0))
        return skip(why.str(g.key.p, g.key.n).str(" has a ").str(g.hasW && g.w <= 0 ? "width" : "height").str(" of ")
                        .dec(g.hasW && g.w <= 0 ? g.w : g.h)
                        .str(", not above zero; the line is skipped"));
    if (next < f.count) g.rest = f.from(next, g.value);
}

// The first pass: every line in turn, into the sections it belongs to.
class LineReader {
public:
    LineReader(const char* text, size_t length, PanelConfig& c) : lines_(text, length), c_(c) {}

    void read() {
        for (ConfigLine l; lines_.next(l);) {
            // The helpers append to why_, so it is emptied here to keep one line's sentence out of
            // the next line's warning.
            why_.clear();
            switch (l.kind) {
                case ConfigLine::Kind::Blank:
                case ConfigLine::Kind::Comment: break;
                case ConfigLine::Kind::Section: section(l); break;
                case ConfigLine::Kind::Other: other(l); break;
                case ConfigLine::Kind::KeyValue: keyed(l); break;
            }
        }
    }

    int foundCount() const { return foundCount_; }
    // [Window Titles]' windowNN keys, the first of each.
    void applyTitles(int windowCount) {
        // Indexing windows by the title's number works only after chooseWindows has put them in
        // order without gaps. Titles for numbers at or past windowCount are passed over.
        for (int k = 0; k < titleKeyCount_; ++k) {
            const int number = numberedName(titleKeys_[k].key, "window");
            if (number >= 0 && number < windowCount) c_.windows[number].title = titleKeys_[k].value;
        }
    }

private:
    void section(const ConfigLine& l) {
        const Slice name = lines_.slice(l.name);
        if (!l.closed) warn(c_, l.number, why_.str("the section line has no closing ']'"));
        // Leaving the previous window here is what makes the keys under an unrelated, repeated or
        // surplus section fall away: keyed returns at once while window_ is null.
        window_ = nullptr;
        if (l.section == ConfigLine::Section::Titles) {
            if (!c_.titlesLine) c_.titlesLine = l.number;
            c_.titlesLastLine = l.number;
            return;
        }
        if (l.section != ConfigLine::Section::Window) return;
        const int number = l.window;
        bool seen = false;
        for (int i = 0; i < foundCount_; ++i) seen = seen || c_.windows[i].number == number;
        if (seen) {
            warn(c_, l.number, why_.str("[").str(name.p, name.n).str("] appears again; the first one counts"));
        } else if (foundCount_ == PanelConfig::kMaxWindows) {
            warn(c_, l.number, why_.str("more windows than the host reads; [").str(name.p, name.n).str("] is left out"));
        } else {
            window_ = &c_.windows[foundCount_++];
            *window_ = PanelWindowConfig{};
            window_->number = number;
            window_->name = name;
            window_->line = window_->lastLine = l.number;
        }
    }

    void other(const ConfigLine& l) {
        // A line without '=' still moves lastLine, since it belongs to the section even though its
        // content is ignored. In sections that are not read, such lines give no warning.
        if (window_) window_->lastLine = l.number;
        if (window_ || l.section == ConfigLine::Section::Titles) {
            const Slice line = lines_.slice(l.text);
            warn(c_, l.number, why_.str("'").str(line.p, line.n).str("' has no '='; the line is ignored"));
        }
    }

    void keyed(const ConfigLine& l) {
        const Slice key = lines_.slice(l.key), value = lines_.slice(l.value);
        if (l.section == ConfigLine::Section::Titles) {
            c_.titlesLastLine = l.number;
            // Recorded before the check for repeats below, so that a second window00= line is kept
            // here as well.
            if (l.window >= 0 && c_.titleLineCount < PanelConfig::kMaxTitleLines)
                c_.titleLines[c_.titleLineCount++] = {l.number, l.window, l.key, value};
            bool seen = false;
            for (int i = 0; i < titleKeyCount_; ++i) seen = seen || sameFolded(titleKeys_[i].key, key);
            if (seen)
                warn(c_, l.number, why_.str(key.p, key.n).str(" is given again; the first one counts"));
            else if (titleKeyCount_ < PanelConfig::kMaxWindows)
                titleKeys_[titleKeyCount_++] = {l.number, key, value};
            return;
        }
        if (!window_) return;
        PanelWindowConfig& w = *window_;
        w.lastLine = l.number;
        const int gaugeNumber = numberedName(key, "gauge");
        // As with the title lines, this has to come before the check for repeats, which would
        // otherwise drop the second line of a number.
        if (gaugeNumber >= 0 && w.gaugeKeyLineCount < PanelWindowConfig::kMaxGaugeKeyLines)
            w.gaugeKeyLines[w.gaugeKeyLineCount++] = {l.number, gaugeNumber, l.key};
        // Zero can stand for "not seen before" because lines are numbered from 1. Ordinary keys
        // are compared by name without regard to case, gauge keys by their number.
        int firstLine = 0;
        for (int i = 0; i < w.keyCount && !firstLine; ++i)
            if (sameFolded(w.keys[i].key, key)) {
                firstLine = w.keys[i].line;
                // Set only once, so a key given three times keeps the line of its second
                // appearance.
                if (!w.keys[i].again) w.keys[i].again = l.number;
            }
        for (int i = 0; i < w.gaugeCount && !firstLine && gaugeNumber >= 0; ++i)
            if (w.gauges[i].number == gaugeNumber) firstLine = w.gauges[i].line;
        if (firstLine) {
            warn(c_, l.number,
                 why_.str(key.p, key.n).str(" is given again (first on line ").dec(firstLine).str("); the first one counts"));
        } else if (gaugeNumber >= 0) {
            gaugeLine(l.number, gaugeNumber, key, value, lines_.slice(l.text));
        } else {
            property(l.number, key, value);
        }
    }

    void gaugeLine(int line, int number, Slice key, Slice value, Slice written) {
        PanelWindowConfig& w = *window_;
        if (w.gaugeCount == PanelWindowConfig::kMaxGauges) {
            warn(c_, line, why_.str("more gauge lines than the host reads; this one is left out"));
            return;
        }
        // Kept in number order, whatever the order of the lines.
        int i = w.gaugeCount++;
        // Larger numbers move up one place to make room: with gauges 00 and 02 stored, gauge 01
        // pushes 02 to index 2 and lands at index 1. No two numbers are equal here, since keyed
        // has already turned repeats away.
        while (i > 0 && w.gauges[i - 1].number > number) {
            w.gauges[i] = w.gauges[i - 1];
            --i;
        }
        GaugeLine& g = w.gauges[i];
        // The slot holds either the copy just moved up or data from an earlier reading, and
        // readGaugeLine sets only the fields it finds, so the old values must go first.
        g = GaugeLine{};
        g.line = line;
        g.number = number;
        g.key = key;
        g.value = value;
        g.written = written;
        readGaugeLine(c_, g);
    }

    void property(int line, Slice key, Slice value) {
        PanelWindowConfig& w = *window_;
        // A key past kMaxKeys is not listed, but file and size_mm below still take effect.
        if (w.keyCount < PanelWindowConfig::kMaxKeys) w.keys[w.keyCount++] = {line, key, value};
        if (sameFolded(key, "file")) {
            w.file = value;
        } else if (sameFolded(key, "size_mm")) {
            const Fields f(value);
            // The height counts only with a valid width: "300" gives a width alone, and "300, 0"
            // does too, without a warning.
            w.hasSize = parseWhole(f.at[0], w.sizeW) && w.sizeW > 0;
            w.hasSizeHeight = w.hasSize && f.count > 1 && parseWhole(f.at[1], w.sizeH) && w.sizeH > 0;
            if (!w.hasSize)
                warn(c_, line, why_.str("size_mm '").str(value.p, value.n).str(
                                   "' is not a width above zero; the units are the background's pixels"));
        }
    }

    ConfigLines lines_;
    PanelConfig& c_;
    int foundCount_ = 0;  // every window section as found, before the panel's windows are chosen
    PanelWindowConfig* window_ = nullptr;  // the window section the lines are in, when the panel reads it
    KeyValue titleKeys_[PanelConfig::kMaxWindows];
    int titleKeyCount_ = 0;
    Text why_;
};

// The panel's windows: 00 upward until the first missing number; the count.
int chooseWindows(PanelConfig& c, int foundCount) {
    // Everything before count is already in its final place, and count equals number at the top of
    // each round. Sections found as 01, 00, 03 are swapped into 00, 01, 03; the search for 02 then
    // fails, count is 2, and 03 is warned about as unread.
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
    Text why;
    for (int i = count; i < foundCount; ++i) {
        why.clear();
        why.str("[Window").twoDigits(found[i].number);
        why.str("] is not read: the windows stop at the first missing number, ").twoDigits(count);
        warn(c, found[i].line, why);
    }
    return count;
}

// Needs the gauges in number order, as gaugeLine keeps them. Only the first gap in a window is
// warned about, but every gauge from there on is marked: with 00, 01, 03, 05 the warning falls on
// 03, and both 03 and 05 get afterGap.
void markGaps(PanelConfig& c) {
    Text why;
    for (int i = 0; i < c.windowCount; ++i) {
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
}

// Warnings in file order, whenever they were found.
void sortWarnings(PanelConfig& c) {
    // An insertion sort that moves a warning only past a strictly larger line number, so warnings
    // about the same line keep the order they were found in.
    for (int i = 1; i < c.warningCount; ++i)
        for (int k = i; k > 0 && c.warnings[k - 1].line > c.warnings[k].line; --k) {
            const ConfigWarning t = c.warnings[k];
            c.warnings[k] = c.warnings[k - 1];
            c.warnings[k - 1] = t;
        }
}

}  // namespace

// Does not look for a [Window00] itself; readPanelConfig asks only once it knows that no window
// was chosen.
int virtualCockpitLine(const char* text, size_t length) {
    ConfigLines lines(text, length);
    for (ConfigLine l; lines.next(l);)
        if (l.kind == ConfigLine::Kind::Section && numberedName(lines.slice(l.name), "vcockpit") >= 0) return l.number;
    return 0;
}

// Appends to t, which should already hold the file's name, as the sentence opens with a colon.
Text& vcOnly(Text& t, int line) {
    return t.str(": is a virtual cockpit only (a [VCockpitNN] section on line ").dec(line).str(
        " and no [Window00]): the simulator shows its gauges in the 3D cockpit, and there is no 2D window to show or "
        "edit");
}

bool readPanelConfig(const char* text, size_t length, const char* fileName, PanelConfig& c, Text& error) {
    // A configuration read again starts afresh (its windows are reset as found).
    c.windowCount = c.warningCount = c.warningsLeftOut = 0;
    c.titleLineCount = c.titlesLine = c.titlesLastLine = 0;
    for (Slice& t : c.titles) t = Slice{};
    size_t nameLength = 0;
    for (; fileName[nameLength] && nameLength + 1 < sizeof c.fileName; ++nameLength)
        c.fileName[nameLength] = fileName[nameLength];
    c.fileName[nameLength] = 0;

    LineReader lines(text, length, c);
    lines.read();
    const int count = chooseWindows(c, lines.foundCount());
    c.windowCount = count;
    // Editors of today may save with a byte order mark or as UTF-16; the
    // simulator reads neither as the text it means.
    const bool utf8Mark = length >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF;
    // The two byte orders of UTF-16, told by the first two bytes; the length is tested first so
    // that a shorter text is not read past its end.
    const bool utf16 = length >= 2 && ((uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) ||
                                       (uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF));
    // Failing here skips the later passes, so the warnings gathered so far stay in the order they
    // were found and windowCount is 0.
    if (!count) {
        error.str(c.fileName);
        if (utf16)
            error.str(": is UTF-16 text, which the simulator cannot read, so it finds no [Window00] section; save the file "
                      "as ANSI");
        else if (utf8Mark)
            error.str(": starts with a UTF-8 byte order mark, which the simulator reads as part of the first line, so it "
                      "finds no [Window00] section; save the file as ANSI");
        else if (const int vc = virtualCockpitLine(text, length))
            vcOnly(error, vc);
        else
            error.str(": has no [Window00] section, so it describes no panel");
        return false;
    }
    if (utf8Mark) {
        Text why;
        warn(c, 1, why.str("the file starts with a UTF-8 byte order mark, which the simulator reads as part of "
                           "the first line; save the file as ANSI"));
    }
    lines.applyTitles(count);
    markGaps(c);
    sortWarnings(c);
    return true;
}

}  // namespace panel
