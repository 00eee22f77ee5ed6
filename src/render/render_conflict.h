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
