// The renderer's own files (parts, kept references): integers little-endian, doubles as their
// bits, texts after their length; and the checksum that ends each file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline void bytes_put(std::string &s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void bytes_put_f64(std::string &s, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes_put(s, bits, 8);
}

inline void bytes_put_text(std::string &s, const std::string &t) {
    bytes_put(s, t.size(), 4);
    s += t;
}

// Reads data[at .. end), failing (and staying failed) past its end.
struct ByteReader {
    const char *data;
    std::size_t at, end;
    bool ok = true;

    std::uint64_t get(int bytes) {
        if (!ok || end - at < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
        at += static_cast<std::size_t>(bytes);
        return v;
    }
    double get_f64() {
        const std::uint64_t bits = get(8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::int16_t get_i16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(get(2))); }
    std::string get_text() {
        const std::size_t n = get(4);
        if (!ok || end - at < n) {
            ok = false;
            return "";
        }
        at += n;
        return std::string(data + at - n, n);
    }
};

// FNV-1a, 64 bits, continued from hash.
constexpr std::uint64_t BYTES_HASH_START = 0xcbf29ce484222325ull;
inline std::uint64_t bytes_hash(std::uint64_t hash, const void *data, std::size_t size) {
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}
