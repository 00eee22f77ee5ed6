// DlgDirList and DlgDirSelect in a running dialog, on a directory of the test's own.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "test_dialog_support.h"

using namespace dialog_test;
using quazel_test::list_entries;
using quazel_test::on_dialog;
namespace fs = std::filesystem;

namespace {

// List box 303 has LBS_SORT and 304 does not, so the order the tests expect in 304 is the order in
// which DlgDirList adds its entries. LBS_NOTIFY on 304 is needed for a selection there to reach
// the dialog procedure as WM_COMMAND.
constexpr const char *Script = R"(
DIALOG DIRDLG 20 20 150 100
    CAPTION "Files"
    STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
    FONT "VL Gothic" 10
    EDIT    301   45   3  60  12  ""  ES_LEFT | WS_BORDER | WS_TABSTOP
    EDIT    302   45  17  60  12  ""  ES_LEFT | WS_BORDER | WS_TABSTOP
    LISTBOX 303    5  45  60  50  ""  LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    LISTBOX 304   70  45  60  50  ""  LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    BUTTON    1  115   5  30  14  "&OK"  BS_DEFPUSHBUTTON | WS_TABSTOP
    BUTTON    2  115  21  30  14  "&Cancel"  BS_PUSHBUTTON | WS_TABSTOP
END
)";

// DDL_EXCLUSIVE keeps ordinary files out, so a list filled with this kind holds directory entries
// even where files match the pattern.
constexpr UINT DirectoriesKind = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

class DirListDialog : public DialogTest {
  protected:
    static void SetUpTestSuite() { add_templates(Script); }

    // The start directory is read before the ASSERT: if mkdtemp fails, the test body is skipped
    // but TearDown still runs and needs start_.
    void SetUp() override {
        DialogTest::SetUp();
        start_ = fs::current_path();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/quazel-dirlist-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        // Symbolic links are resolved here because the tests compare dir_ with current_path(),
        // which reports the resolved directory.
        dir_ = fs::canonical(tmpl);
        // B.ZQ checks that "*.zq" matches without regard to case, c.bmp that other endings stay
        // out, and .hidden.zq that dot files are left out although they match.
        for (const char *f : {"a.zq", "B.ZQ", "c.bmp", ".hidden.zq"})
            std::ofstream(dir_ / f) << "x";
        fs::create_directory(dir_ / "sub1");
        fs::create_directory(dir_ / "sub2");
        std::ofstream(dir_ / "sub1" / "inner.zq") << "x";
    }
    // DlgDirList moves the current directory of the whole process. It is put back before the
    // removal, or the next SetUp would ask for a current directory that no longer exists.
    void TearDown() override {
        fs::current_path(start_);
        fs::remove_all(dir_);
        DialogTest::TearDown();
    }

    // Runs body inside the modal dialog. The hook must be set before DialogBox, which returns only
    // after EndDialog; that also keeps the locals captured by reference alive.
    void with_dialog(const std::function<void(HWND)> &body) {
        bool ran = false;
        on_dialog("DIRDLG", [&](HWND dlg) {
            // A failed ASSERT in body leaves just body, so the dialog is still ended and the test
            // cannot hang in DialogBox.
            body(dlg);
            ran = true;
            EndDialog(dlg, 0);
        });
        DialogBox(HINSTANCE(), "DIRDLG", owner_, recording_proc_instance());
        // Without this check, a dialog that never opened would pass with none of its expectations
        // tested.
        EXPECT_TRUE(ran);
    }

    fs::path start_, dir_;
};

