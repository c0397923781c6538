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

    bool tls = false;

    // With a certificate and its key, the server speaks HTTPS.
    bool start(const QString& folder, const QString& certificate = QString(),
               const QString& key = QString()) {
        process.setProgram("python3");
        if (certificate.isEmpty()) {
            // Port 0 lets the system pick a free port, so servers can run side by side; -u stops
            // Python from buffering the line that names it.
            process.setArguments(
                {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
        } else {
            tls = true;
            process.setArguments(
                {"-u", "-c",
                 "import functools, http.server, ssl, sys\n"
                 "handler = functools.partial(http.server.SimpleHTTPRequestHandler, "
                 "directory=sys.argv[1])\n"
                 "server = http.server.HTTPServer(('127.0.0.1', 0), handler)\n"
                 "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                 "context.load_cert_chain(sys.argv[2], sys.argv[3])\n"
                 "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
                 "print('Serving HTTPS on port', server.server_address[1])\n"
                 "server.serve_forever()\n",
                 folder, certificate, key});
        }
        process.start();
        if (!process.waitForStarted()) return false;
        QByteArray seen;
        const QRegularExpression portText("port (\\d+)");
        // Ten seconds bound each wait, not the whole loop; a server that exits early ends it too.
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
        // The path goes in last, so a %20 in it is not taken for a placeholder.
        return QString("%1://127.0.0.1:%2/%3").arg(tls ? "https" : "http").arg(port).arg(path);
    }
    ~HttpServer() {
        process.kill();
        process.waitForFinished();
    }
};
} // namespace conda_test
