// Code page 1252, Windows' ANSI text of the West, in which a panel.cfg is
// written and read: a character to its byte, and text of the bench's command
// line (UTF-8) to those bytes. Check's decoding of a UTF-16 panel and the
// titles and values the edit and new-panel commands write take it from here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/text.h"

namespace panel {

// How a host's command line hands over text: the bench's is UTF-8, as a
// Linux terminal's is; gaugehost's (GetCommandLineA) is in the ANSI code
// page already, which Windows converted it to, so its bytes are written as
// they come (on a machine of another code page they are that page's bytes,
// as the simulator there reads the panel).
enum class ArgumentText { Ansi, Utf8 };

namespace detail {
// Code page 1252's bytes 0x80 to 0x9F, as the characters they stand for (0: none).
inline constexpr uint16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace detail

// The byte of character `c` in code page 1252; false when it has none.
inline bool to1252(uint32_t c, char& out) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = char(c);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (detail::kHigh1252[i] == c) {
            out = char(0x80 + i);
            return true;
        }
    return false;
}

// A character as U+XXXX (at least four digits).
inline Text& codePoint(Text& t, uint32_t c) {
    t.str("U+");
    const char* digits = "0123456789ABCDEF";
    int shift = 12;
    while (shift < 20 && (c >> (shift + 4))) shift += 4;
    for (; shift >= 0; shift -= 4) t.ch(digits[(c >> shift) & 15]);
    return t;
}

// UTF-8 text `in` as code page 1252's bytes in `out` (room for in.n bytes:
// no character takes more bytes there), `length` how many. False with the
// reason when the bytes are no UTF-8 or a character has no byte in 1252;
// nothing is said of text that is all ASCII, which is the same in both.
inline bool utf8To1252(Slice in, char* out, size_t& length, Text& why) {
    length = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(in.p);
    for (size_t i = 0; i < in.n;) {
        uint32_t c = b[i];
        size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (more == 4 || (more && i + more >= in.n)) return why.str("is not UTF-8 text"), false;
        c = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k <= more; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return why.str("is not UTF-8 text"), false;
            c = c << 6 | (b[i + k] & 0x3F);
        }
        // The shortest form only, and no surrogate halves: anything else is no UTF-8.
        const uint32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : more == 3 ? 0x10000 : 0;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return why.str("is not UTF-8 text"), false;
        char byte = 0;
        if (!to1252(c, byte)) {
            why.str("holds ").str(in.p + i, more + 1).str(" (");
            codePoint(why, c).str("), which Windows-1252, the ANSI code page a panel.cfg is written in, has no letter for");
            return false;
        }
        out[length++] = byte;
        i += more + 1;
    }
    return true;
}

// A title or value from the host's command line as a panel holds it, into
// `out` (room for lengthOf(in) + 1 bytes): from a UTF-8 command line its code
// page 1252 bytes, from an ANSI one the bytes as given. False with the reason.
inline bool panelTextOf(ArgumentText from, const char* in, char* out, Text& why) {
    const size_t n = lengthOf(in);
    size_t length = n;
    if (from == ArgumentText::Utf8) {
        if (!utf8To1252(Slice{in, n}, out, length, why)) return false;
    } else {
        for (size_t i = 0; i < n; ++i) out[i] = in[i];
    }
    out[length] = 0;
    return true;
}

}  // namespace panel
