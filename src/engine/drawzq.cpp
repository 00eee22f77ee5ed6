// DrawZQ: the row kernel fed from the program-wide variables.
#include "core/zq11.h"
#include "engine/zq11sub.h"

// The fixed-point fields are copied, not derived from the doubles, so both sets must already
// describe the same row when this is called.
void DrawZQ() {
    ZqRowInput in{};
    in.zq_flag = zq_flag;
    in.comp_x = static_cast<std::uint16_t>(comp_x);
    in.max_count = max_count;
    in.color_flag = static_cast<std::uint16_t>(color_flag);
    in.isx = isx;
    in.ixx = ixx;
    in.iy = iy;
    in.ia = ia;
    in.ib = ib;
    in.sx = sx;
    in.xx = xx;
    in.y = y;
    in.ca = ca;
    in.cb = cb;
    zq_row(in, ndp_flag != 0, lpbits);
}
