// The text formats of the cursors and the icon, and the embedded images themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/classic_gdi.h"
#include "platform/res/pixeltext.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Tests the readers of cursor and icon text in two ways: on the images embedded in the program,
// and on short literal texts whose pixels or refusal are known. For the embedded ones, a resource
// is fetched by kind and name, its bytes become a string, and the parser turns that into an image
// whose shape is then checked. A resource that is not found gives an empty string, which the
// cursor parser refuses, so its absence shows as a parse failure. Each parse gets its own image
// and error string, so the cases share no state.
std::string resource_text(const char *kind, const char *name) {
    std::size_t size = 0;
    const BYTE *data = FindResourceData(kind, name, &size);
    return data ? std::string(reinterpret_cast<const char *>(data), size) : std::string();
}

// A refusal is reported with EXPECT, because gtest's fatal assertions need a void function. The
// caller then goes on with the image as the parser left it.
CursorImage embedded_cursor(const char *name) {
    CursorImage c;
    std::string error;
    EXPECT_TRUE(parse_cursor_text(resource_text("CURSOR", name), &c, &error))
        << name << ": " << error;
    return c;
}

// The WAIT box of ZQW11 fills the rows from here down.
constexpr int kBoxTop = 24;

} // namespace

TEST(EmbeddedCursors, AreThirtyTwoSquareWithTheHotSpotAtTheTip) {
    for (const char *name : {"ZQ11", "ZQW11"}) {
        SCOPED_TRACE(name);
        CursorImage c = embedded_cursor(name);
        EXPECT_EQ(c.width, 32);
        EXPECT_EQ(c.height, 32);
        EXPECT_EQ(c.hot_x, 0);
        EXPECT_EQ(c.hot_y, 0);
        // Fatal, because the checks below index pixels and would mean nothing on an image of
        // another size.
        ASSERT_EQ(c.pixels.size(), 32u * 32u);
        EXPECT_EQ(c.at(0, 0), CursorPixel::Black);
        // The arrow points to the top left: its tip row is the narrowest, the left edge
        // runs straight down from the tip.
        for (int y = 0; y < 16; ++y)
            EXPECT_NE(c.at(0, y), CursorPixel::Transparent) << y;
        // Starts at 1 because column 0 is the tip itself, so the top row holds exactly one drawn
        // pixel.
        for (int x = 1; x < 32; ++x)
            EXPECT_EQ(c.at(x, 0), CursorPixel::Transparent) << x;
    }
}

TEST(EmbeddedCursors, WaitIsTheSameArrowHatchedOverABox) {
    CursorImage arrow = embedded_cursor("ZQ11");
    CursorImage wait = embedded_cursor("ZQW11");
    ASSERT_EQ(arrow.pixels.size(), wait.pixels.size());
    int hatch = 0;
    for (int y = 0; y < kBoxTop; ++y)
        for (int x = 0; x < 32; ++x) {
            // Only the outline must match, so colours may differ inside it. A pixel that is white
            // in the arrow and black in the wait cursor counts as hatching.
            bool in_arrow = arrow.at(x, y) != CursorPixel::Transparent;
            EXPECT_EQ(wait.at(x, y) != CursorPixel::Transparent, in_arrow) << x << "," << y;
            if (arrow.at(x, y) == CursorPixel::White && wait.at(x, y) == CursorPixel::Black)
                ++hatch;
        }
    EXPECT_GT(hatch, 10) << "the wait arrow's head is hatched";
    // Below the arrow the plain cursor is empty and the wait cursor has its framed box.
    for (int y = kBoxTop; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(arrow.at(x, y), CursorPixel::Transparent) << x << "," << y;
    // The box's width is measured, not fixed: the bottom row is scanned leftwards to its last
    // drawn pixel. An empty row ends the scan at 0, which the check for more than 20 then fails.
    int box_right = 31;
    while (box_right > 0 && wait.at(box_right, 31) == CursorPixel::Transparent)
        --box_right;
    EXPECT_GT(box_right, 20);
    for (int x = 0; x <= box_right; ++x) {
        EXPECT_EQ(wait.at(x, kBoxTop), CursorPixel::Black) << x;
        EXPECT_EQ(wait.at(x, 31), CursorPixel::Black) << x;
    }
    // Counts black strictly inside the frame, rows 25 to 30 and columns 1 to box_right - 1, so the
    // frame adds nothing to the lettering.
    int letters = 0;
    for (int y = kBoxTop + 1; y < 31; ++y) {
        EXPECT_EQ(wait.at(0, y), CursorPixel::Black);
        EXPECT_EQ(wait.at(box_right, y), CursorPixel::Black);
        for (int x = 1; x < box_right; ++x)
            letters += wait.at(x, y) == CursorPixel::Black;
    }
    EXPECT_GT(letters, 30) << "WAIT is lettered inside the box";
}

TEST(EmbeddedIcon, IsThirtyTwoSquareInSixteenColours) {
    IconImage icon;
    std::string error;
    ASSERT_TRUE(parse_icon_text(resource_text("ICON", "ZQ11"), &icon, &error)) << error;
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    ASSERT_EQ(icon.pixels.size(), 32u * 32u);
    // The set is sorted, so its last element is the highest index used. Dereferencing rbegin needs
    // a non-empty set, which the fatal size check above ensures.
    std::set<int> colours(icon.pixels.begin(), icon.pixels.end());
    EXPECT_LE(*colours.rbegin(), 15);
    EXPECT_GE(colours.size(), 5u);
}

// An icon's digits are indices of the default 16-colour palette; only the low 4 bits count.
TEST(IconText, ColoursAreTheDefaultSixteen) {
    struct Case {
        BYTE index;
        BYTE r, g, b;
    };
    // Of the two greys, 7 is the darker and 8 the lighter. The last two entries test the masking:
    // 0x19 keeps 9 and gives bright red, 0xF0 keeps 0 and gives black.
    const Case table[] = {
        {0, 0, 0, 0},       {1, 128, 0, 0},  {6, 0, 128, 128},  {7, 128, 128, 128},
        {8, 192, 192, 192}, {9, 255, 0, 0},  {14, 0, 255, 255}, {15, 255, 255, 255},
        {0x19, 255, 0, 0},  {0xF0, 0, 0, 0},
    };
    for (const Case &c : table) {
        // Cast because a BYTE would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.index));
        const PALETTEENTRY e = icon_color(c.index);
        EXPECT_EQ(e.peRed, c.r);
        EXPECT_EQ(e.peGreen, c.g);
        EXPECT_EQ(e.peBlue, c.b);
    }
}

TEST(CursorText, ReadsPixelsRowByRowFromTheTop) {
    CursorImage c;
    std::string error;
    ASSERT_TRUE(parse_cursor_text("// a comment\r\n"
                                  "\n"
                                  "size 3 2\n"
                                  "  // indented comment\n"
                                  "hotspot 2 1\n"
                                  ".#o  \r\n" // trailing blanks and CR are no pixels
                                  "o.#",      // no final line end
                                  &c, &error))
        << error;
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.hot_x, 2);
    EXPECT_EQ(c.hot_y, 1);
    using P = CursorPixel;
    // Rows follow one another, so at(0, 1) is element 1 * 3 + 0 = 3, the 'o' that opens the second
    // row.
    EXPECT_EQ(c.pixels, (std::vector<P>{P::Transparent, P::Black, P::White, P::White,
                                        P::Transparent, P::Black}));
    EXPECT_EQ(c.at(1, 0), P::Black);
    EXPECT_EQ(c.at(0, 1), P::White);
}

