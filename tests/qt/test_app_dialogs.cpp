// The Condition and Size dialogs driven through their widgets inside the running program.
#include <cmath>

#include "app_support.h"
#include "codec/numtext.h"

using namespace quazel_test;

namespace {

// Gives expected values in the notation the dialog shows, so that fields can be compared as text.
std::string e15(double v) {
    char text[32];
    format_e15(text, sizeof text, v);
    return text;
}

// Reads a field as a number, for values that went through arithmetic and may differ from the
// expected one in the last digits.
double field(HWND dlg, int id) {
    std::string t = control_text(dlg, id);
    double v = 0;
    scan_decimal(t.c_str(), t.size(), &v);
    return v;
}

// Opens the Condition dialog from the menu, runs `fn` in it, and waits until it is closed.
void with_condition(const std::function<void(HWND)> &fn) {
    // Registered before the command is sent, because the dialog runs inside that SendMessage.
    on_dialog("ZQCONDITION", fn);
    SendMessage(hwnd, WM_COMMAND, 111, 0);
}

// Enter stands for OK. With no view field touched, the values must survive the way into text and
// back unchanged, and the drawing restarts all the same.
TEST(Condition, MenuOpeningShowsTheParametersAndOkStoresThemBack) {
    std::string x, yy, a, b, width, limit;
    bool mandel = false;
    run_program({
        {drawing_done,
         [&] {
             with_condition([&](HWND dlg) {
                 x = control_text(dlg, 503);
                 yy = control_text(dlg, 504);
                 a = control_text(dlg, 505);
                 b = control_text(dlg, 506);
                 width = control_text(dlg, 507);
                 limit = control_text(dlg, 508);
                 mandel = is_checked(dlg, 501) && !is_checked(dlg, 502);
                 type_text(dlg, 505, "+9.0e+00"); // A and B mean nothing for Mandelbrot
                 press_enter(dlg);
             });
             EXPECT_EQ(complete, 0); // OK restarted the drawing
             EXPECT_EQ(cx, -0.75);
             EXPECT_EQ(w, 4.0);
             // The 9 typed into A was not taken over, as the dialog was in Mandelbrot mode.
             EXPECT_EQ(ca, 0.0);
             EXPECT_EQ(max_count, 50);
         }},
    });
    EXPECT_EQ(x, "-7.500000000000000e-01");
    EXPECT_EQ(yy, "+0.000000000000000e+00");
    EXPECT_EQ(width, "+4.000000000000000e+00");
    // In Mandelbrot mode the two constant fields hold this text instead of a number.
    EXPECT_EQ(a, "Only Juria");
    EXPECT_EQ(b, "Only Juria");
    EXPECT_EQ(limit, "50");
    EXPECT_TRUE(mandel);
}

// The switch to Julia turns the Mandelbrot centre into the constant and starts from a fresh view,
// centre 0 and width 3.5. The switch back returns the centre and width in force at opening.
TEST(Condition, SwitchingToJuliaAndBackCarriesTheView) {
    std::string jx, jw, ja, jb, jlimit, mx, mw, mlimit;
    run_program({
        {drawing_done,
         [&] {
             with_condition([&](HWND dlg) {
                 type_text(dlg, 503, "+1.0e+00"); // dropped by the switch
                 type_text(dlg, 508, "77");
                 click(dlg, 502);
                 jx = control_text(dlg, 503);
                 jw = control_text(dlg, 507);
                 ja = control_text(dlg, 505);
                 jb = control_text(dlg, 506);
                 jlimit = control_text(dlg, 508);
                 click(dlg, 502); // already checked: nothing
                 click(dlg, 501);
                 mx = control_text(dlg, 503);
                 mw = control_text(dlg, 507);
                 mlimit = control_text(dlg, 508);
                 click(dlg, IDCANCEL);
             });
         }},
    });
    EXPECT_EQ(jx, e15(0));
    EXPECT_EQ(jw, e15(3.5));
    // A is the centre X in force, -0.75, and not the 1.0 typed before the switch.
    EXPECT_EQ(ja, e15(-0.75));
    EXPECT_EQ(jb, e15(0));
    EXPECT_EQ(jlimit, "50"); // the limit shown is the working copy's
    EXPECT_EQ(mx, e15(-0.75));
    EXPECT_EQ(mw, e15(4.0));
    EXPECT_EQ(mlimit, "50");
    EXPECT_EQ(d_ws, 4.0);
}

// Three openings by mouse in one run: a drag that is cancelled, a click, and a drag followed by
// two mode switches. Each step waits for a value that the handler of the opening before it sets.
TEST(Condition, DragOpeningMarksTheAreaAndCancelRemovesIt) {
    std::uint32_t before = 0, marked = 0, after = 0, left_marked = 0;
    std::string width, x;
    double julia_w = 0, dragged_back = 0;
    run_program({
        {drawing_done,
         [&] {
             // The pixel where the drag starts belongs to the marked area, so this one point shows
             // whether the mark is there.
             before = client_pixel(hwnd, 100, 50);
             on_dialog("ZQCONDITION", [&](HWND dlg) {
                 marked = client_pixel(hwnd, 100, 50);
                 width = control_text(dlg, 507);
                 x = control_text(dlg, 503);
                 click(dlg, IDCANCEL);
                 after = client_pixel(hwnd, 100, 50); // before any repaint
             });
             post_mouse(hwnd, Mouse::Press, 100, 50);
             post_mouse(hwnd, Mouse::Move, 120, 60);
             post_mouse(hwnd, Mouse::Release, 120, 60);
         }},
        {[&] { return !width.empty(); },
         [&] {
             EXPECT_EQ(complete, 1);
             // A click: a tenth of the width, and after a switch to Julia and back the
             // width before the click returns.
             width.clear();
             // The width was emptied just before, so the next step can tell that this dialog has
             // run and not the first one.
             on_dialog("ZQCONDITION", [&](HWND dlg) {
                 width = control_text(dlg, 507);
                 click(dlg, 502);
                 click(dlg, 501);
                 julia_w = field(dlg, 507);
                 press_escape(dlg);
             });
             post_mouse(hwnd, Mouse::Press, 30, 30);
             post_mouse(hwnd, Mouse::Release, 30, 30);
         }},
        {[&] { return !width.empty() && window_active(hwnd); },
         [&] {
             // After a drag the switch to Julia keeps ten times the dragged width. The
             // dialog then counts as opened from the menu: CANCEL leaves the mark.
             run_pending(); // the repaint on activation, which would wipe a mark
             // No mouse move is sent this time: the 20 pixels between press and release are enough
             // to make it a drag.
             on_dialog("ZQCONDITION", [&](HWND dlg) {
                 click(dlg, 502);
                 click(dlg, 501);
                 dragged_back = field(dlg, 507);
                 click(dlg, IDCANCEL);
                 // Read right after CANCEL, before a repaint could remove the mark.
                 left_marked = client_pixel(hwnd, 100, 50);
             });
             post_mouse(hwnd, Mouse::Press, 100, 50);
             post_mouse(hwnd, Mouse::Release, 120, 60);
         }},
        {[&] { return dragged_back != 0; }, [] {}},
    });
    EXPECT_EQ(marked, before ^ 0xFFFFFFu);
    EXPECT_EQ(after, before);
    // The pressed pixel mapped to the plane. With a computation width of 400, pixel 100 gives
    // (0.25 - 0.5) * 4 - 0.75 = -1.75.
    EXPECT_EQ(x, e15(((100.0) / comp_x - 0.5) * w + cx));
    EXPECT_EQ(width, e15(4.0 / 10.0f));
    // The width passed through a division by ten, the field's text and a multiplication, so a tiny
    // rounding error is allowed.
    EXPECT_NEAR(julia_w, 4.0, 1e-12);
    // The drag covers 20 pixels, and each is 4 / comp_x wide. At a computation width of 400 that
    // is 0.2, and ten times that is 2.
    EXPECT_DOUBLE_EQ(dragged_back, 20.0 * 4.0 / comp_x * 10.0f);
    EXPECT_EQ(left_marked, before ^ 0xFFFFFFu);
}

// The limit is stored in 16 unsigned bits. Input that does not fit or is no number is stored as 0
// without a message, while an infinite width is refused with one and keeps the dialog open.
TEST(Condition, LimitFieldAndInfiniteValues) {
    struct Case {
        // 70000 must give 0 and not the 4464 left by cutting it to 16 bits; 65535 is the largest
        // value that gets through.
        const char *text;
        unsigned short stored;
    } limits[] = {{"70000", 0}, {"-5", 0}, {"abc", 0}, {"65535", 65535}, {"1000", 1000}};
    std::vector<BoxRecord> boxes;
    bool open_after_refusal = false;
    run_program({
        {drawing_done,
         [&] {
             for (const Case &c : limits) {
                 with_condition([&](HWND dlg) {
                     type_text(dlg, 508, c.text);
                     press_enter(dlg);
                 });
                 EXPECT_EQ(max_count, c.stored) << c.text;
             }
             // The last case left 1000 behind, and the records are emptied so that only the
             // refusal below is counted.
             max_count = 50;
             take_boxes();
             with_condition([&](HWND dlg) {
                 // Beyond the range of a double, so it scans as infinite.
                 type_text(dlg, 507, "1e400");
                 // Queued before Enter, because the message box appears while the key press is
                 // being handled.
                 queue_box_answer(IDOK);
                 press_enter(dlg);
                 when_still_open(dlg, [&](HWND d) {
                     open_after_refusal = true;
                     press_escape(d);
                 });
             });
             boxes = take_boxes();
         }},
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quazel (Condition)");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
    // The message has to name the field at fault.
    EXPECT_NE(boxes[0].text.find("W"), std::string::npos);
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(w, 4.0);
}

// Opens the Size dialog from the menu; the window fit follows when it closes.
void with_size(const std::function<void(HWND)> &fn) {
    // As with the Condition dialog, the handler must be waiting before the command opens the
    // dialog.
    on_dialog("ZQSIZE", fn);
    SendMessage(hwnd, WM_COMMAND, 121, 0);
}

// Fills display width, display height, computation width and computation height, in that order.
void type_sizes(HWND dlg, int dx, int dy, int cxs, int cys) {
    type_text(dlg, 194, std::to_string(dx));
    type_text(dlg, 195, std::to_string(dy));
    type_text(dlg, 196, std::to_string(cxs));
    type_text(dlg, 197, std::to_string(cys));
}

// In mode 0 a larger computation size raises the question, and Yes switches to mode 1. The display
// then shows part of the picture, and the second step scrolls it once the new drawing is done.
TEST(Size, LargerComputationSizeAsksSwitchesModeAndShowsScrollBars) {
    std::vector<BoxRecord> boxes;
    int disp_w = 0;
    run_program({
        {drawing_done,
         [&] {
             disp_w = disp_x;
             take_boxes();
             queue_box_answer(IDYES);
             with_size([&](HWND dlg) {
                 type_sizes(dlg, disp_x, disp_y, 900, 700);
                 press_enter(dlg);
             });
             boxes = take_boxes();
             EXPECT_EQ(area_flag, 1);
             EXPECT_EQ(comp_x, 900);
             EXPECT_EQ(comp_y, 700);
             EXPECT_EQ(disp_x, disp_w); // the window keeps the display size
             EXPECT_GT(scroll_bar_extent(hwnd, SB_HORZ), 0);
             EXPECT_GT(scroll_bar_extent(hwnd, SB_VERT), 0);
             // The scroll range is the part of the picture that does not fit: a display width of
             // 300 leaves 600.
             EXPECT_EQ(nHMax, 900 - disp_x);
             EXPECT_EQ(LPbmi->bmiHeader.biWidth, 900);
             EXPECT_EQ(complete, 0);
         }},
        {drawing_done,
         [] {
             // Scrolling moves the picture.
             SendMessage(hwnd, WM_HSCROLL, SB_PAGEDOWN, 0);
             run_pending();
             // A page is one display width, cut at the end of the range. With a display width of
             // 500 the range is 400, so the position stops at 400.
             EXPECT_EQ(nHPos, std::min<int>(disp_x, nHMax));
             // The left edge of the window now shows the picture column at the scroll position.
             EXPECT_EQ(screen_pixel(hwnd, 0, 0), palette_rgb(block_index(nHPos, 0)));
         }},
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "表示エリアと計算エリアを違う値に設定しますか？");
    EXPECT_EQ(boxes[0].caption, "Quazel (Size)");
    // 0x30 is the exclamation icon and 0x04 the Yes and No buttons.
    EXPECT_EQ(boxes[0].style, 0x34u);
}

// Each opening starts from the sizes and mode the one before it stored, so the order of the three
// matters.
TEST(Size, QuestionsClampsAndModeChanges) {
    std::vector<BoxRecord> boxes;
    int result_sizes[4] = {};
    bool mark_back = false;
    run_program({
        {drawing_done,
         [&] {
             // Mode 1, display 500 × 300 against computation 400 × 400: clamped to 400 × 300.
             take_boxes();
             queue_box_answer(IDYES);
             with_size([&](HWND dlg) {
                 // Choosing mode 1 first rules out the question about differing sizes and leaves
                 // the clamp as the only one.
                 click(dlg, 602);
                 type_sizes(dlg, 500, 300, 400, 400);
                 press_enter(dlg);
             });
             result_sizes[0] = disp_x;
             result_sizes[1] = disp_y;
             result_sizes[2] = comp_x;
             result_sizes[3] = comp_y;
             boxes = take_boxes();
             // 601 with differing sizes asks; No puts the mark back on the mode in force.
             queue_box_answer(IDNO);
             with_size([&](HWND dlg) {
                 type_sizes(dlg, 300, 200, 400, 400);
                 click(dlg, 601);
                 // The condition is never true, so this just lets the event loop run for 50 ms
                 // before the marks are read.
                 run_until([] { return false; }, 50);
                 mark_back = is_checked(dlg, 602) && !is_checked(dlg, 601);
                 press_escape(dlg);
             });
             auto q = take_boxes();
             ASSERT_EQ(q.size(), 1u);
             EXPECT_EQ(q[0].text, "表示エリアを計算エリアと同じ値に設定しますか？");
             // 601 while the sizes differ, Yes, then OK: not a change of the mode alone, the
             // display takes the computation size (result 1); the picture is kept.
             BYTE *block = LPBits;
             queue_box_answer(IDYES);
             with_size([&](HWND dlg) {
                 click(dlg, 601); // sizes differ (400×300 vs 400×400): asks
                 click(dlg, IDOK);
             });
             EXPECT_EQ(take_boxes().size(), 1u);
             EXPECT_EQ(size_change, 1);
             EXPECT_EQ(area_flag, 0);
             EXPECT_EQ(disp_x, 400);
             EXPECT_EQ(disp_y, 400);
             EXPECT_EQ(comp_x, 400);
             EXPECT_EQ(comp_y, 400);
             // The computation size stayed 400 x 400, so the picture's memory is still the same
             // block.
             EXPECT_EQ(LPBits, block);
         }},
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "表示エリアを計算エリア内に設定し直します。？");
    EXPECT_EQ(result_sizes[0], 400);
    EXPECT_EQ(result_sizes[1], 300);
    EXPECT_EQ(result_sizes[2], 400);
    EXPECT_EQ(result_sizes[3], 400);
    EXPECT_TRUE(mark_back);
}

// The bounds are checked both by OK and by a click on 601. Either way one message appears and
// neither of the size questions follows.
TEST(Size, SizesOutOfBoundsAreRefusedBeforeAnyQuestion) {
    std::vector<BoxRecord> boxes;
    HWND focus_wanted, focus;
    bool still_open = false;
    short comp_before = 0;
    run_program({
        {drawing_done,
         [&] {
             comp_before = comp_x;
             take_boxes();
             // One answer for each of the two refusals.
             queue_box_answer(IDOK);
             queue_box_answer(IDOK);
             with_size([&](HWND dlg) {
                 type_sizes(dlg, 300, 200, 9000, 400);
                 press_enter(dlg);
                 // Goes on only if the dialog outlived the refusal, and works in that same dialog.
                 when_still_open(dlg, [&](HWND d) {
                     still_open = true;
                     // The computation width, 9000, is the value out of bounds, so its field
                     // should have the focus.
                     focus_wanted = GetDlgItem(d, 196);
                     focus = focused_control(d);
                     // Zero is just below the lower bound, and this time the mode button has to
                     // refuse it.
                     type_sizes(d, 0, 200, 400, 400);
                     click(d, 601);
                     press_escape(d);
                 });
             });
             boxes = take_boxes();
             clear_box_answers(); // an answer left over must not reach the quit question
         }},
    });
    ASSERT_EQ(boxes.size(), 2u);
    for (const BoxRecord &b : boxes) {
        EXPECT_EQ(b.text, "Width and height must be 1 to 8192.");
        EXPECT_EQ(b.caption, "Quazel (Size)");
        EXPECT_EQ(b.style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
    }
    EXPECT_TRUE(still_open);
    EXPECT_EQ(focus, focus_wanted);
    EXPECT_EQ(comp_x, comp_before);
}

// Three openings that leave the sizes alone. An unchanged LPBits shows that the picture was not
// allocated anew.
TEST(Size, NoChangeGivesNothingToFit) {
    short before_x = 0, before_y = 0;
    BYTE *block = nullptr;
    run_program({
        {drawing_done,
         [&] {
             before_x = disp_x;
             before_y = disp_y;
             block = LPBits;
             with_size([](HWND dlg) { press_enter(dlg); });
             EXPECT_EQ(size_change, 0);
             EXPECT_EQ(disp_x, before_x);
             EXPECT_EQ(disp_y, before_y);
             EXPECT_EQ(LPBits, block);
             // Unlike OK in the Condition dialog, OK without a change does not restart the
             // drawing.
             EXPECT_EQ(complete, 1);
             // The mode alone: result 0, the new mode stored, nothing resized or restarted.
             with_size([](HWND dlg) {
                 click(dlg, 602);
                 press_enter(dlg);
             });
             EXPECT_EQ(size_change, 0);
             EXPECT_EQ(area_flag, 1);
             EXPECT_EQ(LPBits, block);
             // Back with 601 while the sizes agree: no question.
             take_boxes();
             with_size([](HWND dlg) {
                 click(dlg, 601);
                 press_enter(dlg);
             });
             EXPECT_TRUE(take_boxes().empty());
             EXPECT_EQ(area_flag, 0);
             EXPECT_EQ(LPBits, block);
         }},
    });
}

} // namespace
