// System facts, far-heap blocks and the recorded fallbacks of boxes and beeps.
#include <cstdlib>

#include "platform/gdi/objects.h"
#include "platform/gdi/facts_state.h"

namespace {

using plat::FactsTestState;
FactsTestState &state() {
    return plat::facts_test_state();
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
FactsTestState &facts_test_state() {
    static FactsTestState s;
    return s;
}

Hooks &hooks() {
    static Hooks h;
    return h;
}

// Records every box and answers queued ones; the windowing half calls it too, so tests
// see the same records whether or not real boxes are shown.
int recorded_box_answer(HWND owner, LPCSTR text, LPCSTR caption, UINT style, bool *queued,
                        int *serial) {
    FactsTestState &s = state();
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
    FactsTestState &s = state();
    if (s.flags_set) return s.flags;
    // Every x86-64 processor has a floating-point unit.
    return WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87;
}

int GetDeviceCaps(HDC, int index) {
    FactsTestState &s = state();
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
    FactsTestState &s = state();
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

void WakeMessage() {
    if (plat::hooks().wake) plat::hooks().wake();
}

void MessageBeep(UINT kind) {
    plat::count_beep();
    if (plat::hooks().beep) plat::hooks().beep(kind);
}
