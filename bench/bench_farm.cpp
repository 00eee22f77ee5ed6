// quazel-farm through a one-node Slurm cluster started for the benchmark (from Debian's
// packages, tests/cluster/slurm_lib.sh) against one quazel-render run on the node's cores:
// a 24-frame deep movie and a 1600 x 1200 poster, in wall time (the work is done in other
// processes). throughput is the one run's seconds over the farm's, taken against the one run
// of the same job measured before it. Arguments: job (0 movie, 1 poster, 2 a picture of 8 x 8
// pixels: what Slurm itself takes), then the farm's tasks and CPUs a task (0: the one run). Both
// jobs are sized to take seconds, so that what Slurm takes to start a job (under a second here)
// counts for as little as it does for the hours of a real movie.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> JOBS[] = {
    {"--deep", "--size", "3840x2160", "--limit", "20000", "--width", "1e-100", "--center",
     "2.8072987021398155579675195700069105728445182456708082593253213658842e-53,"
     "1.000000000000000000000000000000000000000000000000000009382931549462446769742048145773230354"
     "164677960967825840047039635199964348",
     "--frames", "24", "--zoom", "0.9", "movie.bmp"},
    {"--julia", "0.25000001,0", "--center", "0,0", "--width", "3", "--limit", "65535", "--size",
     "1600x1200", "poster.png"},
    {"--size", "8x8", "tiny.png"},
};

// Runs argv in dir, its output dropped, and waits; its exit status, -1 when it could not
// start.
int run_in(const std::string &dir, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cluster, started at the first farm benchmark and stopped at exit.
class Cluster {
  public:
    bool up() {
        if (!tried_) {
            tried_ = true;
            dir_ = fs::temp_directory_path() / ("quazel-bench-slurm-" + std::to_string(getpid()));
            fs::create_directories(dir_ / "out");
            const std::string lib = std::string(QUAZEL_SOURCE_DIR) + "/tests/cluster/slurm_lib.sh";
            running_ = run_in(dir_.string(), {"bash", lib, "up", (dir_ / "cluster").string()}) == 0;
            if (running_) setenv("SLURM_CONF", (dir_ / "cluster" / "slurm.conf").c_str(), 1);
        }
        return running_;
    }
    std::string out() const { return (dir_ / "out").string(); }
    ~Cluster() {
        if (running_)
            run_in(dir_.string(),
                   {"bash", std::string(QUAZEL_SOURCE_DIR) + "/tests/cluster/slurm_lib.sh", "down",
                    (dir_ / "cluster").string()});
        if (tried_) fs::remove_all(dir_);
    }

  private:
    bool tried_ = false, running_ = false;
    fs::path dir_;
};

Cluster cluster;
std::map<int, double> one_run_seconds;

void BM_Farm(benchmark::State &state) {
    const int job = static_cast<int>(state.range(0));
    const long tasks = state.range(1), cpus = state.range(2);
    if (!cluster.up()) {
        state.SkipWithError("no Slurm cluster (bash scripts/install-deps.sh test installs it)");
        return;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> args;
    if (tasks == 0) {
        args = {std::string(QUAZEL_BUILD_DIR) + "/quazel-render", "--quiet", "--threads",
                std::to_string(cores)};
    } else {
        args = {std::string(QUAZEL_BUILD_DIR) + "/quazel-farm",
                "--tasks",
                std::to_string(tasks),
                "--cpus",
                std::to_string(cpus),
                "--wait",
                "--output=/dev/null",
                "--"};
    }
    args.insert(args.end(), JOBS[job].begin(), JOBS[job].end());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = run_in(cluster.out(), args);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        state.SetIterationTime(took.count());
        for (const auto &e : fs::directory_iterator(cluster.out()))
            fs::remove_all(e.path());
        if (status != 0) {
            state.SkipWithError("the job failed");
            return;
        }
    }
    seconds /= static_cast<double>(state.iterations());
    if (tasks == 0) one_run_seconds[job] = seconds;
    if (one_run_seconds.count(job)) state.counters["throughput"] = one_run_seconds[job] / seconds;
    state.counters["cores"] = cores;
}

// Per job: the one run, then the farm with all the node's CPUs in a few shapes (15 here).
BENCHMARK(BM_Farm)
    ->ArgNames({"job", "tasks", "cpus"})
    ->Args({0, 0, 0})
    ->Args({0, 3, 5})
    ->Args({0, 5, 3})
    ->Args({1, 0, 0})
    ->Args({1, 5, 3})
    ->Args({1, 15, 1})
    ->Args({1, 45, 1})
    ->Args({2, 1, 1})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
