// Logical palettes on an emulated palette device: a realised palette shows its exact
// colours, and realising one that differs from the last tells the other windows.
#include <algorithm>

#include "platform/gdi/objects.h"

using namespace plat;

namespace {
std::vector<std::uint32_t> &realized() {
    static std::vector<std::uint32_t> colors;
    return colors;
}
} // namespace

PaletteRec *plat::dc_palette(DCRec *dc) {
    PaletteRec *p = lookup<PaletteRec>(dc->palette);
    return p ? p : default_palette();
}

HPALETTE CreatePalette(const LOGPALETTE *lp) {
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return HPALETTE();
    auto p = std::make_unique<PaletteRec>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return HPALETTE(handle_alloc(PaletteRec::Kind, std::move(p)));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
    DCRec *dc = lookup<DCRec>(hdc);
    if (!dc || !lookup<PaletteRec>(pal)) return HPALETTE();
    HPALETTE old = dc->palette;
    dc->palette = pal;
    return old;
}

UINT RealizePalette(HDC hdc) {
    DCRec *dc = lookup<DCRec>(hdc);
    if (!dc) return 0;
    PaletteRec *p = dc_palette(dc);
    std::vector<std::uint32_t> colors(p->entries.size());
    std::transform(p->entries.begin(), p->entries.end(), colors.begin(),
                   [](const PALETTEENTRY &e) { return rgb_of(e); });
    if (dc->type != DCRec::Type::Memory && colors != realized()) {
        realized() = std::move(colors);
        if (hooks().palette_changed) hooks().palette_changed(dc->wnd);
    }
    return static_cast<UINT>(p->entries.size());
}

// True-colour surfaces keep their colours: there is nothing to remap.
int UpdateColors(HDC hdc) {
    return lookup<DCRec>(hdc) ? TRUE : FALSE;
}
