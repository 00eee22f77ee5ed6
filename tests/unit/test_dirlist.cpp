/*
 * Checks path splitting, wildcard matching and case folding as plain string functions over tables
 * of values, then directory listing against a real temporary tree. list_directory takes a writable
 * path, makes its directory part the current directory, leaves only the pattern in the buffer and
 * fills a DirListing; a refused path leaves the buffer, the current directory and the listing as
 * they were. Because the current directory belongs to the whole process, the ListDirectory fixture
 * saves it before building its tree and goes back to it before deleting that tree.
 */
#include "platform/file/dirlist.h"
#include "platform/file/name_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// kind_files asks for files alone and kind_directories for directories alone; DDL_DIRECTORY passed
// by itself asks for both.
constexpr UINT kind_files = 0x0000, kind_directories = 0xC010;

// The directory part loses the slash it was cut at, except for the root, where "/" has to stay
// because an empty directory means that no slash was given.
struct SplitCase {
    const char *path, *directory, *pattern;
};

class SplitPath : public testing::TestWithParam<SplitCase> {};

// "a/b/c" is cut at its second slash into "a/b" and "c". Without a slash the whole text is the
// pattern, even for "c:*.zq", and with nothing after the slash the pattern is empty.
TEST_P(SplitPath, SplitsAtTheLastSlash) {
    const PathParts parts = split_path(GetParam().path);
    EXPECT_EQ(parts.directory, GetParam().directory);
    EXPECT_EQ(parts.pattern, GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPath,
    testing::Values(SplitCase{"*.zq", "", "*.zq"}, SplitCase{"dir/*.zq", "dir", "*.zq"},
                    SplitCase{"dir/", "dir", ""}, SplitCase{"a/b/c", "a/b", "c"},
                    SplitCase{"/", "/", ""}, SplitCase{"/x.zq", "/", "x.zq"},
                    SplitCase{"../", "..", ""}, SplitCase{"c:*.zq", "", "c:*.zq"},
                    SplitCase{"", "", ""},
                    SplitCase{"\xE6\x97\xA5/\xE6\x9C\xAC*.zq", "\xE6\x97\xA5", "\xE6\x9C\xAC*.zq"},
                    // A malformed lead byte does not swallow the "/" after it.
                    SplitCase{"\xE6/x", "\xE6", "x"}));

struct MatchCase {
    const char *pattern, *name;
    bool matches;
};

class PatternMatch : public testing::TestWithParam<MatchCase> {};

// A pattern has to cover the whole name, so "*.zq" refuses "pic.zqx". A star may stand for
// nothing, as in "noname*.zq" for "noname.zq", but "*?" still needs one character and refuses the
// empty name.
TEST_P(PatternMatch, FoldsAsciiCaseAndKeepsCharactersWhole) {
    EXPECT_EQ(name_matches_pattern(GetParam().pattern, GetParam().name), GetParam().matches);
}

// "a*b*c" matches "aXbYbZc" because the second star can take "YbZ"; it refuses "aXbYcZ" because
// nothing in the pattern covers the final Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatch,
    testing::Values(MatchCase{"*.zq", "PIC.ZQ", true}, MatchCase{"*.ZQ", "pic.zq", true},
                    MatchCase{"*.zq", "pic.zqx", false}, MatchCase{"*.zq", "zq", false},
                    MatchCase{"*.bmp", "a.bmp.zq", false}, MatchCase{"*.zq", "a.bmp.zq", true},
                    MatchCase{"noname*.zq", "NONAME12.ZQ", true},
                    MatchCase{"noname*.zq", "noname.zq", true}, MatchCase{"a*b*c", "aXbYbZc", true},
                    MatchCase{"a*b*c", "aXbYcZ", false}, MatchCase{"*", "anything", true},
                    MatchCase{"**x", "abx", true}, MatchCase{"pic.zq", "PIC.ZQ", true},
                    MatchCase{"pic.zq", "pic.zq ", false}, MatchCase{"?.zq", "a.zq", true},
                    MatchCase{"?.zq", "ab.zq", false},
                    // "?" is one whole character, however many bytes it takes.
                    MatchCase{"?.zq", "\xC3\xA9.zq", true},
                    MatchCase{"??.zq", "\xC3\xA9.zq", false},
                    MatchCase{"?.zq", "\xF0\x9F\x98\x80.zq", true},
                    MatchCase{"*\xE6\x97\xA5*", "a\xE6\x97\xA5z", true},
                    // Only ASCII letters fold: É and é differ.
                    MatchCase{"\xC3\x89.zq", "\xC3\xA9.zq", false},
                    // A malformed byte is one character and never half of another.
                    MatchCase{"?", "\xE6", true}, MatchCase{"\xE6", "\xE6\x97\xA5", false},
                    MatchCase{"*?", "", false}, MatchCase{"", "a", false}));

