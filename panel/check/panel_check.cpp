/*
 * Turns the raw text of a panel.cfg into text with closed-up window numbers, and collects findings
 * about what stood in the way. The steps share one TextFacts: decoding sets the encoding and
 * whether every character survived, and renumbering fills the sections, the titles and
 * renumberSafe. addTitles reads those facts, so it must come after renumberWindows and be given
 * the text whose numbers they describe. Each text step writes into a buffer of the caller's and
 * returns the length used. withoutFixesUnlessWhole rewrites findings already in the list, so it
 * has no effect on those added after it.
 */
#include "panel/check/panel_check.h"

#include "panel/basics/code_page.h"

#include "panel/config/panel_alias.h"
#include "panel/basics/little_endian.h"

namespace panel {

// Keeps the first kMax findings in the order they arrive; later ones only raise leftOut, so a long
// list loses its tail and not its start.
void Findings::add(int line, FindingKind kind, const Text& t, size_t sameUpTo) {
    if (count == kMax) {
        ++leftOut;
        return;
    }
    Finding& f = at[count++];
    f.line = line;
    f.kind = kind;
    copyText(f.text, sizeof f.text, t.c_str());
    // A shared length that reaches the end of the stored text leaves nothing particular to the
    // line, so it becomes 0, the value for no such split.
    f.sameUpTo = sameUpTo < lengthOf(f.text) ? sameUpTo : 0;
}

// An insertion sort. The comparison must stay strict: with >= two findings of one line would
// change places.
void Findings::sortByLine() {
    for (int i = 1; i < count; ++i)
        for (int k = i; k > 0 && at[k - 1].line > at[k].line; --k) {
            const Finding t = at[k];
            at[k] = at[k - 1];
            at[k - 1] = t;
        }
}

// Counts only the findings kept in the array, not those in leftOut.
int Findings::counted(FindingKind kind) const {
    int n = 0;
    for (int i = 0; i < count; ++i) n += at[i].kind == kind;
    return n;
}

// The new number is how many distinct section numbers are smaller: with 00, 02 and 05, 02 becomes
// 1 and 05 becomes 2. Repeated sections are skipped, or they would push later windows up. The
// answer is right only once all sections are collected with `first` set.
int TextFacts::newNumber(int old) const {
    int rank = 0;
    for (int i = 0; i < sectionCount; ++i)
        if (sections[i].first && sections[i].number < old) ++rank;
    return rank;
}

namespace {

// The digits of a numbered name ("Window07" from its 7th byte) written as `number`: two digits, or
// one where the file wrote one.
void putNumber(Text& t, size_t oldDigits, int number) {
    // A new number is never above the old one, so Window5 can become Window3 in one digit, while
    // Window05 becomes Window03. Either way the name does not get longer.
    if (oldDigits == 1 && number < 10)
        t.dec(number);
    else
        t.twoDigits(number);
}

}  // namespace

size_t decodePanelText(const char* text, size_t length, char* out, TextFacts& facts, Findings& found) {
    // The marks are compared as unsigned bytes; where char is signed, 0xEF read as a char would be
    // negative and never match.
    const auto* b = reinterpret_cast<const uint8_t*>(text);
    Text t;
    if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        facts.encoding = TextFacts::Encoding::Utf8Mark;
        found.add(1, FindingKind::Fixable,
                  t.str("the file starts with a UTF-8 byte order mark; the simulator reads its three bytes as part of "
                        "line 1, which then means nothing to it; --fix: the three bytes go"));
        for (size_t i = 3; i < length; ++i) out[i - 3] = text[i];
        return length - 3;
    }
    const bool little = length >= 2 && b[0] == 0xFF && b[1] == 0xFE, big = length >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    if (!little && !big) {
        for (size_t i = 0; i < length; ++i) out[i] = text[i];
        return length;
    }
    facts.encoding = TextFacts::Encoding::Utf16;
    size_t n = 0;
    int line = 1, badLine = 0;
    uint32_t bad = 0;
    // Starts behind the two-byte mark and takes whole pairs only. An odd last byte is left unread,
    // and decodedWhole records that below.
    for (size_t i = 2; i + 1 < length; i += 2) {
        const uint16_t c = little ? little16(b, i) : uint16_t(b[i] << 8 | b[i + 1]);
        char byte = '?';
        // to1252 must stay on the left of the &&: once badLine is set, the other order would skip
        // the conversion of every later character. Only the first failure is remembered, for the
        // finding.
        if (!to1252(c, byte) && !badLine) {
            badLine = line;
            bad = c;
        }
        // One byte goes out for each pair even when it has no equivalent, so line ends keep their
        // places and later findings still name the right line.
        out[n++] = byte;
        if (c == '\n') ++line;
    }
    facts.decodedWhole = !badLine && length % 2 == 0;
    t.str("the file is UTF-16 text, which the simulator does not read: to it the file holds no line it knows");
    if (facts.decodedWhole)
        found.add(1, FindingKind::Fixable,
                  t.str("; --fix: rewritten as Windows ANSI (code page 1252), every character kept"));
    else if (badLine)
        found.add(1, FindingKind::Fault,
                  codePoint(t.str("; no fix: line ").dec(badLine).str(" holds "), bad)
                      .str(", which code page 1252 has no byte for; save the file as ANSI in an editor and mend that "
                           "character"));
    else
        found.add(1, FindingKind::Fault, t.str("; no fix: the file ends in half a character"));
    return n;
}

