/*
 * Tests the conversions between numbers and text: scanning white space, decimals and integers from
 * a counted buffer, and writing doubles and longs into a bounded one. A scan returns the number of
 * characters it took and stores a value only when that count is not zero, so the tests check count
 * and output together. Expected results come from tables of hand-picked cases or from the C
 * library, with snprintf as the model for output and strtod_l for long inputs. Random cases use
 * fixed seeds, so a failure comes back on the next run. The last test repeats a few conversions
 * under a locale with a decimal comma.
 */
#include "codec/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <random>
#include <stdlib.h>
#include <string>

namespace {

// No case in the tables scans to this value, so finding it after a scan shows that nothing was
// stored.
constexpr double sentinel = 1234.5;
const double inf = std::numeric_limits<double>::infinity();

// strtod in a "C" locale object: the reference conversion for whole, valid texts.
double reference_strtod(const std::string &text) {
    // Made on the first call and kept until the process ends, so all later calls share it. The
    // process locale is not touched by creating it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text.c_str(), nullptr, c);
}

// The longest finite text has 23 characters, as in -1.797693134862316e+308, so 32 bytes hold it
// with its terminator. The check inside ties the returned count to the length of the text, without
// the terminating zero.
std::string e15(double v) {
    char buf[32];
    const int n = format_e15(buf, sizeof buf, v);
    EXPECT_EQ(n, static_cast<int>(std::string(buf).size()));
    return buf;
}

std::string printf_e15(double v) {
    char buf[64];
    // The width 21 pads only infinities and NaNs: a finite value already needs 22 characters,
    // namely sign, digit, point, 15 digits and a four-character exponent.
    std::snprintf(buf, sizeof buf, "%+21.15e", v);
    return buf;
}

TEST(ScanSpace, CountsOnlyTheWhiteSpaceOfTheCLocale) {
    // Space, tab, newline, vertical tab, form feed and carriage return make six; the x ends the
    // run although another space follows it.
    EXPECT_EQ(scan_space(" \t\n\v\f\rx ", 8), 6u);
    // The length wins over the text: three spaces are there, but only two may be looked at.
    EXPECT_EQ(scan_space("   ", 2), 2u);
    EXPECT_EQ(scan_space("x ", 2), 0u);
    EXPECT_EQ(scan_space("", 0), 0u);
    EXPECT_EQ(scan_space("\xA0\x85 ", 3), 0u) << "no byte above 127 is white space";
    // The given length includes the zero byte, which ends the run like any other character that is
    // not white space.
    EXPECT_EQ(scan_space("\0 ", 2), 0u);
}

// One input with the prefix that must be taken. A count of 0 stands for a refused text, even one
// that begins with white space.
struct ScanCase {
    std::string text;
    std::size_t consumed;
    double value; // ignored when nothing is consumed
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// case would be shown as raw bytes.
void PrintTo(const ScanCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class ScanDecimal : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanDecimal, TakesTheLongestValidPrefix) {
    const ScanCase &c = GetParam();
    double v = sentinel;
    EXPECT_EQ(scan_decimal(c.text.data(), c.text.size(), &v), c.consumed);
    if (c.consumed == 0) {
        EXPECT_EQ(v, sentinel) << "a failed scan must leave the output alone";
    } else {
        EXPECT_EQ(v, c.value);
        // -0.0 and 0.0 compare equal, so the sign needs a check of its own. Without it "-1e-400"
        // could underflow to +0.0 unnoticed.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    }
}

// Leading white space counts towards the prefix, so "  +3.25e-2xyz" takes 2 + 8 = 10 characters.
// An exponent without digits is left behind: "1e+" takes only the "1". Overflow gives an infinity
// and underflow a zero, both with the sign of the text, and the whole number still counts as
// taken.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ScanDecimal,
    testing::Values(
        ScanCase{"1e", 1, 1.0}, ScanCase{"1e+", 1, 1.0}, ScanCase{"1e-x", 1, 1.0},
        ScanCase{".5", 2, 0.5}, ScanCase{"5.", 2, 5.0}, ScanCase{".", 0, 0}, ScanCase{"-", 0, 0},
        ScanCase{"+", 0, 0}, ScanCase{"", 0, 0}, ScanCase{"   ", 0, 0}, ScanCase{"-.", 0, 0},
        ScanCase{".e5", 0, 0}, ScanCase{"e5", 0, 0}, ScanCase{"  +3.25e-2xyz", 10, 3.25e-2},
        ScanCase{"inf", 0, 0}, ScanCase{"-inf", 0, 0}, ScanCase{"nan", 0, 0},
        ScanCase{"infinity", 0, 0}, ScanCase{"0x1p3", 1, 0.0}, ScanCase{"1E5", 3, 1e5},
        ScanCase{"-0", 2, -0.0}, ScanCase{"+0.0", 4, 0.0}, ScanCase{"\t\n\v\f\r7", 6, 7.0},
        ScanCase{"1.5e+3", 6, 1500.0}, ScanCase{"-.5e1", 5, -5.0}, ScanCase{"1..2", 2, 1.0},
        ScanCase{"1,5", 1, 1.0}, ScanCase{"12abc", 2, 12.0}, ScanCase{"+ 1", 0, 0},
        ScanCase{"0.1", 3, 0.1}, ScanCase{"007.25", 6, 7.25},
        ScanCase{"-7.500000000000000e-01\n", 22, -0.75}, ScanCase{"1e400", 5, inf},
        ScanCase{"-1e400", 6, -inf}, ScanCase{"1e-400", 6, 0.0}, ScanCase{"-1e-400", 7, -0.0},
        ScanCase{"1.7976931348623157e308", 22, DBL_MAX},
        ScanCase{"4.9406564584124654e-324", 23, std::numeric_limits<double>::denorm_min()},
        // Either side of half the smallest subnormal: rounds up to it or down to 0.
        ScanCase{"2.4703282292062328e-324", 23, std::numeric_limits<double>::denorm_min()},
        ScanCase{"2.4703282292062327e-324", 23, 0.0},
        ScanCase{"2.2250738585072011e-308", 23, 2.2250738585072011e-308},
        ScanCase{"1e99999999999999999999999", 25, inf},
        ScanCase{"1e-99999999999999999999999", 26, 0.0},
        ScanCase{"0e99999999999999999999999", 25, 0.0}));

TEST(ScanDecimalBounds, StopsAtTheGivenLength) {
    // Length 3 sees "123" and length 6 sees "12345e", where the exponent has lost its digit, so
    // only five characters count.
    const char text[] = "12345e2";
    double v = sentinel;
    EXPECT_EQ(scan_decimal(text, 3, &v), 3u);
    EXPECT_EQ(v, 123.0);
    EXPECT_EQ(scan_decimal(text, 6, &v), 5u) << "an exponent cut short is no exponent";
    EXPECT_EQ(v, 12345.0);
    v = sentinel;
    EXPECT_EQ(scan_decimal(text, 0, &v), 0u);
    EXPECT_EQ(v, sentinel);
}

TEST(ScanDecimalBounds, EmbeddedNulEndsTheNumber) {
    // The literal is split because "\034" would be read as one octal escape. The explicit length 5
    // keeps the two digits after the zero byte in the string, where they must not be reached.
    const std::string text("12\0"
                           "34",
                           5);
    double v = sentinel;
    EXPECT_EQ(scan_decimal(text.data(), text.size(), &v), 2u);
    EXPECT_EQ(v, 12.0);
}

// The exact halfway point between 1 and its successor rounds to even (1); any non-zero digit
// however far behind it must round up. A converter that drops long tails gets this wrong.
TEST(ScanDecimalLong, FarTailDecidesAHalfwayCase) {
    // Doubles just above 1 are 2^-52 apart, and this text is 1 + 2^-53 written out in full.
    const std::string half = "1.00000000000000011102230246251565404236316680908203125";
    double v = 0;
    ASSERT_EQ(scan_decimal(half.data(), half.size(), &v), half.size());
    EXPECT_EQ(v, 1.0);

    const std::string above = half + std::string(3000, '0') + "1";
    ASSERT_EQ(scan_decimal(above.data(), above.size(), &v), above.size());
    EXPECT_EQ(v, std::nextafter(1.0, 2.0));

    // The last digit of the halfway text drops from 5 to 4 and 3000 nines follow. This comes as
    // close to the halfway point as the length allows but stays below it, so the result must be 1.
    const std::string below =
        "1.00000000000000011102230246251565404236316680908203124" + std::string(3000, '9');
    ASSERT_EQ(scan_decimal(below.data(), below.size(), &v), below.size());
    EXPECT_EQ(v, 1.0);
}

TEST(ScanDecimalLong, LongIntegerAndFractionPartsKeepTheirScale) {
    // The digits alone stand for 10^2000, far beyond a double; only together with the exponent do
    // they give 1. A scanner that converted the digits first would end with infinity.
    const std::string big = std::string("1").append(2000, '0').append("e-2000");
    double v = 0;
    ASSERT_EQ(scan_decimal(big.data(), big.size(), &v), big.size());
    EXPECT_EQ(v, 1.0);

    // The digits are worth 25 * 10^-2002, and the exponent 2001 brings them to 25 * 10^-1 = 2.5.
    const std::string small = std::string("0.").append(2000, '0').append("25e2001");
    ASSERT_EQ(scan_decimal(small.data(), small.size(), &v), small.size());
    EXPECT_EQ(v, 2.5);

    const std::string spaces = std::string(10000, ' ') + "-5";
    ASSERT_EQ(scan_decimal(spaces.data(), spaces.size(), &v), spaces.size());
    EXPECT_EQ(v, -5.0);
}

// The value's own exponent decides, not the one written: digits far from the point bring a
// written exponent beyond any double's range back into it, and the other way round.
TEST(ScanDecimalLong, ExponentIsTakenWithThePositionOfTheDigits) {
    const std::string zeros(2000000, '0');
    // With two million zeros, "1" and e-1999999 give 10^1 = 10, while e-1899999 leaves 10^100001
    // and so infinity. In "0.", zeros and "1" the digit is worth 10^-2000001, so e1000000 still
    // leaves it far below the smallest double.
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"1" + zeros + "e-2000000", 1.0},    {"0." + zeros + "25e2000001", 2.5},
        {"-0." + zeros + "1e2000000", -0.1}, {"0." + zeros + "1e1000000", 0.0},
        {"1" + zeros + "e-1999999", 10.0},   {"1" + zeros + "e-1899999", HUGE_VAL},
        {"1e-99999999999999999999999", 0.0}, {"0.1e99999999999999999999999", HUGE_VAL},
    };
    for (const auto &c : cases) {
        double v = 0;
        ASSERT_EQ(scan_decimal(c.text.data(), c.text.size(), &v), c.text.size());
        // Only the first 12 characters go into the message, since most of these texts are two
        // million long.
        EXPECT_EQ(v, c.value) << c.text.substr(0, 12) << "… (" << c.text.size() << " characters)";
    }
}

