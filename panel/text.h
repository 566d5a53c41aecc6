// A fixed-capacity line of text, for the report lines that both hosts print.
// Both hosts format through it, so their answers compare by plain diff; the
// Windows host has no C runtime, hence no printf and no heap here.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel {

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

inline size_t lengthOf(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

inline bool sameText(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// A path's file name: answers name files so, since paths differ from host to host.
inline const char* baseNameOf(const char* path) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') b = p + 1;
    return b;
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