TEST_F(DirListDialog, FilesMatchingThePatternAndTheDirectoryBecomesCurrent) {
    std::string pattern = (dir_ / "*.zq").string();
    with_dialog([&](HWND dlg) {
        SetDlgItemText(dlg, 302, "untouched");
        EXPECT_TRUE(DlgDirList(dlg, pattern.data(), 303, 0, DDL_READWRITE));
        // The sort ignores case: by byte value "B.ZQ" (0x42) would come before "a.zq" (0x61).
        EXPECT_EQ(list_entries(dlg, 303), (std::vector<std::string>{"a.zq", "B.ZQ"}));
        // The text is shortened in place through data(), so the string's size() is still the old
        // one; c_str() stops at the new NUL.
        EXPECT_STREQ(pattern.c_str(), "*.zq"); // cut down to its file-name part
        // A path control of 0 means that no control receives the path.
        EXPECT_EQ(quazel_test::control_text(dlg, 302), "untouched");
    });
    // The move outlasts the dialog.
    EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(DirListDialog, TheDirectoryKindListsEverySubdirectoryAndThePath) {
    fs::current_path(dir_);
    char pattern[32] = "*.zq";
    with_dialog([&](HWND dlg) {
        EXPECT_TRUE(DlgDirList(dlg, pattern, 304, 302, DirectoriesKind));
        // None of these names matches "*.zq": the pattern does not filter directories.
        EXPECT_EQ(list_entries(dlg, 304), (std::vector<std::string>{"[..]", "[sub1]", "[sub2]"}));
        EXPECT_EQ(quazel_test::control_text(dlg, 302), dir_.string());
        // A relative directory part moves on from the current directory.
        char down[32] = "sub1/*.zq";
        EXPECT_TRUE(DlgDirList(dlg, down, 303, 302, DDL_READWRITE));
        EXPECT_EQ(list_entries(dlg, 303), (std::vector<std::string>{"inner.zq"}));
        // The step starts from dir_, where the first call left the current directory, and ends in
        // dir_/sub1.
        EXPECT_EQ(quazel_test::control_text(dlg, 302), (dir_ / "sub1").string());
    });
}

TEST_F(DirListDialog, AnInvalidDirectoryPartChangesNothing) {
    fs::current_path(dir_);
    char files[32] = "*.zq";
    char bad[32] = "nosuch/*.bmp";
    char also_bad[32] = "a.zq/*.zq"; // a file, not a directory
    with_dialog([&](HWND dlg) {
        // A successful call first, so that there is a filled list and a path for the refused calls
        // to leave alone.
        ASSERT_TRUE(DlgDirList(dlg, files, 303, 302, DDL_READWRITE));
        const auto before = list_entries(dlg, 303);
        const std::string path_before = quazel_test::control_text(dlg, 302);
        for (char *pattern : {bad, also_bad}) {
            // The copy is taken before the call because DlgDirList may write to the pattern it is
            // given.
            const std::string was = pattern;
            EXPECT_FALSE(DlgDirList(dlg, pattern, 303, 302, DDL_READWRITE)) << was;
            EXPECT_EQ(was, pattern);
            EXPECT_EQ(list_entries(dlg, 303), before);
            EXPECT_EQ(quazel_test::control_text(dlg, 302), path_before);
            EXPECT_EQ(fs::current_path(), dir_);
        }
    });
}

TEST_F(DirListDialog, SelectionGivesAFileByNameAndADirectoryWithASlash) {
    fs::current_path(dir_);
    // As the file dialogs do: a selection in the directory list goes into field 301.
    behaviour() = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        // wParam carries the control's id and the high word of lParam the notification code.
        // Everything else gets FALSE, WM_INITDIALOG included, since a set behaviour replaces the
        // recording procedure's own answer.
        if (msg != WM_COMMAND || wParam != 304 || HIWORD(lParam) != LBN_SELCHANGE) return FALSE;
        char name[DLGDIRSELECT_MAX];
        DlgDirSelect(dlg, name, 304);
        SetDlgItemText(dlg, 301, name);
        return TRUE;
    };
    // Each flag starts as the opposite of what is expected, so a call that never ran shows up as a
    // failure.
    BOOL none = TRUE, file = TRUE, directory = FALSE, parent = FALSE;
    std::string field, file_name, parent_name;
    with_dialog([&](HWND dlg) {
        char files[32] = "*", dirs[32] = "*";
        DlgDirList(dlg, files, 303, 0, DDL_READWRITE);
        DlgDirList(dlg, dirs, 304, 302, DirectoriesKind);
        char buf[DLGDIRSELECT_MAX] = "kept";
        none = DlgDirSelect(dlg, buf, 303);
        EXPECT_STREQ(buf, "kept"); // nothing selected: nothing copied

        // The entries are [..], [sub1], [sub2], so index 1 is sub1. The selection also has to
        // trigger the behaviour above, which fills field 301 before it is read.
        quazel_test::select_entry(dlg, 304, 1); // [sub1]
        field = quazel_test::control_text(dlg, 301);
        directory = DlgDirSelect(dlg, buf, 304);
        quazel_test::select_entry(dlg, 304, 0); // [..]
        parent = DlgDirSelect(dlg, buf, 304);
        parent_name = buf;
        quazel_test::select_entry(dlg, 303, 0);
        file = DlgDirSelect(dlg, buf, 303);
        file_name = buf;
    });
    EXPECT_FALSE(none);
    EXPECT_EQ(field, "sub1/");
    EXPECT_TRUE(directory);
    EXPECT_TRUE(parent);
    EXPECT_EQ(parent_name, "../");
    // FALSE comes back both for a file and for no selection; only the buffer tells them apart.
    EXPECT_FALSE(file);
    EXPECT_EQ(file_name, "a.zq");
}

TEST_F(DirListDialog, ANameTooLongForTheProgramsBuffersIsRefused) {
    // With DLGDIRSELECT_MAX as N, this name takes N-2 characters, plus "/" and the NUL, which
    // makes N. The other name is one longer and would need N+1.
    const std::string fits(DLGDIRSELECT_MAX - 2, 'd'); // with "/" and the NUL: exactly full
    const std::string too_long(DLGDIRSELECT_MAX - 1, 'e');
    fs::create_directory(dir_ / fits);
    fs::create_directory(dir_ / too_long);
    fs::current_path(dir_);
    BOOL fit_result = FALSE, long_result = TRUE;
    std::string fit_name, long_name = "x";
    with_dialog([&](HWND dlg) {
        char dirs[32] = "*";
        DlgDirList(dlg, dirs, 304, 0, DirectoriesKind);
        const auto entries = list_entries(dlg, 304);
        // Directory entries are shown in brackets, so the search adds them. A missing name gives
        // entries.size(), one past the last index.
        auto index_of = [&](const std::string &name) {
            return static_cast<int>(std::find(entries.begin(), entries.end(), "[" + name + "]") -
                                    entries.begin());
        };
        char buf[DLGDIRSELECT_MAX];
        quazel_test::select_entry(dlg, 304, index_of(fits));
        fit_result = DlgDirSelect(dlg, buf, 304);
        fit_name = buf;
        quazel_test::select_entry(dlg, 304, index_of(too_long));
        long_result = DlgDirSelect(dlg, buf, 304);
        long_name = buf;
    });
    EXPECT_TRUE(fit_result);
    EXPECT_EQ(fit_name, fits + "/");
    EXPECT_FALSE(long_result);
    // buf still held the fitting name from the call before, so an empty result shows that a
    // refusal clears the buffer.
    EXPECT_EQ(long_name, "");
}

} // namespace
