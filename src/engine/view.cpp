#include "engine/view.h"

#include "engine/fixed.h"

// Every intermediate is a named double so that no step is kept at a wider precision or
// reordered: the GUI, the renderer and saved drawings must agree to the last bit.

ZqView zq_view(double cx, double w, int comp_x, int comp_y) {
    ZqView v;
    v.sx = cx - w / 2.0;
    double span = comp_y * w;
    v.h = span / comp_x;
    v.xx = w / comp_x;
    return v;
}

double zq_row_y(double h, int comp_y, int cj, double cy) {
    double step = h / comp_y;
    std::int16_t offset = static_cast<std::int16_t>(cj - comp_y / 2);
    double dy = step * offset;
    return dy + cy;
}

ZqPass zq_pass(const ZqDrawing &d) {
    ZqPass p{zq_view(d.cx, d.w, d.comp_x, d.comp_y), {}};
    ZqRowInput &in = p.row;
    in.zq_flag = d.zq_flag;
    in.comp_x = static_cast<std::uint16_t>(d.comp_x);
    in.max_count = d.max_count;
    in.color_flag = static_cast<std::uint16_t>(d.color_flag);
    in.isx = to_fixed(p.view.sx);
    in.ixx = to_fixed(p.view.xx);
    in.ia = to_fixed(d.ca);
    in.ib = to_fixed(d.cb);
    in.sx = p.view.sx;
    in.xx = p.view.xx;
    in.ca = d.ca;
    in.cb = d.cb;
    return p;
}

void zq_set_row(ZqRowInput &in, double h, int comp_y, int cj, double cy) {
    in.y = zq_row_y(h, comp_y, cj, cy);
    in.iy = to_fixed(in.y);
}
