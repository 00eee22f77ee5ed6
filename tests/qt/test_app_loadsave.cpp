// Load (102), Save As (104) and Save (103) in the running program, through the real
// dialogs: round trips, the questions, bad files, failed writes and the command line.
#include <clocale>
#include <cmath>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

#include "app_support.h"
#include "support/drawing_files.h"
#include "platform/file/file_test_hooks.h"

using namespace quazel_test;
namespace fs = std::filesystem;

namespace {

// Boxes are compared by their exact style, so these two values also fix which answers fit: IDOK
// for an error, IDYES or IDNO for a question.
constexpr UINT error_style = MB_ICONEXCLAMATION | MB_OK;
constexpr UINT question_style = MB_ICONQUESTION | MB_YESNO;

void load_via_dialog(const std::string &name) {
    // The handler has to be in place before the command is sent, because command 102 opens a modal
    // dialog. SendMessage returns when the command is done, so callers can check the result on the
    // next line. Answers to message boxes raised during the load must be queued before this call.
    on_dialog("ZQLOAD", [name](HWND d) {
        type_text(d, 301, name);
        click(d, IDOK);
    });
    SendMessage(hwnd, WM_COMMAND, 102, 0);
}

// The default id 104 is Save As; 103 is Save. As with the load, the dialog and the message boxes
// are over when this returns, so their answers have to be queued first.
void save_via_dialog(const std::string &name, WPARAM id = 104) {
    on_dialog("ZQSAVE", [name](HWND d) {
        type_text(d, 301, name);
        click(d, IDOK);
    });
    SendMessage(hwnd, WM_COMMAND, id, 0);
}

// The BMP the program holds: file header, information header, colour table, pixel block.
Bytes picture_bytes() {
    Bytes b;
    auto add = [&](const void *p, std::size_t n) {
        const auto *q = static_cast<const std::uint8_t *>(p);
        b.insert(b.end(), q, q + n);
    };
    add(LPbmpheader, 14);
    // The information header and the colour table lie together behind LPbmi: 40 + 1024 bytes with
    // 256 colours, 40 + 64 with 16. With the 14 bytes before them, the pixels start at 1078 or
    // 118.
    add(LPbmi, 40 + 4u * color_flag);
    add(LPBits, bit_size);
    return b;
}

Bytes pixel_block() {
    // A copy, so drawing on or loading another picture does not change what a test keeps for
    // comparison.
    return Bytes(LPBits, LPBits + bit_size);
}

// Sampled points of the client area that do not show the picture where it is scrolled to.
int shown_mismatches_now() {
    run_pending();
    int mismatches = 0;
    for (int y = 0; y < std::min(disp_y, comp_y); y += 7)
        for (int x = 0; x < std::min(disp_x, comp_x); x += 5)
            if (screen_pixel(hwnd, x, y) != palette_rgb(block_index(x + nHPos, y + nVPos)))
                ++mismatches;
    return mismatches;
}

// Restarts the drawing with a limit high enough that it is still running afterwards.
void restart_slow_drawing() {
    // The limit and the header sizes are set before zq_start, which begins the pass with them. The
    // call also allocates the pixel block, which one test below uses by making allocations fail
    // around it.
    max_count = 20000;
    LPbmi->bmiHeader.biWidth = comp_x;
    LPbmi->bmiHeader.biHeight = comp_y;
    zq_start();
}

struct Box {
    std::string text, caption;
    UINT style;
    // Compares text, caption and style together, so whole sequences of boxes can be checked with
    // one EXPECT_EQ.
    bool operator==(const Box &) const = default;
};
// Taking the records also empties them, so each call gives the boxes shown since the last one.
// Tests call take_boxes at the start of their action to drop the title box and see only their own.
std::vector<Box> boxes() {
    std::vector<Box> out;
    for (const BoxRecord &r : take_boxes())
        out.push_back({r.text, r.caption, r.style});
    return out;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Box. A
// failed comparison then prints the texts instead of raw bytes.
void PrintTo(const Box &b, std::ostream *os) {
    *os << "{\"" << b.text << "\", \"" << b.caption << "\", " << b.style << "}";
}

class LoadSave : public ScratchDir {
  protected:
    void TearDown() override {
        test_fail_writes_after(-1);
        test_fail_rename_after(-1);
        fail_allocations_from(0);
        reset_system_facts();
        std::setlocale(LC_ALL, "C");
        ScratchDir::TearDown();
    }
    // Files of the scratch directory other than the ones named.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir_))
            out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Save As, Load in a changed program, Save As again: the same bytes, in both colour modes
// and at an odd width, and the loaded drawing is the saved one, shown at once.
TEST_F(LoadSave, SaveAsLoadSaveAsGivesTheSameFiles) {
    for (const int raster : {RC_PALETTE, 0}) {
        SCOPED_TRACE(raster ? "256 colours" : "16 colours");
        for (const char *f : {"A.zq", "A.bmp", "B.zq", "B.bmp"})
            fs::remove(f);
        set_device_cap(RASTERCAPS, raster);
        Bytes saved_picture;
        double saved_cx = 0;
        short width = 0;
        int shown_mismatches = -1;
        run_program({
            {drawing_done, [&] { post_user_resize(hwnd, 301, 201); }},
            {[] { return drawing_done() && comp_x != 400; },
             [&] {
                 width = comp_x;
                 saved_picture = picture_bytes();
                 saved_cx = cx;
                 save_via_dialog("A.zq");
                 // Something else on screen before the load.
                 cx = 0.3;
                 post_user_resize(hwnd, 250, 180);
             }},
            {[&] { return drawing_done() && comp_x != width; },
             [&] {
                 load_via_dialog("A");
                 EXPECT_EQ(complete, 1);
                 EXPECT_EQ(cx, saved_cx);
                 EXPECT_EQ(comp_x, width);
                 EXPECT_EQ(picture_bytes(), saved_picture);
                 // Shown at once, without a drawing pass.
                 shown_mismatches = shown_mismatches_now();
                 save_via_dialog("B.zq");
             }},
        });
        EXPECT_EQ(width % 2, 1);
        EXPECT_EQ(shown_mismatches, 0);
        EXPECT_EQ(read_bytes("A.bmp"), saved_picture);
        EXPECT_EQ(read_bytes("B.bmp"), saved_picture);
        EXPECT_EQ(read_bytes("A.zq"), read_bytes("B.zq"));
        EXPECT_EQ(read_bytes("A.zq").size(), ZQ_FILE_SIZE);
        const Bytes bmp = read_bytes("A.bmp");
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(get32(bmp, 2), bmp.size());
        EXPECT_EQ(get32(bmp, 10), 54u + 4u * (raster ? 256 : 16));
        EXPECT_EQ(boxes().size(), 2u); // the title and the closing question only
    }
}

TEST_F(LoadSave, NoToOverwriteWritesNothingAndAReadOnlyBmpCannotBeCreated) {
    // The contents need not be valid drawings; they only have to be recognisable afterwards as
    // untouched.
    write_bytes("X.zq", Bytes(720, 'x'));
    write_bytes("X.bmp", Bytes(10, 'y'));
    write_bytes("R.bmp", Bytes(10, 'r'));
    fs::permissions("R.bmp", fs::perms::owner_read | fs::perms::group_read);
    std::vector<Box> seen_no, seen_ro;
    run_program({{drawing_done, [&] {
                      take_boxes();
                      queue_box_answer(IDNO);
                      // One question covers the pair and names the BMP. After No there is no
                      // second question, and neither file is written.
                      save_via_dialog("X.zq");
                      seen_no = boxes();
                      queue_box_answer(IDOK);
                      // A read-only BMP is refused with the error at once, without asking about
                      // overwriting. R.zq must not appear either, as parameters without their
                      // picture would be half a pair.
                      save_via_dialog("R.zq");
                      seen_ro = boxes();
                  }}});
    EXPECT_EQ(seen_no, (std::vector<Box>{{"Overwrite X.bmp", "Quazel (Save)", question_style}}));
    EXPECT_EQ(read_bytes("X.zq"), Bytes(720, 'x'));
    EXPECT_EQ(read_bytes("X.bmp"), Bytes(10, 'y'));
    EXPECT_EQ(seen_ro,
              (std::vector<Box>{{"Cannot create file R.bmp", "Quazel (Save)", error_style}}));
    EXPECT_EQ(read_bytes("R.bmp"), Bytes(10, 'r'));
    EXPECT_FALSE(fs::exists("R.zq"));
}

// A write that fails anywhere, in the BMP or in the parameter file, keeps the old pair.
TEST_F(LoadSave, AFailedWriteKeepsTheOldPair) {
    const Bytes old_zq = zq_bytes(drawing_of_size(8, 8)), old_bmp = make_bmp(8, 8, 8);
    // Budgets counted from the start of the BMP, or (bmp true) from its end.
    const struct {
        bool after_bmp;
        // The number of bytes that still get written before the failure. With 14 the file header
        // goes through and the next write fails; 54 + 1024 + 4000 = 5078 ends inside the pixels;
        // 300 after the BMP ends inside the parameter file.
        long budget;
        const char *message;
    } cases[] = {
        {false, 0, "Cannot create file P.bmp"},
        {false, 14, "Cannot create file P.bmp"},
        {false, 54 + 1024 + 4000, "Cannot create file P.bmp"},
        {true, 0, "Cannot create file P.zq"},
        {true, 300, "Cannot create file P.zq"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.budget);
        // Written anew for each case, so that every case starts from the same old pair and gets
        // the overwrite question.
        write_bytes("P.zq", old_zq);
        write_bytes("P.bmp", old_bmp);
        std::vector<Box> seen;
        run_program({{drawing_done, [&] {
                          take_boxes();
                          queue_box_answer(IDYES); // overwrite
                          queue_box_answer(IDOK);
                          // Computed inside the running program, because color_flag and bit_size
                          // describe its current drawing.
                          const long bmp_size = 54 + 4 * color_flag + bit_size;
                          // Counting starts with this call, so it stands directly before the save.
                          // It is turned off right afterwards so that nothing else is made to
                          // fail.
                          test_fail_writes_after(c.budget + (c.after_bmp ? bmp_size : 0));
                          save_via_dialog("P.zq");
                          test_fail_writes_after(-1);
                          seen = boxes();
                      }}});
        // An ASSERT, because the next line reads the second box; the first is the overwrite
        // question.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1], (Box{c.message, "Quazel (Save)", error_style}));
        EXPECT_EQ(read_bytes("P.zq"), old_zq);
        EXPECT_EQ(read_bytes("P.bmp"), old_bmp);
        EXPECT_EQ(entries(), (std::vector<std::string>{"P.bmp", "P.zq"})); // no leftovers
    }
}

// A step of putting the pair in place that fails, the first (the BMP) or the second (the
// parameter file): the old pair stays whole, and so does its absence, with nothing left over.
TEST_F(LoadSave, AFailedStepOfThePairKeepsTheOldPair) {
    const Bytes old_zq = zq_bytes(drawing_of_size(8, 8)), old_bmp = make_bmp(8, 8, 8);
    const struct {
        int renames_first; // renames that succeed before one fails
        bool old_pair;
        const char *message;
    } cases[] = {
        {0, true, "Cannot create file P.bmp"},
        {1, true, "Cannot create file P.zq"},
        {0, false, "Cannot create file P.bmp"},
        {1, false, "Cannot create file P.zq"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.renames_first) + (c.old_pair ? ", old pair" : ", new"));
        for (const char *f : {"P.zq", "P.bmp"})
            fs::remove(f);
        if (c.old_pair) {
            write_bytes("P.zq", old_zq);
            write_bytes("P.bmp", old_bmp);
        }
        std::vector<Box> seen;
        run_program({{drawing_done, [&] {
                          take_boxes();
                          if (c.old_pair) queue_box_answer(IDYES); // overwrite
                          queue_box_answer(IDOK);
                          test_fail_rename_after(c.renames_first);
                          save_via_dialog("P.zq");
                          test_fail_rename_after(-1);
                          seen = boxes();
                      }}});
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), (Box{c.message, "Quazel (Save)", error_style}));
        if (c.old_pair) {
            EXPECT_EQ(read_bytes("P.zq"), old_zq);
            EXPECT_EQ(read_bytes("P.bmp"), old_bmp);
            EXPECT_EQ(entries(), (std::vector<std::string>{"P.bmp", "P.zq"}));
        } else {
            EXPECT_TRUE(entries().empty());
        }
    }
}

