// View mapping of a drawing pass: pixel columns and rows to the complex plane.
#pragma once

#include <cstdint>

#include "engine/zq11sub.h"

struct ZqView {
    double sx; // real part of the left edge
    double h;  // height of the view
    double xx; // width of one pixel
};

// sx = cx - w/2, h = (comp_y·w)/comp_x, xx = w/comp_x; each stored as a double.
ZqView zq_view(double cx, double w, int comp_x, int comp_y);

// Imaginary part of row cj (comp_y >= cj >= 1): (h/comp_y)·(cj - comp_y div 2) + cy.
double zq_row_y(double h, int comp_y, int cj, double cy);

// The kernel input of a pass (everything but the row's y and iy).
ZqRowInput zq_pass_input(const ZqView &view, double ca, double cb, int zq_flag, int comp_x,
                         std::uint16_t max_count, int color_flag);

// Sets y and iy of row cj.
void zq_set_row(ZqRowInput &in, double h, int comp_y, int cj, double cy);
