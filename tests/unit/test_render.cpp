/*
 * Checks the BMP renderer, the SafeFile writer and the quazel-render command line against one
 * another. The renderer is compared byte for byte with a picture that assemble() builds on a
 * single thread, row by row; once that agreement holds, render_to_memory() supplies the expected
 * bytes for the command-line tests. File tests run in a fresh directory per test and compare its
 * whole listing, so a leftover temporary shows up as a failure. Command-line tests mostly call the
 * program in-process through run(), while those that need real signals, pipes, file limits or
 * memory figures start the built binary.
 */
#include "render/render_bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/dib.h"
#include "engine/view.h"
#include "engine/zq11sub.h"
#include "codec/zqfile.h"
#include "codec/lpfile.h"
#include "render/render_cli.h"
#include "unit/render_run.h"
#include "render/render_file.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Field order is ca, cb, cx, cy, w, max_count, zq_flag, comp_x, comp_y. Width and height are 0
// here, so a test passes this through sized() before rendering. The command line must start from
// the same values when no drawing is given, which NoDrawingMeansStartUpView checks.
const ZqParams STARTUP{0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 0, 0};

// Takes the parameters by value, so the shared STARTUP stays as it is. The sizes are narrowed to
// 16 bits, which is why 32767 is the largest side used in these tests; 0 and negative sizes pass
// through unchecked, and BadDrawingFiles relies on that to build invalid drawings.
ZqParams sized(ZqParams p, int comp_x, int comp_y) {
    p.comp_x = static_cast<std::int16_t>(comp_x);
    p.comp_y = static_cast<std::int16_t>(comp_y);
    return p;
}

// Builds a job with the default palette for its colour mode; a colour count other than 16 gets the
// 256-entry one. Tests that need their own colours overwrite job.palette afterwards, and fields
// not set here keep the defaults of RenderJob.
RenderJob job_of(const ZqParams &p, int colors, bool ndp, unsigned threads) {
    RenderJob job;
    job.params = p;
    job.color_flag = colors;
    job.ndp = ndp;
    job.threads = threads;
    if (colors == 16)
        dib_default_palette16(job.palette);
    else
        dib_default_palette256(job.palette);
    return job;
}

// Collects the output by appending each block the renderer hands to the sink, so the result
// depends on the order of the calls but not on how the bytes are split between them. A failed
// render is reported here without ending the test, and the bytes gathered so far are still
// returned.
Bytes render_to_memory(const RenderJob &job) {
    Bytes out;
    bool ok = render_bmp(job, [&out](const std::uint8_t *d, std::size_t n) {
        out.insert(out.end(), d, d + n);
        return true;
    });
    EXPECT_TRUE(ok);
    return out;
}

// The file as the GUI's Save would write it after a drawing pass: headers, colour table,
// then the pixel block filled row by row from cj = comp_y down to 1.
Bytes assemble(const RenderJob &job) {
    const ZqParams &p = job.params;
    // The sizes follow from the bit count: 37 pixels at 4 bits need 19 bytes, which the stride
    // rounds up to 20, so 29 rows make a bit_size of 580. The buffer starts zeroed, so the padding
    // bytes that no row fills compare as 0.
    const int bits = dib_bit_count(job.color_flag);
    const std::uint32_t stride = dib_stride(p.comp_x, bits);
    const std::uint32_t bit_size = stride * p.comp_y;
    Bytes out(dib_total_size(job.color_flag, bit_size), 0);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    dib_file_header(&fh, job.color_flag, bit_size);
    dib_info_header(&ih, p.comp_x, p.comp_y, bits);
    std::memcpy(out.data(), &fh, sizeof fh);
    std::memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    dib_color_table(reinterpret_cast<RGBQUAD *>(out.data() + DIB_HEADERS), job.palette,
                    job.color_flag);

    std::uint8_t *block = out.data() + dib_bits_offset(job.color_flag);
    ZqView v = zq_view(p.cx, p.w, p.comp_x, p.comp_y);
    // The pass input is set up once and then reused for all rows. zq_set_row() below changes it
    // for one row, so it has to run before zq_row() each time, or the row drawn would be that of
    // the earlier call.
    ZqRowInput in = zq_pass_input(v, p.ca, p.cb, p.zq_flag, p.comp_x,
                                  static_cast<std::uint16_t>(p.max_count), job.color_flag);
    // The record buffer is sized by zq_row_length() rather than by the picture width, while
    // dib_pack_row() below reads only comp_x pixels of it.
    std::vector<std::uint32_t> rec(zq_row_length(in.comp_x));
    std::size_t set = 0;
    for (int cj = p.comp_y; cj >= 1; --cj) {
        zq_set_row(in, v.h, p.comp_y, cj, p.cy);
        zq_row(in, job.ndp, rec.data());
        set += dib_pack_row(rec.data(), p.comp_x, bits, block + set);
        // Rounds up to the next multiple of 4, since BMP rows start on 4-byte boundaries. After
        // the first row of a 61-pixel picture at 8 bits, set goes from 61 to 64; a row that
        // already ends on a boundary is left alone.
        set = (set + 3) / 4 * 4;
    }
    // Ties the two size calculations together: the sum of the packed and padded rows must equal
    // stride times height, or the loop above has filled a different area than the headers
    // describe.
    EXPECT_EQ(set, bit_size);
    return out;
}

