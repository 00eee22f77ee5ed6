/*
 * Calls program_arguments with built argument lists and checks what it leaves behind: the return
 * code, the global threads and the remaining command line. Accepted options give code -1; a count
 * outside 1 to 1024, or one that is not a whole number, gives 2 and leaves threads alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zq11.h"
#include "platform/entry.h"

namespace {

struct Parsed {
    int code;
    std::string command_line; // the drawing left after the options
};

Parsed run(std::vector<std::string> args) {
    args.insert(args.begin(), "quazel");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // The closing null is not counted in argc, just as main receives it.
    argv.push_back(nullptr);
    Parsed r{0, {}};
    r.code = program_arguments(static_cast<int>(args.size()), argv.data(), r.command_line);
    return r;
}

TEST(Options, ThreadsAreTakenOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        short threads;
        std::string left;
    } cases[] = {
        {{"--threads", "4", "a.zq"}, 4, "a.zq"}, {{"a.zq", "--threads", "1"}, 1, "a.zq"},
        {{"--threads", "1024"}, 1024, ""},       {{"--threads", "2", "--threads", "3"}, 3, ""},
        {{"--", "--threads"}, 0, "--threads"}, // after --, a file name
    };
    for (const Case &c : cases) {
        // threads outlives a call: without this reset the last case would still see 3, not 0.
        threads = 0;
        const Parsed r = run(c.args);
        EXPECT_EQ(r.code, -1) << c.args[0];
        EXPECT_EQ(threads, c.threads) << c.args[0];
        EXPECT_EQ(r.command_line, c.left);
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
