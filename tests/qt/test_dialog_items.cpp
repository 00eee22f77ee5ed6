// The dialog item calls on a running dialog: numbers, texts, edit limits, list boxes,
// check marks, ids and enabling.
#include <QFontMetrics>
#include <QLineEdit>

#include <cstring>

#include "platform/qt/dialog.h"
#include "platform/qt/layer.h"
#include "test_dialog_support.h"

using namespace dialog_test;
using quazel_test::on_dialog;

namespace {

// Drives controls of live modal dialogs through the classic dialog calls and checks the answers. A
// test passes its steps to with_dialog, which hooks them to the dialog's start and then blocks in
// DialogBox until the hook ends the dialog. Meanwhile the recording procedure appends messages to
// traffic(), which stays readable after the dialog has closed and is emptied before the next test.
// The template pairs controls that differ in one style: edit 101 scrolls and 102 does not, list
// 201 sorts and 202 does not. The last test opens the program's own dialogs instead.
constexpr const char *Script = R"(
DIALOG ITEMSDLG 10 10 200 120
    CAPTION "Items"
    STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
    FONT "VL Gothic" 10
    EDIT    101    5   5 120  12  ""  ES_LEFT | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP
    EDIT    102    5  20  30  12  ""  ES_LEFT | WS_BORDER | WS_TABSTOP
    STATIC  103    5  35 120  10  ""  SS_LEFT
    LISTBOX 201    5  50  60  40  ""  LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    LISTBOX 202   70  50  60  40  ""  LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    BUTTON  301  140  50  50  10  "Check"  BS_AUTOCHECKBOX | WS_TABSTOP
    BUTTON    1  140  80  35  14  "&OK"  BS_DEFPUSHBUTTON | WS_TABSTOP
END
)";

class DialogItems : public DialogTest {
  protected:
    // Runs once, before the first test of the suite, so all the tests share the one registered
    // template.
    static void SetUpTestSuite() { add_templates(Script); }
    // Runs the dialog with `body` as the user's session, then ends it.
    void with_dialog(const std::function<void(HWND)> &body) {
        // Guards against a silent pass: if the dialog never came up, none of the expectations in
        // the body would have run.
        bool ran = false;
        // The hook has to be in place before DialogBox, which does not return while the dialog
        // lives. For the same reason the captured locals are still valid when it runs.
        on_dialog("ITEMSDLG", [&](HWND dlg) {
            body(dlg);
            ran = true;
            // Without this DialogBox would not return. A failed ASSERT in the body leaves only the
            // body, so this line is still reached.
            EndDialog(dlg, 0);
        });
        DialogBox(HINSTANCE(), "ITEMSDLG", owner_, recording_proc_instance());
        EXPECT_TRUE(ran);
    }
    // Counts the recorded WM_COMMAND messages of one control and one notification. The id is in
    // wParam and the code in the high word of lParam; the low word holds the control's handle and
    // is ignored.
    std::size_t commands(int id, WORD code) const {
        std::size_t n = 0;
        for (const Msg &m : traffic())
            if (m.msg == WM_COMMAND && m.wParam == static_cast<WPARAM>(id) &&
                HIWORD(m.lParam) == code)
                ++n;
        return n;
    }
};

TEST_F(DialogItems, GetDlgItemIntReadsOnlyUnsignedSixteenBitNumbers) {
    struct Case {
        const char *text;
        UINT value;
        BOOL translated;
    };
    // Blanks around the number are skipped, but a sign, an inner blank or trailing letters refuse
    // the whole text. 65536 is refused, not wrapped to 0. Leading zeros do not count against the
    // range. Since a refusal also returns 0, only the flag tells "0" from "abc".
    const Case cases[] = {
        {"70000", 0, FALSE},    {"-5", 0, FALSE},
        {"abc", 0, FALSE},      {" 42 ", 42, TRUE},
        {"65535", 65535, TRUE}, {"65536", 0, FALSE},
        {"0", 0, TRUE},         {"", 0, FALSE},
        {"   ", 0, FALSE},      {"4 2", 0, FALSE},
        {"\t7", 7, TRUE},       {"+5", 0, FALSE},
        {"12abc", 0, FALSE},    {"0000000000012", 12, TRUE},
    };
    with_dialog([&](HWND dlg) {
        for (const Case &c : cases) {
            SetDlgItemText(dlg, 101, c.text);
            // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the
            // comparison in both kinds of case.
            BOOL ok = 2;
            EXPECT_EQ(GetDlgItemInt(dlg, 101, &ok, FALSE), c.value) << '"' << c.text << '"';
            EXPECT_EQ(ok, c.translated) << '"' << c.text << '"';
        }
        // Reads the text left by the last case, so that row must stay last or this 12 must change
        // with it.
        EXPECT_EQ(GetDlgItemInt(dlg, 101, nullptr, FALSE), 12u); // no flag wanted
        // Starts as TRUE so that the FALSE below can only come from the call.
        BOOL ok = TRUE;
        EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, FALSE), 0u); // no such control
        EXPECT_FALSE(ok);
    });
}

