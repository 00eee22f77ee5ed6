// The Load and Save dialogs driven through their widgets inside the running program: the
// listings, the two lists, OK's name resolution and the derived BMP name.
#include <unistd.h>

#include "app_support.h"
#include "files/filedlg.h"
#include "support/drawing_files.h"

using namespace quazel_test;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh tree: two drawings and a BMP at the top, one drawing and one BMP in sub,
// and sub/deeper with nothing in it. The expected listings are spelled out entry by entry, so a
// file added here changes the results of many tests. The control ids used throughout are 301 for
// the name field, 302 for the path text, 303 for the files, 304 for the directories and, in Save,
// 305 for the BMPs.
class FileDialogs : public ScratchDir {
  protected:
    void SetUp() override {
        // The base must run first, because the names below are relative and have to land in the
        // scratch directory dir_.
        ScratchDir::SetUp();
        write_bytes("PIC.zq", zq_bytes(drawing_of_size(8, 8)));
        // The mixed letter case matters: the lists are expected as other.zq, PIC.zq, an order that
        // ignores case, whereas plain byte order would put the capital P first.
        write_bytes("other.zq", zq_bytes(drawing_of_size(8, 8)));
        write_bytes("PIC.bmp", make_bmp(8, 8, 8));
        // This makes both levels at once. sub/deeper stays empty, which gives the case of a
        // directory with no files and only "[..]" to list.
        fs::create_directories("sub/deeper");
        write_bytes("sub/inner.zq", zq_bytes(drawing_of_size(8, 8)));
        write_bytes("sub/inner.bmp", make_bmp(8, 8, 8));
    }
};

// Runs one dialog of the program with the patterns the commands set, `fn` inside it;
// returns the dialog's result.
int run_dialog(const char *name, const char *file_spec, const std::function<void(HWND)> &fn) {
    // The four patterns are globals that outlast a dialog, and typing a pattern changes
    // szFileSpec, so each run sets them again to be independent of the one before.
    lstrcpyn_bounded(szFileSpec, file_spec, sizeof szFileSpec);
    lstrcpyn_bounded(szDirectorySpec, "*.zq", sizeof szDirectorySpec);
    lstrcpyn_bounded(szFileBmp, "*.bmp", sizeof szFileBmp);
    lstrcpyn_bounded(szDefExt, ".zq", sizeof szDefExt);
    // Registered before the dialog opens, because DialogBox returns only once the dialog has
    // ended. For the same reason fn has to end the dialog itself, by an accepted name or by
    // IDCANCEL.
    on_dialog(name, fn);
    const bool load = std::string(name) == "ZQLOAD";
    // The tests expect 1 for an accepted name and 0 for a cancelled dialog. The owner is the
    // program's main window, so this is called from inside run_program.
    return DialogBox(hInstance, name, hwnd, load ? lpfnLoadDlgProc : lpfnSaveDlgProc);
}

using Entries = std::vector<std::string>;

// makeszFileBmp reads szFileName, writes szFileBmp and returns whether the result fitted.
TEST(BmpName, IsTheNameUpToTheFirstDotOfItsFileNamePart) {
    // Only dots after the last slash count: "my.dir/x.zq" keeps its directory whole, while
    // "a.b.zq" is cut at its first dot and gives "a.bmp". The empty name must stay last, since the
    // check at the end of the test relies on the ".bmp" it leaves behind.
    const struct {
        const char *name, *bmp;
    } cases[] = {
        {"PIC.ZQ", "PIC.bmp"},       {"*.ZQ", "*.bmp"},
        {"PIC", "PIC.bmp"},          {"a.b.zq", "a.bmp"},
        {"../PIC.ZQ", "../PIC.bmp"}, {"my.dir/x.zq", "my.dir/x.bmp"},
        {"ゆき.zq", "ゆき.bmp"},     {"", ".bmp"},
    };
    for (const auto &c : cases) {
        lstrcpyn_bounded(szFileName, c.name, sizeof szFileName);
        EXPECT_TRUE(makeszFileBmp()) << c.name;
        EXPECT_STREQ(szFileBmp, c.bmp) << c.name;
    }
    // A name without a dot that fills szFileName has no room for ".bmp": refused, unchanged.
    std::string longest(sizeof szFileName - 1, 'n');
    // The name has sizeof szFileName - 1 characters, so with its terminator it fills the buffer
    // exactly and is not cut by the copy.
    lstrcpyn_bounded(szFileName, longest.c_str(), sizeof szFileName);
    EXPECT_FALSE(makeszFileBmp());
    // This is still the result of the empty name, the last case of the table, which shows that a
    // refusal leaves the buffer alone.
    EXPECT_STREQ(szFileBmp, ".bmp");
}

