// The program as a whole on the offscreen layer: start-up, the title screen, the first
// drawing, sizing, scrolling, the zoom gesture, the NDP dialog and quitting.
#include <QApplication>
#include <QStyle>

#include "app_support.h"

using namespace quazel_test;

namespace {

// Starts the whole program once or more per test and steers it with a list of steps, each waiting
// for a condition and then acting on the running window. Checks read the program's own globals,
// such as comp_x and comp_y for the picture size, cj for the rows left to draw and complete for a
// finished picture. Message boxes and beeps are recorded and compared as well. Steps run in order,
// so a later condition is looked at only after the earlier actions. Simulated processor and
// display facts must be set before a run, and TearDown resets them.
class App : public ::testing::Test {
  protected:
    void TearDown() override { reset_system_facts(); }
};

// The ending that the title screen puts after the system information. The tests append it to the
// text they expect, or count how often it occurs.
const char question[] = "\n\nよろしいですか？";

TEST_F(App, StartsWithTheTitleScreenThenDrawsTheWindowsSize) {
    std::vector<BoxRecord> boxes;
    int beeps_at_end = -1;
    run_program({
        {drawing_done,
         [&] {
             boxes = take_boxes();
             beeps_at_end = beep_count();
             // Here the client is the 400 × 300 window less the menu bar, so the expected heights
             // below subtract this value.
             const int menu = menu_bar_height(hwnd);
             // The frame and bar measurement of the first sizings, with the true extents.
             EXPECT_EQ(sizeset, 3);
             EXPECT_EQ(win_x_sys, 0);
             EXPECT_EQ(win_y_sys, menu);
             const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
             EXPECT_EQ(win_x_scr, extent);
             EXPECT_EQ(win_y_scr, extent);
             EXPECT_EQ(disp_x, 400);
             EXPECT_EQ(disp_y, 300 - menu);
             EXPECT_EQ(comp_x, disp_x);
             EXPECT_EQ(comp_y, disp_y);
             EXPECT_EQ(title_flag, 0);
             // The screen shows the pixel block in the current palette.
             for (int y = 0; y < comp_y; y += 7)
                 for (int x = 0; x < comp_x; x += 5)
                     ASSERT_EQ(screen_pixel(hwnd, x, y), palette_rgb(block_index(x, y)))
                         << x << "," << y;
             // Showing a bar now measures what the layer really draws.
             area_flag = 1;
             // Larger than the client in both directions, so there is something to scroll.
             comp_x = comp_y = 2000;
             SetScrollRange(hwnd, SB_HORZ, 0, 100, FALSE);
             SetScrollRange(hwnd, SB_VERT, 0, 100, FALSE);
             // The names cross over because a horizontal bar takes away height and a vertical one
             // width.
             EXPECT_EQ(scroll_bar_extent(hwnd, SB_HORZ), win_y_scr);
             EXPECT_EQ(scroll_bar_extent(hwnd, SB_VERT), win_x_scr);
         }},
    });
    // Stops before boxes[0] is touched if nothing was recorded; that there was no second box is
    // checked further down.
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quazel");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(boxes[0].text, std::string("CPU 80486\n浮動小数点演算で実行可\nパレット　サポート"
                                         "\nパレット色数 = 256") +
                                 question);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(beeps_at_end, 1);
}

