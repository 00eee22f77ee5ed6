// Coprocessor path of the row kernel: escape-time counts in the 80-bit extended format.
#include "engine/zq11sub.h"
#include "engine/zq11sub_x87.h"

#include <algorithm>
#include <cfenv>

namespace {

#if defined(__x86_64__)
// The coprocessor's initial state: all exceptions masked, 64-bit significand, round to nearest.
constexpr std::uint16_t NDP_INITIAL_CW = 0x037F;

// Long double arithmetic follows the x87 control word, so the row runs under the initial word
// whatever the caller set, and the caller's word comes back on return. The memory clobbers keep
// the row's loads and stores, and so its arithmetic, between the two.
class NdpReset {
  public:
    NdpReset() {
        asm volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        asm volatile("fldcw %0" : : "m"(NDP_INITIAL_CW) : "memory");
    }
    ~NdpReset() { asm volatile("fldcw %0" : : "m"(saved_) : "memory"); }
    NdpReset(const NdpReset &) = delete;
    NdpReset &operator=(const NdpReset &) = delete;

  private:
    std::uint16_t saved_;
};
#else
// Elsewhere long double is the closest type to the extended format there is, and only its
// rounding mode is set: to nearest, for the row, and the caller's mode comes back on return.
class NdpReset {
  public:
    NdpReset() : saved_(std::fegetround()) { std::fesetround(FE_TONEAREST); }
    ~NdpReset() { std::fesetround(saved_); }
    NdpReset(const NdpReset &) = delete;
    NdpReset &operator=(const NdpReset &) = delete;

  private:
    int saved_;
};
#endif

// Tests a pixel may get: the counter runs while it is at most max_count, and the first test
// always happens.
std::uint32_t test_limit(std::uint16_t max_count) {
    return std::max<std::uint32_t>(max_count, 1);
}

// The count of one pixel from z = u + iv under z -> z^2 + (cx + i cy): the number of the test
// at which |z|^2 first reached 4, or 0. A NaN sum never reaches it.
std::uint32_t ndp_count(long double u, long double v, long double cx, long double cy,
                        std::uint32_t limit) {
    for (std::uint32_t c = 1; c <= limit; ++c) {
        const long double uu = u * u;
        const long double vv = v * v;
        const long double s = uu + vv;
        if (s >= 4.0L) return c;
        const long double uv = u * v;
        u = (uu - vv) + cx;
        v = (uv + uv) + cy;
    }
    return 0;
}

// The real parts of the row's pixels in order: Mandelbrot keeps the running sum extended,
// Julia stores it as a double after every pixel.
class RowStarts {
  public:
    explicit RowStarts(const ZqRowInput &in)
        : julia_(in.zq_flag == 1), x_(in.sx), X_(in.sx), xx_(in.xx) {}

    long double next() {
        if (julia_) {
            const double X = X_;
            X_ = static_cast<double>(static_cast<long double>(X_) + xx_);
            return X;
        }
        const long double x = x_;
        x_ += xx_;
        return x;
    }

  private:
    bool julia_;
    long double x_;
    double X_;
    double xx_;
};

} // namespace

void zq_row_ndp_plain(const ZqRowInput &in, std::uint32_t *rec) {
    const NdpReset reset;
    const unsigned n = zq_row_length(in.comp_x);
    const std::uint32_t limit = test_limit(in.max_count);
    const std::uint16_t mask = zq_index_mask(in.color_flag);
    const bool julia = in.zq_flag == 1;
    RowStarts starts(in);
    for (unsigned k = 0; k < n; ++k) {
        const long double x = starts.next();
        const std::uint32_t c =
            julia ? ndp_count(x, in.y, in.ca, in.cb, limit) : ndp_count(0.0L, 0.0L, x, in.y, limit);
        rec[k] = zq_count_record(c, mask);
    }
}

#if defined(__x86_64__)