TEST(BmpName, LstrchrFindsOnlyWholeCharacters) {
    char text[] = "ab*c?";
    EXPECT_EQ(lstrchr(text, '*'), text + 2);
    EXPECT_EQ(lstrchr(text, '?'), text + 4);
    EXPECT_EQ(lstrchr(text, '/'), nullptr);
    // A malformed lead byte counts as one character and is never the character sought.
    char bad[] = "\xE3*";
    // 0xE3 announces a three-byte UTF-8 character, but only '*' and the terminator follow.
    // Stepping by three would jump over both and run past the end of the string; stepping by one
    // finds '*' at index 1.
    EXPECT_EQ(lstrchr(bad, '*'), bad + 1);
}

TEST_F(FileDialogs, LoadStartsWithTheListingsAndTakesANameWithTheDefaultExtension) {
    Entries files, dirs;
    std::string path, field;
    // The starting values are the opposite of what is expected, so the test fails if the dialog's
    // function never runs.
    bool ok_enabled = false, ok_empty = true;
    int result = -1;
    std::string recorded;
    // run_program takes pairs of a condition and an action; here the action waits until the
    // start-up drawing is finished. Results are carried out in locals and checked after the
    // program has ended.
    run_program({{drawing_done, [&] {
                      result = run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          files = list_entries(d, 303);
                          dirs = list_entries(d, 304);
                          path = control_text(d, 302);
                          field = control_text(d, 301);
                          ok_enabled = is_enabled(d, IDOK);
                          // An empty field must disable OK, and the text typed next must enable it
                          // again or the click could not end the dialog.
                          type_text(d, 301, "");
                          ok_empty = is_enabled(d, IDOK);
                          // No file is called plain PIC, so the name is found only with the ".zq"
                          // of szDefExt added, and szFileName then holds the completed name.
                          type_text(d, 301, "PIC");
                          click(d, IDOK);
                      });
                      recorded = reinterpret_cast<OFSTRUCT *>(LPof)->szPathName;
                  }}});
    EXPECT_EQ(files, (Entries{"other.zq", "PIC.zq"}));
    EXPECT_EQ(dirs, (Entries{"[..]", "[sub]"}));
    EXPECT_EQ(path, dir_.native());
    EXPECT_EQ(field, "*.zq");
    EXPECT_TRUE(ok_enabled);
    EXPECT_FALSE(ok_empty);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(szFileName, "PIC.zq");
    EXPECT_STREQ(szFileBmp, "PIC.bmp");
    EXPECT_EQ(recorded, (dir_ / "PIC.zq").native());
}

TEST_F(FileDialogs, LoadBeepsAtANameThatDoesNotExistAndStays) {
    int beeps = -1, result = -1;
    Entries files;
    run_program({{drawing_done, [&] {
                      result = run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          // Clears the count so that only the beep caused by OK is measured.
                          reset_beeps();
                          type_text(d, 301, "nothing");
                          click(d, IDOK);
                          beeps = beep_count();
                          files = list_entries(d, 303);
                          // The refused name leaves the dialog open, so it has to be cancelled
                          // here, which gives the result 0.
                          click(d, IDCANCEL);
                      });
                  }}});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(files, (Entries{"other.zq", "PIC.zq"}));
    EXPECT_EQ(result, 0);
}