TEST_F(App, NoAtTheTitleScreenEndsBeforeAnyDrawing) {
    // The second argument answers the title screen's question. With No the program ends by itself,
    // so no step is needed.
    int code = run_program({}, IDNO);
    EXPECT_EQ(code, 0);
    auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(title_flag, 1);
    // No pixel block exists, because none is made until the question has been answered with Yes.
    EXPECT_EQ(LPBits, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    // One question suffix only, although the sizing was nested three deep.
    const std::string text = boxes[0].text;
    // The first occurrence must sit at the very end of the text. The next check has the first and
    // last occurrence coincide, so together they prove that there is exactly one.
    EXPECT_EQ(text.find(question), text.size() - std::strlen(question));
    EXPECT_EQ(text.find(question), text.rfind(question));
}

// A simulated machine and what start-up should make of it. In cpu the low byte runs from 1 to 4
// with the processor, and 0x100 is added when there is a coprocessor, so an 80486 with one gives
// 0x104. The text leaves out the closing question. runs is false in the two rows with neither a
// coprocessor nor a 386 or better.
struct Machine {
    DWORD flags;
    int raster;
    const char *text;
    short cpu, ndp, colors;
    bool runs;
};

TEST_F(App, ProcessorAndDisplayDetection) {
    const Machine machines[] = {
        {WF_CPU486 | WF_80x87, RC_PALETTE,
         "CPU 80486\n浮動小数点演算で実行可\nパレット　サポート\nパレット色数 = 256", 0x104, 1, 256,
         true},
        {WF_CPU486, RC_PALETTE,
         "CPU 80486SX\n固定小数点演算のみ可能\nパレット　サポート\nパレット色数 = 256", 4, 0, 256,
         true},
        {WF_CPU386 | WF_80x87, 0, "CPU 80386  + NDP\n浮動小数点演算で実行可\n固定パレット", 0x103,
         1, 16, true},
        {WF_CPU286 | WF_80x87, RC_PALETTE,
         "CPU 80286  + NDP\n浮動小数点演算で実行可\nパレット　サポート\nパレット色数 = 256", 0x102,
         1, 256, true},
        {WF_CPU286, RC_PALETTE,
         "CPU 80286 \n固定小数点演算のみ可能\nパレット　サポート\nパレット色数 = 256"
         "\nごめんなさい。\n実行するにはＮＤＰが必要です。",
         2, 0, 256, false},
        {0, 0,
         "CPU V30 ? \n固定小数点演算のみ可能\n固定パレット"
         "\nごめんなさい。\n実行するにはＮＤＰが必要です。",
         1, 0, 16, false},
    };
    for (const Machine &m : machines) {
        SCOPED_TRACE(m.text);
        set_win_flags(m.flags);
        set_device_cap(RASTERCAPS, m.raster);
        std::string text;
        short cpu = 0, ndp = -1, colour_mode = 0;
        // Stays empty for a machine that is turned away, because its run ends before there is a
        // drawing to wait for.
        std::vector<Step> steps;
        if (m.runs)
            steps.push_back({drawing_runs, [&] {
                                 // Copied during the run and compared after it, so the checks do
                                 // not depend on what closing the program does to the text.
                                 text = lpSysinfo;
                                 cpu = cpu_flag;
                                 ndp = ndp_flag;
                                 colour_mode = color_flag;
                             }});
        run_program(steps);
        auto boxes = take_boxes();
        if (m.runs) {
            EXPECT_EQ(text, std::string(m.text) + question);
            EXPECT_EQ(cpu, m.cpu);
            EXPECT_EQ(ndp, m.ndp);
            EXPECT_EQ(colour_mode, m.colors);
        } else {
            // Closed at the first sizing, before the title screen and without a message.
            EXPECT_TRUE(boxes.empty());
            // The detected values are still in the globals after the run, which shows that
            // detection had finished before the program closed.
            EXPECT_EQ(cpu_flag, m.cpu);
            EXPECT_EQ(color_flag, m.colors);
        }
        // Drops answers that no box used up, so that they cannot reach a box of the next machine.
        clear_box_answers();
    }
}

// cj counts down from comp_y, so the first condition holds once more than five rows are done and
// the picture is still unfinished. With 280 rows that is from cj = 274 on. The restart abandons
// that picture, and the single beep at the end belongs to the second one.
TEST_F(App, EachFinishedDrawingBeepsOnceAndAnAbandonedOneNever) {
    int beeps_mid = -1;
    run_program({
        {[] { return complete == 0 && cj < comp_y - 5; },
         [&] {
             beeps_mid = beep_count();
             w = 3.0; // restart mid-drawing
             zq_start();
         }},
        {drawing_done, [&] { EXPECT_EQ(beep_count(), 1); }},
    });
    EXPECT_EQ(beeps_mid, 0);
}

// Sizing to the same size must keep block and picture, a new size must start over, and minimizing
// and restoring must do neither. flag_i is 0 before the window is minimized as well, so the step
// that waits for 1 is needed. Without it the last step could run before anything had happened.
TEST_F(App, ResizingRestartsOnlyWhenTheSizeChanged) {
    BYTE *block = nullptr;
    run_program({
        {drawing_done,
         [&] {
             block = LPBits;
             // A sizing to the picture's own size keeps the picture.
             SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(comp_x, comp_y));
             // The same address shows that the block was not allocated anew.
             EXPECT_EQ(LPBits, block);
             EXPECT_EQ(complete, 1);
             post_user_resize(hwnd, 500, 350);
         }},
        {[] { return comp_x == 500; },
         [&] {
             EXPECT_EQ(complete, 0);
             // The resize gives the window size with the menu bar, which is then taken off the
             // height.
             EXPECT_EQ(comp_y, 350 - menu_bar_height(hwnd));
             EXPECT_EQ(LPbmi->bmiHeader.biWidth, 500);
         }},
        {drawing_done, [] { post_window_state(hwnd, WindowState::Minimized); }},
        {[] { return flag_i == 1; }, [] { post_window_state(hwnd, WindowState::Normal); }},
        {[] { return flag_i == 0; },
         [] {
             // Restoring only repaints: the picture and its size stay.
             EXPECT_EQ(complete, 1);
             EXPECT_EQ(comp_x, 500);
         }},
    });
}