TEST(ScanDecimalLong, RandomLongDigitStringsMatchStrtod) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 300; ++i) {
        std::string text = (rng() & 1) ? "-" : "";
        // There is at least one digit after the point but perhaps none before it, so texts such as
        // ".37e5" occur too and are still valid numbers.
        const std::size_t int_digits = rng() % 900, frac_digits = rng() % 900 + 1;
        for (std::size_t d = 0; d < int_digits; ++d)
            text += static_cast<char>('0' + rng() % 10);
        text += '.';
        for (std::size_t d = 0; d < frac_digits; ++d)
            text += static_cast<char>('0' + rng() % 10);
        text += 'e';
        // Taking int_digits off cancels the scale of the integer part. The values then spread over
        // roughly 10^-700 to 10^700, which covers underflow, the whole range of doubles and
        // overflow.
        text += std::to_string(static_cast<int>(rng() % 1400) - 700 - static_cast<int>(int_digits));
        double v = 0;
        ASSERT_EQ(scan_decimal(text.data(), text.size(), &v), text.size());
        // Comparing bits also tells -0.0 from 0.0, which occurs here when a negative text
        // underflows.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v),
                  std::bit_cast<std::uint64_t>(reference_strtod(text)))
            << text;
    }
}

TEST(ScanDecimalRandom, ShortestRoundTripTextsGiveTheSameDouble) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        const double d = std::bit_cast<double>(rng());
        // Random bits can form an infinity or a NaN, whose texts scan_decimal refuses.
        if (!std::isfinite(d)) continue;
        char text[40];
        // Seventeen significant digits are enough to tell any two doubles apart, so a correctly
        // rounding scan must return exactly the bits that were printed.
        std::snprintf(text, sizeof text, "%.17g", d);
        double v = 0;
        const std::string s(text);
        ASSERT_EQ(scan_decimal(s.data(), s.size(), &v), s.size()) << s;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(d)) << s;
    }
}

