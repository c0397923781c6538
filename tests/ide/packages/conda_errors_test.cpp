// The report of a failed conda run: the kinds of failure that texts are
// classified into, the names, addresses and conflicts taken from them, the
// texts of each kind, sizes, and the dialog's report and details with
// passwords masked.
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include "conda_env.h"
#include "packages/enhancederrordialog.h"
#include "qttest.h"

using EE = EnhancedErrorDialog;
Q_DECLARE_METATYPE(EnhancedErrorDialog::ErrorCategory)

class CondaErrorsTest : public QObject {
    Q_OBJECT

    conda_test::Stand stand;

  private slots:
    void initTestCase() {
        stand.setUp();
        QSettings settings;
        settings.setValue(PackageAddresses::settingsKey("SupportAddress"), "help@orvik.test");
        settings.setValue(PackageAddresses::settingsKey("MakerSite"), "https://www.orvik.test");
    }

    void classifies_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<EE::ErrorCategory>("category");
        QTest::newRow("401 before a network failure")
            << "Could not resolve host\nHTTP 401 from server" << EE::AuthenticationRequired;
        QTest::newRow("authentication run")
            << "Authentication is required here" << EE::AuthenticationRequired;
        QTest::newRow("403") << "CondaHTTPError: HTTP 403 FORBIDDEN for url"
                             << EE::AuthenticationForbidden;
        QTest::newRow("access is denied goes to forbidden")
            << "Access is denied" << EE::AuthenticationForbidden;
        QTest::newRow("stand-in's missing package")
            << "PackagesNotFoundError: The following packages are not available from current "
               "channels:\n\n  - zz\n"
            << EE::PackageNotFound;
        QTest::newRow("conda package not found")
            << "conda: package xyz not found" << EE::PackageNotFound;
        QTest::newRow("404") << "404 Not Found" << EE::PackageNotFound;
        QTest::newRow("connection timed out") << "Connection timed out" << EE::NetworkConnection;
        QTest::newRow("refused") << "Connection refused" << EE::NetworkConnection;
        QTest::newRow("read timed out") << "Read timed out." << EE::NetworkTimeout;
        QTest::newRow("timeout word") << "socket TIMEOUT" << EE::NetworkTimeout;
        QTest::newRow("ssl inside a word") << "libssl3 mismatch" << EE::NetworkSSL;
        QTest::newRow("tls lower case") << "tls handshake" << EE::NetworkSSL;
        QTest::newRow("unsatisfiable")
            << "UnsatisfiableError: the following specifications" << EE::DependencyConflict;
        QTest::newRow("cannot satisfy")
            << "we cannot possibly satisfy it" << EE::DependencyConflict;
        QTest::newRow("disk full on one line") << "Disk is full" << EE::DiskSpaceFull;
        QTest::newRow("no space") << "OSError: [Errno 28] No space left on device"
                                  << EE::DiskSpaceFull;
        QTest::newRow("disk and full on two lines") << "Disk\nfull" << EE::UnknownError;
        QTest::newRow("permission any case") << "permission DENIED" << EE::PermissionDenied;
        QTest::newRow("EACCES") << "EACCES writing lock" << EE::PermissionDenied;
        QTest::newRow("bash conda not found")
            << "bash: conda: command not found" << EE::CondaNotInstalled;
        QTest::newRow("no such file conda")
            << "No such file or directory: /x/conda" << EE::CondaNotInstalled;
        QTest::newRow("corrupted") << "InvalidArchiveError('x.tar.bz2')" << EE::CondaCorrupted;
        QTest::newRow("damaged") << "the archive is damaged" << EE::CondaCorrupted;
        QTest::newRow("nothing known") << "Something odd happened" << EE::UnknownError;
        QTest::newRow("empty") << "" << EE::UnknownError;
    }
    void classifies() {
        QFETCH(QString, text);
        QFETCH(EE::ErrorCategory, category);
        QCOMPARE(EE::classifyError(text), category);
    }

    void namesCategories() {
        QCOMPARE(EE::categoryName(EE::Success), QString("Success"));
        QCOMPARE(EE::categoryName(EE::OperationTimeout), QString("OperationTimeout"));
        QCOMPARE(EE::categoryName(EE::UnknownError), QString("UnknownError"));
        QCOMPARE(EE::categoryName(EE::ErrorCategory(14)), QString("Unknown"));
        QCOMPARE(EE::categoryName(EE::ErrorCategory(-1)), QString("Unknown"));
    }

    void extractsNamesUrlsAndConflicts() {
        QCOMPARE(EE::extractPackageName("/c/bin/conda install numpy=1.24 -y"), QString("numpy"));
        QCOMPARE(EE::extractPackageName("/c/bin/conda update --all -y"), QString("--all"));
        QCOMPARE(EE::extractPackageName("/c/bin/conda search  -q --json"), QString());
        QCOMPARE(EE::extractPackageName("/c/bin/conda list -q --json"), QString());
        QCOMPARE(EE::extractUrl("{\"url\": \"https://h/x/y\", \"b\": 1}"),
                 QString("https://h/x/y\","));
        QCOMPARE(EE::extractUrl("see http://a.b/c\nnext"), QString("http://a.b/c"));
        QCOMPARE(EE::extractUrl("no address here"), QString());
        QCOMPARE(EE::extractConflictingPackages(
                     "package a-1 needs package b, package a-1 again; Package c"),
                 QStringList({"a-1", "b"}));
        QCOMPARE(EE::extractConflictingPackages("nothing"), QStringList());
    }

    void successRecord() {
        const EE::ErrorInfo info =
            EE::analyzeError(0, "HTTP 401", "Permission denied", "/c/bin/conda list");
        QCOMPARE(info.category, EE::Success);
        QCOMPARE(info.title, QString("Success"));
        QCOMPARE(info.userMessage, QString("Operation completed successfully."));
        QVERIFY(info.troubleshootingSteps.isEmpty());
        QVERIFY(info.context.isEmpty());
        QVERIFY(info.technicalDetails.isEmpty());
    }

    void unknownRecordAndItsDetails() {
        const EE::ErrorInfo info = EE::analyzeError(3, "", "", "/c/bin/conda list -q --json");
        QCOMPARE(info.category, EE::UnknownError);
        QCOMPARE(info.title, QString("Operation Failed"));
        QCOMPARE(info.troubleshootingSteps.size(), 5);
        QCOMPARE(info.troubleshootingSteps.last(),
                 QString("Contact help@orvik.test with the diagnostic information"));
        QCOMPARE(info.context.keys(), QStringList{"packageName"});
        QCOMPARE(info.context.value("packageName").toString(), QString());
        QCOMPARE(
            info.technicalDetails,
            QString("Exit Code: 3\nCommand: /c/bin/conda list -q --json\nCategory: UnknownError\n\n"
                    "Standard Error:\n(none)\n\nStandard Output:\n(none)"));
    }

    void packageNotFoundNamesThePackage() {
        EE::ErrorInfo info = EE::analyzeError(1, "", "PackagesNotFoundError: foo\nhttps://h/p/x ok",
                                              "/c/bin/conda install foo -y");
        QCOMPARE(info.category, EE::PackageNotFound);
        QCOMPARE(info.title, QString("ORVIK Package Not Found"));
        QVERIFY2(info.userMessage.contains("'foo'"), qPrintable(info.userMessage));
        QCOMPARE(info.context.value("url").toString(), QString("https://h/p/x"));
        QCOMPARE(
            info.troubleshootingSteps.at(3),
            QString("Visit https://www.orvik.test/products for a complete list of ORVIK packages"));
        info = EE::analyzeError(1, "No packages found", "", "/c/bin/conda search");
        QVERIFY(info.userMessage.contains("'the specified ORVIK package'"));
        QVERIFY(!info.context.contains("url"));
    }

    void conflictsAndOtherTexts() {
        const EE::ErrorInfo info =
            EE::analyzeError(1, "UnsatisfiableError: package a-1 and package b\npackage a-1", "",
                             "/c/bin/conda install orvikx -y");
        QCOMPARE(info.category, EE::DependencyConflict);
        QCOMPARE(
            info.userMessage,
            QString("Unable to install the ORVIK package 'orvikx' because it conflicts with other "
                    "installed packages. Compatible versions cannot be found."));
        QCOMPARE(info.context.value("conflicts").toStringList(), QStringList({"a-1", "b"}));
        QCOMPARE(EE::analyzeError(1, "conflict", "", "x").context.contains("conflicts"), false);

        const EE::ErrorInfo auth = EE::analyzeError(1, "HTTP 401", "", "x");
        QCOMPARE(auth.troubleshootingSteps.size(), 4);
        QCOMPARE(
            auth.troubleshootingSteps.at(2),
            QString(
                "If you don't have an account, visit https://www.orvik.test/support to register"));
        const EE::ErrorInfo missing =
            EE::analyzeError(1, "bash: conda: command not found", "", "x");
        // The steps lead to the installer the Package Manager offers.
        QCOMPARE(missing.troubleshootingSteps.first(),
                 QString::fromUtf8("Open 'Tools' \u2192 'Preferences' \u2192 'Advanced' "
                                   "\u2192 'Package Manager' and empty 'Conda Path:' (or set it "
                                   "to an existing conda installation)"));
        QVERIFY(missing.troubleshootingSteps.at(1).contains("'Install Package Manager'"));
        for (const QString& step :
             EE::analyzeError(1, "InvalidArchiveError", "", "x").troubleshootingSteps)
            QVERIFY2(!step.contains("Help"), qPrintable(step));
        const EE::ErrorInfo forbidden = EE::analyzeError(1, "403 Forbidden", "", "x");
        QCOMPARE(forbidden.title, QString("Access Forbidden"));
        QVERIFY(!forbidden.userMessage.isEmpty());
        for (const QString& step : forbidden.troubleshootingSteps) QVERIFY(!step.isEmpty());
    }

    void timedOutRun() {
        const EE::ErrorInfo info =
            EE::analyzeTimeout(0, "Collecting package metadata", "", "/c/bin/conda install big -y");
        QCOMPARE(info.category, EE::OperationTimeout);
        QCOMPARE(info.title, QString("Operation Timed Out"));
        QCOMPARE(info.exitCode, -1);
        QVERIFY(info.technicalDetails.contains("Category: OperationTimeout"));
        QCOMPARE(info.context.value("packageName").toString(), QString("big"));
    }

    void formatsBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 bytes";
        QTest::newRow("-1") << qint64(-1) << "-1 bytes";
        QTest::newRow("1023") << qint64(1023) << "1023 bytes";
        QTest::newRow("1024") << qint64(1024) << "1.00 KB";
        QTest::newRow("1048575") << qint64(1048575) << "1024.00 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.00 MB";
        QTest::newRow("1073741823") << qint64(1073741823) << "1024.00 MB";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("5.5 GB") << qint64(5905580032LL) << "5.50 GB";
    }
    void formatsBytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(EE::formatBytes(bytes), text);
    }

    void diagnosticsWithoutConda() {
        const EE::SystemDiagnostics facts = EE::gatherSystemDiagnostics(QString());
        QCOMPARE(facts.diskSpaceAvailable, qint64(-1));
        const QString text = EE::formatDiagnostics(facts);
        QVERIFY(text.startsWith("=== SYSTEM DIAGNOSTICS ===\n\nOperating System: Linux\n"));
        QVERIFY(text.contains("Conda Version: Not found\nPython Version: Unknown\n\n"));
        QVERIFY(text.contains("Disk Space Available: -1 bytes (-1 bytes)\n"));
        QVERIFY(text.contains("Can Reach repo.orvik.test: Not tested\n"));
        QVERIFY(text.endsWith("Configured Channels:\n  (none)\n"));
        QCOMPARE(facts.orvikVersion, QString("26"));
    }

    void diagnosticsOfTheStandIn() {
        stand.setState(QJsonObject{{"channels", QJsonArray{"https://a.test/ch/x", "conda-forge"}}});
        conda_test::writeText(stand.home + "version.txt", "  26.1.4\n");
        const EE::SystemDiagnostics facts =
            EE::gatherSystemDiagnostics(stand.prefix + "/bin/conda");
        QFile::remove(stand.home + "version.txt");
        QCOMPARE(facts.condaVersion, QString("conda 24.1.2"));
        QCOMPARE(facts.pythonVersion, QString("Python 3.11.4"));
        QCOMPARE(facts.configuredChannels, QStringList{"https://a.test/ch/x"});
        QVERIFY(facts.diskSpaceTotal > 0);
        QCOMPARE(facts.orvikVersion, QString("26.1.4"));
        QCOMPARE(facts.orvikHome, stand.home);
    }

    void reportWithStepsContextAndMaskedPasswords() {
        const QString command = "/c/bin/conda install orvikx -y  -c "
                                "\"https://ann:pa55word@repo.orvik.test/pkgs/orvik\"";
        const EE::ErrorInfo info = EE::analyzeError(
            1, "UnsatisfiableError: package a-1 and package b",
            "from https://ann:pa55word@repo.orvik.test/pkgs/orvik/linux-64", command);
        EE dialog(info, QString());
        const QString report = dialog.generateReport();
        QVERIFY(report.startsWith("===== ORVIK PACKAGE MANAGER ERROR REPORT =====\n\n"));
        QVERIFY(report.contains("=== ERROR INFORMATION ===\nCategory: DependencyConflict\n"
                                "Title: ORVIK Package Conflict\nExit Code: 1\n"));
        QVERIFY(report.contains(
            "\nContext:\n  conflicts: a-1, b\n  packageName: orvikx\n  url: https://ann:"));
        QVERIFY(report.contains(
            "\n=== TROUBLESHOOTING STEPS ===\n1. Try updating all ORVIK packages first: "
            "click 'Update All'\n2. "));
        QVERIFY(report.contains(
            "\n=== RAW OUTPUT ===\n\nStandard Error:\nfrom https://ann:********@repo"));
        QVERIFY(report.endsWith("\n===== END OF REPORT =====\n"));
        QVERIFY(!report.contains("pa55word"));
        const QString details = dialog.findChild<QTextEdit*>()->toPlainText();
        QVERIFY(details.contains("ann:********@repo.orvik.test"));
        QVERIFY(!details.contains("pa55word"));
        QVERIFY(dialog.formatTroubleshootingSteps().startsWith(
            "<b>1.</b> Try updating all ORVIK packages first: click 'Update All'<br><b>2.</b> "));

        // The copied report is the same masked text.
        conda_test::ModalAnswerer answerer;
        QMetaObject::invokeMethod(&dialog, "copyDiagnosticInfo");
        QCOMPARE(answerer.messages,
                 QStringList{"Diagnostic information has been copied to clipboard.\n\nYou can now "
                             "paste this into an email to help@orvik.test"});
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains("ann:********@"));
        QVERIFY(!copied.contains("pa55word"));
    }

    void successReportAndDetailsToggle() {
        EE dialog(EE::analyzeError(0, "", "", "/c/bin/conda list"), QString());
        const QString report = dialog.generateReport();
        QVERIFY(!report.contains("Context:"));
        QVERIFY(!report.contains("TROUBLESHOOTING"));
        QVERIFY(report.contains(
            "\n=== USER MESSAGE ===\nOperation completed successfully.\n\n=== SYSTEM"));
        QVERIFY(report.contains("\nStandard Error:\n(none)\n\nStandard Output:\n(none)\n"));
        QVERIFY(
            dialog.findChild<QTextEdit*>()->toPlainText().startsWith("\n\n=== SYSTEM DIAGNOSTICS"));
        QPushButton* toggle = nullptr;
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text().contains("Technical Details")) toggle = b;
        QVERIFY(toggle);
        QWidget* panel = dialog.findChild<QTextEdit*>()->parentWidget();
        dialog.show();
        QVERIFY(!panel->isVisible());
        toggle->click();
        QCOMPARE(toggle->text(), QString::fromUtf8("\u25BC Hide Technical Details"));
        QVERIFY(panel->isVisible());
        toggle->click();
        QCOMPARE(toggle->text(), QString::fromUtf8("\u25B6 Show Technical Details (for support)"));
        QVERIFY(!panel->isVisible());
    }
};

ORVIK_QT_TEST(CondaErrorsTest)
#include "conda_errors_test.moc"