// Reads a little-endian 32-bit field byte by byte, so neither alignment nor the host's byte order
// matters. The top byte is cast before the shift because as a plain int a value of 128 or more
// would be shifted into the sign bit. The caller must make sure that at + 3 is inside the buffer.
std::uint32_t le32(const Bytes &b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// One picture to render, with the name that failure messages show. The thread count is left out
// because each test picks its own.
struct JobCase {
    const char *name;
    ZqParams params;
    int colors;
    bool ndp;
};

// The sizes aim at the row padding and the 16-bit limits. Width 37 at 4 bits ends in half a byte,
// a single pixel at 8 bits needs 3 bytes of padding, and 32767 is the largest value a signed
// 16-bit side can hold, tried once as a width and once as a height.
const JobCase JOBS[] = {
    {"startup 256 ndp", sized(STARTUP, 61, 150), 256, true},
    {"startup 16 fixed odd width", sized(STARTUP, 37, 29), 16, false},
    {"julia 16 ndp", {-0.8, 0.156, 0.0, 0.0, 3.0, 120, 1, 45, 90}, 16, true},
    {"julia 256 fixed", {-0.8, 0.156, 0.1, -0.2, 2.5, 300, 1, 33, 70}, 256, false},
    {"single pixel", sized(STARTUP, 1, 1), 256, true},
    {"widest", sized(STARTUP, 32767, 2), 16, false},
    {"tallest", sized(STARTUP, 1, 32767), 256, true},
};

TEST(RenderBmp, EqualsTheDrawingPassRowByRow) {
    for (const JobCase &c : JOBS) {
        RenderJob job = job_of(c.params, c.colors, c.ndp, 3);
        Bytes bmp = render_to_memory(job);
        Bytes expected = assemble(job);
        EXPECT_EQ(bmp, expected) << c.name;
        // Must be an ASSERT: the two le32() calls below read inside the 54 bytes of headers and
        // would run past the end of a shorter result.
        ASSERT_GE(bmp.size(), 54u) << c.name;
        EXPECT_EQ(bmp.size(), render_file_size(job)) << c.name;
        // Offset 2 is the file size field of the BMP file header and offset 10 the start of the
        // pixels. With 4 bytes per colour table entry the pixels start at 54 + 64 = 118 for 16
        // colours and at 54 + 1024 = 1078 for 256.
        EXPECT_EQ(le32(bmp, 2), bmp.size()) << c.name << ": total size field";
        EXPECT_EQ(le32(bmp, 10), 54u + 4u * c.colors) << c.name << ": bits offset";
    }
}

TEST(RenderBmp, PictureIsNotFlat) {
    // Guards the comparisons above against two blank pictures agreeing.
    Bytes bmp = render_to_memory(job_of(sized(STARTUP, 61, 150), 256, true, 2));
    // Skips the 1078 bytes of headers and colour table, which would supply many different values
    // even for a blank picture. Row padding is counted too, 3 bytes for a width of 61, but as
    // zeros it can add no more than one value.
    std::set<std::uint8_t> values(bmp.begin() + 1078, bmp.end());
    EXPECT_GT(values.size(), 10u);
}

TEST(RenderBmp, ThreadCountDoesNotChangeBytes) {
    for (const JobCase &c : JOBS) {
        // One thread against seven. The sizes in JOBS include pictures of 1 and 2 rows, so some
        // jobs have fewer rows than threads.
        Bytes one = render_to_memory(job_of(c.params, c.colors, c.ndp, 1));
        Bytes seven = render_to_memory(job_of(c.params, c.colors, c.ndp, 7));
        EXPECT_EQ(one, seven) << c.name;
    }
}

// Row cj of a 16 x 8 view centred below the axis, packed at 8 bits.
std::vector<std::uint8_t> packed_row(const ZqParams &p, int cj) {
    // The limit 50, the 256 colours and the true flag below repeat the job that
    // BottomRowComesFirst renders. They have to be changed together, or the rows compared there
    // come from different pictures.
    ZqView v = zq_view(p.cx, p.w, p.comp_x, p.comp_y);
    ZqRowInput in = zq_pass_input(v, p.ca, p.cb, p.zq_flag, p.comp_x, 50, 256);
    zq_set_row(in, v.h, p.comp_y, cj, p.cy);
    std::vector<std::uint32_t> rec(p.comp_x);
    zq_row(in, true, rec.data());
    std::vector<std::uint8_t> row(p.comp_x);
    dib_pack_row(rec.data(), p.comp_x, 8, row.data());
    return row;
}

// The ring holds about 4 MiB of rows: at 4100 bytes a row, 1500 rows pass through it more
// than once, and workers wait for slots the writer has not emptied yet.
const ZqParams WIDE{-0.8, 0.156, 0.0, 0.0, 3.0, 8, 1, 4100, 1500};

TEST(RenderBmp, RingWrapsAroundInOrder) {
    // 1500 rows of 4100 bytes are 6,150,000 bytes, so slots are reused about halfway through the
    // second lap. The limit of 8 in WIDE keeps this many pixels cheap. The one-thread result is
    // checked against assemble() first and then serves as the reference for seven threads.
    RenderJob job = job_of(WIDE, 256, false, 1);
    Bytes one = render_to_memory(job);
    EXPECT_EQ(one, assemble(job));
    job.threads = 7;
    EXPECT_EQ(render_to_memory(job), one);
}

TEST(RenderBmp, BottomRowComesFirst) {
    // The centre lies at 0.6 with a height smaller than that distance allows to reach the axis
    // evenly, so the view is not symmetric. Centred on the axis, the top and bottom rows of this
    // set would mirror each other and a picture written upside down could pass.
    const ZqParams p{0.0, 0.0, -0.75, 0.6, 1.0, 50, 0, 16, 8};
    Bytes bmp = render_to_memory(job_of(p, 256, true, 4));
    // A width of 16 at 8 bits needs no padding, so the rows are exactly 16 bytes and the last 16
    // bytes of the file are the top row.
    ASSERT_EQ(bmp.size(), 1078u + 16 * 8);
    std::vector<std::uint8_t> bottom = packed_row(p, 8), top = packed_row(p, 1);
    // Without this check the two comparisons below would prove nothing about order if both rows
    // happened to be equal.
    ASSERT_NE(bottom, top);
    EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), bmp.begin() + 1078));
    EXPECT_TRUE(std::equal(top.begin(), top.end(), bmp.end() - 16));
}

TEST(RenderBmp, RefusingSinkStopsWithoutHanging) {
    // WIDE is included because its rows do not fit in the ring at once, so workers can be waiting
    // for a free slot when the sink refuses. It runs with five threads and with one; the small
    // picture runs with four.
    const RenderJob jobs[] = {job_of(sized(STARTUP, 64, 400), 256, true, 4),
                              job_of(WIDE, 256, false, 5), job_of(WIDE, 256, false, 1)};
    for (const RenderJob &job : jobs) {
        const std::size_t stride = dib_stride(job.params.comp_x, 8);
        const std::size_t full = render_file_size(job);
        // The limits refuse the first non-empty block, the first one after headers and colour
        // table, one after 50 rows, one 100 rows before the end, and the very last byte. For the
        // 64 x 400 picture these are 0, 1078, 4278, 20278 and 26677 bytes.
        for (std::size_t limit : {std::size_t{0}, std::size_t{1078}, 1078 + stride * 50,
                                  1078 + stride * (job.params.comp_y - 100), full - 1}) {
            std::size_t taken = 0;
            // Refuses a block that would pass the limit as a whole and leaves taken unchanged
            // then, so taken counts accepted bytes only. A renderer that went on calling after a
            // refusal could still add a smaller block, which is why only the upper bound is
            // checked afterwards.
            bool ok = render_bmp(job, [&](const std::uint8_t *, std::size_t n) {
                if (taken + n > limit) return false;
                taken += n;
                return true;
            });
            EXPECT_FALSE(ok) << job.params.comp_x << " limit " << limit;
            EXPECT_LE(taken, limit);
        }
    }
}

TEST(RenderBmp, ProgressCountsRowsUpToHeight) {
    for (unsigned threads : {1u, 3u}) {
        RenderJob job = job_of(sized(STARTUP, 20, 57), 16, false, threads);
        std::vector<unsigned> seen;
        render_bmp(
            job, [](const std::uint8_t *, std::size_t) { return true; },
            [&](unsigned done, unsigned total) {
                EXPECT_EQ(total, 57u);
                seen.push_back(done);
            });
        ASSERT_FALSE(seen.empty()) << threads;
        // Sorted and without equal neighbours means strictly increasing. How many calls there are
        // is left open, since that may depend on timing; only the last one must report the full
        // height of 57.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << threads;
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << threads;
        EXPECT_EQ(seen.back(), 57u) << threads;
    }
}

// Slow rows on one thread still reach the sink, in order, and the progress shows before the
// picture is done.
TEST(RenderBmp, SlowRowsShowProgressOnOneThread) {
    // One thread has to compute the rows, feed the sink and report progress. Eight rows of 60 ms
    // take about half a second, which leaves time for reports in between.
    RenderJob job = job_of(sized(STARTUP, 8, 8), 256, false, 1);
    // Supplies the rows in place of the real calculation. Each row is filled with its own number
    // cj, so the finished bytes show which row landed where.
    job.rows = [](int cj, std::uint32_t *rec) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        std::fill(rec, rec + 8, zq_record(static_cast<std::uint32_t>(cj)));
    };
    std::vector<unsigned> seen;
    Bytes bmp;
    render_bmp(
        job,
        [&](const std::uint8_t *d, std::size_t n) {
            bmp.insert(bmp.end(), d, d + n);
            return true;
        },
        [&](unsigned done, unsigned) { seen.push_back(done); });
    // A renderer that reported only at the end would give one call here. Three is a loose bound,
    // so a slow machine does not fail the test.
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back(), 8u);
    ASSERT_EQ(bmp.size(), render_file_size(job));
    // Rows run from cj = 8 down to 1, so row k of the file must hold the value 8 - k: the first is
    // all 8, the last all 1. A width of 8 needs no padding, hence the plain step of 8 bytes.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Bytes(bmp.begin() + 1078 + 8 * k, bmp.begin() + 1078 + 8 * (k + 1)),
                  Bytes(8, static_cast<std::uint8_t>(8 - k)))
            << "row " << k;
}

