// Which fixed-point form runs, and the row entry over both paths.
#include <atomic>

#include "engine/zq11sub.h"

namespace {

ZqFixedForm fastest_form() {
    return zq_cpu_has_avx2() ? ZqFixedForm::Avx2 : ZqFixedForm::Scalar;
}

// Rows may be computed on several threads while the form is read.
std::atomic<ZqFixedForm> &form_in_use() {
    static std::atomic<ZqFixedForm> form{fastest_form()};
    return form;
}

} // namespace

void zq_select_fixed_form(ZqFixedForm form) {
    if (form == ZqFixedForm::Avx2 && !zq_cpu_has_avx2()) form = ZqFixedForm::Scalar;
    form_in_use().store(form, std::memory_order_relaxed);
}

ZqFixedForm zq_fixed_form() {
    return form_in_use().load(std::memory_order_relaxed);
}

void zq_row(const ZqRowInput &in, bool ndp, std::uint32_t *rec) {
    if (ndp)
        zq_row_ndp_fast(in, rec);
    else if (zq_fixed_form() == ZqFixedForm::Avx2)
        zq_row_fixed_avx2(in, rec);
    else
        zq_row_fixed_scalar(in, rec);
}
