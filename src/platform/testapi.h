// Test interface of the platform layer. Tests only: the program never includes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classic_user.h"

namespace quazel_test {

// System facts.
void set_win_flags(DWORD flags);
void set_device_cap(int index, int value);
void reset_system_facts(); // back to the machine's own facts

// Far-heap blocks of at least `bytes` fail from now on; 0 turns the failure off.
void fail_allocations_from(unsigned long bytes);

// Message boxes: every box is recorded; answers are taken from the queue in order
// (an empty queue answers the box's first button).
struct BoxRecord {
    HWND owner;
    std::string text, caption;
    UINT style;
    int answer;
};
void queue_box_answer(int answer);
std::vector<BoxRecord> take_boxes(); // the boxes since the last call
void clear_box_answers();

int beep_count();
void reset_beeps();

// A window's client surface, 0x00RRGGBB per pixel, rows top-down.
std::vector<std::uint32_t> read_client(HWND hwnd, int *width, int *height);
std::uint32_t client_pixel(HWND hwnd, int x, int y);

} // namespace quazel_test
