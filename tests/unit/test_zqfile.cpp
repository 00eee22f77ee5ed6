/*
 * Checks the parameter file format: nine text records of 80 bytes each, one variable per record,
 * in a fixed order. Helpers build byte buffers, run the writer or the reader over them and compare
 * all nine variables, so that a test also notices a variable changed by mistake. Reads start from
 * sentinel values, which makes an untouched variable visible. The tests go from exact written
 * bytes through round trips and single-record scanning to whole, short and damaged files, and end
 * with the range check that callers apply to what was read.
 */
#include "codec/zqfile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "codec/numtext.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Values no test file holds, to see which variables a read left alone.
constexpr ZqParams sentinel{11.5, 12.5, 13.5, 14.5, 15.5, 1111, 2222, 3333, 4444};

ZqParams default_drawing() {
    return ZqParams{0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 400, 300};
}

// Lays each text at the start of its own 80-byte record, the rest zero.
Bytes records(const std::vector<std::string> &lines) {
    // The zero fill supplies the padding, so the copy below takes no terminating NUL. Each text
    // must fit in ZQ_RECORD bytes: a longer one would run into the next record or, for the last,
    // past the buffer.
    Bytes out(lines.size() * ZQ_RECORD, 0);
    for (std::size_t k = 0; k < lines.size(); ++k)
        std::memcpy(out.data() + k * ZQ_RECORD, lines[k].data(), lines[k].size());
    return out;
}

Bytes bytes_of(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

Bytes written(const ZqParams &p) {
    // The buffer starts as 0xEE rather than 0, so padding that the writer failed to clear would
    // show up in a byte comparison.
    Bytes out(ZQ_FILE_SIZE, 0xEE);
    zq_write_records(p, out.data());
    return out;
}

// p is taken by value: the caller's sentinel stays intact and the result shows which variables the
// data set. The count of records taken is dropped here; CountsTheRecordsThatTook checks it.
ZqParams read(const Bytes &data, ZqParams p = sentinel) {
    zq_read_records(data.data(), data.size(), p);
    return p;
}

// Value of record k's variable, the 16-bit ones widened.
double field(const ZqParams &p, int k) {
    // The case numbers are the record positions in the file, so k also gives the byte offset k ·
    // 80. A 16-bit value converts to double exactly, and any k outside 0 to 7 yields comp_y.
    switch (k) {
    case 0: return p.ca;
    case 1: return p.cb;
    case 2: return p.cx;
    case 3: return p.cy;
    case 4: return p.w;
    case 5: return p.max_count;
    case 6: return p.zq_flag;
    case 7: return p.comp_x;
    default: return p.comp_y;
    }
}

void expect_same(const ZqParams &a, const ZqParams &b) {
    // Comparing bit patterns tells -0.0 from +0.0 and lets a NaN equal itself, neither of which ==
    // on doubles would do.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(field(a, k)),
                  std::bit_cast<std::uint64_t>(field(b, k)))
            << "record " << k;
}

TEST(ZqWrite, DefaultDrawingByteForByte) {
    const Bytes expected = records({
        "ca = +0.000000000000000e+00\n",
        "cb = +0.000000000000000e+00\n",
        "cx = -7.500000000000000e-01\n",
        "cy = +0.000000000000000e+00\n",
        "w  = +4.000000000000000e+00\n",
        "max_count =    50\n",
        "zq_flag = 0\n",
        "comp_x =   400\n",
        "comp_y =   300\n",
    });
    ASSERT_EQ(expected.size(), 720u);
    EXPECT_EQ(written(default_drawing()), expected);
}

TEST(ZqWrite, RecordFillsAllEightyBytes) {
    char rec[ZQ_RECORD];
    // Filling with 'x' first proves that the formatter itself clears the tail of the record.
    std::memset(rec, 'x', sizeof rec);
    ZqParams p = default_drawing();
    // -32768 takes six characters where the other sizes are padded to five, so this is the longest
    // comp_y line: 16 characters with its newline, and index 16 is the first zero byte.
    p.comp_y = -32768;
    zq_format_record(p, 8, rec);
    // The explicit length 17 keeps the NUL in both strings; a plain literal would stop before it.
    EXPECT_EQ(std::string(rec, 17), std::string("comp_y = -32768\n\0", 17));
    for (std::size_t i = 16; i < ZQ_RECORD; ++i)
        EXPECT_EQ(rec[i], 0) << i;
}

