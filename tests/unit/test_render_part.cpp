// quazel-render's parts of a job (--part I/M), the join (--join OUT) and a deep movie's kept
// reference orbit, run in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "deep/deep_view.h"
#include "render/render_part.h"
#include "render/render_reference.h"
#include "unit/render_run.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Args = std::vector<std::string>;

namespace {

class RenderParts : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quazel-part-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    int run(Args args) { return run_render_main(std::move(args), &err_); }
    Bytes read(const std::string &name) const {
        std::ifstream f(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    void write(const std::string &name, const Bytes &b) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()),
                   static_cast<std::streamsize>(b.size()));
    }
    Args with(Args args, const Args &more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Every part of out from view, then the join; false with err_ set when one fails.
    bool parts_and_join(const Args &view, const std::string &out, unsigned m) {
        for (unsigned i = 1; i <= m; ++i)
            if (run(with(view, {"--part", std::to_string(i) + "/" + std::to_string(m), path(out)})))
                return false;
        return run({"--quiet", "--join", path(out)}) == 0;
    }
    bool has_parts(const std::string &out) const {
        for (const auto &e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(out + ".part-", 0) == 0) return true;
        return false;
    }

    fs::path dir_;
    std::string err_;
};

const Args VIEW = {"--quiet", "--size", "37x23", "--limit", "300", "--threads", "3"};
const char DEEP_RE[] = "1.3e-41";
const char DEEP_IM[] = "1.0000000000000000000000000000000000000000027";
const Args DEEP = {
    "--quiet", "--deep",  "--size", "30x20",    "--limit",
    "400",     "--width", "1e-40",  "--center", std::string(DEEP_RE) + "," + DEEP_IM};

// Every row of the file in exactly one part, each part's in file order and in the stripes
// that are its own, and every part with at least 32 stripes when there are 32 rows a part.
TEST(RenderPartRanges, StripesCoverTheRowsOnce) {
    for (const auto &[rows, m] : std::vector<std::pair<unsigned, unsigned>>{{23, 1},
                                                                            {23, 3},
                                                                            {23, 23},
                                                                            {23, 40},
                                                                            {1, 5},
                                                                            {301, 2},
                                                                            {301, 3},
                                                                            {1200, 15},
                                                                            {1200, 1},
                                                                            {30000, 64},
                                                                            {32767, 99999}}) {
        const unsigned stripe = render_part_stripe(rows, m);
        std::vector<unsigned> owner(rows, 0);
        for (unsigned i = 1; i <= m; ++i) {
            const RenderStripes r = render_part_stripes(rows, {i, m});
            ASSERT_EQ(r.stripe, stripe);
            unsigned last = 0, stripes = 0;
            for (unsigned k = 0; k < r.height; ++k) {
                const unsigned row = r.first + k / r.stripe * r.every + k % r.stripe;
                ASSERT_LT(row, rows) << rows << " " << i << "/" << m << " row " << k;
                EXPECT_EQ(row / stripe % m, i - 1) << rows << " " << i << "/" << m;
                if (k > 0) {
                    EXPECT_GT(row, last);
                }
                if (k % stripe == 0) ++stripes;
                last = row;
                ++owner[row];
            }
            if (rows >= 32 * m) {
                EXPECT_GE(stripes, 32u) << rows << " " << i << "/" << m;
            }
        }
        for (unsigned row = 0; row < rows; ++row)
            ASSERT_EQ(owner[row], 1u) << rows << "/" << m << " row " << row;
    }
}

// A stripe is a thirty-second of a part's share of the rows, from 1 to 64 rows.
TEST(RenderPartRanges, StripeRows) {
    const struct {
        unsigned rows, parts, stripe;
    } table[] = {{1200, 15, 2}, {1200, 45, 1}, {1200, 5, 7},    {1200, 1, 37},
                 {2047, 1, 63}, {2048, 1, 64}, {32767, 1, 64},  {64, 1, 2},
                 {23, 1, 1},    {23, 40, 1},   {30000, 64, 14}, {32767, 99999, 1}};
    for (const auto &t : table)
        EXPECT_EQ(render_part_stripe(t.rows, t.parts), t.stripe) << t.rows << "/" << t.parts;
    // The picture's last stripe, short, is its part's last.
    const RenderStripes last = render_part_stripes(301, {2, 2}); // stripes of 4, 76 in all
    EXPECT_EQ(last.first, 4u);
    EXPECT_EQ(last.every, 8u);
    EXPECT_EQ(last.height, 37u * 4 + 1);
    EXPECT_EQ(render_part_stripes(301, {1, 2}).height, 38u * 4);
    EXPECT_EQ(render_part_stripes(23, {24, 40}).height, 0u);
}