// A name that differs from its companion's only in letter case is the companion, as the file
// layer resolves names: the Save dialog beeps and stays, and no picture is replaced.
TEST_F(LoadSave, ANameThatIsItsOwnCompanionInOtherLettersIsRefused) {
    const struct {
        const char *existing; // a picture already there
        const char *typed;
    } cases[] = {{"PIC.bmp", "PIC.BMP"}, {"Photo.bmp", "photo.BMP"}, {nullptr, "new.BMP"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const Bytes old_bmp = make_bmp(8, 8, 8);
        if (c.existing) write_bytes(c.existing, old_bmp);
        const std::vector<std::string> before = entries();
        int beeps = -1;
        bool stayed = false;
        run_program({{drawing_done, [&] {
                          take_boxes();
                          queue_box_answer(IDNO); // should the dialog end after all
                          on_dialog("ZQSAVE", [&](HWND d) {
                              reset_beeps();
                              type_text(d, 301, c.typed);
                              click(d, IDOK);
                              beeps = beep_count();
                              when_still_open(d, [&](HWND dlg) {
                                  stayed = true;
                                  click(dlg, IDCANCEL);
                              });
                          });
                          SendMessage(hwnd, WM_COMMAND, 104, 0);
                          clear_box_answers();
                      }}});
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(entries(), before);
        if (c.existing) {
            EXPECT_EQ(read_bytes(c.existing), old_bmp);
        }
    }
}

// A real full disk: a small tmpfs, where this process may mount one.
TEST_F(LoadSave, AFullDiskKeepsTheOldPair) {
    fs::create_directory("small");
    // Mounting needs privileges an ordinary test process often lacks, so a refusal skips the test
    // and does not fail it.
    if (mount("tmpfs", (dir_ / "small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    fs::current_path("small");
    const Bytes old_zq = zq_bytes(drawing_of_size(8, 8)), old_bmp = make_bmp(8, 8, 8);
    write_bytes("F.zq", old_zq);
    write_bytes("F.bmp", old_bmp);
    std::vector<Box> seen;
    run_program({{drawing_done, [&] {
                      take_boxes();
                      queue_box_answer(IDYES);
                      queue_box_answer(IDOK);
                      save_via_dialog("F.zq"); // 121 KB do not fit in 64 KB
                      seen = boxes();
                  }}});
    // The files exist only on the mounted disk, so everything is read before the unmount.
    const Bytes zq_after = read_bytes("F.zq"), bmp_after = read_bytes("F.bmp");
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator("."))
        left.push_back(e.path().filename());
    // A file system that holds the current directory is busy and cannot be unmounted. The checks
    // come after the unmount so that a failed ASSERT does not leave the disk mounted.
    fs::current_path(dir_);
    umount((dir_ / "small").c_str());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (Box{"Cannot create file F.bmp", "Quazel (Save)", error_style}));
    EXPECT_EQ(zq_after, old_zq);
    EXPECT_EQ(bmp_after, old_bmp);
    EXPECT_EQ(left.size(), 2u);
}

// A 4-bit BMP with 12 colours, reserved bytes set and a gap before its bits: the program
// switches to 16 colours, takes the colours with flags 4 (missing ones black), the rows
// from the offset, and keeps the headers in canonical form.
TEST_F(LoadSave, AFourBitBmpSwitchesTo16ColoursWithCanonicalHeaders) {
    const Bytes bmp = make_bmp(37, 21, 4, 12, 6);
    write_bytes("Q.zq", zq_bytes(drawing_of_size(37, 21)));
    write_bytes("Q.bmp", bmp);
    // Taken from the file itself, since the gap moves the pixels away from where the colour table
    // ends.
    const std::uint32_t offset = get32(bmp, 10);
    run_program({{drawing_done, [&] {
                      // Makes sure the program starts in 256 colours, so that the 16 seen later
                      // comes from the load.
                      ASSERT_EQ(color_flag, 256);
                      take_boxes();
                      load_via_dialog("Q.zq");
                      EXPECT_TRUE(boxes().empty());
                      EXPECT_EQ(color_flag, 16);
                      EXPECT_EQ(Palette, Palette16);
                      for (int i = 0; i < 16; ++i) {
                          const PALETTEENTRY e = Palette16->palPalEntry[i];
                          const bool in_file = i < 12;
                          // Follows the colours make_bmp writes: entry 5 is red 15, green 250,
                          // blue 5. Entries 12 to 15 are not in the file and have to be black.
                          EXPECT_EQ(e.peRed, in_file ? 3 * i : 0) << i;
                          EXPECT_EQ(e.peGreen, in_file ? 255 - i : 0) << i;
                          EXPECT_EQ(e.peBlue, in_file ? i : 0) << i;
                          EXPECT_EQ(e.peFlags, 4) << i;
                          EXPECT_EQ(LPbmi->bmiColors[i].rgbReserved, 0) << i;
                      }
                      EXPECT_EQ(pixel_block(), Bytes(bmp.begin() + offset, bmp.end()));
                      const BITMAPINFOHEADER &ih = LPbmi->bmiHeader;
                      EXPECT_EQ(ih.biBitCount, 4);
                      EXPECT_EQ(ih.biClrUsed, 0u);
                      EXPECT_EQ(ih.biSizeImage, 0u);
                      EXPECT_EQ(ih.biXPelsPerMeter, 0);
                      EXPECT_EQ(DWORD(LPbmpheader->bfOffBits), 118u);
                      // A row of 37 pixels at 4 bits takes 148 bits, so 19 bytes, padded to 20.
                      // With 21 rows that is 420 bytes of pixels after 118 bytes of headers and a
                      // full table of 16 colours, 538 in all.
                      EXPECT_EQ(DWORD(LPbmpheader->bfSize), 118u + 20 * 21);
                      EXPECT_EQ(complete, 1);
                      // Saved again, it is the canonical file.
                      save_via_dialog("Q2.zq");
                      EXPECT_EQ(read_bytes("Q2.bmp"), picture_bytes());
                  }}});
}

// A BMP that is missing, not a picture of the loaded size, or short restarts the drawing
// from the loaded parameters at the loaded size, after its message.
TEST_F(LoadSave, ABadOrMissingBmpRestartsTheDrawingFromTheParameters) {
    Bytes short_bmp = make_bmp(50, 40, 8);
    // Only the last byte is missing, the smallest shortage that has to be noticed.
    short_bmp.resize(short_bmp.size() - 1);
    const struct {
        const char *zq, *bmp;
        Bytes content; // empty: no BMP
        const char *message;
    } cases[] = {
        {"M.zq", "M.bmp", {}, "Cannot find file M.bmp"},
        {"W.zq", "W.bmp", make_bmp(51, 40, 8), "Invalid BMP file W.bmp"},
        {"S.zq", "S.bmp", short_bmp, "Invalid BMP file S.bmp"},
        {"T.zq", "T.bmp", make_bmp(50, 40, 1), "Invalid BMP file T.bmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        write_bytes(c.zq, zq_bytes(drawing_of_size(50, 40)));
        if (!c.content.empty()) write_bytes(c.bmp, c.content);
        std::vector<Box> seen;
        run_program({{drawing_done, [&] {
                          take_boxes();
                          queue_box_answer(IDOK);
                          load_via_dialog(c.zq);
                          seen = boxes();
                          // Checked in the same action, before the idle loop can finish the small
                          // drawing; complete would otherwise soon be 1 again.
                          EXPECT_EQ(complete, 0);
                          EXPECT_EQ(comp_x, 50);
                          EXPECT_EQ(comp_y, 40);
                          EXPECT_EQ(LPbmi->bmiHeader.biWidth, 50);
                          EXPECT_EQ(LPbmi->bmiHeader.biHeight, 40);
                          // The values come from the parameter file: the start-up drawing has a w
                          // of 4.0, so 3.0 shows that the parameters were taken although the
                          // picture was not.
                          EXPECT_EQ(cx, -0.75);
                          EXPECT_EQ(w, 3.0);
                          EXPECT_EQ(color_flag, 256);
                      }}});
        EXPECT_EQ(seen, (std::vector<Box>{{c.message, "Quazel (Load)", error_style}}));
    }
}

// Values out of bounds, and files that are no parameter file at all: no record readable
// (720 random bytes), or shorter than one record. Each beside a BMP of the current drawing's
// size, which must not be shown with the old drawing's parameters.
TEST_F(LoadSave, InvalidParametersChangeNothing) {
    ZqParams zero = drawing_of_size(0, 40), big = drawing_of_size(9000, 40);
    Bytes infinite = zq_bytes(drawing_of_size(50, 40));
    std::memcpy(infinite.data() + 320, "w  = 1e999\n", 12); // overflows to an infinity
    Bytes noise(ZQ_FILE_SIZE);
    std::uint32_t seed = 12345;
    for (std::uint8_t &b : noise)
        b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    Bytes short_file(ZQ_RECORD - 1, 0);
    std::memcpy(short_file.data(), "ca = +1.000000000000000e+00\n", 28);
    write_bytes("Z.zq", zq_bytes(zero));
    write_bytes("B.zq", zq_bytes(big));
    write_bytes("I.zq", infinite);
    write_bytes("R.zq", noise);
    write_bytes("S.zq", short_file);
    for (const char *name : {"Z.zq", "B.zq", "I.zq", "R.zq", "S.zq"}) {
        SCOPED_TRACE(name);
        std::vector<Box> seen;
        run_program({{drawing_done, [&] {
                          std::string bmp = name;
                          bmp.replace(bmp.size() - 2, 2, "bmp");
                          write_bytes(bmp, make_bmp(comp_x, comp_y, 8));
                          const Bytes before = picture_bytes();
                          const short x = comp_x;
                          take_boxes();
                          queue_box_answer(IDOK);
                          load_via_dialog(name);
                          seen = boxes();
                          EXPECT_EQ(picture_bytes(), before);
                          EXPECT_EQ(comp_x, x);
                          EXPECT_EQ(w, 4.0);
                          EXPECT_EQ(ca, 0.0);
                          EXPECT_EQ(complete, 1);
                          EXPECT_STREQ(szName, "noname*.zq");
                      }}});
        EXPECT_EQ(seen, (std::vector<Box>{{std::string("Invalid parameter file ") + name,
                                           "Quazel (Load)", error_style}}));
    }
}

TEST_F(LoadSave, APartialSaveLoadsAsFinished) {
    Bytes block;
    std::vector<Box> seen;
    run_program({{drawing_done, [&] {
                      restart_slow_drawing();
                      // Does by hand what the idle loop does: one call computes a row and cj moves
                      // on to the next. Twenty rounds leave exactly 20 rows computed, however fast
                      // the machine is.
                      for (int i = 0; i < 20; ++i) {
                          zqmain();
                          --cj;
                      }
                      take_boxes();
                      // The answer to the question whether to save although the drawing is still
                      // running, which is the first box expected below.
                      queue_box_answer(IDYES);
                      save_via_dialog("H.zq");
                      seen = boxes();
                      // Kept before the load, which replaces the pixel block; the loaded one must
                      // match it, uncomputed rows included.
                      block = pixel_block();
                      EXPECT_EQ(complete, 0); // the drawing carries on
                      load_via_dialog("H.zq");
                      EXPECT_EQ(complete, 1);
                      EXPECT_EQ(pixel_block(), block);
                      EXPECT_EQ(max_count, 20000);
                  }}});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], (Box{"まだ描画中ですがセーブしますか？", "Quazel (Save)", question_style}));
    // The rows not yet computed hold index 0.
    const std::size_t stride = (400 + 3) / 4 * 4;
    // The 20 computed rows fill the first 20 * 400 = 8000 bytes of the block. Every byte after
    // them has to be 0.
    EXPECT_EQ(std::count(block.begin() + 20 * stride, block.end(), 0),
              static_cast<long>(block.size() - 20 * stride));
}

TEST_F(LoadSave, SaveOffersTheLastLoadedNameAndRefusesWithoutAPicture) {
    write_bytes("LAST.zq", zq_bytes(drawing_of_size(30, 20)));
    write_bytes("LAST.bmp", make_bmp(30, 20, 8));
    std::string offered_first, offered_after_load;
    std::vector<Box> seen;
    run_program({{drawing_done, [&] {
                      on_dialog("ZQSAVE", [&](HWND d) {
                          offered_first = control_text(d, 301);
                          click(d, IDCANCEL);
                      });
                      // Cancelled at once: only the name offered in the field matters. The same
                      // command after the load must offer the loaded name, with the extension that
                      // was added.
                      SendMessage(hwnd, WM_COMMAND, 103, 0);
                      load_via_dialog("LAST");
                      on_dialog("ZQSAVE", [&](HWND d) {
                          offered_after_load = control_text(d, 301);
                          click(d, IDCANCEL);
                      });
                      SendMessage(hwnd, WM_COMMAND, 103, 0);
                      // No pixel block: Save refuses before any dialog.
                      queue_box_answer(IDOK);
                      // From the first allocation on, all fail, so the restart is left without a
                      // pixel block. The answer queued above is for the message this raises, and
                      // take_boxes then drops that message so that only the refusal of Save is
                      // compared.
                      fail_allocations_from(1);
                      restart_slow_drawing();
                      fail_allocations_from(0);
                      take_boxes();
                      queue_box_answer(IDOK);
                      SendMessage(hwnd, WM_COMMAND, 104, 0);
                      seen = boxes();
                  }}});
    EXPECT_EQ(offered_first, "noname*.zq");
    EXPECT_EQ(offered_after_load, "LAST.zq");
    EXPECT_EQ(seen, (std::vector<Box>{
                        {"画像を記憶することが出来ません。", "Quazel (Save)", error_style}}));
    // The refusal comes before a file is created.
    EXPECT_FALSE(fs::exists("noname.zq"));
}

TEST_F(LoadSave, ADecimalCommaLocaleWritesAndReadsPoints) {
    // The spelling of the locale's name differs between systems, so both are tried before
    // skipping.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    double loaded_w = 0;
    run_program({{drawing_done, [&] {
                      // A value with a fraction, so that a decimal comma would show in the file.
                      // It is changed to 1.0 before the load, so the 2.5 at the end can only come
                      // from the file.
                      w = 2.5;
                      save_via_dialog("D.zq");
                      w = 1.0;
                      load_via_dialog("D.zq");
                      loaded_w = w;
                  }}});
    const Bytes zq = read_bytes("D.zq");
    ASSERT_EQ(zq.size(), ZQ_FILE_SIZE);
    // The string is built up to the first zero byte, so this checks both the text at offset 320
    // and that it ends right after the line.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(zq.data()) + 320),
              "w  = +2.500000000000000e+00\n");
    EXPECT_EQ(loaded_w, 2.5);
}

