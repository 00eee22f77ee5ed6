// The renderer's input files, read whole and checked: a message naming the file otherwise.
#pragma once

#include <string>

#include "codec/zqfile.h"
#include "deep/deep_view.h"
#include "platform/classic_gdi.h"

// A parameter file. Every record must be there and readable: a batch run has no earlier
// values to keep. The values are checked once the options have overridden them.
bool render_read_drawing(const char *name, ZqParams &p, std::string &error);

// A location file: its numbers exact in pic for the deep path, rounded in p for the others;
// colors is its colour mode, 0 when it names none.
bool render_read_location(const char *name, ZqParams &p, DeepSpec &pic, int &colors,
                          std::string &error);

// A palette file: count (16 or 256) entries.
bool render_read_palette(const char *name, PALETTEENTRY *entries, int *count, std::string &error);

// The colours of a drawing's companion BMP when it is a picture the program would load with
// a drawing of width × height: its mode (16 or 256) and palette. False, with nothing
// changed, when it is missing or not such a picture.
bool render_read_companion(const char *name, int width, int height, PALETTEENTRY *entries,
                           int *count);
