// The part file: a header, the part's rows as the picture's file holds them (packed, padded,
// in its order: bottom row first for a BMP, top row first for a PNG), stripe after stripe, and
// a checksum.
//   "QZPART2\n", u32 header bytes, u32 part, u32 parts, u32 stripe rows, u32 rows,
//   u32 picture bytes, picture: u8 0 BMP / 1 PNG, f64 ca cb cx cy w, i16 max_count zq_flag
//   comp_x comp_y, u16 colours, u8 extended float, u8 deep, u32 deep limit, the colours
//   (red, green, blue, flags), u32 drawing bytes, drawing;
//   rows; u64 FNV-1a of every byte before it. Integers little-endian, f64 as their bits.
// Parts of one picture have the same picture bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/render.h"
#include "render/render_part.h"

constexpr char PART_MAGIC[] = "QZPART2\n";
// What every version's magic starts with; a part of another version is no use to this join.
constexpr std::size_t PART_KIND_BYTES = 6;
constexpr std::size_t PART_MAGIC_BYTES = 8;
constexpr std::size_t PART_FIXED_BYTES = PART_MAGIC_BYTES + 6 * 4; // up to the picture
constexpr std::size_t PART_TRAILER_BYTES = 8;
// Largest header read: the drawing's decimals of any practical length fit many times over.
constexpr std::size_t PART_MAX_HEADER = 4 << 20;

struct PartHeader {
    RenderPart part;
    RenderStripes rows;
    std::string picture;
};

// What a part says of its picture: everything its file's bytes depend on.
std::string part_picture(const RenderJob &job, bool png, const std::string &drawing);
// The job (params, colours, path) and format back from the picture bytes; nullptr when they
// make no picture, else a text saying what is wrong.
const char *part_job(const std::string &picture, RenderJob &job, bool &png);

std::string part_header(const PartHeader &h);
// The header's length from its fixed start (PART_FIXED_BYTES), or 0 when it is none.
std::size_t part_header_bytes(const std::uint8_t *fixed);
// The header from all its bytes; nullptr, else what is wrong.
const char *part_read_header(const std::string &bytes, PartHeader &h);
