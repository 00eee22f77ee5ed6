// The texts wsprintf_bounded made last and the formats they came from: a message composed
// from a format is shown in the user's language through the format's translation.
#pragma once

#include <optional>
#include <string>

namespace plat {

// Remembered by wsprintf_bounded; a few of the latest are kept.
void remember_formatted(const std::string &text, const char *format);
// The format of the latest remembered text equal to `text`, if any.
std::optional<std::string> format_of(const std::string &text);

} // namespace plat
