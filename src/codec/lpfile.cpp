/*
 * Converts palettes to and from their file bytes, one byte at a time, so structure layout and
 * machine byte order play no part. lp_decode relies on lp_decode_header to vet the version and
 * count before it works out how long the data must be.
 */
#include "codec/lpfile.h"

std::size_t lp_encode(const PALETTEENTRY *entries, int count, std::uint8_t *out) {
    // Both header words little-endian: the version 0x0300 is the bytes 00 03.
    out[0] = LP_VERSION & 0xFF;
    out[1] = LP_VERSION >> 8;
    // Low byte first: a count of 256 is written as 00 01.
    out[2] = count & 0xFF;
    out[3] = (count >> 8) & 0xFF;
    std::uint8_t *e = out + LP_HEADER;
    for (int i = 0; i < count; ++i) {
        *e++ = entries[i].peRed;
        *e++ = entries[i].peGreen;
        *e++ = entries[i].peBlue;
        *e++ = entries[i].peFlags;
    }
    return lp_file_size(count);
}

LpStatus lp_decode_header(const std::uint8_t *data, std::size_t len, int *count) {
    if (len < LP_HEADER) return LpStatus::Short;
    if ((data[0] | data[1] << 8) != LP_VERSION) return LpStatus::BadVersion;
    const int declared = data[2] | data[3] << 8;
    // Only the two colour modes exist, and the working copy has room for 256 entries.
    if (declared != 16 && declared != 256) return LpStatus::BadCount;
    *count = declared;
    return LpStatus::Ok;
}

LpStatus lp_decode(const std::uint8_t *data, std::size_t len, PALETTEENTRY *entries, int *count) {
    int declared;
    // declared is set only when the header is Ok, hence the return before its first use.
    const LpStatus header = lp_decode_header(data, len, &declared);
    if (header != LpStatus::Ok) return header;
    // Tested before any entry is copied, so a failure leaves entries and *count as they were.
    // Bytes after the last entry are ignored.
    if (len < lp_file_size(declared)) return LpStatus::Short;
    const std::uint8_t *e = data + LP_HEADER;
    for (int i = 0; i < declared; ++i, e += 4)
        entries[i] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
    *count = declared;
    return LpStatus::Ok;
}
