#include "render/render_cli.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/dib.h"
#include "codec/zqfile.h"
#include "codec/lpfile.h"
#include "codec/numtext.h"
#include "render/render.h"
#include "render/render_file.h"

namespace {

const char USAGE[] =
    "usage: quazel-render [options] DRAWING.zq [OUT.bmp]\n"
    "       quazel-render [options] [--mandelbrot | --julia A,B] [--center X,Y] [--width W]\n"
    "                     [--limit N] --size WxH OUT.bmp\n"
    "  --colors 16|256      colour mode (default 256)\n"
    "  --palette FILE.lp    colours from a palette file (its count sets the mode)\n"
    "  --fixed | --ndp      arithmetic path (default --ndp)\n"
    "  --size WxH           computation size, 1 to 32767 each (overrides DRAWING.zq)\n"
    "  --threads N          worker threads (default: all cores)\n"
    "  --write-zq FILE.zq   also write the parameter file, as Save does\n"
    "  --quiet              no progress bar (one is shown on a terminal)\n"
    "A single file name ending in .bmp is the output, any other the drawing. Options given\n"
    "with a drawing override its values; OUT defaults to the drawing's name with .bmp.\n"
    "Without a drawing the view defaults to Mandelbrot, centre -0.75,0, width 4, limit 50.\n";

constexpr long MAX_THREADS = 1024;
const char *const RECORD_KEYS[ZQ_RECORDS] = {"ca",        "cb",      "cx",     "cy",    "w",
                                             "max_count", "zq_flag", "comp_x", "comp_y"};

struct Options {
    const char *drawing = nullptr, *out = nullptr, *palette = nullptr, *write_zq = nullptr;
    std::optional<int> zq_flag;
    double ca = 0, cb = 0; // with zq_flag 1
    std::optional<double> cx, cy, width;
    std::optional<long> limit, size_x, size_y;
    long colors = 0; // 0: not given
    long threads = 0;
    bool ndp = true, quiet = false, help = false;
};

// The scanners take the longest number at the front; an argument must be that number whole.
bool whole_decimal(const char *s, std::size_t n, double *v) {
    return n > 0 && scan_decimal(s, n, v) == n && std::isfinite(*v);
}

bool whole_integer(const char *s, std::size_t n, long lo, long hi, long *v) {
    long x;
    if (n == 0 || scan_integer(s, n, &x) != n || x < lo || x > hi) return false;
    *v = x;
    return true;
}

bool decimal_pair(const char *s, double *a, double *b) {
    const char *comma = std::strchr(s, ',');
    return comma && whole_decimal(s, comma - s, a) &&
           whole_decimal(comma + 1, std::strlen(comma + 1), b);
}

bool size_pair(const char *s, long *x, long *y) {
    const char *sep = std::strpbrk(s, "xX");
    return sep && whole_integer(s, sep - s, 1, RENDER_MAX_SIZE, x) &&
           whole_integer(sep + 1, std::strlen(sep + 1), 1, RENDER_MAX_SIZE, y);
}

bool ends_with_bmp(const char *s) {
    std::size_t n = std::strlen(s);
    return n >= 4 && s[n - 4] == '.' && (s[n - 3] | 0x20) == 'b' && (s[n - 2] | 0x20) == 'm' &&
           (s[n - 1] | 0x20) == 'p';
}

} // namespace

std::string render_default_out(const std::string &drawing) {
    std::size_t base = drawing.rfind('/');
    base = base == std::string::npos ? 0 : base + 1;
    std::size_t dot = drawing.rfind('.');
    std::size_t stem = dot != std::string::npos && dot >= base ? dot : drawing.size();
    return drawing.substr(0, stem) + ".bmp";
}

