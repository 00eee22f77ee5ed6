// Modal dialogs from templates: initialisation and focus, what user actions send to the
// dialog procedure, radio groups, painting, results, owners and program-wide modality.
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <cmath>

#include "platform/gdi/objects.h"
#include "platform/qt/dialog.h"
#include "platform/qt/layer.h"
#include "test_dialog_support.h"

using namespace dialog_test;
using quazel_test::on_dialog;

namespace {

// The frame and the group box come after the radio buttons they surround, so a click on
// a radio button only reaches it if they lie below.
constexpr const char *Script = R"(
DIALOG TESTDLG 10 10 220 150
    CAPTION "Test dialog"
    STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
    FONT "VL PGothic" 10
    STATIC   -1    5   5  40  10  "&Name:"  SS_LEFT
    EDIT    101   50   4  80  12  ""  ES_LEFT | WS_BORDER | WS_TABSTOP
    BUTTON  201   10  30  45  10  "One"  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP
    BUTTON  202   10  42  45  10  "Two"  BS_AUTORADIOBUTTON
    BUTTON  211   70  30  45  10  "Red"  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP
    BUTTON  212   70  42  45  10  "Blue"  BS_AUTORADIOBUTTON
    STATIC   -1    5  26  55  30  ""  SS_GRAYFRAME
    BUTTON   -1   65  22  60  34  "Colour"  BS_GROUPBOX
    LISTBOX 301    5  60  60  40  ""  LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP
    SCROLLBAR 401 70  62  80   8  ""  SBS_HORZ
    STATIC  193  140   5  70  50  ""  SS_GRAYFRAME
    BUTTON    1  140  80  35  14  "&OK"  BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP
    BUTTON    2  180  80  35  14  "&Cancel"  BS_PUSHBUTTON | WS_TABSTOP
END
)";

// The fixture shares one template and one way of opening it. run() is modal: it does not return
// until the dialog has ended, so a test queues its on_dialog hook first and the hook must call
// EndDialog. Because run() blocks, hooks may capture the test's locals by reference, and results
// are checked after it returns.
class Dialogs : public DialogTest {
  protected:
    // Registered once for the suite, before its first test, so later tests find TESTDLG by name
    // without adding it again.
    static void SetUpTestSuite() { add_templates(Script); }
    int run() { return DialogBox(HINSTANCE(), "TESTDLG", owner_, recording_proc_instance()); }
};

// WM_INITDIALOG carries in wParam the control about to get the focus. The label stands first in
// the template but has no WS_TABSTOP, so the edit, 101, is the expected one. lParam is 0 because
// DialogBox takes no extra parameter to hand on.
TEST_F(Dialogs, InitDialogComesFirstAndTheFocusGoesToTheFirstTabStop) {
    HWND focused, edit;
    on_dialog("TESTDLG", [&](HWND dlg) {
        focused = quazel_test::focused_control(dlg);
        edit = GetDlgItem(dlg, 101);
        EndDialog(dlg, 0);
    });
    run();
    ASSERT_FALSE(traffic().empty());
    EXPECT_EQ(traffic()[0], (Msg{WM_INITDIALOG, edit.v, 0}));
    // Without this check two null handles would compare equal on the next line and the test would
    // pass with no edit at all.
    EXPECT_TRUE(edit);
    EXPECT_EQ(focused, edit);
}

