/*
 * Compares names with ASCII letters folded by hand, so the locale has no influence. The pattern
 * matcher steps through both strings a whole character at a time with AnsiNext, and on a mismatch
 * goes back to the latest star instead of recursing.
 */
#include "platform/file/name_match.h"

#include "platform/classic_user.h"

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_character(const char *a, const char *a_end, const char *b, const char *b_end) {
    // Characters of different byte lengths cannot be equal, and the loop below relies on equal
    // lengths.
    if (a_end - a != b_end - b) return false;
    for (; a != a_end; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    return true;
}

} // namespace

bool names_equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool name_matches_pattern(const char *pattern, const char *name) {
    // Greedy walk with one resume point: on a mismatch the last "*" takes one more character.
    const char *p = pattern, *n = name;
    const char *after_star = nullptr, *star_took_until = nullptr;
    while (*n) {
        if (*p == '*') {
            after_star = ++p;
            star_took_until = n;
            continue;
        }
        const char *p_next = AnsiNext(p), *n_next = AnsiNext(n);
        if (*p && (*p == '?' || same_character(p, p_next, n, n_next))) {
            p = p_next;
            n = n_next;
            continue;
        }
        if (!after_star) return false;
        p = after_star;
        // Pattern "*ab" on "aab": the star first takes nothing, "a" matches, then "b" fails on the
        // second "a". The star now takes the first "a", and "ab" matches the rest. Only the latest
        // star needs retrying, since a longer run for an earlier one gains nothing.
        n = star_took_until = AnsiNext(star_took_until);
    }
    // The name is used up, and stars left in the pattern can match nothing at all.
    while (*p == '*')
        ++p;
    return *p == '\0';
}
