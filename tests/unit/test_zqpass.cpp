#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "core/zq11.h"
#include "drawing/drawzq.h"
#include "engine/dib.h"
#include "engine/fixed.h"
#include "platform/testapi.h"
#include "support/bare_program.h"

namespace {

// The program-wide state as start-up leaves it, on a bare 400 × 300 window.
class Pass : public ::testing::Test {
  protected:
    void SetUp() override {
        bare_program(400, 300);
        cx = -0.75, cy = 0, w = 4.0, ca = cb = 0;
        max_count = 50;
        zq_flag = 0;
        ndp_flag = 1;
        quazel_test::take_boxes();
    }
    void TearDown() override {
        drop_program();
        quazel_test::fail_allocations_from(0);
    }
    void set_colors(int n) {
        color_flag = static_cast<short>(n);
        Palette = n == 16 ? Palette16 : Palette256;
        if (hpalette) DeleteObject(hpalette);
        hpalette = CreatePalette(Palette);
    }
    void set_size(int x, int yy) {
        comp_x = static_cast<short>(x);
        comp_y = static_cast<short>(yy);
        LPbmi->bmiHeader.biWidth = x;
        LPbmi->bmiHeader.biHeight = yy;
    }
    // The idle loop's part of a pass.
    void run_rows(int rows) {
        for (int i = 0; i < rows && !complete; ++i) {
            zqmain();
            if (--cj == 0) complete = 1;
        }
    }
    // Runs the pass to its end, each row checked as it is shown against the kernel's row from
    // the variables as they stand then: what the one-thread idle step computes.
    void run_checking_rows() {
        std::vector<std::uint32_t> want(ROW_BUFFER_BYTES / 4);
        while (!complete) {
            zq_row(zq_row_input(), ndp_flag != 0, want.data());
            zqmain();
            ASSERT_TRUE(std::equal(want.begin(), want.begin() + comp_x, lpbits)) << "row " << cj;
            if (--cj == 0) complete = 1;
        }
    }
    std::vector<BYTE> finished_block(int thread_count) {
        threads = static_cast<short>(thread_count);
        zq_start();
        run_rows(100000);
        EXPECT_EQ(complete, 1);
        return std::vector<BYTE>(LPBits, LPBits + bit_size);
    }
    // Gives the workers time to fill their ring.
    static void let_workers_run_ahead() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    void boundary_view() {
        cx = -0.745, cy = 0.11, w = 0.02;
        max_count = 400;
    }
    unsigned block_index(int x, int row_from_bottom) const {
        DWORD stride = dib_stride(comp_x, LPbmi->bmiHeader.biBitCount);
        const BYTE *row = LPBits + stride * row_from_bottom;
        if (color_flag == 256) return row[x];
        return x & 1 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    }
    std::uint32_t palette_rgb(unsigned i) const {
        const PALETTEENTRY &e = Palette->palPalEntry[i];
        return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
};

TEST_F(Pass, StartSizesHeadersAndClearsTheBlock) {
    // The offset is 14 + 40 header bytes plus 4 per colour: 54 + 1024 = 1078, or 54 + 64 = 118. At
    // 4 bits a row of 400 pixels takes 200 bytes, so 300 rows give 60000.
    struct Case {
        int colors, width, height;
        DWORD bit_size, total, offset;
    } cases[] = {{256, 640, 480, 307200, 308278, 1078}, {16, 400, 300, 60000, 60118, 118}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colors);
        set_colors(c.colors);
        set_size(c.width, c.height);
        // Set beforehand so that the check for 0 below proves zq_start cleared it.
        preset = 1;
        zq_start();
        EXPECT_EQ(bit_size, c.bit_size);
        // Packed fields are read by value: a reference to one would be misaligned.
        EXPECT_EQ(DWORD{LPbmpheader->bfSize}, c.total);
        EXPECT_EQ(DWORD{LPbmpheader->bfOffBits}, c.offset);
        EXPECT_EQ(LPbmi->bmiHeader.biBitCount, c.colors == 16 ? 4 : 8);
        const RGBQUAD &t = LPbmi->bmiColors[c.colors - 1];
        const PALETTEENTRY &e = Palette->palPalEntry[c.colors - 1];
        EXPECT_EQ((std::vector<int>{t.rgbRed, t.rgbGreen, t.rgbBlue, t.rgbReserved}),
                  (std::vector<int>{e.peRed, e.peGreen, e.peBlue, 0}));
        ASSERT_NE(LPBits, nullptr);
        EXPECT_EQ(std::count(LPBits, LPBits + bit_size, 0), static_cast<long>(bit_size));
        EXPECT_EQ(complete, 0);
        EXPECT_EQ(cj, c.height);
        EXPECT_EQ(preset, 0);
        EXPECT_EQ(set, 0u);
    }
}

TEST_F(Pass, StartUpViewMapping) {
    set_size(400, 300);
    zq_start();
    // The left edge is cx - w / 2 = -0.75 - 2, the pixel step 4 / 400, and the height 4 × 300 /
    // 400.
    EXPECT_DOUBLE_EQ(sx, -2.75);
    EXPECT_DOUBLE_EQ(xx, 0.01);
    EXPECT_DOUBLE_EQ(h, 3.0);
    EXPECT_EQ(isx, to_fixed(-2.75));
    // 0.01 × 2^27 is 1342177.28, kept without its fraction.
    EXPECT_EQ(ixx, 1342177);
    EXPECT_EQ(ia, 0);
}

TEST_F(Pass, RowsGoBottomUpIntoTheBlockAndOntoTheScreenAtTheSamePlace) {
    for (int colors : {256, 16})
        for (int path : {0, 1}) {
            SCOPED_TRACE(colors * 10 + path);
            set_colors(colors);
            ndp_flag = static_cast<short>(path);
            set_size(37, 23);
            zq_start();
            run_rows(1000);
            EXPECT_EQ(complete, 1);
            // set counts bytes with row padding included: 23 rows of 40 bytes make 920 in 256
            // colours, and 23 of 20 make 460 in 16.
            EXPECT_EQ(set, bit_size);
            // Guards against a picture of one colour, which would match the screen even if rows or
            // columns were swapped.
            int varied = 0;
            for (int r = 0; r < comp_y; ++r)
                for (int x = 0; x < comp_x; ++x) {
                    unsigned i = block_index(x, r);
                    varied += i != block_index(0, 0);
                    // Block row r from the bottom is screen row comp_y - 1 - r.
                    ASSERT_EQ(quazel_test::client_pixel(hwnd, x, comp_y - 1 - r), palette_rgb(i))
                        << x << "," << r;
                }
            EXPECT_GT(varied, 0);
        }
}

TEST_F(Pass, RowImaginaryParts) {
    set_size(10, 300);
    zq_start();
    run_rows(1);
    // The row's offset from the centre is cj - comp_y / 2. Here h is 120, so a row is 0.4 high and
    // the first, cj = 300, lies at 60; the last, cj = 1, lies at -59.6.
    EXPECT_DOUBLE_EQ(y, cy + (h / 300) * 150);
    run_rows(298);
    EXPECT_EQ(cj, 1);
    run_rows(1);
    EXPECT_DOUBLE_EQ(y, cy + (h / 300) * (1 - 150));
    set_size(10, 1);
    cy = 0.25;
    zq_start();
    run_rows(1);
    // With one row the integer half of the height is 0, so the offset is 1 - 0 and the row lies a
    // full h above cy.
    EXPECT_DOUBLE_EQ(y, cy + h);
}

TEST_F(Pass, SixteenColourRowsOfOddWidthPadWithZero) {
    set_colors(16);
    max_count = 7; // every count fits a nibble, so a 0 nibble is padding
    set_size(5, 4);
    cx = 3, w = 1; // wholly outside the set: every pixel escapes with a count of 2 or 3
    zq_start();
    run_rows(4);
    for (int r = 0; r < 4; ++r) {
        // Five pixels fill 20 bits, rounded up to a 4-byte row: the fifth is the high nibble of
        // byte 2, leaving its low nibble and byte 3 as padding.
        const BYTE *row = LPBits + 4 * r;
        EXPECT_EQ(row[2] & 0x0F, 0);
        EXPECT_EQ(row[3], 0);
        EXPECT_NE(row[0] & 0x0F, 0);
    }
}

TEST_F(Pass, ScrollOffsetsShiftTheScreenRow) {
    set_size(30, 20);
    nHPos = 10;
    nVPos = 5;
    zq_start();
    run_rows(1); // row cj = 20: window row 20 - 1 - 5
    // Block columns 10 to 29 land on window columns 0 to 19; the block itself is not shifted.
    for (int x = 10; x < 30; ++x)
        EXPECT_EQ(quazel_test::client_pixel(hwnd, x - 10, 14), palette_rgb(block_index(x, 0)));
    EXPECT_EQ(quazel_test::client_pixel(hwnd, 25, 14), 0x808080u); // nothing right of column 19
}

TEST_F(Pass, WithoutAPixelBlockRowsAreShownOnly) {
    set_size(40, 30);
    // Starts only now, after SetUp has its buffers, so the failure hits the pixel block that
    // zq_start asks for.
    quazel_test::fail_allocations_from(1);
    zq_start();
    quazel_test::fail_allocations_from(0);
    auto boxes = quazel_test::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "画像を記憶することが出来ません。");
    EXPECT_EQ(boxes[0].caption, "Quazel");
    EXPECT_EQ(boxes[0].style, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_EQ(LPBits, nullptr);
    EXPECT_EQ(complete, 0);
    run_rows(30);
    EXPECT_EQ(complete, 1);
    // Row 29 is the first one drawn, from cj = 30; a changed background proves that drawing needs
    // no block.
    EXPECT_NE(quazel_test::client_pixel(hwnd, 0, 29), 0x808080u);
}

TEST_F(Pass, RestartClearsTheBlockBeforeTheFirstNewRow) {
    set_size(20, 20);
    zq_start();
    run_rows(10);
    // Without nonzero bytes here, the check for a cleared block after the restart would prove
    // nothing.
    ASSERT_GT(std::count_if(LPBits, LPBits + bit_size, [](BYTE b) { return b != 0; }), 0);
    zq_start();
    EXPECT_EQ(std::count(LPBits, LPBits + bit_size, 0), static_cast<long>(bit_size));
    EXPECT_EQ(cj, 20);
    EXPECT_EQ(set, 0u);
}

TEST_F(Pass, SizesWithoutRowsStartNothing) {
    for (auto [x, yy] : {std::pair{0, 10}, {10, 0}, {ZQ_MAX_SIZE + 1, 1}}) {
        set_size(x, yy);
        // A pass that started would set this to 0, so a 1 that survives shows the size was
        // refused.
        complete = 1;
        zq_start();
        EXPECT_EQ(complete, 1) << x << "x" << yy;
    }
}

TEST_F(Pass, WorkersGiveTheOneThreadPictureOnBothPathsAndModes) {
    boundary_view();
    set_size(83, 61);
    for (int colors : {256, 16})
        for (int path : {0, 1}) {
            SCOPED_TRACE(colors * 10 + path);
            set_colors(colors);
            ndp_flag = static_cast<short>(path);
            const std::vector<BYTE> one = finished_block(1);
            for (int n : {2, 5})
                EXPECT_EQ(finished_block(n), one) << n << " threads";
        }
}

#if defined(__x86_64__)
// At the edge of what the extended format resolves, 53-bit arithmetic draws another picture.
// New workers start with the window thread's control word; each row must set its own.
TEST_F(Pass, WorkersRunTheExtendedPathAtFullPrecisionWhateverTheThreadsWord) {
    cx = -7.436438870371510e-01, cy = 1.318259042053300e-01, w = 1.2e-13;
    max_count = 3000;
    set_size(48, 36);
    const std::vector<BYTE> one = finished_block(1);
    std::uint16_t word = 0, doubles = 0x027F;
    asm volatile("fnstcw %0" : "=m"(word));
    asm volatile("fldcw %0" : : "m"(doubles));
    zq_stop(); // the workers made from here inherit the 53-bit word
    const std::vector<BYTE> ahead = finished_block(3);
    asm volatile("fldcw %0" : : "m"(word));
    EXPECT_EQ(ahead, one);
}
#endif

// Condition OK, Size and Load restart the pass through zq_start; NDP changes the path with no
// restart. Each comes while the workers hold rows of the drawing before it.
TEST_F(Pass, ChangesMidPassNeverShowARowOfTheDrawingBefore) {
    struct Change {
        const char *by;
        std::function<void()> change;
        bool restart;
    } changes[] = {
        {"Condition", [] { cx = -0.7449, max_count = 300; }, true},
        {"Size", [this] { set_size(70, 61); }, true},
        {"Load", [] { zq_flag = 1, ca = -0.8, cb = 0.156, cx = 0, cy = 0, w = 3.2; }, true},
        {"NDP", [] { ndp_flag = static_cast<short>(1 - ndp_flag); }, false},
    };
    for (const Change &c : changes)
        for (int path : {0, 1}) {
            SCOPED_TRACE(std::string(c.by) + (path ? " ndp" : " fixed"));
            threads = 4;
            boundary_view();
            zq_flag = 0;
            ndp_flag = static_cast<short>(path);
            set_size(83, 61);
            zq_start();
            run_rows(5);
            let_workers_run_ahead();
            c.change();
            if (c.restart) zq_start();
            run_checking_rows();
        }
}

// What Save writes mid-drawing is the block: it must hold the rows shown and nothing beyond.
TEST_F(Pass, TheBlockHoldsOnlyTheRowsShownWhileWorkersRunAhead) {
    threads = 4;
    boundary_view();
    set_size(83, 61);
    zq_start();
    run_rows(7);
    let_workers_run_ahead();
    const DWORD stride = dib_stride(83, 8);
    EXPECT_EQ(set, 7 * stride);
    EXPECT_EQ(std::count(LPBits + set, LPBits + bit_size, 0), static_cast<long>(bit_size - set));
    EXPECT_GT(std::count(LPBits, LPBits + set, 0), 0);
    EXPECT_LT(std::count(LPBits, LPBits + set, 0), static_cast<long>(set));
}

// One thread: the idle step computes each row itself, so a row is always there to take.
TEST_F(Pass, OneThreadNeverWaits) {
    threads = 1;
    boundary_view();
    set_size(83, 61);
    zq_start();
    for (int i = 0; i < 61; ++i) {
        ASSERT_TRUE(zq_ready());
        run_rows(1);
    }
    EXPECT_EQ(complete, 1);
}

} // namespace
