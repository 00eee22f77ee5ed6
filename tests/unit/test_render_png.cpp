// PNG posters: the same pixels and colours as the BMP, indexed at the BMP's depth, the
// drawing's parameters in text chunks, chosen by the output's extension.
#include "render/render_png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/dib.h"
#include "codec/zqfile.h"
#include "render/render_bmp.h"
#include "render/render_cli.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The palette is filled to fit the colour count: 16 picks the 16-entry default, and 256 or another
// value the 256-entry one. Tests that want other colours overwrite job.palette afterwards.
RenderJob job_of(const ZqParams &p, int colors, bool ndp) {
    RenderJob job;
    job.params = p;
    job.color_flag = colors;
    job.ndp = ndp;
    job.threads = 3;
    if (colors == 16)
        dib_default_palette16(job.palette);
    else
        dib_default_palette256(job.palette);
    return job;
}

using Renderer = bool (*)(const RenderJob &, const RenderSink &, const RenderProgress &);

// The sink appends each piece and takes them all, so a false return here is the renderer's own
// failure. It is recorded without stopping the test, and whatever was written so far is still
// returned.
Bytes to_memory(const RenderJob &job, Renderer render) {
    Bytes out;
    EXPECT_TRUE(render(
        job,
        [&out](const std::uint8_t *d, std::size_t n) {
            out.insert(out.end(), d, d + n);
            return true;
        },
        nullptr));
    return out;
}

// A picture as indices, top row first, with its colours.
struct Picture {
    // One byte per pixel at either depth, row after row, which lets pictures from the two decoders
    // be compared directly. text stays empty for a BMP.
    int width = 0, height = 0, bit_depth = 0;
    std::vector<std::uint8_t> index;
    std::vector<PALETTEENTRY> colors;
    std::map<std::string, std::string> text;
};

// Borrows the file's bytes, which must outlive the decoding; at is the next byte to hand out.
struct MemoryReader {
    const Bytes *data;
    std::size_t at = 0;
};

// libpng's read callback has no way to return a short count: it must deliver all n bytes or raise
// an error. png_error does not return, it jumps to the setjmp in decode_png, so the copy never
// runs past the end.
void read_memory(png_structp png, png_bytep out, png_size_t n) {
    auto *r = static_cast<MemoryReader *>(png_get_io_ptr(png));
    if (r->at + n > r->data->size()) png_error(png, "truncated");
    std::memcpy(out, r->data->data() + r->at, n);
    r->at += n;
}

// Decodes with libpng itself, so the file is checked by the library others read it with.
Picture decode_png(const Bytes &file) {
    Picture pic;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file};
    // With no error handlers given above, libpng's default one prints its message and jumps back
    // here. pic may be half filled by then, so an empty Picture is returned in its place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng refused the file";
        return Picture{};
    }
    png_set_read_fn(png, &reader, read_memory);
    png_read_info(png, info);
    pic.width = static_cast<int>(png_get_image_width(png, info));
    pic.height = static_cast<int>(png_get_image_height(png, info));
    pic.bit_depth = png_get_bit_depth(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png_get_interlace_type(png, info), PNG_INTERLACE_NONE);
    png_colorp plte;
    int n = 0;
    // The palette and the text belong to info, so both are copied out before it is destroyed.
    png_get_PLTE(png, info, &plte, &n);
    for (int i = 0; i < n; ++i)
        pic.colors.push_back({plte[i].red, plte[i].green, plte[i].blue, 0});
    png_textp text;
    // png_read_info stopped at the first image data, so the texts found here are those written
    // ahead of the pixels.
    int texts = png_get_text(png, info, &text, nullptr);
    for (int i = 0; i < texts; ++i)
        pic.text[text[i].key] = text[i].text;
    png_set_packing(png); // one byte per index
    // Unpacked rows take width bytes each, so row y starts at y * width. Packed, a 37-pixel row of
    // 4-bit indices would be only 19 bytes.
    pic.index.resize(static_cast<std::size_t>(pic.width) * pic.height);
    for (int y = 0; y < pic.height; ++y)
        png_read_row(png, pic.index.data() + static_cast<std::size_t>(y) * pic.width, nullptr);
    // Reads on to the closing chunk, so a file cut off after its last row is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pic;
}

