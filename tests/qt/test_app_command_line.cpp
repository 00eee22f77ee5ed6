// The program's command line, run as a user would: what it does not know, and more than one
// drawing, are usage errors on standard error before any window; the toolkit's own options
// are still the toolkit's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// A program that opened its window would wait for the user: the timeout ends it as a failure.
Outcome run_quazel(const std::string &args) {
    const fs::path dir = fs::temp_directory_path() / ("quazel-args-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    const std::string cmd = "cd '" + dir.string() + "' && QT_QPA_PLATFORM=offscreen timeout 20 '" +
                            QUAZEL_EXE + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    auto text = [](const std::string &name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
    fs::remove_all(dir);
    return r;
}

TEST(CommandLine, UnknownOptionsAndSecondDrawingsAreUsageErrors) {
    const struct {
        const char *args, *says;
    } cases[] = {
        {"--bogus", "quazel: unknown option --bogus\n"},
        {"-x a.zq", "quazel: unknown option -x\n"},
        {"a.zq --bogus=1", "quazel: unknown option --bogus=1\n"},
        {"a.zq b.zq", "quazel: one drawing at a time: a.zq, b.zq\n"},
        {"a.zq b.zq c.zq", "quazel: one drawing at a time: a.zq, b.zq …\n"},
        // After "--" a name is a name; the toolkit's option takes its value with it.
        {"-- --bogus b.zq", "quazel: one drawing at a time: --bogus, b.zq\n"},
        {"-platform offscreen a.zq b.zq", "quazel: one drawing at a time: a.zq, b.zq\n"},
        {"-platform offscreen --bogus", "quazel: unknown option --bogus\n"},
    };
    for (const auto &c : cases) {
        const Outcome r = run_quazel(c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(c.says) + "usage: quazel [DRAWING.zq]\n"),
                  std::string::npos)
            << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
    }
}

TEST(CommandLine, HelpAndVersionWinOverWhatElseIsGiven) {
    for (const char *args : {"--help", "-h", "--bogus --help", "a.zq b.zq -h"}) {
        const Outcome r = run_quazel(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out.rfind("usage: quazel [DRAWING.zq]\n", 0), 0u) << args << ": " << r.out;
    }
    const Outcome v = run_quazel("a.zq b.zq --version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("quazel ", 0), 0u) << v.out;
}

} // namespace
