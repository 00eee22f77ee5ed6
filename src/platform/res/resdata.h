// The files of res/, embedded in the executable by the build (cmake/embed.cmake).
#pragma once

#include <cstddef>

#include "platform/classic_types.h"

struct EmbeddedResource {
    const char *kind; // "RC", "BITMAP", "CURSOR", "ICON", "HELP"
    const char *name;
    const BYTE *data; // followed by one NUL byte that size does not count
    std::size_t size;
};

// Generated from the list of resources in src/CMakeLists.txt.
extern const EmbeddedResource quazel_resources[];
extern const std::size_t quazel_resource_count;
