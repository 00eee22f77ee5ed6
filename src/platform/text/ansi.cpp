#include "platform/classic_user.h"

namespace {

// The bytes allowed after a lead byte: the second byte's range depends on the lead (no
// overlong forms, no surrogates, nothing above U+10FFFF); later ones are 80..BF.
struct LeadRule {
    int length;
    unsigned char second_low, second_high;
};

LeadRule rule_for(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {1, 0, 0}; // a stray trail byte or a byte that never starts a character
}

} // namespace

LPSTR AnsiNext(LPCSTR current) {
    if (!current || !*current) return const_cast<LPSTR>(current);
    const auto *p = reinterpret_cast<const unsigned char *>(current);
    const LeadRule rule = rule_for(p[0]);
    // A sequence cut short ends before the first byte that does not fit, so a truncated
    // character counts as one and the NUL, which never fits, is never passed.
    int n = 1;
    unsigned char low = rule.second_low, high = rule.second_high;
    while (n < rule.length && p[n] >= low && p[n] <= high) {
        ++n;
        low = 0x80;
        high = 0xBF;
    }
    return const_cast<LPSTR>(current + n);
}

// Walks forward from start, so the answer agrees with AnsiNext even for malformed bytes,
// which cannot be recognised reading backwards.
LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start) return const_cast<LPSTR>(start);
    LPCSTR q = start;
    for (;;) {
        LPCSTR next = *q ? AnsiNext(q) : q + 1;
        if (next >= current) return const_cast<LPSTR>(q);
        q = next;
    }
}
