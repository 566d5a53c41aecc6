/*
 * Turns configuration text into classified lines, numbers and comma-separated fields without
 * copying any of it. Each call of next cuts one line at its LF, trims it and stores byte offsets
 * into the caller's text, which must therefore outlive the reader. The current section carries
 * over from call to call, so lines must be taken in order from the start.
 */
#include "panel/config/config_lines.h"

namespace panel {

bool parseWhole(Slice s, int32_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.n && (s.p[i] == '-' || s.p[i] == '+')) negative = s.p[i++] == '-';
    if (i == s.n) return false;
    int64_t v = 0;
    for (; i < s.n; ++i) {
        if (s.p[i] < '0' || s.p[i] > '9') return false;
        v = v * 10 + (s.p[i] - '0');
        // Tested at each digit, so v cannot overflow 64 bits however long the input. The limit
        // applies before the sign, so -2147483648 is refused though it would fit.
        if (v > 0x7FFFFFFF) return false;
    }
    out = int32_t(negative ? -v : v);
    return true;
}

int numberedName(Slice s, const char* name) {
    size_t n = 0;
    while (name[n]) ++n;
    if (s.n <= n || !sameFolded(Slice{s.p, n}, Slice{name, n})) return -1;
    int32_t v = 0;
    // parseWhole alone would accept a sign, so "gauge+7" has to be turned away here.
    for (size_t i = n; i < s.n; ++i)
        if (s.p[i] < '0' || s.p[i] > '9') return -1;
    if (s.n - n > 6 || !parseWhole(Slice{s.p + n, s.n - n}, v)) return -1;
    return int(v);
}

// An empty value still gives one empty field, and "1,,2" gives three. Past the eighth field the
// rest is dropped from at, but stays reachable through from(7, whole).
Fields::Fields(Slice s) {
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

bool ConfigLines::next(ConfigLine& l) {
    if (at_ >= length_) return false;
    l = ConfigLine{};
    l.number = ++number_;
    l.start = at_;
    size_t lf = at_;
    while (lf < length_ && text_[lf] != '\n') ++lf;
    l.textEnd = lf;
    l.end = lf;
    if (lf < length_) {
        if (lf > at_ && text_[lf - 1] == '\r') l.textEnd = lf - 1;
        l.end = lf + 1;
    }
    at_ = l.end;

    // Trimmed up to the LF: a CR there goes with the blanks.
    const Slice s = trim(Slice{text_ + l.start, lf - l.start});
    auto span = [&](Slice piece) { return Span{size_t(piece.p - text_), size_t(piece.p - text_) + piece.n}; };
    l.text = span(s);
    if (s.empty()) {
        l.kind = ConfigLine::Kind::Blank;
    } else if (s.p[0] == ';' || (s.n >= 2 && s.p[0] == '/' && s.p[1] == '/')) {
        l.kind = ConfigLine::Kind::Comment;
    } else if (s.p[0] == '[') {
        l.kind = ConfigLine::Kind::Section;
        const size_t close = find(s, "]");
        l.closed = close < s.n;
        // The minus one discounts the '[': in "[Window01]" close is 9, leaving the 8 characters of
        // the name.
        l.name = span(trim(Slice{s.p + 1, (l.closed ? close : s.n) - 1}));
        const Slice name = slice(l.name);
        l.window = numberedName(name, "window");
        section_ = sameFolded(name, "Window Titles") ? ConfigLine::Section::Titles
                   : sameFolded(name, "fltsim")      ? ConfigLine::Section::Fltsim
                   : l.window >= 0                   ? ConfigLine::Section::Window
                                                     : ConfigLine::Section::Other;
    } else if (const size_t eq = find(s, "="); eq < s.n) {
        l.kind = ConfigLine::Kind::KeyValue;
        l.key = span(trim(Slice{s.p, eq}));
        const Slice value{s.p + eq + 1, s.n - eq - 1};
        const size_t comment = find(value, "//");
        // With no "//" found, comment equals value.n and the whole value is kept.
        l.value = span(trim(Slice{value.p, comment}));
        if (comment < value.n) l.comment = span(Slice{value.p + comment, value.n - comment});
        if (section_ == ConfigLine::Section::Titles) l.window = numberedName(slice(l.key), "window");
    } else {
        l.kind = ConfigLine::Kind::Other;
    }
    // Set after the branches, so a section line belongs to the section it opens.
    l.section = section_;
    return true;
}

}  // namespace panel
