// quazel-render's deep path, location files and zoom movies, run in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "deep/deep_decimal.h"
#include "deep/deep_view.h"
#include "deep/deep_zqd.h"
#include "engine/dib.h"
#include "codec/zqfile.h"
#include "unit/render_run.h"
#include "render/render_movie.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A Mandelbrot view at 1e-40 around c = i, 40 × 30.
const char RE[] = "1.3e-41";
// Kept as text because a double would round this to exactly 1 and lose the offset from i.
const char IM[] = "1.0000000000000000000000000000000000000000027";
const char WIDTH[] = "1e-40";

// The fixture gives each test its own directory and runs the program in-process. Process id and
// test name together form the directory's name, so tests running at once in separate processes
// don't share files.
class DeepCli : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quazel-deep-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by a killed run with the same id would upset the checks that an output does
        // not exist.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    // Returns the exit status. The text left in err_ is printed when a check fails and searched by
    // UsageAndFileErrors.
    int run(std::vector<std::string> args) { return run_render_main(std::move(args), &err_); }

    // A file that is missing reads as no bytes, so two missing files would compare equal; check
    // the run's status before comparing.
    Bytes read(const std::string &name) const {
        std::ifstream f(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    void write(const std::string &name, const std::string &text) const {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the next run reads it.
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // The view's options at a width.
    std::vector<std::string> view(const std::string &width, std::vector<std::string> more) {
        // Tests reach into this list by position: args[3] is the size and args[7] the width. Put
        // new options after these.
        std::vector<std::string> args = {
            "--deep", "--quiet", "--size", "40x30",    "--limit",
            "400",    "--width", width,    "--center", std::string(RE) + "," + IM};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    fs::path dir_;
    std::string err_;
};

// The BMP's pixel indices, bottom row first.
std::vector<std::uint32_t> indices(const Bytes &bmp, int w, int h) {
    // Assumes 256 palette entries and one byte per pixel. Rows are reached through the stride
    // because a BMP pads them to four bytes: 41 pixels take 44.
    std::vector<std::uint32_t> out;
    const std::size_t off = dib_bits_offset(256), stride = dib_stride(w, 8);
    EXPECT_EQ(bmp.size(), off + stride * h);
    // EXPECT_EQ above does not stop the function, so the size is tested again here; a short file
    // gives an empty result instead of a read past its end.
    for (int r = 0; r < h && bmp.size() >= off + stride * h; ++r)
        for (int i = 0; i < w; ++i)
            out.push_back(bmp[off + r * stride + i]);
    return out;
}

// What the engine gives for the same view (comp_x × 30), in the file's row order (cj = comp_y
// first).
std::vector<std::uint32_t> engine(const std::string &width, int comp_x = 40) {
    // Limit, centre and height must match what view() passes, or the comparison with the program's
    // files means nothing.
    DeepSpec s;
    s.re = RE;
    s.im = IM;
    s.width = width;
    s.max_count = 400;
    s.comp_x = comp_x;
    s.comp_y = 30;
    DeepFrame frame(deep_reference(s), s);
    std::vector<std::uint32_t> out, row(comp_x);
    for (int cj = 30; cj >= 1; --cj) {
        frame.row(cj, row.data());
        // The limit of 400 exceeds what a byte holds, so only the low eight bits can match the
        // file: a count of 300 is stored as 44.
        for (std::uint32_t c : row)
            out.push_back(c & 0xFF);
    }
    return out;
}

TEST_F(DeepCli, PictureIsTheEngines) {
    ASSERT_EQ(run(view(WIDTH, {path("a.bmp")})), 0) << err_;
    const std::vector<std::uint32_t> got = indices(read("a.bmp"), 40, 30);
    EXPECT_EQ(got, engine(WIDTH));
    // Guards against a flat picture, which could agree with the engine without showing anything.
    EXPECT_GT(std::set<std::uint32_t>(got.begin(), got.end()).size(), 5u);
    // Any number of workers gives the same bytes.
    ASSERT_EQ(run(view(WIDTH, {"--threads", "1", path("b.bmp")})), 0) << err_;
    ASSERT_EQ(run(view(WIDTH, {"--threads", "7", path("c.bmp")})), 0) << err_;
    EXPECT_EQ(read("a.bmp"), read("b.bmp"));
    EXPECT_EQ(read("a.bmp"), read("c.bmp"));
}

TEST_F(DeepCli, LocationFileRoundTrip) {
    ASSERT_EQ(run(view(WIDTH, {"--write-zqd", path("a.zqd"), "--colors", "16", path("a.bmp")})), 0)
        << err_;
    const Bytes text = read("a.zqd");
    // Centre and width must come back digit for digit as they were given on the command line, not
    // rounded or rewritten.
    EXPECT_EQ(std::string(text.begin(), text.end()),
              std::string("re = ") + RE + "\nim = " + IM + "\nwidth = " + WIDTH +
                  "\nlimit = 400\nset = mandelbrot\na = 0\nb = 0\ncolors = 16\nsize = 40x30\n");
    // Read where a .zq is read: the same picture, and options still override it.
    ASSERT_EQ(run({"--deep", "--quiet", path("a.zqd"), path("b.bmp")}), 0) << err_;
    EXPECT_EQ(read("a.bmp"), read("b.bmp"));
    ASSERT_EQ(run({"--deep", "--quiet", "--limit", "60", path("a.zqd"), path("c.bmp")}), 0);
    // A limit of 60 in place of the file's 400 changes the picture, which shows that the option
    // won.
    EXPECT_NE(read("a.bmp"), read("c.bmp"));
    // The other paths read it rounded to doubles.
    ASSERT_EQ(run({"--quiet", "--width", "0.5", path("a.zqd"), path("d.bmp")}), 0) << err_;
    // Only the sizes are compared, since this picture has a width of 0.5. At 1e-40 neighbouring
    // pixels near i would round to the same double.
    EXPECT_EQ(read("d.bmp").size(), read("a.bmp").size());
}

TEST_F(DeepCli, ParameterFileAtItsOwnPrecision) {
    const ZqParams p{0.0, 0.0, -0.743643887037158, 0.131825904205312, 3e-12, 500, 0, 40, 30};
    Bytes zq(ZQ_FILE_SIZE);
    zq_write_records(p, zq.data());
    // Built from iterators, so zero bytes in the binary records do not end the string early.
    write("v.zq", std::string(zq.begin(), zq.end()));
    ASSERT_EQ(run({"--deep", "--quiet", path("v.zq"), path("v.bmp"), "--write-zqd", path("v.zqd")}),
              0)
        << err_;
    // The doubles the records hold, every digit of them.
    ZqParams back{};
    // The expected values are read back from the records instead of taken from p, so any rounding
    // in the format itself does not count against the conversion.
    zq_read_records(zq.data(), zq.size(), back);
    DeepSpec pic;
    int colors = 0;
    const Bytes text = read("v.zqd");
    ASSERT_EQ(zqd_parse(std::string(text.begin(), text.end()), 32767, pic, colors), "");
    EXPECT_EQ(pic.re, deep_exact_decimal(back.cx));
    EXPECT_EQ(pic.width, deep_exact_decimal(back.w));
    Mp x(2000);
    // Checks im by value where re and width are checked as text. Had digits been dropped, the
    // parsed number would differ from the double and the comparison would not give 0.
    deep_set_decimal(x, pic.im);
    EXPECT_EQ(mpfr_cmp_d(x.get(), back.cy), 0);
}

TEST_F(DeepCli, ZoomMovieFrames) {
    ASSERT_EQ(run(view(WIDTH, {"--frames", "3", "--zoom", "0.5", path("m.bmp")})), 0) << err_;
    // The given name is only the pattern for the frames' names; no file is written under it.
    EXPECT_FALSE(fs::exists(path("m.bmp")));
    EXPECT_EQ(indices(read("m-0001.bmp"), 40, 30), engine(WIDTH));
    // Frame k has the width times zoom to the power k - 1, so the third is 1e-40 × 0.5 × 0.5 =
    // 2.5e-41.
    EXPECT_EQ(indices(read("m-0003.bmp"), 40, 30), engine("2.5e-41"));
    EXPECT_TRUE(fs::exists(path("m-0002.bmp")));
    EXPECT_FALSE(fs::exists(path("m-0004.bmp")));
    // The extended path makes movies too.
    ASSERT_EQ(run({"--quiet", "--size", "20x10", "--frames", "2", "--zoom", "2", path("e.bmp")}), 0)
        << err_;
    EXPECT_NE(read("e-0001.bmp"), read("e-0002.bmp"));
}

// Movies across 30 decades, zooming in and out: every frame is the picture its width gives
// alone, the deepest one too (the one reference serves all frames only at the deepest one's
// precision). At an odd width no pixel lies on the centre, which is closer to i than the
// shallow frames' precision holds.
TEST_F(DeepCli, ZoomMovieAcrossDecadesIsItsFrames) {
    // Both movies pass through widths 1e-10, 1e-20, 1e-30 and 1e-40, in opposite orders, so the
    // deepest frame comes last in one and first in the other.
    const struct {
        const char *width, *zoom;
        int first, by; // the frames' decimal exponents
    } movies[] = {{"1e-10", "1e-10", -10, -10}, {"1e-40", "1e10", -40, 10}};
    for (const auto &m : movies) {
        std::vector<std::string> args =
            view(m.width, {"--frames", "4", "--zoom", m.zoom, path("d.bmp")});
        // Replaces the value after --size in view()'s list.
        args[3] = "41x30";
        ASSERT_EQ(run(args), 0) << err_;
        std::vector<std::uint32_t> last;
        for (int k = 0; k < 4; ++k) {
            const std::vector<std::uint32_t> got =
                indices(read("d-000" + std::to_string(k + 1) + ".bmp"), 41, 30);
            // engine() computes a fresh reference for each width, so the movie's frames are held
            // against pictures made independently. For k = 2 the first movie gives -10 - 20, so
            // 1e-30.
            EXPECT_EQ(got, engine("1e" + std::to_string(m.first + m.by * k), 41))
                << m.zoom << " " << k;
            EXPECT_GT(std::set<std::uint32_t>(got.begin(), got.end()).size(), 5u);
            // Empty before the first frame, which therefore passes; later frames must differ from
            // the one before.
            EXPECT_NE(got, last);
            last = got;
        }
    }
}

// Numbers are padded to four digits, or to as many as the frame total needs: 12345 frames make 7
// into 00007. A dot in a directory name is not taken for the extension.
TEST_F(DeepCli, FrameNames) {
    EXPECT_EQ(render_frame_name("out.bmp", 1, 10), "out-0001.bmp");
    EXPECT_EQ(render_frame_name("a.b/out", 12, 100), "a.b/out-0012");
    EXPECT_EQ(render_frame_name("x.png", 7, 12345), "x-00007.png");
}

// Bad options exit with 2 and a bad location file with 1; neither may leave an output file. Frames
// and zoom must be given together, and a zoom of 1e-100000 is refused, as its third frame would be
// 1e-200040 wide.
TEST_F(DeepCli, UsageAndFileErrors) {
    const std::string out = path("u.bmp");
    const std::vector<std::vector<std::string>> usage = {
        view("0", {out}),
        view("-1e-5", {out}),
        view(WIDTH, {"--frames", "3", out}),
        view(WIDTH, {"--zoom", "0.5", out}),
        view(WIDTH, {"--frames", "3", "--zoom", "0", out}),
        view(WIDTH, {"--frames", "3", "--zoom", "1e-100000", out}),
        view(WIDTH, {"--frames", "0", "--zoom", "0.5", out}),
    };
    for (const std::vector<std::string> &args : usage) {
        EXPECT_EQ(run(args), 2) << args[7] << " " << args.back();
        EXPECT_FALSE(fs::exists(out));
    }
    // Ends after a, so b is the first key missing and the one the message must name.
    write("bad.zqd", "re = 0\nim = 0\nwidth = 4\nlimit = 50\nset = mandelbrot\na = 0\n");
    EXPECT_EQ(run({"--deep", path("bad.zqd"), out}), 1);
    EXPECT_NE(err_.find("bad.zqd"), std::string::npos) << err_;
    // The quotes belong to the search, since a bare b would already match the file's name.
    EXPECT_NE(err_.find("\"b\""), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(out));
}

TEST(DeepZqd, ParseRefusesWhatIsNotALocation) {
    const std::string good = "re = -0.75\nim = 0\nwidth = 4\nlimit = 50\nset = julia\na = -0.8\n"
                             "b = 0.156\ncolors = 256\nsize = 64x48\n";
    DeepSpec s;
    int colors = 0;
    ASSERT_EQ(zqd_parse(good, 32767, s, colors), "");
    EXPECT_EQ(zqd_format(s, colors), good);
    // Comments, blank lines, carriage returns and blanks around the values are taken.
    ASSERT_EQ(zqd_parse("# a view\r\n\r\n" + good.substr(0, 10) + "  \r\n" + good.substr(10), 32767,
                        s, colors),
              "");
    // good with one line replaced
    auto with = [&good](const std::string &line, const std::string &by) {
        // If the line is not in the text, find gives npos and replace throws, so a mistyped case
        // fails instead of testing the unchanged text.
        std::string t = good;
        t.replace(t.find(line), line.size(), by);
        return t;
    };
    const struct {
        std::string text, says;
    } bad[] = {
        {good + "re = 1\n", "line 10: \"re\" given twice"},
        {with("re = -0.75\n", ""), "no \"re\""},
        {"zoom = 2\n" + good, "line 1: unknown key"},
        {with("re = -0.75", "re -0.75"), "line 1: not of the form"},
        {with("re = -0.75", "re = 1e"), "line 1: re"},
        {with("width = 4", "width = 0"), "line 3: width"},
        {with("width = 4", "width = -1"), "line 3: width"},
        {with("limit = 50", "limit = 2147483648"), "limit"},
        {with("set = julia", "set = both"), "set"},
        {with("colors = 256", "colors = 17"), "colors"},
        {with("size = 64x48", "size = 64x0"), "size"},
        {with("size = 64x48", "size = 40000x2"), "size"},
        {with("size = 64x48", "size = 64"), "size"},
    };
    for (const auto &b : bad) {
        // The copies start from the good location, so a refused file that was partly applied would
        // show: the repeated key would leave re at 1.
        DeepSpec t = s;
        int c = colors;
        const std::string why = zqd_parse(b.text, 32767, t, c);
        EXPECT_NE(why.find(b.says), std::string::npos) << b.text << "\n-> " << why;
        EXPECT_EQ(zqd_format(t, c), zqd_format(s, colors)); // nothing changed
    }
}

// What a message shows of the file is escaped and cut: an escape sequence in a key must not
// reach the terminal, nor a megabyte of value the screen.
TEST(DeepZqd, MessagesShowTheFileEscapedAndCut) {
    const std::string good = "re = -0.75\nim = 0\nwidth = 4\nlimit = 50\nset = julia\na = -0.8\n"
                             "b = 0.156\ncolors = 256\nsize = 64x48\n";
    auto with = [&good](const std::string &line, const std::string &by) {
        std::string t = good;
        t.replace(t.find(line), line.size(), by);
        return t;
    };
    // 1048576 bytes, of which a message may show the first 40.
    const std::string mega(1 << 20, 'k');
    // Bytes outside printable ASCII appear as \x and two digits, each byte of a UTF-8 character
    // separately, while quotes and backslashes get a backslash. In these literals a hex escape
    // swallows any hex digits after it, so follow one with another kind of character.
    const struct {
        std::string text, says;
    } cases[] = {
        {"\x1b[2J\x1b]0;title\a = 1\n" + good, "unknown key \"\\x1b[2J\\x1b]0;title\\x07\""},
        {"caf\xc3\xa9 = 1\n" + good, "unknown key \"caf\\xc3\\xa9\""},
        {"\"q\\ = 1\n" + good, "unknown key \"\\\"q\\\\\""},
        {mega + " = 1\n" + good, "unknown key \"" + mega.substr(0, 40) + "\"... (1048576 bytes)"},
        {with("re = -0.75", "re = 1\x1b[31m"), "line 1: re \"1\\x1b[31m\" is not a decimal number"},
        {with("size = 64x48", "size = " + mega), "line 9: size \"" + mega.substr(0, 40) + "\"..."},
    };
    for (const auto &c : cases) {
        DeepSpec s;
        int colors = 0;
        const std::string why = zqd_parse(c.text, 32767, s, colors);
        EXPECT_NE(why.find(c.says), std::string::npos) << why.substr(0, 200);
        EXPECT_LT(why.size(), 200u);
        // Line breaks fail here too. Bytes from 0x80 up fail the first test where char is signed
        // and the second where it is not.
        EXPECT_TRUE(std::all_of(why.begin(), why.end(), [](char ch) {
            return ch >= 0x20 && ch < 0x7f;
        })) << why.substr(0, 200);
    }
}

} // namespace
