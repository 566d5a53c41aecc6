// A fixed-capacity line of text, for the report lines that both hosts print.
// Both hosts format through it, so their answers compare by plain diff; the
// Windows host has no C runtime, hence no printf and no heap here. Beside it
// the text helpers everything uses, one copy each: C strings compared,
// copied and folded, a path's name and end, numbers read, and a Slice of a
// text (panel.cfg's lines are read as slices) compared, trimmed and searched.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel {

// The sizes of the text fields of both hosts' records, named once.
constexpr size_t kMaxPathChars = 260;       // a path or a file name as Windows holds one (MAX_PATH)
constexpr size_t kJoinedPathChars = 520;    // a folder and a name joined, before a host finds it too long
constexpr size_t kSuffixedPathChars = 600;  // a joined path with a backup's or a temporary file's ending
constexpr size_t kGaugeNameChars = 128;     // a gauge's name as its header holds it
constexpr size_t kSentenceChars = 300;      // one sentence of why a thing was not found
constexpr size_t kReferenceChars = 300;     // a gauge line's reference, FILE!GAUGE

class Text {
public:
    static constexpr size_t kCapacity = 1000;

    Text() { buf_[0] = 0; }
    const char* c_str() const { return buf_; }
    size_t size() const { return n_; }
    void clear() {
        n_ = 0;
        buf_[0] = 0;
    }

    Text& ch(char c) {
        if (n_ < kCapacity) buf_[n_++] = c;
        buf_[n_] = 0;
        return *this;
    }
    Text& str(const char* s) {
        while (s && *s) ch(*s++);
        return *this;
    }
    Text& str(const char* s, size_t length) {
        for (size_t i = 0; i < length; ++i) ch(s[i]);
        return *this;
    }
    // "0x" and upper-case digits, as the bench has always printed addresses.
    Text& hex(uint64_t v) {
        str("0x");
        return digits(v, 16);
    }
    Text& dec(int64_t v) {
        if (v < 0) {
            ch('-');
            return digits(uint64_t(0) - uint64_t(v), 10);
        }
        return digits(uint64_t(v), 10);
    }
    Text& udec(uint64_t v) { return digits(v, 10); }
    // A window's number as the file writes it: two digits at least ("07").
    Text& twoDigits(int v) {
        if (v >= 0 && v < 10) ch('0');
        return dec(v);
    }
    // A float64 result: its value when it is a whole number, and always its bits.
    Text& number(double v) {
        uint64_t bits = 0;
        __builtin_memcpy(&bits, &v, sizeof bits);
        if (v == v && v > -9007199254740992.0 && v < 9007199254740992.0 && double(int64_t(v)) == v)
            dec(int64_t(v));
        else
            str("not a whole number");
        return str(" (bits ").hex(bits).ch(')');
    }

private:
    Text& digits(uint64_t v, unsigned base) {
        char tmp[24];
        int k = 0;
        do {
            const unsigned d = unsigned(v % base);
            tmp[k++] = char(d < 10 ? '0' + d : 'A' + d - 10);
            v /= base;
        } while (v);
        while (k) ch(tmp[--k]);
        return *this;
    }

    char buf_[kCapacity + 1];
    size_t n_ = 0;
};

// The small text helpers of both hosts, one copy each, destination first
// wherever there is one.

inline size_t lengthOf(const char* s) {
    size_t n = 0;
    while (s && s[n]) ++n;
    return n;
}

