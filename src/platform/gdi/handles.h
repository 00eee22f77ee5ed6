// The handle table: 16-bit handles, one kind per slot, reused oldest-free-first so a stale
// handle stays detectable for as long as possible.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/classic_types.h"

namespace plat {

namespace detail {
extern std::uint64_t generation;
}
// Moves on whenever a handle is made or released: while it stands still, every record found
// through a handle is still the live record behind that handle.
inline std::uint64_t handle_generation() {
    return detail::generation;
}

struct Object {
    virtual ~Object() = default;
};

WORD handle_alloc(int kind, std::unique_ptr<Object> obj);
// The object behind a live handle of that kind, else nullptr.
Object *handle_lookup(WORD h, int kind);
// Kind of a live handle, 0 for a free or null one.
int handle_kind_of(WORD h);
// Removes a live handle of that kind and hands back its object (nullptr if none).
std::unique_ptr<Object> handle_release(WORD h, int kind);
// Live handles of one kind, oldest slot first.
template <class F> void handle_each(int kind, F &&f);

template <class T> T *lookup(WORD h) {
    return static_cast<T *>(handle_lookup(h, T::Kind));
}
template <class T, int K> T *lookup(Handle16<K> h) {
    return lookup<T>(h.v);
}

// Internal: enumeration support.
int handle_capacity();
Object *handle_slot(int index, int kind);

template <class F> void handle_each(int kind, F &&f) {
    for (int i = 1; i < handle_capacity(); ++i)
        if (Object *o = handle_slot(i, kind)) f(static_cast<WORD>(i), o);
}

} // namespace plat
