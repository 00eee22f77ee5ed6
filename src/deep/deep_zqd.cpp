/*
 * Turns a drawing into "key = value" text and back. Reading runs in two stages: the lines are
 * first gathered into a map of key to value and line number, then the values are checked in a
 * fixed order, so a message can still name the line a value came from. Results build up in a copy
 * that replaces the caller's drawing only once everything has passed. An empty string returned
 * means success.
 */
#include "deep/deep_zqd.h"

#include <cstdlib>
#include <map>

#include "deep/deep_decimal.h"

namespace {

// Serves both as the keys accepted and as the keys required; a new one also needs a line in
// zqd_format and a check in zqd_parse, or written files no longer read back.
const char *const KEYS[] = {"re", "im", "width", "limit", "set", "a", "b", "colors", "size"};

std::string trim(const std::string &s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    // The last position is inclusive, hence the + 1: "  ab " gives 3 - 2 + 1 = 2 characters.
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Text of the file as a message shows it: quoted, every byte that is not printable ASCII
// escaped (a terminal must not take it for a command), and cut after SHOWN_BYTES.
constexpr std::size_t SHOWN_BYTES = 40;

std::string shown(const std::string &s) {
    std::string t = "\"";
    for (std::size_t i = 0; i < s.size() && i < SHOWN_BYTES; ++i) {
        // Unsigned, as a negative char would index hex out of bounds below; byte 0xe3 becomes
        // \xe3.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            t += '\\';
            t += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            t += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            t += "\\x";
            t += hex[c >> 4];
            t += hex[c & 15];
        }
    }
    t += '"';
    if (s.size() > SHOWN_BYTES) t += "... (" + std::to_string(s.size()) + " bytes)";
    return t;
}

// A decimal integer from lo to hi, nothing else.
bool whole(const std::string &s, long lo, long hi, long &v) {
    // Ten characters are just enough for 2147483647; leading zeros count towards them.
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    v = std::strtol(s.c_str(), nullptr, 10);
    return v >= lo && v <= hi;
}

} // namespace

std::string zqd_format(const DeepSpec &s, int colors) {
    return "re = " + s.re + "\nim = " + s.im + "\nwidth = " + s.width +
           "\nlimit = " + std::to_string(s.max_count) +
           "\nset = " + (s.zq_flag == 1 ? "julia" : "mandelbrot") + "\na = " + s.a +
           "\nb = " + s.b + "\ncolors = " + std::to_string(colors) +
           "\nsize = " + std::to_string(s.comp_x) + "x" + std::to_string(s.comp_y) + "\n";
}

std::string zqd_parse(const std::string &text, int max_size, DeepSpec &pic, int &colors) {
    std::map<std::string, std::pair<std::string, int>> values; // key -> value, line
    std::size_t pos = 0;
    for (int line = 1; pos < text.size(); ++line) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(pos, end - pos);
        // Past the size after a last line without a line feed, which ends the loop.
        pos = end + 1;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const std::string at = "line " + std::to_string(line) + ": ";
        if (trim(l).empty() || trim(l)[0] == '#') continue;
        // Splits at the first '=', so a later one stays in the value.
        const std::size_t eq = l.find('=');
        if (eq == std::string::npos) return at + "not of the form key = value";
        const std::string key = trim(l.substr(0, eq));
        bool known = false;
        for (const char *k : KEYS)
            known = known || key == k;
        if (!known) return at + "unknown key " + shown(key);
        // Needs no escaping: the key equals one of KEYS by now.
        if (values.count(key)) return at + "\"" + key + "\" given twice";
        values[key] = {trim(l.substr(eq + 1)), line};
    }
    for (const char *k : KEYS)
        if (!values.count(k)) return std::string("no \"") + k + "\" line";

    DeepSpec s = pic;
    auto bad = [&values](const char *key, const char *what) {
        // Every key is present once the loop above has passed, so [] adds no empty entry.
        const auto &[value, line] = values[key];
        return "line " + std::to_string(line) + ": " + key + " " + shown(value) + " " + what;
    };
    for (auto [key, field] :
         {std::pair{"re", &s.re}, {"im", &s.im}, {"width", &s.width}, {"a", &s.a}, {"b", &s.b}}) {
        *field = values[key].first;
        if (!deep_is_decimal(*field)) return bad(key, "is not a decimal number");
    }
    // Only the sign matters here, so 64 bits do for a width of any length.
    Mp w(64);
    deep_set_decimal(w, s.width);
    if (mpfr_sgn(w.get()) <= 0) return bad("width", "must be above 0");
    long n, x, y;
    if (!whole(values["limit"].first, 0, DEEP_MAX_LIMIT, n))
        return bad("limit", "must be 0 to 2147483647");
    s.max_count = static_cast<std::uint32_t>(n);
    const std::string &set = values["set"].first;
    if (set != "mandelbrot" && set != "julia") return bad("set", "must be mandelbrot or julia");
    s.zq_flag = set == "julia" ? 1 : 0;
    long c;
    // The range alone would let 17 to 255 through.
    if (!whole(values["colors"].first, 16, 256, c) || (c != 16 && c != 256))
        return bad("colors", "must be 16 or 256");
    const std::string &size = values["size"].first;
    const std::size_t sep = size.find('x');
    // The test for npos must come first, as npos + 1 wraps to 0. "1x2x3" fails because "2x3" is
    // not all digits.
    if (sep == std::string::npos || !whole(size.substr(0, sep), 1, max_size, x) ||
        !whole(size.substr(sep + 1), 1, max_size, y))
        return bad("size", ("must be WxH with each from 1 to " + std::to_string(max_size)).c_str());
    s.comp_x = static_cast<int>(x);
    s.comp_y = static_cast<int>(y);
    pic = s;
    colors = static_cast<int>(c);
    return "";
}