TEST(ZqWrite, ThreeDigitExponentLineIs29Characters) {
    ZqParams p = default_drawing();
    p.ca = 1e-100;
    p.w = -2.5e300;
    const Bytes out = written(p);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(out.data())),
              "ca = +1.000000000000000e-100\n");
    // 5 characters of key, 23 of number and the newline make 29, so the newline has index 28 and
    // the padding begins at 29.
    EXPECT_EQ(out[28], '\n');
    EXPECT_EQ(out[29], 0);
    // The record for w is number 4, so it begins at 4 · 80 = 320.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(out.data() + 320)),
              "w  = -2.500000000000000e+300\n");
    expect_same(read(out), p);
}

TEST(ZqWrite, LimitOf65535IsWrittenAsMinusOneAndReadBack) {
    ZqParams p = default_drawing();
    // The variable is a signed 16-bit integer, so 65535 is stored as -1 and the text shows -1.
    // Casting back to unsigned, as at the end of this test, recovers the limit.
    p.max_count = static_cast<std::int16_t>(65535u);
    const Bytes out = written(p);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(out.data() + 400)), "max_count =    -1\n");
    const ZqParams back = read(out);
    EXPECT_EQ(static_cast<std::uint16_t>(back.max_count), 65535u);
}

TEST(ZqRoundTrip, RandomValuesAreRestored) {
    // The fixed seed gives the same generator output in each run, so a failure can be repeated.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> plain(-2.0, 2.0);
    for (int i = 0; i < 2000; ++i) {
        auto real = [&] {
            for (;;) {
                // Half the tries take 64 random bits as a double, which reaches huge, tiny and
                // negative exponents; the others stay between -2 and 2. Infinities and NaNs are
                // drawn again, because the scan refuses their text.
                const double v = (rng() & 1) ? std::bit_cast<double>(rng()) : plain(rng);
                if (std::isfinite(v)) return v;
            }
        };
        auto whole = [&] { return static_cast<std::int16_t>(static_cast<std::uint16_t>(rng())); };
        const ZqParams p{real(),  real(),  real(),  real(), real(),
                         whole(), whole(), whole(), whole()};
        const ZqParams back = read(written(p));
        // 16 significant digits may differ from the double in its last binary digit: the
        // texts written from original and restored value must agree.
        for (int k = 0; k < 5; ++k) {
            char a[32], b[32];
            format_e15(a, sizeof a, field(p, k));
            format_e15(b, sizeof b, field(back, k));
            ASSERT_STREQ(a, b) << "record " << k;
            // Rounding to 16 digits moves a value by at most about 5e-16 of itself, and reading it
            // back adds about 1e-16, so 1e-15 leaves some room.
            ASSERT_LE(std::fabs(field(back, k) - field(p, k)), std::fabs(field(p, k)) * 1e-15);
        }
        ASSERT_EQ(back.max_count, p.max_count);
        ASSERT_EQ(back.zq_flag, p.zq_flag);
        ASSERT_EQ(back.comp_x, p.comp_x);
        ASSERT_EQ(back.comp_y, p.comp_y);
    }
}

