// A whole IDE session in a process of its own: the orvik program with every
// page and twenty source documents open, ended by a close event to its main
// window (the "system;" statement, run from the command line, closes it as
// the File menu's Exit does). The process must end with status 0, and in the
// AddressSanitizer build without a report of the address, leak or undefined
// behaviour checkers.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include "qttest.h"

class SessionTeardownTest : public QObject {
    Q_OBJECT

  private slots:
    void closedWindowEndsTheProcessCleanly() {
        QTemporaryDir scratch(orvik_qttest::scratchPath(QStringLiteral("session.XXXXXX")));
        QVERIFY(scratch.isValid());
        const QString root = scratch.path();
        const QString home = root + "/home";
        const QString work = root + "/work";
        for (const QString& dir : {home + "/orvik26", root + "/tmp", work})
            QVERIFY(QDir().mkpath(dir));

        QStringList arguments{"--edit"};
        for (int i = 1; i <= 20; ++i) {
            const QString path = work + QString("/doc%1.oss").arg(i, 2, 10, QChar('0'));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QString("x%1 = %1;\nprint x%1;\n").arg(i).toUtf8());
            arguments << path;
        }
        // Runs once the documents are open: the end of the command closes the
        // main window.
        arguments << "-e"
                  << "system;";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("TMPDIR", root + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // The sanitizers' settings of the build (none in the plain build).
        env.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:exitcode=23");
        env.insert("LSAN_OPTIONS", "suppressions=" ORVIK_LSAN_SUPPRESSIONS
                                   ":fast_unwind_on_malloc=0:print_suppressions=0");
        env.insert("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=24");

        QProcess ide;
        ide.setProcessEnvironment(env);
        ide.setWorkingDirectory(work);
        ide.start(ORVIK_PROGRAM, arguments);
        QVERIFY(ide.waitForStarted());
        // The sanitized program starts slowly; a hang shows as a timeout.
        const bool ended = ide.waitForFinished(50000);
        const QString err = QString::fromLocal8Bit(ide.readAllStandardError());
        if (!ended) {
            ide.kill();
            ide.waitForFinished();
            QFAIL(qPrintable("orvik did not end; stderr:\n" + err.right(4000)));
        }
        QVERIFY2(ide.exitStatus() == QProcess::NormalExit, qPrintable(err.right(4000)));
        QVERIFY2(ide.exitCode() == 0,
                 qPrintable(QString("status %1, stderr:\n").arg(ide.exitCode()) + err.right(8000)));
        for (const char* report :
             {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
              "runtime error:", "QThread: Destroyed while thread is still running"})
            QVERIFY2(!err.contains(report), qPrintable(err.right(8000)));

        // The session stored at the close lists the twenty documents: they
        // were open when the window closed.
        const QSettings settings(home + "/.config/Tavmor Systems, Inc./ORVIK.conf",
                                 QSettings::IniFormat);
        QStringList open;
        for (const QString& key : settings.allKeys())
            if (key.endsWith("OpenFileList")) open = settings.value(key).toStringList();
        QCOMPARE(open.size(), 20);
    }
};

ORVIK_QT_TEST(SessionTeardownTest)
#include "session_test.moc"
