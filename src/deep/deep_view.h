// Deep views: the drawing with its centre, width and constant as exact decimals, computed to
// the counts of the extended path at any depth. One reference orbit in MPFR serves the whole
// picture; every pixel follows its difference from it in doubles with an exponent of its own,
// skips the stretches where that difference grows linearly, and starts again from the
// reference's beginning whenever its own orbit comes closer to 0 than to the reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "deep/deep_fe.h"
#include "deep/deep_mp.h"

// Highest limit of the deep path: its counts are 32-bit, and a limit stays a signed int.
constexpr std::uint32_t DEEP_MAX_LIMIT = 0x7FFFFFFF;

struct DeepSpec {
    std::string re = "-0.75", im = "0"; // centre
    std::string width = "4";
    std::string a = "0", b = "0"; // Julia constant
    int zq_flag = 0;              // 1 = Julia, else Mandelbrot
    std::uint32_t max_count = 50; // as the extended path compares it, to DEEP_MAX_LIMIT
    int comp_x = 1, comp_y = 1;
};

// A text naming what is wrong with the picture (a decimal that is not one, a width that is not
// above 0, a size below 1), or nullptr.
const char *deep_check(const DeepSpec &pic);

// The working precision in bits for a width at comp_x pixels: the pixel spacing's binary
// digits, the centre's two above the point, and 64 more.
long deep_precision(const std::string &width, int comp_x);

// One stretch of a reference orbit in doubles.
struct DeepOrbit {
    std::vector<double> zr, zi; // Z_0 .. Z_n
    unsigned n = 0;    // the last index a pixel may use: Z_n escaped, was the last the limit
                       // needs, or is the last where the orbit at 64 bits more agrees with it
                       // to far below the pixels' spacing there
    unsigned base = 0; // first index a step from which is linear in the difference (1 where
                       // Z_0 = 0, whose step is not)
    // Where the doubles repeat to the end, Z_(m + period) = Z_m for m >= cycle_from (an orbit
    // caught by an attracting cycle); period 0 where they do not.
    unsigned period = 0, cycle_from = 0;
};

// What all frames of a centre and constant share: the reference orbits. Valid for every
// frame of the same centre, constant, set and limit whose precision is at most the one asked
// for; prec is more where the pixels' orbits come closer together than they start (passing
// close to 0) and spread again, by the bits they came closer by.
struct DeepReference {
    DeepReference(const DeepSpec &pic, long prec);
    // With orbits computed before (and kept): those the constructor above gives for pic and
    // asked, at the precision prec it raised to.
    DeepReference(const DeepSpec &pic, long asked, long prec, DeepOrbit main, DeepOrbit crit);

    long asked; // the precision asked for
    long prec;  // the precision computed at: asked, or more near 0
    int zq_flag;
    unsigned tests; // tests a pixel may get: max_count, at least 1
    Mp re, im, a, b;
    DeepOrbit main;  // Mandelbrot: the centre's orbit from 0; Julia: the orbit of the centre
    DeepOrbit crit;  // Julia: the orbit of 0, the one a rebased pixel follows
    std::string key; // centre, constant, set and limit
};

// Iterations a frame actually computed, skipped by linear steps, the linear steps and the
// rebases taken, and pixels the guard computed again at full precision.
struct DeepStats {
    std::atomic<std::uint64_t> computed{0}, skipped{0}, steps{0}, rebases{0}, guarded{0};
};

// n linear steps at once: δz' = a·δz + b·δc.
struct DeepStep {
    Fe a, b;
};

// Linear steps of one orbit for one frame: entry j·levels + k is the step of 2^k iterations
// from index base + j, and jump[j] the step of jump_at[j].len to the next index where the
// reference is close to 0 (or to the end). A step holds, giving what single steps give, while
// 2·s + b ≤ its limit for a pixel's δz = u·2^s with |u|² < 2^b: the limit is log2 of the
// square of the step's radius rounded down, INT32_MIN where the step would pass the orbit's
// end. Limits never grow with the level, so the steps that hold from an index are its first
// levels; those of one index share a cache line.
struct DeepTable {
    // Steps of up to 2^15. A longer orbit (a limit past 65535) crosses a long stretch by
    // several of them, or by its jump, whose length has no bound.
    static constexpr unsigned LEVELS = 16;
    struct alignas(64) Limits {
        std::int32_t level[LEVELS];
    };
    unsigned base = 0, count = 0, levels = 0;
    std::vector<Limits> limit;
    std::int32_t top = INT32_MIN; // the highest limit: above it no step holds anywhere
    std::vector<DeepStep> step;
    // The jump's limit and length, and the first level whose steps are at least as long.
    struct Jump {
        std::int32_t limit;
        unsigned len, level;
    };
    std::vector<Jump> jump_at;
    std::vector<DeepStep> jump;
};

// One picture of a reference: its width and size, with the linear-step tables.
class DeepFrame {
  public:
    DeepFrame(std::shared_ptr<const DeepReference> ref, const DeepSpec &pic);

    // Counts of row cj (comp_y .. 1) into counts[0 .. comp_x). Safe to call from many threads.
    void row(int cj, std::uint32_t *counts, DeepStats *stats = nullptr) const;

    // The count of pixel i of row cj by direct iteration at full precision: what the guard
    // falls back on.
    std::uint32_t direct(int i, int cj) const;

    // Without linear steps (a check and a benchmark's baseline).
    void set_linear_steps(bool on) { linear_ = on; }

    int comp_x() const { return comp_x_; }
    int comp_y() const { return comp_y_; }

  private:
    struct Result {
        std::uint32_t count;
        bool trusted;
    };
    struct Tally {
        std::uint64_t computed = 0, skipped = 0, steps = 0, rebases = 0;
    };
    Result pixel(const Fe &offset, Tally &tally) const;

    std::shared_ptr<const DeepReference> ref_;
    Mp w_;
    double dm_; // pixel spacing d = dm_·2^de_
    long de_;
    int comp_x_, comp_y_;
    DeepTable main_, crit_;
    bool linear_ = true;
};

// A picture in one go: its own reference.
std::shared_ptr<const DeepReference> deep_reference(const DeepSpec &pic);
