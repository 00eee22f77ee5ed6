#include "platform/text/formatted.h"

#include <deque>
#include <mutex>
#include <utility>

namespace plat {

namespace {

// Enough for the texts of one message: the program shows a formatted text right away.
constexpr std::size_t Kept = 8;

std::mutex lock;
std::deque<std::pair<std::string, std::string>> made; // text, format; latest first

} // namespace

void remember_formatted(const std::string &text, const char *format) {
    const std::lock_guard<std::mutex> hold(lock);
    made.emplace_front(text, format);
    if (made.size() > Kept) made.pop_back();
}

std::optional<std::string> format_of(const std::string &text) {
    const std::lock_guard<std::mutex> hold(lock);
    for (const auto &[t, f] : made)
        if (t == text) return f;
    return std::nullopt;
}

} // namespace plat