TEST_F(DialogItems, SignedNumbersTakeAMinusAndSixteenBitBounds) {
    struct Case {
        const char *text;
        int value;
        BOOL translated;
    };
    // Both ends of the range are tried with their first neighbour outside: 32767 passes and 32768
    // fails, -32768 passes and -32769 fails. A minus must touch its digits.
    const Case cases[] = {{"-5", -5, TRUE},    {"-32768", -32768, TRUE}, {"32767", 32767, TRUE},
                          {"32768", 0, FALSE}, {"-32769", 0, FALSE},     {"- 5", 0, FALSE},
                          {" -0 ", 0, TRUE}};
    with_dialog([&](HWND dlg) {
        for (const Case &c : cases) {
            SetDlgItemText(dlg, 101, c.text);
            BOOL ok = 2;
            // The call returns a UINT even for signed reads; the cast brings back the negative
            // value for the comparison.
            EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, 101, &ok, TRUE)), c.value) << c.text;
            EXPECT_EQ(ok, c.translated) << c.text;
        }
    });
}

TEST_F(DialogItems, SetDlgItemIntWritesSixteenBitValues) {
    struct Case {
        UINT value;
        BOOL is_signed;
        const char *text;
    };
    // Only the low sixteen bits are written, and the flag decides how they are read: -1 has all of
    // them set and gives 65535 unsigned, while 32768 is 0x8000 and gives -32768 signed.
    const Case cases[] = {{0, FALSE, "0"},
                          {65535, FALSE, "65535"},
                          {static_cast<UINT>(-1), FALSE, "65535"},
                          {static_cast<UINT>(-5), TRUE, "-5"},
                          {32768, TRUE, "-32768"},
                          {400, TRUE, "400"}};
    with_dialog([&](HWND dlg) {
        for (const Case &c : cases) {
            SetDlgItemInt(dlg, 101, c.value, c.is_signed);
            EXPECT_EQ(quazel_test::control_text(dlg, 101), c.text) << c.value;
        }
    });
}

TEST_F(DialogItems, GetDlgItemTextIsBoundedAndEndsOnACharacter) {
    with_dialog([&](HWND dlg) {
        SetDlgItemText(dlg, 101, "abcdef");
        char buf[16];
        // The filler makes any byte the call writes beyond its bound visible.
        std::memset(buf, 'x', sizeof buf);
        // The bound includes the terminating zero and the result does not: 4 leaves room for three
        // letters.
        EXPECT_EQ(GetDlgItemText(dlg, 101, buf, 4), 3);
        EXPECT_STREQ(buf, "abc");
        EXPECT_EQ(buf[4], 'x'); // nothing past the bound
        EXPECT_EQ(GetDlgItemText(dlg, 101, buf, sizeof buf), 6);
        EXPECT_STREQ(buf, "abcdef");

        SetDlgItemText(dlg, 101, "日本"); // two characters of three bytes each
        // Room for five bytes holds the first character (3) but not both (6), so the copy backs up
        // to 3 rather than splitting the second one.
        EXPECT_EQ(GetDlgItemText(dlg, 101, buf, 6), 3);
        EXPECT_STREQ(buf, "日");
        EXPECT_EQ(GetDlgItemText(dlg, 101, buf, 7), 6);
        EXPECT_STREQ(buf, "日本");

        // With a bound of 0 there is no room even for the terminator, so the buffer must stay as
        // it was; a bound of 1 gives just the terminator.
        buf[0] = 'x';
        EXPECT_EQ(GetDlgItemText(dlg, 101, buf, 0), 0);
        EXPECT_EQ(buf[0], 'x');
        EXPECT_EQ(GetDlgItemText(dlg, 101, buf, 1), 0);
        EXPECT_STREQ(buf, "");

        SetDlgItemText(dlg, 103, "line one\nline two"); // statics take texts too
        // The text has 17 bytes, the line break counting as one; a bound of 16 keeps the first 15.
        EXPECT_EQ(GetDlgItemText(dlg, 103, buf, sizeof buf), 15);
        EXPECT_STREQ(buf, "line one\nline t");
    });
}

