// The palette-file reader on any bytes; an accepted file encodes back to its own bytes.
#include <cstdint>
#include <cstring>

#include "codec/lpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t len) {
    PALETTEENTRY entries[256];
    int count = 0;
    const LpStatus header = lp_decode_header(data, len, &count);
    if (lp_decode(data, len, entries, &count) != LpStatus::Ok) return 0;
    if (header != LpStatus::Ok || (count != 16 && count != 256)) __builtin_trap();
    std::uint8_t out[4 + 4 * 256];
    const std::size_t n = lp_encode(entries, count, out);
    if (n != lp_file_size(count) || n > len || std::memcmp(out, data, n) != 0) __builtin_trap();
    return 0;
}
