// Name comparisons for files exchanged with case-insensitive file systems: ASCII letters
// fold, every other byte (and so every UTF-8 multibyte character) compares as it stands.
#pragma once

#include <string_view>

// True when a and b differ at most in the case of ASCII letters.
bool names_equal_folded(std::string_view a, std::string_view b);

// Matches a NUL-terminated name against a pattern with "*" (any run of characters) and
// "?" (exactly one character, a UTF-8 multibyte character counting as one), folding ASCII
// case. A character is never split, so "?" cannot match half of one.
bool name_matches_pattern(const char *pattern, const char *name);
