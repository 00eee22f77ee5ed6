// The rows of the pass computed ahead by worker threads: the pure kernel on the input the
// window thread would have used for each row, so DrawZQ hands the program the very records
// of the one-thread computation. The window thread then only shows rows and answers messages.
#include <bit>
#include <exception>
#include <memory>
#include <thread>

#include "drawing/drawzq.h"
#include "engine/view.h"
#include "workers/rows_ahead.h"

namespace {

// Records ahead of the row shown, over all workers: an 8192-pixel row is 32 KiB.
constexpr std::size_t AHEAD_BYTES = 4u << 20;

// What the workers compute: rows first, first - 1, ... of this input.
struct Job {
    ZqRowInput in; // y and iy are each row's own
    double h, cy;
    int comp_y;
    bool ndp;
    int first, next; // the job's first row and the next one to take
};

std::unique_ptr<RowsAhead> ahead;
Job job;
bool job_on;

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Everything but y and iy, which follow from the rest and the row.
bool same_rows(const Job &a, const Job &b) {
    const ZqRowInput &p = a.in, &q = b.in;
    return p.zq_flag == q.zq_flag && p.comp_x == q.comp_x && p.max_count == q.max_count &&
           p.color_flag == q.color_flag && p.isx == q.isx && p.ixx == q.ixx && p.ia == q.ia &&
           p.ib == q.ib && same(p.sx, q.sx) && same(p.xx, q.xx) && same(p.ca, q.ca) &&
           same(p.cb, q.cb) && same(a.h, b.h) && same(a.cy, b.cy) && a.comp_y == b.comp_y &&
           a.ndp == b.ndp;
}

unsigned workers_wanted() {
    if (threads > 0) return threads == 1 ? 0 : static_cast<unsigned>(threads);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? cores : 0;
}

// The workers on row cj onwards of the drawing as the variables describe it now, unless they
// are on it already: whatever changed behind the pass's back (the path, say) gives the rows
// the one-thread computation would give from here. False with one thread.
bool follow() {
    const unsigned n = workers_wanted();
    if (n == 0) {
        ahead.reset();
        return false;
    }
    const Job now{zq_row_input(), h, cy, comp_y, ndp_flag != 0, cj, cj};
    if (ahead && ahead->threads() == n && job_on && job.next == cj && same_rows(job, now))
        return true;
    job_on = false;
    try {
        if (!ahead || ahead->threads() != n) {
            ahead.reset();
            ahead = std::make_unique<RowsAhead>(n, AHEAD_BYTES, [] { WakeMessage(); });
        }
        ahead->start(
            [j = now](unsigned k, std::uint32_t *rec) {
                ZqRowInput in = j.in;
                zq_set_row(in, j.h, j.comp_y, j.first - static_cast<int>(k), j.cy);
                zq_row(in, j.ndp, rec);
            },
            static_cast<unsigned>(cj), zq_row_length(now.in.comp_x));
    } catch (const std::exception &) {
        // No threads or no memory for the rows ahead: the idle step computes them, as with
        // one thread.
        ahead.reset();
        threads = 1;
        return false;
    }
    job = now;
    job_on = true;
    return true;
}

} // namespace

BOOL zq_ready() {
    return !follow() || ahead->ready();
}

BOOL zq_take(DWORD *rec) {
    if (!follow()) return FALSE;
    ahead->take(rec);
    --job.next;
    return TRUE;
}

void zq_cancel() {
    if (ahead) ahead->cancel();
    job_on = false;
}

void zq_stop() {
    ahead.reset();
    job_on = false;
}
