// Rows of a Julia set whose constant has an attracting fixed point α, for the interior run:
// c = 0.055 + 0.0779i (α about 0.050 + 0.087i, the disk around it that never escapes about
// 0.8 across), width 3 around 0, limit 300, every third row of 320 × 240. Most lie well off
// α's own, where the disk meets fewer pixels than on it and a loose bound on |z - α| lets
// escaping ones in.
#pragma once

#include <vector>

#include "engine/view.h"
#include "engine/zq11sub.h"

inline std::vector<ZqRowInput> julia_disk_rows() {
    constexpr int W = 320, H = 240;
    const ZqPass pass = zq_pass(ZqDrawing{0.0, 0.0, 3.0, 0.055, 0.0779, 1, W, H, 300, 0});
    const ZqView &view = pass.view;
    ZqRowInput in = pass.row;
    std::vector<ZqRowInput> rows;
    for (int cj = H; cj >= 1; cj -= 3) {
        zq_set_row(in, view.h, H, cj, 0.0);
        rows.push_back(in);
    }
    return rows;
}
