// Makes the desktop icons from the program's own icon (res/zq11.ico.txt): one PNG for each
// size asked for, at OUTDIR/SIZExSIZE/apps/NAME.png. Sizes that are whole multiples of the
// icon are blown up pixel for pixel, so the small picture stays sharp; the others are
// averaged down from such a multiple.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/dib.h"
#include "platform/res/pixeltext.h"

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: quazel-make-icons ICON.txt OUTDIR NAME SIZE...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    IconImage icon;
    std::string error;
    if (!in || !parse_icon_text(text, &icon, &error)) {
        std::fprintf(stderr, "quazel-make-icons: %s: %s\n", argv[1],
                     error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    PALETTEENTRY colors[16];
    dib_default_palette16(colors);
    QImage image(icon.width, icon.height, QImage::Format_RGB32);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const PALETTEENTRY &c = colors[icon.at(x, y) & 15];
            image.setPixel(x, y, qRgb(c.peRed, c.peGreen, c.peBlue));
        }

    for (int i = 4; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        const int factor = (size + icon.width - 1) / icon.width * (size % icon.width ? 4 : 1);
        QImage sized = image.scaled(icon.width * factor, icon.height * factor);
        if (sized.width() != size)
            sized = sized.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const std::string dir = std::string(argv[2]) + "/" + std::to_string(size) + "x" +
                                std::to_string(size) + "/apps";
        const std::string out = dir + "/" + argv[3] + ".png";
        std::error_code failed;
        std::filesystem::create_directories(dir, failed);
        if (failed || !sized.save(QString::fromStdString(out), "PNG")) {
            std::fprintf(stderr, "quazel-make-icons: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