TEST_F(FileDialogs, APatternTypedInLoadListsThereAndStaysTheFilePattern) {
    Entries files, files_again;
    std::string field, field_again;
    run_program({{drawing_done, [&] {
                      run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          // The wildcard makes OK list the matches instead of ending the dialog
                          // with a name.
                          type_text(d, 301, "*.bmp");
                          click(d, IDOK);
                          files = list_entries(d, 303);
                          field = control_text(d, 301);
                          click(d, IDCANCEL);
                      });
                      // A later dialog opened without resetting the patterns keeps it.
                      on_dialog("ZQLOAD", [&](HWND d) {
                          files_again = list_entries(d, 303);
                          field_again = control_text(d, 301);
                          click(d, IDCANCEL);
                      });
                      // Called directly, because run_dialog would copy "*.zq" back into
                      // szFileSpec.
                      DialogBox(hInstance, "ZQLOAD", hwnd, lpfnLoadDlgProc);
                  }}});
    EXPECT_EQ(files, (Entries{"PIC.bmp"}));
    EXPECT_EQ(field, "*.bmp");
    EXPECT_STREQ(szFileSpec, "*.bmp");
    EXPECT_EQ(files_again, (Entries{"PIC.bmp"}));
    EXPECT_EQ(field_again, "*.bmp");
}

// Every typed way into another directory shows that directory in both lists and the path
// field, and the move outlasts the dialog, also when it is cancelled.
TEST_F(FileDialogs, TypedMovesListBothListsFromTheDirectoryEntered) {
    const struct {
        const char *dialog, *typed;
        Entries files, dirs;
        const char *path;
    } cases[] = {
        {"ZQLOAD", "sub/", {"inner.zq"}, {"[..]", "[deeper]"}, "sub"},
        {"ZQLOAD", "sub", {"inner.zq"}, {"[..]", "[deeper]"}, "sub"},
        {"ZQLOAD", "sub/deeper", {}, {"[..]"}, "sub/deeper"},
        {"ZQLOAD", "sub/*.bmp", {"inner.bmp"}, {"[..]", "[deeper]"}, "sub"},
        {"ZQSAVE", "sub/", {"inner.zq"}, {"[..]", "[deeper]"}, "sub"},
        {"ZQSAVE", "sub", {"inner.zq"}, {"[..]", "[deeper]"}, "sub"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed);
        // The case before left the process in sub or sub/deeper, and the typed paths are relative.
        fs::current_path(dir_);
        Entries files, dirs, dirs_up;
        std::string path, field;
        int result = -1;
        run_program({{drawing_done, [&] {
                          result = run_dialog(c.dialog, "*.zq", [&](HWND d) {
                              type_text(d, 301, c.typed);
                              click(d, IDOK);
                              files = list_entries(d, 303);
                              dirs = list_entries(d, 304);
                              path = control_text(d, 302);
                              field = control_text(d, 301);
                              click(d, IDCANCEL);
                          });
                      }}});
        EXPECT_EQ(result, 0);
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(dirs, c.dirs);
        EXPECT_EQ(path, (dir_ / c.path).native());
        EXPECT_EQ(fs::current_path(), dir_ / c.path);
        EXPECT_EQ(field, szFileSpec);
    }
}

TEST_F(FileDialogs, DotDotTypedMovesUp) {
    // Starts one level down, so that ".." leads back to dir_, whose contents are known.
    fs::current_path("sub");
    Entries files;
    std::string path;
    run_program({{drawing_done, [&] {
                      run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          type_text(d, 301, "..");
                          click(d, IDOK);
                          files = list_entries(d, 303);
                          path = control_text(d, 302);
                          click(d, IDCANCEL);
                      });
                  }}});
    EXPECT_EQ(files, (Entries{"other.zq", "PIC.zq"}));
    EXPECT_EQ(path, dir_.native());
}

TEST_F(FileDialogs, LoadDirectoryListSelectsIntoTheFieldAndDoubleClickEnters) {
    std::string after_select, after_double, path;
    Entries files;
    run_program({{drawing_done, [&] {
                      run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          select_entry(d, 304, 1); // [sub]
                          after_select = control_text(d, 301);
                          // Selecting only composed text in the field and moved nowhere, so index
                          // 1 is still [sub].
                          double_click_entry(d, 304, 1);
                          after_double = control_text(d, 301);
                          files = list_entries(d, 303);
                          path = control_text(d, 302);
                          // The file list's double click takes the name at once.
                          double_click_entry(d, 303, 0);
                      });
                  }}});
    EXPECT_EQ(after_select, "sub/*.zq");
    EXPECT_EQ(after_double, "*.zq");
    EXPECT_EQ(files, (Entries{"inner.zq"}));
    EXPECT_EQ(path, (dir_ / "sub").native());
    // The name carries no "sub/", because the double click on the directory had already made sub
    // the current one.
    EXPECT_STREQ(szFileName, "inner.zq");
    EXPECT_STREQ(szFileBmp, "inner.bmp");
}

