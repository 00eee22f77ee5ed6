// Device bitmaps: true-colour ones, and views of 4- and 8-bit bottom-up DIBs that keep
// their indices and colour table, so a copy converts only the pixels it reads.
#include <cstring>

#include "platform/gdi/objects.h"

using namespace plat;

// Gives a pixel as 0xRRGGBB for a view. The coordinates are not checked here, so callers must keep
// them inside w and h.
std::uint32_t BitmapRec::pixel(int x, int y) const {
    if (!is_view()) return surf.row(y)[x];
    // Rows are stored bottom first: with h = 10, the top row y = 0 is stored row 9.
    const std::uint8_t *row = bits + static_cast<std::size_t>(h - 1 - y) * stride;
    // At 4 bits a byte holds two pixels, the left one in the high half: x = 5 reads the low half
    // of byte 2.
    unsigned index = bits_pixel == 8 ? row[x] : (x & 1 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
    return colors[index];
}

// Turns a view into a 32-bit surface before the first write, since a drawn colour need not be in
// the view's table. The indices are given up for good; a bitmap that is already a surface is
// returned unchanged.
Surface *BitmapRec::writable() {
    if (is_view()) {
        Surface s;
        s.resize(w, h, 0);
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                s.row(yy)[xx] = pixel(xx, yy);
        // The picture is built in a separate surface because pixel() needs bits until the last
        // pixel is converted. Only then may bits be reset and the buffer it may point into be
        // cleared.
        surf = std::move(s);
        bits = nullptr;
        own_bits.clear();
        bits_pixel = 32;
    }
    return &surf;
}

namespace {

// With own empty the bitmap only borrows bits, and the caller must keep them alive while it
// remains a view. Otherwise the bitmap owns the buffer and bits is ignored.
HBITMAP make_view(const BITMAPINFOHEADER &ih, const RGBQUAD *table, const std::uint8_t *bits,
                  std::vector<std::uint8_t> own) {
    auto b = std::make_unique<BitmapRec>();
    b->w = ih.biWidth;
    b->h = ih.biHeight;
    b->bits_pixel = ih.biBitCount;
    // DIB rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, and (40 + 31) / 32 * 4
    // gives 8 bytes.
    b->stride = (static_cast<std::uint32_t>(ih.biWidth) * ih.biBitCount + 31) / 32 * 4;
    unsigned n = 1u << ih.biBitCount;
    // A count of 0 means a full table. Entries beyond the used ones become black, so every index a
    // pixel can hold has a colour.
    unsigned used = ih.biClrUsed ? static_cast<unsigned>(ih.biClrUsed) : n;
    for (unsigned i = 0; i < n; ++i)
        b->colors[i] = i < used ? (static_cast<std::uint32_t>(table[i].rgbRed) << 16) |
                                      (static_cast<std::uint32_t>(table[i].rgbGreen) << 8) |
                                      table[i].rgbBlue
                                : 0;
    b->own_bits = std::move(own);
    // Taken after the move, so that the pointer refers to the buffer the record now holds.
    b->bits = b->own_bits.empty() ? bits : b->own_bits.data();
    return HBITMAP(handle_alloc(BitmapRec::Kind, std::move(b)));
}

// Accepts only uncompressed bottom-up images of 4 or 8 bits; a negative height, which marks a
// top-down DIB, is refused. The colour limit keeps the table within 16 or 256 entries, and the
// size limit lets width and height fit the 16-bit fields GetObject fills.
bool decodable(const BITMAPINFOHEADER &ih) {
    return ih.biSize >= 40 && ih.biWidth > 0 && ih.biHeight > 0 && ih.biWidth <= 32767 &&
           ih.biHeight <= 32767 && ih.biPlanes == 1 && (ih.biBitCount == 4 || ih.biBitCount == 8) &&
           ih.biCompression == BI_RGB && ih.biClrUsed <= (1u << ih.biBitCount);
}

} // namespace

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage) {
    if (!header || header->biWidth <= 0 || header->biHeight <= 0) return HBITMAP();
    // Without CBM_INIT there are no pixels to take over, so only the size in header counts. With
    // it, size and format come from info instead.
    if (!(init & CBM_INIT)) return CreateCompatibleBitmap(HDC(), header->biWidth, header->biHeight);
    if (!bits || !info || usage != DIB_RGB_COLORS || !decodable(info->bmiHeader)) return HBITMAP();
    // The empty vector means the pixels are not copied: the caller's buffer must outlive the view.
    return make_view(info->bmiHeader, info->bmiColors, static_cast<const std::uint8_t *>(bits), {});
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return HBITMAP();
    auto b = std::make_unique<BitmapRec>();
    b->w = width;
    b->h = height;
    b->surf.resize(width, height, 0);
    return HBITMAP(handle_alloc(BitmapRec::Kind, std::move(b)));
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
    std::size_t size = 0;
    const BYTE *data = FindResourceData("BITMAP", name, &size);
    if (!data || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return HBITMAP();
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    // Copied out rather than read through a cast pointer, since the resource bytes need not be
    // aligned for these structures.
    std::memcpy(&fh, data, sizeof fh);
    std::memcpy(&ih, data + sizeof fh, sizeof ih);
    if (fh.bfType != 0x4D42 || !decodable(ih)) return HBITMAP();
    // Uses the header's own size, so a header longer than BITMAPINFOHEADER is skipped correctly.
    std::size_t table_at = sizeof fh + ih.biSize;
    std::size_t colors = ih.biClrUsed ? ih.biClrUsed : (1u << ih.biBitCount);
    std::uint32_t stride = (static_cast<std::uint32_t>(ih.biWidth) * ih.biBitCount + 31) / 32 * 4;
    std::size_t need = static_cast<std::size_t>(stride) * static_cast<std::size_t>(ih.biHeight);
    // The order matters: bfOffBits is known to be at most size before it is subtracted, so the
    // unsigned difference cannot wrap. A 10 by 10 image of 4 bits needs 8 * 10 = 80 bytes from
    // there.
    if (table_at + 4 * colors > size || fh.bfOffBits < table_at + 4 * colors ||
        fh.bfOffBits > size || size - fh.bfOffBits < need)
        return HBITMAP();
    RGBQUAD table[256] = {};
    std::memcpy(table, data + table_at, 4 * colors);
    // Unlike CreateDIBitmap, this copies the pixels, so the bitmap does not depend on the resource
    // data afterwards.
    std::vector<std::uint8_t> own(data + fh.bfOffBits, data + fh.bfOffBits + need);
    return make_view(ih, table, nullptr, std::move(own));
}
