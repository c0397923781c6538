// A small program over the IDE's application class for the single-instance
// tests, one line of output per event:
//   singleapp_probe serve     "ready <pid> <first peer alive 0|1>", then
//                             "msg <text>" per message; a message "quit"
//                             ends it normally
//   singleapp_probe send TEXT "sent <1|0>" after sending TEXT to the first
//                             peer; ends normally
//   singleapp_probe table     the process ids of the instance table, one
//                             line, read by attaching to it
//   singleapp_probe open FILE "open <file>" for each file-open request after
//                             a file-open event for FILE
#include <QtCore/QTimer>
#include <QtGui/QFileOpenEvent>

#include <cstdio>
#include <cstring>

#include "shell/qtlocalpeer.h"
#include "shell/qtsingleapplication.h"

using SharedTools::QtLocalPeer;
using SharedTools::QtSingleApplication;

static int printTable() {
    qint64 pids[QtSingleApplication::TableSlots];
    if (!QtSingleApplication::readTable(
            QtSingleApplication::instancesTableFileName(QStringLiteral("ORVIK")), pids)) {
        printf("no table\n");
        return 1;
    }
    QStringList ids;
    for (int i = 0; i < QtSingleApplication::TableSlots && pids[i] != 0; ++i)
        ids << QString::number(pids[i]);
    printf("%s\n", qPrintable(ids.join(QLatin1Char(' '))));
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (strcmp(argv[1], "table") == 0) return printTable();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QtSingleApplication app(QStringLiteral("ORVIK"), argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (strcmp(argv[1], "send") == 0 && argc > 2) {
        printf("sent %d\n", app.sendTextToInstance(QString::fromUtf8(argv[2]), 5000) ? 1 : 0);
        return 0;
    }
    if (strcmp(argv[1], "open") == 0 && argc > 2) {
        QObject::connect(&app, &QtSingleApplication::fileOpenRequest, [](const QString& file) {
            printf("open %s\n", file.toUtf8().constData());
        });
        QFileOpenEvent event(QString::fromUtf8(argv[2]));
        const bool consumed = QCoreApplication::sendEvent(&app, &event);
        printf("consumed %d\n", consumed ? 1 : 0);
        return 0;
    }
    if (strcmp(argv[1], "serve") != 0) return 2;
    QObject::connect(&app, &QtSingleApplication::messageReceived, &app,
                     [&app](const QString& message, QObject* socket) {
                         printf("msg %s\n", message.toUtf8().constData());
                         socket->deleteLater();
                         if (message == QLatin1String("quit")) app.quit();
                     });
    printf("ready %lld %d\n", static_cast<long long>(QCoreApplication::applicationPid()),
           app.isInstanceAlive() ? 1 : 0);
    return app.exec();
}
