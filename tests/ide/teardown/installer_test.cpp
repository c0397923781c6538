// The package manager's installer dialog destroyed while its installer
// script runs: the script's process ends, and neither the run's thread nor
// the dialog's own run touches the destroyed dialog afterwards.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cerrno>
#include <csignal>

#include "../packages/conda_server.h"
#include "packages/condainstaller.h"
#include "qttest.h"

namespace {

const bool environmentReady = [] {
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("teardown"));
    return home.isValid();
}();

} // namespace

class InstallerTeardownTest : public QObject {
    Q_OBJECT

  private slots:
    void destroyedDuringARunEndsTheScript() {
        QVERIFY(environmentReady);
        QTemporaryDir scratch(orvik_qttest::scratchPath(QStringLiteral("installer.XXXXXX")));
        QVERIFY(scratch.isValid());
        const QString site = scratch.path() + "/site";
        const QString pidFile = scratch.path() + "/script.pid";
        QVERIFY(QDir().mkpath(site));
        // The installer writes its process id, then waits far longer than
        // the test runs.
        QFile script(site + "/installer.sh");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("echo $$ > '%1.tmp' && mv '%1.tmp' '%1'\nexec sleep 120\n")
                         .arg(pidFile)
                         .toUtf8());
        script.close();
        conda_test::HttpServer server;
        QVERIFY(server.start(site));

        auto* installer = new CondaInstaller;
        QLineEdit* url = nullptr;
        QLineEdit* directory = nullptr;
        for (QLineEdit* edit : installer->findChildren<QLineEdit*>()) {
            if (edit->text().endsWith(".sh")) url = edit;
            if (edit->text().endsWith("conda")) directory = edit;
        }
        QVERIFY(url && directory);
        url->setText(server.url("installer.sh"));
        directory->setText(scratch.path() + "/inst");
        QPushButton* install = nullptr;
        for (QPushButton* button : installer->findChildren<QPushButton*>())
            if (button->text() == "&Install") install = button;
        QVERIFY(install);
        installer->show();

        // The run waits in an event loop of its own: the dialog goes from
        // there once the script has started.
        QPointer<CondaInstaller> alive(installer);
        qint64 pid = 0;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            QFile f(pidFile);
            if (!alive || !f.open(QIODevice::ReadOnly)) return;
            pid = f.readAll().trimmed().toLongLong();
            poll.stop();
            delete installer;
        });
        poll.start();
        install->click();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
        QVERIFY(pid > 0);
        // The script's process is gone, not left behind.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) == -1 && errno == ESRCH, 10000);
    }
};

ORVIK_QT_TEST(InstallerTeardownTest)
#include "installer_test.moc"
