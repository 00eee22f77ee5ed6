/*
 * Tests a file layer with the old Windows calls OpenFile, _lread, _lwrite and _lclose on a POSIX
 * file system. OpenFile records the full path in an OFSTRUCT, and a later reopen goes by that
 * record instead of the name. A file opened for creating keeps its old content until the close
 * puts the new one in place, so the tests look at both content and directory listing to catch
 * half-written files and leftover temporaries. _lclosepair does this for two files together. Hooks
 * make writes or renames fail or pause, and child processes stand in for killed, competing or less
 * privileged savers.
 */
#include "platform/classic_user.h"
#include "platform/file/file_test_hooks.h"
#include "platform/file/path_resolve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// Every call of umask in this process is counted: the file layer must find a new file's
// permissions without ever setting the mask, which would change it for every thread.
std::atomic<int> umask_calls{0};
// Having the name and C linkage of the library function, this definition takes its calls in this
// program. It has to go to the kernel through syscall, since calling umask here would only call
// itself.
extern "C" mode_t umask(mode_t mask) {
    ++umask_calls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace fs = std::filesystem;

namespace {

// The values combine flags: 0x4001 is the existence test 0x4000 with write access, and 0x9000
// joins reopening, 0x8000, with creating, 0x1000.
constexpr UINT exist_read = 0x4000, reopen_read = 0x8000, exist_write = 0x4001,
               reopen_create = 0x9000, create = 0x1000;

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists.
std::string read_all(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const fs::path &p, const std::string &bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are there for the next call.
    std::ofstream(p, std::ios::binary) << bytes;
}

mode_t permissions_of(const fs::path &p) {
    struct stat st;
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    return st.st_mode & 07777;
}

// Tests compare this set with the exact names they expect, so a leftover temporary file with any
// name shows up.
std::set<std::string> names_in(const fs::path &dir) {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename());
    return names;
}

// Writes bytes through a handle of the given create mode and reports _lclose's result.
HFILE save(const char *name, OFSTRUCT *of, UINT mode, const std::string &bytes) {
    const HFILE h = OpenFile(name, of, mode);
    if (h == HFILE_ERROR) return HFILE_ERROR;
    // The count is not looked at, because a short or failed write makes the later _lclose fail,
    // and that result is returned.
    _lwrite(h, bytes.data(), static_cast<UINT>(bytes.size()));
    return _lclose(h);
}

// Each test runs in a fresh directory of its own, which it leaves current.
class OpenFileTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_cwd_ = fs::current_path();
        // mkdtemp replaces the six X in place, so it needs a string of its own that it may write
        // to.
        std::string tmpl = (fs::temp_directory_path() / "quazel-openfile-XXXXXX").native();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The temporary directory may itself be reached through links. Expected paths are built
        // from dir_ and compared as text with the recorded ones, so dir_ has to be the resolved
        // path.
        dir_ = fs::canonical(tmpl);
        fs::current_path(dir_);
    }
    // The hooks are settings of the whole process and would reach into the next test if an ASSERT
    // left one set. The old directory becomes current again before this one is removed.
    void TearDown() override {
        test_fail_writes_after(-1);
        test_fail_rename_after(-1);
        test_pause_between_pair_renames(0);
        test_use_named_temporaries(false);
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }

    fs::path saved_cwd_, dir_;
    // Zeroed for each test, so the record starts with an empty path.
    OFSTRUCT of{};
};

