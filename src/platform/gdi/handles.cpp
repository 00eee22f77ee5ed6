/*
 * Maps 16-bit handles to the objects they own through a fixed table of 65536 slots. Allocation
 * takes the front of the free list and release appends to its back; both advance the generation,
 * so a pointer kept from an earlier lookup can be known to need a new one. Kind 0 marks a free
 * slot.
 */
#include "platform/gdi/handles.h"

#include <deque>
#include <vector>

namespace plat {

std::uint64_t detail::generation = 0;

namespace {

struct Slot {
    int kind = 0;
    std::unique_ptr<Object> obj;
};

struct Table {
    std::vector<Slot> slots;
    std::deque<WORD> free_list;
    Table() : slots(0x10000) {
        // Slot 0 stays off the list because handle 0 means none.
        for (unsigned i = 1; i < slots.size(); ++i)
            free_list.push_back(static_cast<WORD>(i));
    }
};

Table &table() {
    static Table t;
    return t;
}

} // namespace

WORD handle_alloc(int kind, std::unique_ptr<Object> obj) {
    Table &t = table();
    if (t.free_list.empty() || kind == 0 || !obj) return 0;
    WORD h = t.free_list.front();
    t.free_list.pop_front();
    t.slots[h] = Slot{kind, std::move(obj)};
    ++detail::generation;
    return h;
}

Object *handle_lookup(WORD h, int kind) {
    Table &t = table();
    // A WORD ends at 65535, so h cannot index past the table.
    if (h == 0 || t.slots[h].kind != kind) return nullptr;
    return t.slots[h].obj.get();
}

int handle_kind_of(WORD h) {
    return h ? table().slots[h].kind : 0;
}

std::unique_ptr<Object> handle_release(WORD h, int kind) {
    Table &t = table();
    if (h == 0 || t.slots[h].kind != kind) return nullptr;
    std::unique_ptr<Object> obj = std::move(t.slots[h].obj);
    t.slots[h].kind = 0;
    t.free_list.push_back(h);
    ++detail::generation;
    return obj;
}

int handle_capacity() {
    return static_cast<int>(table().slots.size());
}

Object *handle_slot(int index, int kind) {
    Slot &s = table().slots[static_cast<std::size_t>(index)];
    return s.kind == kind ? s.obj.get() : nullptr;
}

} // namespace plat
