/*
 * Checks how a drawing's centre, width and pixel size become column and row coordinates, and how
 * these are copied into the row input as doubles and as fixed-point numbers. Two small oracles
 * restate the height and row formulas, and many comparisons ask for identical bits, because a
 * changed order of roundings is just what they must catch. The functions are called directly with
 * plain values, so the tests need no window and share no state.
 */
#include "engine/view.h"

#include <gtest/gtest.h>

#include "engine/fixed.h"

namespace {

// The mapping written out in its own order: every product and quotient rounded to a double
// in turn. The sizes below are chosen where another order gives different bits.
double oracle_h(double w, int comp_x, int comp_y) {
    double span = static_cast<double>(comp_y) * w;
    return span / static_cast<double>(comp_x);
}

// cj counts down from comp_y to 1, and the integer halving decides which row is the centre: for 7
// rows the factor runs from 7 - 3 = 4 down to 1 - 3 = -2.
double oracle_y(double h, int comp_y, int cj, double cy) {
    double step = h / static_cast<double>(comp_y);
    double dy = step * static_cast<double>(cj - comp_y / 2);
    return dy + cy;
}

TEST(View, StartUpViewOn400Columns) {
    ZqView v = zq_view(-0.75, 4.0, 400, 300);
    EXPECT_EQ(v.sx, -2.75);
    EXPECT_EQ(v.xx, 0.01);
    EXPECT_EQ(v.h, 3.0);
    ZqRowInput in = zq_pass(ZqDrawing{-0.75, 0.0, 4.0, 0.0, 0.0, 0, 400, 300, 50, 256}).row;
    EXPECT_EQ(in.ixx, 1342177); // 0.01 · 2^27 = 1342177.28, truncated
    EXPECT_EQ(in.isx, -369098752);
}

TEST(View, HeightMultipliesBeforeDividing) {
    struct Case {
        double w;
        int comp_x, comp_y;
    };
    const Case cases[] = {{0.1, 3, 7}, {0.1, 3, 17}, {0.1, 7, 300}, {0.1, 7, 480}, {0.1, 11, 300}};
    for (const Case &c : cases) {
        ZqView v = zq_view(0.0, c.w, c.comp_x, c.comp_y);
        EXPECT_EQ(v.h, oracle_h(c.w, c.comp_x, c.comp_y)) << c.comp_x << "x" << c.comp_y;
        EXPECT_EQ(v.xx, c.w / c.comp_x);
    }
}

TEST(View, RowsRunFromBottomToTop) {
    const double h = 3.0, cy = 0.1;
    // The right side multiplies before it divides, so only closeness can be asked here: the top
    // row lies 3 · 150 / 300 = 1.5 above cy. The loop below asks for exact bits.
    EXPECT_DOUBLE_EQ(zq_row_y(h, 300, 300, cy), cy + h * 150 / 300);
    EXPECT_DOUBLE_EQ(zq_row_y(h, 300, 1, cy), cy - h * 149 / 300);
    EXPECT_EQ(zq_row_y(h, 300, 150, cy), cy) << "row comp_y div 2 lies on the centre";
    for (int cj = 300; cj >= 1; --cj)
        ASSERT_EQ(zq_row_y(h, 300, cj, cy), oracle_y(h, 300, cj, cy)) << "cj " << cj;
}

TEST(View, RowOrderOfOperationsOnOddSizes) {
    const double h = oracle_h(0.1, 7, 300);
    for (int comp_y : {7, 11, 300, 301})
        for (double cy : {0.1, 0.3, -0.7})
            for (int cj = comp_y; cj >= 1; --cj)
                ASSERT_EQ(zq_row_y(h, comp_y, cj, cy), oracle_y(h, comp_y, cj, cy))
                    << comp_y << " " << cy << " " << cj;
}

TEST(View, SingleRowLiesAtCentrePlusHeight) {
    // With one row, comp_y / 2 is 0, so cj = 1 keeps the factor 1 and the row lies a whole height,
    // 1 · 2.0 / 5 = 0.4, above cy.
    ZqView v = zq_view(0.25, 2.0, 5, 1);
    EXPECT_EQ(v.h, 0.4);
    EXPECT_EQ(zq_row_y(v.h, 1, 1, -0.5), -0.5 + 0.4);
}

TEST(View, LargestPictureStaysWithinSixteenBits) {
    // cj - comp_y div 2 from -16382 to 16384: no wrap at the edges.
    const double h = 1.0;
    EXPECT_EQ(zq_row_y(h, 32767, 1, 0.0), oracle_y(h, 32767, 1, 0.0));
    // -16382 / 32767 is about -0.49995 and 16384 / 32767 about 0.50002; a wrapped difference would
    // land on the wrong side.
    EXPECT_LT(zq_row_y(h, 32767, 1, 0.0), -0.49);
    EXPECT_GT(zq_row_y(h, 32767, 32767, 0.0), 0.49);
}

TEST(View, PassCarriesEveryField) {
    const ZqView v = zq_view(0.5, 1.0, 640, 480);
    const ZqPass pass = zq_pass(ZqDrawing{0.5, 0.3, 1.0, -0.75, 0.1, 1, 640, 480, 65535, 16});
    EXPECT_EQ(pass.view.sx, v.sx);
    EXPECT_EQ(pass.view.h, v.h);
    EXPECT_EQ(pass.view.xx, v.xx);
    const ZqRowInput &in = pass.row;
    EXPECT_EQ(in.zq_flag, 1);
    EXPECT_EQ(in.comp_x, 640);
    EXPECT_EQ(in.max_count, 65535);
    EXPECT_EQ(in.color_flag, 16);
    EXPECT_EQ(in.sx, v.sx);
    EXPECT_EQ(in.xx, v.xx);
    EXPECT_EQ(in.ca, -0.75);
    EXPECT_EQ(in.cb, 0.1);
    EXPECT_EQ(in.isx, to_fixed(v.sx));
    EXPECT_EQ(in.ixx, to_fixed(v.xx));
    // -0.75 · 2^27, which a double holds exactly, so the literal needs no rounding rule.
    EXPECT_EQ(in.ia, -100663296);
    EXPECT_EQ(in.ib, to_fixed(0.1));
}

TEST(View, SetRowKeepsFixedCopyOfStoredY) {
    ZqRowInput in = zq_pass(ZqDrawing{0.0, 0.0, 4.0, 0.0, 0.0, 0, 4, 4, 50, 256}).row;
    zq_set_row(in, 4.0, 4, 1, 0.25); // (4/4)·(1 - 2) + 0.25
    EXPECT_EQ(in.y, -0.75);
    EXPECT_EQ(in.iy, -100663296);
    // Just below 0 truncates toward zero, not to -1.
    zq_set_row(in, 0.0, 1, 1, -1e-12);
    EXPECT_EQ(in.y, -1e-12);
    EXPECT_EQ(in.iy, 0);
    // About 0.01 · (10 - 150) + 0.1 = -1.3; iy must be the conversion of the y just stored.
    zq_set_row(in, 3.0, 300, 10, 0.1);
    EXPECT_EQ(in.y, oracle_y(3.0, 300, 10, 0.1));
    EXPECT_EQ(in.iy, to_fixed(in.y));
}

} // namespace
