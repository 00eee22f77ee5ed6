/*
 * Pins the byte layout of the palette codec and the inputs it refuses. Entries made up by sample
 * go through encoded into a complete file image, which the decode tests hand back whole,
 * lengthened or cut short. The header tests spell out their bytes by hand instead, so an error
 * shared by encoder and decoder cannot hide itself. Outputs are filled with marker values before a
 * call, which shows what the codec left alone.
 */
#include "codec/lpfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entries whose channels and flags differ per entry, flags beyond the usual 0 and 4.
std::vector<PALETTEENTRY> sample(int count) {
    std::vector<PALETTEENTRY> e(count);
    // The casts keep the low eight bits. Entry 3, for example, is red 3, green 252, blue 21 and
    // flags 111 + 129 = 240.
    for (int i = 0; i < count; ++i)
        e[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                            static_cast<BYTE>(i * 7), static_cast<BYTE>(i * 37 + 0x81)};
    return e;
}

Bytes encoded(const std::vector<PALETTEENTRY> &e) {
    // The 0xEE filler stands out where the encoder skips a byte, and the returned length must
    // match the size computed beforehand.
    Bytes out(lp_file_size(static_cast<int>(e.size())), 0xEE);
    EXPECT_EQ(lp_encode(e.data(), static_cast<int>(e.size()), out.data()), out.size());
    return out;
}

bool same(const PALETTEENTRY &a, const PALETTEENTRY &b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue &&
           a.peFlags == b.peFlags;
}

TEST(LpEncode, SixteenColoursAre68Bytes) {
    const auto e = sample(16);
    const Bytes out = encoded(e);
    ASSERT_EQ(out.size(), 68u);
    // Two little-endian words: 0x0300, then the count 16.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0x00, 0x03, 0x10, 0x00}));
    // Entry i starts at 4 + 4 * i, so entry 15 takes bytes 64 to 67, the end of the file.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[4 + 4 * i], e[i].peRed);
        EXPECT_EQ(out[5 + 4 * i], e[i].peGreen);
        EXPECT_EQ(out[6 + 4 * i], e[i].peBlue);
        EXPECT_EQ(out[7 + 4 * i], e[i].peFlags);
    }
}

TEST(LpEncode, TwoHundredFiftySixColoursAre1028Bytes) {
    const Bytes out = encoded(sample(256));
    ASSERT_EQ(out.size(), 1028u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0x00, 0x03, 0x00, 0x01}));
    EXPECT_EQ(out[1024], 255); // red of the last entry
    // 255 * 37 + 129 is 9564, which the cast cuts to 92.
    EXPECT_EQ(out[1027], static_cast<BYTE>(255 * 37 + 0x81));
}

TEST(LpDecode, RoundTripKeepsEntriesAndFlags) {
    for (int count : {16, 256}) {
        const auto e = sample(count);
        const Bytes data = encoded(e);
        std::vector<PALETTEENTRY> back(256, PALETTEENTRY{1, 2, 3, 4});
        int got = 0;
        ASSERT_EQ(lp_decode(data.data(), data.size(), back.data(), &got), LpStatus::Ok);
        ASSERT_EQ(got, count);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(same(back[i], e[i])) << "entry " << i;
        // With 16 colours, entries 16 to 255 must still hold the marker; with 256 this loop has
        // nothing to do.
        for (int i = count; i < 256; ++i)
            EXPECT_TRUE(same(back[i], PALETTEENTRY{1, 2, 3, 4})) << "entry " << i;
    }
}

TEST(LpDecode, BytesBeyondTheEntriesAreIgnored) {
    Bytes data = encoded(sample(16));
    data.push_back(0x55);
    int count = 0;
    std::vector<PALETTEENTRY> back(256);
    EXPECT_EQ(lp_decode(data.data(), data.size(), back.data(), &count), LpStatus::Ok);
    EXPECT_EQ(count, 16);
}

