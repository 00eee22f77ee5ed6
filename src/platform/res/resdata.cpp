/*
 * Finds an embedded file by a linear, case-insensitive search over kind and name; the first match
 * wins.
 */
#include "platform/res/resdata.h"

#include <cstdint>

#include "platform/classic_gdi.h"
#include "platform/res/nocase.h"

const BYTE *FindResourceData(LPCSTR kind, LPCSTR name, std::size_t *size) {
    // Cleared first, so each failing return leaves a size of 0. Callers may pass null for size.
    if (size) *size = 0;
    // An integer resource (MAKEINTRESOURCE) is no string to compare; none is embedded.
    auto is_text = [](LPCSTR s) { return reinterpret_cast<std::uintptr_t>(s) > 0xFFFF; };
    if (!is_text(kind) || !is_text(name)) return nullptr;
    for (std::size_t i = 0; i < quazel_resource_count; ++i) {
        const EmbeddedResource &r = quazel_resources[i];
        if (same_name_nocase(r.kind, kind) && same_name_nocase(r.name, name)) {
            if (size) *size = r.size;
            return r.data;
        }
    }
    return nullptr;
}
