// The running program with its rows computed ahead: while a dialog is open no row appears,
// however far the workers have got; once it closes, the drawing goes on from the same row
// and ends in the one-thread picture.
#include "app_support.h"
#include "core/zq11id.h"

using namespace quazel_test;

namespace {

TEST(ProgramOnWorkers, NoRowAppearsWhileADialogIsOpen) {
    short at_open = -1, at_close = -1;
    std::uint32_t top_at_open = 0, top_at_close = 0;
    std::vector<BYTE> block, want;
    run_program({
        {drawing_runs,
         [] {
             threads = 4;
             cx = -0.745, cy = 0.11, w = 0.02;
             max_count = 5000;
             zq_start();
         }},
        {[] { return drawing_runs() && cj < comp_y - 3; },
         [&] {
             on_dialog("ZQABOUT", [&](HWND dlg) {
                 at_open = cj;
                 top_at_open = client_pixel(hwnd, 5, cj - 1);
                 QTimer::singleShot(300, [&, dlg] {
                     at_close = cj;
                     top_at_close = client_pixel(hwnd, 5, cj - 1);
                     click(dlg, IDOK);
                 });
             });
             SendMessage(hwnd, WM_COMMAND, IDM_ABOUT, 0);
         }},
        {drawing_done,
         [&] {
             block = pixel_block();
             want = one_thread_block();
         }},
    });
    threads = 0;
    EXPECT_GT(at_open, 0);
    EXPECT_EQ(at_close, at_open);
    EXPECT_EQ(top_at_close, top_at_open) << "the next row was drawn behind the dialog";
    EXPECT_EQ(block, want);
}

} // namespace
