#include "workers/rows_ahead.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr unsigned NONE = std::numeric_limits<unsigned>::max();
} // namespace

RowsAhead::RowsAhead(unsigned threads, std::size_t max_bytes, Wake wake)
    : max_bytes_(max_bytes), wake_(std::move(wake)) {
    workers_.reserve(threads);
    try {
        for (unsigned t = 0; t < threads; ++t)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        stop();
        throw;
    }
}

RowsAhead::~RowsAhead() {
    stop();
}

void RowsAhead::stop() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
        ++job_;
    }
    work_cv_.notify_all();
    for (std::thread &t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
}

unsigned RowsAhead::rows_ahead(unsigned count, unsigned length) const {
    const std::size_t row_bytes = std::size_t{std::max(length, 1u)} * sizeof(std::uint32_t);
    const std::size_t by_bytes = std::max<std::size_t>(max_bytes_ / row_bytes, 1);
    const std::size_t by_rows = std::size_t{ROWS_PER_THREAD} * std::max(threads(), 1u);
    return static_cast<unsigned>(std::min({by_bytes, by_rows, std::size_t{std::max(count, 1u)}}));
}

unsigned RowsAhead::room() const {
    return next_ < count_ ? taken_ + slots_ - next_ : 0;
}

void RowsAhead::start(Compute compute, unsigned count, unsigned length) {
    // Made first, so that a failed allocation leaves the job before as it was.
    const unsigned slots = rows_ahead(count, length);
    std::vector<std::uint32_t> ring(std::size_t{slots} * length);
    std::vector<unsigned> held(slots, NONE);
    auto fn = std::make_shared<const Compute>(std::move(compute));
    {
        std::lock_guard lock(m_);
        ++job_;
        compute_ = std::move(fn);
        count_ = count;
        length_ = length;
        slots_ = slots;
        next_ = taken_ = 0;
        waiting_ = false;
        // Workers still on an old row write nothing here: they find its job gone.
        ring_.swap(ring);
        held_.swap(held);
    }
    work_cv_.notify_all();
}

void RowsAhead::cancel() {
    std::lock_guard lock(m_);
    ++job_;
    count_ = next_ = taken_ = 0;
    waiting_ = false;
    compute_.reset();
}

bool RowsAhead::ready() {
    std::lock_guard lock(m_);
    if (taken_ < count_ && held_[taken_ % slots_] == taken_) return true;
    waiting_ = taken_ < count_;
    return false;
}

bool RowsAhead::take(std::uint32_t *rec) {
    std::unique_lock lock(m_);
    if (taken_ >= count_) return false;
    const unsigned k = taken_;
    taken_cv_.wait(lock, [&] { return held_[k % slots_] == k; });
    std::memcpy(rec, slot(k), std::size_t{length_} * sizeof(std::uint32_t));
    held_[k % slots_] = NONE;
    taken_ = k + 1;
    waiting_ = false;
    // Waking a worker costs this thread a system call, and the workers are well ahead when
    // they sleep: wake one only once there is room for a row a worker, and let it wake the
    // others.
    const bool wake = room() == std::min(threads(), slots_);
    lock.unlock();
    if (wake) work_cv_.notify_one();
    return true;
}

void RowsAhead::work() {
    std::vector<std::uint32_t> rec; // computed outside the lock, copied in under it
    std::unique_lock lock(m_);
    for (;;) {
        work_cv_.wait(lock, [this] { return stop_ || room() > 0; });
        if (stop_) return;
        const std::uint64_t job = job_;
        const unsigned k = next_++;
        const unsigned length = length_;
        const std::shared_ptr<const Compute> compute = compute_;
        const bool more = room() > 0; // room for another: the next sleeper's, if any
        lock.unlock();
        if (more) work_cv_.notify_one();
        rec.resize(length);
        (*compute)(k, rec.data());
        lock.lock();
        if (job != job_) continue;
        std::memcpy(slot(k), rec.data(), std::size_t{length} * sizeof(std::uint32_t));
        held_[k % slots_] = k;
        const bool wanted = waiting_ && k == taken_;
        if (wanted) waiting_ = false;
        taken_cv_.notify_one();
        if (wanted && wake_) {
            lock.unlock();
            wake_();
            lock.lock();
        }
    }
}
