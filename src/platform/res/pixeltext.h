// The small text formats of the cursors and the icon in res/.
//
// Both: blank lines and lines starting with "//" are ignored; then a line "size W H"
// (1 to 256 each), for a cursor a line "hotspot X Y" (inside the image), then H rows of
// exactly W pixel characters, top row first.
//   cursor (*.cur.txt): '.' transparent, '#' black, 'o' white
//   icon (*.ico.txt):   one hex digit per pixel, an index of the default 16-colour palette
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/classic_types.h"

enum class CursorPixel : BYTE { Transparent, Black, White };

struct CursorImage {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    std::vector<CursorPixel> pixels; // width * height, row by row from the top

    CursorPixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct IconImage {
    int width = 0, height = 0;
    std::vector<BYTE> pixels; // palette indices 0-15, width * height, row by row from the top

    BYTE at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// An icon pixel's colour: its index (the low 4 bits) in the default 16-colour palette.
PALETTEENTRY icon_color(BYTE index);

// On failure return false, leave *out untouched and set *error to "line N: what is wrong".
bool parse_cursor_text(std::string_view text, CursorImage *out, std::string *error);
bool parse_icon_text(std::string_view text, IconImage *out, std::string *error);