TEST_F(DialogItems, EditLimitBoundsTypingButNotTheProgramsText) {
    std::string typed, set;
    std::size_t changes = 0;
    with_dialog([&](HWND dlg) {
        SendDlgItemMessage(dlg, 101, EM_LIMITTEXT, 5, 0);
        // Drops what was recorded while the dialog started, so that only notifications from the
        // typing are counted.
        traffic().clear();
        quazel_test::type_text(dlg, 101, "abcdefgh");
        typed = quazel_test::control_text(dlg, 101);
        // Counted before SetDlgItemText below, so nothing that call may send can enter the number.
        changes = commands(101, EN_CHANGE);
        SetDlgItemText(dlg, 101, "0123456789");
        set = quazel_test::control_text(dlg, 101);
    });
    EXPECT_EQ(typed, "abcde");
    EXPECT_EQ(changes, 5u); // one per character taken, none for those refused
    EXPECT_EQ(set, "0123456789");
}

TEST_F(DialogItems, AnEditWithoutAutomaticScrollingTakesWhatItShows) {
    // Far wider than either edit field, so only the scrolling style decides whether it is all
    // taken.
    const std::string long_text(60, 'W');
    std::string narrow, wide;
    bool narrow_fits = false;
    with_dialog([&](HWND dlg) {
        quazel_test::type_text(dlg, 102, long_text);
        narrow = quazel_test::control_text(dlg, 102);
        auto *edit = qobject_cast<QLineEdit *>(plat::qt::dialog_of(dlg)->control(102)->widget());
        const QFontMetrics fm(edit->font());
        // Measured with the field's own font and width, as the number of letters that fit depends
        // on both.
        narrow_fits = fm.horizontalAdvance(QString::fromStdString(narrow)) < edit->width();
        quazel_test::type_text(dlg, 101, long_text);
        wide = quazel_test::control_text(dlg, 101);
    });
    EXPECT_FALSE(narrow.empty());
    EXPECT_LT(narrow.size(), long_text.size());
    EXPECT_TRUE(narrow_fits);
    EXPECT_EQ(wide, long_text);
}

TEST_F(DialogItems, ListBoxMessages) {
    with_dialog([&](HWND dlg) {
        auto add = [&](int id, const char *s) {
            return SendDlgItemMessage(dlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        };
        // Sorted without regard to letter case; equal ones in byte order.
        EXPECT_EQ(add(201, "beta"), 0);
        EXPECT_EQ(add(201, "alpha"), 0);
        // Byte order alone would put the capital G first; ignoring case it follows "beta", at
        // index 2.
        EXPECT_EQ(add(201, "Gamma"), 2);
        // Equal to "alpha" but for case, so the bytes decide: 'A' is below 'a' and the entry goes
        // to index 0.
        EXPECT_EQ(add(201, "Alpha"), 0);
        EXPECT_EQ(quazel_test::list_entries(dlg, 201),
                  (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma"}));
        // Unsorted boxes keep the order of adding.
        for (const char *s : {"beta", "alpha", "Gamma"})
            add(202, s);
        EXPECT_EQ(quazel_test::list_entries(dlg, 202),
                  (std::vector<std::string>{"beta", "alpha", "Gamma"}));

        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_SETCURSEL, 2, 0), 2);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCURSEL, 0, 0), 2);
        char buf[16] = {};
        // Returns the length of the text without its terminator.
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 4);
        EXPECT_STREQ(buf, "beta");
        // With four entries the valid indexes are 0 to 3, so 4 is the first one refused.
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETTEXT, 4, reinterpret_cast<LPARAM>(buf)),
                  LB_ERR);
        // An index out of range does not leave the old selection standing: entry 2 was selected,
        // and the next call finds none.
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_SETCURSEL, 9, 0), LB_ERR);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCURSEL, 0, 0), LB_ERR);
        // -1 is the regular way to clear the selection, yet it answers LB_ERR as well, so that
        // result alone does not mean failure.
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);

        // Selects as the user would, unlike LB_SETCURSEL, and so accounts for the single
        // LBN_SELCHANGE expected at the end.
        quazel_test::select_entry(dlg, 201, 3);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCURSEL, 0, 0), 3);
        SendDlgItemMessage(dlg, 201, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessage(dlg, 201, LB_GETCURSEL, 0, 0), LB_ERR);
    });
    // Only the user's selection was reported, never the program's own changes.
    EXPECT_EQ(commands(201, LBN_SELCHANGE), 1u);
}

