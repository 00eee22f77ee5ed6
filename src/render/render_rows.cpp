#include "render/render_rows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "engine/dib.h"
#include "engine/view.h"
#include "engine/zq11sub.h"

namespace {

// Rows in flight: at least a few per worker, so a slow row does not stall the others, and
// about 4 MiB of rows, so workers run on while the writer waits for the disk.
constexpr unsigned SLOTS_PER_THREAD = 4;
constexpr std::uint32_t RING_BYTES = 4u << 20;
constexpr unsigned NO_ROW = std::numeric_limits<unsigned>::max();
constexpr std::chrono::milliseconds PROGRESS_EVERY{100};

std::uint32_t row_stride(const RenderJob &job) {
    return dib_stride(static_cast<std::uint32_t>(job.params.comp_x),
                      static_cast<std::uint32_t>(dib_bit_count(job.color_flag)));
}

ZqDrawing drawing(const RenderJob &job) {
    const ZqParams &p = job.params;
    return ZqDrawing{p.cx,          p.cy,     p.w,
                     p.ca,          p.cb,     p.zq_flag,
                     p.comp_x,      p.comp_y, static_cast<std::uint16_t>(p.max_count),
                     job.color_flag};
}

// Row k of the file is the drawing pass's row cj = comp_y - k when the file starts at the
// bottom (BMP), cj = k + 1 when it starts at the top (PNG); the ring computes the rows of its
// stripes, its k-th being the stripes' k-th. Workers claim rows in that order, each going to ring
// slot k mod slots once the writer has emptied it; the writer takes the rows strictly in order.
// Rows can take microseconds, so the hand-offs are atomics that only sleep when there is nothing to
// do.
class RowRing {
  public:
    RowRing(const RenderJob &job, bool top_first, const RenderStripes &stripes, unsigned slots)
        : job_(job), top_first_(top_first), stripes_(stripes), pass_(zq_pass(drawing(job))),
          height_(stripes.height), stride_(row_stride(job)), slots_(slots),
          bytes_(static_cast<std::size_t>(slots) * stride_), row_of_(slots) {
        for (Slot &s : row_of_)
            s.row.store(NO_ROW, std::memory_order_relaxed);
    }

    // rec: room for zq_row_length(comp_x) records, this worker's own.
    void work(std::uint32_t *rec) {
        ZqRowInput in = pass_.row;
        for (;;) {
            const unsigned k = next_.fetch_add(1, std::memory_order_relaxed);
            if (k >= height_) return;
            for (unsigned w = written_.load(std::memory_order_acquire); k >= w + slots_;
                 w = written_.load(std::memory_order_acquire))
                written_.wait(w, std::memory_order_acquire);
            if (stop_.load(std::memory_order_acquire)) return;

            compute(k, in, rec);
            std::atomic<unsigned> &done = row_of_[k % slots_].row;
            done.store(k, std::memory_order_release);
            done.notify_one();
        }
    }

    // The whole picture in the calling thread, for one thread: no second thread to hand rows
    // to. Rows go to the sink when the ring is full, and at least every PROGRESS_EVERY so that
    // slow rows still show progress.
    bool compute_and_write(std::uint32_t *rec, const RenderRows &sink,
                           const RenderProgress &progress) {
        ZqRowInput in = pass_.row;
        auto last = std::chrono::steady_clock::now();
        unsigned done = 0;
        for (unsigned k = 0; k < height_; ++k) {
            compute(k, in, rec);
            const unsigned count = k + 1 - done;
            if (k + 1 < height_ && (k + 1) % slots_ != 0) {
                const auto now = std::chrono::steady_clock::now();
                if (now - last < PROGRESS_EVERY) continue;
                last = now;
            }
            if (!sink(slot(done % slots_), count)) return false;
            done += count;
            if (progress) progress(done, height_);
        }
        return true;
    }

