// The grammar of panel.cfg's lines, one for the reader and the editor alike:
// a line the reader takes for a key the editor must patch as that key, and a
// line the reader passes over the editor must leave alone, so both walk the
// text through these lines and never split or classify it on their own.
//
// A line ends at LF; a CR before the LF belongs to the ending, and a last
// line may have none. Lines are numbered from 1. Each is, once blanks, tabs
// and CRs are trimmed off its ends:
//   blank      nothing left
//   comment    ; or // first
//   section    [ first: the name up to ']', or to the line's end when ']' is missing
//   key=value  an '=' in it: key and value, each trimmed; a // in the value
//              ends it, after every key alike, and what follows is a comment
//   other      none of these (no '=')
// and each line is in a section: the one the last section line before it
// opened (a section line, its own), known by name when it is one the
// simulator reads: [Window Titles], [WindowNN] or [fltsim].
//
// Freestanding like the rest of panel/: positions are byte offsets into the
// text, which the caller keeps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/text.h"

namespace panel {

// A whole decimal number, optionally signed, filling the slice.
bool parseWhole(Slice s, int32_t& out);

// A name followed by decimal digits only ("gauge07"): its number, or -1.
int numberedName(Slice s, const char* name);

// The comma-separated fields of a value (a gauge line's, size_mm's), trimmed.
struct Fields {
    static constexpr int kMax = 8;
    Slice at[kMax];
    const char* start[kMax] = {};
    int count = 0;
    explicit Fields(Slice s);
    // Everything from field i to the end of the value.
    Slice from(int i, Slice whole) const { return trim(Slice{start[i], size_t(whole.p + whole.n - start[i])}); }
};

// Bytes [from, to) of the text.
struct Span {
    size_t from = 0, to = 0;
    size_t size() const { return to - from; }
};

// One line, split and classified.
struct ConfigLine {
    enum class Kind { Blank, Comment, Section, KeyValue, Other };
    enum class Section { None, Titles, Window, Fltsim, Other };  // None: before any section line
    int number = 0;                          // from 1
    size_t start = 0, textEnd = 0, end = 0;  // [start, textEnd) its text, [textEnd, end) its CR LF, LF or nothing
    Kind kind = Kind::Blank;
    Span text;           // trimmed
    Span name;           // a section's name, trimmed
    bool closed = true;  // a section line has its ']'
    Span key, value;     // a key=value line's, each trimmed; the value up to any // comment
    Span comment;        // a key=value line's // and what follows it, trimmed; empty when none
    Section section = Section::None;  // the section the line is in
    int window = -1;  // a [WindowNN] line's NN, a windowNN key's of [Window Titles]; else -1
    size_t endingLength() const { return end - textEnd; }
};

// The lines of a text in order: for (ConfigLine l; lines.next(l);) ...
class ConfigLines {
public:
    ConfigLines(const char* text, size_t length) : text_(text), length_(length) {}
    bool next(ConfigLine& line);
    Slice slice(Span s) const { return Slice{text_ + s.from, s.size()}; }

private:
    const char* text_;
    size_t length_;
    size_t at_ = 0;
    int number_ = 0;
    ConfigLine::Section section_ = ConfigLine::Section::None;
};

}  // namespace panel
