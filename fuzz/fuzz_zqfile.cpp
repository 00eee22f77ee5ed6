// The parameter-file reader on any bytes, then the checks the Load command applies; a file
// that passes is written and read back to the same values, every record taking.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "codec/zqfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t len) {
    ZqParams p{0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 400, 300};
    const int taken = zq_read_records(data, len, p);
    if (taken < 0 || taken > static_cast<int>((len + ZQ_RECORD - 1) / ZQ_RECORD) ||
        taken > static_cast<int>(ZQ_RECORDS))
        __builtin_trap();
    if (len < ZQ_RECORD || taken == 0 || zq_check_params(p, 8192)) return 0;
    std::uint8_t file[ZQ_FILE_SIZE];
    zq_write_records(p, file);
    ZqParams q{1.0, 1.0, 1.0, 1.0, 1.0, 1, 1, 1, 1};
    if (zq_read_records(file, sizeof file, q) != static_cast<int>(ZQ_RECORDS)) __builtin_trap();
    // Sixteen significant digits bring a double back to within half a unit of the 16th
    // and one rounding of the read,
    // except next to the largest double, where the rounded text overflows.
    const double a[] = {p.ca, p.cb, p.cx, p.cy, p.w}, b[] = {q.ca, q.cb, q.cx, q.cy, q.w};
    for (int i = 0; i < 5; ++i) {
        if (!std::isfinite(b[i]) && std::fabs(a[i]) > 1.7976931348623e308) continue;
        if (!(std::fabs(a[i] - b[i]) <= std::fabs(a[i]) * 7e-16)) __builtin_trap();
    }
    if (p.max_count != q.max_count || p.zq_flag != q.zq_flag || p.comp_x != q.comp_x ||
        p.comp_y != q.comp_y)
        __builtin_trap();
    return 0;
}