// One text offered to the scanner as record k, with the outcome expected.
struct ScanCase {
    int k;
    std::string text;
    bool taken;
    double value; // the variable afterwards (the sentinel's when not taken)
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe the
// parameter of a failing case, in place of a dump of the object's bytes.
void PrintTo(const ScanCase &c, std::ostream *os) {
    *os << c.k << ": \"" << c.text << '"';
}

class ZqScan : public testing::TestWithParam<ScanCase> {};

TEST_P(ZqScan, AppliesTheRecordRules) {
    const ScanCase &c = GetParam();
    ZqParams p = sentinel;
    // An exact-size heap copy, so a scan past the given bytes shows under the sanitizer.
    const std::vector<char> rec(c.text.begin(), c.text.end());
    EXPECT_EQ(zq_scan_record(rec.data(), rec.size(), c.k, p), c.taken);
    // A refused record must leave its own variable as it was, so the expected value falls back to
    // the sentinel and the case's value is ignored.
    const double expected = c.taken ? c.value : field(sentinel, c.k);
    EXPECT_EQ(field(p, c.k), expected);
    for (int other = 0; other < 9; ++other) {
        if (other == c.k) continue;
        EXPECT_EQ(field(p, other), field(sentinel, other)) << "record " << other;
    }
}

// The key must stand at the very start, in exact case, and be followed by '='; white space around
// '=' is optional and text after the number is ignored. Whole numbers keep their low 16 bits, so
// 65535 gives -1 and 65536 gives 0. 99999999999 must give -1, not the -6145 of its own low 16
// bits, so it has to be capped before narrowing. The word inf is refused, yet 1e400 overflows to
// infinity and is taken. The literals with \0 are split so that the digit after it does not join
// the octal escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, ZqScan,
    testing::Values(
        ScanCase{0, "ca = -7.500000000000000e-01\n", true, -0.75}, ScanCase{0, "ca=1.5", true, 1.5},
        ScanCase{0, "ca   =   1.5\n", true, 1.5}, ScanCase{0, "ca\t=\n1.5", true, 1.5},
        ScanCase{0, "ca = 1.5\r\n", true, 1.5}, ScanCase{0, "ca = 1.5junk", true, 1.5},
        ScanCase{4, "w  = 2", true, 2.0}, ScanCase{4, "w=2", true, 2.0},
        ScanCase{4, "w = 2", true, 2.0}, ScanCase{4, "w    =    2\r\n", true, 2.0},
        ScanCase{3, "cy = .25", true, 0.25}, ScanCase{0, " ca = 1", false, 0},
        ScanCase{0, "\nca = 1", false, 0}, ScanCase{0, "CA = 1", false, 0},
        ScanCase{0, "Ca = 1", false, 0}, ScanCase{0, "cb = 1", false, 0},
        ScanCase{1, "ca = 1", false, 0}, ScanCase{0, "ca : 1", false, 0},
        ScanCase{0, "ca 1", false, 0}, ScanCase{0, "ca = \r\n", false, 0},
        ScanCase{0, "ca =", false, 0}, ScanCase{0, "c", false, 0}, ScanCase{0, "", false, 0},
        ScanCase{0,
                 std::string("ca = \0"
                             "1",
                             7),
                 false, 0},
        ScanCase{0,
                 std::string("ca = 2\0"
                             "5",
                             8),
                 true, 2.0},
        ScanCase{0, "ca = inf", false, 0}, ScanCase{0, "ca = -inf", false, 0},
        ScanCase{0, "ca = nan", false, 0}, ScanCase{0, "ca = 1e400", true, inf},
        ScanCase{0, "ca = 0x10", true, 0.0}, ScanCase{5, "max_count =    50\n", true, 50},
        ScanCase{5, "max_count=-1", true, -1}, ScanCase{5, "max_count = 65535", true, -1},
        ScanCase{5, "max_count = 65536", true, 0}, ScanCase{5, "max_count = 1.9", true, 1},
        ScanCase{5, "max_count = x", false, 0}, ScanCase{5, "max_count = -", false, 0},
        ScanCase{5, "max_count", false, 0}, ScanCase{5, "max_Count = 5", false, 0},
        ScanCase{6, "zq_flag = 1\r\n", true, 1}, ScanCase{7, "comp_x = 800", true, 800},
        ScanCase{7, "comp_y = 800", false, 0}, ScanCase{8, "comp_y = -32768\n", true, -32768},
        ScanCase{8, "comp_y = 99999999999", true, -1}));

TEST(ZqScanBounds, OnlyTheGivenBytesAreRead) {
    const char text[] = "ca = 12345";
    ZqParams p = sentinel;
    // Seven bytes are "ca = 12"; the digits 345 lie in the same array, so a scan that ran on to
    // the NUL would return 12345.
    EXPECT_TRUE(zq_scan_record(text, 7, 0, p));
    EXPECT_EQ(p.ca, 12.0);
}

TEST(ZqRead, RecordWithoutNulEndsAtItsEightyBytes) {
    // 5 characters of key plus 75 digits fill the record completely, leaving no NUL or newline to
    // stop at.
    const std::string ones(75, '1');
    Bytes data = records({"ca = " + ones, "cb = 2\n"});
    ASSERT_EQ(data[80], 'c');
    const ZqParams p = read(data);
    EXPECT_EQ(p.ca, std::stod(ones)) << "digits of the next record were taken";
    EXPECT_EQ(p.cb, 2.0);
}

TEST(ZqRead, CrLfLinesAreReadCorrectly) {
    const ZqParams p = read(records({
        "ca = +1.250000000000000e-01\r\n",
        "cb = -2.500000000000000e-01\r\n",
        "cx = -7.500000000000000e-01\r\n",
        "cy = +1.000000000000000e-03\r\n",
        "w  = +4.000000000000000e+00\r\n",
        "max_count =   100\r\n",
        "zq_flag = 1\r\n",
        "comp_x =   640\r\n",
        "comp_y =   480\r\n",
    }));
    expect_same(p, ZqParams{0.125, -0.25, -0.75, 1e-3, 4.0, 100, 1, 640, 480});
}