struct HeaderCase {
    const char *name;
    Bytes data;
    LpStatus status;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the name in place of a
// byte dump.
void PrintTo(const HeaderCase &c, std::ostream *os) {
    *os << c.name;
}

class LpHeader : public testing::TestWithParam<HeaderCase> {};

// Each case is a whole file: the header followed by as many entries as a good count needs,
// so only the header decides.
TEST_P(LpHeader, RefusesWhatIsNotAPaletteFile) {
    const HeaderCase &c = GetParam();
    int count = -7;
    EXPECT_EQ(lp_decode_header(c.data.data(), c.data.size(), &count), c.status);
    std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{9, 9, 9, 9});
    int decoded = -7;
    EXPECT_EQ(lp_decode(c.data.data(), c.data.size(), entries.data(), &decoded), c.status);
    if (c.status != LpStatus::Ok) {
        EXPECT_EQ(count, -7);
        EXPECT_EQ(decoded, -7);
        EXPECT_TRUE(same(entries[0], PALETTEENTRY{9, 9, 9, 9}));
    }
}

Bytes file(std::initializer_list<std::uint8_t> header, std::size_t entries = 256) {
    Bytes b(header);
    b.resize(b.size() + 4 * entries, 0x42);
    return b;
}

// Counts such as 4096 need more than the 1028 bytes given and still have to come out as BadCount,
// so the count is judged before the length of the entries. Three bytes of 0xFF give Short, so the
// header length is judged before the version.
INSTANTIATE_TEST_SUITE_P(
    Headers, LpHeader,
    testing::Values(
        HeaderCase{"good16", file({0x00, 0x03, 0x10, 0x00}), LpStatus::Ok},
        HeaderCase{"good256", file({0x00, 0x03, 0x00, 0x01}), LpStatus::Ok},
        HeaderCase{"version_swapped", file({0x03, 0x00, 0x10, 0x00}), LpStatus::BadVersion},
        HeaderCase{"version_0x0301", file({0x01, 0x03, 0x10, 0x00}), LpStatus::BadVersion},
        HeaderCase{"version_0x0400", file({0x00, 0x04, 0x10, 0x00}), LpStatus::BadVersion},
        HeaderCase{"version_zero", file({0x00, 0x00, 0x10, 0x00}), LpStatus::BadVersion},
        HeaderCase{"count_0", file({0x00, 0x03, 0x00, 0x00}), LpStatus::BadCount},
        HeaderCase{"count_17", file({0x00, 0x03, 0x11, 0x00}), LpStatus::BadCount},
        HeaderCase{"count_255", file({0x00, 0x03, 0xFF, 0x00}), LpStatus::BadCount},
        HeaderCase{"count_257", file({0x00, 0x03, 0x01, 0x01}), LpStatus::BadCount},
        HeaderCase{"count_4096", file({0x00, 0x03, 0x00, 0x10}), LpStatus::BadCount},
        HeaderCase{"count_65535", file({0x00, 0x03, 0xFF, 0xFF}), LpStatus::BadCount},
        HeaderCase{"empty", Bytes{}, LpStatus::Short},
        HeaderCase{"one_byte", Bytes{0x00}, LpStatus::Short},
        HeaderCase{"three_bytes", Bytes{0x00, 0x03, 0x10}, LpStatus::Short},
        HeaderCase{"three_bad_bytes", Bytes{0xFF, 0xFF, 0xFF}, LpStatus::Short}));

TEST(LpDecode, FewerEntriesThanDeclaredAreRefused) {
    for (int count : {16, 256}) {
        const Bytes full = encoded(sample(count));
        // The header alone, the header with one entry, and a file one byte short: 67 bytes for 16
        // colours, 1027 for 256.
        for (std::size_t len : {std::size_t{4}, std::size_t{8}, full.size() - 1}) {
            const Bytes cut(full.begin(), full.begin() + len);
            int header_count = 0;
            // The header decoder does not ask for the entries; that check belongs to lp_decode.
            EXPECT_EQ(lp_decode_header(cut.data(), cut.size(), &header_count), LpStatus::Ok);
            EXPECT_EQ(header_count, count);
            std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{9, 9, 9, 9});
            int decoded = -7;
            EXPECT_EQ(lp_decode(cut.data(), cut.size(), entries.data(), &decoded), LpStatus::Short)
                << count << " colours, " << len << " bytes";
            EXPECT_EQ(decoded, -7);
            EXPECT_TRUE(same(entries[0], PALETTEENTRY{9, 9, 9, 9}));
        }
    }
}

} // namespace