inline bool sameText(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// As much of `from` as fits, always terminated.
inline void copyText(char* to, size_t capacity, const char* from) {
    if (!capacity) return;
    size_t i = 0;
    for (; from[i] && i + 1 < capacity; ++i) to[i] = from[i];
    to[i] = 0;
}

// Names of files and keys match without regard to ASCII case, as Windows'
// file system and the simulator's reader do.
constexpr char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool endsWithFolded(const char* s, const char* tail) {
    const size_t n = lengthOf(s), m = lengthOf(tail);
    if (n < m) return false;
    for (size_t i = 0; i < m; ++i)
        if (foldCase(s[n - m + i]) != foldCase(tail[i])) return false;
    return true;
}

// Folded-case order of file names; names alike but for case (two files where
// the host's file system tells case apart) in byte order, so that the order
// never depends on how a folder is listed.
inline bool beforeFolded(const char* a, const char* b) {
    const char *x = a, *y = b;
    for (; *x && foldCase(*x) == foldCase(*y); ++x, ++y) {
    }
    if (foldCase(*x) != foldCase(*y)) return uint8_t(foldCase(*x)) < uint8_t(foldCase(*y));
    for (; *a && *a == *b; ++a, ++b) {
    }
    return uint8_t(*a) < uint8_t(*b);
}

// A piece of a text the caller keeps (a line of panel.cfg, a value of it),
// not terminated.
struct Slice {
    const char* p = "";
    size_t n = 0;
    bool empty() const { return n == 0; }
};

inline bool sameFolded(Slice a, Slice b) {
    if (a.n != b.n) return false;
    for (size_t i = 0; i < a.n; ++i)
        if (foldCase(a.p[i]) != foldCase(b.p[i])) return false;
    return true;
}
inline bool sameFolded(Slice a, const char* b) { return sameFolded(a, Slice{b, lengthOf(b)}); }
inline bool sameFolded(const char* a, const char* b) { return sameFolded(Slice{a, lengthOf(a)}, b); }

// Blanks and tabs off both ends, CRs off the end.
inline Slice trim(Slice s) {
    while (s.n && (s.p[0] == ' ' || s.p[0] == '\t')) ++s.p, --s.n;
    while (s.n && (s.p[s.n - 1] == ' ' || s.p[s.n - 1] == '\t' || s.p[s.n - 1] == '\r')) --s.n;
    return s;
}

// Where text is found in a slice, or s.n.
inline size_t find(Slice s, const char* what) {
    const size_t m = lengthOf(what);
    for (size_t i = 0; i + m <= s.n; ++i) {
        size_t k = 0;
        while (k < m && s.p[i + k] == what[k]) ++k;
        if (k == m) return i;
    }
    return s.n;
}

// A whole number of a command line or a case file: decimal or 0x hex,
// optionally signed, within 32 bits (a token or value either way round).
inline bool parseNumber(const char* s, size_t n, int64_t& out) {
    bool negative = false;
    size_t i = 0;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        if (d >= base) return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFull) return false;
    }
    const int64_t signedV = negative ? -int64_t(v) : int64_t(v);
    if (signedV < INT32_MIN) return false;
    out = signedV;
    return true;
}
inline bool parseNumber(const char* s, int64_t& out) { return parseNumber(s, lengthOf(s), out); }

// A path's file name: answers name files so, since paths differ from host to host.
inline const char* baseNameOf(const char* path) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') b = p + 1;
    return b;
}

// A folder's path without the separators at its end, which every path
// joined to it would double; a root ("/", "C:\") keeps its own. The
// length kept of the first n characters.
inline size_t withoutEndSeparators(const char* path, size_t n) {
    while (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\') && path[n - 2] != ':') --n;
    return n;
}
inline void trimEndSeparators(char* path) { path[withoutEndSeparators(path, lengthOf(path))] = 0; }

// Lines in file order as a group of findings or warnings names them, runs
// joined: "lines 6-14, 40 (10 lines)". check, the gauges listing and the
// import's warnings all name their groups so.
inline Text& lineRuns(Text& t, const int* lines, int count) {
    t.str("lines ");
    for (int k = 0; k < count;) {
        int end = k;
        while (end + 1 < count && lines[end + 1] == lines[end] + 1) ++end;
        t.str(k ? ", " : "").dec(lines[k]);
        if (end > k) t.ch('-').dec(lines[end]);
        k = end + 1;
    }
    return t.str(" (").dec(count).str(" lines)");
}

// FNV-1a over bytes: the fingerprint of a picture's pixels in the reports.
struct Fnv1a {
    uint64_t value = 0xCBF29CE484222325ull;
    void add(uint8_t byte) {
        value ^= byte;
        value *= 0x100000001B3ull;
    }
};

}  // namespace panel
