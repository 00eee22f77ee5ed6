// Numbers as text, always in the "C" locale whatever the process locale is.
// One decimal scanner serves the parameter file and the dialog fields.
#pragma once

#include <cstddef>

// The length of the run of white space (" \t\n\v\f\r") at the start of s[0..n).
std::size_t scan_space(const char *s, std::size_t n);

// Scans the longest prefix of s[0..n) of the form: optional white space, optional sign,
// digits, optional point and digits (at least one digit in all), optional exponent
// (e or E, optional sign, at least one digit). No "inf", "nan" or hexadecimal forms.
// Returns the characters consumed (0 when there is no number; *out is then untouched).
// The value is correctly rounded; a magnitude too large for a double gives an infinity,
// which callers refuse, and one too small a subnormal or zero.
std::size_t scan_decimal(const char *s, std::size_t n, double *out);

// Optional white space, optional sign, decimal digits (at least one). A value outside the
// 32-bit range saturates at INT32_MIN or INT32_MAX. Returns the characters consumed (0 when
// there is no number; *out is then untouched).
std::size_t scan_integer(const char *s, std::size_t n, long *out);

// printf "%+21.15e" in the "C" locale (22 characters, 23 with a three-digit exponent);
// writes a NUL, bounded by size. Returns the length that was needed (like snprintf).
int format_e15(char *buf, std::size_t size, double v);

// printf "%<width>d" of a signed value, width >= 0; writes a NUL; bounded by size. Returns
// the length that was needed (like snprintf).
int format_int(char *buf, std::size_t size, long v, int width);
