/*
 * Turns decimal text into multiprecision values and back. Text is checked against a strict grammar
 * first, its digits then give a precision estimate, and only accepted text should reach the MPFR
 * parser. Both output routines reduce their number to a sign, a digit string and an exponent,
 * which one shared helper writes in scientific form.
 */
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
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && is_digit(s[i]))
        ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && is_digit(s[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count together, so ".5" and "5." pass but "." fails.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t start = i;
        long e = 0;
        while (i < n && is_digit(s[i])) {
            // Growth stops once the limit is passed, so a long exponent can't overflow; its
            // remaining digits are still consumed.
            if (e <= DEEP_MAX_EXPONENT) e = e * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start || e > DEEP_MAX_EXPONENT) return false;
    }
    return i == n;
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
