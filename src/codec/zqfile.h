// The parameter file: nine 80-byte records, each a line "key = value\n", a NUL and zeros.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t ZQ_RECORD = 80;
constexpr std::size_t ZQ_RECORDS = 9;
constexpr std::size_t ZQ_FILE_SIZE = ZQ_RECORD * ZQ_RECORDS;

// The nine values of a drawing, in record order.
struct ZqParams {
    double ca, cb, cx, cy, w;
    std::int16_t max_count; // the limit as stored: 65535 is -1
    std::int16_t zq_flag;
    std::int16_t comp_x, comp_y;
};

// Formats record k (0..8) of p into rec[0..80): the line, a NUL, zero filler.
void zq_format_record(const ZqParams &p, int k, char rec[ZQ_RECORD]);
// All nine records, 720 bytes.
void zq_write_records(const ZqParams &p, std::uint8_t out[ZQ_FILE_SIZE]);

// Scans record k from the text rec[0..len) (stopping at its first NUL) into p. A record
// that does not match its key or has no number leaves p as it was. Returns whether it took.
bool zq_scan_record(const char *rec, std::size_t len, int k, ZqParams &p);
// Applies every record present in data[0..len): record k is the 80 bytes at 80·k, or the
// part of them the data holds. Missing records leave their values unchanged.
void zq_read_records(const std::uint8_t *data, std::size_t len, ZqParams &p);

// What the caller checks after reading: finite doubles and a computation size within
// 1 .. max_size. Returns a text naming the first bad value, or nullptr when all are good.
const char *zq_check_params(const ZqParams &p, int max_size);

// How much of a parameter file's name its companion BMP's name keeps: everything before the
// first dot of the last component ("dir/a.b.zq" keeps "dir/a"), all of it without one. The
// companion is that part with ".bmp".
std::size_t zq_companion_stem(const char *name);
