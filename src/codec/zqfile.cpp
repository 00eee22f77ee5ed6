#include "codec/zqfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/numtext.h"

namespace {

// One record: its key, what stands between key and value (the same text as written and,
// with blanks matching any white space, as read), and the variable it holds.
struct ZqField {
    const char *key;
    const char *separator;
    double ZqParams::*real;        // the doubles, or
    std::int16_t ZqParams::*whole; // the 16-bit values, written in `width` columns
    int width;
};

constexpr ZqField fields[ZQ_RECORDS] = {
    {"ca", " = ", &ZqParams::ca, nullptr, 0},
    {"cb", " = ", &ZqParams::cb, nullptr, 0},
    {"cx", " = ", &ZqParams::cx, nullptr, 0},
    {"cy", " = ", &ZqParams::cy, nullptr, 0},
    {"w", "  = ", &ZqParams::w, nullptr, 0},
    {"max_count", " = ", nullptr, &ZqParams::max_count, 5},
    {"zq_flag", " = ", nullptr, &ZqParams::zq_flag, 1},
    {"comp_x", " = ", nullptr, &ZqParams::comp_x, 5},
    {"comp_y", " = ", nullptr, &ZqParams::comp_y, 5},
};

// Matches the literal text of a scan format at rec[*i..len): a blank matches any run of
// white space, including none; every other character must be there as it is.
bool match_literal(const char *rec, std::size_t len, std::size_t *i, const char *literal) {
    for (const char *f = literal; *f; ++f) {
        if (*f == ' ') {
            *i += scan_space(rec + *i, len - *i);
        } else if (*i < len && rec[*i] == *f) {
            ++*i;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

void zq_format_record(const ZqParams &p, int k, char rec[ZQ_RECORD]) {
    const ZqField &f = fields[k];
    std::memset(rec, 0, ZQ_RECORD);
    // Every line is at most 29 characters, so it and its NUL always fit the record.
    std::size_t n = std::strlen(f.key);
    std::memcpy(rec, f.key, n);
    std::memcpy(rec + n, f.separator, std::strlen(f.separator));
    n += std::strlen(f.separator);
    if (f.real)
        n += format_e15(rec + n, ZQ_RECORD - n, p.*f.real);
    else
        n += format_int(rec + n, ZQ_RECORD - n, p.*f.whole, f.width);
    rec[n] = '\n';
}

void zq_write_records(const ZqParams &p, std::uint8_t out[ZQ_FILE_SIZE]) {
    for (std::size_t k = 0; k < ZQ_RECORDS; ++k)
        zq_format_record(p, static_cast<int>(k), reinterpret_cast<char *>(out + k * ZQ_RECORD));
}

bool zq_scan_record(const char *rec, std::size_t len, int k, ZqParams &p) {
    const ZqField &f = fields[k];
    len = static_cast<std::size_t>(std::find(rec, rec + len, '\0') - rec);

    std::size_t i = 0;
    if (!match_literal(rec, len, &i, f.key) || !match_literal(rec, len, &i, f.separator))
        return false;
    if (f.real) {
        double v;
        if (!scan_decimal(rec + i, len - i, &v)) return false;
        p.*f.real = v;
    } else {
        long v;
        if (!scan_integer(rec + i, len - i, &v)) return false;
        // The variables are 16 bits wide: a value is kept modulo 2^16, so "-1" and
        // "65535" are the same limit.
        p.*f.whole = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    }
    return true;
}

void zq_read_records(const std::uint8_t *data, std::size_t len, ZqParams &p) {
    for (std::size_t k = 0; k < ZQ_RECORDS && k * ZQ_RECORD < len; ++k) {
        const std::size_t rest = len - k * ZQ_RECORD;
        zq_scan_record(reinterpret_cast<const char *>(data + k * ZQ_RECORD),
                       rest < ZQ_RECORD ? rest : ZQ_RECORD, static_cast<int>(k), p);
    }
}

const char *zq_check_params(const ZqParams &p, int max_size) {
    // The doubles come first in record order, so the first bad value is found in order.
    for (const ZqField &f : fields)
        if (f.real && !std::isfinite(p.*f.real)) return f.key;
    if (p.comp_x < 1 || p.comp_x > max_size) return "comp_x";
    if (p.comp_y < 1 || p.comp_y > max_size) return "comp_y";
    return nullptr;
}

std::size_t zq_companion_stem(const char *name) {
    const char *base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    const char *dot = std::strchr(base, '.');
    return static_cast<std::size_t>((dot ? dot : base + std::strlen(base)) - name);
}
