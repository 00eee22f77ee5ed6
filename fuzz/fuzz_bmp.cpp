// The BMP check and loader on any bytes: the headers, the colour table, the gap and the
// rows, for the size the file claims (so that well-formed inputs reach the rows) and for
// a size it does not claim.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/bmpcheck.h"

namespace {

struct Memory {
    const std::uint8_t *data;
    std::size_t len, at;
};

std::size_t read_memory(void *ctx, void *buf, std::size_t n) {
    auto *m = static_cast<Memory *>(ctx);
    const std::size_t take = n < m->len - m->at ? n : m->len - m->at;
    std::memcpy(buf, m->data + m->at, take);
    m->at += take;
    return take;
}

void load(const std::uint8_t *data, std::size_t len, int want_w, int want_h) {
    Memory m{data, len, 0};
    const BmpSource src{read_memory, &m};
    BmpHead head;
    if (bmp_read_head(src, want_w, want_h, &head) != BmpOk) return;
    // What the loader keeps must be the canonical picture of the wanted size.
    if (head.info.biWidth != want_w || head.info.biHeight != want_h ||
        (head.color_count != 16 && head.color_count != 256) ||
        head.file.bfOffBits != 54u + 4u * head.color_count ||
        head.bit_size != head.stride * static_cast<std::uint32_t>(want_h))
        __builtin_trap();
    // Rows the data cannot hold would only be short; the program's block is as large.
    if (head.bit_size > len) return;
    std::vector<std::uint8_t> bits(head.bit_size), row(head.stride);
    const BmpStatus rows = bmp_read_rows(src, head, bits.data(), row.data());
    if (rows == BmpOk && m.at > len) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t len) {
    int w = 127, h = 64;
    if (len >= 26) {
        std::int32_t fw, fh;
        std::memcpy(&fw, data + 18, 4);
        std::memcpy(&fh, data + 22, 4);
        // Sizes the program's parameter files allow.
        if (fw >= 1 && fw <= 8192 && fh >= 1 && fh <= 8192) {
            w = fw;
            h = fh;
        }
    }
    load(data, len, w, h);
    load(data, len, w == 1 ? 2 : w - 1, h);
    return 0;
}