TEST(RenderPartRanges, FramesGoRoundRobin) {
    for (unsigned m : {1u, 4u, 30u}) {
        std::vector<int> owners(25, 0); // frames 1 .. 24
        for (unsigned i = 1; i <= m; ++i)
            for (long k = 1; k <= 24; ++k)
                if (render_part_has_frame({i, m}, k)) {
                    ++owners[k];
                    EXPECT_EQ((k - 1) % m, i - 1);
                }
        for (long k = 1; k <= 24; ++k)
            EXPECT_EQ(owners[k], 1) << "frame " << k << " of " << m << " parts";
    }
    EXPECT_EQ(render_part_name("a/b.png", {3, 8}), "a/b.png.part-3-of-8");
}

// However the rows are split, in stripes of one row or several with a short last one, even
// into more parts than rows, the join gives the bytes of one run and removes the parts.
TEST_F(RenderParts, JoinedPartsAreTheOneRunFile) {
    // A build without libpng writes BMP only.
    for (const char *ext : {".bmp", QUAZEL_PNG ? ".png" : ".bmp"}) {
        for (const char *size : {"37x23", "37x301"}) {
            const Args view = with(VIEW, {"--colors", "16", "--size", size});
            const std::string one = std::string("one") + ext;
            ASSERT_EQ(run(with(view, {path(one)})), 0) << err_;
            for (unsigned m : {1u, 2u, 3u, 30u}) {
                const std::string out = "p" + std::to_string(m) + ext;
                ASSERT_TRUE(parts_and_join(view, out, m)) << err_;
                EXPECT_EQ(read(out), read(one)) << out << " " << size;
                EXPECT_FALSE(has_parts(out)) << out;
            }
        }
    }
    // The deep path's stripes, at a limit its PNG text must carry whole.
    const Args deep = with(DEEP, {"--limit", "70000"});
    const std::string ext = QUAZEL_PNG ? ".png" : ".bmp";
    ASSERT_EQ(run(with(deep, {path("deep" + ext)})), 0) << err_;
    ASSERT_TRUE(parts_and_join(deep, "deepp" + ext, 4)) << err_;
    EXPECT_EQ(read("deepp" + ext), read("deep" + ext));
}

// A movie's parts write their frames under the movie's names; parts with no frame (more parts
// than frames) succeed writing nothing.
TEST_F(RenderParts, MovieFramesRoundRobin) {
    const Args movie = with(DEEP, {"--frames", "3", "--zoom", "0.5"});
    ASSERT_EQ(run(with(movie, {path("one.bmp")})), 0) << err_;
    for (unsigned i = 1; i <= 5; ++i) {
        ASSERT_EQ(run(with(movie, {"--part", std::to_string(i) + "/5", path("m.bmp")})), 0) << err_;
        EXPECT_EQ(fs::exists(path("m-0004.bmp")), false);
        if (i <= 3) {
            EXPECT_TRUE(fs::exists(path("m-000" + std::to_string(i) + ".bmp")));
        }
    }
    for (const char *k : {"0001", "0002", "0003"})
        EXPECT_EQ(read(std::string("m-") + k + ".bmp"), read(std::string("one-") + k + ".bmp"))
            << k;
    EXPECT_TRUE(fs::exists(path("m.bmp.ref")));
    EXPECT_FALSE(has_parts("m.bmp"));
}

TEST_F(RenderParts, UsageErrors) {
    const Args bad[] = {
        with(VIEW, {"--part", "0/3", path("a.bmp")}),
        with(VIEW, {"--part", "4/3", path("a.bmp")}),
        with(VIEW, {"--part", "3", path("a.bmp")}),
        with(VIEW, {"--part", "1/0", path("a.bmp")}),
        with(VIEW, {"--part", "1/100000", path("a.bmp")}),
        {"--join", path("a.bmp"), "--size", "4x4"},
        {"--join", path("a.bmp"), path("b.bmp")},
        {"--join", path("a.zq")},
        with(VIEW, {"--limit", "65536", path("a.bmp")}),
        with(DEEP, {"--limit", "2147483648", path("a.bmp")}),
        with(DEEP, {"--limit", "99999999999", path("a.bmp")}),
        with(DEEP, {"--limit", "70000", "--write-zq", path("a.zq"), path("a.bmp")}),
    };
    for (const Args &args : bad) {
        EXPECT_EQ(run(args), 2) << args[args.size() - 2] << " " << args.back();
        EXPECT_TRUE(fs::is_empty(dir_)) << err_;
    }
}

