// Rows of a picture computed ahead by worker threads, in order, for one taker that shows
// them one by one in that order. Bounded in rows and bytes; a new job drops the old one at
// once, and no row of it is ever handed out after.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RowsAhead {
  public:
    // Fills the records of row k (0 = the first row taken) of the current job.
    using Compute = std::function<void(unsigned k, std::uint32_t *rec)>;
    // Called on a worker when the row the taker waits for is finished.
    using Wake = std::function<void()>;

    // Rows ahead are at most ROWS_PER_THREAD per worker and max_bytes of records.
    static constexpr unsigned ROWS_PER_THREAD = 8;
    RowsAhead(unsigned threads, std::size_t max_bytes, Wake wake);
    ~RowsAhead(); // drops the job and joins the workers
    RowsAhead(const RowsAhead &) = delete;
    RowsAhead &operator=(const RowsAhead &) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
    // Rows that may be finished and not yet taken: the ring's size for a job of these rows.
    unsigned rows_ahead(unsigned count, unsigned length) const;

    // Starts rows 0 .. count-1, each length records, in place of any job before.
    void start(Compute compute, unsigned count, unsigned length);
    // Drops the job: rows in flight are thrown away when they finish.
    void cancel();

    // Whether the next row can be taken without waiting. When not, the worker that finishes
    // it calls wake.
    bool ready();
    // Copies the next row into rec (length records), waiting for it. False when no job has a
    // row left to take.
    bool take(std::uint32_t *rec);

  private:
    void work();
    void stop();
    unsigned room() const; // rows that may be claimed now; under m_
    std::uint32_t *slot(unsigned k) { return ring_.data() + std::size_t{k % slots_} * length_; }

    const std::size_t max_bytes_;
    const Wake wake_;
    std::mutex m_;
    std::condition_variable work_cv_;  // a row to claim, or stop
    std::condition_variable taken_cv_; // a row finished for the taker
    std::shared_ptr<const Compute> compute_;
    std::uint64_t job_ = 0; // bumped by start and cancel; a row of an older job is dropped
    unsigned count_ = 0;    // rows of the job
    unsigned length_ = 0;   // records a row
    unsigned slots_ = 1;    // rows ahead
    unsigned next_ = 0;     // next row to claim
    unsigned taken_ = 0;    // rows taken
    bool waiting_ = false;  // the taker waits for row taken_
    bool stop_ = false;
    std::vector<std::uint32_t> ring_; // slot k mod slots_ holds row k
    std::vector<unsigned> held_;      // the row each slot holds, or NONE
    std::vector<std::thread> workers_;
};
