// What the check command finds in a panel.cfg from its text alone, alike in
// both hosts: the file's encoding, the windows' numbering, titles and keys,
// the gauge lines as the reader reads them. What needs the disk (gauges,
// backgrounds, an alias's file) is check_command.h's.
//
// The findings are the faults the simulator is silent about: it reads the
// file as ANSI text, its windows 00 upward to the first missing number, a
// window's gauges 00 upward the same way, and it does not say so when it
// stops. Each finding names its line; the safe ones carry the fix that
// --fix makes, and none of those fixes guesses: a byte order mark, UTF-16
// text, a gap in the numbers, a missing title line.
//
// The text is read in three steps, each keeping the lines where they were, so
// a finding's line is the file's line whatever step found it:
//   1. decoded: a UTF-8 mark dropped, UTF-16 written as code page 1252;
//   2. renumbered: the window sections and their titles 00 upward, so the
//      reader sees every window and not only those before a gap;
//   3. read by the reader (panel_config.h), whose warnings become findings.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/config/config_lines.h"
#include "panel/config/panel_config.h"
#include "panel/basics/text.h"

namespace panel {

enum class FindingKind {
    Fault,    // the simulator does something the builder did not mean
    Fixable,  // such a fault, which --fix mends
    Note,     // worth knowing, not known to be a fault: it does not change the status
};

struct Finding {
    int line = 0;
    FindingKind kind = FindingKind::Fault;
    char text[Text::kCapacity + 1] = {};
    // Not 0: the findings of a group need share only text[0, sameUpTo); the
    // rest is what to do about this line alone (a command naming its place),
    // which a group says for its first line.
    size_t sameUpTo = 0;
};

struct Findings {
    static constexpr int kMax = 160;
    Finding at[kMax];
    int count = 0, leftOut = 0;
    // The folders the findings name by their words ("the panel folder"),
    // said once before them with the paths: "" when none names one.
    Text folders;
    void add(int line, FindingKind kind, const Text& t, size_t sameUpTo = 0);
    void sortByLine();  // file order; findings of one line in the order found
    int counted(FindingKind kind) const;
};

// What a finding says apart from the line it is on: the text after a
// leading "gaugeNN: " or "KEY=VALUE: " (one word and ": "), or all of it.
inline const char* findingAbout(const char* text) {
    const char* p = text;
    while (*p && *p != ' ' && *p != ':') ++p;
    return p != text && p[0] == ':' && p[1] == ' ' ? p + 2 : text;
}

// A [WindowNN] section line, and its number once the gap is closed.
struct SectionFacts {
    int line = 0, number = 0, renumbered = 0;
    bool first = true;  // not a section given again
    bool titled = false;
};

// A windowNN line of [Window Titles].
struct TitleFacts {
    int line = 0, number = 0;
    bool hasSection = false;
};

struct TextFacts {
    static constexpr int kMaxSections = 64, kMaxTitles = 64;
    enum class Encoding { Ansi, Utf8Mark, Utf16 };
    Encoding encoding = Encoding::Ansi;
    bool decodedWhole = true;  // UTF-16 with every character in code page 1252 (and an even length)
    SectionFacts sections[kMaxSections];
    int sectionCount = 0;
    TitleFacts titles[kMaxTitles];
    int titleCount = 0;
    int titlesLine = 0;  // the first [Window Titles] line, 0 when there is none
    int windowGapAt = -1;  // the first window number not where it belongs (-1: no gap)
    bool renumberSafe = false;  // the gap closes without moving a title onto another window
    int aliasLine = 0;          // [fltsim]'s alias= line
    Slice alias;                // its value, in the decoded text
    int newNumber(int old) const;  // a window's number once the gap is closed
};

// Step 1: the text as the simulator would have it, in `out` (room for
// `length` bytes); its length. File findings go to `found`.
size_t decodePanelText(const char* text, size_t length, char* out, TextFacts& facts, Findings& found);

// Step 2: sections, titles and the alias, their findings, and the text
// with the windows renumbered into `out` (room for `length` bytes); its length.
size_t renumberWindows(const char* text, size_t length, char* out, TextFacts& facts, Findings& found);

// Step 3: the findings of the reader's record and warnings: window keys,
// gauge lines (their fixes are --renumber of that window, which `renumber`
// lists by window number).
void checkRecord(const PanelConfig& c, const TextFacts& facts, Findings& found, bool* renumber);

// A UTF-16 file that code page 1252 cannot hold whole (a character it has no
// byte for, half a character at its end) is not rewritten: whatever went in
// the place of what cannot be written would be a guess. Its other findings'
// fixes wait until it is saved as ANSI; they are faults meanwhile.
void withoutFixesUnlessWhole(const TextFacts& facts, Findings& found);

// The title lines --fix adds, after the last line of [Window Titles] (or in
// a new one before the first section); `origin` as the editor keeps it (null:
// the lines are the file's own). Room: `length` + titleRoom(facts).
size_t titleRoom(const TextFacts& facts);
size_t addTitles(const char* text, size_t length, const int32_t* origin, const TextFacts& facts, char* out,
                 int32_t* outOrigin, size_t& outLines);

// Whether a name is one letter off another, case aside (one changed, added or left out).
bool oneLetterOff(const char* a, const char* b);

}  // namespace panel
