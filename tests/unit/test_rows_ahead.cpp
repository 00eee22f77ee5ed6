#include "workers/rows_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t MIB = 1u << 20;

// Row k of job `job`: every record tells both, so a row of another job cannot pass for it.
std::uint32_t mark(unsigned job, unsigned k, unsigned i) {
    return job << 24 | k << 8 | (i & 0xFF);
}

void expect_row(const std::vector<std::uint32_t> &rec, unsigned job, unsigned k) {
    for (unsigned i = 0; i < rec.size(); ++i)
        ASSERT_EQ(rec[i], mark(job, k, i)) << "row " << k << " record " << i;
}

TEST(RowsAhead, RowsComeInOrderAndNeverMoreThanTheRingAhead) {
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        RowsAhead ahead(threads, MIB, nullptr);
        const unsigned count = 500, length = 1000;
        const unsigned ring = ahead.rows_ahead(count, length);
        std::atomic<unsigned> taken{0}, beyond{0};
        ahead.start(
            [&](unsigned k, std::uint32_t *rec) {
                if (k >= taken.load() + ring) ++beyond;
                for (unsigned i = 0; i < length; ++i)
                    rec[i] = mark(1, k, i);
            },
            count, length);
        std::vector<std::uint32_t> rec(length);
        for (unsigned k = 0; k < count; ++k) {
            ++taken; // before the take frees the row's slot
            ASSERT_TRUE(ahead.take(rec.data()));
            expect_row(rec, 1, k);
            if (k % 50 == 0) std::this_thread::sleep_for(1ms); // let the workers run ahead
        }
        EXPECT_FALSE(ahead.take(rec.data())) << "the job has no row left";
        EXPECT_EQ(beyond.load(), 0u) << "a row was claimed beyond the ring";
    }
}

TEST(RowsAhead, TheRingIsBoundedInRowsAndBytes) {
    struct Case {
        unsigned threads, count, length;
        std::size_t bytes;
        unsigned rows;
    } cases[] = {
        {15, 8192, 8192, 4 * MIB, 120}, // 8 a worker: 3.75 MiB of 8192-pixel rows
        {64, 8192, 8192, 4 * MIB, 128}, // the bytes bound: 4 MiB
        {15, 8192, 1600, 4 * MIB, 120}, {4, 10, 1600, 4 * MIB, 10}, // no more than the job's rows
        {4, 100, 8192, 16 * 1024, 1},                               // at least one
    };
    for (const Case &c : cases) {
        RowsAhead ahead(c.threads, c.bytes, nullptr);
        const unsigned rows = ahead.rows_ahead(c.count, c.length);
        EXPECT_EQ(rows, c.rows) << c.threads << " threads, " << c.length << " records";
        EXPECT_LE(std::size_t{rows} * c.length * 4, std::max(c.bytes, std::size_t{c.length} * 4));
    }
}

// Workers asleep on a full ring: once the taker has made room for a row a worker, every one
// of them computes again, not only the one it woke.
TEST(RowsAhead, RoomForARowAWorkerSetsEveryWorkerOn) {
    const unsigned threads = 4, count = 1000, length = 16;
    RowsAhead ahead(threads, MIB, nullptr);
    const unsigned ring = ahead.rows_ahead(count, length);
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<unsigned> done{0}, held{0};
    ahead.start(
        [&, go](unsigned k, std::uint32_t *rec) {
            if (k >= ring) {
                ++held;
                go.wait();
            }
            for (unsigned i = 0; i < length; ++i)
                rec[i] = mark(1, k, i);
            ++done;
        },
        count, length);
    auto wait_for = [](const std::atomic<unsigned> &n, unsigned at_least) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (n.load() < at_least && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
    };
    wait_for(done, ring);
    ASSERT_EQ(done.load(), ring) << "the ring is full";
    std::vector<std::uint32_t> rec(length);
    for (unsigned k = 0; k < threads; ++k) {
        ASSERT_TRUE(ahead.take(rec.data()));
        expect_row(rec, 1, k);
    }
    wait_for(held, threads);
    EXPECT_EQ(held.load(), threads) << "workers computing the rows after the ring";
    release.set_value();
    for (unsigned k = threads; k < count; ++k) {
        ASSERT_TRUE(ahead.take(rec.data()));
        expect_row(rec, 1, k);
    }
}

// Workers of the first job are held inside their rows while a second job starts; when they
// finish, their rows must not be taken as the second job's.
TEST(RowsAhead, ANewJobNeverHandsOutARowOfTheOldOne) {
    RowsAhead ahead(4, MIB, nullptr);
    const unsigned length = 64;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<unsigned> held{0};
    ahead.start(
        [&, go](unsigned k, std::uint32_t *rec) {
            ++held;
            go.wait();
            for (unsigned i = 0; i < length; ++i)
                rec[i] = mark(1, k, i);
        },
        100, length);
    while (held.load() < 4)
        std::this_thread::yield();
    std::atomic<unsigned> second{0};
    ahead.start(
        [&](unsigned k, std::uint32_t *rec) {
            ++second;
            std::this_thread::sleep_for(1ms); // the old rows would lie there a while
            for (unsigned i = 0; i < length; ++i)
                rec[i] = mark(2, k, i);
        },
        100, length);
    // Nobody is free to compute the second job until the first job's rows end.
    std::vector<std::uint32_t> rec(length);
    EXPECT_FALSE(ahead.ready());
    release.set_value();
    for (unsigned k = 0; k < 100; ++k) {
        ASSERT_TRUE(ahead.take(rec.data()));
        expect_row(rec, 2, k);
    }
    EXPECT_EQ(second.load(), 100u);
}

// Cancelling stops the claims at once: only rows already in flight are still computed.
TEST(RowsAhead, ACancelledJobHasNoRowsAndStartsNoMore) {
    const unsigned threads = 3;
    RowsAhead ahead(threads, MIB, nullptr);
    std::atomic<unsigned> started{0};
    ahead.start(
        [&](unsigned, std::uint32_t *rec) {
            ++started;
            std::this_thread::sleep_for(1ms);
            rec[0] = 7;
        },
        1000, 1);
    std::uint32_t rec = 0;
    ASSERT_TRUE(ahead.take(&rec));
    ahead.cancel();
    const unsigned at_cancel = started.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_LE(started.load(), at_cancel + threads);
    EXPECT_FALSE(ahead.ready());
    EXPECT_FALSE(ahead.take(&rec));
}

// The taker that found its row not ready is woken once it is, by the worker that made it.
TEST(RowsAhead, TheWorkerThatFinishesTheAwaitedRowWakesTheTaker) {
    std::atomic<int> wakes{0};
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    RowsAhead ahead(2, MIB, [&] { ++wakes; });
    ahead.start(
        [go](unsigned k, std::uint32_t *rec) {
            if (k == 0) go.wait();
            rec[0] = k;
        },
        3, 1);
    EXPECT_FALSE(ahead.ready());
    EXPECT_EQ(wakes.load(), 0);
    release.set_value();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (wakes.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(ahead.ready());
    std::uint32_t rec = 9;
    ASSERT_TRUE(ahead.take(&rec));
    EXPECT_EQ(rec, 0u);
    // Nobody waited for the rows after it: no wake for them.
    ASSERT_TRUE(ahead.take(&rec));
    ASSERT_TRUE(ahead.take(&rec));
    EXPECT_EQ(rec, 2u);
    EXPECT_EQ(wakes.load(), 1);
}

} // namespace