// --- files -----------------------------------------------------------------------------

class TempDir : public ::testing::Test {
  protected:
    // mkdtemp() replaces the six X characters in place with a unique suffix, so it needs a
    // writable buffer, and dir_ may only be taken from tmpl after the call.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quazel-render-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    // Takes a full path, as path() gives. A file that cannot be opened reads as empty, so
    // comparing with an empty Bytes accepts both a missing and an empty file; tests that care
    // about the difference check fs::exists() or listing().
    static Bytes read(const std::string &name) {
        std::ifstream f(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    // Creates or truncates the file directly, without SafeFile, so the preparation of a test does
    // not depend on the code it tests.
    static void write(const std::string &name, const Bytes &data) {
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char *>(data.data()),
                static_cast<std::streamsize>(data.size()));
    }
    // Returns bare names, hidden ones included, so a temporary file is seen whatever it is called.
    // A set makes the comparison independent of the order in which the directory is read.
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_))
            names.insert(e.path().filename());
        return names;
    }

    fs::path dir_;
};

using SafeFileTest = TempDir;

TEST_F(SafeFileTest, CommitReplacesTarget) {
    write(path("pic.bmp"), {'o', 'l', 'd'});
    SafeFile f;
    ASSERT_TRUE(f.open(path("pic.bmp")));
    // The data must not be visible under the target name yet: the read below still finds the old
    // contents, and only commit() switches to the new ones.
    ASSERT_TRUE(f.write("new!", 4));
    EXPECT_EQ(read(path("pic.bmp")), (Bytes{'o', 'l', 'd'})) << "nothing changes before commit";
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read(path("pic.bmp")), (Bytes{'n', 'e', 'w', '!'}));
    EXPECT_EQ(listing(), std::set<std::string>{"pic.bmp"});
}