class JoinRefusals : public RenderParts {
  protected:
    // Four parts of p.bmp, and the one-run file to compare with.
    void SetUp() override {
        RenderParts::SetUp();
        for (unsigned i = 1; i <= 4; ++i)
            ASSERT_EQ(run(with(VIEW, {"--part", std::to_string(i) + "/4", path("p.bmp")})), 0);
    }
    // The join fails naming what, leaves OUT as it was and keeps every part there is.
    void expect_refused(const std::string &what) {
        write("p.bmp", Bytes{'o', 'l', 'd'});
        EXPECT_EQ(run({"--quiet", "--join", path("p.bmp")}), 1);
        EXPECT_NE(err_.find(what), std::string::npos) << err_;
        EXPECT_EQ(read("p.bmp"), (Bytes{'o', 'l', 'd'}));
        EXPECT_TRUE(has_parts("p.bmp"));
    }
    void change(const std::string &name, std::size_t at, std::uint8_t by) {
        Bytes b = read(name);
        ASSERT_LT(at, b.size());
        b[at] ^= by;
        write(name, b);
    }
};

TEST_F(JoinRefusals, MissingPart) {
    fs::remove(path("p.bmp.part-3-of-4"));
    expect_refused("p.bmp.part-3-of-4");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    EXPECT_EQ(run({"--quiet", "--join", path("p.bmp")}), 1);
    EXPECT_NE(err_.find("no parts of"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(path("p.bmp")));
}

TEST_F(JoinRefusals, DamagedParts) {
    const Bytes good = read("p.bmp.part-2-of-4");
    // A row's byte, the checksum's, the header's own, another version's magic, the stripe's
    // rows and the rows held; then the end cut off, a byte too many.
    const std::vector<std::pair<std::size_t, const char *>> flips = {
        {good.size() - 20, "checksum"},
        {good.size() - 1, "checksum"},
        {0, "not a part file"},
        {6, "a part file of another version of quazel-render"},
        {20, "its rows are not those of its stripes"},
        {24, "its rows are not those of its stripes"}};
    for (const auto &[at, says] : flips) {
        write("p.bmp.part-2-of-4", good);
        change("p.bmp.part-2-of-4", at, 0x10);
        expect_refused(says);
        EXPECT_NE(err_.find("p.bmp.part-2-of-4"), std::string::npos) << err_;
    }
    for (const Bytes &b :
         {Bytes(good.begin(), good.end() - 9), Bytes(good.begin(), good.begin() + 20), [&good] {
              Bytes more = good;
              more.push_back(0);
              return more;
          }()}) {
        write("p.bmp.part-2-of-4", b);
        expect_refused("p.bmp.part-2-of-4 is damaged");
    }
    // A part renamed to another's place says which it is.
    write("p.bmp.part-2-of-4", read("p.bmp.part-1-of-4"));
    expect_refused("says it is part 1 of 4");
}

// Parts past the rows hold none, and are checked all the same.
TEST_F(JoinRefusals, EmptyPartChecked) {
    const Args two_rows = with(VIEW, {"--size", "37x2"});
    for (unsigned i = 1; i <= 4; ++i)
        ASSERT_EQ(run(with(two_rows, {"--part", std::to_string(i) + "/4", path("e.bmp")})), 0);
    const Bytes empty = read("e.bmp.part-4-of-4");
    change("e.bmp.part-4-of-4", empty.size() - 1, 1);
    EXPECT_EQ(run({"--quiet", "--join", path("e.bmp")}), 1);
    EXPECT_NE(err_.find("e.bmp.part-4-of-4 is damaged: its checksum"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(path("e.bmp")));
    write("e.bmp.part-4-of-4", empty);
    ASSERT_EQ(run({"--quiet", "--join", path("e.bmp")}), 0) << err_;
    ASSERT_EQ(run(with(two_rows, {path("one.bmp")})), 0);
    EXPECT_EQ(read("e.bmp"), read("one.bmp"));
}

// The join opens a part again for each of its stripes: a part put in another's place after the
// check, even with the same bytes, is not read.
TEST_F(JoinRefusals, PartReplacedWhileJoined) {
    std::string error;
    bool replaced = false;
    const auto replace = [this, &replaced](unsigned, unsigned) {
        if (replaced) return;
        replaced = true;
        fs::copy_file(path("p.bmp.part-4-of-4"), path("copy"));
        fs::rename(path("copy"), path("p.bmp.part-4-of-4"));
    };
    EXPECT_FALSE(render_join(path("p.bmp"), replace, error));
    EXPECT_NE(error.find("p.bmp.part-4-of-4 was replaced while it was joined"), std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(path("p.bmp")));
    EXPECT_TRUE(has_parts("p.bmp"));
}

TEST_F(JoinRefusals, ForeignParts) {
    // Another limit; another drawing that rounds to the same doubles; the PNG's rows.
    const Args others[] = {
        with(VIEW, {"--limit", "301"}),
        with(VIEW, {"--colors", "16"}),
    };
    for (const Args &other : others) {
        ASSERT_EQ(run(with(other, {"--part", "3/4", path("q.bmp")})), 0) << err_;
        fs::rename(path("q.bmp.part-3-of-4"), path("p.bmp.part-3-of-4"));
        expect_refused("p.bmp.part-3-of-4 is a part of another picture than");
        ASSERT_EQ(run(with(VIEW, {"--part", "3/4", path("p.bmp")})), 0);
    }
    // Deep drawings apart by less than a double resolves: their parts are of two pictures.
    for (const char *im : {"1.00000000000000000000000000000000000000000270001", DEEP_IM}) {
        Args deep = DEEP;
        deep.back() = std::string(DEEP_RE) + "," + im;
        for (unsigned i = 1; i <= 2; ++i)
            ASSERT_EQ(run(with(deep, {"--part", std::to_string(i) + "/2",
                                      path(im == DEEP_IM ? "d.bmp" : "e.bmp")})),
                      0);
    }
    fs::rename(path("e.bmp.part-2-of-2"), path("d.bmp.part-2-of-2"));
    EXPECT_EQ(run({"--quiet", "--join", path("d.bmp")}), 1);
    EXPECT_NE(err_.find("d.bmp.part-2-of-2 is a part of another picture"), std::string::npos)
        << err_;
    // A BMP's parts under a PNG's name.
    ASSERT_EQ(run(with(VIEW, {"--part", "1/1", path("r.bmp")})), 0);
    fs::rename(path("r.bmp.part-1-of-1"), path("r.png.part-1-of-1"));
    EXPECT_EQ(run({"--quiet", "--join", path("r.png")}), 1);
    EXPECT_NE(err_.find("r.png.part-1-of-1 is a part of a BMP"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(path("r.png")));
}

TEST_F(JoinRefusals, PartsOfTwoSplits) {
    ASSERT_EQ(run(with(VIEW, {"--part", "1/2", path("p.bmp")})), 0);
    expect_refused("from different splits");
    EXPECT_NE(err_.find("p.bmp.part-1-of-2"), std::string::npos) << err_;
}

// The movie's kept reference: read back only for exactly its drawing.
class KeptReference : public RenderParts {
  protected:
    static DeepSpec drawing(const char *re, std::uint32_t limit, int julia = 0) {
        DeepSpec s;
        s.re = re;
        s.im = DEEP_IM;
        s.width = "1e-40";
        s.max_count = limit;
        if (julia) {
            s.zq_flag = 1;
            s.a = "-0.1";
            s.b = "0.8";
        }
        s.comp_x = 30;
        s.comp_y = 20;
        return s;
    }
};

TEST_F(KeptReference, ReadBackOnlyForItsOwnDrawing) {
    const DeepSpec s = drawing(DEEP_RE, 400);
    const long prec = deep_precision(s.width, s.comp_x);
    const std::string name = path("m.ref");
    for (const int julia : {0, 1}) {
        const DeepSpec j = drawing(DEEP_RE, 400, julia);
        const DeepReference ref(j, prec);
        std::string error;
        ASSERT_TRUE(render_write_reference(ref, name, error)) << error;
        const auto back = render_read_reference(name, j, prec);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->main.zr, ref.main.zr);
        EXPECT_EQ(back->main.zi, ref.main.zi);
        EXPECT_EQ(back->crit.zr, ref.crit.zr);
        EXPECT_EQ(back->main.n, ref.main.n);
        EXPECT_EQ(back->main.period, ref.main.period);
    }
    const DeepReference ref(s, prec);
    std::string error;
    ASSERT_TRUE(render_write_reference(ref, name, error)) << error;
    ASSERT_TRUE(render_read_reference(name, s, prec));
    // Another centre, limit, set or precision: not this reference.
    EXPECT_FALSE(render_read_reference(name, drawing("1.30e-41", 400), prec));
    EXPECT_FALSE(render_read_reference(name, drawing(DEEP_RE, 401), prec));
    EXPECT_FALSE(render_read_reference(name, drawing(DEEP_RE, 400, 1), prec));
    EXPECT_FALSE(render_read_reference(name, s, prec + 1));
    // Changed or cut short anywhere: not used.
    const Bytes good = read("m.ref");
    for (const std::size_t at : {std::size_t{3}, good.size() / 2, good.size() - 1}) {
        Bytes b = good;
        b[at] ^= 1;
        write("m.ref", b);
        EXPECT_FALSE(render_read_reference(name, s, prec)) << at;
    }
    write("m.ref", Bytes(good.begin(), good.end() - 8));
    EXPECT_FALSE(render_read_reference(name, s, prec));
    EXPECT_FALSE(render_read_reference(path("none.ref"), s, prec));
}

// A reference whose precision was raised near 0 (the Julia set of c = i around sqrt(-i), which
// the first step takes to 0) is read back at the precision it was computed at, for the
// precision asked for.
TEST_F(KeptReference, RaisedPrecisionIsKeptWithIt) {
    DeepSpec s;
    s.zq_flag = 1;
    s.re = "0.707106781186547524400844362104849039284872937688474036588339868995366239231053519";
    s.im = "-0.707106781186547524400844362104849039284814937688474036588339868995366239231053519";
    s.a = "0";
    s.b = "1";
    s.width = "1e-40";
    s.max_count = 3000;
    s.comp_x = 30;
    s.comp_y = 20;
    const long prec = deep_precision(s.width, s.comp_x);
    const DeepReference ref(s, prec);
    ASSERT_GT(ref.prec, prec); // else this view shows nothing
    const std::string name = path("j.ref");
    std::string error;
    ASSERT_TRUE(render_write_reference(ref, name, error)) << error;
    const auto back = render_read_reference(name, s, prec);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->prec, ref.prec);
    EXPECT_EQ(mpfr_get_prec(back->re.get()), ref.prec);
    EXPECT_EQ(back->main.zr, ref.main.zr);
    EXPECT_EQ(back->crit.zi, ref.crit.zi);
    EXPECT_FALSE(render_read_reference(name, s, ref.prec)); // asked for another precision
}

// A movie's parts take the kept reference when it is theirs, and replace one that is not.
TEST_F(KeptReference, MovieUsesOnlyItsOwn) {
    const Args movie = with(DEEP, {"--frames", "2", "--zoom", "0.5"});
    ASSERT_EQ(run(with(movie, {path("one.bmp")})), 0) << err_;
    const DeepSpec s = drawing(DEEP_RE, 400);
    // The deepest frame's precision; the orbit of another centre under this drawing's name is
    // taken, which shows that a kept reference is used at all.
    const long prec = deep_precision("5e-41", s.comp_x);
    const DeepReference other(drawing("-1.3e-41", 400), prec);
    const DeepReference planted(s, prec, other.prec, other.main, other.crit);
    std::string error;
    ASSERT_TRUE(render_write_reference(planted, path("m.bmp.ref"), error)) << error;
    ASSERT_EQ(run(with(movie, {"--part", "1/1", path("m.bmp")})), 0) << err_;
    EXPECT_NE(read("m-0001.bmp"), read("one-0001.bmp"));
    // Another drawing's reference is never used, and the right one takes its place.
    ASSERT_TRUE(render_write_reference(other, path("m.bmp.ref"), error)) << error;
    ASSERT_EQ(run(with(movie, {"--part", "1/1", path("m.bmp")})), 0) << err_;
    EXPECT_EQ(read("m-0001.bmp"), read("one-0001.bmp"));
    EXPECT_EQ(read("m-0002.bmp"), read("one-0002.bmp"));
    EXPECT_TRUE(render_read_reference(path("m.bmp.ref"), s, prec));
}

} // namespace
