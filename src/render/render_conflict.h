// Outputs that would destroy an input or one another, found before any work.
#pragma once

#include <optional>
#include <string>

#include "render/render_options.h"

// An output must be neither an input nor another output: writing it would destroy what is
// still to be read, or one output would replace another. out is the picture's name (a
// movie's frames are named after it). The conflict in words, or nothing.
std::optional<std::string> render_same_file_conflict(const RenderOptions &o,
                                                     const std::string &out);

// When out is the picture the program loads with the parameter file drawing, that picture
// as the program's file layer finds it (to take its colours from), else nothing. Its name is
// the one Save gives it: drawing up to the first dot of its last component, then ".bmp";
// any spelling of that name in the same folder counts, since the file layer takes one that
// differs only in letter case when the exact one does not exist.
std::optional<std::string> render_companion(const std::string &drawing, const std::string &out);
