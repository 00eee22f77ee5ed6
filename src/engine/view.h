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

// A drawing's values: all its rows are computed from, but the arithmetic path.
struct ZqDrawing {
    double cx, cy, w;        // centre and width of the view
    double ca, cb;           // Julia constant
    int zq_flag;             // 1 = Julia, any other value Mandelbrot
    int comp_x, comp_y;      // size in pixels
    std::uint16_t max_count; // iteration limit
    int color_flag;          // 16 or 256; 0 keeps the raw counts
};

// The kernel input of a drawing's pass: its view, and what every row shares (zq_set_row sets
// the row's own y and iy).
struct ZqPass {
    ZqView view;
    ZqRowInput row;
};
ZqPass zq_pass(const ZqDrawing &d);

// Sets y and iy of row cj.
void zq_set_row(ZqRowInput &in, double h, int comp_y, int cj, double cy);