TEST_F(FileDialogs, SaveTakesTheNameAsTypedAndListsTheBmps) {
    Entries bmps, bmps_sub;
    std::string path_after_select, field_after_double;
    int result = -1, own_companion_beeps = -1;
    run_program({{drawing_done, [&] {
                      result = run_dialog("ZQSAVE", "*.zq", [&](HWND d) {
                          bmps = list_entries(d, 305);
                          // Unlike in Load, selecting a directory in Save shows it in the path
                          // text 302, as "sub/".
                          select_entry(d, 304, 1);
                          path_after_select = control_text(d, 302);
                          double_click_entry(d, 304, 1);
                          field_after_double = control_text(d, 301);
                          bmps_sub = list_entries(d, 305);
                          // A name that is its own companion BMP is refused.
                          reset_beeps();
                          // The derived BMP name of "NEW.bmp" is again "NEW.bmp", so the drawing
                          // and its picture would be one file.
                          type_text(d, 301, "NEW.bmp");
                          click(d, IDOK);
                          own_companion_beeps = beep_count();
                          // The refusal left the dialog open, so another name can be typed. Save
                          // adds no extension: szFileName stays "NEWPIC", and only the BMP name
                          // gets one.
                          type_text(d, 301, "NEWPIC");
                          click(d, IDOK);
                      });
                  }}});
    EXPECT_EQ(bmps, (Entries{"PIC.bmp"}));
    EXPECT_EQ(path_after_select, "sub/");
    EXPECT_EQ(field_after_double, "*.zq");
    EXPECT_EQ(bmps_sub, (Entries{"inner.bmp"}));
    EXPECT_EQ(own_companion_beeps, 1);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(szFileName, "NEWPIC");
    EXPECT_STREQ(szFileBmp, "NEWPIC.bmp");
}

// A name longer than field 301 shows reaches the dialog whole, as typed; one longer than a
// name can be (79 characters) beeps instead of being cut into another name, and the field
// takes no 81st character.
TEST_F(FileDialogs, ALongTypedNameIsTakenWholeOrRefused) {
    // 78 characters; the BMP name derived from it, 75 + 4, reaches the limit of 79 exactly.
    const std::string save_name = std::string(75, 'a') + ".zq";
    // The 79-character name has no room for ".zq", so Load has to find the file under the name as
    // it stands.
    const std::string load_name(79, 'L'), too_long(80, 'S');
    write_bytes(load_name, zq_bytes(drawing_of_size(8, 8)));
    std::string save_field, save_taken, save_bmp, full_field, load_taken;
    int save_result = -1, load_result = -1, beeps_too_long = -1, beeps_past_limit = -1;
    run_program({{drawing_done, [&] {
                      save_result = run_dialog("ZQSAVE", "*.zq", [&](HWND d) {
                          reset_beeps();
                          // 82 characters are typed: the field keeps the first 80, and X and Y
                          // cause one beep each.
                          type_text(d, 301, too_long + "XY");
                          beeps_past_limit = beep_count();
                          full_field = control_text(d, 301);
                          reset_beeps();
                          click(d, IDOK);
                          beeps_too_long = beep_count();
                          type_text(d, 301, save_name);
                          save_field = control_text(d, 301);
                          click(d, IDOK);
                      });
                      // Copied now, because the Load dialog below writes the same global buffers.
                      save_taken = szFileName;
                      save_bmp = szFileBmp;
                      load_result = run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          type_text(d, 301, load_name);
                          click(d, IDOK);
                      });
                      load_taken = szFileName;
                  }}});
    EXPECT_EQ(full_field, too_long);
    EXPECT_EQ(beeps_past_limit, 2);
    EXPECT_EQ(beeps_too_long, 1);
    EXPECT_EQ(save_field, save_name);
    EXPECT_EQ(save_result, 1);
    EXPECT_EQ(save_taken, save_name);
    EXPECT_EQ(save_bmp, std::string(75, 'a') + ".bmp");
    EXPECT_EQ(load_result, 1);
    EXPECT_EQ(load_taken, load_name);
}