void withoutFixesUnlessWhole(const TextFacts& facts, Findings& found) {
    if (facts.encoding != TextFacts::Encoding::Utf16 || facts.decodedWhole) return;
    for (int i = 0; i < found.count; ++i) {
        Finding& f = found.at[i];
        if (f.kind != FindingKind::Fixable) continue;
        Text t;
        // Cuts the text at the "; --fix: " marker and puts the reason in its place, so a Fixable
        // finding must carry exactly that marker. The new words are built in a separate Text
        // because f.text is both source and target.
        t.str(f.text, find(Slice{f.text, lengthOf(f.text)}, "; --fix: "))
            .str("; no fix while the file is UTF-16 text that code page 1252 cannot hold");
        copyText(f.text, sizeof f.text, t.c_str());
        f.kind = FindingKind::Fault;
    }
}

// Goes through the text twice: first to collect sections and titles, then, with the new numbers
// known, to copy it. The copy is closed up even when renumberSafe is false; that flag only decides
// whether the finding offers the fix.
size_t renumberWindows(const char* text, size_t length, char* out, TextFacts& facts, Findings& found) {
    using Section = ConfigLine::Section;
    ConfigLines lines(text, length);
    for (ConfigLine l; lines.next(l);) {
        if (l.kind == ConfigLine::Kind::Section) {
            const int number = l.window;
            if (l.section == Section::Titles && !facts.titlesLine) facts.titlesLine = l.number;
            if (l.section == Section::Window && facts.sectionCount < TextFacts::kMaxSections) {
                SectionFacts& s = facts.sections[facts.sectionCount++];
                s.line = l.number;
                s.number = number;
                // Compares with the earlier sections only, so the first of several equal numbers
                // keeps `first` and the later ones lose it.
                for (int i = 0; i + 1 < facts.sectionCount; ++i) s.first = s.first && facts.sections[i].number != number;
            }
        } else if (l.kind == ConfigLine::Kind::KeyValue) {
            if (l.section == Section::Titles && l.window >= 0 && facts.titleCount < TextFacts::kMaxTitles)
                facts.titles[facts.titleCount++] = {l.number, l.window, false};
        }
    }
    facts.aliasLine = aliasLine(text, length, facts.alias);
    // The numbers closed up: each window's rank among the distinct numbers.
    int missing = -1, orphanLine = 0;
    // Needs the complete section list, since each rank depends on all the others. With 00, 02 and
    // 03 the ranks are 0, 1 and 2; the smallest rank that differs from its number is 1, which is
    // also the first number absent from the file.
    for (int i = 0; i < facts.sectionCount; ++i) {
        SectionFacts& s = facts.sections[i];
        s.renumbered = facts.newNumber(s.number);
        if (s.renumbered != s.number && (missing < 0 || s.renumbered < missing)) missing = s.renumbered;
        for (int k = 0; k < facts.titleCount; ++k)
            if (facts.titles[k].number == s.number) s.titled = facts.titles[k].hasSection = true;
    }
    // A title without a section blocks the fix. With sections 00 and 02 and a stray title
    // Window01, moving 02 to 01 would put that window under the stray title.
    for (int k = 0; k < facts.titleCount && !orphanLine; ++k)
        if (!facts.titles[k].hasSection) orphanLine = facts.titles[k].line;
    facts.windowGapAt = missing;
    facts.renumberSafe = missing >= 0 && !orphanLine;

    Text t;
    for (int i = 0; i < facts.sectionCount; ++i) {
        const SectionFacts& s = facts.sections[i];
        t.clear();
        if (!s.first) {
            int firstLine = 0;
            for (int k = 0; k < i && !firstLine; ++k)
                if (facts.sections[k].number == s.number) firstLine = facts.sections[k].line;
            found.add(s.line, FindingKind::Fault,
                      t.str("[Window").twoDigits(s.number).str("] is given again (first on line ").dec(firstLine)
                          .str("); the simulator reads the first one and none of this one's lines"));
            continue;
        }
        // Ranks of first sections are distinct, so at most one section matches and the gap is
        // reported once. Without a gap `missing` is -1, which no rank equals.
        if (s.renumbered == missing) {
            t.str("[Window").twoDigits(s.number).str("] follows a gap in the window numbers (none is numbered ")
                .twoDigits(missing).str("); the simulator reads no window from here on");
            if (facts.renumberSafe) {
                t.str("; --fix: the sections and titles from here on are renumbered (");
                bool first = true;
                for (int k = 0; k < facts.sectionCount; ++k) {
                    const SectionFacts& o = facts.sections[k];
                    if (!o.first || o.renumbered == o.number) continue;
                    t.str(first ? "" : ", ").twoDigits(o.number).str(" becomes ").twoDigits(o.renumbered);
                    first = false;
                }
                t.ch(')');
            } else {
                t.str("; no fix while a title line names a window without a section (line ").dec(orphanLine).ch(')');
            }
            found.add(s.line, facts.renumberSafe ? FindingKind::Fixable : FindingKind::Fault, t);
            // The same section may also lack a title, so the Text is emptied for a second finding.
            t.clear();
        }
        if (!s.titled) {
            // The promised line must carry the number addTitles will write, so both choose by
            // renumberSafe.
            const int becomes = facts.renumberSafe ? s.renumbered : s.number;
            found.add(s.line, FindingKind::Fixable,
                      t.str("[Window").twoDigits(s.number).str("] has no title line in [Window Titles]; the "
                                                               "simulator names its windows by those lines and has "
                                                               "none for this one; --fix: the line Window")
                          .twoDigits(becomes).str("=Window ").twoDigits(becomes).str(" is added"));
        }
    }
    for (int k = 0; k < facts.titleCount; ++k) {
        const TitleFacts& title = facts.titles[k];
        if (title.hasSection) continue;
        t.clear();
        found.add(title.line, FindingKind::Fault,
                  t.str("the title Window").twoDigits(title.number).str(" names a window with no [Window")
                      .twoDigits(title.number).str("] section; the simulator has no window to open by it"));
    }

    // The text with the new numbers; a number never grows, so the text never does.
    size_t n = 0;
    ConfigLines again(text, length);
    for (ConfigLine l; again.next(l);) {
        size_t from = 0, to = 0;  // the digits to write anew
        int number = -1;
        if (l.kind == ConfigLine::Kind::Section) {
            number = l.window;
            // Skips the six letters of "Window", leaving from..to on the digits alone; the same
            // holds for the title keys below.
            from = l.name.from + 6;
            to = l.name.to;
        } else if (l.kind == ConfigLine::Kind::KeyValue && l.section == Section::Titles) {
            number = l.window;
            from = l.key.from + 6;
            to = l.key.to;
        }
        bool known = false;
        for (int i = 0; i < facts.sectionCount && number >= 0; ++i) known = known || facts.sections[i].number == number;
        // Lines without a window number, titles without a collected section and numbers that stay
        // put are copied unchanged. A repeated section gets the same new number as its first.
        if (!known || facts.newNumber(number) == number) {
            for (size_t i = l.start; i < l.end; ++i) out[n++] = text[i];
            continue;
        }
        for (size_t i = l.start; i < from; ++i) out[n++] = text[i];
        t.clear();
        putNumber(t, to - from, facts.newNumber(number));
        for (size_t i = 0; i < t.size(); ++i) out[n++] = t.c_str()[i];
        for (size_t i = to; i < l.end; ++i) out[n++] = text[i];
    }
    return n;
}