TEST_F(OpenFileTest, ExistenceTestRecordsTheFullPathAndLeavesNoOpenHandle) {
    write_all("pic.zq", "data");
    const HFILE h = OpenFile("pic.zq", &of, exist_read);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_GE(h, 0);
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "pic.zq").native());
    // The test closed what it opened: its number is no handle.
    char byte;
    EXPECT_EQ(_lread(h, &byte, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
}

TEST_F(OpenFileTest, ExistenceTestFailsForAMissingFileOrADirectory) {
    fs::create_directory("sub");
    // Covers a missing file, a directory under three spellings, an empty name and a file whose
    // directory is missing; none of them is a file that can be opened.
    for (const char *name : {"missing.zq", "sub", "sub/", ".", "", "nodir/pic.zq"}) {
        EXPECT_EQ(OpenFile(name, &of, exist_read), HFILE_ERROR) << name;
        EXPECT_EQ(OpenFile(name, &of, exist_write), HFILE_ERROR) << name;
    }
    EXPECT_EQ(OpenFile(nullptr, &of, exist_read), HFILE_ERROR);
    EXPECT_EQ(OpenFile("x", nullptr, exist_read), HFILE_ERROR);
}

TEST_F(OpenFileTest, ReopenReadsTheRecordedFileWhereverTheCurrentDirectoryIsNow) {
    fs::create_directory("other");
    // The explicit length keeps the zero byte in the middle; without it the string would end after
    // "b".
    write_all("pic.zq", std::string("a\r\nb\0c\n", 7));
    ASSERT_NE(OpenFile("pic.zq", &of, exist_read), HFILE_ERROR);
    fs::current_path("other");
    // A decoy with the same name in the new current directory: resolving the name again instead of
    // using the record would read this one.
    write_all("pic.zq", "wrong file");

    const HFILE h = OpenFile("ignored", &of, reopen_read);
    ASSERT_NE(h, HFILE_ERROR);
    char buf[16] = {};
    // Raw bytes, no line-end translation; the count at the end is what was there.
    EXPECT_EQ(_lread(h, buf, sizeof buf), 7u);
    EXPECT_EQ(std::string(buf, 7), std::string("a\r\nb\0c\n", 7));
    // At the end of the file the count is 0, which a caller can tell from the HFILE_ERROR of a
    // failed read.
    EXPECT_EQ(_lread(h, buf, sizeof buf), 0u);
    EXPECT_EQ(_lclose(h), 0);
}

TEST_F(OpenFileTest, ReopenWithAnEmptyOrUnterminatedRecordFails) {
    write_all("pic.zq", "data");
    EXPECT_EQ(OpenFile("pic.zq", &of, reopen_read), HFILE_ERROR) << "the name is not used";
    // Fills the path to its last byte without a terminator. Such a record must be refused rather
    // than read past its end.
    std::memset(of.szPathName, 'a', sizeof of.szPathName);
    EXPECT_EQ(OpenFile("pic.zq", &of, reopen_read), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pic.zq", &of, reopen_create), HFILE_ERROR);
}

TEST_F(OpenFileTest, AFailedTestClearsTheRecordOfTheFileBefore) {
    write_all("old.zq", "keep");
    ASSERT_NE(OpenFile("old.zq", &of, exist_read), HFILE_ERROR);
    // With its directory missing, the new file has no path that could be recorded. Were the old
    // record kept, the reopen below would replace old.zq with a picture meant for elsewhere.
    EXPECT_EQ(OpenFile("nodir/new.bmp", &of, exist_write), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "");
    EXPECT_EQ(OpenFile(nullptr, &of, reopen_create), HFILE_ERROR);
    EXPECT_EQ(read_all("old.zq"), "keep");
}

TEST_F(OpenFileTest, SaveOfANewFileCreatesItAtThePathTheFailedTestRecorded) {
    fs::create_directory("other");
    // The file is missing but its directory exists, so the test fails and still records where the
    // file would go. That is what lets a caller test first and create afterwards.
    EXPECT_EQ(OpenFile("new.bmp", &of, exist_write), HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "new.bmp").native());
    fs::current_path("other");
    // With a reopen mode the name may be null, as the path comes from the record.
    EXPECT_EQ(save(nullptr, &of, reopen_create, "BM"), 0);
    EXPECT_EQ(read_all(dir_ / "new.bmp"), "BM");
    EXPECT_FALSE(fs::exists(dir_ / "other" / "new.bmp"));
}

TEST_F(OpenFileTest, AnOverwriteAfterTheWriteTestGoesToTheRecordedFile) {
    fs::create_directory("other");
    write_all("pic.bmp", "old picture");
    ASSERT_NE(OpenFile("pic.bmp", &of, exist_write), HFILE_ERROR);
    EXPECT_EQ(read_all("pic.bmp"), "old picture") << "the test writes nothing";
    fs::current_path("other");
    EXPECT_EQ(save(nullptr, &of, reopen_create, "new"), 0);
    EXPECT_EQ(read_all(dir_ / "pic.bmp"), "new");
    // Neither the picture nor a temporary file may land in the directory that is current at the
    // time of the save.
    EXPECT_TRUE(names_in(dir_ / "other").empty());
}

TEST_F(OpenFileTest, WriteTestAndCreateRefuseAFileWithoutWriteBits) {
    // Also for a user the system lets write anything: the marking is the user's wish.
    write_all("pic.bmp", "old");
    fs::permissions("pic.bmp", static_cast<fs::perms>(0444));
    EXPECT_NE(OpenFile("pic.bmp", &of, exist_read), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pic.bmp", &of, exist_write), HFILE_ERROR);
    // The failed write test has recorded the path, so the reopen on the next line does find the
    // file and is refused for its permissions, not for an empty record.
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "pic.bmp").native());
    EXPECT_EQ(OpenFile(nullptr, &of, reopen_create), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pic.bmp", &of, create), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pic.bmp", &of, OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pic.bmp", &of, OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(read_all("pic.bmp"), "old");
    // The refusals come at the open, and no temporary file may be left from them.
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"pic.bmp"});

    fs::permissions("pic.bmp", static_cast<fs::perms>(0644));
    EXPECT_NE(OpenFile("pic.bmp", &of, exist_write), HFILE_ERROR);
}

TEST_F(OpenFileTest, CreateReplacesTheContentAndKeepsThePermissions) {
    write_all("pic.zq", "a much longer old content");
    fs::permissions("pic.zq", static_cast<fs::perms>(0640));
    EXPECT_EQ(save("pic.zq", &of, create, "new"), 0);
    EXPECT_EQ(read_all("pic.zq"), "new");
    // The new content arrives as a new file renamed over the old one, so the mode has to be
    // carried over; the result must not depend on the umask.
    EXPECT_EQ(permissions_of("pic.zq"), 0640u);
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "pic.zq").native());
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"pic.zq"});
}

TEST_F(OpenFileTest, CreateWithNothingWrittenEmptiesTheFile) {
    write_all("pic.zq", "old");
    EXPECT_EQ(save("pic.zq", &of, create, ""), 0);
    EXPECT_EQ(read_all("pic.zq"), "");
}

