// Test interface of the system facts, allocations, boxes and beeps (platform/testapi.h).
#include "platform/gdi/facts_state.h"

namespace {
plat::FactsTestState &state() {
    return plat::facts_test_state();
}
} // namespace

namespace quazel_test {

// The separate flag makes even a value of 0 count as an override of GetWinFlags.
void set_win_flags(DWORD flags) {
    state().flags_set = true;
    state().flags = flags;
}
void set_device_cap(int index, int value) {
    state().caps[index] = value;
}
void reset_system_facts() {
    state().flags_set = false;
    state().caps.clear();
}
// farmalloc fails for requests of this size or larger; 0 turns that off, and reset_system_facts
// leaves it set.
void fail_allocations_from(unsigned long bytes) {
    state().fail_from = bytes;
}
void queue_box_answer(int answer) {
    state().answers.push_back(answer);
}
std::vector<BoxRecord> take_boxes() {
    std::vector<BoxRecord> out;
    // The swap empties the log, so the next call returns only newer boxes, while their serials
    // keep counting.
    out.swap(state().boxes);
    return out;
}
void clear_box_answers() {
    state().answers.clear();
}
int beep_count() {
    return state().beeps;
}
void reset_beeps() {
    state().beeps = 0;
}

} // namespace quazel_test