// Little-endian, built from the highest byte down: 36 04 00 00 (hex) gives 0x436, or 1078. The
// caller must keep at + n within the file, and n at most 4.
std::uint32_t le(const Bytes &b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

// Reads the BMP's own fields, so the comparison does not lean on the writer's helpers.
Picture decode_bmp(const Bytes &file) {
    Picture pic;
    pic.width = static_cast<int>(le(file, 18, 4));
    pic.height = static_cast<int>(le(file, 22, 4));
    pic.bit_depth = static_cast<int>(le(file, 28, 2));
    const std::uint32_t offset = le(file, 10, 4);
    // Takes the colour table to be full, 16 or 256 entries, and to start at byte 54, after the
    // 14-byte file header and the 40-byte info header. Entries are stored blue, green, red.
    const int colors = 1 << pic.bit_depth;
    for (int i = 0; i < colors; ++i) {
        const std::size_t at = 54 + 4 * static_cast<std::size_t>(i);
        pic.colors.push_back({file[at + 2], file[at + 1], file[at], 0});
    }
    // Rows are padded to whole 4-byte units: 37 pixels of 4 bits are 148 bits, (148 + 31) / 32 = 5
    // units, 20 bytes.
    const std::size_t stride = (static_cast<std::size_t>(pic.width) * pic.bit_depth + 31) / 32 * 4;
    for (int y = 0; y < pic.height; ++y) {
        // A BMP stores its bottom row first, so of 29 rows the top one is stored row 28.
        const std::uint8_t *row = file.data() + offset + (pic.height - 1 - y) * stride;
        // At 4 bits the left pixel of a pair is the high half of the byte: 0xA3 gives 10, then 3.
        for (int x = 0; x < pic.width; ++x)
            pic.index.push_back(pic.bit_depth == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    }
    return pic;
}

// The sizes are compared first so that std::equal cannot run past the end of b. The flags byte is
// left out.
bool same_colors(const std::vector<PALETTEENTRY> &a, const std::vector<PALETTEENTRY> &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](PALETTEENTRY x, PALETTEENTRY y) {
               return x.peRed == y.peRed && x.peGreen == y.peGreen && x.peBlue == y.peBlue;
           });
}

struct PngCase {
    const char *name;
    ZqParams params;
    int colors;
    bool ndp;
};

// In params come c, the centre, the width, a number, the Julia flag and the size in pixels. The
// odd widths make 4-bit rows end in half a byte and 8-bit rows need padding. Later tests pick
// cases by position, so a new one belongs at the end.
const PngCase CASES[] = {
    {"startup 256", {0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 61, 47}, 256, true},
    {"odd width 16 fixed", {0.0, 0.0, -0.75, 0.1, 3.0, 70, 0, 37, 29}, 16, false},
    {"julia 16", {-0.8, 0.156, 0.0, 0.0, 3.0, 120, 1, 45, 90}, 16, true},
    {"julia 256 fixed", {-0.8, 0.156, 0.1, -0.2, 2.5, 300, 1, 33, 70}, 256, false},
    {"one pixel", {0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 1, 1}, 16, true},
};

TEST(RenderPng, PixelsAndColoursEqualTheBmp) {
    for (const PngCase &c : CASES) {
        SCOPED_TRACE(c.name);
        RenderJob job = job_of(c.params, c.colors, c.ndp);
        // Each channel follows its own rule, so swapped channels would show. The cast wraps i * 7:
        // entry 40 is 40, 215, 24.
        if (c.colors == 256) // a palette of the drawing's own, not the default
            for (int i = 0; i < 256; ++i)
                job.palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                  static_cast<BYTE>(i * 7), 0};
        const Picture png = decode_png(to_memory(job, render_png));
        const Picture bmp = decode_bmp(to_memory(job, render_bmp));
        // Size and depth are also held against the job, since two writers wrong in the same way
        // would still agree.
        EXPECT_EQ(png.width, c.params.comp_x);
        EXPECT_EQ(png.height, c.params.comp_y);
        EXPECT_EQ(png.bit_depth, c.colors == 256 ? 8 : 4);
        EXPECT_EQ(png.bit_depth, bmp.bit_depth);
        EXPECT_TRUE(same_colors(png.colors, bmp.colors));
        EXPECT_EQ(png.index, bmp.index);
    }
}