TEST_F(OpenFileTest, ANewFileGetsTheUmaskDefaultWithoutTheMaskBeingSet) {
    // Setting the mask goes through the counter as well, so the count is taken only after it. The
    // mask 027 turns the default 0666 into 0640.
    const mode_t old_mask = umask(027);
    const int calls_before = umask_calls.load();
    const HFILE result = save("new.zq", &of, create, "x");
    const HFILE again = save("new2.zq", &of, create, "x");
    EXPECT_EQ(umask_calls.load(), calls_before) << "a save set the process's umask";
    // Restored before the remaining checks, so that a failure there cannot leave the mask changed
    // for other tests.
    umask(old_mask);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(permissions_of("new.zq"), 0640u);
    EXPECT_EQ(permissions_of("new2.zq"), 0640u);
}

TEST_F(OpenFileTest, AReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    write_all("pic.zq", "old");
    // The ids need no account on the system, and they differ from each other so that a mix-up of
    // owner and group would show.
    ASSERT_EQ(chown("pic.zq", 4242, 4343), 0);
    ASSERT_EQ(chmod("pic.zq", 0640), 0);
    EXPECT_EQ(save("pic.zq", &of, create, "new"), 0);
    struct stat st;
    ASSERT_EQ(stat("pic.zq", &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_all("pic.zq"), "new");
}

// Links in a sticky world-writable directory, as another user could plant them in /tmp.
// The rule: followed only when the link belongs to the saver or to the directory's owner.
struct LinkCase {
    const char *what;
    mode_t dir_mode;
    uid_t link_owner; // 0: the saver (the tests run as the superuser)
    bool followed;
};

// The first case meets every condition for a refusal. Each of the others changes just one of them,
// the link's owner, the sticky bit or the write bit for others, and that alone must let the link
// be followed.
const LinkCase LINK_CASES[] = {
    {"sticky, world-writable, link of another user", 01777, 5353, false},
    {"sticky, world-writable, link of the saver", 01777, 0, true},
    {"sticky, world-writable, link of the directory's owner", 01777, 4242, true},
    {"world-writable without sticky bit", 0777, 5353, true},
    {"sticky without write for others", 01775, 5353, true},
};

class ProtectedLinks : public OpenFileTest {
  protected:
    void SetUp() override {
        // Comes before the skip because TearDown also runs for a skipped test and needs the saved
        // directory to return to.
        OpenFileTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "links of other users need the superuser";
        fs::create_directory("home");
        write_all("home/victim", "precious");
        fs::create_directory("home/realdir");
        fs::create_directory("shared");
        // Makes 4242 the directory's owner, which is the link owner in the third case; 5353 is
        // then a stranger to both saver and directory.
        ASSERT_EQ(chown("shared", 4242, 4242), 0);
    }
    // A link in shared/ that the rule judges by its owner and by shared/'s mode.
    void plant(const char *name, const fs::path &to, const LinkCase &c) {
        ASSERT_EQ(chmod("shared", c.dir_mode), 0);
        fs::create_symlink(to, fs::path("shared") / name);
        // lchown changes the link itself. chown would follow it and give the victim away, leaving
        // the link with the saver.
        ASSERT_EQ(lchown((fs::path("shared") / name).c_str(), c.link_owner, c.link_owner), 0);
    }
};

TEST_F(ProtectedLinks, ASaveFollowsALinkOnlyWhereTheRuleAllows) {
    for (const LinkCase &c : LINK_CASES) {
        SCOPED_TRACE(c.what);
        // A followed link has overwritten the victim in an earlier round, so each case starts by
        // putting the content back.
        write_all("home/victim", "precious");
        // The link itself, one spelt in other letters (found by the case-insensitive match),
        // and a link standing for a directory on the way.
        plant("pic.zq", dir_ / "home/victim", c);
        plant("OTHER.ZQ", dir_ / "home/victim", c);
        plant("dir", dir_ / "home/realdir", c);
        for (const char *name : {"shared/pic.zq", "shared/other.zq", "shared/dir/new.zq"}) {
            SCOPED_TRACE(name);
            const HFILE read = OpenFile(name, &of, OF_READ);
            if (read != HFILE_ERROR) _lclose(read);
            // new.zq does not exist yet when it is read, so that read tells nothing about the
            // link; only the save is judged for this name.
            const bool is_dir = std::strstr(name, "dir/") != nullptr;
            if (!is_dir) {
                EXPECT_EQ(read != HFILE_ERROR, c.followed);
            }
            const HFILE saved = save(name, &of, create, "planted");
            if (c.followed) {
                EXPECT_EQ(saved, 0);
            } else {
                EXPECT_EQ(saved, HFILE_ERROR);
                // The reason is checked as well, so that a save failing for some other cause does
                // not pass for a refusal.
                EXPECT_EQ(of.nErrCode, ERROR_UNSAFE_LINK);
            }
        }
        EXPECT_EQ(read_all("home/victim"), c.followed ? "planted" : "precious");
        EXPECT_EQ(fs::exists("home/realdir/new.zq"), c.followed);
        EXPECT_TRUE(fs::is_symlink("shared/pic.zq")) << "a link stays a link";
        // Exactly the three planted links remain, so the target was replaced in its own directory
        // and no temporary file stayed beside the links.
        EXPECT_EQ(names_in("shared"), (std::set<std::string>{"OTHER.ZQ", "dir", "pic.zq"}));
        // Clears away new.zq and, below, the links, because create_symlink fails on a name that
        // exists. Removing a link leaves its target alone.
        fs::remove_all("home/realdir");
        fs::create_directory("home/realdir");
        for (const char *name : {"pic.zq", "OTHER.ZQ", "dir"})
            fs::remove(fs::path("shared") / name);
    }
}

TEST_F(ProtectedLinks, ARefusedLinkIsExplainedInWords) {
    EXPECT_NE(std::string(file_error_text(ERROR_UNSAFE_LINK)).find("symbolic link"),
              std::string::npos);
}

// Whether the file at path was opened by anyone while f ran, seen by the kernel's notices.
template <typename F> bool opened_during(const char *path, F f) {
    // Non-blocking, so that the read below returns at once with an error, and not a wait, when
    // nothing was opened.
    const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(in, 0);
    // The watch belongs to the file and not to the name, so an open through a link or another
    // spelling is noticed as well.
    EXPECT_GE(inotify_add_watch(in, path, IN_OPEN), 0);
    f();
    alignas(inotify_event) char buf[4096];
    const ssize_t n = read(in, buf, sizeof buf);
    close(in);
    return n > 0;
}

TEST_F(OpenFileTest, NeitherAFifoNorADeviceIsEverOpened) {
    ASSERT_EQ(mkfifo("pipe.zq", 0666), 0);
    std::vector<std::string> names = {"pipe.zq"};
    // Making a device node needs privileges; where that is refused, the FIFO alone is tested.
    if (mknod("null.zq", S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("null.zq");
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // A refusal after opening would come too late: opening a FIFO for reading waits until a
        // writer appears, and opening a device can already have an effect. So the watch must stay
        // silent for every mode.
        EXPECT_FALSE(opened_during(name.c_str(), [&] {
            for (UINT mode : {exist_read, exist_write, OF_READ, OF_WRITE, OF_READWRITE, create})
                EXPECT_EQ(OpenFile(name.c_str(), &of, mode), HFILE_ERROR) << mode;
            // Also when reached through a link or by another spelling of its name.
            fs::create_symlink(name, "link.zq");
            EXPECT_EQ(OpenFile("link.zq", &of, OF_READ), HFILE_ERROR);
            fs::remove("link.zq");
            std::string upper = name;
            for (char &ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(OpenFile(upper.c_str(), &of, OF_READ), HFILE_ERROR);
        }));
    }
    EXPECT_TRUE(opened_during("pipe.zq", [] {
        // O_NONBLOCK lets this open of a FIFO return although nobody writes to it.
        const int fd = open("pipe.zq", O_RDONLY | O_NONBLOCK);
        close(fd);
    })) << "the watch sees an open";
}

// A process that is saving when the signal comes: the temporary file must not outlive it,
// and the process must end by the signal as it would without the file layer. Unnamed
// temporaries survive not even SIGKILL; named ones (the fallback) every catchable signal.
TEST_F(OpenFileTest, ASignalThatEndsTheProcessRemovesTheTemporaryFiles) {
    for (bool named : {false, true}) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGKILL}) {
            if (named && sig == SIGKILL) continue;
            SCOPED_TRACE(std::string(named ? "named, " : "unnamed, ") + strsignal(sig));
            write_all("pic.zq", "old");
            // The child has the same current directory and does the save; the parent outlives the
            // signal and looks at what is left.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const struct rlimit no_core {};
                setrlimit(RLIMIT_CORE, &no_core); // SIGQUIT would leave a core file here
                test_use_named_temporaries(named);
                OFSTRUCT of1{}, of2{};
                const HFILE a = OpenFile("pic.zq", &of1, create);
                const HFILE b = OpenFile("new.bmp", &of2, create);
                // The child leaves through _exit, with a number for the step that failed.
                // Returning into the test framework would run TearDown in the child and remove the
                // directory the parent still checks.
                if (a == HFILE_ERROR || b == HFILE_ERROR) _exit(3);
                _lwrite(a, "half", 4);
                // pic.zq, and the two temporaries when they have names.
                if (names_in(".").size() != (named ? 3u : 1u)) _exit(4);
                raise(sig);
                // Reached only if the signal did not end the process; the parent then sees an exit
                // status instead of a signal.
                _exit(5);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_EQ(names_in(dir_), std::set<std::string>{"pic.zq"});
            // The half-written text never reached the real name, whichever signal came.
            EXPECT_EQ(read_all("pic.zq"), "old");
        }
    }
}

