// Palette files (".lp"): version 0x0300, entry count, then red, green, blue, flags per entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classic_records.h"

constexpr std::uint16_t LP_VERSION = 0x0300;
constexpr std::size_t LP_HEADER = 4;

constexpr std::size_t lp_file_size(int count) {
    return LP_HEADER + 4u * count;
}

// The 4 header bytes then count entries: a 16-colour file is 68 bytes, a 256-colour 1028.
// out must hold lp_file_size(count) bytes; returns that size.
std::size_t lp_encode(const PALETTEENTRY *entries, int count, std::uint8_t *out);

enum class LpStatus {
    Ok,
    Short,      // fewer bytes than the header or than the entries it declares
    BadVersion, // first two bytes not 00 03
    BadCount,   // a count other than 16 or 256
};

// Header only: version and entry count of the first 4 bytes.
LpStatus lp_decode_header(const std::uint8_t *data, std::size_t len, int *count);
// Whole file: on Ok, *count entries are copied into entries (room for 256).
LpStatus lp_decode(const std::uint8_t *data, std::size_t len, PALETTEENTRY *entries, int *count);
