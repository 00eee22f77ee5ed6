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

ZqRowInput zq_pass_input(const ZqView &view, double ca, double cb, int zq_flag, int comp_x,
                         std::uint16_t max_count, int color_flag) {
    ZqRowInput in{};
    in.zq_flag = zq_flag;
    in.comp_x = static_cast<std::uint16_t>(comp_x);
    in.max_count = max_count;
    in.color_flag = static_cast<std::uint16_t>(color_flag);
    in.isx = to_fixed(view.sx);
    in.ixx = to_fixed(view.xx);
    in.ia = to_fixed(ca);
    in.ib = to_fixed(cb);
    in.sx = view.sx;
    in.xx = view.xx;
    in.ca = ca;
    in.cb = cb;
    return in;
}

void zq_set_row(ZqRowInput &in, double h, int comp_y, int cj, double cy) {
    in.y = zq_row_y(h, comp_y, cj, cy);
    in.iy = to_fixed(in.y);
}