TEST_F(OpenFileTest, AnIgnoredSignalStaysIgnored) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set before the create, so that whatever handling the file layer sets up for a save has
        // to respect it.
        signal(SIGHUP, SIG_IGN); // as under nohup
        OFSTRUCT of1{};
        const HFILE h = OpenFile("pic.zq", &of1, create);
        // Comes between open and close, when a temporary file exists. The process must carry on
        // and complete the save.
        raise(SIGHUP);
        _lwrite(h, "done", 4);
        _exit(_lclose(h) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_all("pic.zq"), "done");
}

TEST_F(OpenFileTest, TheOldContentStaysUntilTheCloseSucceeds) {
    write_all("pic.bmp", "old");
    const HFILE h = OpenFile("pic.bmp", &of, create);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "new!", 4), 4u);
    // Seen under its own name the file is unchanged while the new bytes are already written, so a
    // crash before the close costs only the new version.
    EXPECT_EQ(read_all("pic.bmp"), "old");
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(read_all("pic.bmp"), "new!");
}

struct HookCase {
    // The two writes below need 6 + 4 = 10 bytes in total.
    long budget; // bytes the hook lets through before writes fail
    bool saved;
};

class FailingWrites : public OpenFileTest, public testing::WithParamInterface<HookCase> {};

TEST_P(FailingWrites, AnIncompleteSaveLeavesTheOldFileAndNoTemporaryFile) {
    // The content includes a zero byte, so the length 15 is given; a save that damaged the old
    // file beyond the zero would be noticed.
    const std::string old_bytes("BM\0\x01old picture", 15);
    write_all("pic.bmp", old_bytes);
    test_fail_writes_after(GetParam().budget);

    const HFILE h = OpenFile("pic.bmp", &of, create);
    ASSERT_NE(h, HFILE_ERROR);
    _lwrite(h, "header", 6);
    _lwrite(h, "rows", 4);
    // Writing works again before the close. The close must still fail because of the earlier
    // write, or a picture with missing rows would replace the old one.
    test_fail_writes_after(-1);
    const HFILE closed = _lclose(h);

    if (GetParam().saved) {
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(read_all("pic.bmp"), "headerrows");
    } else {
        EXPECT_EQ(closed, HFILE_ERROR);
        EXPECT_EQ(read_all("pic.bmp"), old_bytes);
    }
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"pic.bmp"});
}

