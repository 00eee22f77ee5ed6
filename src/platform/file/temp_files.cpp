#include "platform/file/temp_files.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int slot_count = 16;
constexpr int fatal_signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// What a handler may do: end the process at once, or, while a pair is being put in place,
// leave the signal for temp_files_release.
enum Phase { RUNNING, HOLDING, ENDING };
std::atomic<int> phase{RUNNING};
std::atomic<int> held_signal{0};

// A handler may run on any thread while another fills or empties a slot, so it reads a
// slot's name only between two equal even sequence numbers (a sequence lock). The names
// themselves are plain bytes: a handler may use nothing but async-signal-safe steps.
struct Slot {
    std::atomic<unsigned> sequence{0}; // odd while the name is being written
    std::atomic<bool> live{false};
    char path[PATH_MAX];
};

Slot slots[slot_count];
std::mutex claim_mutex;

void remove_remembered_files() {
    char name[PATH_MAX];
    for (Slot &s : slots) {
        const unsigned before = s.sequence.load(std::memory_order_acquire);
        if ((before & 1) || !s.live.load(std::memory_order_acquire)) continue;
        std::size_t i = 0;
        for (; i + 1 < sizeof name && s.path[i]; ++i)
            name[i] = s.path[i];
        name[i] = '\0';
        std::atomic_thread_fence(std::memory_order_acquire);
        if (s.sequence.load(std::memory_order_relaxed) != before) continue;
        unlink(name);
    }
}

// Inside a handler the signal stays blocked until the handler returns; then its default
// action ends the process, which so reports the signal to its parent. Outside one it ends
// the process at once.
void end_by(int sig) {
    remove_remembered_files();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

// Takes the process from RUNNING to ENDING; false when something else holds it.
bool start_ending() {
    int expected = RUNNING;
    return phase.compare_exchange_strong(expected, ENDING);
}

extern "C" void on_fatal_signal(int sig) {
    if (!start_ending() && phase.load() == HOLDING) {
        held_signal.store(sig);
        // The hold may have ended between the test and the store.
        if (!start_ending()) return;
    }
    end_by(sig);
}

void install_handlers() {
    // Handlers that may run while the pair's thread is held rely on these being lock-free.
    static_assert(std::atomic<int>::is_always_lock_free);
    for (int sig : fatal_signals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0) continue;
        // An ignored signal stays ignored (as under nohup), another handler stays in charge.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction act {};
        act.sa_handler = on_fatal_signal;
        sigemptyset(&act.sa_mask);
        for (int other : fatal_signals)
            sigaddset(&act.sa_mask, other);
        sigaction(sig, &act, nullptr);
    }
}

void install_handlers_once() {
    static std::once_flag installed;
    std::call_once(installed, install_handlers);
}

} // namespace

int temp_file_remember(const char *path) {
    install_handlers_once();
    const std::size_t n = std::strlen(path);
    if (n >= PATH_MAX) return -1;
    std::lock_guard lock(claim_mutex);
    for (int k = 0; k < slot_count; ++k) {
        Slot &s = slots[k];
        if (s.live.load(std::memory_order_relaxed)) continue;
        s.sequence.fetch_add(1, std::memory_order_acq_rel);
        std::memcpy(s.path, path, n + 1);
        s.live.store(true, std::memory_order_release);
        s.sequence.fetch_add(1, std::memory_order_release);
        return k;
    }
    return -1;
}

void temp_file_forget(int slot) {
    if (slot < 0 || slot >= slot_count) return;
    std::lock_guard lock(claim_mutex);
    slots[slot].live.store(false, std::memory_order_release);
}

void temp_files_hold() {
    install_handlers_once();
    int expected = RUNNING;
    while (!phase.compare_exchange_weak(expected, HOLDING)) {
        // A signal is ending the process on another thread: nothing more may be started.
        if (expected == ENDING)
            for (;;)
                pause();
        expected = RUNNING;
    }
}

void temp_files_release() {
    phase.store(RUNNING);
    const int sig = held_signal.exchange(0);
    if (sig != 0 && start_ending()) end_by(sig);
}