TEST(ZqRead, UnpaddedTextLinesSetOnlyTheFirstRecord) {
    const std::string text = "ca = +5.000000000000000e-01\n"
                             "cb = +2.500000000000000e-01\n"
                             "cx = -7.500000000000000e-01\n"
                             "cy = +1.000000000000000e+00\n"
                             "w  = +4.000000000000000e+00\n"
                             "max_count =    50\n"
                             "zq_flag = 1\n"
                             "comp_x =   400\n"
                             "comp_y =   300\n";
    // Each of the first five lines is 28 bytes long, so byte 80, where slot 1 begins, falls inside
    // the exponent of the cx line. Slot 2 begins at byte 160, inside the word zq_flag. Neither
    // starts with the key its slot requires, so only ca is set.
    ZqParams expected = sentinel;
    expected.ca = 0.5;
    expect_same(read(bytes_of(text)), expected);
}

TEST(ZqRead, UnpaddedLineAppliesWhereItsSlotBeginsWithItsKey) {
    // The first line happens to be 80 bytes long, so the second begins slot 1; the third
    // then starts at byte 88, inside slot 1, and is never seen.
    const std::string first = "ca = 0.5" + std::string(71, ' ') + "\n";
    ASSERT_EQ(first.size(), 80u);
    const std::string text = first + "cb = 0.25\n" + "cx = 3\n" + "cy = 4\n";
    ZqParams expected = sentinel;
    expected.ca = 0.5;
    expected.cb = 0.25;
    expect_same(read(bytes_of(text)), expected);
}

TEST(ZqRead, ShortFileAtARecordBoundaryLeavesTheRestUnchanged) {
    Bytes data = written(default_drawing());
    // 400 bytes hold exactly the five real-valued records; the four whole numbers must keep their
    // sentinel values.
    data.resize(5 * ZQ_RECORD);
    ZqParams expected = sentinel;
    expected.ca = 0.0;
    expected.cb = 0.0;
    expected.cx = -0.75;
    expected.cy = 0.0;
    expected.w = 4.0;
    expect_same(read(data), expected);
    expect_same(read(Bytes{}), sentinel);
}

TEST(ZqRead, TruncatedRecordIsScannedOverTheBytesPresent) {
    const Bytes full = written(default_drawing()); // "max_count =    50\n" at 400
    // The baseline is read from the first 400 bytes alone, so it already has the five reals and
    // differs from the cases below only in max_count.
    ZqParams expected = read(Bytes(full.begin(), full.begin() + 400));

    // The full buffer lies behind the given length, so a reader that looked past it would
    // see the limit's last digit and take 50.
    ZqParams p = sentinel;
    zq_read_records(full.data(), 400 + 16, p); // ends "max_count =    5"
    expected.max_count = 5;
    expect_same(p, expected);

    p = sentinel;
    zq_read_records(full.data(), 400 + 10, p); // "max_count " only: no number
    expected.max_count = sentinel.max_count;
    expect_same(p, expected);
}

// How many records took is what tells a parameter file from other bytes: none at all, and
// the caller refuses the file.
TEST(ZqRead, CountsTheRecordsThatTook) {
    const Bytes full = written(default_drawing());
    Bytes noise(ZQ_FILE_SIZE);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 151 + 7);
    Bytes one_bad = full;
    // Only the first letter changes, from 'z' to 'Z', which is enough because keys are matched in
    // exact case. The other eight records must still count: a bad record does not end the read.
    one_bad[ZQ_RECORD * 6] = 'Z'; // zq_flag's key
    const struct {
        const char *what;
        Bytes data;
        int taken;
    } cases[] = {
        {"whole file", full, 9},
        {"five records", Bytes(full.begin(), full.begin() + 5 * ZQ_RECORD), 5},
        {"one key spoilt", one_bad, 8},
        {"unpadded text lines", bytes_of("ca = 0.5\ncb = 0.25\ncx = 3\n"), 1},
        {"random bytes", noise, 0},
        {"zeros", Bytes(ZQ_FILE_SIZE, 0), 0},
        {"empty", Bytes{}, 0},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps values read by one from reaching the next.
        ZqParams p = sentinel;
        EXPECT_EQ(zq_read_records(c.data.data(), c.data.size(), p), c.taken) << c.what;
    }
}

