// DrawZQ: one row of the pass through the kernel, computed here on one thread or ahead by
// the workers, from the input zq_start built by the renderer's own steps.
#include "drawing/drawzq.h"

#include "engine/view.h"

ZqRowInput zq_row_input() {
    ZqRowInput in{};
    in.zq_flag = zq_flag;
    in.comp_x = static_cast<std::uint16_t>(comp_x);
    in.max_count = max_count;
    in.color_flag = static_cast<std::uint16_t>(color_flag);
    in.isx = isx;
    in.ixx = ixx;
    in.ia = ia;
    in.ib = ib;
    in.sx = sx;
    in.xx = xx;
    in.ca = ca;
    in.cb = cb;
    zq_set_row(in, h, comp_y, cj, cy);
    return in;
}

void DrawZQ() {
    ZqRowInput in = zq_row_input();
    y = in.y;
    iy = in.iy;
    // With workers the row was computed ahead: this thread never runs the kernel then.
    if (!zq_take(lpbits)) zq_row(in, ndp_flag != 0, lpbits);
}