TEST(NamesEqualFolded, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(names_equal_folded("Pic.ZQ", "pIC.zq"));
    EXPECT_FALSE(names_equal_folded("pic.zq", "pic.zq2"));
    // The two codes differ by 0x20, exactly as an upper and a lower case letter do, so folding by
    // that bit without a range check would make them equal.
    EXPECT_FALSE(names_equal_folded("[", "{")); // 0x5B and 0x7B are no letters
    // The second bytes, 0x89 and 0xA9, also differ by 0x20, so folding must leave bytes outside
    // ASCII alone.
    EXPECT_FALSE(names_equal_folded("\xC3\x89", "\xC3\xA9"));
}

struct SelectCase {
    DirEntry entry;
    const char *shown, *selected;
};

class SelectText : public testing::TestWithParam<SelectCase> {};

// The kind comes from the entry's flag and not from brackets in its name. The selected text of a
// directory ends in a slash so that split_path reads it back as a directory with an empty pattern:
// "sub/" gives "sub" and "".
TEST_P(SelectText, DirectoriesGetBracketsAndASlash) {
    EXPECT_EQ(dir_entry_text(GetParam().entry), GetParam().shown);
    EXPECT_EQ(dir_select_text(GetParam().entry), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectText,
                         testing::Values(SelectCase{{"PIC.ZQ", false}, "PIC.ZQ", "PIC.ZQ"},
                                         SelectCase{{"sub", true}, "[sub]", "sub/"},
                                         SelectCase{{"..", true}, "[..]", "../"},
                                         // A file may be named like a directory entry.
                                         SelectCase{{"[x]", false}, "[x]", "[x]"},
                                         SelectCase{{"a]b", true}, "[a]b]", "a]b/"}));

// Keeps the order of the listing, so comparisons with its result check the sorting as well as the
// names.
std::vector<std::string> texts(const DirListing &listing) {
    std::vector<std::string> out;
    for (const DirEntry &e : listing.entries)
        out.push_back(dir_entry_text(e));
    return out;
}

// Each test lists a fresh directory tree of its own and restores the current directory.
class ListDirectory : public testing::Test {
  protected:
    void SetUp() override {
        // Must be read before the change of directory below, since TearDown has no other record of
        // where the process was.
        saved_cwd_ = fs::current_path();
        // mkdtemp replaces the X characters in place, so the path is copied into a string that can
        // be written to.
        std::string tmpl = (fs::temp_directory_path() / "quazel-dirlist-XXXXXX").native();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The temporary directory may be reached through a symbolic link, while the current
        // directory is reported with links resolved; without this the path comparisons in the
        // tests could fail.
        dir_ = fs::canonical(tmpl);
        fs::current_path(dir_);
        // The mixed case shows the sort order: by byte value "PIC.ZQ" comes before "b.zq", which
        // an order that ignores case would turn round.
        for (const char *name : {"PIC.ZQ", "b.zq", "c.bmp", "noext", ".hidden.zq"})
            std::ofstream(dir_ / name) << "x";
        fs::create_directories(dir_ / "sub" / "deeper");
        fs::create_directory(dir_ / ".config");
        std::ofstream(dir_ / "sub" / "IN.ZQ") << "x";
    }
    void TearDown() override {
        // Leaves the tree before it is deleted, as a test may have ended in one of its
        // subdirectories.
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }

    fs::path saved_cwd_, dir_;
    // Starts empty in each test, because the framework builds a new fixture object every time; the
    // test of invalid paths relies on that.
    DirListing listing;
};

// ".hidden.zq" fits the pattern too and is still left out. With no directory part the current
// directory stays, and the listing reports its full path.
TEST_F(ListDirectory, FilesMatchThePatternWithoutRegardToCase) {
    char path[32] = "*.zq";
    ASSERT_TRUE(list_directory(path, kind_files, &listing));
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"PIC.ZQ", "b.zq"}));
    EXPECT_STREQ(path, "*.zq");
    EXPECT_EQ(listing.directory, dir_.native());
    EXPECT_EQ(fs::current_path(), dir_);
}

