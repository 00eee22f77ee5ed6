// The palette file dialog driven through its widgets inside the running program: palette
// files loaded into and saved from the working copy, and committed with OK.
#include <cstring>

#include "app_support.h"
#include "support/drawing_files.h"

using namespace quazel_test;
namespace fs = std::filesystem;

namespace {

class PaletteFiles : public ScratchDir {
  protected:
    void TearDown() override {
        // The override replaces the base class's TearDown, so that one has to be called by hand or
        // the scratch directory would miss its own clean-up.
        reset_system_facts();
        ScratchDir::TearDown();
    }
};

void with_colors(const std::function<void(HWND)> &fn) {
    // The handler is registered first, since the dialog opens and closes within the SendMessage
    // call that follows.
    on_dialog("ZQCOLOR", fn);
    SendMessage(hwnd, WM_COMMAND, 122, 0);
}

// A palette file: entry i = (i, 255 - i, 7·i, flags i % 8).
Bytes palette_file(unsigned count, unsigned declared = 0) {
    // Zero stands for the same number as `count`, so palette_file(0) yields a bare header that
    // declares no entries.
    if (!declared) declared = count;
    // A header of two 16-bit values, version and count, comes before four bytes per entry.
    Bytes b(4 + 4 * count);
    put16(b, 0, 0x0300);
    put16(b, 2, declared);
    for (unsigned i = 0; i < count; ++i) {
        // The casts keep the low 8 bits. Entry 201 gets red 201, green 54, blue 1407 - 1280 = 127
        // and flags 1; the varying flags let the tests see whether they survive loading and
        // saving.
        b[4 + 4 * i] = static_cast<std::uint8_t>(i);
        b[5 + 4 * i] = static_cast<std::uint8_t>(255 - i);
        b[6 + 4 * i] = static_cast<std::uint8_t>(7 * i);
        b[7 + 4 * i] = static_cast<std::uint8_t>(i % 8);
    }
    return b;
}

// The working copy's first `count` entries as they would be stored in a file.
Bytes working_entries(unsigned count) {
    Bytes b(4 * count);
    // A PALETTEENTRY is red, green, blue and flags, one byte each, in the order of the file, so
    // the bytes can be copied as they are.
    std::memcpy(b.data(), Palettepal->palPalEntry, b.size());
    return b;
}

Bytes file_entries(const Bytes &file) {
    // Skips the 4-byte header; the file must be at least that long, or the start would lie beyond
    // the end.
    return Bytes(file.begin() + 4, file.end());
}

void load(HWND dlg, const char *name) {
    // The name must be in the field before the button is pressed, as the button acts on the
    // field's text.
    type_text(dlg, 301, name);
    click(dlg, 705);
}
void save(HWND dlg, const char *name) {
    type_text(dlg, 301, name);
    click(dlg, 706);
}

TEST_F(PaletteFiles, OpensOnThePaletteFilesAndTheCurrentCount) {
    write_bytes("a.lp", palette_file(16));
    // A file of another extension, there to show that the list holds only names that fit the
    // pattern.
    write_bytes("b.zq", Bytes(720));
    fs::create_directory("sub");
    std::string name, count, dir_pattern, ext;
    std::vector<std::string> files, dirs;
    bool ok_with_text = false, ok_empty = true;
    short mode_after_double = 0;
    std::string after_select;
    run_program({
        {drawing_done,
         [&] {
             with_colors([&](HWND dlg) {
                 name = control_text(dlg, 301);
                 count = control_text(dlg, 709);
                 files = list_entries(dlg, 303);
                 dirs = list_entries(dlg, 304);
                 ok_with_text = is_enabled(dlg, IDOK);
                 type_text(dlg, 301, "");
                 ok_empty = is_enabled(dlg, IDOK);
                 // A double click takes the name and nothing more: an OK would now
                 // commit the 16 colours loaded.
                 queue_box_answer(IDYES);
                 // The file has 16 colours and the mode has 256, so loading asks first; the answer
                 // queued above lets it go on.
                 load(dlg, "a.lp");
                 double_click_entry(dlg, 303, 0);
                 after_select = control_text(dlg, 301);
                 mode_after_double = color_flag;
                 click(dlg, IDCANCEL);
             });
             dir_pattern = szDirectorySpec;
             ext = szDefExt;
         }},
    });
    EXPECT_EQ(name, "*.lp");
    EXPECT_EQ(count, "256");
    EXPECT_EQ(files, std::vector<std::string>{"a.lp"});
    // The directory is searched for, not compared as a whole list, because other entries may stand
    // beside it.
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[sub]"), dirs.end());
    EXPECT_TRUE(ok_with_text);
    EXPECT_FALSE(ok_empty);
    EXPECT_EQ(after_select, "a.lp");
    EXPECT_EQ(mode_after_double, 256);
    EXPECT_EQ(dir_pattern, "*.lp");
    EXPECT_EQ(ext, ".lp");
}

TEST_F(PaletteFiles, SaveWritesTheWholePaletteOfTheMode) {
    struct Case {
        int raster;
        unsigned count;
        std::uint8_t count_lo, count_hi;
    };
    // The raster capability decides the mode at the start: RC_PALETTE gives 256 colours and 0
    // gives 16. The count is stored low byte first, so 256 is 00 01 and 16 is 10 00.
    for (const Case c : {Case{RC_PALETTE, 256, 0x00, 0x01}, Case{0, 16, 0x10, 0x00}}) {
        SCOPED_TRACE(c.count);
        set_device_cap(RASTERCAPS, c.raster);
        Bytes entries;
        run_program({
            {drawing_done,
             [&] {
                 with_colors([&](HWND dlg) {
                     save(dlg, "mine");
                     entries = working_entries(c.count);
                     click(dlg, IDCANCEL);
                 });
             }},
        });
        // Saved as typed, without an extension added.
        EXPECT_FALSE(fs::exists("mine.lp"));
        const Bytes file = read_bytes("mine");
        // 256 colours make 4 + 1024 = 1028 bytes and 16 make 4 + 64 = 68.
        ASSERT_EQ(file.size(), 4 + 4 * c.count);
        EXPECT_EQ(file[0], 0x00);
        EXPECT_EQ(file[1], 0x03);
        EXPECT_EQ(file[2], c.count_lo);
        EXPECT_EQ(file[3], c.count_hi);
        EXPECT_EQ(file_entries(file), entries);
        // Byte 7 is the fourth byte of entry 0, its flags, right after the 4-byte header and three
        // colour bytes.
        EXPECT_EQ(file[7], 4); // the flags the program gives its colours
        // The second round saves under the same name; a file left here would bring up the
        // overwrite question, for which no answer is queued.
        fs::remove("mine");
    }
}

TEST_F(PaletteFiles, LoadedPaletteSavesBackByteForByteAndCommitsWithItsFlags) {
    // The count equals the mode's 256, so neither the load nor the save to a new name should ask
    // anything.
    const Bytes original = palette_file(256);
    write_bytes("in.lp", original);
    std::vector<BoxRecord> boxes;
    Bytes loaded, committed;
    short complete_after = -1, mode = 0;
    std::uint32_t shown = 0, shown_want = 1;
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             with_colors([&](HWND dlg) {
                 load(dlg, "in.lp");
                 loaded = working_entries(256);
                 save(dlg, "out.lp");
                 press_enter(dlg); // OK
             });
             boxes = take_boxes();
             committed = Bytes(256 * 4);
             std::memcpy(committed.data(), Palette256->palPalEntry, committed.size());
             // The same count means the same bit depth, so OK recolours the finished picture and
             // must not restart it.
             complete_after = complete;
             mode = color_flag;
             run_pending();
             shown = screen_pixel(hwnd, 3, 3);
             shown_want = palette_rgb(block_index(3, 3));
         }},
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(loaded, file_entries(original));
    EXPECT_EQ(read_bytes("out.lp"), original);
    EXPECT_EQ(committed, file_entries(original));
    EXPECT_EQ(complete_after, 1);
    EXPECT_EQ(mode, 256);
    EXPECT_EQ(shown, shown_want);
}

