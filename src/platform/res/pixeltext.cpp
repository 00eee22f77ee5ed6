/*
 * Turns the text drawings of cursors and icons into pixel arrays. Both public parsers hand
 * parse_grid a format description and a local Grid; it reads the size line, the hot spot line if
 * the format has one, and then the rows, mapping characters to byte values through the format's
 * cell function. The Grid reaches the caller's image only after the whole text has passed.
 */
#include "platform/res/pixeltext.h"

#include <charconv>

#include "engine/dib.h"
#include "platform/res/textscan.h"

namespace {

// Caps a grid at 256 * 256 = 65536 cells, whatever the size line asks for.
constexpr int kMaxSide = 256;

struct Grid {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    std::vector<BYTE> cells;
};

struct GridFormat {
    bool hotspot;
    int (*cell)(char); // the pixel value of a character, or -1
    const char *legend;
};

// "keyword A B" with two decimal numbers, blanks between.
bool header(std::string_view line, std::string_view keyword, int *a, int *b) {
    int *outs[2] = {a, b};
    if (line.substr(0, keyword.size()) != keyword) return false;
    line.remove_prefix(keyword.size());
    for (int *out : outs) {
        std::size_t skip = 0;
        while (skip < line.size() && is_blank(line[skip]))
            ++skip;
        // Both numbers need a blank before them, so "size32 32" fails here and "size 32 32"
        // passes.
        if (skip == 0) return false;
        line.remove_prefix(skip);
        // A minus sign is accepted, so "hotspot -1 0" gets through here and is refused by the
        // range check in parse_grid. A number too big for an int sets ec.
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), *out);
        if (ec != std::errc() || end == line.data()) return false;
        line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    }
    return line.empty();
}

bool parse_grid(std::string_view text, const GridFormat &format, Grid *grid, std::string *error) {
    std::size_t line_no = 0;
    auto fail = [&](const std::string &message) {
        *error = "line " + std::to_string(line_no == 0 ? 1 : line_no) + ": " + message;
        return false;
    };
    enum { Size, Hotspot, Rows } stage = Size;
    int rows = 0;
    while (!text.empty()) {
        ++line_no;
        std::string_view line = take_line(&text);
        // Trailing blanks would otherwise count towards the row width and make header() see
        // leftover text.
        while (!line.empty() && is_blank(line.back()))
            line.remove_suffix(1);
        if (is_blank_or_comment(line)) continue;

        if (stage == Size) {
            if (!header(line, "size", &grid->width, &grid->height))
                return fail("expected 'size W H'");
            if (grid->width < 1 || grid->width > kMaxSide || grid->height < 1 ||
                grid->height > kMaxSide)
                return fail("size must be 1 to " + std::to_string(kMaxSide) + " each way");
            stage = format.hotspot ? Hotspot : Rows;
        } else if (stage == Hotspot) {
            if (!header(line, "hotspot", &grid->hot_x, &grid->hot_y))
                return fail("expected 'hotspot X Y'");
            if (grid->hot_x < 0 || grid->hot_x >= grid->width || grid->hot_y < 0 ||
                grid->hot_y >= grid->height)
                return fail("hot spot outside the image");
            stage = Rows;
        } else {
            // Tested before the row is read, so cells never grows beyond height rows.
            if (rows == grid->height)
                return fail("more than " + std::to_string(grid->height) + " rows");
            if (line.size() != static_cast<std::size_t>(grid->width))
                return fail("row has " + std::to_string(line.size()) + " characters, expected " +
                            std::to_string(grid->width));
            for (char c : line) {
                int v = format.cell(c);
                if (v < 0)
                    return fail(std::string{'\'', c} + "' is not a pixel (" + format.legend + ")");
                grid->cells.push_back(static_cast<BYTE>(v));
            }
            ++rows;
        }
    }
    if (stage == Size) return fail("missing 'size W H'");
    if (stage == Hotspot) return fail("missing 'hotspot X Y'");
    // Too many rows and wrong widths were refused above, so after this check cells holds exactly
    // width * height values, which at() of the images relies on.
    if (rows < grid->height)
        return fail("expected " + std::to_string(grid->height) + " rows, found " +
                    std::to_string(rows));
    return true;
}

int cursor_cell(char c) {
    switch (c) {
    case '.': return static_cast<int>(CursorPixel::Transparent);
    case '#': return static_cast<int>(CursorPixel::Black);
    case 'o': return static_cast<int>(CursorPixel::White);
    default: return -1;
    }
}

} // namespace

bool parse_cursor_text(std::string_view text, CursorImage *out, std::string *error) {
    Grid g;
    if (!parse_grid(text, {true, cursor_cell, ". transparent, # black, o white"}, &g, error))
        return false;
    out->width = g.width;
    out->height = g.height;
    out->hot_x = g.hot_x;
    out->hot_y = g.hot_y;
    // The caller's image may still hold pixels, and push_back would add to them.
    out->pixels.clear();
    for (BYTE v : g.cells)
        out->pixels.push_back(static_cast<CursorPixel>(v));
    return true;
}

bool parse_icon_text(std::string_view text, IconImage *out, std::string *error) {
    Grid g;
    if (!parse_grid(text, {false, hex_digit, "one hex digit per pixel"}, &g, error)) return false;
    out->width = g.width;
    out->height = g.height;
    out->pixels = std::move(g.cells);
    return true;
}

PALETTEENTRY icon_color(BYTE index) {
    PALETTEENTRY colors[16];
    dib_default_palette16(colors);
    // The mask keeps the index inside the array: 17 & 15 reads entry 1.
    return colors[index & 15];
}