TEST_F(App, AClientAreaGrownPastThePictureBoundsByAHiddenBarIsNotTaken) {
    int vbar = 0;
    run_program({
        {drawing_done,
         [] {
             // A fixed picture taller than the window: the vertical bar shows.
             area_flag = 1;
             // The height alone overflows the 400-pixel window, so only the vertical bar is
             // needed.
             comp_x = 100;
             comp_y = 2000;
             post_user_resize(hwnd, 600, 400);
         }},
        {[] { return scroll_bar_extent(hwnd, SB_VERT) > 0; },
         [&] {
             vbar = scroll_bar_extent(hwnd, SB_VERT);
             // The widest client the picture can take, with the bar; the sizing hides the
             // bar, and the client is then wider than that.
             comp_y = 100;
             post_user_resize(hwnd, ZQ_MAX_SIZE + vbar, 400);
         }},
        {[] { return scroll_bar_extent(hwnd, SB_VERT) == 0; },
         [&] {
             RECT r{};
             GetClientRect(hwnd, &r);
             // Hiding the bar hands its width back to the client, which grows from ZQ_MAX_SIZE to
             // ZQ_MAX_SIZE + vbar. disp_x must stay at the limit.
             EXPECT_EQ(r.right, ZQ_MAX_SIZE + vbar);
             EXPECT_EQ(disp_x, ZQ_MAX_SIZE);
             area_flag = 0;
         }},
    });
}

// One scroll message: pos_before is put into nHPos, thumb travels in the low word of lParam, and
// expected is the position afterwards. thumb counts only for SB_THUMBPOSITION.
struct ScrollCase {
    WPARAM code;
    int pos_before, thumb;
    int expected;
};

