// The main window's answers to the system: About, the machines that cannot run, a sizing at
// the picture's size, activation, palette changes, and the help commands.
#include "app_support.h"

using namespace quazel_test;

namespace {

const char question[] = "\n\nよろしいですか？";

TEST(About, EscapeAndTheCloseBoxKeepItOpenAndItShowsTheSystemText) {
    std::string shown, sysinfo;
    bool open_after_escape = false;
    run_program({
        {drawing_done,
         [&] {
             on_dialog("ZQABOUT", [&](HWND dlg) {
                 shown = control_text(dlg, 198);
                 press_escape(dlg);
                 click_close_box(dlg);
                 when_still_open(dlg, [&](HWND d) {
                     open_after_escape = true;
                     press_enter(d);
                 });
             });
             SendMessage(hwnd, WM_COMMAND, 192, 0); // returns once the dialog has ended
             sysinfo = lpSysinfo;
         }},
    });
    EXPECT_TRUE(open_after_escape);
    EXPECT_EQ(shown, sysinfo);
    // The title screen's question is its last line.
    EXPECT_EQ(shown, std::string("CPU 80486\n浮動小数点演算で実行可\nパレット　サポート"
                                 "\nパレット色数 = 256") +
                         question);
}

// A machine that can run neither path closes at its first sizing; only a window first shown
// minimised lives on to show the apology in About once it is restored.
TEST(About, TheMachinesThatCannotRunApologise) {
    const struct {
        DWORD flags;
        int raster;
        const char *text;
    } machines[] = {
        {WF_CPU286, RC_PALETTE,
         "CPU 80286 \n固定小数点演算のみ可能\nパレット　サポート\nパレット色数 = 256"
         "\nごめんなさい。\n実行するにはＮＤＰが必要です。"},
        {0, 0,
         "CPU V30 ? \n固定小数点演算のみ可能\n固定パレット"
         "\nごめんなさい。\n実行するにはＮＤＰが必要です。"},
    };
    for (const auto &m : machines) {
        SCOPED_TRACE(m.text);
        set_win_flags(m.flags);
        set_device_cap(RASTERCAPS, m.raster);
        std::string shown;
        bool drawn = true;
        run_program(
            {
                {[] { return flag_i == 1; }, [] { post_window_state(hwnd, WindowState::Normal); }},
                {[] { return flag_i == 0; },
                 [&] {
                     drawn = LPBits != nullptr;
                     on_dialog("ZQABOUT", [&](HWND dlg) {
                         shown = control_text(dlg, 198);
                         click(dlg, IDOK);
                     });
                     SendMessage(hwnd, WM_COMMAND, 192, 0);
                 }},
            },
            IDYES, 30000, SW_SHOWMINIMIZED);
        reset_system_facts();
        EXPECT_EQ(shown, m.text);
        EXPECT_FALSE(drawn);
        EXPECT_TRUE(take_boxes().size() <= 1u) << "no title box, at most the quit question";
    }
}

// Positions left over from scrolling: plain ones, and one a thumb message made out of range.
TEST(Sizing, ASizingAtThePictureSizeReturnsBothScrollPositionsToZero) {
    run_program({
        {drawing_done,
         [] {
             BYTE *block = LPBits;
             for (int thumb : {0, 40000}) {
                 SCOPED_TRACE(thumb);
                 nHPos = 5;
                 nVPos = 7;
                 if (thumb) {
                     SendMessage(hwnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(thumb, 0));
                     SendMessage(hwnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(thumb, 0));
                     ASSERT_LT(nHPos, 0);
                     ASSERT_LT(nVPos, 0);
                 }
                 SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(comp_x, comp_y));
                 EXPECT_EQ(nHPos, 0);
                 EXPECT_EQ(nVPos, 0);
                 EXPECT_EQ(GetScrollPos(hwnd, SB_HORZ), 0);
                 EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
                 EXPECT_EQ(LPBits, block) << "the picture stays";
                 EXPECT_EQ(complete, 1);
             }
         }},
    });
}

