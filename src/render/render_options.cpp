/*
 * Turns the command line into a RenderOptions or an error message, and builds the usage text from
 * the same table. render_parse looks each option up in OPTIONS and lets the row's setter check and
 * store the value; once all arguments are read, it checks the combinations, since options may come
 * in any order. render_request is a separate scan for the rows without a setter and has to run
 * first, because render_parse reports those as unknown. The char pointers stored in RenderOptions
 * point into argv, so argv must outlive it.
 */
#include "render/render_options.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "codec/numtext.h"
#include "render/render.h"
#include "render/render_file.h"
#include "render/render_movie.h"

namespace {

// The --threads message spells this number out, so both change together.
constexpr long MAX_THREADS = 1024;

// The scanners skip white space before a number; the same after it is dropped here.
std::size_t without_trailing_space(const char *s, std::size_t n) {
    // Testing n first keeps the look at s[n - 1] inside the text. A text of white space alone ends
    // at 0, which the callers refuse.
    while (n > 0 && scan_space(s + n - 1, 1) == 1)
        --n;
    return n;
}

// The scanners take the longest number at the front; an argument must be that number whole.
bool whole_decimal(const char *s, std::size_t n, double *v) {
    // The scan must use up all n characters: "1.5x" stops after 3 of 4 and is refused. The scanner
    // writes straight to *v, so its value means nothing when false is returned.
    n = without_trailing_space(s, n);
    return n > 0 && scan_decimal(s, n, v) == n && std::isfinite(*v);
}

// Bounds are inclusive, and *v stays as it was on failure, which lets setters pass a field of
// RenderOptions directly.
bool whole_integer(const char *s, std::size_t n, long lo, long hi, long *v) {
    long x;
    n = without_trailing_space(s, n);
    // x is compared only after the scan has matched the whole text, so it is never read unset. A
    // number too long for the scanner comes back as 2^31 - 1 and still fails any smaller hi.
    if (n == 0 || scan_integer(s, n, &x) != n || x < lo || x > hi) return false;
    *v = x;
    return true;
}

bool whole_integer(const char *s, long lo, long hi, long *v) {
    return whole_integer(s, std::strlen(s), lo, hi, v);
}

// Splits at the first comma, so in "1,2,3" the second half is "2,3" and fails. An empty half fails
// too. *a may already be written when the second number is refused.
bool decimal_pair(const char *s, double *a, double *b) {
    const char *comma = std::strchr(s, ',');
    return comma && whole_decimal(s, comma - s, a) &&
           whole_decimal(comma + 1, std::strlen(comma + 1), b);
}

// "640x480" and "640X480" both split into 640 and 480. *x may be set although y is refused, which
// is why the caller passes locals.
bool size_pair(const char *s, long *x, long *y) {
    const char *sep = std::strpbrk(s, "xX");
    return sep && whole_integer(s, sep - s, 1, RENDER_MAX_SIZE, x) &&
           whole_integer(sep + 1, std::strlen(sep + 1), 1, RENDER_MAX_SIZE, y);
}

// A number's text without the white space the scanners allow around it.
std::string number_text(const char *s, std::size_t n) {
    const char *const space = " \t\n\v\f\r";
    std::string t(s, n);
    // For " -0.75 " the first kept character is at 1 and the last at 5, giving 5 characters. Text
    // of white space alone gives "" instead of a substr from npos, which would throw.
    const std::size_t b = t.find_first_not_of(space);
    return b == std::string::npos ? "" : t.substr(b, t.find_last_not_of(space) - b + 1);
}

// The texts before and after the first comma.
void text_pair(const char *s, std::optional<std::string> &a, std::optional<std::string> &b) {
    // The comma is not checked for: call this only on text decimal_pair has accepted.
    const char *comma = std::strchr(s, ',');
    a = number_text(s, static_cast<std::size_t>(comma - s));
    b = number_text(comma + 1, std::strlen(comma + 1));
}

// The scanner saturates at 2^31 - 1, which is the deep limit's top itself: a limit read as
// that must say it.
bool whole_limit(const char *s, long *v) {
    // Any value below the top cannot have been saturated, so only the top itself needs its text
    // compared.
    if (!whole_integer(s, 0, DEEP_MAX_LIMIT, v)) return false;
    if (*v < DEEP_MAX_LIMIT) return true;
    const std::string t = number_text(s, std::strlen(s));
    // Skips a plus sign and leading zeros, so "+002147483647" passes while "2147483648", which the
    // scanner reads as the same value, does not. A minus sign cannot get here, as the range starts
    // at 0.
    const std::size_t digits = t.find_first_not_of("+0");
    return digits != std::string::npos && t.substr(digits) == std::to_string(DEEP_MAX_LIMIT);
}

// Takes an option's value (nullptr for an option without one); a message when it is wrong.
using Setter = const char *(*)(RenderOptions &o, const char *value);

// Rows are initialised by position, so the order of these fields matters.
struct OptionRow {
    const char *name;
    const char *alias; // a short name, or nullptr
    // Also tells the parser whether to take a value: with nullptr here the setter is called with a
    // null value.
    const char *value; // what the usage text calls the value; nullptr: the option takes none
    // The usage text's description, lines apart by '\n'. nullptr: the row shares the next
    // row's line, "A | B" between options without a value, "A V B W" between others.
    const char *help;
    Setter set; // nullptr: a request, taken before parsing
};

// Row order is the order of the usage text. A row without help must stand directly before the one
// whose line it shares, and the last row needs help or its label is lost. Setters run in
// command-line order, so when an option is repeated the later value replaces the earlier.
const OptionRow OPTIONS[] = {
    {"--mandelbrot", nullptr, nullptr, "the Mandelbrot set (the default without a drawing)",
     [](RenderOptions &o, const char *) -> const char * {
         o.mandelbrot = true;
         return nullptr;
     }},
    {"--julia", nullptr, "A,B", "the Julia set of the constant A + Bi",
     [](RenderOptions &o, const char *v) -> const char * {
         if (!decimal_pair(v, &o.ca, &o.cb)) return "--julia must be A,B with finite numbers";
         o.julia = true;
         // Must follow decimal_pair, which has made sure of the comma.
         text_pair(v, o.a_text, o.b_text);
         return nullptr;
     }},
    {"--center", nullptr, "X,Y", "the centre of the view",
     [](RenderOptions &o, const char *v) -> const char * {
         // Read into locals so that the optionals are filled only when both numbers are good; an
         // empty one still means the option was not given, which 0 could not say.
         double x, y;
         if (!decimal_pair(v, &x, &y)) return "--center must be X,Y with finite numbers";
         o.cx = x;
         o.cy = y;
         text_pair(v, o.re_text, o.im_text);
         return nullptr;
     }},
    {"--width", nullptr, "W", "the width of the view",
     [](RenderOptions &o, const char *v) -> const char * {
         double w;
         if (!whole_decimal(v, std::strlen(v), &w)) return "--width must be a finite number";
         o.width = w;
         o.width_text = number_text(v, std::strlen(v));
         return nullptr;
     }},
    {"--limit", nullptr, "N", "the iteration limit, 0 to 65535 (2147483647 with --deep)",
     [](RenderOptions &o, const char *v) -> const char * {
         long n;
         // Accepts the deep range whatever the path, because --deep may still follow; render_parse
         // applies the 65535 bound at the end.
         if (!whole_limit(v, &n))
             return "--limit must be a whole number from 0 to 65535 (2147483647 with --deep)";
         o.limit = n;
         return nullptr;
     }},
    {"--colors", nullptr, "16|256", "colour mode (default 256)",
     [](RenderOptions &o, const char *v) -> const char * {
         long n;
         // The range alone would let 100 through, so the two permitted counts are tested as well.
         if (!whole_integer(v, 16, 256, &n) || (n != 16 && n != 256))
             return "--colors must be 16 or 256";
         o.colors = n;
         return nullptr;
     }},
    {"--palette", nullptr, "FILE.lp", "colours from a palette file (its count sets the mode)",
     [](RenderOptions &o, const char *v) -> const char * {
         o.palette = v;
         return nullptr;
     }},
    {"--fixed", nullptr, nullptr, nullptr,
     [](RenderOptions &o, const char *) -> const char * {
         o.ndp = false;
         // --fixed and --ndp both clear deep, so the last of the three path options on the line
         // wins.
         o.deep = false;
         return nullptr;
     }},
    {"--ndp", nullptr, nullptr, nullptr,
     [](RenderOptions &o, const char *) -> const char * {
         o.ndp = true;
         o.deep = false;
         return nullptr;
     }},
    {"--deep", nullptr, nullptr,
     "arithmetic path (default --ndp); --deep reads the centre,\nwidth and constant as exact "
     "decimals of any length",
     [](RenderOptions &o, const char *) -> const char * {
         // ndp is left alone: "--fixed --deep" ends with deep true and ndp false.
         o.deep = true;
         return nullptr;
     }},
    {"--size", nullptr, "WxH", "computation size, 1 to 32767 each (overrides DRAWING.zq)",
     [](RenderOptions &o, const char *v) -> const char * {
         long x, y;
         if (!size_pair(v, &x, &y)) return "--size must be WxH with each size from 1 to 32767";
         o.size_x = x;
         o.size_y = y;
         return nullptr;
     }},
    {"--threads", nullptr, "N", "worker threads (default: all cores)",
     [](RenderOptions &o, const char *v) -> const char * {
         // The range starts at 1, so threads stays 0 only when the option is not given.
         if (!whole_integer(v, 1, MAX_THREADS, &o.threads))
             return "--threads must be a whole number from 1 to 1024";
         return nullptr;
     }},
    {"--write-zq", nullptr, "FILE.zq", "also write the parameter file, as Save does",
     [](RenderOptions &o, const char *v) -> const char * {
         o.write_zq = v;
         return nullptr;
     }},
    {"--write-zqd", nullptr, "FILE.zqd",
     "also write the drawing as a location file, numbers in full",
     [](RenderOptions &o, const char *v) -> const char * {
         o.write_zqd = v;
         return nullptr;
     }},
    {"--frames", nullptr, "N", nullptr,
     [](RenderOptions &o, const char *v) -> const char * {
         // At least 1, since render_parse takes frames 0 to mean that --frames was not given.
         if (!whole_integer(v, 1, RENDER_MAX_FRAMES, &o.frames))
             return "--frames must be a whole number from 1 to 99999";
         return nullptr;
     }},
    {"--zoom", nullptr, "F", "a zoom movie: N frames OUT-0001.bmp … at widths W·F^k",
     [](RenderOptions &o, const char *v) -> const char * {
         // Any text is taken here; render_run_check is what judges the decimal.
         o.zoom = v;
         return nullptr;
     }},
    {"--part", nullptr, "I/M",
     "one M-th of the job: the frames k with (k - 1) mod M = I - 1,\nor every M-th stripe of "
     "rows into OUT.part-I-of-M",
     [](RenderOptions &o, const char *v) -> const char * {
         const char *slash = std::strchr(v, '/');
         long i, m;
         // The tests run left to right, so i > m is reached only with both numbers read. "2/8"
         // passes, "9/8" and "0/8" do not.
         if (!slash || !whole_integer(v, slash - v, 1, RENDER_MAX_PARTS, &i) ||
             !whole_integer(slash + 1, 1, RENDER_MAX_PARTS, &m) || i > m)
             return "--part must be I/M with 1 <= I <= M <= 99999";
         // count is at least 1 here, which keeps a part distinct from the default count 0, the
         // whole job.
         o.part = {static_cast<unsigned>(i), static_cast<unsigned>(m)};
         return nullptr;
     }},
    {"--join", nullptr, "OUT", "assemble OUT.bmp or OUT.png from all its parts, then remove them",
     [](RenderOptions &o, const char *v) -> const char * {
         o.join = v;
         return nullptr;
     }},
    {"--quiet", nullptr, nullptr, "no progress bar (one is shown on a terminal)",
     [](RenderOptions &o, const char *) -> const char * {
         o.quiet = true;
         return nullptr;
     }},
    {"--help", "-h", nullptr, "this text, whatever else is given", nullptr},
    {"--version", nullptr, nullptr, "the version, whatever else is given", nullptr},
};

// Written by hand, not built from OPTIONS: an option renamed in the table must be renamed here and
// in NAMES too.
const char SYNOPSIS[] =
    "usage: quazel-render [options] DRAWING.zq [OUT.bmp | OUT.png]\n"
    "       quazel-render [options] [--mandelbrot | --julia A,B] [--center X,Y] [--width W]\n"
    "                     [--limit N] --size WxH OUT.bmp | OUT.png\n"
    "       quazel-render [--quiet] --join OUT.bmp | OUT.png\n";

const char NAMES[] =
    "OUT.png gives an indexed PNG with the drawing's parameters in text chunks; an OUT\n"
    "without an extension (a device, a pipe) is a BMP, one with another is refused.\n"
    "A single file name ending in .bmp or .png is the output, any other the drawing (.zq,\n"
    "or .zqd for a location file). Options given with a drawing override its values; OUT\n"
    "defaults to the drawing's name with .bmp.\n"
    "OUT that is the drawing's own picture (the BMP Save wrote beside it) keeps that\n"
    "picture's colours unless --colors or --palette is given, and the drawing's size.\n"
    "Without a drawing the view defaults to Mandelbrot, centre -0.75,0, width 4, limit 50.\n";

// The option list's descriptions start in this column.
constexpr std::size_t HELP_COLUMN = 23;

// label gathers names across rows until one has help, which then ends the line.
std::string option_list() {
    std::string text, label;
    for (const OptionRow &row : OPTIONS) {
        if (row.alias) label += std::string(row.alias) + ", ";
        label += row.name;
        if (row.value) label += std::string(" ") + row.value;
        if (!row.help) {
            // Gives "--fixed | --ndp | --deep" for options without values and "--frames N --zoom
            // F" for those with.
            label += row.value ? " " : " | ";
            continue;
        }
        std::string line = "  " + label;
        // "  --julia A,B" is 13 characters and gets 10 spaces. A label that reaches the column,
        // such as the 26 characters of the path options, gets two spaces and its description
        // starts further right.
        line += line.size() < HELP_COLUMN ? std::string(HELP_COLUMN - line.size(), ' ') : "  ";
        for (const char *h = row.help; *h; ++h) {
            line += *h;
            if (*h == '\n') line += std::string(HELP_COLUMN, ' ');
        }
        text += line + "\n";
        label.clear();
    }
    return text;
}

// Matches the full name or alias, with no abbreviations. The row lives as long as the program, so
// the pointer may be kept.
const OptionRow *option_named(const std::string &name) {
    for (const OptionRow &row : OPTIONS)
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    return nullptr;
}

} // namespace