TEST(ZqRead, LongerFileIgnoresBytesBeyondTheNineRecords) {
    Bytes data = written(default_drawing());
    // These bytes begin at 720, where a tenth slot would start, and look like a valid ca record,
    // so a reader that went on would set ca to 9.
    const std::string extra = "ca = 9\n";
    data.insert(data.end(), extra.begin(), extra.end());
    expect_same(read(data), default_drawing());
}

TEST(ZqRead, InfinityReadIsNamedByTheCheck) {
    Bytes data = written(default_drawing());
    const std::string line = "cy = -1e400\n";
    // Offset 240 is record 3, cy. The extra byte copies the NUL, which separates the new text from
    // the rest of the longer line it overwrites.
    std::memcpy(data.data() + 240, line.c_str(), line.size() + 1);
    const ZqParams p = read(data);
    // The reader takes the overflowed number as it stands and leaves the refusal to
    // zq_check_params, so a caller has to run the check after reading.
    EXPECT_EQ(p.cy, -inf);
    EXPECT_STREQ(zq_check_params(p, 8192), "cy");
}

struct CheckCase {
    const char *name;
    ZqParams p;
    // The name zq_check_params should return, or null when all values are acceptable.
    const char *bad;
};

void PrintTo(const CheckCase &c, std::ostream *os) {
    *os << c.name;
}

class ZqCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ZqCheck, NamesTheFirstBadValue) {
    const CheckCase &c = GetParam();
    const char *bad = zq_check_params(c.p, 8192);
    // The null case needs its own branch because EXPECT_STREQ would compare against a null string.
    // The message after EXPECT_EQ is streamed only on failure, when bad is not null.
    if (c.bad)
        EXPECT_STREQ(bad, c.bad);
    else
        EXPECT_EQ(bad, nullptr) << bad;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture; inf and nan are usable
// there because they live at namespace scope.
ZqParams with(void (*change)(ZqParams &)) {
    ZqParams p = default_drawing();
    change(p);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ZqCheck,
    testing::Values(
        CheckCase{"good", default_drawing(), nullptr},
        CheckCase{"smallest", with([](ZqParams &p) { p.comp_x = p.comp_y = 1; }), nullptr},
        CheckCase{"largest", with([](ZqParams &p) { p.comp_x = p.comp_y = 8192; }), nullptr},
        CheckCase{"limit_minus_one", with([](ZqParams &p) { p.max_count = -1; }), nullptr},
        CheckCase{"limit_zero_and_flag_7", with([](ZqParams &p) {
                      // Neither a zero limit nor a flag other than 0 and 1 is refused by the
                      // check.
                      p.max_count = 0;
                      p.zq_flag = 7;
                  }),
                  nullptr},
        CheckCase{"ca_nan", with([](ZqParams &p) { p.ca = nan; }), "ca"},
        CheckCase{"cb_inf", with([](ZqParams &p) { p.cb = inf; }), "cb"},
        CheckCase{"cx_minus_inf", with([](ZqParams &p) { p.cx = -inf; }), "cx"},
        CheckCase{"cy_nan", with([](ZqParams &p) { p.cy = -nan; }), "cy"},
        CheckCase{"w_inf", with([](ZqParams &p) { p.w = inf; }), "w"},
        CheckCase{"comp_x_0", with([](ZqParams &p) { p.comp_x = 0; }), "comp_x"},
        CheckCase{"comp_x_8193", with([](ZqParams &p) { p.comp_x = 8193; }), "comp_x"},
        CheckCase{"comp_x_negative", with([](ZqParams &p) { p.comp_x = -400; }), "comp_x"},
        CheckCase{"comp_y_0", with([](ZqParams &p) { p.comp_y = 0; }), "comp_y"},
        CheckCase{"comp_y_8193", with([](ZqParams &p) { p.comp_y = 8193; }), "comp_y"},
        CheckCase{"first_of_several", with([](ZqParams &p) {
                      // Set in the reverse of record order: cb must be named because its record
                      // comes before those of w and comp_x, not because of the order of
                      // assignment.
                      p.comp_x = 0;
                      p.w = nan;
                      p.cb = inf;
                  }),
                  "cb"}));

TEST(ZqCheckSize, BoundFollowsTheCaller) {
    ZqParams p = default_drawing();
    // 10000 lies above the bound 8192 but below 32767, so the same parameters fail or pass by the
    // second argument alone.
    p.comp_x = 10000;
    EXPECT_STREQ(zq_check_params(p, 8192), "comp_x");
    EXPECT_EQ(zq_check_params(p, 32767), nullptr);
}

} // namespace
