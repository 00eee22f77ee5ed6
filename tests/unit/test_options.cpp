#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zq11.h"
#include "platform/qt/entry.h"

namespace {

struct Parsed {
    int code, argc;
    std::vector<std::string> left; // argv[1 .. argc) after the options
};

Parsed run(std::vector<std::string> args) {
    args.insert(args.begin(), "quazel");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    Parsed r{early_options(argc, argv.data()), argc, {}};
    for (int i = 1; i < argc; ++i)
        r.left.emplace_back(argv[static_cast<std::size_t>(i)]);
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
    return r;
}

TEST(Options, ThreadsAreTakenOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        short threads;
        std::vector<std::string> left;
    } cases[] = {
        {{"--threads", "4", "a.zq"}, 4, {"a.zq"}},
        {{"a.zq", "--threads", "1"}, 1, {"a.zq"}},
        {{"--threads", "1024"}, 1024, {}},
        {{"--threads", "2", "--threads", "3"}, 3, {}},
        {{"--", "--threads", "5"}, 0, {"--", "--threads", "5"}}, // after --, a file name
    };
    for (const Case &c : cases) {
        threads = 0;
        const Parsed r = run(c.args);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(threads, c.threads) << c.args[0];
        EXPECT_EQ(r.left, c.left);
    }
    threads = 0;
}

TEST(Options, ABadThreadCountIsAUsageError) {
    for (const char *bad : {"0", "1025", "99999999999", "-2", "4x", ""}) {
        threads = 0;
        EXPECT_EQ(run({"--threads", bad}).code, 2) << bad;
        EXPECT_EQ(threads, 0);
    }
    EXPECT_EQ(run({"--threads"}).code, 2);
}

} // namespace