TEST_F(PaletteFiles, AFileOfTheOtherCountAsksAndSwitchesTheModeOnOk) {
    write_bytes("big.lp", palette_file(256));
    set_device_cap(RASTERCAPS, 0); // starts at 16 colours
    std::vector<BoxRecord> no_boxes, yes_boxes;
    std::string count_after_no, count_after_yes;
    Bytes after_no, before;
    int strip_columns = 0;
    short mode = 0, complete_after = -1, rows = 0;
    WORD bits = 0;
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             with_colors([&](HWND dlg) {
                 before = working_entries(16);
                 queue_box_answer(IDNO);
                 // The name is typed without its extension; the box text below shows that the file
                 // was found as big.lp.
                 load(dlg, "big");
                 no_boxes = take_boxes();
                 count_after_no = control_text(dlg, 709);
                 // Refusing must leave both the count and the working copy alone, so the copy is
                 // compared with the one taken before the load.
                 after_no = working_entries(16);
                 queue_box_answer(IDYES);
                 load(dlg, "big");
                 yes_boxes = take_boxes();
                 count_after_yes = control_text(dlg, 709);
                 // 256 one-pixel columns: neighbours differ.
                 int W = 0, H = 0;
                 auto px = read_client(GetDlgItem(dlg, 765), &W, &H);
                 for (int x = 0; x < W; ++x) {
                     // The strip is centred and may be clipped: a control 180 wide gives 90 - 128
                     // = -38, so pixel 0 shows entry 38.
                     const int entry = x - (W / 2 - 128);
                     if (entry < 0 || entry > 255) continue; // beside the strip
                     const PALETTEENTRY &e = Palettepal->palPalEntry[entry];
                     const std::uint32_t want = e.peRed << 16 | e.peGreen << 8 | e.peBlue;
                     strip_columns += px[static_cast<std::size_t>(H / 2) * W + x] == want;
                 }
                 press_enter(dlg);
             });
             mode = color_flag;
             complete_after = complete;
             rows = cj;
             bits = LPbmi->bmiHeader.biBitCount;
         }},
    });
    ASSERT_EQ(no_boxes.size(), 1u);
    EXPECT_EQ(no_boxes[0].text, "色数が違うので、画像を消去します。big.lp");
    EXPECT_EQ(no_boxes[0].caption, "Quazel (Color)");
    EXPECT_EQ(no_boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_YESNO));
    EXPECT_EQ(no_boxes[0].owner, hwnd);
    EXPECT_EQ(count_after_no, "16");
    EXPECT_EQ(after_no, before);
    EXPECT_EQ(yes_boxes.size(), 1u);
    EXPECT_EQ(count_after_yes, "256");
    // The clipped control cannot show all 256 columns, so the test asks for over 100. A strip
    // still drawn in blocks of 16 columns would match far fewer.
    EXPECT_GT(strip_columns, 100);
    EXPECT_EQ(mode, 256);
    // The bit depth changes from 4 to 8 with OK, so the picture starts again with all its rows to
    // do.
    EXPECT_EQ(complete_after, 0);
    EXPECT_EQ(rows, comp_y);
    EXPECT_EQ(bits, 8);
}