    // Hands the rows to the sink in order; false when the sink refused them.
    bool write(const RenderRows &sink, const RenderProgress &progress) {
        unsigned done = 0;
        while (done < height_) {
            const unsigned first = done % slots_;
            std::atomic<unsigned> &head = row_of_[first].row;
            for (unsigned r = head.load(std::memory_order_acquire); r != done;
                 r = head.load(std::memory_order_acquire))
                head.wait(r, std::memory_order_acquire);
            // Every further finished row up to the ring's end goes in the same write.
            unsigned count = 1;
            while (done + count < height_ && first + count < slots_ &&
                   row_of_[first + count].row.load(std::memory_order_acquire) == done + count)
                ++count;
            if (!sink(slot(first), count)) {
                stop();
                return false;
            }
            done += count;
            written_.store(done, std::memory_order_release);
            written_.notify_all();
            if (progress) progress(done, height_);
        }
        return true;
    }

    // Releases every worker: they find the stop flag once their slot looks free.
    void stop() {
        stop_.store(true, std::memory_order_release);
        written_.store(height_, std::memory_order_release);
        written_.notify_all();
    }

  private:
    // Row k into its ring slot, packed and padded.
    void compute(unsigned k, ZqRowInput &in, std::uint32_t *rec) {
        const int file_row = static_cast<int>(
            stripes_.first + k / stripes_.stripe * stripes_.every + k % stripes_.stripe);
        const int cj = top_first_ ? file_row + 1 : job_.params.comp_y - file_row;
        if (job_.rows) {
            job_.rows(cj, rec);
        } else {
            zq_set_row(in, pass_.view.h, job_.params.comp_y, cj, job_.params.cy);
            zq_row(in, job_.ndp, rec);
        }
        std::uint8_t *row = slot(k % slots_);
        const std::size_t n =
            dib_pack_row(rec, pass_.row.comp_x, dib_bit_count(job_.color_flag), row);
        std::memset(row + n, 0, stride_ - n);
    }

    struct alignas(64) Slot {
        std::atomic<unsigned> row; // the row the slot holds, NO_ROW before the first
    };

    std::uint8_t *slot(unsigned i) { return bytes_.data() + static_cast<std::size_t>(i) * stride_; }

    const RenderJob &job_;
    const bool top_first_;
    const RenderStripes stripes_;
    const ZqPass pass_; // the drawing's view and what its rows share
    const unsigned height_;
    const std::uint32_t stride_;
    const unsigned slots_;
    std::vector<std::uint8_t> bytes_;
    std::vector<Slot> row_of_;

    std::atomic<unsigned> next_{0};    // next row to claim
    std::atomic<unsigned> written_{0}; // rows the sink has taken
    std::atomic<bool> stop_{false};
};

} // namespace

std::uint32_t render_row_stride(const RenderJob &job) {
    return row_stride(job);
}

bool render_rows(const RenderJob &job, bool top_first, const RenderRows &rows,
                 const RenderProgress &progress) {
    const unsigned height = static_cast<unsigned>(job.params.comp_y);
    return render_stripes(job, top_first, {0, height, height, height}, rows, progress);
}

bool render_stripes(const RenderJob &job, bool top_first, const RenderStripes &stripes,
                    const RenderRows &rows, const RenderProgress &progress) {
    const unsigned height = stripes.height;
    if (height == 0) return true;
    const unsigned threads = std::clamp(job.threads, 1u, height);
    const unsigned slots =
        std::min(height, std::max(SLOTS_PER_THREAD * threads, RING_BYTES / row_stride(job)));
    RowRing ring(job, top_first, stripes, slots);
    std::vector<std::vector<std::uint32_t>> rec(
        threads,
        std::vector<std::uint32_t>(zq_row_length(static_cast<std::uint16_t>(job.params.comp_x))));
    if (threads == 1) return ring.compute_and_write(rec[0].data(), rows, progress);
    std::vector<std::thread> workers;
    bool ok = false;
    try {
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&ring, r = rec[t].data()] { ring.work(r); });
        ok = ring.write(rows, progress);
    } catch (...) {
        ring.stop();
        for (std::thread &t : workers)
            t.join();
        throw;
    }
    for (std::thread &t : workers)
        t.join();
    return ok;
}
