// Message boxes: answers queued by tests, and real boxes driven through their widgets,
// modal for the whole program.
#include <QObject>
#include <QTimer>
#include <Qt>

#include "test_window_support.h"

using namespace quazel_test;

namespace {

using Boxes = WindowTest;

TEST_F(Boxes, AQueuedAnswerIsRecordedAndNoBoxIsShown) {
    HWND h = make();
    queue_box_answer(IDNO);
    bool shown = false;
    when_box_active([&] { shown = true; });
    EXPECT_EQ(MessageBox(h, "終了しますか ?", "Quazel", MB_ICONQUESTION | MB_YESNO), IDNO);
    EXPECT_FALSE(shown);
    when_box_active(nullptr);
    const std::vector<BoxRecord> boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, h);
    EXPECT_EQ(boxes[0].text, "終了しますか ?");
    EXPECT_EQ(boxes[0].caption, "Quazel");
    EXPECT_EQ(boxes[0].style, 0x24u);
    EXPECT_EQ(boxes[0].answer, IDNO);
}

// One user action per case on a real box, and what MessageBox returns for it. Escape and
// the close box are followed by a press of `then`, so a box they did not end still ends.
struct Action {
    const char *name;
    UINT style;
    std::function<void()> act;
    int then; // 0: nothing after
    int expected;
};

TEST_F(Boxes, ARealBoxAnswersWhatTheUserChose) {
    HWND h = make();
    auto press = [](int a) { return [a] { box_press(a); }; };
    auto key = [](int k) { return [k] { box_key(k); }; };
    const std::vector<Action> cases{
        {"yes", MB_YESNO, press(IDYES), 0, IDYES},
        {"no", MB_YESNO, press(IDNO), 0, IDNO},
        {"yes/no escape does nothing", MB_YESNO, key(Qt::Key_Escape), IDYES, IDYES},
        {"yes/no close box does nothing", MB_YESNO, [] { box_close(); }, IDYES, IDYES},
        {"yes/no enter is the first button", MB_YESNO, key(Qt::Key_Return), 0, IDYES},
        {"yes/no Y alone", MB_YESNO, key(Qt::Key_Y), 0, IDYES},
        {"yes/no N alone", MB_YESNO, key(Qt::Key_N), 0, IDNO},
        {"ok", MB_OK, press(IDOK), 0, IDOK},
        {"ok escape", MB_OK, key(Qt::Key_Escape), 0, IDOK},
        {"ok/cancel escape", MB_OKCANCEL, key(Qt::Key_Escape), 0, IDCANCEL},
        {"ok/cancel close box", MB_OKCANCEL, [] { box_close(); }, 0, IDCANCEL},
        {"ok/cancel cancel", MB_OKCANCEL, press(IDCANCEL), 0, IDCANCEL},
        {"ok/cancel enter", MB_OKCANCEL, key(Qt::Key_Enter), 0, IDOK},
    };
    for (const Action &c : cases) {
        SCOPED_TRACE(c.name);
        // A box the action failed to end is ended by a click on OK or No, and the test fails.
        bool rescued = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            box_press((c.style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK);
        });
        when_box_active([&] {
            c.act();
            if (c.then) box_press(c.then); // handled after the action's own events
            rescue.start(3000);
        });
        take_boxes();
        EXPECT_EQ(MessageBox(h, "Text", "Quazel", c.style), c.expected);
        EXPECT_FALSE(rescued);
        EXPECT_FALSE(box_showing());
        // The record holds what the user chose, not the box's first button.
        std::vector<BoxRecord> boxes = take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].answer, c.expected);
    }
}

