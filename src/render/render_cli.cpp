#include "render/render_cli.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/dib.h"
#include "codec/zqfile.h"
#include "codec/lpfile.h"
#include "codec/numtext.h"
#include "deep/deep_decimal.h"
#include "deep/deep_zqd.h"
#include "platform/file/path_resolve.h"
#include "render/render.h"
#include "render/render_deep.h"
#include "render/render_file.h"
#include "quazel_version.h"

namespace {

const char USAGE[] =
    "usage: quazel-render [options] DRAWING.zq [OUT.bmp | OUT.png]\n"
    "       quazel-render [options] [--mandelbrot | --julia A,B] [--center X,Y] [--width W]\n"
    "                     [--limit N] --size WxH OUT.bmp | OUT.png\n"
    "  --colors 16|256      colour mode (default 256)\n"
    "  --palette FILE.lp    colours from a palette file (its count sets the mode)\n"
    "  --fixed | --ndp | --deep  arithmetic path (default --ndp); --deep reads the centre,\n"
    "                       width and constant as exact decimals of any length\n"
    "  --size WxH           computation size, 1 to 32767 each (overrides DRAWING.zq)\n"
    "  --threads N          worker threads (default: all cores)\n"
    "  --write-zq FILE.zq   also write the parameter file, as Save does\n"
    "  --write-zqd FILE.zqd also write the drawing as a location file, numbers in full\n"
    "  --frames N --zoom F  a zoom movie: N frames OUT-0001.bmp … at widths W·F^k\n"
    "  --quiet              no progress bar (one is shown on a terminal)\n"
    "  -h, --help           this text, whatever else is given\n"
    "  --version            the version, whatever else is given\n"
    "OUT.png gives an indexed PNG with the drawing's parameters in text chunks.\n"
    "A single file name ending in .bmp or .png is the output, any other the drawing (.zq,\n"
    "or .zqd for a location file). Options given with a drawing override its values; OUT\n"
    "defaults to the drawing's name with .bmp.\n"
    "Without a drawing the view defaults to Mandelbrot, centre -0.75,0, width 4, limit 50.\n";

constexpr long MAX_THREADS = 1024;
const char *const RECORD_KEYS[ZQ_RECORDS] = {"ca",        "cb",      "cx",     "cy",    "w",
                                             "max_count", "zq_flag", "comp_x", "comp_y"};

struct Options {
    const char *drawing = nullptr, *out = nullptr, *palette = nullptr, *write_zq = nullptr;
    const char *write_zqd = nullptr;
    // The numbers' texts, for the deep path
    std::optional<std::string> re_text, im_text, width_text, a_text, b_text, zoom;
    long frames = 0;
    bool deep = false;
    std::optional<int> zq_flag;
    double ca = 0, cb = 0; // with zq_flag 1
    std::optional<double> cx, cy, width;
    std::optional<long> limit, size_x, size_y;
    long colors = 0; // 0: not given
    long threads = 0;
    bool ndp = true, quiet = false;
};

// The scanners skip white space before a number; the same after it is dropped here.
std::size_t without_trailing_space(const char *s, std::size_t n) {
    while (n > 0 && scan_space(s + n - 1, 1) == 1)
        --n;
    return n;
}

// The scanners take the longest number at the front; an argument must be that number whole.
bool whole_decimal(const char *s, std::size_t n, double *v) {
    n = without_trailing_space(s, n);
    return n > 0 && scan_decimal(s, n, v) == n && std::isfinite(*v);
}

bool whole_integer(const char *s, std::size_t n, long lo, long hi, long *v) {
    long x;
    n = without_trailing_space(s, n);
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

// A number's text without the white space the scanners allow around it.
std::string number_text(const char *s, std::size_t n) {
    const char *const space = " \t\n\v\f\r";
    std::string t(s, n);
    const std::size_t b = t.find_first_not_of(space);
    return b == std::string::npos ? "" : t.substr(b, t.find_last_not_of(space) - b + 1);
}

// The texts before and after the first comma.
void text_pair(const char *s, std::optional<std::string> &a, std::optional<std::string> &b) {
    const char *comma = std::strchr(s, ',');
    a = number_text(s, static_cast<std::size_t>(comma - s));
    b = number_text(comma + 1, std::strlen(comma + 1));
}

bool is_picture_name(const char *s) {
    return has_extension(s, ".bmp") || has_extension(s, ".png");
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

enum class Request { None, Help, Version };

// A request for help or the version wins over anything else on the line, before the "--"
// that ends options; the first one given counts.
Request request_asked(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") return Request::Help;
        if (arg == "--version") return Request::Version;
    }
    return Request::None;
}

// Fills o from argv, or returns a message saying what is wrong.
std::optional<std::string> parse(int argc, const char *const *argv, Options &o) {
    std::vector<const char *> files;
    bool options_done = false, mandelbrot = false, julia = false;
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
        // --name=value or --name value
        std::size_t eq = arg.find('=');
        bool has_inline = eq != std::string::npos;
        std::string name = arg.substr(0, eq);
        if (name == "--fixed" || name == "--ndp" || name == "--deep" || name == "--quiet" ||
            name == "--mandelbrot") {
            if (has_inline) return name + " takes no value";
            if (name == "--fixed" || name == "--ndp") {
                o.ndp = name == "--ndp";
                o.deep = false;
            } else if (name == "--deep") {
                o.deep = true;
            } else if (name == "--quiet") {
                o.quiet = true;
            } else {
                mandelbrot = true;
            }
            continue;
        }
        static const char *const with_value[] = {
            "--colors", "--palette", "--size",  "--threads",   "--write-zq", "--julia",
            "--center", "--width",   "--limit", "--write-zqd", "--frames",   "--zoom"};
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
        } else if (name == "--write-zqd") {
            o.write_zqd = value;
        } else if (name == "--frames") {
            if (!whole_integer(value, len, 1, RENDER_MAX_FRAMES, &n))
                return "--frames must be a whole number from 1 to 99999";
            o.frames = n;
        } else if (name == "--zoom") {
            o.zoom = value;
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
            julia = true;
            o.ca = a;
            o.cb = b;
            text_pair(value, o.a_text, o.b_text);
        } else if (name == "--center") {
            if (!decimal_pair(value, &a, &b)) return "--center must be X,Y with finite numbers";
            o.cx = a;
            o.cy = b;
            text_pair(value, o.re_text, o.im_text);
        } else if (name == "--width") {
            if (!whole_decimal(value, len, &a)) return "--width must be a finite number";
            o.width = a;
            o.width_text = number_text(value, len);
        } else if (name == "--limit") {
            if (!whole_integer(value, len, 0, DEEP_MAX_LIMIT, &n))
                return "--limit must be a whole number from 0 to 65535 (2147483647 with --deep)";
            o.limit = n;
        }
    }
    if (mandelbrot && julia) return std::string("--mandelbrot and --julia contradict each other");
    if (mandelbrot || julia) o.zq_flag = julia ? 1 : 0;
    if (files.size() > 2) return std::string("too many file names");
    if (files.size() == 2) {
        o.drawing = files[0];
        o.out = files[1];
    } else if (files.size() == 1) {
        (is_picture_name(files[0]) ? o.out : o.drawing) = files[0];
    }
    if (!o.drawing && !o.out) return std::string("no drawing and no output file named");
    if (!o.drawing && !o.size_x) return std::string("--size is required without a DRAWING.zq");
    if (o.limit && *o.limit > 0xFFFF && !o.deep)
        return std::string("--limit above 65535 needs --deep");
    if (o.frames && !o.zoom) return std::string("--frames needs --zoom");
    if (o.zoom && !o.frames) return std::string("--zoom needs --frames");
    return std::nullopt;
}

