#include "codec/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <locale.h>
#include <stdlib.h>

namespace {

// The white space of the "C" locale; isspace() would follow the process locale.
bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skip_digits(const char *s, std::size_t n, std::size_t i) {
    while (i < n && is_digit(s[i]))
        ++i;
    return i;
}

// glibc hands out its static "C" locale object here, so this cannot fail.
locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
    return loc;
}

// More significant digits than any double needs to round correctly (at most 767 decide a
// halfway case); digits beyond them only matter as "some of them are not zero".
constexpr std::size_t KEPT_DIGITS = 800;
// Beyond this decimal exponent every value is an infinity or zero, whatever the digits.
constexpr long long EXPONENT_CAP = 100000;
// Where the written exponent stops counting: past any number of digits a text in memory can
// hold, so that the digits still move it (1<2000000 zeros>e-2000000 is 1), and the sum with
// them cannot overflow.
constexpr long long WRITTEN_EXPONENT_CAP = 1LL << 50;

// Converts an already validated number: the digits of its integer and fraction parts and
// its decimal exponent. The value is rewritten as ".DDDe<E>" with leading zeros dropped and
// at most KEPT_DIGITS digits (plus a sticky 1 for a non-zero tail), so any length of input
// fits a fixed buffer and still rounds as the whole text would.
double convert(bool negative, const char *int_part, std::size_t int_len, const char *frac_part,
               std::size_t frac_len, long long exponent) {
    char text[KEPT_DIGITS + 32];
    std::size_t t = 0;
    text[t++] = negative ? '-' : '+';
    text[t++] = '.';

    const std::size_t total = int_len + frac_len;
    auto digit = [&](std::size_t i) { return i < int_len ? int_part[i] : frac_part[i - int_len]; };
    std::size_t first = 0;
    while (first < total && digit(first) == '0')
        ++first;
    if (first == total) return negative ? -0.0 : 0.0;

    std::size_t i = first;
    for (; i < total && t < 2 + KEPT_DIGITS; ++i)
        text[t++] = digit(i);
    for (; i < total; ++i)
        if (digit(i) != '0') {
            text[t++] = '1';
            break;
        }

    // The point sits before digit `first`; moving it there shifts the exponent.
    long long e = exponent + static_cast<long long>(int_len) - static_cast<long long>(first);
    if (e > EXPONENT_CAP) e = EXPONENT_CAP;
    if (e < -EXPONENT_CAP) e = -EXPONENT_CAP;
    text[t++] = 'e';
    *std::to_chars(text + t, text + sizeof text - 1, e).ptr = '\0';
    return strtod_l(text, nullptr, c_locale());
}

} // namespace

std::size_t scan_space(const char *s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && is_space(s[i]))
        ++i;
    return i;
}

std::size_t scan_decimal(const char *s, std::size_t n, double *out) {
    std::size_t i = scan_space(s, n);
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t int_begin = i;
    i = skip_digits(s, n, i);
    const std::size_t int_len = i - int_begin;
    std::size_t frac_begin = i, frac_len = 0;
    if (i < n && s[i] == '.') {
        frac_begin = i + 1;
        const std::size_t frac_end = skip_digits(s, n, frac_begin);
        frac_len = frac_end - frac_begin;
        if (int_len + frac_len > 0) i = frac_end;
    }
    if (int_len + frac_len == 0) return 0;

    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool exp_negative = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            exp_negative = s[j] == '-';
            ++j;
        }
        if (j < n && is_digit(s[j])) {
            for (; j < n && is_digit(s[j]); ++j)
                if (exponent < WRITTEN_EXPONENT_CAP) exponent = exponent * 10 + (s[j] - '0');
            if (exp_negative) exponent = -exponent;
            i = j;
        }
    }
    *out = convert(negative, s + int_begin, int_len, s + frac_begin, frac_len, exponent);
    return i;
}

std::size_t scan_integer(const char *s, std::size_t n, long *out) {
    std::size_t i = scan_space(s, n);
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= n || !is_digit(s[i])) return 0;
    // Accumulate the magnitude up to one past INT32_MAX, enough to saturate either sign.
    constexpr long long limit = static_cast<long long>(INT32_MAX) + 1;
    long long magnitude = 0;
    for (; i < n && is_digit(s[i]); ++i)
        if (magnitude < limit) magnitude = magnitude * 10 + (s[i] - '0');
    if (magnitude > limit) magnitude = limit;
    long long value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) value = INT32_MAX;
    *out = static_cast<long>(value);
    return i;
}

namespace {

// Writes text[0..len) right-aligned in width columns with leading blanks, as printf does,
// as far as size allows (always terminated when size > 0). Returns the length needed.
int put_padded(char *buf, std::size_t size, const char *text, std::size_t len, int width) {
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > len ? width - len : 0;
    const std::size_t needed = pad + len;
    if (size > 0) {
        const std::size_t written = needed < size - 1 ? needed : size - 1;
        for (std::size_t i = 0; i < written; ++i)
            buf[i] = i < pad ? ' ' : text[i - pad];
        buf[written] = '\0';
    }
    return static_cast<int>(needed);
}

} // namespace

int format_e15(char *buf, std::size_t size, double v) {
    // to_chars gives the exact, correctly rounded digits with no regard to the locale; it
    // writes no "+", so the sign is written here for every value, zero and NaN included.
    char text[40];
    text[0] = std::signbit(v) ? '-' : '+';
    const auto r = std::to_chars(text + 1, text + sizeof text, std::fabs(v),
                                 std::chars_format::scientific, 15);
    return put_padded(buf, size, text, static_cast<std::size_t>(r.ptr - text), 21);
}

int format_int(char *buf, std::size_t size, long v, int width) {
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return put_padded(buf, size, text, static_cast<std::size_t>(r.ptr - text), width);
}