// name_matches_pattern refuses "a" for an empty pattern, so listing everything in that case is a
// rule of list_directory and not of the matcher.
TEST_F(ListDirectory, AnEmptyPatternListsEveryVisibleFile) {
    char path[32] = "./";
    ASSERT_TRUE(list_directory(path, kind_files, &listing));
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"PIC.ZQ", "b.zq", "c.bmp", "noext"}));
    EXPECT_STREQ(path, "");
}

// Hidden ones (".config") are left out, as hidden files are; a typed ".config/" still
// enters it.
TEST_F(ListDirectory, VisibleDirectoriesAreListedUnfilteredWithTheParentFirst) {
    char path[32] = "*.zq";
    // "sub" does not fit "*.zq" but is listed: the pattern filters files only.
    ASSERT_TRUE(list_directory(path, kind_directories, &listing));
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_STREQ(path, "*.zq");
    char hidden[32] = ".config/*.zq";
    ASSERT_TRUE(list_directory(hidden, kind_directories, &listing));
    EXPECT_EQ(listing.directory, (dir_ / ".config").native());
}

TEST_F(ListDirectory, FilesAndDirectoriesTogetherWithoutExclusive) {
    char path[32] = "*.bmp";
    ASSERT_TRUE(list_directory(path, DDL_DIRECTORY, &listing));
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"c.bmp", "[..]", "[sub]"}));
}

// The link targets are relative and resolve inside the tree. "tosub" gets brackets like a
// directory, and "dangling.zq" is missing although its name fits the pattern.
TEST_F(ListDirectory, LinksCountAsWhatTheyLeadToAndDanglingOnesAreLeftOut) {
    fs::create_directory_symlink("sub", "tosub");
    fs::create_symlink("b.zq", "tofile.zq");
    fs::create_symlink("gone.zq", "dangling.zq");
    char path[32] = "*.zq";
    ASSERT_TRUE(list_directory(path, DDL_DIRECTORY, &listing));
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"PIC.ZQ", "b.zq", "tofile.zq", "[..]",
                                                        "[sub]", "[tosub]"}));
}

TEST_F(ListDirectory, TheDirectoryPartBecomesCurrentAndStaysSo) {
    char path[32] = "sub/*.zq";
    ASSERT_TRUE(list_directory(path, kind_files, &listing));
    EXPECT_EQ(texts(listing), std::vector<std::string>{"IN.ZQ"});
    EXPECT_STREQ(path, "*.zq");
    EXPECT_EQ(fs::current_path(), dir_ / "sub");
    EXPECT_EQ(listing.directory, (dir_ / "sub").native());

    // The next listing, relative again, starts from there.
    char up[32] = "../*.ZQ";
    // Resolved from "sub", where the first call left the process, so ".." leads back to the top of
    // the tree. The pattern keeps its own case in the buffer.
    ASSERT_TRUE(list_directory(up, kind_directories, &listing));
    EXPECT_EQ(fs::current_path(), dir_);
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_STREQ(up, "*.ZQ");
}