// Guards the comparison above, which two blank pictures would pass.
TEST(RenderPng, PictureIsNotFlat) {
    const Picture png = decode_png(to_memory(job_of(CASES[0].params, 256, true), render_png));
    std::set<std::uint8_t> seen(png.index.begin(), png.index.end());
    EXPECT_GT(seen.size(), 5u);
}

TEST(RenderPng, TextChunksSayWhatThePictureShows) {
    const ZqParams p = CASES[2].params;
    const Picture png = decode_png(to_memory(job_of(p, 16, true), render_png));
    // The drawing's text is the parameter file's: reading it back gives the drawing.
    ASSERT_EQ(png.text.count("Quazel drawing"), 1u);
    const std::string &drawing = png.text.at("Quazel drawing");
    ZqParams back{};
    std::size_t at = 0;
    for (std::size_t k = 0; k < ZQ_RECORDS; ++k) {
        // The + 1 keeps the newline in the record's length and puts the next record's start just
        // past it.
        const std::size_t end = drawing.find('\n', at) + 1;
        ASSERT_TRUE(zq_scan_record(drawing.data() + at, end - at, static_cast<int>(k), back))
            << drawing;
        at = end;
    }
    // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 for equal: each double must
    // come back bit for bit.
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0) << drawing;
    EXPECT_NE(png.text.at("Description").find("Julia set"), std::string::npos);
    EXPECT_EQ(png.text.at("Software").rfind("quazel-render ", 0), 0u);
}

// The numbers as a person would write them: the shortest decimal that reads back as the
// same double, never the 17 digits of its binary value.
TEST(RenderPng, DescriptionShowsTheShortestNumbers) {
    // The comma ending each expected text pins the last number, so "width 3.0," would fail. The
    // second case keeps the sign of a negative zero, and the third needs 16 digits for 2/3 and
    // exponents for 1e-300 and 1e22.
    const struct {
        ZqParams params;
        const char *says;
    } cases[] = {
        {{0, 0, -0.7453, 0.1127, 0.003, 50, 0, 3, 2}, "centre -0.7453+0.1127i, width 0.003,"},
        {{-0.8, 0.156, 0, -0.0, 3, 50, 1, 3, 2}, "c = -0.8+0.156i, centre 0-0i, width 3,"},
        {{0.1, -1e-300, 2.0 / 3, 1e22, 1e-15, 50, 1, 3, 2},
         "c = 0.1-1e-300i, centre 0.6666666666666666+1e+22i, width 1e-15,"},
    };
    for (const auto &c : cases) {
        const Picture png = decode_png(to_memory(job_of(c.params, 16, true), render_png));
        EXPECT_NE(png.text.at("Description").find(c.says), std::string::npos)
            << png.text.at("Description");
    }
}

TEST(RenderPng, RefusingSinkStopsWithoutHanging) {
    // With 0 the first bytes are refused. With 200 the refusal comes before any pixels, as the
    // 256-colour palette alone takes 768 bytes; 5000 leaves room for it.
    for (std::size_t allowed : {0u, 200u, 5000u}) {
        std::size_t taken = 0;
        const bool ok = render_png(job_of({0, 0, -0.75, 0, 4, 50, 0, 300, 400}, 256, true),
                                   [&taken, allowed](const std::uint8_t *, std::size_t n) {
                                       if (taken + n > allowed) return false;
                                       taken += n;
                                       return true;
                                   });
        EXPECT_FALSE(ok) << allowed;
    }
}

TEST(RenderPng, OutputNameChoosesTheFormat) {
    const fs::path dir = fs::temp_directory_path() / ("quazel_png_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The capitals in .PNG check that the extension's case does not matter.
    const std::string png = (dir / "poster.PNG").string(), bmp = (dir / "poster.bmp").string();
    for (const std::string &out : {png, bmp}) {
        // The 7 passed to render_main is the length of this list, so the two must change together.
        const char *argv[] = {"quazel-render", "--quiet", "--colors", "16",
                              "--size",        "21x13",   out.c_str()};
        EXPECT_EQ(render_main(7, argv, stderr), RENDER_OK);
    }
    auto read = [](const std::string &name) {
        std::ifstream f(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    };
    // libpng refuses a file without the PNG signature, so a BMP written under the .PNG name would
    // fail here.
    const Picture a = decode_png(read(png)), b = decode_bmp(read(bmp));
    EXPECT_EQ(a.bit_depth, 4);
    EXPECT_EQ(a.index, b.index);
    fs::remove_all(dir);
}

} // namespace
