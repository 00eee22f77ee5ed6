/*
 * Pins down how the text helpers treat UTF-8, malformed bytes included. A table of lengths fixes
 * AnsiNext, boundaries() walks text with it, and AnsiPrev is held to the positions that walk
 * finds. The copy, append and format helpers write into Guarded buffers, whose tail shows an
 * overrun. Each returns the length the whole result wanted, not what it wrote, so a value equal to
 * or above the buffer size means the text was cut.
 */
#include "platform/classic_user.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct StepCase {
    std::string text; // the first character's bytes and what follows
    std::size_t first_length;
};

void PrintTo(const StepCase &c, std::ostream *os) {
    // Going through unsigned char stops sign extension where char is signed: 0xC3 prints as \xc3,
    // not \xffffffc3.
    for (unsigned char ch : c.text)
        *os << "\\x" << std::hex << static_cast<int>(ch);
}

class AnsiNextStep : public testing::TestWithParam<StepCase> {};

TEST_P(AnsiNextStep, StepsOverOneWholeCharacter) {
    const std::string &text = GetParam().text;
    EXPECT_EQ(AnsiNext(text.c_str()) - text.c_str(),
              static_cast<std::ptrdiff_t>(GetParam().first_length));
}

// The empty string steps by 0, so a walk stays on the NUL. F4 8F BF BF is U+10FFFF, the last code
// point, and F4 90 is already past it. In E6 C3 A9 the second byte starts a character of its own,
// so E6 stands alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiNextStep,
    testing::Values(StepCase{"", 0}, StepCase{"a", 1}, StepCase{"/x", 1},
                    StepCase{"\xC3\xA9x", 2},         // é
                    StepCase{"\xE6\x97\xA5x", 3},     // 日
                    StepCase{"\xF0\x9F\x98\x80x", 4}, // an emoji
                    StepCase{"\xEF\xBF\xBF", 3}, StepCase{"\xF4\x8F\xBF\xBF", 4},
                    // Malformed: a stray trail byte, bytes that never start a character.
                    StepCase{"\x80\x80", 1}, StepCase{"\xBF", 1}, StepCase{"\xC0\x80", 1},
                    StepCase{"\xC1\xBF", 1}, StepCase{"\xF5\x80\x80\x80", 1}, StepCase{"\xFF", 1},
                    // Overlong, surrogate and beyond U+10FFFF: the lead alone.
                    StepCase{"\xE0\x80\x80", 1}, StepCase{"\xED\xA0\x80", 1},
                    StepCase{"\xF0\x80\x80\x80", 1}, StepCase{"\xF4\x90\x80\x80", 1},
                    // Cut short: what is there counts as one character.
                    StepCase{"\xC3", 1}, StepCase{"\xC3/", 1}, StepCase{"\xE6\x97", 2},
                    StepCase{"\xE6\x97/", 2}, StepCase{"\xF0\x9F\x98", 3},
                    StepCase{"\xF0\x9F\x98*", 3}, StepCase{"\xE6\xC3\xA9", 1}));

// The character boundaries of text as AnsiNext walks it, the NUL's position last.
std::vector<const char *> boundaries(const char *text) {
    std::vector<const char *> out{text};
    // Ends only because AnsiNext advances at least one byte on non-empty text. For a, é, an emoji
    // and z the offsets are 0, 1, 3, 7 and 8.
    for (const char *p = text; *p; p = AnsiNext(p))
        out.push_back(AnsiNext(p));
    return out;
}

class AnsiPrevStep : public testing::TestWithParam<std::string> {};

TEST_P(AnsiPrevStep, AgreesWithAnsiNextFromTheStart) {
    const char *text = GetParam().c_str();
    const std::vector<const char *> b = boundaries(text);
    EXPECT_EQ(AnsiPrev(text, text), text);
    for (std::size_t i = 1; i < b.size(); ++i) {
        EXPECT_EQ(AnsiPrev(text, b[i]), b[i - 1]) << "boundary " << i;
        // From inside a character it goes to that character's start.
        for (const char *p = b[i - 1] + 1; p < b[i]; ++p)
            EXPECT_EQ(AnsiPrev(text, p), b[i - 1]);
    }
}