// "quazel DRAWING.zq": the pair is loaded right after the title screen, as Load does.
TEST_F(LoadSave, TheCommandLineLoadsADrawingAfterTheTitle) {
    const Bytes bmp = make_bmp(64, 48, 8);
    write_bytes("CL.zq", zq_bytes(drawing_of_size(64, 48)));
    write_bytes("CL.bmp", bmp);
    std::vector<Box> seen;
    bool computed = true;
    run_program({{[] { return LPBits != nullptr; },
                  [&] {
                      // The step runs as soon as a pixel block exists. A finished picture at that
                      // moment was loaded and not computed.
                      computed = complete == 0;
                      EXPECT_EQ(comp_x, 64);
                      EXPECT_EQ(cx, -0.75);
                      EXPECT_EQ(w, 3.0);
                      // The pixels of this file start at 54 + 1024 = 1078, after a full table of
                      // 256 colours.
                      EXPECT_EQ(pixel_block(), Bytes(bmp.begin() + 1078, bmp.end()));
                      EXPECT_STREQ(szName, "CL.zq");
                      seen = boxes();
                  }}},
                IDYES, 30000, SW_SHOWNORMAL, "CL");
    EXPECT_FALSE(computed);
    EXPECT_EQ(seen.size(), 1u); // the title only

    // A name that cannot be opened says so, and the start-up drawing runs instead.
    when_box_active([] { box_press(IDOK); });
    run_program({{drawing_done,
                  [&] {
                      // The start-up value of w, which shows that the normal first drawing ran
                      // after the message.
                      EXPECT_EQ(w, 4.0);
                      seen = boxes();
                  }}},
                IDYES, 30000, SW_SHOWNORMAL, "missing.zq");
    // The title and the error. An ASSERT, because the next line reads the second one.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (Box{"Cannot open file missing.zq", "Quazel (Load)", error_style}));
}

