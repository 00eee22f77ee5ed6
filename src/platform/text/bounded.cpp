#include "platform/classic_user.h"
#include "platform/text/formatted.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

// The longest prefix of s (of length len) that fits in limit bytes without cutting a
// character in two.
std::size_t fitting_prefix(LPCSTR s, std::size_t len, std::size_t limit) {
    if (len <= limit) return len;
    LPCSTR q = s;
    for (;;) {
        LPCSTR next = AnsiNext(q);
        if (next == q || static_cast<std::size_t>(next - s) > limit) return q - s;
        q = next;
    }
}

void copy_fitting(LPSTR dst, LPCSTR src, std::size_t len, std::size_t room) {
    const std::size_t n = fitting_prefix(src, len, room - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

std::size_t lstrcpyn_bounded(LPSTR dst, LPCSTR src, std::size_t size) {
    const std::size_t len = std::strlen(src);
    if (size > 0) copy_fitting(dst, src, len, size);
    return len;
}

// Like strlcat, a dst with no NUL within size is left alone and the result is >= size.
std::size_t lstrcat_bounded(LPSTR dst, LPCSTR src, std::size_t size) {
    const std::size_t used = strnlen(dst, size);
    const std::size_t len = std::strlen(src);
    if (used < size) copy_fitting(dst + used, src, len, size - used);
    return used + len;
}

// Formats in the "C" locale, so a number never takes the user's decimal comma.
int wsprintf_bounded(LPSTR dst, std::size_t size, LPCSTR format, ...) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const locale_t previous = uselocale(c_locale);
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int wanted = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // The whole text first, so an argument may be dst itself and the cut falls on a
    // character boundary.
    std::string full;
    if (wanted >= 0) {
        full.resize(static_cast<std::size_t>(wanted));
        std::vsnprintf(full.data(), full.size() + 1, format, again);
    }
    va_end(again);
    uselocale(previous);
    if (size > 0) {
        copy_fitting(dst, full.c_str(), full.size(), size);
        plat::remember_formatted(dst, format);
    }
    return wanted;
}
