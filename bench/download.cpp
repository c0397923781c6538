// One download of the URL in the first argument through FileDownloader,
// saved to a temporary file inside the handler, as the IDE's callers do;
// prints "download SECONDS BYTES". The file goes with the downloader.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <cstdio>

#include "common/filedownloader.h"

int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikBench"));
    QCoreApplication::setApplicationName(QStringLiteral("download"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_download URL\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    auto* downloader = new FileDownloader(QUrl(QString::fromLocal8Bit(argv[1])));
    qint64 saved = -1;
    QObject::connect(downloader, &FileDownloader::downloaded, [downloader, &saved] {
        const QString path = downloader->saveToTemporaryFile();
        saved = path.isEmpty() ? -1 : QFileInfo(path).size();
    });
    QObject::connect(downloader, &FileDownloader::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    downloader->get();
    app.exec();
    std::printf("download %.6f %lld\n", double(timer.nsecsElapsed()) / 1e9, (long long)saved);
    return saved > 0 ? 0 : 1;
}