// The last case has two stray trail bytes after a whole character. Stepping back from offset 5
// must give 4, then 3; skipping back over trail bytes to the nearest lead would wrongly give 0.
INSTANTIATE_TEST_SUITE_P(Cases, AnsiPrevStep,
                         testing::Values("plain/ascii.zq", "\xE6\x97\xA5\xE6\x9C\xAC/",
                                         "a\xC3\xA9\xF0\x9F\x98\x80z",
                                         "\x80\xE6\x97/\xC3\xFF\xE6\x97\xA5",
                                         "\xE6\x97\xA5\x80\x80"));

TEST(AnsiPrev, FindsTheLastCharacterOfANameEndingInAMultibyteCharacter) {
    // The last byte 0xA5 is no separator, and the step back lands on the lead byte.
    const char name[] = "dir\xE6\x97\xA5";
    const char *last = AnsiPrev(name, name + std::strlen(name));
    EXPECT_EQ(last, name + 3);
    EXPECT_NE(*last, '/');
}

// The start may itself be a trail byte, with another before it that must not be looked for. A
// position ahead of the start gives the start.
TEST(AnsiPrev, NeverGoesBeforeTheStart) {
    const char text[] = "\x97\xA5x";
    EXPECT_EQ(AnsiPrev(text + 1, text + 1), text + 1);
    EXPECT_EQ(AnsiPrev(text + 1, text + 2), text + 1);
    EXPECT_EQ(AnsiPrev(text + 2, text), text + 2);
}

// Helpers write into a buffer followed by guard bytes that must survive.
constexpr char guard = '\x5A';

struct Guarded {
    // Both initialisers read the parameter, not the member of the same name, which is set after
    // bytes. The usable part is filled with the guard value too, so a terminator found there was
    // written by the helper.
    explicit Guarded(std::size_t size) : bytes(size + 8, guard), size(size) {}
    char *data() { return bytes.data(); }
    bool guard_intact() const {
        for (std::size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != guard) return false;
        return true;
    }
    std::vector<char> bytes;
    std::size_t size;
};

struct CopyCase {
    std::string src;
    // Size of the whole buffer, terminator included.
    std::size_t size;
    std::string expected;
};

class BoundedCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(BoundedCopy, CopiesWhatFitsWithoutSplittingACharacter) {
    const CopyCase &c = GetParam();
    Guarded buf(c.size);
    EXPECT_EQ(lstrcpyn_bounded(buf.data(), c.src.c_str(), c.size), c.src.size());
    EXPECT_EQ(std::string(buf.data()), c.expected);
    EXPECT_TRUE(buf.guard_intact());
}

// Two 3-byte characters need 7 bytes with the NUL. A size of 6 leaves 5 for text, so the second
// character is dropped whole and 3 bytes remain; a size of 3 leaves 2, too few for even one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedCopy,
    testing::Values(CopyCase{"abc", 4, "abc"}, CopyCase{"abcd", 4, "abc"}, CopyCase{"", 1, ""},
                    CopyCase{"abc", 1, ""},
                    CopyCase{"\xE6\x97\xA5\xE6\x9C\xAC", 7, "\xE6\x97\xA5\xE6\x9C\xAC"},
                    CopyCase{"\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5"},
                    CopyCase{"\xE6\x97\xA5\xE6\x9C\xAC", 4, "\xE6\x97\xA5"},
                    CopyCase{"\xE6\x97\xA5\xE6\x9C\xAC", 3, ""},
                    CopyCase{"a\xF0\x9F\x98\x80", 5, "a"},
                    // Malformed bytes count one each, so any cut between them is fine.
                    CopyCase{"\x80\x80\x80", 3, "\x80\x80"}));

// There is no room even for a terminator, yet the wanted length is still reported.
TEST(BoundedCopy, ASizeOfZeroWritesNothing) {
    char byte = guard;
    EXPECT_EQ(lstrcpyn_bounded(&byte, "abc", 0), 3u);
    EXPECT_EQ(byte, guard);
}

