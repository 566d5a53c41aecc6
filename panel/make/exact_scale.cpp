// A slider's scale read as the float64 nearest the decimal or fraction
// written, in integers alone: both hosts, whatever their floating-point
// unit and its precision, get the same bits.
#include "panel/make/gauge_description.h"

namespace panel::gaugekit {

bool parseScale(Slice s, double& out) {
    s = trim(s);
    bool negative = false;
    size_t i = 0;
    if (i < s.n && (s.p[i] == '-' || s.p[i] == '+')) negative = s.p[i++] == '-';
    // The number as numerator / denominator, both whole and below 10^18.
    uint64_t num = 0, den = 1;
    int digits = 0;
    bool point = false, slash = false, any = false;
    uint64_t* part = &num;
    for (; i < s.n; ++i) {
        const char c = s.p[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 18) return false;
            *part = *part * 10 + uint64_t(c - '0');
            if (point) den *= 10;
            any = true;
        } else if (c == '.' && !point && !slash) {
            point = true;
        } else if (c == '/' && !point && !slash && any) {
            slash = true;
            part = &den;
            den = 0;
            digits = 0;
            any = false;
        } else {
            return false;
        }
    }
    if (!any || den == 0) return false;
    if (num == 0) {
        out = 0;
        return true;
    }
    // Long division, bit by bit, to 54 significant bits and what is left over,
    // rounded to the nearest float64, a tie to the even one.
    int exponent = 0;
    uint64_t q = 0, rem = num;
    // Scale so that 1 <= rem / den < 2, counting the power of two.
    // Both stay below 2^62: the numerator is below 10^18 < 2^60.
    while (rem >= (den << 1)) den <<= 1, ++exponent;
    while (rem < den) rem <<= 1, --exponent;
    for (int b = 0; b < 54; ++b) {
        q <<= 1;
        if (rem >= den) q |= 1, rem -= den;
        rem <<= 1;
    }
    // q holds 54 bits: 53 of the significand and one to round by.
    const bool sticky = rem != 0;
    uint64_t significand = q >> 1;
    if ((q & 1) && (sticky || (significand & 1))) ++significand;
    if (significand >> 53) significand >>= 1, ++exponent;
    if (exponent < -1022 || exponent > 1023) return false;
    const uint64_t bits = (negative ? uint64_t(1) << 63 : 0) | (uint64_t(exponent + 1023) << 52) |
                          (significand & ((uint64_t(1) << 52) - 1));
    __builtin_memcpy(&out, &bits, sizeof out);
    return true;
}

}  // namespace panel::gaugekit