TEST_F(PaletteFiles, ANameWithoutExtensionLoadsAsTypedElseWithLp) {
    Bytes plain = palette_file(256), with_ext = palette_file(256);
    // Different reds in entry 0 mark the two files, so the value loaded tells which of them was
    // read.
    plain[4] = 11;
    with_ext[4] = 22;
    write_bytes("pic", plain);
    write_bytes("pic.lp", with_ext);
    int red_plain = 0, red_ext = 0, beeps = 0;
    std::vector<BoxRecord> boxes;
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             with_colors([&](HWND dlg) {
                 load(dlg, "pic");
                 red_plain = Palettepal->palPalEntry[0].peRed;
                 // With the exact name gone, the same text must now fall back to pic.lp.
                 fs::remove("pic");
                 load(dlg, "pic");
                 red_ext = Palettepal->palPalEntry[0].peRed;
                 reset_beeps();
                 load(dlg, "nothing");
                 // Neither `nothing` nor `nothing.lp` exists, and the dialog answers that with one
                 // beep and no message box.
                 beeps = beep_count();
                 click(dlg, IDCANCEL);
             });
             boxes = take_boxes();
         }},
    });
    EXPECT_EQ(red_plain, 11);
    EXPECT_EQ(red_ext, 22);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaletteFiles, FilesThatAreNotAWholePaletteAreRefused) {
    Bytes bad_version = palette_file(16);
    // Byte 1 is the high byte of the version, so the header now says 0x0200 in place of 0x0300.
    bad_version[1] = 0x02;
    Bytes short_entries = palette_file(16);
    // The header still promises 16 entries, but 67 of the 68 bytes remain, so the last entry lacks
    // its flags.
    short_entries.pop_back();
    // In the cases with 17 and 0 entries the length agrees with the header, so the count alone
    // must be the ground for refusal.
    const struct {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"bad version", bad_version},
        {"count 17", palette_file(17)},
        {"count 0", palette_file(0)},
        {"shorter than the header", Bytes{0x00, 0x03, 0x10}},
        {"shorter than its entries", short_entries},
        {"empty", Bytes{}},
    };
    std::vector<std::string> failures;
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             with_colors([&](HWND dlg) {
                 const Bytes before = working_entries(256);
                 for (const auto &c : cases) {
                     SCOPED_TRACE(c.what);
                     write_bytes("bad.lp", c.bytes);
                     queue_box_answer(IDOK);
                     load(dlg, "bad.lp");
                     const std::vector<BoxRecord> boxes = take_boxes();
                     EXPECT_EQ(boxes.size(), 1u);
                     // An ASSERT would return from this handler without reaching the Cancel click
                     // and leave the dialog open, so the size is expected first and then tested
                     // again.
                     if (!boxes.empty()) {
                         EXPECT_EQ(boxes[0].text, "パレット・ファイルの書式が違います。bad.lp");
                         EXPECT_EQ(boxes[0].caption, "Quazel (Color)");
                         EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
                     }
                     EXPECT_EQ(working_entries(256), before);
                     EXPECT_EQ(control_text(dlg, 709), "256");
                     // A refused file must not end the dialog, which the next case goes on using.
                     EXPECT_TRUE(IsWindow(dlg));
                 }
                 click(dlg, IDCANCEL);
             });
         }},
    });
}