struct IntCase {
    std::string text;
    std::size_t consumed;
    long value;
};

void PrintTo(const IntCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class ScanInteger : public testing::TestWithParam<IntCase> {};

TEST_P(ScanInteger, TakesSignAndDigits) {
    const IntCase &c = GetParam();
    long v = 4242;
    EXPECT_EQ(scan_integer(c.text.data(), c.text.size(), &v), c.consumed);
    // 4242 plays the part of the sentinel here: it must survive a refused text, and no case has it
    // as its result.
    EXPECT_EQ(v, c.consumed ? c.value : 4242);
}

// Values outside 32 bits stop at the nearest limit even where long is wider, so 2147483648 gives
// INT32_MAX. The digits are still all taken, which lets a caller go on behind the number.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ScanInteger,
    testing::Values(IntCase{"  -12x", 5, -12}, IntCase{"+7", 2, 7}, IntCase{"007", 3, 7},
                    IntCase{"1.9", 1, 1}, IntCase{"\r\n 50", 5, 50}, IntCase{"", 0, 0},
                    IntCase{"  ", 0, 0}, IntCase{"+", 0, 0}, IntCase{"-x", 0, 0},
                    IntCase{"+ 1", 0, 0}, IntCase{"x1", 0, 0}, IntCase{"65535", 5, 65535},
                    IntCase{"2147483647", 10, INT32_MAX}, IntCase{"2147483648", 10, INT32_MAX},
                    IntCase{"-2147483648", 11, INT32_MIN}, IntCase{"-2147483649", 11, INT32_MIN},
                    IntCase{"99999999999999999999999", 23, INT32_MAX},
                    IntCase{"-99999999999999999999999", 24, INT32_MIN}));