TEST(BoundedCat, AppendsWhatFitsWithoutSplittingACharacter) {
    Guarded buf(6);
    std::strcpy(buf.data(), "ab");
    // 2 + 3 + NUL fills the 6 bytes exactly; the result is 2 + 6 = 8, as if both characters had
    // fitted.
    EXPECT_EQ(lstrcat_bounded(buf.data(), "\xE6\x97\xA5\xE6\x9C\xAC", 6), 8u);
    EXPECT_STREQ(buf.data(), "ab\xE6\x97\xA5");
    EXPECT_TRUE(buf.guard_intact());
    EXPECT_EQ(lstrcat_bounded(buf.data(), "x", 6), 6u) << "full: the wanted length says so";
    EXPECT_STREQ(buf.data(), "ab\xE6\x97\xA5");

    Guarded room(8);
    std::strcpy(room.data(), "ab");
    EXPECT_EQ(lstrcat_bounded(room.data(), "cde", 8), 5u);
    EXPECT_STREQ(room.data(), "abcde");
}

TEST(BoundedCat, LeavesADestinationWithoutATerminatorAlone) {
    Guarded buf(4);
    std::memcpy(buf.data(), "abcd", 4);
    // With no NUL in the first 4 bytes the search must stop at the size. The destination then
    // counts as 4 long, giving 4 + 2 = 6.
    EXPECT_EQ(lstrcat_bounded(buf.data(), "xy", 4), 6u);
    EXPECT_EQ(std::string(buf.data(), 4), "abcd");
    EXPECT_TRUE(buf.guard_intact());
}

TEST(BoundedFormat, AMessageWithALongNameIsCutAtACharacterAndSaysHowLongItWanted) {
    // As the program's 80-byte message buffer with a name of 3-byte characters.
    std::string name;
    for (int i = 0; i < 30; ++i)
        name += "\xE7\x94\xBB";
    // The full text is 19 + 90 = 109 bytes. Of the 79 usable, 60 are left for the name, which 20
    // characters fill exactly.
    Guarded buf(80);
    const int wanted = wsprintf_bounded(buf.data(), 80, "Cannot create file %s", name.c_str());
    const std::string full = "Cannot create file " + name;
    EXPECT_EQ(wanted, static_cast<int>(full.size()));
    const std::string got(buf.data());
    // 19 bytes of text, then as many whole 3-byte characters as fit in 79 bytes.
    EXPECT_EQ(got, full.substr(0, 19 + 3 * ((79 - 19) / 3)));
    EXPECT_TRUE(buf.guard_intact());

    // One byte less leaves 59 for the name: 19 characters, with 2 bytes unused.
    Guarded odd(79);
    wsprintf_bounded(odd.data(), 79, "Cannot create file %s", name.c_str());
    EXPECT_EQ(std::string(odd.data()), full.substr(0, 19 + 3 * ((78 - 19) / 3)));
    EXPECT_TRUE(odd.guard_intact());
}

TEST(BoundedFormat, FitsExactlyAndMayFormatItsOwnBuffer) {
    char buf[16] = "abc";
    // The arguments point into the destination, so the result must be complete before the first
    // byte of it is overwritten.
    EXPECT_EQ(wsprintf_bounded(buf, sizeof buf, "%s|%s|%d", buf, buf, 42), 10);
    EXPECT_STREQ(buf, "abc|abc|42");
    EXPECT_EQ(wsprintf_bounded(buf, 11, "%s", "0123456789"), 10);
    EXPECT_STREQ(buf, "0123456789");
}

TEST(BoundedFormat, NumbersTakeThePointWhateverTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    char buf[16];
    wsprintf_bounded(buf, sizeof buf, "%.1f", 1.5);
    // The locale belongs to the whole process, so it is put back before the check. The skip above
    // needs no restore: both attempts failed and changed nothing.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(buf, "1.5");
}

} // namespace