// A composition that does not fit its buffer beeps and changes neither buffers nor lists.
TEST_F(FileDialogs, ACompositionThatDoesNotFitBeepsAndChangesNothing) {
    const std::string pattern = std::string(27, 'p') + "*.zq"; // 31 bytes: fits szFileSpec
    // 28 + 4 makes 32 bytes, one more than the longest pattern that fits.
    const std::string too_long_pattern = std::string(28, 'p') + "*.zq";
    int beeps_long_pattern = -1, beeps_overflow = -1;
    std::string spec_after, field_after;
    Entries files_before, files_after;
    fs::path cwd_after;
    run_program({{drawing_done, [&] {
                      run_dialog("ZQLOAD", "*.zq", [&](HWND d) {
                          // First puts the longest valid pattern in force, so the later checks
                          // compare against a value that differs from the "*.zq" run_dialog set.
                          SetDlgItemText(d, 301, pattern.c_str());
                          click(d, IDOK);
                          files_before = list_entries(d, 303);
                          reset_beeps();
                          // The directory part exists, so a move made before the pattern's length
                          // is checked would show up in cwd_after.
                          SetDlgItemText(d, 301, ("sub/" + too_long_pattern).c_str());
                          click(d, IDOK);
                          beeps_long_pattern = beep_count();
                          // 70 + "/" + the 31-byte pattern is more than szFileName holds.
                          reset_beeps();
                          SetDlgItemText(d, 301, (std::string(69, 's') + "/").c_str());
                          click(d, IDOK);
                          beeps_overflow = beep_count();
                          spec_after = szFileSpec;
                          field_after = control_text(d, 301);
                          files_after = list_entries(d, 303);
                          click(d, IDCANCEL);
                      });
                      cwd_after = fs::current_path();
                  }}});
    EXPECT_EQ(beeps_long_pattern, 1);
    EXPECT_EQ(beeps_overflow, 1);
    EXPECT_EQ(spec_after, pattern);
    EXPECT_EQ(files_after, files_before);
    EXPECT_EQ(cwd_after, dir_);
}

// A drawing opened from elsewhere ("quazel /some/folder/x.zq", as a file manager does) puts
// the file dialogs in its folder, and Save offers its name there. Hidden folders are not
// listed.
TEST_F(FileDialogs, TheDialogsStartInTheFolderOfTheDrawingOpenedAtStart) {
    fs::create_directory("sub/.hidden");
    // One start uses a relative name without extension, the other an absolute path with it; both
    // must lead to the same folder and the same offered name.
    for (const std::string &line : {std::string("sub/inner"), (dir_ / "sub/inner.zq").native()}) {
        SCOPED_TRACE(line);
        // The first start moves the process into sub, so the second has to be brought back.
        fs::current_path(dir_);
        std::string load_path, save_path, offered;
        Entries files, dirs, bmps;
        run_program({{drawing_done,
                      [&] {
                          EXPECT_EQ(w, 3.0); // the drawing's
                          on_dialog("ZQLOAD", [&](HWND d) {
                              load_path = control_text(d, 302);
                              files = list_entries(d, 303);
                              dirs = list_entries(d, 304);
                              click(d, IDCANCEL);
                          });
                          // Goes through the menu command instead of run_dialog, so the program
                          // itself sets the patterns and the starting directory. SendMessage
                          // returns only after the dialog has ended, hence the registration before
                          // it.
                          SendMessage(hwnd, WM_COMMAND, 102, 0);
                          on_dialog("ZQSAVE", [&](HWND d) {
                              save_path = control_text(d, 302);
                              offered = control_text(d, 301);
                              bmps = list_entries(d, 305);
                              click(d, IDCANCEL);
                          });
                          SendMessage(hwnd, WM_COMMAND, 103, 0);
                      }}},
                    IDYES, 30000, SW_SHOWNORMAL, line.c_str());
        EXPECT_EQ(load_path, (dir_ / "sub").native());
        EXPECT_EQ(files, (Entries{"inner.zq"}));
        // sub/.hidden exists by now, so its absence here is the check on hidden folders.
        EXPECT_EQ(dirs, (Entries{"[..]", "[deeper]"}));
        EXPECT_EQ(save_path, (dir_ / "sub").native());
        EXPECT_EQ(offered, "inner.zq");
        EXPECT_EQ(bmps, (Entries{"inner.bmp"}));
    }
}

} // namespace