namespace {

// Rounds of both lanes between two looks for a repeated state. A multiple of every short
// period, so a cycle of period 1 to 6, 10, 12, 15, 20, 30 or 60 is caught at the first look
// once the snapshot lies on it; longer ones wait for the window of looks to grow.
constexpr std::uint32_t CYCLE_LOOK = 60;

// Starts computed ahead of the lanes.
constexpr unsigned START_CHUNK = 64;

// The fast form: two lanes in x87 code, each taking the row's next start as soon as its pixel
// is done. With one pixel left the free lane shadows it, so the x87 code never runs a lane
// without a pixel.
class NdpPairRow {
  public:
    NdpPairRow(const ZqRowInput &in, std::uint32_t *rec)
        : rec_(rec), n_(zq_row_length(in.comp_x)), julia_(in.zq_flag == 1), starts_(in),
          inner_(zq_row_interior(in, true)) {
        std::fill(rec + inner_.from, rec + inner_.to, zq_record(0));
        r_.next = r_.end = chunk_;
        r_.v0 = julia_ ? in.y : 0.0;
        r_.cy = julia_ ? in.cb : in.y;
        r_.four = 4.0;
        r_.limit = test_limit(in.max_count);
        r_.mask = zq_index_mask(in.color_flag);
        r_.look = CYCLE_LOOK;
        r_.left = CYCLE_LOOK;
        // What does not vary along the row is written once: Mandelbrot z starts at 0, Julia c
        // is the constant.
        for (ZqX87Start &s : chunk_)
            s = julia_ ? ZqX87Start{in.ca, 0.0} : ZqX87Start{0.0L, 0.0};
    }

    void run() {
        refill(0);
        refill(1);
        while (active_[0]) {
            release(zq_x87_row(r_));
            for (int i = 0; i < 2; ++i)
                if (!active_[i]) refill(i);
        }
    }

  private:
    // Lane i's pixel is recorded; a lane shadowing it is done with it.
    void release(int i) {
        active_[i] = false;
        const int j = 1 - i;
        if (active_[j] && r_.lane[j].rec == r_.lane[i].rec) active_[j] = false;
    }

    // Gives lane i the row's next start or, when none is left, the other lane's pixel to shadow.
    void refill(int i) {
        const int j = 1 - i;
        if (r_.next == r_.end && filled_ < n_) fill_chunk();
        if (r_.next != r_.end) {
            const ZqX87Start *s = r_.next++;
            r_.lane[i] = {s->u0, r_.v0, 0.0L, 0.0L, &s->cx, r_.next_rec++, nullptr, 1, 0, 1};
            active_[i] = true;
        } else if (active_[j]) {
            r_.lane[i] = r_.lane[j];
            active_[i] = true;
        }
    }

    // The next starts of the row in order, passing over the interior run. The lanes' c moves
    // out of the chunk first.
    void fill_chunk() {
        for (int i = 0; i < 2; ++i)
            if (active_[i]) {
                parked_[i] = *r_.lane[i].cx;
                r_.lane[i].cx = &parked_[i];
            }
        // A local copy keeps the running sum in a register: the chunk's stores could alias it.
        RowStarts starts = starts_;
        if (filled_ == inner_.from)
            for (; filled_ < inner_.to; ++filled_)
                starts.next();
        const unsigned m =
            std::min(START_CHUNK, (filled_ < inner_.from ? inner_.from : n_) - filled_);
        // Julia starts are doubles, so u0 holds them exactly.
        for (unsigned k = 0; k < m; ++k)
            if (julia_)
                chunk_[k].u0 = static_cast<double>(starts.next());
            else
                chunk_[k].cx = starts.next();
        starts_ = starts;
        r_.next = chunk_;
        r_.end = chunk_ + m;
        r_.next_rec = rec_ + filled_;
        filled_ += m;
    }

    std::uint32_t *const rec_;
    const unsigned n_;
    const bool julia_;
    RowStarts starts_;
    const ZqSpan inner_;
    unsigned filled_ = 0;
    ZqX87Start chunk_[START_CHUNK];
    long double parked_[2];
    ZqX87Row r_ = {};
    bool active_[2] = {false, false};
};

} // namespace

void zq_row_ndp_fast(const ZqRowInput &in, std::uint32_t *rec) {
    const NdpReset reset;
    NdpPairRow(in, rec).run();
}

#else

// Without the x87 the plain loop is the fast form.
void zq_row_ndp_fast(const ZqRowInput &in, std::uint32_t *rec) {
    zq_row_ndp_plain(in, rec);
}

#endif