namespace {

// Fills o from argv, or returns a message saying what is wrong.
std::optional<std::string> parse(int argc, const char *const *argv, Options &o) {
    std::vector<const char *> files;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            files.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            return std::nullopt;
        }
        // --name=value or --name value
        std::size_t eq = arg.find('=');
        bool has_inline = eq != std::string::npos;
        std::string name = arg.substr(0, eq);
        if (name == "--fixed" || name == "--ndp" || name == "--quiet" || name == "--mandelbrot") {
            if (has_inline) return name + " takes no value";
            if (name == "--fixed")
                o.ndp = false;
            else if (name == "--ndp")
                o.ndp = true;
            else if (name == "--quiet")
                o.quiet = true;
            else
                o.zq_flag = 0;
            continue;
        }
        static const char *const with_value[] = {"--colors",  "--palette",  "--size",
                                                 "--threads", "--write-zq", "--julia",
                                                 "--center",  "--width",    "--limit"};
        bool known = false;
        for (const char *v : with_value)
            known = known || name == v;
        if (!known) return "unknown option " + name;
        if (!has_inline && i + 1 >= argc) return name + " needs a value";
        const char *value = has_inline ? argv[i] + name.size() + 1 : argv[++i];
        std::size_t len = std::strlen(value);
        double a, b;
        long n, m;
        if (name == "--colors") {
            if (!whole_integer(value, len, 16, 256, &n) || (n != 16 && n != 256))
                return "--colors must be 16 or 256";
            o.colors = n;
        } else if (name == "--palette") {
            o.palette = value;
        } else if (name == "--write-zq") {
            o.write_zq = value;
        } else if (name == "--size") {
            if (!size_pair(value, &n, &m))
                return "--size must be WxH with each size from 1 to 32767";
            o.size_x = n;
            o.size_y = m;
        } else if (name == "--threads") {
            if (!whole_integer(value, len, 1, MAX_THREADS, &n))
                return "--threads must be a whole number from 1 to 1024";
            o.threads = n;
        } else if (name == "--julia") {
            if (!decimal_pair(value, &a, &b)) return "--julia must be A,B with finite numbers";
            o.zq_flag = 1;
            o.ca = a;
            o.cb = b;
        } else if (name == "--center") {
            if (!decimal_pair(value, &a, &b)) return "--center must be X,Y with finite numbers";
            o.cx = a;
            o.cy = b;
        } else if (name == "--width") {
            if (!whole_decimal(value, len, &a)) return "--width must be a finite number";
            o.width = a;
        } else if (name == "--limit") {
            if (!whole_integer(value, len, 0, 65535, &n))
                return "--limit must be a whole number from 0 to 65535";
            o.limit = n;
        }
    }
    if (files.size() > 2) return std::string("too many file names");
    if (files.size() == 2) {
        o.drawing = files[0];
        o.out = files[1];
    } else if (files.size() == 1) {
        (ends_with_bmp(files[0]) ? o.out : o.drawing) = files[0];
    }
    if (!o.drawing && !o.out) return std::string("no drawing and no output file named");
    if (!o.drawing && !o.size_x) return std::string("--size is required without a DRAWING.zq");
    return std::nullopt;
}

// Reads at most max bytes of a file.
bool read_file(const char *name, std::size_t max, std::vector<std::uint8_t> &data,
               std::string &error) {
    std::FILE *f = std::fopen(name, "rb");
    if (!f) {
        error = std::string("cannot open file ") + name + ": " + std::strerror(errno);
        return false;
    }
    data.resize(max);
    std::size_t n = std::fread(data.data(), 1, max, f);
    bool failed = std::ferror(f);
    int err = errno;
    std::fclose(f);
    if (failed) {
        error = std::string("cannot read file ") + name + ": " + std::strerror(err);
        return false;
    }
    data.resize(n);
    return true;
}

// Every record must be there and readable: a batch run has no earlier values to keep.
bool read_drawing(const char *name, ZqParams &p, std::string &error) {
    std::vector<std::uint8_t> data;
    if (!read_file(name, ZQ_FILE_SIZE, data, error)) return false;
    if (data.size() < ZQ_FILE_SIZE) {
        error = std::string(name) + ": not a parameter file (" + std::to_string(data.size()) +
                " bytes, 720 expected)";
        return false;
    }
    for (std::size_t k = 0; k < ZQ_RECORDS; ++k) {
        const char *rec = reinterpret_cast<const char *>(data.data() + k * ZQ_RECORD);
        if (!zq_scan_record(rec, ZQ_RECORD, static_cast<int>(k), p)) {
            error = std::string(name) + ": record " + std::to_string(k + 1) + " (" +
                    RECORD_KEYS[k] + ") cannot be read";
            return false;
        }
    }
    if (const char *bad = zq_check_params(p, RENDER_MAX_SIZE)) {
        error = std::string(name) + ": unusable drawing: " + bad;
        return false;
    }
    return true;
}

bool read_palette(const char *name, PALETTEENTRY *entries, int *count, std::string &error) {
    std::vector<std::uint8_t> data;
    if (!read_file(name, lp_file_size(256), data, error)) return false;
    switch (lp_decode(data.data(), data.size(), entries, count)) {
    case LpStatus::Ok: return true;
    case LpStatus::Short: error = std::string(name) + ": palette file too short"; break;
    case LpStatus::BadVersion: error = std::string(name) + ": not a palette file"; break;
    case LpStatus::BadCount:
        error = std::string(name) + ": palette file with a count other than 16 or 256";
        break;
    }
    return false;
}

