// Character and line steps shared by the text formats of res/.
#pragma once

#include <string_view>

inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The line from its first character that is not a blank.
inline std::string_view skip_blanks(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size() && is_blank(line[k]))
        ++k;
    return line.substr(k);
}

// A line with nothing but blanks, or a "//" comment after them.
inline bool is_blank_or_comment(std::string_view line) {
    line = skip_blanks(line);
    return line.empty() || line.substr(0, 2) == "//";
}

// The value of a hexadecimal digit in either case, or -1.
inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Removes the next line from *text and returns it without its LF or CRLF end.
inline std::string_view take_line(std::string_view *text) {
    std::size_t nl = text->find('\n');
    std::string_view line = text->substr(0, nl);
    text->remove_prefix(nl == std::string_view::npos ? text->size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}
