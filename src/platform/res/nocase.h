// ASCII case-insensitive comparison of names, as classic resource names compare.
#pragma once

#include <string_view>

bool same_name_nocase(std::string_view a, std::string_view b);

// Ordering for maps keyed by such names; finds with a string_view too.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
