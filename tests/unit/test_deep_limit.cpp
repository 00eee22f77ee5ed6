// The deep path past the 16-bit limit and at a width of 1e-1000: every count of a small
// picture against direct iteration at full precision (DeepFrame::direct, the definition
// itself, which the guard tests check against their own iteration).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "deep/deep_decimal.h"
#include "deep/deep_view.h"
#include "deep/deep_zqd.h"

namespace {

struct Counts {
    std::vector<std::uint32_t> deep, direct;
};

// Both counts of every pixel, the direct ones on a few threads.
Counts counts_of(const DeepSpec &s) {
    const DeepFrame frame(deep_reference(s), s);
    Counts c;
    const std::size_t n = static_cast<std::size_t>(s.comp_x) * s.comp_y;
    c.deep.resize(n);
    c.direct.resize(n);
    for (int r = 0; r < s.comp_y; ++r)
        frame.row(s.comp_y - r, c.deep.data() + static_cast<std::size_t>(r) * s.comp_x);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = t; k < n; k += 4)
                c.direct[k] = frame.direct(static_cast<int>(k % s.comp_x),
                                           s.comp_y - static_cast<int>(k / s.comp_x));
        });
    for (std::thread &t : threads)
        t.join();
    return c;
}

// Just outside the cusp c = 1/4 on the real axis, where an orbit creeps through the gap for
// about π/√ε iterations: at ε ≈ 1e-9, a hundred thousand. The row above the axis lies inside
// the cardioid (whose cusp is thinner than a pixel there) and never escapes.
TEST(DeepLimit, CountsPast65535AreExact) {
    DeepSpec s{.re = "0.250000001", .im = "0", .width = "4e-10", .comp_x = 8, .comp_y = 2};
    // Above every count, then between them.
    for (const std::uint32_t limit : {120000u, 100000u}) {
        s.max_count = limit;
        const Counts c = counts_of(s);
        EXPECT_EQ(c.deep, c.direct) << limit;
        const std::vector<std::uint32_t> axis(c.direct.begin() + s.comp_x, c.direct.end());
        const std::set<std::uint32_t> seen(axis.begin(), axis.end());
        EXPECT_TRUE(std::all_of(c.direct.begin(), c.direct.begin() + s.comp_x,
                                [](std::uint32_t n) { return n == 0; }));
        if (limit == 120000u) {
            EXPECT_GT(*seen.begin(), 65535u);
            EXPECT_EQ(seen.size(), axis.size());
        } else {
            EXPECT_EQ(*seen.begin(), 0u); // past the limit
            EXPECT_GT(*seen.rbegin(), 65535u);
        }
    }
}

// A width of 1e-1000 by c = i, a Misiurewicz point with the boundary at every depth: the
// pixels take some 2660 iterations to leave, more near c = i itself.
TEST(DeepLimit, CountsAtAWidthOf1e1000AreExact) {
    DeepSpec s;
    s.re = "1.3e-1001";
    s.im = "1.";
    s.im.append(1000, '0');
    s.im += "27";
    s.width = "1e-1000";
    s.max_count = 6000;
    s.comp_x = 12;
    s.comp_y = 9;
    const Counts c = counts_of(s);
    EXPECT_EQ(c.deep, c.direct);
    EXPECT_GT(*std::min_element(c.direct.begin(), c.direct.end()), 2000u);
    EXPECT_GE(std::set<std::uint32_t>(c.direct.begin(), c.direct.end()).size(), 5u);
}

TEST(DeepLimit, LocationFilesTakeLimitsTo2147483647) {
    const std::string text = "re = 0\nim = 0\nwidth = 4\nlimit = 2147483647\nset = mandelbrot\n"
                             "a = 0\nb = 0\ncolors = 256\nsize = 4x3\n";
    DeepSpec s;
    int colors = 0;
    ASSERT_EQ(zqd_parse(text, 32767, s, colors), "");
    EXPECT_EQ(s.max_count, DEEP_MAX_LIMIT);
    EXPECT_EQ(zqd_format(s, colors), text);
}

} // namespace