// A title line such as "Window07=Window 07" with CR LF takes 20 bytes, so 40 a section is ample.
// The two extra lines and the 32 bytes cover a new header, its blank line and an ending added to
// the last line.
size_t titleRoom(const TextFacts& facts) { return size_t(facts.sectionCount + 2) * 40 + 32; }

// Finds the place in one pass and copies in a second. Lines added here get origin 0, so outOrigin
// needs room for the input's lines plus up to sectionCount + 2 more.
size_t addTitles(const char* text, size_t length, const int32_t* origin, const TextFacts& facts, char* out,
                 int32_t* outOrigin, size_t& outLines) {
    // Where they go: after the first [Window Titles]' last line that says something, or before the first section.
    int after = 0, before = 0, firstSection = 0;
    const char* ending = "\r\n";
    bool endingFound = false, inTitles = false;
    ConfigLines lines(text, length);
    for (ConfigLine l; lines.next(l);) {
        if (!endingFound && l.endingLength()) {
            ending = l.endingLength() == 2 ? "\r\n" : "\n";
            endingFound = true;
        }
        if (l.kind == ConfigLine::Kind::Section) {
            if (!firstSection) firstSection = l.number;
            const bool titles = l.section == ConfigLine::Section::Titles;
            if (titles && !after) after = l.number;
            // True only at the first [Window Titles], whose own number was just stored in `after`;
            // a second such section leaves the place alone.
            inTitles = titles && after == l.number;
        } else if (inTitles && l.kind != ConfigLine::Kind::Blank && l.kind != ConfigLine::Kind::Comment) {
            after = l.number;
        }
    }
    if (!after) before = firstSection;
    size_t n = 0, count = 0;
    auto put = [&](const char* s, size_t k) {
        for (size_t i = 0; i < k; ++i) out[n++] = s[i];
    };
    auto emitTitles = [&](bool withSection) {
        if (withSection) {
            put("[Window Titles]", 15);
            put(ending, lengthOf(ending));
            outOrigin[count++] = 0;
        }
        // Going by number rather than by section writes the titles in ascending order, whatever
        // the order of the sections in the file.
        for (int number = 0; number < 100; ++number) {
            bool wanted = false;
            for (int i = 0; i < facts.sectionCount && !wanted; ++i) {
                const SectionFacts& s = facts.sections[i];
                wanted = s.first && !s.titled && (facts.renumberSafe ? s.renumbered : s.number) == number;
            }
            if (!wanted) continue;
            Text t;
            t.str("Window").twoDigits(number).str("=Window ").twoDigits(number).str(ending);
            put(t.c_str(), t.size());
            outOrigin[count++] = 0;
        }
        if (withSection) {
            put(ending, lengthOf(ending));
            outOrigin[count++] = 0;
        }
    };
    ConfigLines again(text, length);
    int32_t index = 0;
    for (ConfigLine l; again.next(l);) {
        if (l.number == before) emitTitles(true);
        put(text + l.start, l.end - l.start);
        // `index` counts input lines only, so lines inserted earlier do not shift the origin of
        // those that follow.
        outOrigin[count++] = origin ? origin[index] : index + 1;
        ++index;
        if (l.number == after) {
            // A last line without an ending gets one first, or the first new title would run on
            // from it. It completes that same line, so no origin entry is added.
            if (!l.endingLength()) put(ending, lengthOf(ending));
            emitTitles(false);
        }
    }
    outLines = count;
    return n;
}

// Makes `a` the longer name, skips the common start, passes over one differing letter and requires
// the rest to match. "altimeter" and "altmeter" part after "alt"; skipping the "i" leaves "meter"
// in both. Two swapped letters count as two changes, so "gyro" and "gyor" fail.
bool oneLetterOff(const char* a, const char* b) {
    size_t n = lengthOf(a), m = lengthOf(b);
    if (n < m) {
        const char* t = a;
        a = b;
        b = t;
        const size_t k = n;
        n = m;
        m = k;
    }
    if (n - m > 1) return false;
    size_t i = 0;
    while (i < m && foldCase(a[i]) == foldCase(b[i])) ++i;
    if (i == m) return true;  // alike but for case, or one added at the end
    // With equal lengths a letter was changed and is skipped in both names; otherwise the longer
    // one has a letter extra and only it skips.
    const size_t skipA = 1, skipB = n == m ? 1 : 0;
    for (size_t k = 0; i + skipB + k < m || i + skipA + k < n; ++k)
        if (i + skipA + k >= n || i + skipB + k >= m || foldCase(a[i + skipA + k]) != foldCase(b[i + skipB + k]))
            return false;
    return true;
}

}  // namespace panel