TEST(Activation, AnyActivationRepaintsTheWholeClientArea) {
    run_program({
        {drawing_done,
         [] {
             run_pending();
             const std::uint32_t picture = screen_pixel(hwnd, 30, 20);
             ASSERT_EQ(picture, palette_rgb(block_index(30, 20)));
             for (WPARAM how : {WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE}) {
                 SCOPED_TRACE(how);
                 // Spoil the screen without telling the window, then activate.
                 HDC hdc = GetDC(hwnd);
                 const RECT r{0, 0, disp_x, disp_y};
                 InvertRect(hdc, &r);
                 ReleaseDC(hwnd, hdc);
                 run_pending();
                 ASSERT_EQ(screen_pixel(hwnd, 30, 20), picture ^ 0xFFFFFFu);
                 SendMessage(hwnd, WM_ACTIVATE, how, 0);
                 run_pending();
                 EXPECT_EQ(screen_pixel(hwnd, 30, 20), how ? picture : picture ^ 0xFFFFFFu);
                 EXPECT_EQ(screen_pixel(hwnd, disp_x - 1, disp_y - 1),
                           how ? palette_rgb(block_index(disp_x - 1, disp_y - 1))
                               : palette_rgb(block_index(disp_x - 1, disp_y - 1)) ^ 0xFFFFFFu);
                 InvalidateRect(hwnd, nullptr, FALSE);
                 run_pending();
             }
         }},
    });
}

// Another top-level window that realises palettes of its own and hears of every change.
std::vector<WPARAM> palette_news;

LRESULT watcher_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PALETTECHANGED) palette_news.push_back(wp);
    return DefWindowProc(h, msg, wp, lp);
}

HWND make_watcher() {
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = watcher_proc;
        wc.lpszClassName = "PALWATCH";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindow("PALWATCH", "watcher", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, HWND(), HMENU(),
                        program_instance(), nullptr);
}

void realise_grey(HWND w, BYTE shade) {
    LOGPALETTE lp{0x300, 1, {{shade, shade, shade, 0}}};
    HPALETTE pal = CreatePalette(&lp);
    HDC hdc = GetDC(w);
    SelectPalette(hdc, pal, FALSE);
    RealizePalette(hdc);
    ReleaseDC(w, hdc);
    DeleteObject(pal);
}

// Whether the main window put its own palette back: its realisation is news to the others.
bool main_window_realised() {
    return std::find(palette_news.begin(), palette_news.end(), hwnd.v) != palette_news.end();
}

TEST(PaletteChange, TheWindowRealisesItsPaletteUnlessTheChangeIsItsOwnOrASwatchStripIsDrawn) {
    bool answered = false, during_strip = true, own = true, own_seen = false;
    run_program({
        {drawing_done,
         [&] {
             HWND watcher = make_watcher();
             ASSERT_TRUE(IsWindow(watcher));
             palette_news.clear();
             realise_grey(watcher, 10);
             answered = main_window_realised();

             pal_flag = 1; // a palette dialog draws its swatch strip with a palette of its own
             palette_news.clear();
             realise_grey(watcher, 20);
             during_strip = main_window_realised();
             pal_flag = 0;

             // The other palette is in force now; a change the window itself made is ignored.
             palette_news.clear();
             SendMessage(hwnd, WM_PALETTECHANGED, hwnd.v, 0);
             own = main_window_realised();
             SendMessage(hwnd, WM_PALETTECHANGED, watcher.v, 0);
             own_seen = main_window_realised(); // the same state, told by another window
             DestroyWindow(watcher);
         }},
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(during_strip);
    EXPECT_FALSE(own);
    EXPECT_TRUE(own_seen);
}

TEST(Help, EachHelpCommandOpensItsPlaceAndTheWindowsEndClosesTheViewer) {
    const std::pair<int, const char *> places[] = {
        {901, "index"}, {905, "usinghelp"}, {902, "file"}, {903, "operation"}};
    std::vector<std::string> seen;
    bool shown_before_end = false;
    run_program({
        {drawing_done,
         [&] {
             for (const auto &[id, anchor] : places) {
                 ASSERT_TRUE(post_menu_command(hwnd, id)) << id;
                 const char *want = anchor;
                 run_until([want] { return help_view().shown && help_view().place == want; });
                 seen.push_back(help_view().place);
             }
             shown_before_end = help_view().shown;
         }},
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"index", "usinghelp", "file", "operation"}));
    EXPECT_TRUE(shown_before_end);
    EXPECT_FALSE(help_view().shown) << "WM_DESTROY quits the help viewer";
}

} // namespace