// Reads at most max bytes of a regular file. The type is checked before the open, since
// merely opening a device can act on it and a FIFO would wait for a writer.
bool read_file(const char *name, std::size_t max, std::vector<std::uint8_t> &data,
               std::string &error) {
    struct stat st;
    if (stat(name, &st) != 0) {
        error = std::string("cannot open file ") + name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("cannot open file ") + name + ": not a regular file";
        return false;
    }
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

// Every record must be there and readable: a batch run has no earlier values to keep. The
// values are checked once the options have overridden them.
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
    return true;
}

// A location file: its numbers exact for the deep path, rounded for the others.
bool read_location(const char *name, ZqParams &p, DeepSpec &pic, int &colors, std::string &error) {
    std::vector<std::uint8_t> data;
    if (!read_file(name, ZQD_MAX_BYTES + 1, data, error)) return false;
    if (data.size() > ZQD_MAX_BYTES) {
        error = std::string(name) + ": not a location file (larger than 1 MiB)";
        return false;
    }
    const std::string why =
        zqd_parse(std::string(data.begin(), data.end()), RENDER_MAX_SIZE, pic, colors);
    if (!why.empty()) {
        error = std::string(name) + ": " + why;
        return false;
    }
    const std::string *texts[] = {&pic.a, &pic.b, &pic.re, &pic.im, &pic.width};
    double *values[] = {&p.ca, &p.cb, &p.cx, &p.cy, &p.w};
    for (int k = 0; k < 5; ++k)
        scan_decimal(texts[k]->c_str(), texts[k]->size(), values[k]);
    p.max_count = static_cast<std::int16_t>(pic.max_count);
    p.zq_flag = static_cast<std::int16_t>(pic.zq_flag);
    p.comp_x = static_cast<std::int16_t>(pic.comp_x);
    p.comp_y = static_cast<std::int16_t>(pic.comp_y);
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

int usage_error(std::FILE *err, const std::string &message) {
    std::fprintf(err, "quazel-render: %s\n%s", message.c_str(), USAGE);
    return RENDER_USAGE_ERROR;
}

int file_error(std::FILE *err, const std::string &message) {
    std::fprintf(err, "quazel-render: %s\n", message.c_str());
    return RENDER_FILE_ERROR;
}

// What makes two names one file: device and inode when it exists, else the path it would
// be created at (links resolved). Unknown when neither can be found; the open reports why.
struct FileIdentity {
    bool known = false, exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    bool operator==(const FileIdentity &o) const {
        return known && o.known && exists == o.exists &&
               (exists ? dev == o.dev && ino == o.ino : path == o.path);
    }
};

FileIdentity identity_of(const std::string &name) {
    FileIdentity id;
    struct stat st;
    int error = 0;
    if (stat(name.c_str(), &st) == 0) {
        id.known = id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    } else if (const std::optional<std::filesystem::path> p = resolve_links(name, &error)) {
        id.known = true;
        id.path = p->native();
    }
    return id;
}

struct NamedFile {
    std::string role, name;
    FileIdentity id;
};

// An output must be neither an input nor another output: writing it would destroy what is
// still to be read, or one output would replace another. The frames of a movie have names
// of their own and so differ from one another.
std::optional<std::string> same_file_conflict(const Options &o, const std::string &out) {
    std::vector<NamedFile> inputs, outputs;
    if (o.drawing) inputs.push_back({"the drawing", o.drawing, identity_of(o.drawing)});
    if (o.palette) inputs.push_back({"the palette file", o.palette, identity_of(o.palette)});
    if (o.write_zq) outputs.push_back({"the --write-zq file", o.write_zq, identity_of(o.write_zq)});
    if (o.write_zqd)
        outputs.push_back({"the --write-zqd file", o.write_zqd, identity_of(o.write_zqd)});
    const std::size_t files = outputs.size();
    for (long k = 1; k <= std::max(o.frames, 1L); ++k) {
        const std::string name = o.frames ? render_frame_name(out, k, o.frames) : out;
        outputs.push_back({"the output", name, identity_of(name)});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile &w = outputs[i];
        for (const NamedFile &r : inputs)
            if (w.id == r.id) return w.role + " " + w.name + " is " + r.role + " " + r.name;
        for (std::size_t j = 0; j < std::min(i, files); ++j)
            if (w.id == outputs[j].id)
                return w.role + " " + w.name + " and " + outputs[j].role + " " + outputs[j].name +
                       " are the same file";
    }
    return std::nullopt;
}

bool write_out(SafeFile &f, const void *data, std::size_t size, std::string &error) {
    const bool ok = f.write(data, size) && f.commit();
    if (!ok) error = f.error();
    return ok;
}

int run(const Options &o, std::FILE *err) {
    RenderJob job;
    ZqParams &p = job.params;
    RenderRun r;
    DeepSpec &pic = r.pic;
    int drawing_colors = 0; // a location file's colour mode
    std::string error;
    r.out = o.out ? std::string(o.out) : render_default_out(o.drawing);
    if (std::optional<std::string> conflict = same_file_conflict(o, r.out))
        return usage_error(err, *conflict + "; refusing to overwrite it");
    std::uint32_t limit;
    if (o.drawing && has_extension(o.drawing, ".zqd")) {
        if (!read_location(o.drawing, p, pic, drawing_colors, error)) return file_error(err, error);
        limit = pic.max_count;
    } else {
        if (o.drawing) {
            if (!read_drawing(o.drawing, p, error)) return file_error(err, error);
        } else {
            p = ZqParams{0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 0, 0};
        }
        // A parameter file's doubles at their own precision: every double is a decimal.
        pic.re = deep_exact_decimal(p.cx);
        pic.im = deep_exact_decimal(p.cy);
        pic.width = deep_exact_decimal(p.w);
        pic.a = deep_exact_decimal(p.ca);
        pic.b = deep_exact_decimal(p.cb);
        limit = static_cast<std::uint16_t>(p.max_count);
    }
    if (o.zq_flag) {
        p.zq_flag = static_cast<std::int16_t>(*o.zq_flag);
        if (*o.zq_flag == 1) {
            p.ca = o.ca;
            p.cb = o.cb;
            pic.a = *o.a_text;
            pic.b = *o.b_text;
        }
    }
    if (o.cx) {
        p.cx = *o.cx;
        p.cy = *o.cy;
        pic.re = *o.re_text;
        pic.im = *o.im_text;
    }
    if (o.width) {
        p.w = *o.width;
        pic.width = *o.width_text;
    }
    // The deep path's limit has 31 bits, the parameters' 16.
    if (o.limit) limit = static_cast<std::uint32_t>(*o.limit);
    if (limit > 0xFFFF && !o.deep)
        return file_error(err, std::string(o.drawing) + ": a limit above 65535 needs --deep");
    if (limit > 0xFFFF && o.write_zq)
        return usage_error(err, "--write-zq: a parameter file holds a limit of at most 65535");
    p.max_count = static_cast<std::int16_t>(static_cast<std::uint16_t>(std::min(limit, 0xFFFFu)));
    if (o.size_x) {
        p.comp_x = static_cast<std::int16_t>(*o.size_x);
        p.comp_y = static_cast<std::int16_t>(*o.size_y);
    }
    if (o.drawing) {
        if (const char *bad = zq_check_params(p, RENDER_MAX_SIZE))
            return file_error(err, std::string(o.drawing) + ": unusable drawing: " + bad);
    }
    pic.zq_flag = p.zq_flag == 1 ? 1 : 0;
    pic.max_count = limit;
    pic.comp_x = p.comp_x;
    pic.comp_y = p.comp_y;
    r.deep = o.deep;
    r.frames = o.frames;
    if (o.zoom) r.zoom = *o.zoom;
    if (const char *bad = render_run_check(r)) return usage_error(err, bad);

    if (o.palette) {
        int count = 0;
        if (!read_palette(o.palette, job.palette, &count, error)) return file_error(err, error);
        if (o.colors && o.colors != count)
            return usage_error(err, "--colors " + std::to_string(o.colors) + " contradicts " +
                                        o.palette + ", which has " + std::to_string(count) +
                                        " colours");
        job.color_flag = count;
    } else {
        job.color_flag = o.colors         ? static_cast<int>(o.colors)
                         : drawing_colors ? drawing_colors
                                          : 256;
        if (job.color_flag == 16)
            dib_default_palette16(job.palette);
        else
            dib_default_palette256(job.palette);
    }
    job.ndp = o.ndp;
    unsigned cores = std::thread::hardware_concurrency();
    job.threads = o.threads ? static_cast<unsigned>(o.threads) : cores ? cores : 1;

    // The drawing's own files are opened before any work, so a target that cannot be
    // written is known before the picture is computed.
    SafeFile zq, zqd;
    if (o.write_zq && !zq.open(o.write_zq)) return file_error(err, zq.error());
    if (o.write_zqd && !zqd.open(o.write_zqd)) return file_error(err, zqd.error());
    r.bar = !o.quiet && isatty(fileno(err));
    if (!render_pictures(job, r, err, error)) return file_error(err, error);

    // As Save: the parameter file after the picture, the picture kept if it fails.
    if (o.write_zq) {
        std::uint8_t records[ZQ_FILE_SIZE];
        zq_write_records(p, records);
        if (!write_out(zq, records, sizeof records, error)) return file_error(err, error);
    }
    if (o.write_zqd) {
        const std::string text = zqd_format(pic, job.color_flag);
        if (!write_out(zqd, text.data(), text.size(), error)) return file_error(err, error);
    }
    return RENDER_OK;
}

} // namespace

int render_main(int argc, const char *const *argv, std::FILE *err) {
    switch (request_asked(argc, argv)) {
    case Request::Help: std::fputs(USAGE, stdout); return RENDER_OK;
    case Request::Version: std::printf("quazel-render %s\n", QUAZEL_VERSION); return RENDER_OK;
    case Request::None: break;
    }
    Options o;
    if (std::optional<std::string> bad = parse(argc, argv, o)) return usage_error(err, *bad);
    try {
        return run(o, err);
    } catch (const std::exception &e) {
        return file_error(err, e.what());
    }
}