// The return value of WM_INITDIALOG decides the focus: TRUE asks for the default control, FALSE
// leaves it where the procedure put it. Here the procedure moves it to Cancel and returns FALSE,
// so it must not go back to the edit, the first tab stop.
TEST_F(Dialogs, AProcedureThatSetsTheFocusItselfKeepsIt) {
    behaviour() = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> BOOL {
        if (msg != WM_INITDIALOG) return FALSE;
        SetFocus(GetDlgItem(dlg, 2));
        return FALSE;
    };
    HWND focused, cancel;
    on_dialog("TESTDLG", [&](HWND dlg) {
        focused = quazel_test::focused_control(dlg);
        cancel = GetDlgItem(dlg, 2);
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_EQ(focused, cancel);
}

// What one user action sends; positions of scroll codes other than the thumb's carry
// nothing and are compared as 0.
struct Step {
    // Names the step in a failure message, since the steps run in one loop.
    const char *what;
    std::function<void(HWND)> act;
    // Takes the dialog because the expected messages contain control handles, which exist only
    // once the dialog is open; the table itself is built before that.
    std::function<std::vector<Msg>(HWND)> expect;
};

// Takes the vector by value, so the recorded traffic stays untouched. The low word of lParam is
// the position and the high word the scroll bar's handle; only the low word is cleared, so a
// message from the wrong bar still differs. SB_LINEDOWN with MAKELPARAM(50, h) becomes
// MAKELPARAM(0, h), while SB_THUMBTRACK at 70 keeps its 70.
std::vector<Msg> normalised(std::vector<Msg> v) {
    for (Msg &m : v)
        if ((m.msg == WM_HSCROLL || m.msg == WM_VSCROLL) && m.wParam != SB_THUMBTRACK &&
            m.wParam != SB_THUMBPOSITION)
            m.lParam = MAKELPARAM(0, HIWORD(m.lParam));
    return v;
}

// The steps run in order in a single open dialog and build on each other: "the same text again"
// needs the "abc" set just before it. The procedure set here acts on WM_INITDIALOG alone, so the
// OK and Cancel commands are recorded without ending the dialog.
TEST_F(Dialogs, UserActionsSendTheClassicMessages) {
    using namespace quazel_test;
    behaviour() = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> BOOL {
        if (msg != WM_INITDIALOG) return FALSE;
        // The list steps select entries 0, 1 and 2, so three strings are needed.
        for (const char *s : {"alpha", "beta", "gamma"})
            SendDlgItemMessage(dlg, 301, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // A position of 50 in 0 to 100 leaves room to both sides, so neither direction is stopped
        // by an end of the range, and it lets the final check tell an unmoved bar from one set to
        // an end.
        SetScrollRange(GetDlgItem(dlg, 401), SB_CTL, 0, 100, FALSE);
        SetScrollPos(GetDlgItem(dlg, 401), SB_CTL, 50, TRUE);
        return TRUE;
    };
    // Builds the expect function for a step that sends one WM_COMMAND. The inner lambda copies id
    // and code, since it runs long after this call has returned, and looks the control up in the
    // dialog it is given. The id goes in wParam; the control and the notification code share
    // lParam.
    auto cmd = [](int id, WORD code) {
        return [id, code](HWND dlg) {
            return std::vector<Msg>{
                {WM_COMMAND, static_cast<WPARAM>(id), command_lparam(GetDlgItem(dlg, id), code)}};
        };
    };
    // Expected scroll traffic for bar 401, one WM_HSCROLL for each pair of code and position. The
    // lists below spell out the closing SB_ENDSCROLL too, so a user action that omits it fails.
    auto scrolls = [](std::vector<std::pair<WPARAM, WORD>> codes) {
        return [codes](HWND dlg) {
            std::vector<Msg> v;
            for (auto [code, pos] : codes)
                v.push_back({WM_HSCROLL, code, MAKELPARAM(pos, GetDlgItem(dlg, 401).v)});
            return v;
        };
    };
    const std::vector<Step> steps = {
        {"click a radio button", [](HWND d) { click(d, 201); }, cmd(201, BN_CLICKED)},
        {"click a push button", [](HWND d) { click(d, 2); }, cmd(2, BN_CLICKED)},
        {"Enter in the edit",
         [](HWND d) {
             // The edit is no push button, so Enter falls to the default button, 1.
             SetFocus(GetDlgItem(d, 101));
             press_enter(d);
         },
         cmd(1, BN_CLICKED)},
        {"Escape", [](HWND d) { press_escape(d); }, cmd(2, BN_CLICKED)},
        {"close box", [](HWND d) { click_close_box(d); },
         [](HWND d) {
             // The procedure returns FALSE for WM_CLOSE, and the default handling then turns it
             // into a click on Cancel, so two messages arrive in this order.
             return std::vector<Msg>{
                 {WM_CLOSE, 0, 0},
                 {WM_COMMAND, IDCANCEL, command_lparam(GetDlgItem(d, 2), BN_CLICKED)}};
         }},
        {"SetDlgItemText", [](HWND d) { SetDlgItemText(d, 101, "abc"); }, cmd(101, EN_CHANGE)},
        {"the same text again", [](HWND d) { SetDlgItemText(d, 101, "abc"); },
         [](HWND) { return std::vector<Msg>{}; }},
        {"typing two characters", [](HWND d) { type_text(d, 101, "xy"); },
         [&](HWND d) {
             // Typing notifies once per character, so "xy" gives the same message twice, whereas
             // SetDlgItemText above gives one for the whole of "abc".
             auto one = cmd(101, EN_CHANGE)(d);
             return std::vector<Msg>{one[0], one[0]};
         }},
        {"a button's letter in the edit is typed",
         [](HWND d) {
             // C is the mnemonic of "&Cancel". With the focus in the edit it is text, so the
             // expected message is EN_CHANGE from 101 and no click.
             SetFocus(GetDlgItem(d, 101));
             press_key(d, Qt::Key_C, "c");
         },
         cmd(101, EN_CHANGE)},
        {"a button's letter alone elsewhere clicks it",
         [](HWND d) {
             // A push button takes no text, so the same key, without Alt, now reaches the mnemonic
             // and clicks Cancel.
             SetFocus(GetDlgItem(d, 1));
             press_key(d, Qt::Key_C, "c");
         },
         cmd(2, BN_CLICKED)},
        {"select a list entry", [](HWND d) { select_entry(d, 301, 1); }, cmd(301, LBN_SELCHANGE)},
        {"double-click another entry", [](HWND d) { double_click_entry(d, 301, 2); },
         [&](HWND d) {
             // Entry 1 is selected by the step before, so the first click of the double-click on
             // entry 2 changes the selection and LBN_SELCHANGE comes ahead of LBN_DBLCLK.
             return std::vector<Msg>{cmd(301, LBN_SELCHANGE)(d)[0], cmd(301, LBN_DBLCLK)(d)[0]};
         }},
        {"the program selects", [](HWND d) { SendDlgItemMessage(d, 301, LB_SETCURSEL, 0, 0); },
         [](HWND) { return std::vector<Msg>{}; }},
        {"line right", [](HWND d) { scroll(d, 401, ScrollAction::LineDown); },
         scrolls({{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}})},
        {"line left", [](HWND d) { scroll(d, 401, ScrollAction::LineUp); },
         scrolls({{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}})},
        {"page right", [](HWND d) { scroll(d, 401, ScrollAction::PageDown); },
         scrolls({{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}})},
        {"page left", [](HWND d) { scroll(d, 401, ScrollAction::PageUp); },
         scrolls({{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}})},
        {"to the left end", [](HWND d) { scroll(d, 401, ScrollAction::Top); },
         scrolls({{SB_TOP, 0}, {SB_ENDSCROLL, 0}})},
        {"to the right end", [](HWND d) { scroll(d, 401, ScrollAction::Bottom); },
         scrolls({{SB_BOTTOM, 0}, {SB_ENDSCROLL, 0}})},
        // Along the bar whichever way the wheel turns: a notch is three lines.
        {"a wheel notch", [](HWND d) { scroll(d, 401, ScrollAction::WheelDown); },
         scrolls({{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}})},
        {"a wheel notch back", [](HWND d) { scroll(d, 401, ScrollAction::WheelUp); },
         scrolls({{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}})},
        {"drag the thumb", [](HWND d) { drag_thumb(d, 401, 70); },
         scrolls({{SB_THUMBTRACK, 70}, {SB_THUMBPOSITION, 70}, {SB_ENDSCROLL, 0}})},
    };
    // No position in the range is -1, so the last check fails if the hook did not run.
    int pos_after = -1;
    on_dialog("TESTDLG", [&](HWND dlg) {
        for (const Step &s : steps) {
            // The traffic keeps growing over the whole dialog, starting with WM_INITDIALOG.
            // Remembering its length before the action lets the slice below hold just what this
            // step sent.
            const std::size_t before = traffic().size();
            s.act(dlg);
            const std::vector<Msg> got(traffic().begin() + static_cast<std::ptrdiff_t>(before),
                                       traffic().end());
            EXPECT_EQ(normalised(got), normalised(s.expect(dlg))) << s.what;
        }
        // Read before EndDialog, because the bar's handle is no longer valid once the dialog is
        // gone.
        pos_after = GetScrollPos(GetDlgItem(dlg, 401), SB_CTL);
        EndDialog(dlg, 0);
    });
    run();
    // Only the program moves a scroll bar; the dialog procedure here never did.
    EXPECT_EQ(pos_after, 50);
}

// Three presses of Enter: on the focused Cancel button, which wins over the default OK; in the
// edit with OK disabled, which sends nothing and beeps once; and in the edit with OK enabled
// again, which sends IDOK.
TEST_F(Dialogs, EnterGoesToTheFocusedPushButtonAndNeverToADisabledDefault) {
    using namespace quazel_test;
    std::vector<Msg> focused_cancel, disabled_default, enabled_again;
    int beeps = -1;
    on_dialog("TESTDLG", [&](HWND dlg) {
        SetFocus(GetDlgItem(dlg, 2));
        press_enter(dlg);
        focused_cancel = traffic();
        // Emptied so that the next copy shows the second press alone. It is not emptied after that
        // one, which is expected to leave nothing behind, so the third copy holds a single
        // message.
        traffic().clear();
        EnableWindow(GetDlgItem(dlg, 1), FALSE);
        SetFocus(GetDlgItem(dlg, 101));
        press_enter(dlg);
        disabled_default = traffic();
        beeps = beep_count();
        EnableWindow(GetDlgItem(dlg, 1), TRUE);
        press_enter(dlg);
        enabled_again = traffic();
        EndDialog(dlg, 0);
    });
    traffic().clear();
    run();
    ASSERT_EQ(focused_cancel.size(), 2u); // WM_INITDIALOG, then Enter
    EXPECT_EQ(focused_cancel[1].wParam, IDCANCEL);
    EXPECT_TRUE(disabled_default.empty());
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(enabled_again.size(), 1u);
    EXPECT_EQ(enabled_again[0].wParam, IDOK);
}

// A group runs from a control with WS_GROUP up to the next one that has it: 201 and 202 form one,
// and 211 starts the other. A click must clear the marks in its own group and leave the other
// group as it was.
TEST_F(Dialogs, RadioGroupsCheckWithinTheirOwnRunOnly) {
    using namespace quazel_test;
    struct Check {
        bool one, two, red, blue;
        bool operator==(const Check &) const = default;
    };
    std::vector<Check> seen;
    on_dialog("TESTDLG", [&](HWND dlg) {
        // Records the four marks after an action, giving one row for each entry of the expected
        // table below.
        auto now = [&] {
            seen.push_back({is_checked(dlg, 201), is_checked(dlg, 202), is_checked(dlg, 211),
                            is_checked(dlg, 212)});
        };
        click(dlg, 201);
        now();
        click(dlg, 211);
        now();
        // Moves the mark from One to Two while Red stays set, which is the third expected row:
        // false, true, true, false.
        click(dlg, 202);
        now();
        click(dlg, 212);
        now();
        click(dlg, 212); // already checked: stays so
        now();
        // Sets 201 and clears the rest of the range 201 to 202; Blue lies outside the range and
        // keeps its mark.
        CheckRadioButton(dlg, 201, 202, 201);
        now();
        CheckDlgButton(dlg, 201, 0); // the program may clear a group's only mark
        now();
        EndDialog(dlg, 0);
    });
    run();
    const std::vector<Check> want = {
        {true, false, false, false}, {true, false, true, false}, {false, true, true, false},
        {false, true, false, true},  {false, true, false, true}, {true, false, false, true},
        {false, false, false, true},
    };
    // Must stop the test on a mismatch, since the loop below indexes seen by the size of want.
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(seen[i] == want[i]) << "step " << i;
}

// WM_PAINT goes on being sent while a window has an update region. If the procedure leaves the
// message alone, the default handling has to empty that region, or the dialog would be painted
// over and over.
TEST_F(Dialogs, UnhandledPaintIsValidatedByDefault) {
    bool validated = false;
    int paints_first = 0, paints_second = 0;
    on_dialog("TESTDLG", [&](HWND dlg) {
        ASSERT_TRUE(quazel_test::run_until([] { return paint_count() >= 1; }));
        // Gives a repeated WM_PAINT the chance to arrive before the count is taken; reading it
        // straight after the wait could miss one.
        quazel_test::run_pending();
        paints_first = paint_count();
        validated = plat::lookup<plat::WindowRec>(dlg)->update.empty();
        InvalidateRect(dlg, nullptr, FALSE);
        ASSERT_TRUE(quazel_test::run_until([] { return paint_count() >= 2; }));
        quazel_test::run_pending();
        paints_second = paint_count();
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_TRUE(validated);
    EXPECT_EQ(paints_first, 1);
    EXPECT_EQ(paints_second, 2);
}

// The first WM_PAINT draws a square into the frame and later ones draw nothing. If the mark is
// still there after a second paint, it came from what the control kept and not from the procedure.
TEST_F(Dialogs, AStaticDrawnIntoKeepsItsPictureUntilDrawnAgain) {
    constexpr COLORREF mark = RGB(200, 10, 30);
    int draws_left = 1;
    behaviour() = [&](HWND dlg, UINT msg, WPARAM, LPARAM) -> BOOL {
        if (msg != WM_PAINT || draws_left == 0) return FALSE;
        // Counts down before drawing, so the second WM_PAINT leaves by the early return.
        --draws_left;
        HWND frame = GetDlgItem(dlg, 193);
        HDC dc = GetDC(frame);
        // Fills pixels 4 to 13 both ways, so the sampled pixel (5, 5) lies inside the square and
        // clear of the frame's outline.
        for (int y = 4; y < 14; ++y)
            for (int x = 4; x < 14; ++x)
                SetPixel(dc, x, y, mark);
        ReleaseDC(frame, dc);
        return FALSE;
    };
    std::uint32_t before_corner = 0, before_inside = 0, drawn = 0, after_repaint = 0;
    std::uint32_t background = 0, surface = 0;
    on_dialog("TESTDLG", [&](HWND dlg) {
        int w = 0, h = 0;
        // The look of an untouched grey frame: its outline over the dialog's background.
        auto plain = quazel_test::grab_control(dlg, 193, &w, &h);
        // Above 20 pixels each way, the square and the sample at (5, 5) fit inside the control.
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 20);
        before_corner = plain[0];
        // The grab is stored row by row, so the pixel in column x of row y is at y * w + x; this
        // is the centre.
        before_inside = plain[static_cast<std::size_t>(h / 2) * w + w / 2];
        background = plat::lookup<plat::WindowRec>(dlg)->background;

        ASSERT_TRUE(quazel_test::run_until([] { return paint_count() >= 1; }));
        // Row 5, column 5 of the grab, inside the marked square.
        drawn = quazel_test::grab_control(dlg, 193, &w, &h)[5 * w + 5];
        InvalidateRect(dlg, nullptr, TRUE); // painted again, this time without drawing
        ASSERT_TRUE(quazel_test::run_until([] { return paint_count() >= 2; }));
        after_repaint = quazel_test::grab_control(dlg, 193, &w, &h)[5 * w + 5];
        surface = quazel_test::client_pixel(GetDlgItem(dlg, 193), 5, 5);
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_EQ(before_corner, 0x808080u);
    EXPECT_EQ(before_inside, background);
    // A COLORREF has red in its lowest byte, so RGB(200, 10, 30) is 0x1E0AC8; rgb_of brings it to
    // the form of the grabbed pixels before they are compared.
    EXPECT_EQ(drawn, plat::rgb_of(mark));
    EXPECT_EQ(after_repaint, plat::rgb_of(mark));
    EXPECT_EQ(surface, plat::rgb_of(mark));
}

// 0 and -1 are among the values because DialogBox also returns them when it fails to open a
// dialog; given to EndDialog, they must come back unchanged like the others.
TEST_F(Dialogs, DialogBoxReturnsTheEndDialogValue) {
    for (int value : {0, 1, -1, 2, 1234}) {
        on_dialog("TESTDLG", [value](HWND dlg) { EndDialog(dlg, value); });
        EXPECT_EQ(run(), value);
    }
}

// The hook is there to detect a dialog that opens after all. It would end that dialog itself, so a
// failure shows up as a wrong flag and not as a test that hangs.
TEST_F(Dialogs, EndDialogDuringInitialisationEndsItBeforeItIsShown) {
    behaviour() = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> BOOL {
        if (msg == WM_INITDIALOG) EndDialog(dlg, 5);
        return TRUE;
    };
    bool shown = false;
    on_dialog("TESTDLG", [&](HWND dlg) {
        shown = true;
        EndDialog(dlg, 0);
    });
    EXPECT_EQ(run(), 5);
    EXPECT_FALSE(shown);
    EXPECT_EQ(paint_count(), 0);
}

TEST_F(Dialogs, AnOwnerThatIsGoneGivesZeroAtOnce) {
    HWND gone = make_window("gone");
    DestroyWindow(gone);
    HWND other = make_window("other");
    HDC dc = GetDC(other); // a live handle, but no window
    // The first owner is a destroyed window's handle, the second a device context's handle passed
    // off as a window. Both must give 0 with no message sent.
    for (HWND owner : {gone, HWND(dc.v)}) {
        bool shown = false;
        on_dialog("TESTDLG", [&](HWND dlg) {
            shown = true;
            // 9 differs from the expected 0, so a dialog that did open also shows in the result.
            EndDialog(dlg, 9);
        });
        EXPECT_EQ(DialogBox(HINSTANCE(), "TESTDLG", owner, recording_proc_instance()), 0);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(traffic().empty());
        // The hook was not used up, because no dialog opened. Left in place it would still be
        // waiting for TESTDLG in the next round, with a reference to a shown that no longer
        // exists.
        quazel_test::clear_dialog_hooks();
    }
    ReleaseDC(other, dc);
    DestroyWindow(other);
}

// A missing template and a null procedure both give -1, which callers can tell from the 0 for an
// owner that is gone.
TEST_F(Dialogs, AMissingTemplateFails) {
    EXPECT_EQ(DialogBox(HINSTANCE(), "NOSUCHDLG", owner_, recording_proc_instance()), -1);
    EXPECT_EQ(DialogBox(HINSTANCE(), "TESTDLG", owner_, nullptr), -1);
    EXPECT_TRUE(traffic().empty());
}

// The dialog has to restore the state it found, not simply enable everything: the window disabled
// beforehand must still be disabled at the end.
TEST_F(Dialogs, EveryOtherWindowIsDisabledWhileTheDialogRuns) {
    HWND other = make_window("other");
    HWND off = make_window("disabled before");
    EnableWindow(off, FALSE);
    // Each flag starts as the opposite of what is expected, so the checks fail if the hook does
    // not run.
    bool owner_on = true, other_on = true, dialog_on = false, ok_on = false;
    on_dialog("TESTDLG", [&](HWND dlg) {
        owner_on = plat::qt::window_widget(owner_)->isEnabled();
        other_on = plat::qt::window_widget(other)->isEnabled();
        dialog_on = plat::qt::window_widget(dlg)->isEnabled();
        ok_on = quazel_test::is_enabled(dlg, 1);
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_FALSE(owner_on);
    EXPECT_FALSE(other_on);
    EXPECT_TRUE(dialog_on);
    EXPECT_TRUE(ok_on);
    EXPECT_TRUE(plat::qt::window_widget(owner_)->isEnabled());
    EXPECT_TRUE(plat::qt::window_widget(other)->isEnabled());
    EXPECT_FALSE(plat::qt::window_widget(off)->isEnabled());
    DestroyWindow(other);
    DestroyWindow(off);
}

TEST_F(Dialogs, TheOwnerKeepsGettingPaintAndPaletteMessages) {
    // Works off what creating the owner left in the queue, then clears the record, so that
    // messages found later belong to the time of the dialog.
    quazel_test::run_pending();
    owner_traffic().clear();
    bool painted = false;
    HWND frame;
    on_dialog("TESTDLG", [&](HWND dlg) {
        InvalidateRect(owner_, nullptr, TRUE);
        // Waits for the paint while the dialog is still open; checking after run() would not show
        // that a disabled owner is painted during it.
        painted = quazel_test::run_until([&] {
            for (const Msg &m : owner_traffic())
                if (m.msg == WM_PAINT && m.lParam == owner_.v) return true;
            return false;
        });
        // As a palette dialog draws its swatches with a palette of its own.
        frame = GetDlgItem(dlg, 193);
        // LOGPALETTE already contains one entry, so 15 more make room for the 16 used here.
        std::vector<BYTE> buf(sizeof(LOGPALETTE) + 15 * sizeof(PALETTEENTRY));
        auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 16;
        for (int i = 0; i < 16; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i * 16), 7, 99, 0};
        HPALETTE pal = CreatePalette(lp);
        HDC dc = GetDC(frame);
        HPALETTE old = SelectPalette(dc, pal, FALSE);
        // Realizing the palette is what makes the system tell other windows; selecting it alone
        // would not.
        RealizePalette(dc);
        // Puts the former palette back before pal is deleted, as an object should not be deleted
        // while it is selected into a device context.
        SelectPalette(dc, old, FALSE);
        ReleaseDC(frame, dc);
        DeleteObject(pal);
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_TRUE(painted);
    bool palette_told = false;
    // wParam of WM_PALETTECHANGED names the window that caused the change, so it must be the
    // frame. With several such messages the last one for the owner decides. The frame is gone by
    // now, but its handle is merely compared.
    for (const Msg &m : owner_traffic())
        if (m.msg == WM_PALETTECHANGED && m.lParam == owner_.v) palette_told = m.wParam == frame.v;
    EXPECT_TRUE(palette_told);
}

// After the dialog ends, lookups through its old handles must report nothing: false, null or 0.
// The last two calls have no result to check; the test needs them just to return.
TEST_F(Dialogs, HandlesOfTheDialogGoStaleWhenItEnds) {
    HWND dlg_seen, edit_seen;
    on_dialog("TESTDLG", [&](HWND dlg) {
        dlg_seen = dlg;
        edit_seen = GetDlgItem(dlg, 101);
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_FALSE(IsWindow(dlg_seen));
    EXPECT_FALSE(IsWindow(edit_seen));
    EXPECT_FALSE(GetDlgItem(dlg_seen, 101));
    EXPECT_EQ(GetDlgCtrlID(edit_seen), 0);
    SetDlgItemText(dlg_seen, 101, "ignored");
    EndDialog(dlg_seen, 3);
}

// Works out the expected pixels independently from the font. It must name the same font and size
// as the FONT line of the template, or the two sides would measure different letters.
TEST_F(Dialogs, SizesComeFromTheDialogUnitsOfTheNamedFont) {
    const QFontMetrics fm(QFont("VL PGothic", 10));
    const int letters =
        fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The mean width of the 52 letters, with 26 added to round to the nearest pixel: a total of
    // 400 gives 426 / 52 = 8, where plain division would give 7.
    const int avg = (letters + 26) / 52;
    // A horizontal unit is a quarter of the mean width and a vertical one an eighth of the font's
    // height. With a mean of 8, the frame's 70 units become 70 * 8 / 4 = 140 pixels.
    auto px_x = [&](int u) { return static_cast<int>(std::lround(u * avg / 4.0)); };
    auto px_y = [&](int u) { return static_cast<int>(std::lround(u * fm.height() / 8.0)); };
    RECT dialog{}, frame{};
    on_dialog("TESTDLG", [&](HWND dlg) {
        GetClientRect(dlg, &dialog);
        GetClientRect(GetDlgItem(dlg, 193), &frame);
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_EQ(dialog.right, px_x(220));
    EXPECT_EQ(dialog.bottom, px_y(150));
    EXPECT_EQ(frame.right, px_x(70));
    EXPECT_EQ(frame.bottom, px_y(50));
}

// The new caption is read back both through GetWindowText and from the Qt widget, so a change that
// reached just one of them is caught.
TEST_F(Dialogs, TheCaptionIsTheDialogsText) {
    std::string initial, title;
    char buf[32] = {};
    on_dialog("TESTDLG", [&](HWND dlg) {
        char first[32] = {};
        GetWindowText(dlg, first, sizeof first);
        initial = first;
        SetWindowText(dlg, "Renamed");
        GetWindowText(dlg, buf, sizeof buf);
        title = plat::qt::window_widget(dlg)->windowTitle().toStdString();
        EndDialog(dlg, 0);
    });
    run();
    EXPECT_EQ(initial, "Test dialog");
    EXPECT_STREQ(buf, "Renamed");
    EXPECT_EQ(title, "Renamed");
}

// Qt sends a label's mnemonic to its buddy, so "&Name:" must have the edit that follows it in the
// template as its buddy.
TEST_F(Dialogs, ALabelWithAMnemonicLeadsToTheNextControl) {
    QWidget *buddy = nullptr, *edit = nullptr;
    on_dialog("TESTDLG", [&](HWND dlg) {
        plat::qt::DialogWindow *d = plat::qt::dialog_of(dlg);
        // Several controls share the id -1; the lookup has to yield the first of them, the label,
        // for the cast to QLabel to succeed.
        buddy = qobject_cast<QLabel *>(d->control(-1)->widget())->buddy();
        edit = d->control(101)->widget();
        EndDialog(dlg, 0);
    });
    run();
    // Keeps two null pointers from counting as a match. Both widgets belong to a closed dialog by
    // now, so the pointers are compared and not followed.
    ASSERT_TRUE(edit);
    EXPECT_EQ(buddy, edit);
}

TEST_F(Dialogs, OnlyATemplateWithASystemMenuGetsACloseBoxAndNoneCanBeMinimised) {
    add_templates(R"(
DIALOG SYSMENUDLG 10 10 100 50
    CAPTION "With system menu"
    STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
    BUTTON    1   10  10  35  14  "&OK"  BS_DEFPUSHBUTTON | WS_TABSTOP
END
)");
    struct Case {
        const char *name;
        bool close;
    };
    // The two templates stand for the two cases: TESTDLG lacks WS_SYSMENU and SYSMENUDLG has it.
    for (const Case c : {Case{"TESTDLG", false}, Case{"SYSMENUDLG", true}}) {
        SCOPED_TRACE(c.name);
        // Starts with the opposite of each expected value, so a hook that does not run cannot
        // pass.
        quazel_test::FrameButtons frame{!c.close, true, true};
        on_dialog(c.name, [&](HWND dlg) {
            frame = quazel_test::dialog_frame_buttons(dlg);
            EndDialog(dlg, 0);
        });
        DialogBox(HINSTANCE(), c.name, owner_, recording_proc_instance());
        EXPECT_EQ(frame.close, c.close);
        EXPECT_FALSE(frame.minimize);
        EXPECT_FALSE(frame.maximize);
    }
}

} // namespace