TEST_F(SafeFileTest, AbandonedWriteLeavesOldFileAndNoTemporary) {
    write(path("pic.bmp"), {'o', 'l', 'd'});
    {
        // The inner block ends the life of the SafeFile without a commit, so its destructor has
        // run before the checks that follow.
        SafeFile f;
        ASSERT_TRUE(f.open(path("pic.bmp")));
        ASSERT_TRUE(f.write("partial", 7));
    }
    EXPECT_EQ(read(path("pic.bmp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(listing(), std::set<std::string>{"pic.bmp"});
}

TEST_F(SafeFileTest, LargeWritesArriveWhole) {
    // The pattern i * 7 repeats only after 256 bytes, so data shifted by a smaller amount does not
    // match. The first write of 5 bytes makes the large one start at an uneven position, both in
    // the buffer and in the file.
    Bytes big(3 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    SafeFile f;
    ASSERT_TRUE(f.open(path("big.bmp")));
    ASSERT_TRUE(f.write(big.data(), 5));
    ASSERT_TRUE(f.write(big.data() + 5, big.size() - 5));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read(path("big.bmp")), big);
}

TEST_F(SafeFileTest, KeepsPermissionsAndFollowsLinks) {
    write(path("real.bmp"), {'o'});
    // Mode 0640 differs from what a newly created file usually gets, so the check at the end shows
    // that the mode was carried over to the replacement. It stands for read and write by the owner
    // and read by the group.
    ASSERT_EQ(chmod(path("real.bmp").c_str(), 0640), 0);
    // The link's target is relative, so it is resolved from the directory of the link and not from
    // the working directory of the test.
    fs::create_symlink("real.bmp", path("link.bmp"));
    SafeFile f;
    ASSERT_TRUE(f.open(path("link.bmp")));
    ASSERT_TRUE(f.write("n", 1));
    ASSERT_TRUE(f.commit());
    // Replacing the link itself would leave a regular file under its name and the old contents in
    // real.bmp. Both are checked: the link is still a link, and the file behind it has the new
    // byte.
    EXPECT_TRUE(fs::is_symlink(path("link.bmp")));
    EXPECT_EQ(read(path("real.bmp")), Bytes{'n'});
    EXPECT_EQ(fs::status(path("real.bmp")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SafeFileTest, StrayTemporaryIsLeftAlone) {
    // A file with an obvious temporary name may belong to someone else. SafeFile must neither
    // reuse nor remove it, and must still clean up its own temporary.
    write(path("pic.bmp.tmp"), {'x'});
    SafeFile f;
    ASSERT_TRUE(f.open(path("pic.bmp")));
    ASSERT_TRUE(f.write("n", 1));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read(path("pic.bmp")), Bytes{'n'});
    EXPECT_EQ(read(path("pic.bmp.tmp")), Bytes{'x'});
    EXPECT_EQ(listing(), (std::set<std::string>{"pic.bmp", "pic.bmp.tmp"}));
}

TEST_F(SafeFileTest, RefusesUnusableTargets) {
    // Three ways in which a target cannot be written: it is a directory, its parent does not
    // exist, or its parent is a regular file. The error text must contain the path as given, and a
    // write after the failed open must fail as well.
    fs::create_directory(path("sub"));
    write(path("plain"), {'x'});
    for (const std::string &target :
         {path("sub"), path("missing/pic.bmp"), path("plain/pic.bmp")}) {
        SafeFile f;
        EXPECT_FALSE(f.open(target)) << target;
        EXPECT_NE(f.error().find(target), std::string::npos) << f.error();
        EXPECT_FALSE(f.write("n", 1));
    }
}

TEST_F(SafeFileTest, DeviceIsWrittenInPlace) {
    SafeFile f;
    ASSERT_TRUE(f.open("/dev/null"));
    ASSERT_TRUE(f.write("n", 1));
    ASSERT_TRUE(f.commit());
    // Swapping a finished file into place would turn the device into a regular file if the user
    // had the rights to do it. The device must still be a character device after the commit.
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// --- command line ------------------------------------------------------------------------

TEST(RenderDefaultOut, ReplacesLastExtensionOfTheName) {
    // Only a dot in the last path component starts an extension. The dot in dir.v2/pic belongs to
    // the directory, so .bmp is added to the name, while a.b.zq loses only its last part and
    // becomes a.b.bmp.
    const std::pair<const char *, const char *> cases[] = {
        {"pic.zq", "pic.bmp"},
        {"dir.v2/pic", "dir.v2/pic.bmp"},
        {"a.b.zq", "a.b.bmp"},
        {"dir/PIC.ZQ", "dir/PIC.bmp"},
        {"pic", "pic.bmp"},
        {"./pic.zq", "./pic.bmp"},
        {"/abs/dir.x/y.z.zq", "/abs/dir.x/y.z.bmp"},
    };
    for (const auto &[drawing, out] : cases)
        EXPECT_EQ(render_default_out(drawing), out);
}

// Adds two ways to start the program to the temporary directory. run() is the quick one and needs
// full paths, as the working directory is that of the test runner; run_exe() changes into the
// directory first, so its arguments can be plain names.
class RenderCli : public TempDir {
  protected:
    // Runs render_main in-process; stderr text into err_.
    int run(std::vector<std::string> args) { return run_render_main(std::move(args), &err_); }

    // Runs the real binary through the shell; stderr text into err_.
    int run_exe(const std::string &args, const std::string &prefix = "") {
        std::string log = path("stderr.txt");
        // The prefix is placed after the cd and before the binary, so it can hold shell commands
        // that change the environment of the run, such as a file size limit. The arguments are not
        // quoted, which lets a test add redirections of its own.
        std::string cmd = "cd '" + dir_.string() + "' && " + prefix + "'" QUAZEL_RENDER_EXE "' " +
                          args + " 2>'" + log + "'";
        int status = std::system(cmd.c_str());
        Bytes text = read(log);
        // The log lies in the test directory and is removed at once, so that listing() shows only
        // what the program left there.
        fs::remove(log);
        err_.assign(text.begin(), text.end());
        // Returns -1 when the shell itself did not exit normally, a value that no exit status can
        // have.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Writes the drawing through the same record encoder that the expected parameter files are
    // made with.
    void write_zq(const std::string &name, const ZqParams &p) {
        Bytes data(ZQ_FILE_SIZE);
        zq_write_records(p, data.data());
        write(name, data);
    }

    std::string err_;
};

TEST_F(RenderCli, DrawingWithOverrides) {
    const ZqParams drawing{-0.8, 0.156, 0.1, -0.1, 3.0, 100, 1, 30, 20};
    write_zq(path("pic.zq"), drawing);
    // With no options about the picture, the drawing decides the size and the defaults are 256
    // colours with the ndp flag on. The expected picture uses one thread and the run three, which
    // must make no difference.
    ASSERT_EQ(run({"--quiet", "--threads", "3", path("pic.zq")}), 0) << err_;
    EXPECT_EQ(read(path("pic.bmp")), render_to_memory(job_of(drawing, 256, true, 1)));

    // Lists by hand what the options of the next run should change. ca and cb are left alone:
    // --mandelbrot clears zq_flag but must keep the constant, so that it survives into o.zq.
    ZqParams changed = drawing;
    changed.comp_x = 12;
    changed.comp_y = 9;
    changed.max_count = 30;
    changed.zq_flag = 0;
    changed.cx = -0.5;
    changed.cy = 0.25;
    changed.w = 2.0;
    // Options are given in both forms, with a separate value and with =, and one follows the file
    // names, so this also covers the parsing order.
    ASSERT_EQ(run({"--size", "12x9", "--limit=30", "--mandelbrot", "--center", "-0.5,0.25",
                   "--width", "2", "--colors", "16", "--fixed", path("pic.zq"), path("o.bmp"),
                   "--write-zq", path("o.zq")}),
              0)
        << err_;
    EXPECT_EQ(read(path("o.bmp")), render_to_memory(job_of(changed, 16, false, 1)));
    Bytes records(ZQ_FILE_SIZE);
    zq_write_records(changed, records.data());
    EXPECT_EQ(read(path("o.zq")), records) << "the Julia constant stays as the drawing had it";
    EXPECT_TRUE(err_.empty()) << "no progress bar off a terminal: " << err_;
}

TEST_F(RenderCli, NoDrawingMeansStartUpView) {
    // With --size given and a single file name, that name is the output and not a drawing. The
    // view then comes from STARTUP with only the size replaced.
    ASSERT_EQ(run({"--size", "40x30", path("s.bmp"), "--write-zq", path("s.zq")}), 0) << err_;
    EXPECT_EQ(read(path("s.bmp")), render_to_memory(job_of(sized(STARTUP, 40, 30), 256, true, 2)));
    Bytes records(ZQ_FILE_SIZE);
    zq_write_records(sized(STARTUP, 40, 30), records.data());
    EXPECT_EQ(read(path("s.zq")), records);
    EXPECT_EQ(read(path("s.zq")).size(), 720u);

    ASSERT_EQ(run({"--size", "40x30", "--julia", "0.3,-0.5", path("j.bmp")}), 0) << err_;
    ZqParams julia = sized(STARTUP, 40, 30);
    julia.zq_flag = 1;
    julia.ca = 0.3;
    julia.cb = -0.5;
    EXPECT_EQ(read(path("j.bmp")), render_to_memory(job_of(julia, 256, true, 2)));
}

TEST_F(RenderCli, DefaultOutputNameBesideTheDrawing) {
    fs::create_directory(path("dir.v2"));
    write_zq(path("dir.v2/pic"), sized(STARTUP, 5, 4));
    ASSERT_EQ(run({path("dir.v2/pic")}), 0) << err_;
    // The dot in the directory name must not be taken for the start of an extension, which would
    // have put the picture at dir.bmp outside the directory.
    EXPECT_TRUE(fs::exists(path("dir.v2/pic.bmp")));
    EXPECT_FALSE(fs::exists(path("dir.bmp")));
}

TEST_F(RenderCli, PaletteFileSetsModeAndColours) {
    PALETTEENTRY entries[16];
    // The fourth member, the flags, is set to 1 on purpose: it must not reach the reserved byte of
    // the colour table, which is checked below.
    for (int i = 0; i < 16; ++i)
        entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(100 + i), static_cast<BYTE>(200 + i),
                      1};
    Bytes lp(lp_file_size(16));
    lp_encode(entries, 16, lp.data());
    write(path("p.lp"), lp);

    ASSERT_EQ(run({"--palette", path("p.lp"), "--size", "9x7", path("p.bmp")}), 0) << err_;
    // No --colors was given, so the 16 entries of the palette file have to select the 4-bit mode
    // by themselves.
    RenderJob job = job_of(sized(STARTUP, 9, 7), 16, true, 1);
    std::memcpy(job.palette, entries, sizeof entries);
    Bytes bmp = read(path("p.bmp"));
    EXPECT_EQ(bmp, render_to_memory(job));
    // Nine pixels at 4 bits take 5 bytes, padded to 8, and there are 7 such rows after the 118
    // bytes of headers and colour table.
    ASSERT_EQ(bmp.size(), 118u + 8 * 7);
    EXPECT_EQ(bmp[28], 4) << "bit count";
    // Colour table entries are stored as blue, green, red, reserved, the reverse of the palette
    // entry's order. Entry 3 is {3, 103, 203, 1}, so its bytes in the file are 203, 103, 3 and 0.
    EXPECT_EQ(bmp[54 + 4 * 3 + 0], 203) << "blue of entry 3";
    EXPECT_EQ(bmp[54 + 4 * 3 + 2], 3) << "red of entry 3";
    EXPECT_EQ(bmp[54 + 4 * 3 + 3], 0) << "reserved, whatever the flags";

    // Asking for 256 colours contradicts a palette of 16 entries. This counts as a mistake in the
    // command line and not in the file, so the usage text is expected and no picture.
    EXPECT_EQ(run({"--palette", path("p.lp"), "--colors", "256", "--size", "9x7", path("q.bmp")}),
              RENDER_USAGE_ERROR);
    EXPECT_NE(err_.find("usage:"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("q.bmp")));
}

TEST_F(RenderCli, BadPaletteFiles) {
    // The version is in byte 1 and the number of entries in byte 2. The variants below start from
    // this buffer and differ in one respect: one byte less, another version, or a count of 17 in a
    // file sized for 16.
    Bytes good(lp_file_size(16), 0);
    good[1] = 3;
    good[2] = 16;
    Bytes short_file(good.begin(), good.end() - 1);
    Bytes bad_version = good;
    bad_version[1] = 2;
    Bytes bad_count = good;
    bad_count[2] = 17;
    for (const Bytes &data : {short_file, bad_version, bad_count, Bytes{}}) {
        write(path("bad.lp"), data);
        EXPECT_EQ(run({"--palette", path("bad.lp"), "--size", "4x4", path("o.bmp")}),
                  RENDER_FILE_ERROR);
        EXPECT_NE(err_.find(path("bad.lp")), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(path("o.bmp")));
    }
    EXPECT_EQ(run({"--palette", path("none.lp"), "--size", "4x4", path("o.bmp")}),
              RENDER_FILE_ERROR);
}

TEST_F(RenderCli, UsageErrors) {
    // The numbers sit just outside what the fields hold: 40000 does not fit a signed 16-bit side,
    // 65536 is one more than an unsigned 16-bit limit, and 1e400 overflows a double. Text left
    // over after a number and values without a finite size are refused too. The conflict between
    // --mandelbrot and --julia is tried in both orders.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"o.bmp"},
        {"--size", "0x5", "o.bmp"},
        {"--size", "5x0", "o.bmp"},
        {"--size", "40000x10", "o.bmp"},
        {"--size", "10x40000", "o.bmp"},
        {"--size", "10", "o.bmp"},
        {"--size", "10x", "o.bmp"},
        {"--size", "10x10x10", "o.bmp"},
        {"--size", "-5x10", "o.bmp"},
        {"--size", "10x10", "--width", "1e400", "o.bmp"},
        {"--size", "10x10", "--width", "abc", "o.bmp"},
        {"--size", "10x10", "--width", "4.0junk", "o.bmp"},
        {"--size", "10x10", "--width", "inf", "o.bmp"},
        {"--size", "10x10", "--width", "nan", "o.bmp"},
        {"--size", "10x10", "--width", "", "o.bmp"},
        {"--size", "10x10", "--limit", "65536", "o.bmp"},
        {"--size", "10x10", "--limit", "-1", "o.bmp"},
        {"--size", "10x10", "--limit", "5.5", "o.bmp"},
        {"--size", "10x10", "--center", "1", "o.bmp"},
        {"--size", "10x10", "--center", "1,", "o.bmp"},
        {"--size", "10x10", "--center", "1,-1e999", "o.bmp"},
        {"--size", "10x10", "--julia", "1,2,3", "o.bmp"},
        {"--size", "10x10", "--colors", "17", "o.bmp"},
        {"--size", "10x10", "--threads", "0", "o.bmp"},
        {"--size", "10x10", "--threads", "two", "o.bmp"},
        {"--size", "10x10", "--bogus", "o.bmp"},
        {"--size", "10x10", "--quiet=1", "o.bmp"},
        {"o.bmp", "--size"},
        {"a.zq", "b.bmp", "c.bmp"},
        {"--size", "10x10", "--mandelbrot", "--julia", "1,2", "o.bmp"},
        {"--julia", "1,2", "--size", "10x10", "o.bmp", "--mandelbrot"},
    };
    for (const std::vector<std::string> &args : cases) {
        std::vector<std::string> in_dir;
        // Only o.bmp is moved into the test directory, so that a picture written by mistake would
        // show up in the listing at the end. Other names stay as they are.
        for (const std::string &a : args)
            in_dir.push_back(a == "o.bmp" ? path(a) : a);
        std::string shown;
        for (const std::string &a : args)
            shown += a + " ";
        EXPECT_EQ(run(in_dir), RENDER_USAGE_ERROR) << shown;
        EXPECT_NE(err_.find("usage:"), std::string::npos) << shown;
    }
    EXPECT_TRUE(listing().empty());
}

TEST_F(RenderCli, BadDrawingFiles) {
    auto records = [](const ZqParams &p) {
        Bytes data(ZQ_FILE_SIZE);
        zq_write_records(p, data.data());
        return data;
    };
    // Replaces record k of a valid drawing. Records are 80 bytes, counted from 0 in the order of
    // the ZqParams fields, so record 2 is cx, 4 is w, 5 is max_count and 8 is comp_y. The record
    // is cleared first so that nothing of the old text remains behind a shorter line.
    auto with_record = [&](int k, const char *line) {
        Bytes data = records(sized(STARTUP, 10, 10));
        std::memset(data.data() + 80 * k, 0, 80);
        std::memcpy(data.data() + 80 * k, line, std::strlen(line));
        return data;
    };
    const Bytes full = records(sized(STARTUP, 10, 10));
    // mended_by separates two kinds of fault. A file that cannot be parsed stays an error whatever
    // the options; a file that parses but holds an unusable value becomes usable once an option
    // replaces that value.
    struct BadDrawing {
        const char *what;
        Bytes data;
        const char *mended_by; // an option that replaces the bad value, or none
    };
    const BadDrawing cases[] = {
        {"empty", {}, nullptr},
        {"short", Bytes(full.begin(), full.end() - 1), nullptr},
        {"wrong key", with_record(2, "cz = -7.5e-01\n"), nullptr},
        {"no number", with_record(5, "max_count = many\n"), nullptr},
        {"width 0", records(sized(STARTUP, 0, 10)), "--size=8x8"},
        {"height negative", records(sized(STARTUP, 10, -3)), "--size=8x8"},
        {"height 40000", with_record(8, "comp_y = 40000\n"), "--size=8x8"},
        {"infinite centre", with_record(2, "cx = 1e400\n"), "--center=0,0"},
        {"infinite width", with_record(4, "w = -1e400\n"), "--width=3"},
    };
    for (const BadDrawing &c : cases) {
        write(path("bad.zq"), c.data);
        EXPECT_EQ(run({"--limit", "20", path("bad.zq"), path("o.bmp")}), RENDER_FILE_ERROR)
            << c.what;
        EXPECT_NE(err_.find(path("bad.zq")), std::string::npos) << c.what << ": " << err_;
        EXPECT_FALSE(fs::exists(path("o.bmp"))) << c.what;
        // Options override the drawing before its values are checked.
        if (c.mended_by) {
            EXPECT_EQ(run({c.mended_by, path("bad.zq"), path("o.bmp")}), RENDER_OK)
                << c.what << ": " << err_;
            EXPECT_TRUE(fs::exists(path("o.bmp"))) << c.what;
            // Removes the picture again, because the next case checks that its failing run has not
            // created one.
            fs::remove(path("o.bmp"));
        }
    }
    EXPECT_EQ(run({path("missing.zq")}), RENDER_FILE_ERROR);
    EXPECT_NE(err_.find(path("missing.zq")), std::string::npos) << err_;
}

TEST_F(RenderCli, UnwritableOutput) {
    write(path("plain"), {'x'});
    fs::create_directory(path("sub"));
    for (const std::string &out : {path("missing/o.bmp"), path("plain/o.bmp"), path("sub")}) {
        EXPECT_EQ(run({"--size", "8x8", out}), RENDER_FILE_ERROR) << out;
        EXPECT_NE(err_.find(out), std::string::npos) << err_;
    }
    if (geteuid() != 0) { // permissions do not stop the superuser
        fs::create_directory(path("ro"));
        fs::permissions(path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(run({"--size", "8x8", path("ro/o.bmp")}), RENDER_FILE_ERROR);
        // Gives the rights back so that TearDown can clear the directory whatever it holds.
        fs::permissions(path("ro"), fs::perms::owner_all);
    }
}

TEST_F(RenderCli, AnUnwritableParameterFileIsFoundBeforeRendering) {
    // The picture's own target is writable, so a failure must come from the parameter file. The
    // old bytes in o.bmp then show that the picture is not replaced when the other output cannot
    // be written.
    write(path("o.bmp"), {'o', 'l', 'd'});
    write(path("ro.zq"), {'z'});
    fs::permissions(path("ro.zq"), fs::perms::owner_read);
    for (const char *option : {"--write-zq", "--write-zqd"}) {
        // A missing directory, a read-only file and a directory in place of a file. The listing
        // check also covers the temporary of the picture, which must not remain.
        for (const std::string &zq : {path("missing/o.zq"), path("ro.zq"), path(".")}) {
            EXPECT_EQ(run({"--size", "8x8", path("o.bmp"), option, zq}), RENDER_FILE_ERROR);
            EXPECT_NE(err_.find(zq), std::string::npos) << err_;
            EXPECT_EQ(read(path("o.bmp")), (Bytes{'o', 'l', 'd'})) << option << " " << zq;
            EXPECT_EQ(listing(), (std::set<std::string>{"o.bmp", "ro.zq"})) << option << zq;
        }
    }
}

// Names that lead to one file, however they are spelt: refused before anything is read or
// written, so neither an input nor the other output is destroyed.
TEST_F(RenderCli, AnOutputThatIsAnInputOrTheOtherOutputIsRefused) {
    write_zq(path("pic.zq"), sized(STARTUP, 6, 5));
    PALETTEENTRY entries[16] = {};
    Bytes lp(lp_file_size(16));
    lp_encode(entries, 16, lp.data());
    write(path("p.lp"), lp);
    fs::create_symlink("pic.zq", path("link.bmp"));
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // cannot find it; the two names share only the file itself. The symbolic links cover the
    // opposite case.
    fs::create_hard_link(path("pic.zq"), path("hard.bmp"));
    // Carries the name of the first frame that a movie with the output frame.bmp would write, so
    // such a run would overwrite the drawing although frame.bmp itself does not exist.
    fs::create_hard_link(path("pic.zq"), path("frame-0001.bmp"));
    fs::create_symlink("new.bmp", path("dangling.zq"));
    // Taken after all links exist and compared after each case, so a refused run may neither add
    // nor remove a file.
    const std::set<std::string> before = listing();
    const Bytes drawing = read(path("pic.zq"));

    const std::vector<std::vector<std::string>> cases = {
        {path("pic.zq"), path("pic.zq")},
        {path("pic.zq"), dir_.string() + "/./pic.zq"},
        {path("pic.zq"), path("link.bmp")},
        {path("pic.zq"), path("hard.bmp")},
        {path("pic.zq"), path("o.bmp"), "--write-zq", path("pic.zq")},
        {path("pic.zq"), path("o.bmp"), "--write-zq", path("hard.bmp")},
        {"--palette", path("p.lp"), path("pic.zq"), path("p.lp")},
        {"--palette", path("p.lp"), "--size", "4x4", path("o.bmp"), "--write-zq", path("p.lp")},
        // Two outputs that do not exist yet: the same path, or a link to where the other goes.
        {"--size", "4x4", path("o.bmp"), "--write-zq", dir_.string() + "/./o.bmp"},
        {"--size", "4x4", path("new.bmp"), "--write-zq", path("dangling.zq")},
        {"--size", "4x4", path("link.bmp"), "--write-zq", path("hard.bmp")},
        // The location file and the frames of a movie are outputs too.
        {path("pic.zq"), path("o.bmp"), "--write-zqd", path("link.bmp")},
        {"--size", "4x4", path("o.bmp"), "--write-zq", path("o.zq"), "--write-zqd", path("o.zq")},
        {"--size", "4x4", "--frames", "3", "--zoom", "0.5", path("m.bmp"), "--write-zq",
         path("m-0002.bmp")},
        {"--frames", "2", "--zoom", "0.5", path("pic.zq"), path("frame.bmp")},
    };
    for (const std::vector<std::string> &args : cases) {
        std::string shown;
        for (const std::string &a : args)
            shown += a + " ";
        EXPECT_EQ(run(args), RENDER_USAGE_ERROR) << shown;
        // Other mistakes give the same status, so the word in the message makes sure that the run
        // was refused for the clash of files.
        EXPECT_NE(err_.find("refusing"), std::string::npos) << shown << err_;
        EXPECT_EQ(listing(), before) << shown;
        EXPECT_EQ(read(path("pic.zq")), drawing) << shown;
        EXPECT_EQ(read(path("p.lp")), lp) << shown;
    }
    // Different files, even of the same name in other letters, are fine.
    EXPECT_EQ(run({path("pic.zq"), path("PIC.bmp"), "--write-zq", path("PIC.zq")}), RENDER_OK)
        << err_;
}

TEST_F(RenderCli, BlanksAroundAValueCountTheSameOnBothSides) {
    ASSERT_EQ(run({"--size", "12x9", "--center", "-0.5,0.25", "--width", "2", "--limit", "30",
                   "--julia", "0.3,-0.1", "--threads", "2", path("plain.bmp")}),
              0)
        << err_;
    const Bytes plain = read(path("plain.bmp"));
    for (const char *blank : {" ", "\t"}) {
        // where is a bit mask: 1 puts the blank before the value, 2 after it, and 3 on both sides.
        // For pairs such as 12x9 it is applied to each half, so blanks next to the separator are
        // covered as well.
        for (int where : {1, 2, 3}) { // before, after, both
            auto b = [&](const std::string &v) {
                return (where & 1 ? blank : "") + v + (where & 2 ? blank : "");
            };
            const std::string at = std::string(blank) == " " ? "space " : "tab ";
            ASSERT_EQ(
                run({"--size", b("12") + "x" + b("9"), "--center", b("-0.5") + "," + b("0.25"),
                     "--width", b("2"), "--limit", b("30"), "--julia", b("0.3") + "," + b("-0.1"),
                     "--threads", b("2"), path("b.bmp")}),
                0)
                << at << where << ": " << err_;
            EXPECT_EQ(read(path("b.bmp")), plain) << at << where;
        }
    }
}

// The picture Save wrote beside a drawing is the drawing's too: rendering over it keeps the
// colours it has (a parameter file holds none) and the drawing's size, so that Load still
// takes the pair.
TEST_F(RenderCli, TheDrawingsOwnPictureKeepsItsColoursAndSize) {
    // The drawing is 30 x 20, while the runs that should clash ask for 60x40. Its parameters hold
    // no colours, so they can only come from the picture that lies beside it.
    const ZqParams drawing = {0, 0, -0.7, 0.1, 2.5, 60, 0, 30, 20};
    RenderJob own = job_of(drawing, 16, true, 1);
    // Colours unlike the defaults, so that a result with kept colours cannot be mistaken for one
    // with the default 16-colour palette.
    for (int i = 0; i < 16; ++i)
        own.palette[i] = {static_cast<BYTE>(15 * i), 7, static_cast<BYTE>(200 - i), 0};
    const Bytes own_bmp = render_to_memory(own);
    // A well-formed picture of the wrong width. It is not accepted as the drawing's own, so its
    // colours must be ignored.
    RenderJob other = own;
    other.params.comp_x = 10;
    const Bytes default256 = render_to_memory(job_of(drawing, 256, true, 1));
    const Bytes default16 = render_to_memory(job_of(drawing, 16, true, 1));
    PALETTEENTRY entries[16];
    for (int i = 0; i < 16; ++i)
        entries[i] = {static_cast<BYTE>(i), 1, 2, 0};
    Bytes lp(lp_file_size(16));
    lp_encode(entries, 16, lp.data());
    write(path("q.lp"), lp);
    RenderJob from_lp = job_of(drawing, 16, true, 1);
    std::memcpy(from_lp.palette, entries, sizeof entries);

    // One byte short is enough for the picture not to count. The run then falls back to the
    // default 256 colours instead of reporting an error.
    const Bytes truncated(own_bmp.begin(), own_bmp.end() - 1);
    const Bytes not_bmp(own_bmp.size(), 'x');
    // Each case puts a drawing and possibly a picture in place, runs the command, and compares the
    // file out with after. An empty picture name means that none exists beforehand, and an empty
    // after that out must not have been created.
    const struct {
        const char *what;
        std::string drawing, picture; // the drawing's name and where its picture stands
        Bytes before;
        std::vector<std::string> args; // "@" is the drawing
        int status;
        std::string out;
        Bytes after;
    } cases[] = {
        {"by default", "pic.zq", "pic.bmp", own_bmp, {"@"}, 0, "pic.bmp", own_bmp},
        {"by name", "pic.zq", "pic.bmp", own_bmp, {"@", path("pic.bmp")}, 0, "pic.bmp", own_bmp},
        {"its own size",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--size", "30x20", "@"},
         0,
         "pic.bmp",
         own_bmp},
        {"--colors",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--colors", "256", "@"},
         0,
         "pic.bmp",
         default256},
        {"--colors 16",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--colors", "16", "@"},
         0,
         "pic.bmp",
         default16},
        {"--palette",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--palette", path("q.lp"), "@"},
         0,
         "pic.bmp",
         render_to_memory(from_lp)},
        {"none yet", "pic.zq", "", {}, {"@"}, 0, "pic.bmp", default256},
        {"another size",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--size", "60x40", "@"},
         2,
         "pic.bmp",
         own_bmp},
        {"another size by name",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--size", "60x40", "@", path("pic.bmp")},
         2,
         "pic.bmp",
         own_bmp},
        {"another size, none yet", "pic.zq", "", {}, {"--size", "60x40", "@"}, 2, "pic.bmp", {}},
        {"not a picture", "pic.zq", "pic.bmp", not_bmp, {"@"}, 0, "pic.bmp", default256},
        {"rows missing", "pic.zq", "pic.bmp", truncated, {"@"}, 0, "pic.bmp", default256},
        {"a picture of another size",
         "pic.zq",
         "pic.bmp",
         render_to_memory(other),
         {"@"},
         0,
         "pic.bmp",
         default256},
        // Save's name ends at the first dot: a.b.zq goes with a.bmp, not a.b.bmp.
        {"first dot",
         "a.b.zq",
         "a.bmp",
         own_bmp,
         {"--size", "60x40", "@", path("a.bmp")},
         2,
         "a.bmp",
         own_bmp},
        {"not the picture",
         "a.b.zq",
         "a.bmp",
         own_bmp,
         {"--colors", "16", "@"},
         0,
         "a.b.bmp",
         default16},
        // The file layer takes another spelling of the name when the exact one is missing.
        {"letter case", "Pic.zq", "pic.BMP", own_bmp, {"@"}, 0, "Pic.bmp", own_bmp},
        {"letter case by name",
         "Pic.zq",
         "pic.BMP",
         own_bmp,
         {"@", path("pic.BMP")},
         0,
         "pic.BMP",
         own_bmp},
        {"letter case, another size",
         "Pic.zq",
         "pic.BMP",
         own_bmp,
         {"--size", "60x40", "@", path("PIC.bmp")},
         2,
         "PIC.bmp",
         {}},
        {"another picture",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--size", "60x40", "@", path("other.bmp")},
         0,
         "pic.bmp",
         own_bmp},
        {"a movie's frames",
         "pic.zq",
         "pic.bmp",
         own_bmp,
         {"--frames", "1", "--zoom", "1", "--size", "60x40", "@"},
         0,
         "pic.bmp",
         own_bmp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the names that an earlier case may have used or written, so the cases do not
        // depend on their order. q.lp is not in the list and stays for all of them. Removing a
        // name that does not exist is not an error.
        for (const char *name : {"pic.zq", "pic.bmp", "a.b.zq", "a.bmp", "a.b.bmp", "Pic.zq",
                                 "pic.BMP", "Pic.bmp", "PIC.bmp", "other.bmp", "pic-0001.bmp"})
            fs::remove(path(name));
        write_zq(path(c.drawing), drawing);
        if (!c.picture.empty()) write(path(c.picture), c.before);
        std::vector<std::string> args = {"--quiet"};
        for (const std::string &a : c.args)
            args.push_back(a == "@" ? path(c.drawing) : a);
        EXPECT_EQ(run(args), c.status) << err_;
        if (c.status == RENDER_USAGE_ERROR) {
            EXPECT_NE(err_.find("is the picture of " + path(c.drawing) + ", which is 30x20"),
                      std::string::npos)
                << err_;
            // A refused run leaves q.lp, the drawing and, if the case had one, the picture: 2
            // files, or 3 when the name is not empty.
            EXPECT_EQ(listing().size(), 2 + !c.picture.empty()) << "nothing written beside q.lp";
        }
        EXPECT_EQ(read(path(c.out)), c.after);
    }
}

// A location file is written only when the renderer can read it back, and that is known
// before any work; so is an output the renderer cannot write.
TEST_F(RenderCli, OutputsItCouldNotWriteOrReadBackAreUsageErrors) {
    // The width in this drawing is 0.0, so the location file must be refused even when the bad
    // width comes from the drawing and not from an option.
    write_zq(path("flat.zq"), {0, 0, -0.75, 0, 0.0, 50, 0, 4, 4});
    const std::vector<std::vector<std::string>> cases = {
        {"--width", "0", "--write-zqd", "o.zqd", "o.bmp"},
        {"--width", "-2", "--write-zqd", "o.zqd", "o.bmp"},
        {"--width", "1e-200000", "--write-zqd", "o.zqd", "o.bmp"},
        {"--center", "1e-999999,0", "--write-zqd", "o.zqd", "o.bmp"},
        {"--julia", "0,1e-999999", "--write-zqd", "o.zqd", "o.bmp"},
        {"flat.zq", "o.bmp", "--write-zqd", "o.zqd"},
        {"o.jpg"},
        {"o.BMP.gz"},
        {"flat.zq", "o.tif"},
        {"flat.zq", "o.zq"},
        {"--write-zq", "o.zq", "o.jpeg"},
        {"--frames", "2", "--zoom", "0.5", "o.gif"},
    };
    for (const std::vector<std::string> &args : cases) {
        std::vector<std::string> in_dir = {"--size", "4x4"};
        std::string shown;
        for (const std::string &a : args) {
            // rfind() with position 0 tests whether the argument starts with "o.". Those names and
            // the drawing are moved into the test directory, and the rest is passed on as written.
            const bool file = a.rfind("o.", 0) == 0 || a == "flat.zq";
            in_dir.push_back(file ? path(a) : a);
            shown += a + " ";
        }
        EXPECT_EQ(run(in_dir), RENDER_USAGE_ERROR) << shown;
        EXPECT_NE(err_.find("usage:"), std::string::npos) << shown;
        EXPECT_EQ(listing(), std::set<std::string>{"flat.zq"}) << shown;
    }
    // What is refused names what is wrong.
    run({"--size", "4x4", "--width", "0", "--write-zqd", path("o.zqd"), path("o.bmp")});
    EXPECT_NE(err_.find("--write-zqd " + path("o.zqd") + ": the width must be above 0"),
              std::string::npos)
        << err_;
    for (const char *out : {"o.jpg", "o.tif"}) {
        run({"--size", "4x4", path("flat.zq"), path(out)});
        EXPECT_NE(err_.find(".bmp or .png"), std::string::npos) << err_;
    }
    // The drawing is still any existing file, and an output without an extension a BMP.
    write_zq(path("pic.v2"), sized(STARTUP, 4, 4));
    // The extension .v2 is unknown, but that matters only for outputs. With no output named, the
    // picture goes to pic.bmp, which the comparison below relies on.
    EXPECT_EQ(run({"--quiet", path("pic.v2")}), RENDER_OK) << err_;
    EXPECT_EQ(run({"--quiet", path("pic.v2"), path("plain")}), RENDER_OK) << err_;
    EXPECT_EQ(read(path("plain")), read(path("pic.bmp")));
    EXPECT_EQ(run({"--quiet", "--size", "4x4", "--write-zqd", path("ok.zqd"), path("ok.bmp")}),
              RENDER_OK)
        << err_;
}

TEST_F(RenderCli, BinaryUnknownOutputExtensionIsAUsageError) {
    // A single name given with --size could be a drawing or an output. Since it is neither an
    // existing file nor a known kind of picture, the message has to cover both readings.
    EXPECT_EQ(run_exe("--size 10x10 out.jpg"), RENDER_USAGE_ERROR);
    EXPECT_NE(err_.find("out.jpg names no drawing, and a picture quazel-render writes ends in "
                        ".bmp or .png"),
              std::string::npos)
        << err_;
    EXPECT_TRUE(listing().empty());
}

// Peak memory of a run of the real binary, in KiB, as GNU time measures its child: a child
// forked from this test would count the test's own memory. Freed memory is handed back at
// once under the address sanitizer too, which would otherwise hold it in quarantine.
long peak_kib(const std::vector<std::string> &args, const std::string &report) {
    // The array holds pointers into args and report, so both must stay unchanged until execv() has
    // run. GNU time writes its figure to the report file, which keeps it apart from the error
    // output of the program.
    std::vector<const char *> argv{"/usr/bin/time",  "-f", "%M", "-o", report.c_str(),
                                   QUAZEL_RENDER_EXE};
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const char *asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execv(argv[0], const_cast<char *const *>(argv.data()));
        // Reached only if execv() fails, for instance when /usr/bin/time is not installed. _exit()
        // ends the child without running the exit handlers or flushing the buffers it has copied
        // from the test process.
        _exit(127);
    }
    int status = 0;
    // Any failure gives -1, and the report is not read then. GNU time passes on the status of the
    // program it ran, so a failed render is noticed here as well.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream f(report);
    long kib = -1;
    f >> kib;
    return kib;
}

// A deep movie holds one frame's linear-step tables at a time: the previous frame's are
// freed before the next frame builds its own. At the limit 65535 inside the set the tables
// are some 60 MiB a frame, far more than the rest of the process.
TEST_F(RenderCli, BinaryMovieHoldsOneFramesTablesAtATime) {
    const std::vector<std::string> view = {"--quiet", "--deep",   "--size", "16x16",   "--limit",
                                           "65535",   "--center", "0,0",    "--width", "1e-20"};
    auto with = [&view](std::vector<std::string> more) {
        more.insert(more.begin(), view.begin(), view.end());
        return more;
    };
    const std::string report = path("peak.txt");
    // A 1 x 1 picture with limit 1 measures what the process needs anyway. Subtracting it from the
    // other two figures leaves roughly the memory that the tables take.
    const long base = peak_kib({"--quiet", "--size", "1x1", "--limit", "1", path("b.bmp")}, report);
    const long one = peak_kib(with({path("one.bmp")}), report);
    const long movie = peak_kib(with({"--frames", "3", "--zoom", "0.5", path("m.bmp")}), report);
    ASSERT_GT(base, 0);
    // If the tables did not dominate, the comparison below would hold whether or not they were
    // freed, so the test stops here.
    ASSERT_GT(one - base, 20000) << "the tables are what the picture needs most";
    // Allows three frames 30 percent more than one. If the tables of earlier frames were kept, the
    // figure would approach three times that of a single picture.
    EXPECT_LT(movie - base, (one - base) * 13 / 10)
        << "one picture " << one << " KiB, three frames " << movie << " KiB";
    EXPECT_TRUE(fs::exists(path("m-0003.bmp")));
}

TEST_F(RenderCli, BinaryRendersLikeTheLibrary) {
    ASSERT_EQ(run_exe("--quiet --threads 3 --size 50x40 --julia -0.8,0.156 --center 0,0 "
                      "--width 3 --limit 80 --colors 16 --fixed out.bmp --write-zq out.zq"),
              0)
        << err_;
    ZqParams p{-0.8, 0.156, 0.0, 0.0, 3.0, 80, 1, 50, 40};
    EXPECT_EQ(read(path("out.bmp")), render_to_memory(job_of(p, 16, false, 1)));
    Bytes records(ZQ_FILE_SIZE);
    zq_write_records(p, records.data());
    EXPECT_EQ(read(path("out.zq")), records);
    EXPECT_TRUE(err_.empty()) << err_;
}

TEST_F(RenderCli, BinaryHelpWinsWhereverItStands) {
    for (const char *args : {"--help", "-h", "--size 0x0 --help", "--bogus -h", "--help --bogus",
                             "o.bmp --colors 7 --help", "--mandelbrot --julia 1,1 -h a b c"}) {
        // The output is redirected inside the test directory, and rfind() with position 0 checks
        // that the text begins with the usage line. Help is a success, so it must go to standard
        // output and leave the error text empty.
        EXPECT_EQ(run_exe(std::string(args) + " >help.txt"), 0) << args;
        const Bytes text = read(path("help.txt"));
        EXPECT_EQ(std::string(text.begin(), text.end()).rfind("usage: quazel-render", 0), 0u)
            << args;
        EXPECT_TRUE(err_.empty()) << args << ": " << err_;
    }
    // After "--" it is a file name.
    EXPECT_EQ(run_exe("-- --help >help.txt"), RENDER_FILE_ERROR);
}

TEST_F(RenderCli, BinaryClosedPipeIsAFailedWriteNotASilentDeath) {
    // 4 MB into a pipe whose reader leaves after 10 bytes; the subshell keeps the status.
    write_zq(path("pic.zq"), sized(STARTUP, 2000, 2000));
    // The status of a pipeline is that of its last command, here head, so the renderer's own
    // status has to be saved in a file. Its error text goes to a file too, because standard output
    // is the pipe.
    const std::string cmd = "cd '" + dir_.string() +
                            "' && ('" QUAZEL_RENDER_EXE
                            "' --quiet pic.zq /dev/stdout 2>err.txt; echo $? "
                            ">status.txt) | head -c 10 >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Bytes code = read(path("status.txt")), text = read(path("err.txt"));
    const std::string err(text.begin(), text.end());
    // A shell reports death by a signal as 128 plus its number, and SIGPIPE is 13. The program
    // must instead see the failed write, report it and exit with 1.
    EXPECT_EQ(std::string(code.begin(), code.end()), "1\n") << "141 is death by SIGPIPE";
    EXPECT_NE(err.find("/dev/stdout"), std::string::npos) << err;
    EXPECT_NE(err.find("pipe was closed"), std::string::npos) << err;
}

// An interrupted render of a big picture leaves no hidden temporary file, and ends by the
// signal as the shell expects.
TEST_F(RenderCli, BinaryInterruptedRenderRemovesItsTemporaryFile) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        write(path("big.bmp"), {'o', 'l', 'd'});
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(99);
            // A default action for the signal, whatever the test runner had.
            signal(sig, SIG_DFL);
            // The large size and high limit keep the render busy long enough to be interrupted.
            // The statuses 98 and 99 mark a failed start or directory change, so they can be told
            // apart in the message below.
            execl(QUAZEL_RENDER_EXE, QUAZEL_RENDER_EXE, "--quiet", "--threads", "2", "--limit",
                  "3000", "--size", "4000x4000", "--write-zq", "big.zq", "big.bmp",
                  static_cast<char *>(nullptr));
            _exit(98);
        }
        // Wait until both temporary files are there, then interrupt.
        for (int tries = 0; listing().size() < 3 && tries < 2000; ++tries)
            usleep(1000);
        // The three files are the old picture and the temporaries of the two outputs. A mismatch
        // must not end the test here, because the child still has to be stopped and waited for.
        EXPECT_EQ(listing().size(), 3u);
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child has to die by the signal itself. A handler that cleaned up and then called
        // exit() would leave a normal status and fail here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(listing(), std::set<std::string>{"big.bmp"});
        EXPECT_EQ(read(path("big.bmp")), (Bytes{'o', 'l', 'd'}));
    }
}

TEST_F(RenderCli, BinaryUsageError) {
    EXPECT_EQ(run_exe("--size 0x5 out.bmp"), RENDER_USAGE_ERROR);
    EXPECT_NE(err_.find("usage:"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(path("out.bmp")));
}

TEST_F(RenderCli, BinaryFailedWriteLeavesOldFile) {
    write(path("out.bmp"), {'o', 'l', 'd'});
    // A file size limit of 8 blocks makes the 121078-byte picture fail part-way through.
    EXPECT_EQ(run_exe("--quiet --size 400x300 out.bmp", "trap '' XFSZ; ulimit -f 8; "),
              RENDER_FILE_ERROR);
    EXPECT_NE(err_.find("out.bmp"), std::string::npos) << err_;
    EXPECT_EQ(read(path("out.bmp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(listing(), std::set<std::string>{"out.bmp"});
}

} // namespace