// Budget 3 cuts into "header", 6 fails just before "rows", and 9 loses the last byte only. From 10
// on everything fits and the save must succeed.
INSTANTIATE_TEST_SUITE_P(Budgets, FailingWrites,
                         testing::Values(HookCase{0, false}, HookCase{3, false}, HookCase{6, false},
                                         HookCase{9, false}, HookCase{10, true},
                                         HookCase{100, true}));

TEST_F(OpenFileTest, AShortWriteReportsTheBytesWrittenAndLaterWritesFail) {
    test_fail_writes_after(2);
    const HFILE h = OpenFile("pic.bmp", &of, create);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "abcd", 4), 2u);
    EXPECT_EQ(_lwrite(h, "ef", 2), static_cast<UINT>(HFILE_ERROR));
    test_fail_writes_after(-1);
    // Writing is possible again, but a handle that once fell short stays failed; accepting "gh"
    // now would leave a gap after "ab".
    EXPECT_EQ(_lwrite(h, "gh", 2), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    EXPECT_FALSE(fs::exists("pic.bmp"));
    EXPECT_TRUE(names_in(dir_).empty());
}

TEST_F(OpenFileTest, AFailedRenameKeepsWhatIsThereAndRemovesTheTemporaryFile) {
    const HFILE h = OpenFile("pic.bmp", &of, create);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "data", 4), 4u);
    // Meanwhile something else took the name: a directory with content cannot be replaced.
    fs::create_directory("pic.bmp");
    // The name was free when the file was opened, so the obstacle shows only when the close
    // renames. The close has to report it and remove its temporary file.
    write_all("pic.bmp/inside", "x");
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    EXPECT_EQ(read_all("pic.bmp/inside"), "x");
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"pic.bmp"});
}

TEST_F(OpenFileTest, CreateInADirectoryThatCannotBeWrittenFails) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes every directory";
    fs::create_directory("locked");
    write_all("locked/pic.zq", "old");
    fs::permissions("locked", static_cast<fs::perms>(0555));
    EXPECT_EQ(OpenFile("locked/pic.zq", &of, create), HFILE_ERROR);
    EXPECT_EQ(read_all("locked/pic.zq"), "old");
    // Gives the owner write access back so that TearDown can remove the directory.
    fs::permissions("locked", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(names_in(dir_ / "locked"), std::set<std::string>{"pic.zq"});
}

TEST_F(OpenFileTest, CreateThroughALinkWritesItsTargetAndKeepsTheLink) {
    fs::create_directory("real");
    write_all("real/pic.bmp", "old");
    fs::permissions("real/pic.bmp", static_cast<fs::perms>(0600));
    // Link targets are relative to the directory that holds the link, and link2.bmp leads to the
    // file by way of link.bmp, so two links have to be followed.
    fs::create_symlink("real/pic.bmp", "link.bmp");
    fs::create_symlink("link.bmp", "link2.bmp");

    EXPECT_EQ(save("link2.bmp", &of, create, "new"), 0);
    // The record keeps the name the caller used, not the target at the end of the links.
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "link2.bmp").native());
    EXPECT_TRUE(fs::is_symlink("link.bmp"));
    EXPECT_TRUE(fs::is_symlink("link2.bmp"));
    EXPECT_EQ(read_all("real/pic.bmp"), "new");
    EXPECT_EQ(permissions_of("real/pic.bmp"), 0600u);
    EXPECT_EQ(names_in(dir_ / "real"), std::set<std::string>{"pic.bmp"});
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"link.bmp", "link2.bmp", "real"}));
}

TEST_F(OpenFileTest, CreateThroughADanglingLinkMakesItsTarget) {
    // made.bmp does not exist yet. The save must create it and not put a plain file in the link's
    // place.
    fs::create_symlink("made.bmp", "link.bmp");
    EXPECT_EQ(save("link.bmp", &of, create, "new"), 0);
    EXPECT_TRUE(fs::is_symlink("link.bmp"));
    EXPECT_EQ(read_all("made.bmp"), "new");
}

