// Drawing files for the tests of the BMP check, the file dialogs and Load and Save: a scratch
// directory made current for one test, files by bytes, parameter files and small BMPs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/zqfile.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes read_bytes(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path &p, const Bytes &b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline Bytes zq_bytes(const ZqParams &p) {
    Bytes b(ZQ_FILE_SIZE);
    zq_write_records(p, b.data());
    return b;
}

inline ZqParams drawing_of_size(int width, int height) {
    return {0.25,
            -0.5,
            -0.75,
            0.125,
            3.0,
            64,
            0,
            static_cast<std::int16_t>(width),
            static_cast<std::int16_t>(height)};
}

inline void put16(Bytes &b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t get32(const Bytes &b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// An uncompressed bottom-up BMP of the given size and bit count with `used` colour-table
// entries (0: all), `gap` bytes between table and bits, and pixel bytes from a pattern.
// Colour entry i is (blue, green, red, reserved) = (i, 255 - i, 3·i, 0x77).
inline Bytes make_bmp(int width, int height, int bits, unsigned used = 0, unsigned gap = 0) {
    const unsigned entries = used ? used : 1u << bits;
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t offset = 54 + 4 * entries + gap;
    Bytes b(offset + stride * height);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, static_cast<std::uint32_t>(width));
    put32(b, 22, static_cast<std::uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, static_cast<unsigned>(bits));
    put32(b, 34, stride * height); // image size, as many writers fill it
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    put32(b, 46, used);
    for (unsigned i = 0; i < entries; ++i) {
        b[54 + 4 * i] = static_cast<std::uint8_t>(i);
        b[55 + 4 * i] = static_cast<std::uint8_t>(255 - i);
        b[56 + 4 * i] = static_cast<std::uint8_t>(3 * i);
        b[57 + 4 * i] = 0x77;
    }
    for (std::uint32_t i = 0; i < stride * height; ++i)
        b[offset + i] = static_cast<std::uint8_t>((i * 7 + i / stride) % entries);
    if (bits == 4)
        for (std::uint32_t i = 0; i < stride * height; ++i)
            b[offset + i] = static_cast<std::uint8_t>((i * 7 + i / stride) % 251);
    return b;
}

// A scratch directory, current while the test runs.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/quazel-files-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_, old_;
};
