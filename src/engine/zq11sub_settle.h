// Inner pixels of slow rows whose orbit has settled: a test on the state that proves it can
// never escape, for the AVX2 form's long blocks.
#pragma once

#include "engine/zq11sub.h"

// Per pixel, in the order the lanes take them (the row without its interior run), and 8 more
// copies of the last: the attracting fixed point α (re, im), the coefficient a of the
// coordinate w = e + a·e² around it (re, im), and the squared bounds on |e| and |w| under which
// the state has settled, negative where the pixel has none. All as floats.
enum ZqSettleField {
    SETTLE_RE,
    SETTLE_IM,
    SETTLE_AR,
    SETTLE_AI,
    SETTLE_E2,
    SETTLE_W2,
    SETTLE_FIELDS
};

// The table of the row's count pixels (the row without inner), valid until the next call on the
// thread; nullptr where no pixel has a test. Only where zq_cpu_has_avx2().
const float *const *zq_settle_table(const ZqRowInput &in, ZqSpan inner, unsigned count);