TEST_F(Boxes, ABoxStandsInTheMiddleOfItsOwnerWithOnlyTheFrameButtonsItAnswers) {
    HWND h = make();
    // Away from the screen's middle, where a box without owner would stand.
    SetWindowPos(h, HWND(), 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    for (UINT style : {MB_YESNO, MB_OK}) {
        POINT offset{};
        FrameButtons frame{true, true, true};
        when_box_active([&] {
            offset = box_offset_from_owner(h);
            frame = box_frame_buttons();
            box_press(style == MB_YESNO ? IDNO : IDOK);
        });
        MessageBox(h, "Text", "Quazel", style);
        EXPECT_LE(std::abs(offset.x), 1);
        EXPECT_LE(std::abs(offset.y), 1);
        EXPECT_EQ(frame.close, style == MB_OK); // only where the close box answers
        EXPECT_FALSE(frame.minimize);
        EXPECT_FALSE(frame.maximize);
    }
}

TEST_F(Boxes, TheBoxShowsTextCaptionIconAndTheStylesButtons) {
    HWND h = make();
    struct Look {
        UINT style;
        bool icon;
        std::size_t buttons;
    };
    for (const Look &l : std::vector<Look>{{MB_YESNO, false, 2},
                                           {MB_OK | MB_ICONEXCLAMATION, true, 1},
                                           {MB_YESNO | MB_ICONQUESTION, true, 2},
                                           {MB_OKCANCEL, false, 2}}) {
        SCOPED_TRACE(l.style);
        std::string text, caption;
        bool icon = !l.icon;
        std::vector<std::string> buttons;
        when_box_active([&] {
            text = box_text();
            caption = box_caption();
            icon = box_has_icon();
            buttons = box_button_texts();
            box_press((l.style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK);
        });
        // A text without a translation, shown as it stands.
        MessageBox(h, "CPU 80486\n見本の　テキスト", "Quazel (Load)", l.style);
        EXPECT_EQ(text, "CPU 80486\n見本の　テキスト");
        EXPECT_EQ(caption, "Quazel (Load)");
        EXPECT_EQ(icon, l.icon);
        EXPECT_EQ(buttons.size(), l.buttons);
        for (const std::string &b : buttons)
            EXPECT_FALSE(b.empty());
    }
}

TEST_F(Boxes, EveryOtherWindowIsDisabledWhileTheBoxRunsAndNoInputReachesThem) {
    HWND h = make();
    HWND other = make();
    bool owner_enabled = true, other_enabled = true;
    when_box_active([&] {
        owner_enabled = window_enabled(h);
        other_enabled = window_enabled(other);
        post_mouse(h, Mouse::Press, 10, 10);
        post_mouse(h, Mouse::Release, 10, 10);
        post_close_box(other);
        box_press(IDOK);
    });
    recorder().log.clear();
    EXPECT_EQ(MessageBox(h, "Error", "Quazel", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_FALSE(owner_enabled);
    EXPECT_FALSE(other_enabled);
    EXPECT_TRUE(window_enabled(h));
    EXPECT_TRUE(window_enabled(other));
    dispatch_pending();
    EXPECT_EQ(count_of(WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(count_of(WM_CLOSE), 0u);
    // The owner is active again once the box has gone.
    EXPECT_TRUE(dispatch_until([h] { return window_active(h); }));
}

TEST_F(Boxes, TheOwnerKeepsBeingPaintedUnderTheBox) {
    HWND h = make();
    bool painted_under_box = false;
    recorder().handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_PAINT && box_showing()) painted_under_box = true;
        return std::nullopt;
    };
    when_box_active([h] {
        InvalidateRect(h, nullptr, FALSE);
        box_press(IDOK);
    });
    MessageBox(h, "Text", "Quazel", MB_OK);
    EXPECT_TRUE(painted_under_box);
}

TEST_F(Boxes, AnOwnerThatIsGoneGetsZeroAtOnceAndNothingIsShown) {
    HWND h = make();
    DestroyWindow(h);
    queue_box_answer(IDYES); // not taken: there is no box
    bool shown = false;
    when_box_active([&] { shown = true; });
    EXPECT_EQ(MessageBox(h, "Text", "Quazel", MB_YESNO), 0);
    EXPECT_FALSE(shown);
    when_box_active(nullptr);
    EXPECT_TRUE(take_boxes().empty());
    // The queued answer is still there for the next box.
    EXPECT_EQ(MessageBox(HWND(), "Text", "Quazel", MB_YESNO), IDYES);
}

TEST_F(Boxes, ABoxWithoutOwnerWorksToo) {
    when_box_active([] { box_press(IDNO); });
    EXPECT_EQ(MessageBox(HWND(), "Text", "Quazel", MB_YESNO), IDNO);
}

TEST_F(Boxes, BeepsAreCounted) {
    reset_beeps();
    MessageBeep(0);
    MessageBeep(0);
    EXPECT_EQ(beep_count(), 2);
}

} // namespace
