// The conda runners and operations against the stand-in conda: the command
// lines and environments conda receives, how answers are judged, the output
// dialog's run with cancel and Escape, runs that never start or pass the
// time limit, the channels with the download account, its protected
// storage, and the channels' index files over a loopback HTTP server.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtTest/QSignalSpy>

#include <signal.h>
#include <sys/stat.h>

#include "conda_env.h"
#include "conda_server.h"
#include "packages/condautils.h"
#include "packages/protectedsecret.h"
#include "qttest.h"

namespace {

// The messages logged since the test began. Qt calls the handler on the
// thread that logs, and the runners log from their pool threads while the
// dialogs log from the test's: the lines are kept under a lock.
QMutex logMutex;
QStringList logLines;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    const QMutexLocker lock(&logMutex);
    logLines << text;
}

QStringList loggedLines() {
    const QMutexLocker lock(&logMutex);
    return logLines;
}

QStringList words(const char* text) {
    return QString::fromUtf8(text).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class CondaRunnerTest : public QObject {
    Q_OBJECT

    conda_test::Stand stand;
    const QString product = "https://ann:pw@repo.orvik.test/pkgs/orvik";
    const QString free = "https://repo.orvik.test/pkgs/orvik-free";

  private slots:
    void initTestCase() {
        stand.setUp();
        qInstallMessageHandler(captureLog);
    }

    void init() {
        stand.clearCalls();
        stand.clearScenario();
        stand.setState(QJsonObject{{"channels", QJsonArray{"X"}}});
        CondaUtils::setCredentials("ann", "pw");
        CondaUtils::setRunTimeLimit(600000);
        conda_test::Stand::setCondaHome(stand.prefix);
        {
            const QMutexLocker lock(&logMutex);
            logLines.clear();
        }
    }

    void pathsAndInstallation() {
        QCOMPARE(CondaUtils::condaHome(), stand.prefix);
        QCOMPARE(CondaUtils::condaExecutable(), stand.prefix + "/bin/conda");
        QCOMPARE(CondaUtils::commandLine("list"), stand.prefix + "/bin/conda list");
        QVERIFY(CondaUtils::isInstalled());
        conda_test::Stand::setCondaHome(QString());
        QVERIFY(!CondaUtils::isInstalled());
        conda_test::Stand::setCondaHome(stand.root + "/nowhere");
        QVERIFY(!CondaUtils::isInstalled());
    }

    // Each operation's argument vector as conda receives it, with the
    // product channels, the free one and the configured X ("default" last
    // only for updates).
    void operationsWithChannels() {
        conda_test::ModalAnswerer answerer;
        const QStringList options = {"-c", product, "-c", free, "-c", "X"};
        const QStringList json = {"-q", "--json"};
        const QStringList get = words("config --env --get channels -q --json");

        CondaUtils::listPackages();
        QCOMPARE(stand.argvs(), QList<QStringList>{words("list -q --json")});
        stand.clearCalls();
        CondaUtils::cleanCache();
        QCOMPARE(stand.argvs(), QList<QStringList>{words("clean -a -y -q --json")});
        stand.clearCalls();
        CondaUtils::search();
        QCOMPARE(stand.argvs(),
                 (QList<QStringList>{get, QStringList{"search"} + options +
                                              QStringList{"--override-channels"} + json}));
        stand.clearCalls();
        CondaUtils::latestVersions();
        QCOMPARE(stand.lastArgv(), QStringList({"update", "--all", "--dry-run", "-y"}) + options +
                                       QStringList({"-c", "default", "--override-channels"}) +
                                       json);
        stand.clearCalls();
        stand.setState(QJsonObject{
            {"channels", QJsonArray{"X"}},
            {"search",
             QJsonObject{{"abc", QJsonArray{QJsonObject{{"name", "abc"}, {"version", "1.2"}}}}}}});
        QCOMPARE(CondaUtils::installPackage("abc=1.2", nullptr), 0);
        QCOMPARE(stand.lastArgv(), QStringList({"install", "abc=1.2", "-y"}) + options +
                                       QStringList{"--override-channels"});
        QCOMPARE(CondaUtils::updatePackage("abc", nullptr), 0);
        QCOMPARE(stand.lastArgv(), QStringList({"update", "abc", "-y"}) + options +
                                       QStringList({"-c", "default", "--override-channels"}));
        QCOMPARE(CondaUtils::updateAllPackages(nullptr), 0);
        QCOMPARE(stand.lastArgv(), QStringList({"update", "--all", "-y"}) + options +
                                       QStringList({"-c", "default", "--override-channels"}));
        QCOMPARE(CondaUtils::removePackage("abc", nullptr), 0);
        QCOMPARE(stand.lastArgv(), words("remove abc -y"));
        QCOMPARE(answerer.reports.size(), 0);
        QCOMPARE(answerer.outputs.size(), 4);
        QVERIFY2(answerer.outputs.at(0).contains(
                     "Installing abc=1.2\n\nSTDERR: progress: Installing abc=1.2\n"),
                 qPrintable(answerer.outputs.at(0)));
        QVERIFY(answerer.outputs.at(0).endsWith("Operation completed successfully."));
    }

    // conda's configuration unreadable: no channel options at all.
    void operationsWithoutChannels() {
        conda_test::ModalAnswerer answerer;
        stand.setScenario(
            QJsonObject{{"verb", "config"}, {"exit", 1}, {"stderr", "CondaError: bad condarc"}});
        QCOMPARE(CondaUtils::channelOptions(false), QString());
        QCOMPARE(answerer.reports.size(), 1);
        stand.clearCalls();
        CondaUtils::search();
        QCOMPARE(stand.lastArgv(), words("search -q --json"));
        CondaUtils::installPackage("abc", nullptr);
        QCOMPARE(stand.lastArgv(), words("install abc -y"));
        QVERIFY(loggedLines().contains(
            QString("CondaExec: \"%1/bin/conda install abc -y \"").arg(stand.prefix)));
    }

    void environmentOfEveryRun() {
        conda_test::ModalAnswerer answerer;
        CondaUtils::listPackages();
        CondaUtils::removePackage("abc", nullptr);
        const QList<QJsonObject> calls = stand.calls();
        QCOMPARE(calls.size(), 2);
        for (const QJsonObject& call : calls) {
            const QJsonObject env = call.value("env").toObject();
            QCOMPARE(QDir(call.value("cwd").toString()).canonicalPath(),
                     QDir(stand.home).canonicalPath());
            QCOMPARE(env.value("ORVIKHOME").toString(), stand.home);
            QCOMPARE(env.value("CONDA_PREFIX").toString(), stand.prefix);
            QCOMPARE(env.value("CONDA_EXE").toString(), stand.prefix + "/bin/conda");
            QCOMPARE(env.value("CONDA_PYTHON_EXE").toString(), stand.prefix + "/bin/python");
            QCOMPARE(env.value("CONDA_DEFAULT_ENV").toString("unset"), QString());
            QCOMPARE(env.value("CONDA_ENVS_PATH").toString(), stand.prefix + "/envs");
            QCOMPARE(env.value("CONDARC").toString(), QString("$CONDA_PREFIX/.condarc"));
        }
        const QProcessEnvironment first = CondaUtils::processEnvironment("a");
        const QProcessEnvironment second = CondaUtils::processEnvironment("b");
        QCOMPARE(first.value("CONDARC"), QString("a"));
        QCOMPARE(second.value("CONDARC"), QString("b"));
        QCOMPARE(second.keys().count("CONDARC"), 1);
    }

    // Which answers make a query fail (the report opens) and what it returns.
    void judgesAnswers_data() {
        QTest::addColumn<QByteArray>("stdout");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("nullDocument");
        QTest::newRow("empty errors array")
            << QByteArray("{\"errors\": []}") << 0 << false << false;
        QTest::newRow("error member") << QByteArray("{\"error\": \"bad\"}") << 0 << true << false;
        QTest::newRow("errors array wins")
            << QByteArray("{\"errors\": [{\"error\": \"x\"}], \"error\": \"\"}") << 0 << true
            << false;
        QTest::newRow("errors array with empty first")
            << QByteArray("{\"errors\": [{}], \"error\": \"y\"}") << 0 << false << false;
        QTest::newRow("errors not an array")
            << QByteArray("{\"errors\": 3, \"error\": \"y\"}") << 0 << true << false;
        QTest::newRow("array answer") << QByteArray("[{\"name\": \"a\"}]") << 0 << false << false;
        QTest::newRow("not json") << QByteArray("Traceback: oops") << 0 << true << true;
        QTest::newRow("exit code") << QByteArray("{\"success\": true}") << 2 << true << false;
    }
    void judgesAnswers() {
        QFETCH(QByteArray, stdout);
        QFETCH(int, exitCode);
        QFETCH(bool, fails);
        QFETCH(bool, nullDocument);
        conda_test::ModalAnswerer answerer;
        stand.setScenario(QJsonObject{
            {"verb", "list"}, {"stdout", QString::fromUtf8(stdout)}, {"exit", exitCode}});
        const QJsonDocument document = CondaUtils::listPackages();
        QCOMPARE(answerer.reports.size(), fails ? 1 : 0);
        // A failed query is reported as a failure, also when conda exited
        // with 0 and only its answer tells of the error.
        if (fails)
            QVERIFY2(answerer.reports.first().title != "Success",
                     qPrintable(answerer.reports.first().report));
        QCOMPARE(document.isNull(), nullDocument);
        if (!nullDocument) QCOMPARE(document, QJsonDocument::fromJson(stdout));
    }

    void isSuccessOnlyForTrue() {
        QVERIFY(CondaUtils::isSuccess(QJsonDocument::fromJson("{\"success\": true}")));
        QVERIFY(!CondaUtils::isSuccess(QJsonDocument::fromJson("{\"success\": \"true\"}")));
        QVERIFY(!CondaUtils::isSuccess(QJsonDocument::fromJson("{\"success\": 1}")));
        QVERIFY(!CondaUtils::isSuccess(QJsonDocument::fromJson("{}")));
        QVERIFY(!CondaUtils::isSuccess(QJsonDocument::fromJson("[true]")));
        QVERIFY(!CondaUtils::isSuccess(QJsonDocument()));
    }

    void failedRawRunIsReported() {
        conda_test::ModalAnswerer answerer;
        stand.setScenario(QJsonObject{
            {"verb", "install"}, {"stderr", "CondaHTTPError: HTTP 403 FORBIDDEN"}, {"exit", 1}});
        QCOMPARE(CondaUtils::installPackage("abc", nullptr), 1);
        QCOMPARE(answerer.outputs.size(), 1);
        QVERIFY(answerer.outputs.first().contains("STDERR: CondaHTTPError: HTTP 403 FORBIDDEN"));
        QVERIFY(
            answerer.outputs.first().endsWith("The selected operation for the package failed."));
        QCOMPARE(answerer.reports.size(), 1);
        QCOMPARE(answerer.reports.first().title, QString("Access Forbidden"));
        // The report carries the error stream as conda wrote it, without the prefix.
        QVERIFY(
            answerer.reports.first().details.contains("Standard Error:\nCondaHTTPError: HTTP 403"));
    }

    // Cancel while conda works: the process is killed, the closing line
    // reads failed and the report follows.
    void cancelKillsTheRun() {
        conda_test::ModalAnswerer answerer;
        stand.setScenario(
            QJsonObject{{"verb", "install"}, {"progress", "Downloading big"}, {"hang", true}});
        bool cancelled = false;
        answerer.whileRunning = [&](PackageOutputDialog* dialog) {
            if (!cancelled && dialog->outputText().contains("STDERR: progress: Downloading big")) {
                cancelled = true;
                QMetaObject::invokeMethod(dialog, "closeDialog");
            }
        };
        QVERIFY(CondaUtils::installPackage("big", nullptr) != 0);
        QVERIFY(cancelled);
        QCOMPARE(answerer.outputs.size(), 1);
        QVERIFY(
            answerer.outputs.first().endsWith("The selected operation for the package failed."));
        QCOMPARE(answerer.reports.size(), 1);
        const int pid = stand.calls().last().value("pid").toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1);
    }

    // Escape closes the output dialog without stopping conda, which ends
    // by itself; the run still counts.
    void escapeClosesWithoutCancel() {
        conda_test::ModalAnswerer answerer;
        stand.setScenario(QJsonObject{{"verb", "remove"},
                                      {"progress", "Removing slowly"},
                                      {"delay", 0.3},
                                      {"exit", 0},
                                      {"stdout", "done\n"}});
        bool escaped = false;
        answerer.whileRunning = [&](PackageOutputDialog* dialog) {
            if (!escaped && dialog->outputText().contains("Removing slowly")) {
                escaped = true;
                QSignalSpy cancels(dialog, &PackageOutputDialog::cancel);
                QTest::keyClick(dialog, Qt::Key_Escape);
                QCOMPARE(cancels.count(), 0);
                QVERIFY(!dialog->isVisible());
            }
        };
        QCOMPARE(CondaUtils::removePackage("abc", nullptr), 0);
        QVERIFY(escaped);
        QCOMPARE(answerer.reports.size(), 0);
    }

    // No conda at the derived path: the run fails instead of passing as a
    // success with exit code 0, and both runners report it as conda not
    // installed, with the way to install it, rather than a failure of
    // unknown kind. A conda that exists but cannot be run keeps the
    // system's reason.
    void runThatNeverStarts() {
        conda_test::ModalAnswerer answerer;
        QDir().mkpath(stand.root + "/empty");
        conda_test::Stand::setCondaHome(stand.root + "/empty");
        QVERIFY(CondaUtils::isInstalled());
        QVERIFY(CondaUtils::listPackages().isNull());
        QCOMPARE(answerer.reports.size(), 1);
        QCOMPARE(CondaUtils::removePackage("abc", nullptr), -1);
        QCOMPARE(answerer.outputs.size(), 1);
        QVERIFY(
            answerer.outputs.first().endsWith("The selected operation for the package failed."));
        QVERIFY(answerer.outputs.first().contains("STDERR: conda not found"));
        QCOMPARE(answerer.reports.size(), 2);
        for (const conda_test::Report& report : answerer.reports) {
            QCOMPARE(report.title, QString("Conda Not Installed"));
            QVERIFY(report.details.contains("Category: CondaNotInstalled"));
            QVERIFY(report.report.contains("'Install Package Manager'"));
        }
        QVERIFY(loggedLines().contains("conda could not start or did not finish in time"));
        // Each report names the cause, no conda (whose advice is how to
        // install it), also with no conda folder chosen at all.
        conda_test::Stand::setCondaHome(QString());
        QVERIFY(CondaUtils::listPackages().isNull());
        QCOMPARE(answerer.reports.size(), 3);
        for (const auto& report : answerer.reports) {
            QCOMPARE(report.title, QString("Conda Not Installed"));
            QVERIFY2(report.details.contains("Category: CondaNotInstalled"),
                     qPrintable(report.details));
        }

        QDir().mkpath(stand.root + "/noexec/bin");
        conda_test::writeText(stand.root + "/noexec/bin/conda", "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(stand.root + "/noexec/bin/conda",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        conda_test::Stand::setCondaHome(stand.root + "/noexec");
        QVERIFY(CondaUtils::listPackages().isNull());
        QCOMPARE(answerer.reports.size(), 4);
        QVERIFY(answerer.reports.last().title != QString("Conda Not Installed"));
        QVERIFY(answerer.reports.last().details.contains("conda could not be started: "));
    }

    // A conda that passes the time limit is killed and reported as timed
    // out, by both runners.
    void runThatPassesTheTimeLimit() {
        conda_test::ModalAnswerer answerer;
        CondaUtils::setRunTimeLimit(400);
        stand.setScenario(QJsonObject{{"verb", "list"}, {"hang", true}});
        CondaUtils::listPackages();
        QCOMPARE(answerer.reports.size(), 1);
        QCOMPARE(answerer.reports.first().title, QString("Operation Timed Out"));
        stand.setScenario(QJsonObject{{"verb", "remove"}, {"hang", true}});
        QVERIFY(CondaUtils::removePackage("abc", nullptr) != 0);
        QCOMPARE(answerer.reports.size(), 2);
        QCOMPARE(answerer.reports.last().title, QString("Operation Timed Out"));
        for (const QJsonObject& call : stand.calls())
            QCOMPARE(::kill(call.value("pid").toInt(), 0), -1);
    }

    // The real ten minutes: run by hand with ORVIK_SLOW_TESTS=1 (CI skips
    // it; runThatPassesTheTimeLimit checks the same path with a short limit).
    void tenMinuteLimit() {
        if (qEnvironmentVariableIsEmpty("ORVIK_SLOW_TESTS")) QSKIP("a ten-minute run");
        conda_test::ModalAnswerer answerer;
        QCOMPARE(CondaUtils::runTimeLimit(), 600000);
        stand.setScenario(QJsonObject{{"verb", "list"}, {"hang", true}});
        QElapsedTimer clock;
        clock.start();
        CondaUtils::listPackages();
        QVERIFY(clock.elapsed() >= 600000);
        QCOMPARE(answerer.reports.size(), 1);
        QCOMPARE(answerer.reports.first().title, QString("Operation Timed Out"));
    }

    void searchIsReducedPerName() {
        conda_test::ModalAnswerer answerer;
        auto entry = [](const char* version, int build) {
            return QJsonObject{{"version", version}, {"build_number", build}, {"name", "n"}};
        };
        stand.setState(QJsonObject{
            {"search",
             QJsonObject{{"abc", QJsonArray{entry("1.0", 0), entry("1.0", 1), entry("1.1", 0)}},
                         {"q", QJsonArray{entry("1.0", 0), entry("1.1", 0), entry("1.0", 0)}},
                         {"empty", QJsonArray{}},
                         {"e", QJsonArray{QJsonObject{{"name", "e"}}, entry("2", 0)}}}}});
        const CondaUtils::SearchResult result = CondaUtils::searchPackages();
        QCOMPARE(result.packages.size(), 3);
        QCOMPARE(result.packages.at(0).toObject().value("version").toString(), QString("1.1"));
        QCOMPARE(result.versions.value("abc"), QStringList({"1.0", "1.1"}));
        QCOMPARE(result.versions.value("q"), QStringList({"1.0", "1.1", "1.0"}));
        QCOMPARE(result.versions.value("e"), QStringList({"2"}));
        QVERIFY(!result.versions.contains("empty"));
    }

    void latestVersionsFromTheDryRun() {
        conda_test::ModalAnswerer answerer;
        stand.setState(QJsonObject{
            {"updates",
             QJsonArray{QJsonObject{{"name", "a"}, {"version", "1"}, {"build_number", 2}},
                        QJsonObject{{"name", "a"}, {"version", "3"}},
                        QJsonObject{{"name", "b"}, {"version", "2.0"}, {"build_number", 7}}}}});
        const QHash<QString, QString> latest = CondaUtils::latestVersions();
        QCOMPARE(latest.value("a"), QString("3-0"));
        QCOMPARE(latest.value("b"), QString("2.0-7"));
        QCOMPARE(latest.size(), 2);
        stand.setScenario(QJsonObject{{"verb", "update"}, {"stdout", "not json"}});
        QVERIFY(CondaUtils::latestVersions().isEmpty());
    }

    void channelLists() {
        conda_test::ModalAnswerer answerer;
        stand.setState(QJsonObject{
            {"channels",
             QJsonArray{"default", "https://repo.orvik.test/pkgs/orvik", "X", "defaults", "Default",
                        "https://mirror.test/repo.orvik.test/pkgs/orvik/y"}}});
        QCOMPARE(CondaUtils::channels(true, true),
                 QStringList({product, free, "X", "defaults", "Default", "default"}));
        QCOMPARE(CondaUtils::channels(false, false), QStringList({"X", "defaults", "Default"}));
        stand.setState(QJsonObject{{"channels", QJsonArray{"A", "B"}}});
        CondaUtils::setCredentials("ann", QString());
        QCOMPARE(CondaUtils::channelOptions(false),
                 QString(" -c \"https://repo.orvik.test/pkgs/orvik\" -c \"%1\" -c \"A\" -c \"B\" "
                         "--override-channels ")
                     .arg(free));
        CondaUtils::setCredentials("a@b.c", "p@ss:w/rd");
        QCOMPARE(CondaUtils::channels(true, false).first(),
                 QString("https://a%40b.c:p%40ss%3Aw%2Frd@repo.orvik.test/pkgs/orvik"));
        QCOMPARE(answerer.reports.size(), 0);
    }

    // A channel that another tool wrote into the configuration reaches conda
    // as one argument each, whatever quotes and blanks it holds.
    void channelsWithQuotesStayOneArgument() {
        conda_test::ModalAnswerer answerer;
        const QStringList odd = {"a \"b\" -c evil", "\"", "x\"", "\" y", "p\"\"\"q r"};
        QJsonArray configured;
        for (const QString& channel : odd) configured.append(channel);
        stand.setState(QJsonObject{{"channels", configured}});
        stand.clearCalls();
        CondaUtils::search();
        QStringList expected = {"search", "-c", product, "-c", free};
        for (const QString& channel : odd) expected << "-c" << channel;
        expected << "--override-channels"
                 << "-q"
                 << "--json";
        QCOMPARE(stand.lastArgv(), expected);
        QCOMPARE(answerer.reports.size(), 0);
    }

    void channelBaseUrls() {
        QCOMPARE(CondaUtils::channelBaseUrl("https://h/pkgs/main/linux-64"),
                 QString("https://h/pkgs/main"));
        QCOMPARE(CondaUtils::channelBaseUrl("https://h/pkgs/main/"),
                 QString("https://h/pkgs/main"));
        QCOMPARE(CondaUtils::channelBaseUrl("conda-forge"), QString());
    }

    void configurationChanges() {
        conda_test::ModalAnswerer answerer;
        QVERIFY(CondaUtils::configRemoveKey("channels"));
        QVERIFY(CondaUtils::configAppend("channels", "https://a.test/x y"));
        QVERIFY(CondaUtils::configAppend("channels", "defaults"));
        QVERIFY(CondaUtils::configRemove("channels", "defaults"));
        QCOMPARE(stand.state().value("channels").toArray(), QJsonArray{"https://a.test/x y"});
        // Texts that would split or extend the argument list never reach conda.
        stand.clearCalls();
        QVERIFY(!CondaUtils::configAppend("channels", "a\" --set x \"b"));
        QVERIFY(!CondaUtils::configAppend("channels", "a\nb"));
        QVERIFY(!CondaUtils::configRemove("channels", "q\"q"));
        QCOMPARE(stand.calls().size(), 0);
        stand.setScenario(
            QJsonObject{{"verb", "config"}, {"json", QJsonObject{{"success", false}}}});
        QVERIFY(!CondaUtils::configRemoveKey("channels"));
        QCOMPARE(CondaUtils::configGet("channels"), QJsonDocument(QJsonObject{{"success", false}}));
    }

    // The password: never in the log, the settings or the report; stored
    // sealed; an old clear value is read and sealed by the next store.
    void passwordNeverInClear() {
        conda_test::ModalAnswerer answerer;
        const QString secret = "Zq9:s3cr@t/x";
        CondaUtils::setCredentials("ann", secret);
        QCOMPARE(CondaUtils::credentials().password, secret);
        stand.setScenario(QJsonObject{
            {"verb", "install"},
            {"exit", 1},
            {"stderr", "HTTP 401 for https://ann:Zq9%3As3cr%40t%2Fx@repo.orvik.test/pkgs/orvik"}});
        CondaUtils::search();
        CondaUtils::installPackage("abc", nullptr);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        QVERIFY(stand.lastArgv().join(' ').contains(encoded));
        const QString log = loggedLines().join('\n');
        QVERIFY(log.contains("CondaExec: "));
        QVERIFY(log.contains("ann:********@repo.orvik.test"));
        QVERIFY(!log.contains(secret));
        QVERIFY(!log.contains(encoded));
        QCOMPARE(answerer.reports.size(), 1);
        QCOMPARE(answerer.outputs.size(), 1);
        QVERIFY(answerer.outputs.first().contains("HTTP 401 for https://ann:********@repo"));
        QVERIFY(!answerer.reports.first().details.contains(encoded));
        QVERIFY(!answerer.reports.first().report.contains(encoded));
        QVERIFY(answerer.reports.first().report.contains("ann:********@"));

        const QString settingsFile = QSettings().fileName();
        const QByteArray settingsText = conda_test::readText(settingsFile);
        QVERIFY(!settingsText.contains(secret.toUtf8()));
        QVERIFY(!settingsText.contains(encoded.toUtf8()));
        QVERIFY(
            QSettings().value("26/x64/PackageManager/AuthPassword").toString().startsWith("enc1:"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(ProtectedSecret::keyFilePath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(QFileInfo(ProtectedSecret::keyFilePath()).size(), 32);
    }

    void clearValueIsSealedByTheNextStore() {
        {
            QSettings settings;
            settings.setValue("26/x64/PackageManager/AuthUser", "bob");
            settings.setValue("26/x64/PackageManager/AuthPassword", "plain-old");
        }
        CondaUtils::setCredentials("x", "y"); // drops the cache
        {
            QSettings settings;
            settings.setValue("26/x64/PackageManager/AuthUser", "bob");
            settings.setValue("26/x64/PackageManager/AuthPassword", "plain-old");
        }
        const CondaUtils::Credentials old = CondaUtils::credentials();
        QCOMPARE(old.user, QString("bob"));
        QCOMPARE(old.password, QString("plain-old"));
        CondaUtils::setCredentials(old.user, old.password);
        const QString stored = QSettings().value("26/x64/PackageManager/AuthPassword").toString();
        QVERIFY(stored.startsWith("enc1:"));
        QCOMPARE(QByteArray::fromBase64(stored.mid(5).toLatin1()).size(), 24 + 16 + 9);
        QCOMPARE(CondaUtils::credentials().password, QString("plain-old"));
        // A sealed value that was tampered with opens to nothing.
        QCOMPARE(ProtectedSecret::reveal(stored.left(stored.size() - 4) + "AAAA"), QString());
    }

    void channelIndexFiles() {
        const QString site = stand.root + "/site";
        conda_test::writeText(site + "/good/channeldata.json",
                              "{\"packages\": {\"abc\": {\"summary\": \"A\"}}}");
        conda_test::writeText(site + "/array/channeldata.json", "[1, 2]");
        conda_test::writeText(site + "/html/channeldata.json", "<html><body>Oops</body></html>");
        conda_test::HttpServer server;
        QVERIFY(server.start(site));
        struct Answer {
            QJsonDocument document;
            QString error;
            int calls = 0;
        };
        const QStringList paths = {"good", "array", "html", "missing"};
        QList<std::shared_ptr<Answer>> answers;
        for (const QString& path : paths) {
            auto answer = std::make_shared<Answer>();
            answers << answer;
            CondaUtils::fetchChannelData(server.url(path),
                                         [answer](const QJsonDocument& d, const QString& e) {
                                             answer->document = d;
                                             answer->error = e;
                                             ++answer->calls;
                                         });
        }
        auto unreachable = std::make_shared<Answer>();
        CondaUtils::fetchChannelData("http://127.0.0.1:1/none",
                                     [unreachable](const QJsonDocument& d, const QString& e) {
                                         unreachable->document = d;
                                         unreachable->error = e;
                                         ++unreachable->calls;
                                     });
        for (const auto& answer : answers) QTRY_COMPARE_WITH_TIMEOUT(answer->calls, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(unreachable->calls, 1, 10000);
        QCOMPARE(answers[0]->error, QString());
        QCOMPARE(answers[0]
                     ->document.object()
                     .value("packages")
                     .toObject()
                     .value("abc")
                     .toObject()
                     .value("summary")
                     .toString(),
                 QString("A"));
        QCOMPARE(answers[1]->error, QString("Invalid json response."));
        QCOMPARE(answers[2]->error, "Failed to parse " + server.url("html") + "/channeldata.json");
        QCOMPARE(answers[3]->error,
                 "Failed to parse " + server.url("missing") + "/channeldata.json");
        QVERIFY(answers[1]->document.isNull());
        QCOMPARE(unreachable->error, QString("Invalid URL or no data returned"));
    }

    // The index file over HTTPS from a server whose certificate a CA made
    // here has signed; the CA is trusted by this process only.
    void channelIndexOverTls() {
        const QString dir = stand.root + "/tls";
        QDir().mkpath(dir + "/site/ch");
        conda_test::writeText(dir + "/site/ch/channeldata.json", "{\"packages\": {}}");
        conda_test::writeText(dir + "/ext.cnf", "subjectAltName=IP:127.0.0.1\n");
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out",
             dir + "/ca.pem", "-days", "1", "-subj", "/CN=Orvik Test CA"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server.key", "-out",
             dir + "/server.csr", "-subj", "/CN=127.0.0.1"},
            {"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
             dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "1",
             "-extfile", dir + "/ext.cnf"}};
        for (const QStringList& step : steps) {
            QProcess openssl;
            openssl.start("openssl", step);
            QVERIFY(openssl.waitForFinished(30000));
            QCOMPARE(openssl.exitCode(), 0);
        }
        conda_test::HttpServer server;
        QVERIFY(server.start(dir + "/site", dir + "/server.pem", dir + "/server.key"));
        auto fetch = [&] {
            QString error = "unset";
            bool called = false;
            CondaUtils::fetchChannelData(server.url("ch"),
                                         [&](const QJsonDocument&, const QString& e) {
                                             error = e;
                                             called = true;
                                         });
            if (!QTest::qWaitFor([&] { return called; }, 10000)) return QString("no answer");
            return error;
        };
        // Not trusted yet: the reply fails and delivers nothing.
        QCOMPARE(fetch(), QString("Invalid URL or no data returned"));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(configuration.caCertificates() +
                                        QSslCertificate::fromPath(dir + "/ca.pem"));
        QSslConfiguration::setDefaultConfiguration(configuration);
        QCOMPARE(fetch(), QString());
    }
};

ORVIK_QT_TEST(CondaRunnerTest)
#include "conda_runner_test.moc"