TEST_F(App, ScrollCodesMoveThePicture) {
    run_program({
        {drawing_done,
         [] {
             // A picture larger than the client, as the Size dialog leaves it.
             area_flag = 1;
             comp_x = 1000;
             comp_y = 600;
             // The picture size is set here without the dialog, so the bitmap header has to be
             // brought into line by hand before the drawing starts.
             LPbmi->bmiHeader.biWidth = comp_x;
             LPbmi->bmiHeader.biHeight = comp_y;
             zq_start();
         }},
        {drawing_done,
         [] {
             SetScrollRange(hwnd, SB_HORZ, 0, 1, FALSE); // lets the sizing compute the ranges
             RECT r;
             GetClientRect(hwnd, &r);
             // Sends the client's present size, which makes the program work out the scroll ranges
             // without changing the window.
             SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(r.right, r.bottom));
             ASSERT_EQ(nHMax, comp_x - disp_x);
             const int M = nHMax, D = disp_x;
             // A line moves by 1 and a page by the visible width, both held within 0 and M. If D
             // were 400 and M 600, a page down from 0 would give 400, and one from 599 would stop
             // at 600. SB_THUMBTRACK leaves the position alone, so the picture moves only when the
             // thumb is let go.
             const ScrollCase cases[] = {
                 {SB_LINEUP, 0, 0, 0},
                 {SB_LINEUP, 5, 0, 4},
                 {SB_LINEDOWN, M, 0, M},
                 {SB_LINEDOWN, 5, 0, 6},
                 {SB_PAGEUP, D - 1, 0, 0},
                 {SB_PAGEDOWN, M - 1, 0, M},
                 {SB_PAGEDOWN, 0, 0, std::min(D, M)},
                 {SB_THUMBPOSITION, 0, 77, 77},
                 {SB_THUMBTRACK, 3, 77, 3},
                 {SB_TOP, 9, 0, 0},
                 {SB_BOTTOM, 9, 0, M},
                 {SB_ENDSCROLL, 9, 0, 9},
             };
             for (const ScrollCase &c : cases) {
                 // Written straight into the variable, so each case starts from its own position
                 // whatever the previous one left.
                 nHPos = static_cast<short>(c.pos_before);
                 SendMessage(hwnd, WM_HSCROLL, c.code, MAKELONG(c.thumb, 0));
                 EXPECT_EQ(nHPos, c.expected) << "code " << c.code;
                 EXPECT_EQ(GetScrollPos(hwnd, SB_HORZ), c.expected);
             }
             // The repaint shows the block from the scroll position.
             nHPos = 40;
             nVPos = 30;
             InvalidateRect(hwnd, nullptr, FALSE);
             // Carries out the repaint before the pixels are read. With the position at (40, 30),
             // screen pixel (x, 5) must show block pixel (x + 40, 35).
             run_pending();
             for (int x = 0; x < disp_x; x += 37)
                 EXPECT_EQ(screen_pixel(hwnd, x, 5), palette_rgb(block_index(x + 40, 35)));
         }},
    });
}

TEST_F(App, ZoomGestureProposesCentreAndWidth) {
    double pcx = 0, pcy = 0, pw = 0;
    short prest = 0;
    run_program({
        {drawing_done,
         [&] {
             nHPos = 10; // as if scrolled
             nVPos = 20;
             // Registered before the mouse input is posted, because letting the button go is what
             // opens the dialog. The handler copies the proposed values while the dialog is open.
             on_dialog("ZQCONDITION", [&](HWND dlg) {
                 pcx = d_cx;
                 pcy = d_cy;
                 pw = d_w;
                 prest = preset;
                 press_escape(dlg);
             });
             post_mouse(hwnd, Mouse::Press, 100, 50);
             post_mouse(hwnd, Mouse::Move, 140, 90);
             post_mouse(hwnd, Mouse::Release, 140, 90);
         }},
        {[&] { return pw != 0; },
         [&] {
             // preset is 1 while the dialog is open with the dragged values and 0 again once it
             // has closed.
             EXPECT_EQ(prest, 1);
             EXPECT_EQ(preset, 0);
             // The press point, shifted by the scroll position, becomes the centre. With comp_x =
             // 400, w = 4 and cx = 0, column 110 gives (0.275 - 0.5) · 4 = -0.9.
             EXPECT_DOUBLE_EQ(pcx, ((100.0 + 10) / comp_x - 0.5) * w + cx);
             EXPECT_DOUBLE_EQ(pcy, ((50.0 + 20) / comp_y - 0.5) * h + cy);
             // The 40 pixels dragged sideways become the new width: 40 of 400 columns at w = 4
             // make 0.4.
             EXPECT_DOUBLE_EQ(pw, 40.0 * w / comp_x);
             EXPECT_EQ(complete, 1); // CANCEL: nothing restarts
             // A release without a press in the client area does nothing.
             pw = 0;
             post_mouse(hwnd, Mouse::Release, 10, 10);
         }},
        {[] {
             // Works off the posted release before pw is looked at; otherwise the check could pass
             // before the release had been handled.
             run_pending();
             return true;
         },
         [&] { EXPECT_EQ(pw, 0); }},
    });
}

