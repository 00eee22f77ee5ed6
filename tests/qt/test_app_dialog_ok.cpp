// What OK stores in the Condition and Size dialogs, and the zoom mark of a click, read from
// the window's pixels.
#include "app_support.h"
#include "codec/numtext.h"

using namespace quazel_test;

namespace {

// The program's own formatter is used, so a field's whole text can be compared with the expected
// number, down to the sign, the fifteen decimals and the exponent.
std::string e15(double v) {
    char text[32];
    format_e15(text, sizeof text, v);
    return text;
}

// The handler is registered first because SendMessage returns only once the dialog has closed.
// Callers rely on that and read the stored globals on the next line.
void with_condition(const std::function<void(HWND)> &fn) {
    on_dialog("ZQCONDITION", fn);
    SendMessage(hwnd, WM_COMMAND, 111, 0);
}

// Julia is clicked before anything is typed, since the switch refills the fields and would drop
// earlier input. The outcome is read twice: from the globals after OK, and from the fields of a
// second opening that is cancelled.
TEST(ConditionOk, InJuliaModeStoresTheModeTheConstantAndTheView) {
    bool julia_checked = false;
    std::string a_shown, b_shown;
    run_program({
        {drawing_done,
         [&] {
             with_condition([](HWND dlg) {
                 click(dlg, 502);
                 type_text(dlg, 503, "+1.0e-01");
                 type_text(dlg, 504, "-2.0e-01");
                 type_text(dlg, 505, "-8.0e-01");
                 type_text(dlg, 506, "+1.56e-01");
                 type_text(dlg, 507, "+3.0e+00");
                 type_text(dlg, 508, "120");
                 click(dlg, IDOK);
             });
             EXPECT_EQ(zq_flag, 1);
             // Exact equality is meant: the text "-8.0e-01" has to scan to the same double as the
             // literal -0.8.
             EXPECT_EQ(ca, -0.8);
             EXPECT_EQ(cb, 0.156);
             EXPECT_EQ(cx, 0.1);
             EXPECT_EQ(cy, -0.2);
             EXPECT_EQ(w, 3.0);
             EXPECT_EQ(max_count, 120);
             EXPECT_EQ(complete, 0) << "OK restarts the drawing";
             // The next opening is in Julia mode with that constant.
             with_condition([&](HWND dlg) {
                 julia_checked = is_checked(dlg, 502) && !is_checked(dlg, 501);
                 a_shown = control_text(dlg, 505);
                 b_shown = control_text(dlg, 506);
                 click(dlg, IDCANCEL);
             });
         }},
    });
    EXPECT_TRUE(julia_checked);
    EXPECT_EQ(a_shown, e15(-0.8));
    EXPECT_EQ(b_shown, e15(0.156));
}

// "Manderbrot" brings back the limit saved at the switch to Julia, not the one on screen.
TEST(ConditionOk, ManderbrotRestoresTheSavedLimitOverTheOneShown) {
    // Filled while the dialogs are open and checked after the run, when the controls no longer
    // exist.
    std::string same_dialog, next_dialog, next_width;
    run_program({
        {drawing_done,
         [&] {
             with_condition([&](HWND dlg) {
                 click(dlg, 502); // saves the limit 50 and the width 4
                 type_text(dlg, 508, "222");
                 click(dlg, 501);
                 same_dialog = control_text(dlg, 508);
                 click(dlg, 502);
                 type_text(dlg, 508, "300");
                 click(dlg, IDOK); // Julia with the limit 300
             });
             // A failed ASSERT leaves only this lambda, so the checks after run_program still run.
             ASSERT_EQ(max_count, 300);
             with_condition([&](HWND dlg) {
                 ASSERT_EQ(control_text(dlg, 508), "300");
                 click(dlg, 501);
                 next_dialog = control_text(dlg, 508);
                 next_width = control_text(dlg, 507);
                 click(dlg, IDCANCEL);
             });
         }},
    });
    EXPECT_EQ(same_dialog, "50");
    // The limit in force was 300 when this dialog opened, yet the 50 saved in the earlier dialog
    // comes back.
    EXPECT_EQ(next_dialog, "50");
    EXPECT_EQ(next_width, e15(4.0));
}

// A click (no horizontal movement) marks a tenth of the picture around the clicked point:
// every pixel inside is inverted, every one outside is as it was.
TEST(ConditionOk, TheMarkOfAClickIsTheInvertedTenthAroundIt) {
    // Three pictures of the client area: before the click, with the dialog open, and straight
    // after CANCEL while its handler still runs.
    std::vector<std::uint32_t> before, marked, after;
    int width = 0, height = 0;
    const int bx = 120, by = 90;
    run_program({
        {drawing_done,
         [&] {
             // Pending paints are finished first, so that the mark is the one difference between
             // the pictures.
             run_pending();
             before = read_client(hwnd, &width, &height);
             on_dialog("ZQCONDITION", [&](HWND dlg) {
                 int w2, h2;
                 marked = read_client(hwnd, &w2, &h2);
                 click(dlg, IDCANCEL);
                 after = read_client(hwnd, &w2, &h2);
             });
             // Press and release at the same point make the click; the handler is already waiting
             // for the dialog it opens. The next step starts once that handler has filled the last
             // picture.
             post_mouse(hwnd, Mouse::Press, bx, by);
             post_mouse(hwnd, Mouse::Release, bx, by);
         }},
        {[&] { return !after.empty(); }, [] {}},
    });
    ASSERT_EQ(marked.size(), before.size());
    // Half the mark's sides, in whole pixels. With a computation width of 300, dx is 15 and the
    // mark spans x from 105 to 134, which is 30 pixels or a tenth.
    const int dx = comp_x / 20, dy = comp_y / 20;
    ASSERT_GT(dx, 2);
    int wrong = 0, inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The right and bottom edges are exclusive, which makes the sides exactly 2 * dx and 2
            // * dy.
            const bool in = x >= bx - dx && x < bx + dx && y >= by - dy && y < by + dy;
            inside += in;
            const std::uint32_t want =
                in ? before[y * width + x] ^ 0xFFFFFFu : before[y * width + x];
            // Every mismatch is counted, but only the first five are reported one by one.
            if (marked[y * width + x] != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << (in ? " inside" : " outside");
        }
    EXPECT_EQ(wrong, 0);
    // Shows that the expected rectangle lies wholly inside the client area, so no part of it went
    // unchecked.
    EXPECT_EQ(inside, 4 * dx * dy);
    EXPECT_EQ(after, before) << "CANCEL inverts the mark back";
}

// Runs the Size dialog itself, without the window fit. A question nobody expected shows a
// real box: after a while it is answered No and the dialog cancelled, so a fault ends the
// case with a failure rather than a wait.
int size_dialog(const std::function<void(HWND)> &fn) {
    // The timers are armed before fn runs, because a click on OK in fn can block inside a
    // question. The later one tests IsWindow, since by then the dialog has normally closed.
    on_dialog("ZQSIZE", [fn](HWND dlg) {
        QTimer::singleShot(1000, [dlg] {
            if (box_showing()) box_press(IDNO);
            QTimer::singleShot(100, [dlg] {
                if (IsWindow(dlg)) click(dlg, IDCANCEL);
            });
        });
        fn(dlg);
    });
    const int r = DialogBox(hInstance, "ZQSIZE", hwnd, lpfnSizeDlgProc);
    // Answers that no question used up are dropped here, or the next box to appear would take
    // them.
    clear_box_answers();
    return r;
}

// Asked in mode 0 when a display side is smaller than the computation side; Yes switches to mode
// 1.
const char same_question[] = "表示エリアと計算エリアを違う値に設定しますか？";
// Asked when a display side exceeds the computation side; Yes cuts that side down.
const char clamp_question[] = "表示エリアを計算エリア内に設定し直します。？";

// One press of OK: the state before it, the input, the questions expected in order, and the state
// after it.
struct SizeCase {
    const char *what;
    short area, dx, dy, cxs, cys; // in force when the dialog opens
    int mode_click;               // 601, 602 or 0
    short tdx, tdy, tcx, tcy;     // typed into the four fields
    std::vector<const char *> questions;
    // Bit 1 stands for a changed display size and bit 2 for a changed computation size, both
    // measured after the clamp against the sizes at opening. From 300 x 200 to 320 x 240 in both
    // gives 3; a change of mode alone gives 0.
    int result;
    short s_area, s_dx, s_dy, s_cx, s_cy; // stored by OK
};

// Steps 2 to 4 of OK: the questions, the clamp, and the two bits of the result.
TEST(SizeOk, QuestionsClampAndTheBitsOfTheResult) {
    const char *const same = same_question, *const clamp = clamp_question;
    // clang-format off
    const SizeCase cases[] = {
        // opened with: area, display, computation; click; typed: display, computation;
        // questions asked; result; stored: area, display, computation
        {"mode 0, display larger: only the second question, clamped, mode kept",
         0, 300, 200, 300, 200,   0, 350, 250, 320, 240, {clamp},         3, 0, 320, 240, 320, 240},
        {"mode 0, clamped back to the old display: nothing changed",
         0, 300, 200, 300, 200,   0, 350, 200, 300, 200, {clamp},         0, 0, 300, 200, 300, 200},
        {"mode 1, height clamped",
         1, 300, 200, 400, 400,   0, 300, 450, 400, 400, {clamp},         1, 1, 300, 400, 400, 400},
        {"mode 1, display only",
         1, 300, 200, 400, 400,   0, 350, 200, 400, 400, {},              1, 1, 350, 200, 400, 400},
        {"mode 1, computation only",
         1, 300, 200, 400, 400,   0, 300, 200, 500, 400, {},              2, 1, 300, 200, 500, 400},
        {"mode 0, both questions in one press",
         0, 300, 200, 300, 200,   0, 350, 150, 300, 200, {same, clamp},   1, 1, 300, 150, 300, 200},
        {"the mode alone, 0 to 1",
         0, 300, 200, 300, 200, 602, 300, 200, 300, 200, {},              0, 1, 300, 200, 300, 200},
        {"the mode alone, 1 to 0 with equal sizes",
         1, 300, 200, 300, 200, 601, 300, 200, 300, 200, {},              0, 0, 300, 200, 300, 200},
    };
    // clang-format on
    run_program({
        {drawing_done,
         [&] {
             const short keep[5] = {area_flag, disp_x, disp_y, comp_x, comp_y};
             for (const SizeCase &c : cases) {
                 SCOPED_TRACE(c.what);
                 area_flag = c.area;
                 disp_x = c.dx;
                 disp_y = c.dy;
                 comp_x = c.cxs;
                 comp_y = c.cys;
                 take_boxes();
                 for (std::size_t k = 0; k < c.questions.size(); ++k)
                     queue_box_answer(IDYES);
                 const int r = size_dialog([&](HWND dlg) {
                     if (c.mode_click) click(dlg, c.mode_click);
                     type_text(dlg, 194, std::to_string(c.tdx));
                     type_text(dlg, 195, std::to_string(c.tdy));
                     type_text(dlg, 196, std::to_string(c.tcx));
                     type_text(dlg, 197, std::to_string(c.tcy));
                     click(dlg, IDOK);
                 });
                 std::vector<std::string> asked;
                 for (const BoxRecord &b : take_boxes())
                     asked.push_back(b.text);
                 EXPECT_EQ(asked, std::vector<std::string>(c.questions.begin(), c.questions.end()));
                 EXPECT_EQ(r, c.result);
                 EXPECT_EQ(size_change, c.result);
                 EXPECT_EQ(area_flag, c.s_area);
                 EXPECT_EQ(disp_x, c.s_dx);
                 EXPECT_EQ(disp_y, c.s_dy);
                 EXPECT_EQ(comp_x, c.s_cx);
                 EXPECT_EQ(comp_y, c.s_cy);
             }
             area_flag = keep[0];
             disp_x = keep[1];
             disp_y = keep[2];
             comp_x = keep[3];
             comp_y = keep[4];
         }},
    });
}

// The Yes to the first question must not leave mode 1 behind when the second is refused: nothing
// is stored until all questions are passed.
TEST(SizeOk, NoToAQuestionOfOkStoresNothing) {
    run_program({
        {drawing_done,
         [&] {
             const short old_x = disp_x, old_cx = comp_x;
             take_boxes();
             queue_box_answer(IDYES); // to the first question: mode 1
             queue_box_answer(IDNO);  // to the second: the dialog stays open
             const int r = size_dialog([&](HWND dlg) {
                 // A width above the computation width and a height below it bring up both
                 // questions in one press.
                 type_text(dlg, 194, std::to_string(comp_x + 50));
                 type_text(dlg, 195, std::to_string(disp_y - 20));
                 click(dlg, IDOK);
                 // Both questions are answered within the click, so they are already recorded
                 // here, with the dialog still open.
                 EXPECT_EQ(take_boxes().size(), 2u);
                 EXPECT_EQ(disp_x, old_x);
                 click(dlg, IDCANCEL);
             });
             EXPECT_EQ(r, 0);
             EXPECT_EQ(area_flag, 0);
             EXPECT_EQ(disp_x, old_x);
             EXPECT_EQ(comp_x, old_cx);
         }},
    });
}

} // namespace