TEST_F(DialogItems, CheckMarksOfACheckBox) {
    with_dialog([&](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, 301), 0u);
        EXPECT_TRUE(CheckDlgButton(dlg, 301, 1));
        EXPECT_EQ(IsDlgButtonChecked(dlg, 301), 1u);
        quazel_test::click(dlg, 301); // checks itself off
        EXPECT_EQ(IsDlgButtonChecked(dlg, 301), 0u);
        EXPECT_FALSE(CheckDlgButton(dlg, 1, 1)); // a push button has no mark
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1), 0u);
        EXPECT_FALSE(CheckDlgButton(dlg, 999, 1));
    });
    // The one click is counted; setting the mark with CheckDlgButton sends no BN_CLICKED.
    EXPECT_EQ(commands(301, BN_CLICKED), 1u);
}

// A row is as tall as the glyphs reach: the whole of "garbage.zq" shows, descenders too.
TEST_F(DialogItems, ListRowsShowWholeDescenders) {
    with_dialog([](HWND dlg) {
        SendDlgItemMessage(dlg, 202, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("garbage.zq"));
        int w = 0, h = 0;
        const std::vector<std::uint32_t> px = quazel_test::grab_control(dlg, 202, &w, &h);
        ASSERT_GT(w, 8);
        // The rows that hold ink of the text, inside the frame.
        int top = -1, bottom = -1;
        for (int y = 2; y < h - 2; ++y)
            for (int x = 3; x < w - 3; ++x) {
                const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x];
                // A pixel counts as ink when the mean of its red, green and blue is below 160:
                // 0x808080 gives 128 and counts, white gives 255 and does not.
                if (((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 160) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
        const QFontMetrics fm(plat::qt::window_widget(dlg)->font());
        // The tight rectangle covers the glyphs' ink, not the line height, so clipped descenders
        // leave too few rows. With no ink at all both marks stay -1 and the height comes to 1,
        // which fails too.
        EXPECT_GE(bottom - top + 1, fm.tightBoundingRect("garbage.zq").height());
    });
}

TEST_F(DialogItems, IdsAndHandles) {
    with_dialog([&](HWND dlg) {
        for (int id : {101, 102, 103, 201, 202, 301, 1}) {
            HWND h = GetDlgItem(dlg, id);
            EXPECT_TRUE(IsWindow(h)) << id;
            EXPECT_EQ(GetDlgCtrlID(h), id);
        }
        EXPECT_FALSE(GetDlgItem(dlg, 999));
        EXPECT_FALSE(GetDlgItem(HWND(), 101));
        EXPECT_EQ(GetDlgCtrlID(dlg), 0); // the dialog is no control
        // A missing control answers 0, not LB_ERR, so for LB_GETCOUNT it looks the same as an
        // empty list.
        EXPECT_EQ(SendDlgItemMessage(dlg, 999, LB_GETCOUNT, 0, 0), 0);
    });
}

TEST_F(DialogItems, ADisabledControlTakesNoClicks) {
    // Both start opposite to what is expected, so a body that never ran cannot pass.
    bool enabled_after = true, enabled_again = false;
    with_dialog([&](HWND dlg) {
        EnableWindow(GetDlgItem(dlg, 301), FALSE);
        enabled_after = quazel_test::is_enabled(dlg, 301);
        quazel_test::click(dlg, 301);
        EnableWindow(GetDlgItem(dlg, 301), TRUE);
        enabled_again = quazel_test::is_enabled(dlg, 301);
    });
    EXPECT_FALSE(enabled_after);
    EXPECT_TRUE(enabled_again);
    EXPECT_EQ(commands(301, BN_CLICKED), 0u);
}

// The program's own templates: every number its fields are read as fits when typed.
TEST_F(DialogItems, TheProgramsNarrowFieldsTakeTheirLongestNumbers) {
    struct Field {
        const char *dialog;
        int id;
        const char *text;
    };
    const Field fields[] = {
        {"ZQSIZE", 194, "65535"},      {"ZQSIZE", 197, "65535"},
        {"ZQCONDITION", 508, "65535"}, {"ZQCONDITION", 503, "-1.234567890123457e+300"},
        {"ZQEDITCOLOR", 751, "255"},
    };
    // Opens a fresh dialog for each field, so no text carries over from one case to the next.
    for (const Field &f : fields) {
        std::string got;
        on_dialog(f.dialog, [&](HWND dlg) {
            // Typed rather than set, because a field without automatic scrolling limits typing by
            // its width.
            quazel_test::type_text(dlg, f.id, f.text);
            got = quazel_test::control_text(dlg, f.id);
            EndDialog(dlg, 0);
        });
        DialogBox(HINSTANCE(), f.dialog, owner_, recording_proc_instance());
        EXPECT_EQ(got, f.text) << f.dialog << " " << f.id;
    }
}

} // namespace