TEST(ScanIntegerBounds, StopsAtTheGivenLength) {
    long v = 0;
    EXPECT_EQ(scan_integer("12345", 2, &v), 2u);
    EXPECT_EQ(v, 12);
    // 5000 nines would wrap round many times in plain integer arithmetic; the result has to stay
    // at the limit however many digits follow.
    const std::string many(5000, '9');
    EXPECT_EQ(scan_integer(many.data(), many.size(), &v), many.size());
    EXPECT_EQ(v, INT32_MAX);
}

TEST(FormatE15, MatchesPrintfForSelectedValues) {
    // 1e-99 and -1e-100 lie on either side of the step from two to three exponent digits. The
    // double for 1.0000000000000005 is about 1.00000000000000044 and rounds down to
    // 1.000000000000000, while that for 1.0000000000000015 is about 1.00000000000000155 and rounds
    // up to 1.000000000000002.
    const double values[] = {0.0,
                             -0.0,
                             -0.75,
                             4.0,
                             1.0,
                             -1.0,
                             0.1,
                             9.9999999999999995e-1,
                             9.9999999999999999e99,
                             1e100,
                             -1e-100,
                             1e-99,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             1.0000000000000005,
                             1.0000000000000015,
                             2.5e-308,
                             123456789012345678.0};
    for (double v : values)
        EXPECT_EQ(e15(v), printf_e15(v)) << v;
    EXPECT_EQ(e15(-0.0), "-0.000000000000000e+00");
    EXPECT_EQ(e15(1e-100), "+1.000000000000000e-100");
}

TEST(FormatE15, MatchesPrintfForRandomDoubles) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> plain(-10.0, 10.0);
    for (int i = 0; i < 200000; ++i) {
        // Half random bit patterns (every exponent, subnormals), half ordinary magnitudes.
        const double v = (i & 1) ? std::bit_cast<double>(rng()) : plain(rng);
        if (!std::isfinite(v)) continue;
        // The message gives the bit pattern, from which the failing double can be rebuilt exactly.
        ASSERT_EQ(e15(v), printf_e15(v)) << std::bit_cast<std::uint64_t>(v);
    }
}

