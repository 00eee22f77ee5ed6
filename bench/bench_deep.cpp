// The deep path at a width of 1e-100 with a limit of 20000, against the extended path, on three
// views (Spiral, Tip and Minibrot, see deep_view).
//  - BM_DeepRows: the effective rate, pixel-iterations of the definition per second (those
//    skipped by linear steps counted), one thread, from the fastest run in processor time (as
//    every figure here); vs_every_test is that against BM_NdpGateRows, the extended path
//    computing every test on a shallow view of the same limit, vs_shallow against
//    BM_NdpShallowRows, the start-up view, whose interior the extended path cuts short; the
//    computed iterations, linear steps and rebases per pixel.
//  - BM_DeepRowsStepwise: the same view stepping every iteration; ns_per_iteration is the
//    cost of one computed iteration, vs_extended that against BM_NdpGateRows, the fast
//    extended form on a view where every test is computed.
//  - BM_DeepPicture1080: a whole 1920 × 1080 frame through the renderer on all cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "deep/deep_view.h"
#include "engine/dib.h"
#include "engine/view.h"
#include "engine/zq11sub.h"
#include "render/render_bmp.h"

namespace {

constexpr int WIDTH = 480, HEIGHT = 270;
constexpr std::uint16_t LIMIT = 20000;

enum class View { Spiral, Tip, Minibrot };

// Spiral: a minibrot of period 159 near c = i, 1/2000 of the view, with the spiral arms
// around it; counts are low for the depth (a mean of about 660). Tip: what quazel-find-view
// gives from the spiral's centre: the minibrot of period 127 nearest it (about 1e-94 across,
// by Newton's method from its atom domain), at the tip of its own upper antenna, so the view
// is its dendrite at 1e-6 of its size; counts in the thousands (a mean of about 3500).
// Minibrot: from the tip's centre, the minibrot of period 1397 (its nucleus by Newton's
// method), 1e-101 across, whole in the middle of its dendrite (a mean count of about 5800).
DeepSpec deep_view(View v, int comp_x, int comp_y) {
    DeepSpec s;
    if (v == View::Spiral) {
        s.re =
            "2.80729870213981555796751957000691057284451824567080825932532136588420120148293506e-"
            "53";
        s.im =
            "1.0000000000000000000000000000000000000000000000000000093829315494624467697420481457"
            "7323035416467796096782584004703963519996434828360841156118";
    } else if (v == View::Minibrot) {
        s.re =
            "4.9094221589198408711428169853622466750198396248093345445273995257950175864398119050"
            "66455707374738451023591615718390559662817316692326510825112e-48";
        s.im =
            "9.9999999999999999999999999999999999999999999999755025704918244277486444248376333102"
            "29423057160574817634710237078541609622792045468933709982439e-1";
    } else {
        s.re =
            "4.90942215891984087114281698536224667501983962480934376541753833798762687995475018493"
            "0996394295393740864840334543691267812382223808574490562972e-48";
        s.im =
            "9.99999999999999999999999999999999999999999999997550257049182442774864442483763331022"
            "9423057160574755711881466363955885881303189589758975493708e-1";
    }
    s.width = "1e-100";
    s.max_count = LIMIT;
    s.comp_x = comp_x;
    s.comp_y = comp_y;
    return s;
}

// The extended path's rates, kept for the ratios.
double ndp_shallow_rate = 0, ndp_ns_per_test = 0;

// Rows of the extended path at the picture's size; tests are the definition's.
struct NdpRows {
    std::vector<ZqRowInput> rows;
    double tests = 0;
};

NdpRows ndp_rows(int zq_flag, double cx, double cy, double w, double ca, double cb) {
    NdpRows r;
    const ZqView view = zq_view(cx, w, WIDTH, HEIGHT);
    ZqRowInput in = zq_pass_input(view, ca, cb, zq_flag, WIDTH, LIMIT, 0);
    std::vector<std::uint32_t> rec(WIDTH);
    for (int cj = HEIGHT; cj >= 1; cj -= 9) {
        zq_set_row(in, view.h, HEIGHT, cj, cy);
        r.rows.push_back(in);
        zq_row_ndp_plain(in, rec.data());
        for (std::uint32_t x : rec)
            r.tests += (x & 0xFFFFu) ? (x & 0xFFFFu) : LIMIT;
    }
    return r;
}

// Definition tests per second of the fast extended form over the rows, from the fastest run.
double run_ndp(benchmark::State &state, const NdpRows &r) {
    std::vector<std::uint32_t> rec(WIDTH);
    const double best = bench_clock::fastest(state, [&] {
        for (const ZqRowInput &in : r.rows) {
            zq_row_ndp_fast(in, rec.data());
            benchmark::DoNotOptimize(rec.data());
        }
    });
    const double rate = r.tests / best;
    state.counters["tests"] = rate;
    return rate;
}

// The start-up view at the deep view's limit (its interior found cyclic early).
void BM_NdpShallowRows(benchmark::State &state) {
    static const NdpRows r = ndp_rows(0, -0.75, 0.0, 4.0, 0, 0);
    ndp_shallow_rate = run_ndp(state, r);
}

// The Julia set of c just past the cusp at 1/4, at the deep views' limit: the points of what
// was the parabolic basin all escape, through the gap between the fixed points in about 9900
// tests; escaping orbits never repeat, so no test is cut short and every one is computed.
void BM_NdpGateRows(benchmark::State &state) {
    static const NdpRows r = ndp_rows(1, 0.0, 0.0, 3.2, 0.25 + 1e-7, 0);
    ndp_ns_per_test = 1e9 / run_ndp(state, r);
    state.counters["mean_count"] = r.tests / (static_cast<double>(r.rows.size()) * WIDTH);
}

// Every ninth row of the deep view; the definition's tests counted from the counts.
void deep_rows(benchmark::State &state, View v, bool linear) {
    const DeepSpec pic = deep_view(v, WIDTH, HEIGHT);
    const std::shared_ptr<const DeepReference> ref = deep_reference(pic);
    DeepFrame frame(ref, pic);
    frame.set_linear_steps(linear);
    std::vector<std::uint32_t> counts(WIDTH);
    double tests = 0;
    DeepStats stats;
    const double best = bench_clock::fastest(state, [&] {
        tests = 0;
        for (int cj = HEIGHT; cj >= 1; cj -= 9) {
            frame.row(cj, counts.data(), &stats);
            for (std::uint32_t c : counts)
                tests += c ? c : LIMIT;
        }
    });
    // Every run computes the same: the counters are those of one, timed by the fastest.
    const double runs = static_cast<double>(state.iterations());
    const double computed = static_cast<double>(stats.computed.load()) / runs;
    const double skipped = static_cast<double>(stats.skipped.load()) / runs;
    state.counters["tests"] = tests / best;
    state.counters["computed"] = computed / best;
    state.counters["ns_per_iteration"] = best * 1e9 / computed;
    state.counters["skipped_share"] = skipped / std::max(1.0, skipped + computed);
    const double pixels = WIDTH * ((HEIGHT + 8) / 9);
    state.counters["computed_per_pixel"] = computed / pixels;
    state.counters["steps_per_pixel"] = static_cast<double>(stats.steps.load()) / runs / pixels;
    state.counters["rebases_per_pixel"] = static_cast<double>(stats.rebases.load()) / runs / pixels;
    state.counters["guarded"] = static_cast<double>(stats.guarded.load()) / runs;
}

// vs_shallow against the shallow view with cycles found early, vs_every_test against the
// extended path computing every test.
void BM_DeepRows(benchmark::State &state, View v) {
    deep_rows(state, v, true);
    if (ndp_shallow_rate > 0)
        state.counters["vs_shallow"] = state.counters["tests"] / ndp_shallow_rate;
    if (ndp_ns_per_test > 0)
        state.counters["vs_every_test"] = state.counters["tests"] * ndp_ns_per_test / 1e9;
}

void BM_DeepRowsStepwise(benchmark::State &state, View v) {
    deep_rows(state, v, false);
    if (ndp_ns_per_test > 0)
        state.counters["vs_extended"] = state.counters["ns_per_iteration"] / ndp_ns_per_test;
}

// The reference orbit: once per picture (or per movie).
void BM_DeepReference(benchmark::State &state) {
    const DeepSpec pic = deep_view(View::Spiral, 1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(deep_reference(pic));
}

void BM_DeepPicture1080(benchmark::State &state, View v) {
    const DeepSpec pic = deep_view(v, 1920, 1080);
    RenderJob job;
    job.params = {0, 0, 0, 0, 1e-100, static_cast<std::int16_t>(LIMIT), 0, 1920, 1080};
    dib_default_palette256(job.palette);
    job.threads = std::max(1u, std::thread::hardware_concurrency());
    const RenderSink discard = [](const std::uint8_t *, std::size_t) { return true; };
    for (auto _ : state) {
        // Reference, tables and every row, as quazel-render --deep does.
        auto frame = std::make_shared<const DeepFrame>(deep_reference(pic), pic);
        job.rows = [frame](int cj, std::uint32_t *rec) {
            frame->row(cj, rec);
            for (int i = 0; i < frame->comp_x(); ++i)
                rec[i] = zq_record(rec[i] & 0xFFu);
        };
        benchmark::DoNotOptimize(render_bmp(job, discard));
    }
    state.counters["threads"] = job.threads;
}

BENCHMARK(BM_NdpShallowRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NdpGateRows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepRows, Spiral, View::Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepRows, Tip, View::Tip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepRows, Minibrot, View::Minibrot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepRowsStepwise, Spiral, View::Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepRowsStepwise, Tip, View::Tip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepRowsStepwise, Minibrot, View::Minibrot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepReference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepPicture1080, Spiral, View::Spiral)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_DeepPicture1080, Tip, View::Tip)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_DeepPicture1080, Minibrot, View::Minibrot)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
