// The test interface's view of a window's client surface.
#include "platform/gdi/objects.h"
#include "platform/testapi.h"

namespace quazel_test {

// Returns a copy that later drawing does not change. Both size pointers are written
// unconditionally, so they must not be null.
std::vector<std::uint32_t> read_client(HWND hwnd, int *width, int *height) {
    plat::WindowRec *w = plat::lookup<plat::WindowRec>(hwnd);
    if (!w) {
        *width = *height = 0;
        return {};
    }
    *width = w->client.w;
    *height = w->client.h;
    return w->client.px;
}

std::uint32_t client_pixel(HWND hwnd, int x, int y) {
    plat::WindowRec *w = plat::lookup<plat::WindowRec>(hwnd);
    // Pixels keep their top byte 0, so this value cannot be mistaken for white, 0x00FFFFFF.
    if (!w || x < 0 || y < 0 || x >= w->client.w || y >= w->client.h) return 0xFFFFFFFF;
    return w->client.row(y)[x];
}

} // namespace quazel_test
