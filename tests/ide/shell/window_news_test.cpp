// The news notice of the main window against a local web server: the
// headline in the info bar, its button opening only web addresses, the
// digest stored on closing and the same document not shown again, one
// changed byte showing it anew, broken and incomplete documents.
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "framework/infobardisplay.h"
#include "qsimpleupdater.h"
#include "qttest.h"
#include "shell/mainwindow.h"

// One MainWindow runs against a python3 http.server child process that serves a scratch folder.
// Tests of the news feed write news.json there, call fetch, and read the notice back from the
// labels and buttons the info bar draws under m_holder. Addresses handed to QDesktopServices land
// in m_opened instead of starting a browser. initTestCase has to set the settings folder, the
// server address and the feed key before a test can run. init empties the bar and m_opened but
// leaves settings alone, so a digest stored by one test is still there for the next.
class MainWindowNewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    QProcess m_server;
    QString m_base;
    QWidget m_holder;
    Core::InfoBarDisplay m_display;
    QList<QUrl> m_opened;

    // WriteOnly truncates, so a shorter document leaves no tail of the longer one before it. The
    // file is closed when serve returns, so the bytes are on disk before fetch asks for them.
    void serve(const QByteArray& document) {
        QFile file(m_dir->filePath("www/news.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document);
    }
    // Fetches the news and waits until the download has been handled.
    void fetch() {
        m_window->updateNews();
        // The end of the download is read from the window having no QNetworkAccessManager left
        // below it. A manager kept as a child for the window's lifetime would make this wait time
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChildren<QNetworkAccessManager*>().isEmpty(), 10000);
    }
    // Labels without text are skipped, so the size of the list counts messages only;
    // brokenAndIncompleteDocuments relies on this.
    QStringList shownTexts() const {
        QStringList texts;
        for (QLabel* label : m_holder.findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        return texts;
    }
    // Returns the first button with exactly this text, or null when the bar shows none.
    QToolButton* button(const QString& text) const {
        for (QToolButton* b : m_holder.findChildren<QToolButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }

  public slots:
    // QDesktopServices calls this by name through the meta-object, so it has to stay a slot taking
    // one QUrl. It is kept out of the private slots because Qt Test looks there for test
    // functions.
    void openUrl(const QUrl& url) { m_opened << url; }

  private slots:
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>(
            orvik_qttest::scratchPath(QStringLiteral("news-XXXXXX")));
        // Set before the window or a QSettings object exists, so that settings are read and
        // written in the scratch folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
        QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
        QDir().mkpath(m_dir->filePath("www"));
        m_server.setWorkingDirectory(m_dir->filePath("www"));
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. Without -u
        // Python would buffer its output to the pipe, and the line naming the port might not
        // arrive in time.
        m_server.start("python3", {"-u", "-m", "http.server", "--bind", "127.0.0.1", "0"});
        QVERIFY(m_server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
        const QString line = QString::fromUtf8(m_server.readLine());
        // A start line containing "port 40123" yields 40123, which completes m_base.
        const QRegularExpressionMatch port = QRegularExpression("port (\\d+)").match(line);
        QVERIFY2(port.hasMatch(), qPrintable(line));
        m_base = "http://127.0.0.1:" + port.captured(1);
        // "file" is taken over as well: a local address that did get through would show up in
        // m_opened and fail the comparison.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "openUrl");

        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
        auto* layout = new QVBoxLayout(&m_holder);
        m_display.setTarget(layout, 0);
        m_display.setInfoBar(m_window->infoBar());
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        // Written after the window is built, so the tests depend on updateNews reading the address
        // at the time of the fetch; noNetworkShowsNothing swaps it the same way.
        settings->setValue("26/x64/Main/NewsFeedJson", m_base + "/news.json");
    }
    void cleanupTestCase() {
        m_window.reset();
        m_server.kill();
        // Waits for the killed process to end, since Qt warns when a QProcess is destroyed while
        // its program still runs.
        m_server.waitForFinished();
    }
    void init() {
        m_window->infoBar()->clear();
        m_opened.clear();
    }

    void headlineShownClosedAndRemembered() {
        const QByteArray document =
            "{\"title\": \"Release day\", \"url\": \"https://example.org/n\"}";
        serve(document);
        fetch();
        QVERIFY(m_window->infoBar()->containsInfo(Core::Id("Main.NewsNotification")));
        QVERIFY2(shownTexts().contains("Tavmor News: Release day"),
                 qPrintable(shownTexts().join('|')));
        QToolButton* more = button("Learn More...");
        QVERIFY(more);
        more->click();
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://example.org/n")});

        // Closing stores the document's digest: the same bytes stay hidden.
        QVERIFY(!m_window->infoBar()->entries().isEmpty());
        QToolButton* close = nullptr;
        // The close button is found by elimination: it is the one that is neither the link button
        // nor "Do Not Show Again".
        for (QToolButton* b : m_holder.findChildren<QToolButton*>())
            if (b != more && b->text() != "Do Not Show Again") close = b;
        QVERIFY(close);
        close->click();
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        // The digest is SHA-256 over the raw bytes as served, so even a change in white space
        // would count as a new document.
        QCOMPARE(settings->value("26/x64/Main/NewsFeedLastHash").toByteArray(),
                 QCryptographicHash::hash(document, QCryptographicHash::Sha256));
        m_window->infoBar()->clear();
        fetch();
        QVERIFY(!m_window->infoBar()->containsInfo(Core::Id("Main.NewsNotification")));

        // One changed byte makes it news again.
        QByteArray changed = document;
        // "Release day" becomes "Release dax": still valid JSON of the same length, but with
        // another digest.
        changed.replace("day", "dax");
        serve(changed);
        fetch();
        QVERIFY(m_window->infoBar()->containsInfo(Core::Id("Main.NewsNotification")));
    }

    // A local address in the document is never opened.
    void onlyWebAddressesOpen() {
        // Title and url are both strings, so the notice and its button do appear; the address is
        // refused only at the click.
        serve("{\"title\": \"Local\", \"url\": \"file:///etc/passwd\"}");
        fetch();
        QToolButton* more = button("Learn More...");
        QVERIFY(more);
        more->click();
        QVERIFY(m_opened.isEmpty());
        MainWindow::openWebAddress("http://example.org/");
        MainWindow::openWebAddress("javascript:alert(1)");
        QCOMPARE(m_opened, QList<QUrl>{QUrl("http://example.org/")});
    }

    void brokenAndIncompleteDocuments_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("shown");
        // Here shown means the failure message, which uses the same id as a headline. The rows
        // below parse as JSON but have the wrong shape, and those stay silent.
        QTest::newRow("malformed") << QByteArray("{\"title\": ") << true;
        QTest::newRow("title a number")
            << QByteArray("{\"title\": 7, \"url\": \"https://a.b/\"}") << false;
        QTest::newRow("no url") << QByteArray("{\"title\": \"x\"}") << false;
        QTest::newRow("an array") << QByteArray("[1, 2]") << false;
    }
    void brokenAndIncompleteDocuments() {
        QFETCH(QByteArray, document);
        QFETCH(bool, shown);
        serve(document);
        fetch();
        QCOMPARE(m_window->infoBar()->containsInfo(Core::Id("Main.NewsNotification")), shown);
        if (shown) {
            const QStringList texts = shownTexts();
            // Only the start is compared, as the rest of the message carries the reason for the
            // failure.
            QVERIFY2(texts.size() == 1 && texts[0].startsWith("Failed to get news: "),
                     qPrintable(texts.join('|')));
        }
    }

    // A release newer than the running one shows once; its button opens
    // only a web address; a release the user hid for good stays hidden
    // until a different one comes.
    void releaseNotice() {
        // The address only names the feed here: its documents go straight to readFeed, and no
        // appcast.json is written to the server's folder.
        const QString feed = m_base + "/appcast.json";
        QSimpleUpdater* updater = QSimpleUpdater::getInstance();
        updater->setModuleVersion(feed, "26.1.4.5614");
        const auto release = [&](const char* version, const char* address) {
            QVERIFY(updater->readFeed(
                feed, QStringLiteral("{\"updates\": {\"linux\": {\"latest-version\": \"%1\", "
                                     "\"download-url\": \"%2\"}}}")
                          .arg(version, address)
                          .toUtf8()));
        };
        const Core::Id id("Main.UpdateNotification");
        m_window->setUpdateUrl(feed);

        // Equal to the module version set above, so it is not newer and no notice appears.
        release("26.1.4.5614", "https://example.org/kit");
        m_window->handleUpdateCheckResult(feed);
        QVERIFY(!m_window->infoBar()->containsInfo(id));

        // Only the last part differs, 5620 against 5614, and that is enough to count as newer.
        release("26.1.4.5620", "file:///tmp/kit");
        m_window->handleUpdateCheckResult(feed);
        QVERIFY(m_window->infoBar()->containsInfo(id));
        QVERIFY2(shownTexts().contains("Version 26.1.4.5620 of ORVIK 26.1 has been released!"),
                 qPrintable(shownTexts().join('|')));
        button("Download Update")->click();
        QVERIFY(m_opened.isEmpty());

        // Closed, the version is kept; hidden for good, the same release
        // stays hidden and another one lifts the suppression.
        QToolButton* close = nullptr;
        for (QToolButton* b : m_holder.findChildren<QToolButton*>())
            if (b->text() != "Download Update" && b->text() != "Do Not Show Again") close = b;
        QVERIFY(close);
        close->click();
        QVERIFY(!m_window->infoBar()->containsInfo(id));
        // Does in code what "Do Not Show Again" stands for. The suppression is static, so it also
        // holds for the second window below and has to be cleared at the end.
        Core::InfoBar::globallySuppressInfo(id);
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        QCOMPARE(settings->value("26/x64/Main/UpdateCheckLatestVersion").toByteArray(),
                 QByteArray("26.1.4.5620"));
        // The next start: the same release stays hidden, a newer one shows.
        MainWindow next({"orvik"});
        next.handleUpdateCheckResult(feed);
        QVERIFY(!next.infoBar()->containsInfo(id));
        // Differs from the stored 26.1.4.5620, so the notice appears although its id was
        // suppressed.
        release("26.1.5.5700", "https://example.org/kit");
        next.handleUpdateCheckResult(feed);
        QVERIFY(next.infoBar()->containsInfo(id));
        Core::InfoBar::clearGloballySuppressed();
    }

    // Check for Updates always answers: a server it cannot reach, a feed
    // with no newer release, and a newer release whose notice the user hid.
    void checkAskedForAnswers_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("answer");
        // Nothing is expected to listen on port 1, so the connection fails; the next row reaches
        // the server but gets a 404. Both lead to the same answer.
        QTest::newRow("no server") << "http://127.0.0.1:1/appcast.json" << QByteArray()
                                   << "Could not reach the update server to check for updates.";
        QTest::newRow("missing feed") << "/missing.json" << QByteArray()
                                      << "Could not reach the update server to check for updates.";
        QTest::newRow("same version")
            << "/appcast.json"
            << QByteArray(R"({"updates": {"linux": {"latest-version": "26.1.4.5614"}}})")
            << "You are running the latest version of ORVIK 26.1.";
        QTest::newRow("hidden release")
            << "/appcast.json"
            << QByteArray(R"({"updates": {"linux": {"latest-version": "26.1.4.5630"}}})")
            << "Version 26.1.4.5630 of ORVIK 26.1 has been released!";
    }
    void checkAskedForAnswers() {
        QFETCH(QString, feed);
        QFETCH(QByteArray, document);
        QFETCH(QString, answer);
        // Rows with a leading slash are paths on the test server, whose port is known only at run
        // time.
        if (feed.startsWith('/')) feed = m_base + feed;
        if (!document.isEmpty()) {
            QFile file(m_dir->filePath("www/appcast.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(document);
        }
        // The user closed this release's notice and hid it for good.
        const Core::Id id("Main.UpdateNotification");
        Core::InfoBar::globallySuppressInfo(id);
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        // Matches the "hidden release" row: a different stored version would lift the suppression,
        // and the check below that the bar stays empty would fail.
        settings->setValue("26/x64/Main/UpdateCheckLatestVersion", QByteArray("26.1.4.5630"));
        QSimpleUpdater::getInstance()->setModuleVersion(feed, "26.1.4.5614");
        m_window->setUpdateUrl(feed);
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "checkForUpdates"));
        QMessageBox* box = nullptr;
        // The condition is evaluated again on each round and assigns box anew, so box is valid
        // once the wait succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((box = m_window->findChild<QMessageBox*>("updateCheckAnswer")) &&
                                     box->isVisible(),
                                 10000);
        QVERIFY2(box->text().startsWith(answer), qPrintable(box->text()));
        QCOMPARE(box->windowTitle(), QStringLiteral("ORVIK 26.1"));
        box->close();
        // The closed box has to be gone from the window's children, or the next row would find it
        // by name and read the old answer.
        QTRY_VERIFY(!m_window->findChild<QMessageBox*>("updateCheckAnswer"));
        QVERIFY(!m_window->infoBar()->containsInfo(id));
        Core::InfoBar::clearGloballySuppressed();
        settings->remove("26/x64/Main/UpdateCheckLatestVersion");
        QFile::remove(m_dir->filePath("www/appcast.json"));
    }

    // No server: nothing shows.
    void noNetworkShowsNothing() {
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        const QString saved = settings->value("26/x64/Main/NewsFeedJson").toString();
        // Unlike a malformed document, a download that fails outright leaves the bar empty.
        settings->setValue("26/x64/Main/NewsFeedJson", "http://127.0.0.1:1/news.json");
        settings->sync();
        fetch();
        QVERIFY(!m_window->infoBar()->containsInfo(Core::Id("Main.NewsNotification")));
        // Puts the server's address back, so the other tests do not depend on running before this
        // one.
        settings->setValue("26/x64/Main/NewsFeedJson", saved);
    }
};

ORVIK_QT_TEST(MainWindowNewsTest)
#include "window_news_test.moc"
