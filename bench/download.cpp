// One download of the URL in the first argument through FileDownloader,
// streamed to a temporary file as it arrives and taken in the handler, as
// the IDE's installer does; prints "download SECONDS BYTES". The file goes
// with the downloader.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <cstdio>

#include "downloader/filedownloader.h"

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
    double seconds = 0;
    // The time is taken when the file is whole, as curl's: the removal of
    // the temporary file with the downloader is not part of the download.
    QObject::connect(downloader, &FileDownloader::downloaded,
                     [downloader, &saved, &seconds, &timer] {
                         const QString path = downloader->saveToTemporaryFile();
                         seconds = double(timer.nsecsElapsed()) / 1e9;
                         saved = path.isEmpty() ? -1 : QFileInfo(path).size();
                     });
    QObject::connect(downloader, &FileDownloader::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    downloader->streamToTemporaryFile();
    downloader->get();
    app.exec();
    std::printf("download %.6f %lld\n", seconds, (long long)saved);
    return saved > 0 ? 0 : 1;
}