TEST_F(OpenFileTest, CreateThroughALinkLoopFails) {
    fs::create_symlink("b.bmp", "a.bmp");
    fs::create_symlink("a.bmp", "b.bmp");
    EXPECT_EQ(OpenFile("a.bmp", &of, create), HFILE_ERROR);
}

TEST_F(OpenFileTest, ANameDifferingOnlyInCaseFindsTheOneFile) {
    write_all("PIC.ZQ", "upper");
    ASSERT_NE(OpenFile("pic.zq", &of, exist_read), HFILE_ERROR);
    // The record takes the spelling found on disk, so a later reopen needs no further search.
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "PIC.ZQ").native());
    // A save under the other spelling replaces that file rather than adding a second one.
    EXPECT_EQ(save("Pic.Zq", &of, create, "saved"), 0);
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "PIC.ZQ").native());
    EXPECT_EQ(read_all("PIC.ZQ"), "saved");
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"PIC.ZQ"});
}

TEST_F(OpenFileTest, SeveralCaseVariantsNeedTheExactSpelling) {
    write_all("Pic.zq", "mixed");
    write_all("PIC.ZQ", "upper");
    // Both files match when case is ignored and neither matches exactly, so there is no right
    // choice. The create is refused too, and the listing below shows that no third spelling was
    // added.
    EXPECT_EQ(OpenFile("pic.zq", &of, exist_read), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pic.zq", &of, create), HFILE_ERROR);
    ASSERT_NE(OpenFile("Pic.zq", &of, exist_read), HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), (dir_ / "Pic.zq").native());
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"PIC.ZQ", "Pic.zq"}));
}

TEST_F(OpenFileTest, CaseFoldingLeavesMultibyteCharactersAlone) {
    // Only the ASCII letters are folded: T and ZQ match t and zq, while the two-byte É must agree
    // byte for byte.
    write_all("\xC3\x89T\xC3\x89.zq", "x"); // ÉTÉ.zq
    EXPECT_NE(OpenFile("\xC3\x89t\xC3\x89.ZQ", &of, exist_read), HFILE_ERROR);
    EXPECT_EQ(OpenFile("\xC3\xA9t\xC3\xA9.zq", &of, exist_read), HFILE_ERROR); // été.zq
}

TEST_F(OpenFileTest, APathTooLongForTheRecordIsRefusedNotCut) {
    fs::path deep = dir_;
    // Lengthens the path until the directory alone has at least 130 characters, more than the 128
    // bytes of the path field in the Windows OFSTRUCT. A cut path could name a different file.
    while (deep.native().size() < 130)
        deep /= "subdirectory";
    fs::create_directories(deep);
    write_all(deep / "pic.zq", "old");
    const std::string name = (deep / "pic.zq").native();
    EXPECT_EQ(OpenFile(name.c_str(), &of, exist_read), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "");
    EXPECT_EQ(OpenFile(name.c_str(), &of, create), HFILE_ERROR);
    EXPECT_EQ(read_all(deep / "pic.zq"), "old");
    EXPECT_EQ(names_in(deep), std::set<std::string>{"pic.zq"});
}

TEST_F(OpenFileTest, AnExistenceTestWithCreateNeverTouchesTheFile) {
    write_all("pic.zq", "old");
    // The existence test wins over the create flag; otherwise merely asking for the file would
    // empty it.
    EXPECT_NE(OpenFile("pic.zq", &of, OF_EXIST | OF_CREATE), HFILE_ERROR);
    EXPECT_EQ(read_all("pic.zq"), "old");
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"pic.zq"});
}

TEST_F(OpenFileTest, UnknownModeBitsAreRefused) {
    write_all("pic.zq", "old");
    // The last value sets an unknown bit beside the valid existence test, so one known flag does
    // not excuse the rest. The content check at the end shows that the delete flag did nothing.
    for (UINT mode : {0x0003u, 0x0200u /* delete */, 0x0100u, 0x4000u | 0x0400u}) {
        EXPECT_EQ(OpenFile("pic.zq", &of, mode), HFILE_ERROR) << std::hex << mode;
    }
    EXPECT_EQ(read_all("pic.zq"), "old");
}