// Button 801 needs a coprocessor and 802 a 386 or better. Each machine opens the dialog twice with
// the same click, leaving first with Cancel, which must keep ndp_flag, and then with OK. After a
// refusal even OK keeps the old value.
TEST_F(App, NdpDialogRefusesWhatTheMachineCannotRun) {
    struct Case {
        DWORD flags;
        int button;
        // Null means that the choice is accepted and no box is expected.
        const char *refusal;
        short ndp_after_ok;
    } cases[] = {
        {WF_CPU486, 801, "NDP is not exist.", 0},
        {WF_CPU286 | WF_80x87, 802, "CPU is not 386up.", 1},
        {WF_CPU486 | WF_80x87, 802, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        set_win_flags(c.flags);
        std::vector<BoxRecord> boxes;
        bool other_checked = false;
        short after_cancel = -1, after_ok = -1;
        run_program({
            {drawing_runs,
             [&] {
                 take_boxes();
                 on_dialog("ZQNDP", [&](HWND dlg) {
                     queue_box_answer(IDOK); // for a refusal
                     click(dlg, c.button);
                     // The condition never holds, so this simply handles messages until the limit
                     // of 50 is used up, which gives a refusal time to appear and be answered.
                     run_until([] { return false; }, 50);
                     // An accepted choice raises no box, so its queued answer is still waiting and
                     // would go to a later one.
                     clear_box_answers();
                     other_checked = is_checked(dlg, c.button == 801 ? 802 : 801);
                     click(dlg, IDCANCEL);
                 });
                 SendMessage(hwnd, WM_COMMAND, 123, 0);
                 after_cancel = ndp_flag;
                 // Only the boxes of the first visit are kept for the checks; those of the second
                 // are discarded below.
                 boxes = take_boxes();
                 on_dialog("ZQNDP", [&](HWND dlg) {
                     queue_box_answer(IDOK);
                     click(dlg, c.button);
                     run_until([] { return false; }, 50);
                     clear_box_answers();
                     click(dlg, IDOK);
                 });
                 SendMessage(hwnd, WM_COMMAND, 123, 0);
                 after_ok = ndp_flag;
                 take_boxes();
             }},
        });
        // Start-up sets the flag to 1 when there is a coprocessor, and Cancel has to bring back
        // that value.
        const short start = (c.flags & WF_80x87) ? 1 : 0;
        EXPECT_EQ(after_cancel, start);
        EXPECT_EQ(after_ok, c.ndp_after_ok);
        if (c.refusal) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.refusal);
            EXPECT_EQ(boxes[0].caption, "Quazel (NDP)");
            EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK));
            EXPECT_TRUE(other_checked); // the mark went back
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

// Each of the four ways to ask gets its own answer, queued just before it, so an answer cannot
// slip to the wrong box. Posted input needs run_pending to be handled, while the session messages
// are sent and return their result directly.
TEST_F(App, QuittingAsksAndNoKeepsEverything) {
    LRESULT session = -1;
    std::vector<BoxRecord> boxes;
    run_program({
        {drawing_runs,
         [&] {
             take_boxes();
             queue_box_answer(IDNO);
             post_menu_command(hwnd, 105);
             run_pending();
             EXPECT_TRUE(IsWindow(hwnd));
             queue_box_answer(IDNO);
             post_close_box(hwnd);
             run_pending();
             EXPECT_TRUE(IsWindow(hwnd));
             queue_box_answer(IDNO);
             session = SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0);
             // Zero is how a window objects to the end of the session, so No must give 0 and Yes
             // 1.
             EXPECT_EQ(session, 0);
             queue_box_answer(IDYES);
             session = SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0);
             EXPECT_EQ(session, 1);
             EXPECT_TRUE(IsWindow(hwnd)); // the system ends the session, not the window
             boxes = take_boxes();
         }},
    });
    ASSERT_EQ(boxes.size(), 4u); // Exit, the close box, and two ends of session
    for (const BoxRecord &b : boxes) {
        EXPECT_EQ(b.text, "終了しますか ?");
        EXPECT_EQ(b.caption, "Quazel");
        EXPECT_EQ(b.style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    }
}

// The close arrives once more than three rows are drawn, when the pixel block is in use. The
// program must still end with code 0, release the block and not beep, as the picture was never
// finished.
TEST_F(App, QuittingMidDrawingFreesThePicture) {
    int code = run_program({
        {[] { return complete == 0 && cj < comp_y - 3; },
         [] {
             queue_box_answer(IDYES);
             post_close_box(hwnd);
         }},
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(LPBits, nullptr);
    EXPECT_EQ(beep_count(), 0);
}

} // namespace
