#include "deep/deep_decimal.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// sign + digits [+ "." + fraction] + "e" + exponent, trailing zeros of the fraction dropped,
// the exponent left out when it is 0.
std::string compose(bool negative, const std::string &digits, long exponent) {
    // All-zero digits give "0" without a sign, so negative zero loses its minus. Otherwise "7500"
    // with exponent -1 and a minus becomes "-7.5e-1".
    std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return "0";
    std::string s = negative ? "-" : "";
    s += digits[0];
    if (last > 0) {
        s += '.';
        s.append(digits, 1, last);
    }
    if (exponent != 0) {
        s += 'e';
        s += std::to_string(exponent);
    }
    return s;
}

} // namespace

bool deep_is_decimal(const std::string &s) {
    // Beyond any exponent a string in memory could bring back into range: the sums below
    // cannot overflow.
    constexpr long long SATURATED = 1LL << 50;
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // The value's own exponent is that of its first non-zero digit plus the one written:
    // 0.001e3 and 1 are the same number, and 0.<a million zeros>1 is no small one.
    bool nonzero = false;
    long long lead = 0; // exponent of the first non-zero digit's place, before the written one
    std::size_t digits = 0;
    while (i < n && is_digit(s[i])) {
        if (nonzero)
            ++lead;
        else
            nonzero = s[i] != '0';
        ++i, ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        for (long long place = -1; i < n && is_digit(s[i]); --place) {
            if (!nonzero && s[i] != '0') {
                nonzero = true;
                lead = place;
            }
            ++i, ++digits;
        }
    }
    if (digits == 0) return false;
    long long e = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < n && s[i] == '-';
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t start = i;
        while (i < n && is_digit(s[i])) {
            if (e < SATURATED) e = e * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start) return false;
        if (negative) e = -e;
    }
    // Zero has no digit to place: its written exponent is held to the bound.
    const long long exponent = nonzero ? lead + e : e;
    return i == n && exponent <= DEEP_MAX_EXPONENT && exponent >= -DEEP_MAX_EXPONENT;
}

long deep_decimal_bits(const std::string &s) {
    long digits = 0;
    for (char c : s) {
        if (c == 'e' || c == 'E') break;
        digits += is_digit(c);
    }
    // "-0.75" has three digits: 30 / 3 + 64 = 74 bits.
    return digits * 10 / 3 + 64;
}

void deep_set_decimal(Mp &x, const std::string &s) {
    mpfr_set_str(x.get(), s.c_str(), 10, MPFR_RNDN);
}

std::string deep_exact_decimal(double v) {
    // 767 significant digits are the most a double's exact value needs.
    std::vector<char> buf(1100);
    std::snprintf(buf.data(), buf.size(), "%.800e", v);
    std::string t = buf.data();
    const bool negative = t[0] == '-';
    if (negative) t.erase(0, 1);
    const std::size_t e = t.find('e');
    // Relies on the "d.ddd…e±xx" form, so v must be finite; index 1, the point, is skipped.
    std::string digits = t.substr(0, 1) + t.substr(2, e - 2);
    return compose(negative, digits, std::strtol(t.c_str() + e + 1, nullptr, 10));
}

std::string deep_mp_decimal(const Mp &x) {
    if (mpfr_zero_p(x.get())) return "0";
    mpfr_exp_t exp;
    char *raw = mpfr_get_str(nullptr, &exp, 10, 0, x.get(), MPFR_RNDN);
    std::string digits = raw;
    mpfr_free_str(raw);
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    // MPFR puts the point before the first digit, compose after it, hence the 1 less.
    return compose(negative, digits, static_cast<long>(exp) - 1);
}
