// "QZREF1\n\0", u32 identity bytes, identity (version, centre, constant, set, limit and
// precision asked for, as text), u32 the precision computed at, then the main and the
// critical orbit: u32 n, base, period, cycle_from,
// u32 values, their real parts, their imaginary parts (f64 bits); u64 FNV-1a of every byte
// before it. Integers little-endian.
#include "render/render_reference.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include "quazel_version.h"
#include "render/render_file.h"
#include "render/render_bytes.h"

namespace {

constexpr char MAGIC[8] = {'Q', 'Z', 'R', 'E', 'F', '1', '\n', '\0'};

std::string identity(const DeepReference &ref) {
    return std::string("quazel-render ") + QUAZEL_VERSION + "\n" + ref.key + "\n" +
           std::to_string(ref.asked) + "\n";
}

// The most a reference's precision is raised above the one asked for.
constexpr long RAISED_AT_MOST = 1L << 20;

void put_orbit(std::string &s, const DeepOrbit &o) {
    for (unsigned v : {o.n, o.base, o.period, o.cycle_from})
        bytes_put(s, v, 4);
    bytes_put(s, o.zr.size(), 4);
    for (const std::vector<double> *part : {&o.zr, &o.zi})
        for (double d : *part) {
            bytes_put_f64(s, d);
        }
}

// An orbit as the pixel loop may use it: Z_0 .. Z_n finite, base and cycle within it.
bool get_orbit(ByteReader &r, DeepOrbit &o) {
    o.n = static_cast<unsigned>(r.get(4));
    o.base = static_cast<unsigned>(r.get(4));
    o.period = static_cast<unsigned>(r.get(4));
    o.cycle_from = static_cast<unsigned>(r.get(4));
    const std::size_t count = r.get(4);
    if (!r.ok || (r.end - r.at) / 16 < count) return false;
    for (std::vector<double> *part : {&o.zr, &o.zi}) {
        part->resize(count);
        for (double &d : *part) {
            d = r.get_f64();
            if (!std::isfinite(d)) return false;
        }
    }
    const bool cycle_ok =
        o.period == 0 ? o.cycle_from == 0
                      : o.cycle_from >= o.base && std::uint64_t{o.cycle_from} + 2 * o.period <= o.n;
    return r.ok && (count == 0 ? o.n == 0 : count == std::uint64_t{o.n} + 1) && o.base <= 1 &&
           cycle_ok;
}

} // namespace

std::string render_reference_name(const std::string &out) {
    return out + ".ref";
}

std::shared_ptr<const DeepReference> render_read_reference(const std::string &name,
                                                           const DeepSpec &pic, long prec) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr; // a FIFO would wait
    std::ifstream f(name, std::ios::binary);
    if (!f) return nullptr;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    if (bytes.size() < sizeof MAGIC + 4 + 8 || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0)
        return nullptr;
    const std::size_t body = bytes.size() - 8;
    ByteReader r{bytes.data(), sizeof MAGIC, body};
    std::uint64_t hash = 0;
    for (int i = 0; i < 8; ++i)
        hash |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
    if (hash != bytes_hash(BYTES_HASH_START, bytes.data(), body)) return nullptr;
    // The identity first: a reference of another drawing is never taken apart.
    const std::size_t id_bytes = r.get(4);
    if (!r.ok || body - r.at < id_bytes) return nullptr;
    const std::string id(bytes.data() + r.at, id_bytes);
    r.at += id_bytes;
    const long computed_at = static_cast<long>(r.get(4));
    if (!r.ok || computed_at < prec || computed_at > prec + RAISED_AT_MOST) return nullptr;
    auto ref = std::make_shared<DeepReference>(pic, prec, computed_at, DeepOrbit{}, DeepOrbit{});
    if (id != identity(*ref)) return nullptr;
    if (!get_orbit(r, ref->main) || !get_orbit(r, ref->crit) || r.at != body) return nullptr;
    // A Mandelbrot reference has no critical orbit; a Julia one always has one.
    if ((ref->zq_flag == 1) != !ref->crit.zr.empty() || ref->main.zr.empty()) return nullptr;
    return ref;
}

bool render_write_reference(const DeepReference &ref, const std::string &name, std::string &error) {
    std::string s(MAGIC, sizeof MAGIC);
    const std::string id = identity(ref);
    bytes_put(s, id.size(), 4);
    s += id;
    bytes_put(s, static_cast<std::uint64_t>(ref.prec), 4);
    put_orbit(s, ref.main);
    put_orbit(s, ref.crit);
    bytes_put(s, bytes_hash(BYTES_HASH_START, s.data(), s.size()), 8);
    SafeFile file;
    if (!file.open(name) || !file.write(s.data(), s.size()) || !file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}
