// DrawZQ: one row of the pass through the kernel, its input made from the program-wide
// variables by the same pure steps the renderer uses.
#include "core/zq11.h"
#include "engine/view.h"
#include "engine/zq11sub.h"

void DrawZQ() {
    ZqRowInput in =
        zq_pass_input(ZqView{sx, h, xx}, ca, cb, zq_flag, comp_x, max_count, color_flag);
    zq_set_row(in, h, comp_y, cj, cy);
    y = in.y;
    iy = in.iy;
    zq_row(in, ndp_flag != 0, lpbits);
}