// A drawing larger than the window can be (the offscreen screen is 800 × 600) loads back
// byte for byte into a fresh window, through the dialog and from the command line: the
// display becomes a part of it, with scroll bars, as the Size dialog would make it.
TEST_F(LoadSave, ADrawingLargerThanTheScreenLoadsBackIntoAFreshWindow) {
    Bytes saved;
    run_program({
        {drawing_done,
         [] {
             on_dialog("ZQSIZE", [](HWND d) {
                 click(d, 602);
                 type_text(d, 196, "1000");
                 type_text(d, 197, "800");
                 click(d, IDOK);
             });
             SendMessage(hwnd, WM_COMMAND, 121, 0);
         }},
        {[] { return drawing_done() && comp_x == 1000; },
         [&] {
             saved = picture_bytes();
             save_via_dialog("BIG.zq");
         }},
    });
    ASSERT_EQ(read_bytes("BIG.bmp"), saved);

    std::vector<Box> seen;
    int at_origin = -1, at_end = -1;
    run_program({{drawing_done,
                  [&] {
                      take_boxes();
                      queue_box_answer(IDOK); // an error box, if one came, would not stay open
                      load_via_dialog("BIG");
                      seen = boxes();
                      clear_box_answers();
                      EXPECT_EQ(complete, 1);
                      EXPECT_EQ(comp_x, 1000);
                      EXPECT_EQ(comp_y, 800);
                      EXPECT_EQ(picture_bytes(), saved);
                      EXPECT_EQ(area_flag, 1);
                      EXPECT_LT(disp_x, comp_x);
                      EXPECT_LT(disp_y, comp_y);
                      EXPECT_EQ(nHMax, comp_x - disp_x);
                      EXPECT_EQ(nVMax, comp_y - disp_y);
                      EXPECT_GT(scroll_bar_extent(hwnd, SB_HORZ), 0);
                      EXPECT_GT(scroll_bar_extent(hwnd, SB_VERT), 0);
                      at_origin = shown_mismatches_now();
                      SendMessage(hwnd, WM_HSCROLL, SB_BOTTOM, 0);
                      SendMessage(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
                      at_end = shown_mismatches_now();
                      // A resize of the window now shows another part, and keeps the picture.
                      post_user_resize(hwnd, 500, 400);
                  }},
                 {[] { return disp_x < 500; },
                  [&] {
                      EXPECT_EQ(complete, 1);
                      EXPECT_EQ(picture_bytes(), saved);
                      save_via_dialog("AGAIN.zq");
                  }}});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(at_origin, 0);
    EXPECT_EQ(at_end, 0);
    EXPECT_EQ(read_bytes("AGAIN.bmp"), read_bytes("BIG.bmp"));
    EXPECT_EQ(read_bytes("AGAIN.zq"), read_bytes("BIG.zq"));

    bool computed = true;
    run_program({{[] { return LPBits != nullptr; },
                  [&] {
                      computed = complete == 0;
                      EXPECT_EQ(comp_x, 1000);
                      EXPECT_EQ(picture_bytes(), saved);
                      EXPECT_EQ(shown_mismatches_now(), 0);
                      seen = boxes();
                  }}},
                IDYES, 30000, SW_SHOWNORMAL, "BIG.zq");
    EXPECT_FALSE(computed);
    EXPECT_EQ(seen.size(), 1u); // the title only
}

// The largest pair the program takes, and one smaller than the window can be (narrower than
// its menu bar), each into a fresh window: the picture of the file, shown at once.
TEST_F(LoadSave, PairsOfEverySizeLoadIntoAFreshWindow) {
    const struct { int width, height, bits; } cases[] = {{8192, 8192, 8}, {3, 2, 4}, {1, 1, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Bytes bmp = make_bmp(c.width, c.height, c.bits);
        write_bytes("E.zq", zq_bytes(drawing_of_size(c.width, c.height)));
        write_bytes("E.bmp", bmp);
        const std::uint32_t offset = get32(bmp, 10);
        std::vector<Box> seen;
        int mismatches = -1;
        run_program({{drawing_done, [&] {
                          take_boxes();
                          queue_box_answer(IDOK);
                          load_via_dialog("E.zq");
                          seen = boxes();
                          clear_box_answers();
                          EXPECT_EQ(complete, 1);
                          EXPECT_EQ(comp_x, c.width);
                          EXPECT_EQ(comp_y, c.height);
                          EXPECT_TRUE(pixel_block() == Bytes(bmp.begin() + offset, bmp.end()));
                          mismatches = shown_mismatches_now();
                      }}});
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
