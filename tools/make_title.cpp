// Makes res/title.bmp: a detail of the Mandelbrot set with "Quazel" lettered over it,
// 300 × 200 at 4 bits with the default 16-colour palette. The letters come from a pixel
// font kept here, so the picture never depends on the fonts a machine has.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/dib.h"
#include "engine/fixed.h"
#include "engine/view.h"
#include "engine/zq11sub.h"

namespace {

constexpr int W = 300, H = 200;

// 5 × 7 glyphs, '#' inked.
struct Glyph {
    char c;
    const char *rows[7];
};
constexpr Glyph font[] = {
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
};

const Glyph &glyph(char c) {
    for (const Glyph &g : font)
        if (g.c == c) return g;
    return font[0];
}

} // namespace

int main(int argc, char **argv) {
    const char *out = argc > 1 ? argv[1] : "res/title.bmp";
    const int bits = 4;
    const std::uint32_t stride = dib_stride(W, bits);

    // Seahorse valley, where the set shows its spirals.
    const ZqPass pass = zq_pass(ZqDrawing{-0.1592, -1.0317, 0.08, 0, 0, 0, W, H, 400, 0});
    ZqRowInput in = pass.row; // colour mode 0: raw counts
    // Counts become a ramp through the 16 colours; the set itself stays black.
    static constexpr std::uint8_t ramp[] = {4, 12, 6, 14, 2, 10, 11, 3, 9, 1, 5, 13, 8, 7, 15};
    std::vector<std::uint8_t> index(W * H);
    std::vector<std::uint32_t> rec(W);
    for (int cj = H; cj >= 1; --cj) {
        zq_set_row(in, pass.view.h, H, cj, -1.0317);
        zq_row(in, false, rec.data());
        for (int x = 0; x < W; ++x) {
            unsigned count = rec[x] & 0xFFFF;
            index[(cj - 1) * W + x] =
                count ? ramp[static_cast<unsigned>(std::sqrt(count) * 1.2) % 15] : 0;
        }
    }

    // "Quazel" in white with a black outline, scaled 8 times, centred.
    const char text[] = "Quazel";
    const int scale = 8, advance = 6 * scale, n = static_cast<int>(std::strlen(text));
    const int x0 = (W - (n * advance - scale)) / 2, y0 = (H - 7 * scale) / 2;
    std::vector<std::uint8_t> ink(W * H, 0);
    for (int k = 0; k < n; ++k) {
        const Glyph &g = glyph(text[k]);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (g.rows[r][c] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            ink[(y0 + r * scale + dy) * W + x0 + k * advance + c * scale + dx] = 1;
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    int yy = y + dy, xx = x + dx;
                    near = yy >= 0 && yy < H && xx >= 0 && xx < W && ink[yy * W + xx];
                }
            if (ink[y * W + x])
                index[y * W + x] = 15;
            else if (near)
                index[y * W + x] = 0;
        }

    PALETTEENTRY pal[16];
    dib_default_palette16(pal);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    RGBQUAD table[16];
    dib_file_header(&fh, 16, stride * H);
    dib_info_header(&ih, W, H, bits);
    dib_color_table(table, pal, 16);

    std::FILE *f = std::fopen(out, "wb");
    if (!f) {
        std::perror(out);
        return 1;
    }
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    std::fwrite(table, sizeof table, 1, f);
    std::vector<std::uint32_t> row_rec(W);
    std::vector<std::uint8_t> row(stride);
    for (int y = H - 1; y >= 0; --y) {
        for (int x = 0; x < W; ++x)
            row_rec[x] = zq_record(index[y * W + x]);
        std::fill(row.begin(), row.end(), 0);
        dib_pack_row(row_rec.data(), W, bits, row.data());
        std::fwrite(row.data(), 1, stride, f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
