// Decimal numbers of any length as the deep path reads and writes them.
#pragma once

#include <string>

#include "deep/deep_mp.h"

// Largest decimal exponent taken: far past any depth a picture can be computed at, and it
// keeps the working precision (and so memory and time) finite.
constexpr long DEEP_MAX_EXPONENT = 100000;

// Whether s is a decimal number: optional sign, digits with an optional point (at least one
// digit), optional exponent (e or E, optional sign, digits). The value's own decimal exponent
// (that of d.ddd·10^x, d not 0: where its first non-zero digit stands, plus the exponent
// written; for zero the exponent written) is at most DEEP_MAX_EXPONENT in magnitude. Nothing
// else: no blanks, "inf", "nan" or hexadecimal forms.
bool deep_is_decimal(const std::string &s);

// The number of significant bits the digits of a decimal need to be held exactly enough for
// any practical use: 3.33 per digit, plus a margin.
long deep_decimal_bits(const std::string &s);

// Sets x to the decimal s (which deep_is_decimal accepts), rounded to x's precision.
void deep_set_decimal(Mp &x, const std::string &s);

// The exact decimal value of a double, shortest exponent form ("-0.75", "2.5e-157"); every
// double is a finite decimal fraction.
std::string deep_exact_decimal(double v);

// x as a decimal with enough digits to give it back at its precision.
std::string deep_mp_decimal(const Mp &x);
