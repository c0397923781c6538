// A static file server on the loopback interface (Python's http.server),
// serving a folder for the tests' downloads.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

namespace conda_test {

struct HttpServer {
    QProcess process;
    int port = 0;

    bool start(const QString& folder) {
        process.setProgram("python3");
        process.setArguments(
            {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
        process.start();
        if (!process.waitForStarted()) return false;
        QByteArray seen;
        const QRegularExpression portText("port (\\d+)");
        while (process.waitForReadyRead(10000)) {
            seen += process.readAllStandardOutput();
            const auto match = portText.match(QString::fromUtf8(seen));
            if (match.hasMatch()) {
                port = match.captured(1).toInt();
                return true;
            }
        }
        return false;
    }
    QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1/%2").arg(port).arg(path);
    }
    ~HttpServer() {
        process.kill();
        process.waitForFinished();
    }
};
} // namespace conda_test
