// The committed palettes and the bitmap's colour table that follows the current one.
#include "core/zq11.h"
#include "engine/dib.h"

namespace {
LOGPALETTE *new_palette(WORD entries, void (*fill)(PALETTEENTRY *)) {
    auto *p = static_cast<LOGPALETTE *>(farmalloc(4ul + 4ul * entries));
    if (!p) return nullptr;
    p->palVersion = 0x300;
    p->palNumEntries = entries;
    fill(p->palPalEntry);
    return p;
}
} // namespace

void palette_init() {
    Palette16 = new_palette(16, dib_default_palette16);
    Palette256 = new_palette(256, dib_default_palette256);
}

void palette_dib() {
    dib_color_table(LPbmi->bmiColors, Palette->palPalEntry, color_flag);
}
