// The import preview's whole road, from loadPreview to endLoadPreview (scan,
// full read, type guessing, header names), for the files given on the
// command line: NAME=PATH pairs, the model chosen by the suffix. Prints
// "import_preview_NAME SECONDS" per file, the median of three warm runs,
// each on a fresh model.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "import/csvfilemodel.h"
#include "import/readstatfilemodel.h"
#include "import/xlsfilemodel.h"

extern "C" int set_home_dir(const char* path);

namespace {

std::unique_ptr<AbstractFileModel> modelFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "csv" || suffix == "txt" || suffix == "tsv")
        return std::make_unique<CSVFileModel>(path);
    if (suffix == "xls" || suffix == "xlsx" || suffix == "xlsm")
        return std::make_unique<XLSFileModel>(path);
    return std::make_unique<ReadStatFileModel>(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_import_preview HOME NAME=PATH...\n");
        return 2;
    }
    set_home_dir(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString name = arg.section('=', 0, 0);
        const QString path = arg.section('=', 1);
        std::vector<double> times;
        for (int run = 0; run < 3; ++run) {
            std::unique_ptr<AbstractFileModel> model = modelFor(path);
            if (!model->initializeReader()) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(model->lastError()));
                return 1;
            }
            QElapsedTimer timer;
            timer.start();
            const bool ok = model->loadPreview();
            times.push_back(double(timer.nsecsElapsed()) / 1e9);
            if (!ok || model->rowCount() < 2) {
                std::fprintf(stderr, "%s: the preview failed\n", qPrintable(name));
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("import_preview_%s %.3f\n", qPrintable(name), times[1]);
        std::fflush(stdout);
    }
    return 0;
}
