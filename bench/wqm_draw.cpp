// The viewer's side of bench/wqm_draw: a vector graphics file loaded and
// drawn as the viewer's window draws it (its colour rules, antialiased, the
// picture scaled to the image's width) into an image of WIDTH x HEIGHT
// pixels, written as PNG, PICTURES times in one process. Prints the pixels
// of the last picture that differ from the white page, so that the script
// sees a picture was drawn. With -eps it writes the viewer's EPS conversion
// of the picture instead, for the peer to draw.
//
//   bench_wqm_draw WQM PNG PICTURES WIDTH HEIGHT
//   bench_wqm_draw -eps WQM EPS
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/wqmfile.h"
#include "epswriter.h"
#include "viewermeta.h"

int main(int argc, char** argv) {
    const bool eps = argc == 4 && std::strcmp(argv[1], "-eps") == 0;
    if (argc != 6 && !eps) {
        std::fprintf(stderr, "usage: bench_wqm_draw WQM PNG PICTURES WIDTH HEIGHT\n"
                             "       bench_wqm_draw -eps WQM EPS\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    initGraphics();
    if (eps) {
        char message[1024] = "";
        Rect full, zoom;
        SetRect(&full, 0, 0, 4096, 3120);
        SetRect(&zoom, 0, 0, 0, 0);
        if (LoadWqmFile(argv[2], message) != 0 || !WriteEps(argv[3], 1.0, zoom, full)) {
            std::fprintf(stderr, "wqm_draw: no EPS of %s: %s\n", argv[2], message);
            return 1;
        }
        return 0;
    }
    const int pictures = std::max(1, std::atoi(argv[3]));
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    QImage image(width, height, QImage::Format_RGB32);
    for (int p = 0; p < pictures; ++p) {
        char message[1024] = "";
        if (LoadWqmFile(argv[1], message) != 0) {
            std::fprintf(stderr, "wqm_draw: %s\n", message);
            return 1;
        }
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            Rect full, zoom;
            SetRect(&full, 0, 0, 4096, 3120);
            SetRect(&zoom, 0, 0, 0, 0);
            ViewerWqmMeta meta(gpWqmmembuf, gdwFilesize, &painter, nullptr, width / 640.0, 0);
            meta.DrawWqm(&zoom, &full);
        }
        if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "wqm_draw: could not write %s\n", argv[2]);
            return 1;
        }
    }
    long ink = 0;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) ink += (line[x] & 0xffffff) != 0xffffff;
    }
    std::printf("ink %ld\n", ink);
    return 0;
}
