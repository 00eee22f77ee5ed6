// The BMP check and reader: the profile the program accepts, the canonical headers it keeps,
// and the short files it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "codec/bmpcheck.h"
#include "support/drawing_files.h"

namespace {

// A read position over bytes owned by the caller, which must outlive it.
struct Memory {
    const Bytes *data;
    std::size_t at = 0;
};

// Gives fewer bytes than asked once the data runs out, and 0 at the end; that short count is how a
// truncated file shows itself to the reader. The position never passes the size, so the
// subtraction cannot wrap.
std::size_t read_memory(void *ctx, void *buf, std::size_t n) {
    auto *m = static_cast<Memory *>(ctx);
    const std::size_t take = std::min(n, m->data->size() - m->at);
    std::memcpy(buf, m->data->data() + m->at, take);
    m->at += take;
    return take;
}

// Reads a whole file as the loader does: headers, table and gap, then the rows.
BmpStatus read_all(const Bytes &file, int want_w, int want_h, BmpHead *head, Bytes *bits) {
    Memory m{&file};
    const BmpSource src{read_memory, &m};
    BmpStatus s = bmp_read_head(src, want_w, want_h, head);
    if (s != BmpOk) return s;
    // Both buffers take their sizes from the head, so they can be made only after it has been
    // accepted.
    bits->assign(head->bit_size, 0);
    Bytes row(head->stride);
    return bmp_read_rows(src, *head, bits->data(), row.data());
}

TEST(BmpCheck, TakesAPictureOfTheProfileInCanonicalForm) {
    const struct {
        int width, height, bits;
        unsigned used, gap;
    } cases[] = {
        {37, 21, 8, 0, 0}, {37, 21, 8, 200, 0}, {1, 1, 8, 1, 0},
        {9, 3, 4, 0, 0},   {7, 5, 4, 12, 9},    {400, 2, 8, 256, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits << " used "
                                        << c.used << " gap " << c.gap);
        const Bytes file = make_bmp(c.width, c.height, c.bits, c.used, c.gap);
        BmpHead head;
        Bytes bits;
        ASSERT_EQ(read_all(file, c.width, c.height, &head, &bits), BmpOk);
        // The table is expected at full size for the bit count, whatever number of entries the
        // file had.
        const int count = 1 << c.bits;
        // Rows are padded to 4 bytes: 37 pixels of 8 bits make 296 bits, so 40 bytes; 9 pixels of
        // 4 bits make 36 bits, so 8 bytes.
        const std::uint32_t stride = (c.width * c.bits + 31) / 32 * 4;
        EXPECT_EQ(head.color_count, count);
        EXPECT_EQ(head.stride, stride);
        EXPECT_EQ(head.bit_size, stride * c.height);
        EXPECT_EQ(WORD(head.file.bfType), 0x4D42);
        // Describes the canonical layout, not the file's: the 7x5 case has its bits at 54 + 48 + 9
        // = 111, but the head must say 54 + 64 = 118.
        EXPECT_EQ(DWORD(head.file.bfOffBits), 54u + 4 * count);
        EXPECT_EQ(DWORD(head.file.bfSize), 54u + 4 * count + stride * c.height);
        EXPECT_EQ(WORD(head.file.bfReserved1 | head.file.bfReserved2), 0);
        EXPECT_EQ(head.info.biSize, 40u);
        EXPECT_EQ(head.info.biBitCount, c.bits);
        // make_bmp fills in the image size and both resolutions, so these zeros show that the
        // file's values are not carried over.
        EXPECT_EQ(head.info.biSizeImage | head.info.biClrUsed | head.info.biClrImportant, 0u);
        EXPECT_EQ(head.info.biXPelsPerMeter | head.info.biYPelsPerMeter, 0);
        const unsigned in_file = c.used ? c.used : count;
        for (int i = 0; i < count; ++i) {
            const RGBQUAD q = head.colors[i];
            // Entries past the file's own table must come out black, such as 12 to 15 in the 7x5
            // case.
            const bool there = static_cast<unsigned>(i) < in_file;
            EXPECT_EQ(q.rgbBlue, there ? i & 0xFF : 0) << i;
            EXPECT_EQ(q.rgbRed, there ? (3 * i) & 0xFF : 0) << i;
            // The file holds 0x77 here, so the byte must have been cleared.
            EXPECT_EQ(q.rgbReserved, 0) << i;
        }
        const std::size_t offset = get32(file, 10);
        EXPECT_EQ(bits, Bytes(file.begin() + offset, file.end()));
    }
}

TEST(BmpCheck, RefusesEverythingElse) {
    // 16 colours and a stride of 20 put the bits at 54 + 64 = 118 and the end at 318; the edits
    // below are measured from these.
    const Bytes good = make_bmp(20, 10, 8, 16);
    using Edit = std::function<void(Bytes &)>;
    // Some files break two rules, which fixes the order of the checks. A height of 0 or -10 also
    // differs from the wanted 10, yet is unsupported rather than the wrong size. With 257 colours
    // the table would run past the bits at 118, yet the colour count is what gets reported.
    const struct {
        const char *what;
        Edit edit;
        int want_w, want_h;
        BmpStatus status;
    } cases[] = {
        {"signature", [](Bytes &b) { b[1] = 'A'; }, 20, 10, BmpNotBmp},
        {"header size 108", [](Bytes &b) { put32(b, 14, 108); }, 20, 10, BmpNotBmp},
        {"header size 12", [](Bytes &b) { put32(b, 14, 12); }, 20, 10, BmpNotBmp},
        {"two planes", [](Bytes &b) { put16(b, 26, 2); }, 20, 10, BmpUnsupported},
        {"1 bit", [](Bytes &b) { put16(b, 28, 1); }, 20, 10, BmpUnsupported},
        {"24 bits", [](Bytes &b) { put16(b, 28, 24); }, 20, 10, BmpUnsupported},
        {"run-length", [](Bytes &b) { put32(b, 30, 1); }, 20, 10, BmpUnsupported},
        {"top-down", [](Bytes &b) { put32(b, 22, static_cast<std::uint32_t>(-10)); }, 20, 10,
         BmpUnsupported},
        {"zero height", [](Bytes &b) { put32(b, 22, 0); }, 20, 10, BmpUnsupported},
        {"other width", [](Bytes &) {}, 21, 10, BmpWrongSize},
        {"other height", [](Bytes &) {}, 20, 9, BmpWrongSize},
        {"257 colours", [](Bytes &b) { put32(b, 46, 257); }, 20, 10, BmpBadColors},
        {"bits inside the table", [](Bytes &b) { put32(b, 10, 54 + 4 * 16 - 1); }, 20, 10,
         BmpBadOffset},
        {"bits inside the headers", [](Bytes &b) { put32(b, 10, 20); }, 20, 10, BmpBadOffset},
        {"ends in the headers", [](Bytes &b) { b.resize(53); }, 20, 10, BmpShort},
        {"ends in the table", [](Bytes &b) { b.resize(54 + 30); }, 20, 10, BmpShort},
        {"ends in the gap",
         [](Bytes &b) { put32(b, 10, static_cast<std::uint32_t>(b.size() + 1)); }, 20, 10,
         BmpShort},
        {"ends in the last row", [](Bytes &b) { b.pop_back(); }, 20, 10, BmpShort},
    };
    for (const auto &c : cases) {
        // Edited in a fresh copy, so one case's damage does not reach the next.
        Bytes file = good;
        c.edit(file);
        BmpHead head;
        Bytes bits;
        EXPECT_EQ(read_all(file, c.want_w, c.want_h, &head, &bits), c.status) << c.what;
    }
    // Four bits hold 16 colours at most.
    Bytes four = make_bmp(8, 2, 4);
    // Only the count changes; the file still holds 16 entries.
    put32(four, 46, 17);
    BmpHead head;
    Bytes bits;
    EXPECT_EQ(read_all(four, 8, 2, &head, &bits), BmpBadColors);
}

} // namespace