// A bar that redraws itself on one terminal line when the shown figure changes.
class ProgressBar {
  public:
    explicit ProgressBar(std::FILE *f) : f_(f) {}
    void operator()(unsigned done, unsigned total) {
        constexpr int WIDTH = 40;
        int percent = static_cast<int>(100ull * done / total);
        if (percent == shown_) return;
        shown_ = percent;
        int filled = percent * WIDTH / 100;
        std::fprintf(f_, "\r[%.*s%*s] %3d%%", filled, "########################################",
                     WIDTH - filled, "", percent);
        std::fflush(f_);
    }
    ~ProgressBar() {
        if (shown_ >= 0) std::fputc('\n', f_);
    }

  private:
    std::FILE *f_;
    int shown_ = -1;
};

int usage_error(std::FILE *err, const std::string &message) {
    std::fprintf(err, "quazel-render: %s\n%s", message.c_str(), USAGE);
    return RENDER_USAGE_ERROR;
}

int file_error(std::FILE *err, const std::string &message) {
    std::fprintf(err, "quazel-render: %s\n", message.c_str());
    return RENDER_FILE_ERROR;
}

bool write_file(const std::string &name, const std::uint8_t *data, std::size_t size,
                std::string &error) {
    SafeFile f;
    bool ok = f.open(name) && f.write(data, size) && f.commit();
    if (!ok) error = f.error();
    return ok;
}

int run(const Options &o, std::FILE *err) {
    RenderJob job;
    ZqParams &p = job.params;
    std::string error;
    if (o.drawing) {
        if (!read_drawing(o.drawing, p, error)) return file_error(err, error);
    } else {
        p = ZqParams{0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 0, 0};
    }
    if (o.zq_flag) {
        p.zq_flag = static_cast<std::int16_t>(*o.zq_flag);
        if (*o.zq_flag == 1) {
            p.ca = o.ca;
            p.cb = o.cb;
        }
    }
    if (o.cx) p.cx = *o.cx;
    if (o.cy) p.cy = *o.cy;
    if (o.width) p.w = *o.width;
    if (o.limit) p.max_count = static_cast<std::int16_t>(static_cast<std::uint16_t>(*o.limit));
    if (o.size_x) {
        p.comp_x = static_cast<std::int16_t>(*o.size_x);
        p.comp_y = static_cast<std::int16_t>(*o.size_y);
    }

    if (o.palette) {
        int count = 0;
        if (!read_palette(o.palette, job.palette, &count, error)) return file_error(err, error);
        if (o.colors && o.colors != count)
            return usage_error(err, "--colors " + std::to_string(o.colors) + " contradicts " +
                                        o.palette + ", which has " + std::to_string(count) +
                                        " colours");
        job.color_flag = count;
    } else {
        job.color_flag = o.colors ? static_cast<int>(o.colors) : 256;
        if (job.color_flag == 16)
            dib_default_palette16(job.palette);
        else
            dib_default_palette256(job.palette);
    }
    job.ndp = o.ndp;
    unsigned cores = std::thread::hardware_concurrency();
    job.threads = o.threads ? static_cast<unsigned>(o.threads) : cores ? cores : 1;

    const std::string out = o.out ? std::string(o.out) : render_default_out(o.drawing);
    SafeFile bmp;
    if (!bmp.open(out)) return file_error(err, bmp.error());
    bool written;
    {
        std::optional<ProgressBar> bar;
        if (!o.quiet && isatty(fileno(err))) bar.emplace(err);
        written = render_bmp(
            job, [&bmp](const std::uint8_t *d, std::size_t n) { return bmp.write(d, n); },
            [&bar](unsigned done, unsigned total) {
                if (bar) (*bar)(done, total);
            });
    }
    if (!written || !bmp.commit()) return file_error(err, bmp.error());

    // As Save: the parameter file after the picture, the picture kept if it fails.
    if (o.write_zq) {
        std::uint8_t records[ZQ_FILE_SIZE];
        zq_write_records(p, records);
        if (!write_file(o.write_zq, records, sizeof records, error)) return file_error(err, error);
    }
    return RENDER_OK;
}

} // namespace

int render_main(int argc, const char *const *argv, std::FILE *err) {
    Options o;
    if (std::optional<std::string> bad = parse(argc, argv, o)) return usage_error(err, *bad);
    if (o.help) {
        std::fputs(USAGE, stdout);
        return RENDER_OK;
    }
    try {
        return run(o, err);
    } catch (const std::exception &e) {
        return file_error(err, e.what());
    }
}