TEST(FormatE15, NonFiniteValuesAsPrintfWritesThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {inf, -inf, nan, -nan})
        EXPECT_EQ(e15(v), printf_e15(v));
    // Four characters are padded on the left to the width of 21, hence 17 spaces.
    EXPECT_EQ(e15(-inf), "                 -inf");
}

TEST(FormatE15, SmallBufferIsCutAndTerminated) {
    char buf[10];
    // The result is the length of the whole text, 22, as with snprintf, although only nine
    // characters and the terminator fit. A caller can detect a cut by comparing it with the buffer
    // size.
    EXPECT_EQ(format_e15(buf, sizeof buf, -0.75), 22);
    EXPECT_EQ(std::string(buf), "-7.500000");
    char one[1] = {'x'};
    // A buffer of one byte has room for the terminator alone; the count is 23 because of the
    // three-digit exponent.
    EXPECT_EQ(format_e15(one, 1, 1e-100), 23);
    EXPECT_EQ(one[0], '\0');
}

TEST(FormatInt, MatchesPrintf) {
    const long values[] = {0,
                           1,
                           -1,
                           50,
                           400,
                           65535,
                           -32768,
                           32767,
                           99999,
                           -9999,
                           123456,
                           INT32_MIN,
                           INT32_MAX,
                           std::numeric_limits<long>::min(),
                           std::numeric_limits<long>::max()};
    for (long v : values)
        for (int width : {0, 1, 5, 12}) {
            char expected[64], got[64];
            // The star takes the width from the arguments. It is a minimum only: 123456 at width 5
            // keeps its six digits.
            std::snprintf(expected, sizeof expected, "%*ld", width, v);
            EXPECT_EQ(format_int(got, sizeof got, v, width),
                      static_cast<int>(std::string(expected).size()));
            EXPECT_EQ(std::string(got), expected) << v << " width " << width;
        }
}

TEST(FormatInt, SmallBufferIsCutAndTerminated) {
    char buf[4];
    // The padded text is "   -1". Three of its characters fit before the terminator, and those are
    // all padding.
    EXPECT_EQ(format_int(buf, sizeof buf, -1, 5), 5);
    EXPECT_EQ(std::string(buf), "   ");
}

// Restores the process locale whatever the test does.
class ProcessLocale {
  public:
    // A null locale name only asks for the current setting. The answer is copied into a string
    // because later setlocale calls may overwrite the C library's buffer.
    ProcessLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

  private:
    std::string saved_;
};

TEST(NumbersAsText, UnaffectedByACommaDecimalLocale) {
    // The destructor also runs when the test is skipped or an ASSERT returns early, so no later
    // test sees a foreign locale.
    ProcessLocale guard;
    const char *candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "nl_NL.UTF-8",
                                "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"};
    const char *chosen = nullptr;
    for (const char *name : candidates)
        if (std::setlocale(LC_ALL, name) && std::string(localeconv()->decimal_point) == ",") {
            chosen = name;
            break;
        }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";

    char shown[16];
    // Shows that printf itself now writes a comma; otherwise the checks below would pass without
    // proving anything.
    std::snprintf(shown, sizeof shown, "%.1f", 1.5);
    ASSERT_EQ(std::string(shown), "1,5") << "the locale " << chosen << " is not in effect";

    EXPECT_EQ(e15(4.0), "+4.000000000000000e+00");
    EXPECT_EQ(e15(-0.75), "-7.500000000000000e-01");
    char digits[16];
    // Seven digits exceed the width of 5 and must appear whole, with no grouping marks from the
    // locale.
    format_int(digits, sizeof digits, 1234567, 5);
    EXPECT_EQ(std::string(digits), "1234567");

    double v = 0;
    const std::string four = "+4.000000000000000e+00";
    EXPECT_EQ(scan_decimal(four.data(), four.size(), &v), four.size());
    EXPECT_EQ(v, 4.0);
    // The comma ends the number even where the locale takes it for the decimal point, so only "1"
    // is read.
    EXPECT_EQ(scan_decimal("1,5", 3, &v), 1u);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(scan_decimal("0.1", 3, &v), 3u);
    EXPECT_EQ(v, 0.1);
}

} // namespace