TEST_F(ListDirectory, AnAbsoluteDirectoryPartWorksFromAnywhere) {
    const std::string text = (dir_ / "sub" / "deeper").native() + "/*.zq";
    // The full path may not fit the small arrays used elsewhere, so the buffer is sized from the
    // text and closed with a zero by hand.
    std::vector<char> path(text.begin(), text.end());
    path.push_back('\0');
    ASSERT_TRUE(list_directory(path.data(), kind_directories, &listing));
    EXPECT_EQ(texts(listing), std::vector<std::string>{"[..]"});
    EXPECT_EQ(listing.directory, (dir_ / "sub" / "deeper").native());
    EXPECT_STREQ(path.data(), "*.zq");
}

// The contents of the root differ between machines, so only properties are checked: at least one
// entry, directories alone, and no "..".
TEST_F(ListDirectory, TheRootHasNoParentEntry) {
    char path[32] = "/*";
    ASSERT_TRUE(list_directory(path, kind_directories, &listing));
    EXPECT_EQ(listing.directory, "/");
    ASSERT_FALSE(listing.entries.empty());
    for (const DirEntry &e : listing.entries) {
        EXPECT_TRUE(e.is_directory);
        EXPECT_NE(e.name, "..");
    }
}

TEST_F(ListDirectory, AnInvalidDirectoryPartChangesNothing) {
    // A marker that a failed call must leave in place.
    listing.directory = "before";
    for (const char *text : {"nosuch/*.zq", "PIC.ZQ/*.zq", "sub/nosuch/", "nosuch/"}) {
        char path[32];
        std::strcpy(path, text);
        EXPECT_FALSE(list_directory(path, kind_directories, &listing)) << text;
        // Uses the same buffer as the call above, so it also depends on that call having left the
        // path whole.
        EXPECT_FALSE(list_directory(path, kind_files, &listing)) << text;
        EXPECT_STREQ(path, text);
        EXPECT_EQ(fs::current_path(), dir_);
        EXPECT_EQ(listing.directory, "before");
        EXPECT_TRUE(listing.entries.empty());
    }
}

TEST_F(ListDirectory, ADirectoryThatCannotBeReadChangesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every directory";
    // With execute permission alone the directory can be entered but not read, so the failure may
    // come after the change of directory, which then has to be undone.
    fs::permissions(dir_ / "sub", fs::perms::owner_exec);
    char path[32] = "sub/*.zq";
    EXPECT_FALSE(list_directory(path, kind_files, &listing));
    // Put back before the checks, so that TearDown can read and delete the directory.
    fs::permissions(dir_ / "sub", fs::perms::owner_all);
    EXPECT_STREQ(path, "sub/*.zq");
    EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(ListDirectory, MultibyteNamesAreListedAndMatchedWhole) {
    std::ofstream(dir_ / "\xE7\x94\xBB.zq") << "x";             // 画.zq
    std::ofstream(dir_ / "\xE7\x94\xBB\xE5\x83\x8F.zq") << "x"; // 画像.zq
    fs::create_directory(dir_ / "\xE6\x97\xA5");                // 日
    // The question mark takes all three bytes of the first name's character and refuses the second
    // name, which has two characters before the dot.
    char path[32] = "?.zq";
    ASSERT_TRUE(list_directory(path, kind_files, &listing));
    EXPECT_EQ(texts(listing), (std::vector<std::string>{"b.zq", "\xE7\x94\xBB.zq"}));

    char into[32] = "\xE6\x97\xA5/";
    ASSERT_TRUE(list_directory(into, kind_directories, &listing));
    EXPECT_EQ(fs::current_path(), dir_ / "\xE6\x97\xA5");
    EXPECT_STREQ(into, "");
}

} // namespace