TEST_F(PaletteFiles, SavingOverAFileAsksAndAFailedCreateSaysSo) {
    const Bytes old = palette_file(16);
    write_bytes("old.lp", old);
    std::vector<BoxRecord> no_boxes, yes_boxes, fail_boxes;
    Bytes after_no;
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             with_colors([&](HWND dlg) {
                 queue_box_answer(IDNO);
                 save(dlg, "old.lp");
                 no_boxes = take_boxes();
                 // The file is read between the two saves, so the effect of No is seen before Yes
                 // replaces the contents.
                 after_no = read_bytes("old.lp");
                 queue_box_answer(IDYES);
                 save(dlg, "old.lp");
                 yes_boxes = take_boxes();
                 queue_box_answer(IDOK);
                 // The directory `none` does not exist, so creating the file fails; that box needs
                 // an answer queued too.
                 save(dlg, "none/p.lp");
                 fail_boxes = take_boxes();
                 click(dlg, IDCANCEL);
             });
         }},
    });
    ASSERT_EQ(no_boxes.size(), 1u);
    EXPECT_EQ(no_boxes[0].text, "Overwrite old.lp");
    EXPECT_EQ(no_boxes[0].caption, "Quazel (Color)");
    EXPECT_EQ(no_boxes[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(after_no, old);
    EXPECT_EQ(yes_boxes.size(), 1u);
    // The 68-byte file has become 4 + 4 * 256 = 1028 bytes, so Yes wrote the whole palette of the
    // 256-colour mode.
    EXPECT_EQ(read_bytes("old.lp").size(), 1028u);
    ASSERT_EQ(fail_boxes.size(), 1u);
    EXPECT_EQ(fail_boxes[0].text, "Cannot create file none/p.lp");
    EXPECT_EQ(fail_boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
}

TEST_F(PaletteFiles, ASavedFileJoinsTheListAtOnce) {
    write_bytes("old.lp", palette_file(16));
    std::vector<std::string> before, after_new, after_plain, after_failed;
    run_program({
        {drawing_done,
         [&] {
             with_colors([&](HWND dlg) {
                 before = list_entries(dlg, 303);
                 save(dlg, "new.lp");
                 // The list is read in the same dialog, without a new pattern or directory, so the
                 // save itself must have refreshed it.
                 after_new = list_entries(dlg, 303);
                 save(dlg, "plain"); // outside the pattern
                 after_plain = list_entries(dlg, 303);
                 queue_box_answer(IDOK);
                 save(dlg, "none/p.lp");
                 after_failed = list_entries(dlg, 303);
                 click(dlg, IDCANCEL);
             });
         }},
    });
    EXPECT_EQ(before, (std::vector<std::string>{"old.lp"}));
    EXPECT_EQ(after_new, (std::vector<std::string>{"new.lp", "old.lp"}));
    EXPECT_EQ(after_plain, after_new);
    // A save that fails must not add its name to the list.
    EXPECT_EQ(after_failed, after_new);
    EXPECT_TRUE(fs::exists("plain"));
}

TEST_F(PaletteFiles, PatternsAndDirectoriesRelistInsteadOfLoadingOrSaving) {
    fs::create_directory("sub");
    write_bytes("sub/in.lp", palette_file(16));
    std::vector<std::string> after_pattern, after_dir;
    std::string field;
    std::vector<BoxRecord> boxes;
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             with_colors([&](HWND dlg) {
                 // A directory name given to the load button changes into that directory and lists
                 // it, so in.lp appears and nothing is loaded.
                 load(dlg, "sub");
                 after_dir = list_entries(dlg, 303);
                 // The dialog is in `sub` by now, whose one file does not fit the new pattern, so
                 // the list becomes empty even though the save button was pressed.
                 save(dlg, "*.none");
                 after_pattern = list_entries(dlg, 303);
                 field = control_text(dlg, 301);
                 click(dlg, IDCANCEL);
             });
             boxes = take_boxes();
         }},
    });
    EXPECT_TRUE(after_pattern.empty());
    // Both places are checked from dir_, as the current directory may have changed with the dialog
    // and a relative name could miss a wrongly created file.
    EXPECT_FALSE(fs::exists(dir_ / "*.none"));
    EXPECT_FALSE(fs::exists(dir_ / "sub" / "*.none"));
    EXPECT_EQ(after_dir, std::vector<std::string>{"in.lp"});
    EXPECT_EQ(field, "*.none");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaletteFiles, CancelDiscardsALoadedPalette) {
    write_bytes("in.lp", palette_file(256));
    Bytes before, after;
    short complete_after = -1;
    run_program({
        {drawing_done,
         [&] {
             before = Bytes(256 * 4);
             std::memcpy(before.data(), Palette256->palPalEntry, before.size());
             with_colors([&](HWND dlg) {
                 load(dlg, "in.lp");
                 // The file was loaded without a question because its count fits the mode, so
                 // Escape alone decides that the committed palette is left as it was.
                 press_escape(dlg);
             });
             after = Bytes(256 * 4);
             std::memcpy(after.data(), Palette256->palPalEntry, after.size());
             complete_after = complete;
         }},
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(complete_after, 1);
}

} // namespace
