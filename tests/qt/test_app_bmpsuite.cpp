// Every picture of the shared BMP suite loaded by the program beside a parameter file of
// its size: the uncompressed 4- and 8-bit bottom-up ones with a 40-byte header load and
// show their pixels; every other one is refused with the message, and the drawing restarts.
#include <set>

#include "app_support.h"
#include "support/drawing_files.h"

using namespace quazel_test;
namespace fs = std::filesystem;

namespace {

const fs::path suite = fs::path(QUAZEL_SOURCE_DIR) / ".." / "shared" / "bmpsuite";

// The files of the suite that fit the program's profile.
const std::set<std::string> loadable = {
    "bad/pal8badindex.bmp", // indices beyond its 101 colours: those pixels are black
    "good/pal4.bmp",
    "good/pal4gs.bmp",
    "good/pal8-0.bmp",
    "good/pal8.bmp",
    "good/pal8gs.bmp",
    "good/pal8nonsquare.bmp",
    "good/pal8w124.bmp",
    "good/pal8w125.bmp",
    "good/pal8w126.bmp",
    "questionable/pal8offs.bmp", // bits behind a gap
    "questionable/pal8os2v2-40sz.bmp",
};

std::int32_t get_signed(const Bytes &b, std::size_t at) {
    return static_cast<std::int32_t>(get32(b, at));
}

class BmpSuite : public ScratchDir {};

TEST_F(BmpSuite, EveryFileLoadsOrIsRefused) {
    std::vector<fs::path> files;
    for (const char *group : {"good", "questionable", "bad"})
        for (const auto &e : fs::directory_iterator(suite / group))
            if (e.path().extension() == ".bmp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 80u);

    int loaded = 0;
    run_program({{drawing_done, [&] {
                      for (const fs::path &file : files) {
                          const std::string name = file.parent_path().filename().native() + "/" +
                                                   file.filename().native();
                          SCOPED_TRACE(name);
                          const Bytes bmp = read_bytes(file);
                          // The picture's own size where it has a usable one.
                          int width = 127, height = 64;
                          if (bmp.size() >= 26) {
                              const int w0 = get_signed(bmp, 18), h0 = get_signed(bmp, 22);
                              if (w0 >= 1 && w0 <= 8192 && h0 >= 1 && h0 <= 8192) {
                                  width = w0;
                                  height = h0;
                              }
                          }
                          write_bytes("T.zq", zq_bytes(drawing_of_size(width, height)));
                          write_bytes("T.bmp", bmp);
                          take_boxes();
                          const bool expect_load = loadable.count(name) > 0;
                          if (!expect_load) queue_box_answer(IDOK);
                          on_dialog("ZQLOAD", [](HWND d) {
                              type_text(d, 301, "T.zq");
                              click(d, IDOK);
                          });
                          SendMessage(hwnd, WM_COMMAND, 102, 0);
                          const std::vector<BoxRecord> seen = take_boxes();
                          EXPECT_EQ(comp_x, width);
                          EXPECT_EQ(comp_y, height);
                          if (!expect_load) {
                              ASSERT_EQ(seen.size(), 1u);
                              EXPECT_EQ(seen[0].text, "Invalid BMP file T.bmp");
                              EXPECT_EQ(complete, 0);
                              continue;
                          }
                          EXPECT_TRUE(seen.empty());
                          EXPECT_EQ(complete, 1);
                          ++loaded;
                          // The rows from the file's bits offset, the colours from its
                          // table, entries it lacks black.
                          const std::uint32_t offset = get32(bmp, 10);
                          ASSERT_LE(offset + bit_size, bmp.size());
                          EXPECT_TRUE(std::equal(LPBits, LPBits + bit_size, bmp.begin() + offset));
                          const unsigned used = get32(bmp, 46);
                          for (int i = 0; i < color_flag; ++i) {
                              const PALETTEENTRY e = Palette->palPalEntry[i];
                              const std::size_t at = 54 + 4u * i;
                              const bool in_file = used == 0 || i < static_cast<int>(used);
                              EXPECT_EQ(e.peBlue, in_file ? bmp[at] : 0) << i;
                              EXPECT_EQ(e.peRed, in_file ? bmp[at + 2] : 0) << i;
                          }
                          run_pending();
                          int mismatches = 0;
                          for (int y = 0; y < comp_y; y += 3)
                              for (int x = 0; x < comp_x; x += 3)
                                  if (screen_pixel(hwnd, x, y) != palette_rgb(block_index(x, y)))
                                      ++mismatches;
                          EXPECT_EQ(mismatches, 0);
                      }
                  }}});
    EXPECT_EQ(loaded, static_cast<int>(loadable.size()));
}

} // namespace