const std::string &render_usage() {
    // Built on the first call and kept, so the reference stays valid.
    static const std::string text = SYNOPSIS + option_list() + NAMES;
    return text;
}

RenderRequest render_request(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        // Looks up the whole argument, so "--help=1" is no request and render_parse calls it
        // unknown. Values are not skipped: "--palette --help" asks for help.
        const OptionRow *row = option_named(arg);
        if (row && !row->set)
            return arg == "--version" ? RenderRequest::Version : RenderRequest::Help;
    }
    return RenderRequest::None;
}

// o should arrive with its defaults, as setters touch only what is given. After a message it may
// be partly filled.
std::optional<std::string> render_parse(int argc, const char *const *argv, RenderOptions &o) {
    std::vector<const char *> files;
    bool options_done = false;
    std::string other; // an option given besides --join and --quiet
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An empty argument and a lone "-" count as file names. Other names starting with "-" need
        // "--" before them.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            files.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // --name=value or --name value
        const std::size_t eq = arg.find('=');
        const bool has_inline = eq != std::string::npos;
        // Without "=" eq is npos and substr takes the whole argument. Only the first "=" splits,
        // so a value may contain more of them.
        const std::string name = arg.substr(0, eq);
        const OptionRow *row = option_named(name);
        if (!row || !row->set) return "unknown option " + name;
        const char *value = nullptr;
        if (!row->value) {
            if (has_inline) return name + " takes no value";
        } else if (has_inline) {
            // Points into argv, not arg, because setters keep the pointer and arg ends with this
            // pass. For "--size=64x48" the offset is 6 + 1.
            value = argv[i] + name.size() + 1;
        } else if (i + 1 < argc) {
            // Taken without looking at it, so a value may start with "-", as in "--center
            // -0.75,0".
            value = argv[++i];
        } else {
            return name + " needs a value";
        }
        if (const char *bad = row->set(o, value)) return std::string(bad);
        if (name != "--join" && name != "--quiet" && other.empty()) other = name;
    }
    // Comes before the other checks, which would demand a drawing or an output file.
    if (o.join) {
        if (!other.empty()) return "--join takes no other option than --quiet, not " + other;
        if (!files.empty()) return std::string("--join takes no file name but its own");
        if (!render_is_picture_name(o.join)) return std::string("--join needs OUT.bmp or OUT.png");
        return std::nullopt;
    }
    if (o.mandelbrot && o.julia)
        return std::string("--mandelbrot and --julia contradict each other");
    // Stays empty when neither is given, so the choice is not mistaken for an explicit Mandelbrot.
    if (o.mandelbrot || o.julia) o.zq_flag = o.julia ? 1 : 0;
    if (files.size() > 2) return std::string("too many file names");
    if (files.size() == 2) {
        o.drawing = files[0];
        o.out = files[1];
    } else if (files.size() == 1) {
        // A name with an extension of neither kind that names no file is meant as the output.
        const char *name = files[0];
        struct stat st;
        // stat comes last, so the disk is asked only about names with another extension; one that
        // exists is taken as the drawing.
        if (!render_is_picture_name(name) && has_other_extension(name, ".zq", ".zqd") &&
            stat(name, &st) != 0)
            return std::string(name) + " names no drawing, and " + RENDER_PICTURE_NAMES;
        (render_is_picture_name(name) ? o.out : o.drawing) = name;
    }
    if (!o.drawing && !o.out) return std::string("no drawing and no output file named");
    // Testing size_x is enough, as --size sets both sizes together.
    if (!o.drawing && !o.size_x) return std::string("--size is required without a DRAWING.zq");
    if (o.frames && !o.zoom) return std::string("--frames needs --zoom");
    if (o.zoom && !o.frames) return std::string("--zoom needs --frames");
    // Possible only now that the last path option is known.
    if (o.limit && *o.limit > 0xFFFF && !o.deep)
        return std::string("--limit above 65535 needs --deep");
    return std::nullopt;
}