TEST_F(OpenFileTest, AReadHandleRefusesWritesAndAClosedHandleRefusesEverything) {
    write_all("pic.zq", "old");
    const HFILE h = OpenFile("pic.zq", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    // The refused write must not spoil the handle: it still closes with 0.
    EXPECT_EQ(_lwrite(h, "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(h), 0);

    char byte = 0;
    EXPECT_EQ(_lread(h, &byte, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lwrite(h, "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    // 0, 1 and 2 are the descriptors of the standard streams. They must be unknown here, or a
    // stray handle value could read from or close one of them.
    for (HFILE unknown : {HFILE_ERROR, 0, 1, 2, 32767, 1 << 20}) {
        if (unknown == h) continue;
        EXPECT_EQ(_lread(unknown, &byte, 1), static_cast<UINT>(HFILE_ERROR)) << unknown;
        EXPECT_EQ(_lclose(unknown), HFILE_ERROR) << unknown;
    }
    EXPECT_EQ(read_all("pic.zq"), "old");
}

TEST_F(OpenFileTest, HandlesAreNotReusedAtOnce) {
    write_all("pic.zq", "old");
    const HFILE first = OpenFile("pic.zq", &of, OF_READ);
    ASSERT_NE(first, HFILE_ERROR);
    ASSERT_EQ(_lclose(first), 0);
    const HFILE second = OpenFile("pic.zq", &of, OF_READ);
    ASSERT_NE(second, HFILE_ERROR);
    // A new open gets a new number even though the old one is free again, so a second close of the
    // first handle hits nothing.
    EXPECT_NE(second, first);
    EXPECT_EQ(_lclose(first), HFILE_ERROR) << "a stale handle must not close the new file";
    EXPECT_EQ(_lclose(second), 0);
}

TEST_F(OpenFileTest, WritingInPlaceKeepsTheRestAndAZeroCountCutsNothing) {
    write_all("pic.zq", "abcdef");
    const HFILE h = OpenFile("pic.zq", &of, OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // Without the create flag the write goes straight into the existing file from its start: two
    // of the six bytes change and "cdef" stays.
    EXPECT_EQ(_lwrite(h, "XY", 2), 2u);
    EXPECT_EQ(_lwrite(h, "", 0), 0u);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(read_all("pic.zq"), "XYcdef");
}

TEST_F(OpenFileTest, ReadsAndWritesWithoutABufferFailUnlessTheCountIsZero) {
    write_all("pic.zq", "old");
    const HFILE h = OpenFile("pic.zq", &of, OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // A missing buffer matters only when bytes are to be moved; a count of zero succeeds with 0
    // and never needs it.
    EXPECT_EQ(_lread(h, nullptr, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lwrite(h, nullptr, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lread(h, nullptr, 0), 0u);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(read_all("pic.zq"), "old");
}

} // namespace

namespace {

// --- pairs ------------------------------------------------------------------------------

// Opens pic.bmp and pic.zq for creating, writes tag into both and puts them in as a pair.
HFILE save_pair(const std::string &tag) {
    // Each file has a record of its own, as both are open at the same time.
    OFSTRUCT of1{}, of2{};
    const HFILE bmp = OpenFile("pic.bmp", &of1, create);
    const HFILE zq = OpenFile("pic.zq", &of2, create);
    if (bmp == HFILE_ERROR || zq == HFILE_ERROR) return HFILE_ERROR;
    _lwrite(bmp, tag.data(), static_cast<UINT>(tag.size()));
    _lwrite(zq, tag.data(), static_cast<UINT>(tag.size()));
    const HFILE failed = _lclosepair(bmp, zq);
    // Turns the failed handle into a number that tests can compare: 0 when both files are in, 1
    // for the picture, 2 for the parameter file.
    return failed == 0 ? 0 : failed == bmp ? 1 : 2;
}

struct PairCase {
    bool named;        // temporaries named from the start
    bool old_pair;     // an old pair is there
    int renames_first; // renames that succeed before one fails; -1: none fails
};

class Pairs : public OpenFileTest, public testing::WithParamInterface<PairCase> {};

// All or nothing: the failure of either step leaves the old pair (or its absence) whole, with
// no temporary and no kept copy of the old picture behind.
TEST_P(Pairs, APairGoesInWholeOrNotAtAll) {
    const PairCase c = GetParam();
    test_use_named_temporaries(c.named);
    if (c.old_pair) {
        write_all("pic.bmp", "old picture");
        write_all("pic.zq", "old parameters");
    }
    // A count of 0 fails the picture's rename; a count of 1 lets that pass and fails the parameter
    // file's, after the new picture is already in place.
    test_fail_rename_after(c.renames_first);
    const HFILE result = save_pair("new");
    test_fail_rename_after(-1);
    // The number of renames that passed, plus one, names the file that failed: 0 gives 1, the
    // picture, and 1 gives 2, the parameter file.
    EXPECT_EQ(result, c.renames_first < 0 ? 0 : c.renames_first + 1);
    if (c.renames_first < 0) {
        EXPECT_EQ(read_all("pic.bmp"), "new");
        EXPECT_EQ(read_all("pic.zq"), "new");
    } else if (c.old_pair) {
        EXPECT_EQ(read_all("pic.bmp"), "old picture");
        EXPECT_EQ(read_all("pic.zq"), "old parameters");
    }
    const std::set<std::string> pair{"pic.bmp", "pic.zq"}, none;
    // Where there was no old pair, a failed save must leave the directory empty, so a picture that
    // had already gone in is taken out again.
    EXPECT_EQ(names_in(dir_), c.old_pair || c.renames_first < 0 ? pair : none);
}

// The cases with a count of 1 are the hard ones, since the first rename has to be undone: back to
// the old picture if there was one, to no file if not.
INSTANTIATE_TEST_SUITE_P(Steps, Pairs,
                         testing::Values(PairCase{false, true, -1}, PairCase{false, true, 0},
                                         PairCase{false, true, 1}, PairCase{false, false, 1},
                                         PairCase{true, true, -1}, PairCase{true, true, 1},
                                         PairCase{true, false, 0}, PairCase{true, false, 1}));

TEST_F(OpenFileTest, APairWhoseWriteFailedChangesNeitherFile) {
    write_all("pic.bmp", "old picture");
    write_all("pic.zq", "old parameters");
    test_fail_writes_after(5); // the parameter file's write comes up short
    // Both files get the four bytes of "new!". The picture uses four of the five allowed and the
    // parameter file gets only one, so the result is 2 and the complete picture is held back too.
    EXPECT_EQ(save_pair("new!"), 2);
    test_fail_writes_after(-1);
    EXPECT_EQ(read_all("pic.bmp"), "old picture");
    EXPECT_EQ(read_all("pic.zq"), "old parameters");
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"pic.bmp", "pic.zq"}));
}

// Two processes saving the same pair at once: the one that starts first is slow between its
// two renames, the other comes in meanwhile. It must wait, so the pair that stands is the
// second writer's whole, never its picture beside the first one's parameters.
TEST_F(OpenFileTest, TwoWritersOfOnePairTakeTurns) {
    // The first round starts in an empty directory and the second on top of the pair left by the
    // first, so new files and replacements are both covered.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                // A read at the pipe ends only when no write end is open any more, so each child
                // has to close its own copy before it waits.
                close(start[1]);
                char go;
                if (read(start[0], &go, 1) != 0) _exit(3); // both start at the close
                test_use_named_temporaries(named);
                // The first child pauses between its renames, and the second starts a tenth of a
                // second late so that it arrives within that pause.
                if (k == 0)
                    test_pause_between_pair_renames(300);
                else
                    usleep(100000);
                _exit(save_pair(k ? "second" : "first") == 0 ? 0 : 4);
            }
        }
        close(start[0]);
        // Closes the last write end, which releases both children at the same moment.
        close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // Both names must hold the later writer's text; one "first" beside one "second" would mean
        // that the two saves had mixed.
        EXPECT_EQ(read_all("pic.bmp"), "second");
        EXPECT_EQ(read_all("pic.zq"), "second");
        EXPECT_EQ(names_in(dir_), (std::set<std::string>{"pic.bmp", "pic.zq"}));
    }
}

// A signal that arrives between the two renames waits until the pair is in, then ends the
// process as it would have.
TEST_F(OpenFileTest, ASignalBetweenThePairsRenamesWaitsForTheSecond) {
    write_all("pic.bmp", "old");
    write_all("pic.zq", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test_pause_between_pair_renames(300);
        save_pair("new");
        _exit(0);
    }
    // New content in pic.bmp is the sign that the first rename is done and the child is in its
    // pause. The count of tries keeps a child that never gets there from hanging the test.
    for (int tries = 0; read_all("pic.bmp") != "new" && tries < 2000; ++tries)
        usleep(1000);
    ASSERT_EQ(read_all("pic.bmp"), "new") << "the first rename never came";
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child calls _exit(0) after the pair, so ending by the signal shows that it was only
    // delayed and not swallowed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(read_all("pic.zq"), "new");
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"pic.bmp", "pic.zq"}));
}

// In a sticky directory only a file's owner (or the directory's) may rename over it, so
// another user's parameter file that anyone may write is still refused before any write.
TEST_F(OpenFileTest, AnotherUsersFileInAStickyDirectoryIsRefusedBeforeWriting) {
    if (geteuid() != 0) GTEST_SKIP() << "files of other users need the superuser";
    // mkdtemp creates the directory for its owner alone; without this, user 5353 could not even
    // reach the files inside.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    fs::create_directory("shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
    for (const auto &[name, owner] :
         {std::pair{"shared/theirs.zq", 4242}, {"shared/mine.zq", 5353}}) {
        write_all(name, "old");
        // Anyone may write to both files, so their permission bits cannot be the cause of a
        // refusal; only the owner tells them apart.
        ASSERT_EQ(chmod(name, 0666), 0);
        ASSERT_EQ(chown(name, owner, owner), 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (setgid(5353) != 0 || setuid(5353) != 0) _exit(2);
        OFSTRUCT of1{};
        // The refusal must come at the open. At the close, the caller would already have written
        // everything in vain.
        if (OpenFile("shared/theirs.zq", &of1, create) != HFILE_ERROR) _exit(3);
        if (of1.nErrCode != EPERM) _exit(4);
        _exit(save("shared/mine.zq", &of1, create, "new") == 0 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_all("shared/theirs.zq"), "old");
    EXPECT_EQ(read_all("shared/mine.zq"), "new");
}

// --- one file under two names -----------------------------------------------------------

TEST_F(OpenFileTest, NamesOfOneFileAreTheSameFileWhateverTheirLetterCase) {
    // All files have the same content, so a comparison by content would call them all the same and
    // fail the cases below.
    write_all("PIC.bmp", "x");
    write_all("Photo.bmp", "x");
    write_all("other.zq", "x");
    fs::create_directory("sub");
    write_all("sub/PIC.bmp", "x");
    fs::create_symlink("other.zq", "link.bmp");
    // A hard link has no target path to resolve, so only the identity of the file itself can show
    // that hard.bmp and other.zq are one.
    fs::create_hard_link("other.zq", "hard.bmp");
    // new.BMP and new.bmp do not exist, yet they count as the same because a save to either would
    // meet the other. The two PIC.bmp in different directories are different files despite their
    // equal names.
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"PIC.BMP", "PIC.bmp", true},     {"photo.BMP", "photo.bmp", true},
        {"new.BMP", "new.bmp", true},     {"./PIC.bmp", "PIC.bmp", true},
        {"link.bmp", "other.zq", true},   {"hard.bmp", "other.zq", true},
        {"PIC.zq", "PIC.bmp", false},     {"sub/PIC.bmp", "PIC.bmp", false},
        {"other.zq", "Photo.bmp", false}, {"new.zq", "new.bmp", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSameFile(c.a, c.b), c.same ? TRUE : FALSE) << c.a << " " << c.b;
}

} // namespace