TEST(IconText, ReadsHexDigitsInEitherCase) {
    IconImage icon;
    std::string error;
    ASSERT_TRUE(parse_icon_text("size 4 2\n0123\nabCF\n", &icon, &error)) << error;
    EXPECT_EQ(icon.pixels, (std::vector<BYTE>{0, 1, 2, 3, 10, 11, 12, 15}));
    EXPECT_EQ(icon.at(3, 1), 15);
}

TEST(CursorText, RefusesBadTextNamingTheLine) {
    struct Case {
        const char *text;
        int line;
        const char *says;
    };
    const Case table[] = {
        {"", 1, "missing 'size W H'"},
        {"// nothing\n", 1, "missing 'size W H'"},
        {"hotspot 0 0\n", 1, "expected 'size W H'"},
        {"size 2\n", 1, "expected 'size W H'"},
        {"size 2 2 2\n", 1, "expected 'size W H'"},
        {"size 2 2x\n", 1, "expected 'size W H'"},
        {"sizes 2 2\n", 1, "expected 'size W H'"},
        {"size 0 2\n", 1, "size must be 1 to 256"},
        {"size 2 257\n", 1, "size must be 1 to 256"},
        {"size 99999999999 2\n", 1, "expected 'size W H'"},
        {"size 2 2\n", 1, "missing 'hotspot X Y'"},
        {"size 2 2\n..\n..\n", 2, "expected 'hotspot X Y'"},
        {"size 2 2\nhotspot 2 0\n..\n..\n", 2, "hot spot outside the image"},
        {"size 2 2\nhotspot 0 -1\n..\n..\n", 2, "hot spot outside the image"},
        {"size 2 2\nhotspot 0 0\n..\n.\n", 4, "row has 1 characters, expected 2"},
        {"size 2 2\nhotspot 0 0\n...\n..\n", 3, "row has 3 characters, expected 2"},
        {"size 2 2\nhotspot 0 0\n.x\n..\n", 3, "'x' is not a pixel"},
        {"size 2 2\nhotspot 0 0\n. \n..\n", 3, "row has 1 characters"},
        {"size 2 2\nhotspot 0 0\n.\t.\n..\n", 3, "row has 3 characters"},
        {"size 2 2\nhotspot 0 0\n..\n", 3, "expected 2 rows, found 1"},
        {"size 2 2\nhotspot 0 0\n..\n..\n\n..\n", 6, "more than 2 rows"},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.text);
        CursorImage out;
        // A marker no text here asks for. Several texts have a valid size line and fail later, so
        // a parser that stored the size early would leave 2 here.
        out.width = 77;
        std::string error;
        EXPECT_FALSE(parse_cursor_text(c.text, &out, &error));
        EXPECT_THAT(error, StartsWith("line " + std::to_string(c.line) + ": "));
        EXPECT_THAT(error, HasSubstr(c.says));
        EXPECT_EQ(out.width, 77) << "a refused text leaves the output alone";
    }
}

TEST(IconText, RefusesBadTextNamingTheLine) {
    struct Case {
        const char *text;
        int line;
        const char *says;
    };
    const Case table[] = {
        {"00\n00\n", 1, "expected 'size W H'"},
        {"size 2 1\nhotspot 0 0\n", 2, "row has 11 characters"}, // icons have no hot spot
        {"size 2 1\n#.\n", 2, "'#' is not a pixel"},
        {"size 2 1\n0g\n", 2, "'g' is not a pixel"},
        {"size 2 2\n00\n", 2, "expected 2 rows, found 1"},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.text);
        IconImage out;
        std::string error;
        EXPECT_FALSE(parse_icon_text(c.text, &out, &error));
        EXPECT_THAT(error, StartsWith("line " + std::to_string(c.line) + ": "));
        EXPECT_THAT(error, HasSubstr(c.says));
        EXPECT_TRUE(out.pixels.empty());
    }
}
