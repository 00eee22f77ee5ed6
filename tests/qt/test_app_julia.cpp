// The program's own drawing pass against quazel-render: a Julia drawing set up through the
// NDP and Condition dialogs, finished by the idle loop, must be the very bytes the renderer
// writes for the same parameters, on both arithmetic paths and in both colour modes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "app_support.h"

using namespace quazel_test;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The view as typed into the Condition dialog and given to the renderer, the same text.
const char X[] = "+1.0e-01", Y[] = "-5.0e-02", A[] = "-8.0e-01", B[] = "+1.56e-01",
           W[] = "+3.0e+00", LIMIT[] = "120";

// The file the program's Save writes for the finished drawing: headers, colour table,
// pixel block, all as they are in memory.
Bytes program_picture() {
    const int colours = LPbmi->bmiHeader.biBitCount == 4 ? 16 : 256;
    Bytes out;
    auto put = [&out](const void *p, std::size_t n) {
        const auto *b = static_cast<const std::uint8_t *>(p);
        out.insert(out.end(), b, b + n);
    };
    put(LPbmpheader, sizeof(BITMAPFILEHEADER));
    put(&LPbmi->bmiHeader, sizeof(BITMAPINFOHEADER));
    put(LPbmi->bmiColors, 4u * colours);
    put(LPBits, bit_size);
    return out;
}

Bytes rendered(const std::string &options) {
    std::string tmpl = (fs::temp_directory_path() / "quazel-julia-XXXXXX").native();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path out = fs::path(tmpl) / "r.bmp";
    const std::string cmd =
        "'" QUAZEL_RENDER_EXE "' --quiet " + options + " '" + out.native() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out, std::ios::binary);
    Bytes data{std::istreambuf_iterator<char>(f), {}};
    fs::remove_all(tmpl);
    return data;
}

struct Case {
    int colours;
    bool ndp;
};

TEST(JuliaThroughTheProgram, FinishedDrawingEqualsTheRenderersFile) {
    for (const Case c : {Case{16, true}, Case{16, false}, Case{256, false}, Case{256, true}}) {
        SCOPED_TRACE(std::to_string(c.colours) + (c.ndp ? " colours, ndp" : " colours, fixed"));
        set_device_cap(RASTERCAPS, c.colours == 16 ? 0 : RC_PALETTE);
        Bytes picture;
        int width = 0, height = 0;
        short mode = -1;
        run_program({
            {drawing_runs,
             [&] {
                 on_dialog("ZQNDP", [&](HWND dlg) {
                     click(dlg, c.ndp ? 801 : 802);
                     click(dlg, IDOK);
                 });
                 SendMessage(hwnd, WM_COMMAND, 123, 0);
                 on_dialog("ZQCONDITION", [](HWND dlg) {
                     click(dlg, 502);
                     type_text(dlg, 503, X);
                     type_text(dlg, 504, Y);
                     type_text(dlg, 505, A);
                     type_text(dlg, 506, B);
                     type_text(dlg, 507, W);
                     type_text(dlg, 508, LIMIT);
                     click(dlg, IDOK);
                 });
                 SendMessage(hwnd, WM_COMMAND, 111, 0);
             }},
            {[] { return drawing_done() && zq_flag == 1; },
             [&] {
                 picture = program_picture();
                 width = comp_x;
                 height = comp_y;
                 mode = color_flag;
             }},
        });
        reset_system_facts();
        ASSERT_EQ(mode, c.colours);
        const std::string options = std::string("--julia ") + A + "," + B + " --center " + X + "," +
                                    Y + " --width " + W + " --limit " + LIMIT + " --size " +
                                    std::to_string(width) + "x" + std::to_string(height) +
                                    " --colors " + std::to_string(c.colours) +
                                    (c.ndp ? " --ndp" : " --fixed");
        const Bytes expected = rendered(options);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(picture.size(), expected.size());
        EXPECT_TRUE(picture == expected) << "the program's picture differs from " << options;
        // Not two blank pictures agreeing: the Julia set has structure at this view.
        const std::size_t bits = expected.size() - bit_size;
        std::set<std::uint8_t> values(expected.begin() + static_cast<long>(bits), expected.end());
        EXPECT_GT(values.size(), 8u);
    }
}

} // namespace
