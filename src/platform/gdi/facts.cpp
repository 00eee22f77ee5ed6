// System facts, far-heap blocks and the recorded fallbacks of boxes and beeps.
#include <cstdlib>
#include <deque>
#include <map>

#include "platform/gdi/objects.h"
#include "platform/testapi.h"

namespace {

struct TestState {
    bool flags_set = false;
    DWORD flags = 0;
    std::map<int, int> caps;
    unsigned long fail_from = 0;
    std::deque<int> answers;
    std::vector<quazel_test::BoxRecord> boxes;
    int box_serial = 0;
    int beeps = 0;
};

TestState &state() {
    static TestState s;
    return s;
}

// The answer of a box's first button, as an unanswered test box gets.
int first_button(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

} // namespace

namespace plat {
Hooks &hooks() {
    static Hooks h;
    return h;
}

// Records every box and answers queued ones; the windowing half calls it too, so tests
// see the same records whether or not real boxes are shown.
int recorded_box_answer(HWND owner, LPCSTR text, LPCSTR caption, UINT style, bool *queued,
                        int *serial) {
    TestState &s = state();
    *queued = !s.answers.empty();
    int answer = first_button(style);
    if (*queued) {
        answer = s.answers.front();
        s.answers.pop_front();
    }
    s.boxes.push_back({owner, text ? text : "", caption ? caption : "", style, answer});
    s.boxes.back().serial = ++s.box_serial;
    if (serial) *serial = s.box_serial;
    return answer;
}

void record_box_answer(int serial, int answer) {
    for (quazel_test::BoxRecord &b : state().boxes)
        if (b.serial == serial) b.answer = answer;
}

void count_beep() {
    ++state().beeps;
}
} // namespace plat

DWORD GetWinFlags() {
    TestState &s = state();
    if (s.flags_set) return s.flags;
    // Every x86-64 processor has a floating-point unit.
    return WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87;
}

int GetDeviceCaps(HDC, int index) {
    TestState &s = state();
    if (auto it = s.caps.find(index); it != s.caps.end()) return it->second;
    int sw = 1920, sh = 1080;
    if (plat::hooks().screen_size) plat::hooks().screen_size(&sw, &sh);
    switch (index) {
    case HORZRES: return sw;
    case VERTRES: return sh;
    case BITSPIXEL: return 8;
    case PLANES: return 1;
    case NUMCOLORS: return 20;
    case RASTERCAPS: return RC_PALETTE;
    case SIZEPALETTE: return 256;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
    }
}

void *farmalloc(unsigned long bytes) {
    TestState &s = state();
    if (s.fail_from && bytes >= s.fail_from) return nullptr;
    return std::malloc(bytes ? bytes : 1);
}

void farfree(void *block) {
    std::free(block);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (plat::hooks().message_box) return plat::hooks().message_box(owner, text, caption, style);
    bool queued = false;
    return plat::recorded_box_answer(owner, text, caption, style, &queued, nullptr);
}

void MessageBeep(UINT kind) {
    plat::count_beep();
    if (plat::hooks().beep) plat::hooks().beep(kind);
}

namespace quazel_test {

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
void fail_allocations_from(unsigned long bytes) {
    state().fail_from = bytes;
}
void queue_box_answer(int answer) {
    state().answers.push_back(answer);
}
std::vector<BoxRecord> take_boxes() {
    std::vector<BoxRecord> out;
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
