// The help side on the collection that the build makes and on small fixture
// folders: the help folder and its copy, the URL handler, the collection's
// identifiers and pages, the viewer's zoom and keys, the tool-tip window, F1
// and the formula typesetting of a page.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtHelp/QHelpEngine>
#include <QtHelp/QHelpSearchEngine>
#include <QtHelp/QHelpSearchQueryWidget>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <Qsci/qsciscintilla.h>

#include "../editor/editor_env.h"
#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "help/helpnetworkaccessmanager.h"
#include "help/helpnetworkreply.h"
#include "help/helppage.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"
#include "qttest.h"
// The engine's headers use the word that Qt defines as a macro.
#undef slots
#include "enorvik.h"
#define slots Q_SLOTS

namespace {

const QString shippedHelp = QStringLiteral(ORVIK_HELP_DIR);

QString scratchFolder() {
    return orvik_qttest::scratchPath(QStringLiteral("help-")) +
           QLatin1String(QTest::currentTestFunction());
}

void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Indexing the whole collection makes many allocations: the address
// checker's build, whose unwinder records each one's whole stack, takes
// about two minutes for it where the plain build takes two seconds.
constexpr int kIndexingWait = orvik_qttest::kWaitScale == 1 ? 30000 : 150000;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Reads a reply to its end in chunks of the given size.
QByteArray drain(QNetworkReply* reply, int chunk) {
    QByteArray data;
    const bool finished = QTest::qWaitFor([&] {
        do {
            data += reply->read(chunk);
        } while (reply->bytesAvailable() > 0);
        return reply->isFinished();
    });
    return finished ? data : QByteArray("<unfinished>");
}

// A copy of the build's collection for this test alone: the engine writes
// its settings into the collection file.
QString privateCollection() {
    const QString folder = scratchFolder() + "/collection";
    QDir().mkpath(folder);
    QFile::copy(shippedHelp + "/orvik.qhc", folder + "/orvik.qhc");
    QFile::copy(shippedHelp + "/orvik.qch", folder + "/orvik.qch");
    return folder + "/orvik.qhc";
}

// Answers each message box with OK and records its text.
struct BoxTexts : QObject {
    QStringList texts;
    QTimer timer;
    BoxTexts() {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            box->buttons().value(0)->click();
        });
        timer.start();
    }
};

// Receives the links that the page hands to the desktop.
struct LinkSink : QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

// A help page over a private copy of the build's collection.
std::unique_ptr<HelpPage> makePage(const QString& folder) {
    qputenv("ORVIK26_HELP", QFile::encodeName(folder));
    set_home_dir(QFile::encodeName(QFileInfo(shippedHelp).absolutePath()).constData());
    return std::make_unique<HelpPage>(nullptr);
}

// Answers every request with one in-memory reply holding the given page.
class FixedPageManager : public QNetworkAccessManager {
  public:
    explicit FixedPageManager(const QByteArray& page) : m_page(page) {}

  protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        return new HelpNetworkReply(request, m_page, QStringLiteral("text/html"));
    }

  private:
    QByteArray m_page;
};

bool loadInto(QWebView* view, const QUrl& url) {
    QSignalSpy done(view, &QWebView::loadFinished);
    view->load(url);
    return done.wait(10000);
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        QDir(scratchFolder()).removeRecursively();
        QDir().mkpath(scratchFolder());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratchFolder() + "/config"));
    }

    void helpFolderChoice_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("folder");
        QTest::newRow("unset") << ""
                               << "/opt/orvik/help";
        QTest::newRow("a folder") << "/data/docs"
                                  << "/data/docs/help";
        QTest::newRow("ending in help") << "/data/help"
                                        << "/data/help";
        QTest::newRow("ending in Help") << "/data/Help"
                                        << "/data/Help/help";
        QTest::newRow("trailing separator") << "/data/help/"
                                            << "/data/help";
    }
    void helpFolderChoice() {
        QFETCH(QString, variable);
        QFETCH(QString, folder);
        QCOMPARE(HelpPage::helpFolder("/opt/orvik/", variable), folder);
    }

    // With no ORVIK26_HELP the collection is copied into the user's cache
    // folder and used there: nothing is written beside the program. The
    // session's first search, asked while the index is still being built,
    // waits for it and finds the welcome page.
    void collectionInTheUsersCache() {
        qunsetenv("ORVIK26_HELP");
        const QString cache = scratchFolder() + "/cache";
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        set_home_dir(QFile::encodeName(QFileInfo(shippedHelp).absolutePath()).constData());
        const auto listing = [] {
            return QDir(shippedHelp)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList before = listing();
        auto page = std::make_unique<HelpPage>(nullptr);
        QVERIFY(QFileInfo::exists(cache + "/orvik26/help/orvik.qhc"));
        QVERIFY(QFileInfo::exists(cache + "/orvik26/help/orvik.ver"));
        QVERIFY2(page->helpEngine()->collectionFile().startsWith(cache),
                 qPrintable(page->helpEngine()->collectionFile()));

        QHelpSearchEngine* search = page->helpEngine()->searchEngine();
        QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
        search->queryWidget()->setSearchInput("semicolon");
        emit search->queryWidget()->search();
        QVERIFY(searched.wait(kIndexingWait));
        bool found = false;
        for (const QHelpSearchResult& result :
             search->searchResults(0, search->searchResultCount()))
            found = found || result.url().path().endsWith("/welcome.html");
        QVERIFY(found);
        page.reset();
        QCOMPARE(listing(), before);
        qunsetenv("XDG_CACHE_HOME");
    }

    void copyOfShippedFiles_data() {
        QTest::addColumn<QByteArray>("version"); // "<none>": no version file
        QTest::addColumn<bool>("replaced");
        QTest::newRow("current with a line break") << QByteArray("5614\n") << false;
        QTest::newRow("another version") << QByteArray("5615") << true;
        QTest::newRow("letters") << QByteArray("new") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("missing") << QByteArray("<none>") << true;
    }
    void copyOfShippedFiles() {
        QFETCH(QByteArray, version);
        QFETCH(bool, replaced);
        const QString shipped = scratchFolder() + "/home/help";
        const QString target = scratchFolder() + "/mine/help";
        writeText(shipped + "/orvik.qhc", "shipped collection");
        writeText(shipped + "/orvik.qch", "shipped docs");
        writeText(shipped + "/notes.txt", "not help");
        writeText(target + "/orvik.qhc", "old collection");
        if (version != "<none>") writeText(target + "/orvik.ver", version);
        HelpPage::prepareHelpFolder(target, shipped);
        // Files missing from the folder are copied even when it is current.
        QCOMPARE(readAll(target + "/orvik.qch"), QByteArray("shipped docs"));
        QCOMPARE(readAll(target + "/orvik.qhc"),
                 replaced ? QByteArray("shipped collection") : QByteArray("old collection"));
        QVERIFY(!QFileInfo::exists(target + "/notes.txt"));
        QCOMPARE(readAll(target + "/orvik.ver"), replaced ? QByteArray("5614") : version);
        QCOMPARE(QDir(target).entryList(QDir::Files).size(), 3);
    }

    void failedCopyIsMadeAgain() {
        // A shipped file that cannot be read leaves the version unwritten, so
        // the next start copies again.
        const QString shipped = scratchFolder() + "/home/help";
        const QString target = scratchFolder() + "/mine/help";
        writeText(shipped + "/orvik.qhc", "shipped collection");
        writeText(shipped + "/orvik.qch", "shipped docs");
        // A folder in the way of one file makes its copy fail.
        writeText(target + "/orvik.qch/inside", "x");
        HelpPage::prepareHelpFolder(target, shipped);
        QCOMPARE(readAll(target + "/orvik.qhc"), QByteArray("shipped collection"));
        QVERIFY(!QFileInfo::exists(target + "/orvik.ver"));
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{"orvik.qhc"});
    }

    void missingAndCorruptCollections() {
        BoxTexts boxes;
        const QString missing = scratchFolder() + "/empty/help";
        qputenv("ORVIK26_HELP", QFile::encodeName(missing));
        set_home_dir(QFile::encodeName(scratchFolder() + "/nohome").constData());
        {
            HelpPage page(nullptr);
            QCOMPARE(boxes.texts,
                     QStringList{"Could not load help files from location: " + missing +
                                 "/orvik.qhc\n\nThe file does not exist or is not "
                                 "writable."});
            QCOMPARE(page.viewer()->url(), QUrl());
        }
        writeText(missing + "/orvik.qhc", QByteArray(4096, '\x5a'));
        boxes.texts.clear();
        HelpPage page(nullptr);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.value(0).startsWith("Failed to setup help engine: "),
                 qPrintable(boxes.texts.value(0)));
        QCOMPARE(page.viewer()->url(), QUrl());
    }

    void urlHandler_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        const QString base = "qthelp://com.tavmor.orvik.26/doc/";
        QTest::newRow("svg") << base + "a.svg"
                             << "image/svg+xml";
        QTest::newRow("svgz") << base + "a.svgz"
                              << "image/svg+xml";
        QTest::newRow("css") << base + "orvik.css"
                             << "text/css";
        QTest::newRow("js") << base + "a.js"
                            << "text/javascript";
        QTest::newRow("woff") << base + "a.woff"
                              << "application/font-woff";
        QTest::newRow("woff2") << base + "a.woff2"
                               << "application/font-woff2";
        QTest::newRow("eot") << base + "a.eot"
                             << "application/vnd.ms-fontobject";
        QTest::newRow("ttf") << base + "a.ttf"
                             << "application/font-sfnt";
        QTest::newRow("gif") << base + "a.gif"
                             << "image/gif";
        QTest::newRow("jpg") << base + "a.jpg"
                             << "image/jpeg";
        QTest::newRow("png") << base + "a.png"
                             << "image/png";
        QTest::newRow("PNG in capitals") << base + "a.PNG"
                                         << "text/html";
        QTest::newRow("query after the name") << base + "a.png?x=1"
                                              << "text/html";
        QTest::newRow("page") << base + "welcome.html"
                              << "text/html";
    }
    void urlHandler() {
        QFETCH(QString, url);
        QFETCH(QString, type);
        QCOMPARE(HelpNetworkAccessManager::mimeTypeForUrl(url), type);
    }

    void repliesFromCollectionAndResources() {
        QHelpEngine engine(privateCollection());
        QVERIFY(engine.setupData());
        HelpNetworkAccessManager manager(&engine, nullptr);
        const QUrl welcome("qthelp://com.tavmor.orvik.26/doc/welcome.html");
        const QByteArray expected = engine.fileData(welcome);
        QVERIFY(expected.size() > 1000);
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(welcome)));
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
                 qint64(expected.size()));
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                 QString("text/html"));
        QCOMPARE(drain(reply.get(), 7), expected);

        // MathJax comes from the resources, byte for byte Debian's file; the
        // folder in lower case is looked up in the help files (none there).
        std::unique_ptr<QNetworkReply> script(manager.get(
            QNetworkRequest(QUrl("qthelp://com.tavmor.orvik.26/doc/MathJax/MathJax.js"))));
        QCOMPARE(drain(script.get(), 4096), readAll("/usr/share/javascript/mathjax/MathJax.js"));
        const std::pair<const char*, const char*> empties[] = {
            {"qthelp://com.tavmor.orvik.26/doc/mathjax/MathJax.js", "text/javascript"},
            {"qthelp://com.tavmor.orvik.26/doc/missing.html", "text/html"},
            {"about:blank", "text/html"},
            {"https://example.com/a.png", "text/html"},
            {"file:///etc/passwd", "text/html"}};
        for (const auto& [empty, type] : empties) {
            std::unique_ptr<QNetworkReply> none(manager.get(QNetworkRequest(QUrl(empty))));
            QCOMPARE(drain(none.get(), 16), QByteArray());
            QCOMPARE(none->header(QNetworkRequest::ContentTypeHeader).toString(), QString(type));
        }
    }

    // A reply holds all its data from the start and ends on the first
    // event-loop turn, after its data was announced: the web view reads a
    // page shorter than its type sniffing window only once the reply has
    // ended, so a reply that waited for its last read would never load.
    // Everything stays readable after the end.
    void replyEndsAtOnceAndShortPagesLoad() {
        const QNetworkRequest request(QUrl("qthelp://com.tavmor.orvik.26/doc/a.html"));
        HelpNetworkReply reply(request, "0123456789", "text/html");
        QSignalSpy finished(&reply, &QNetworkReply::finished);
        QSignalSpy readyRead(&reply, &QNetworkReply::readyRead);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(readyRead.count(), 1);
        QCOMPARE(reply.bytesAvailable(), qint64(10));
        QCOMPARE(reply.read(4), QByteArray("0123"));
        QCOMPARE(reply.readAll(), QByteArray("456789"));
        QCOMPARE(reply.read(4), QByteArray());
        QTest::qWait(20);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(10));

        for (const QByteArray& page :
             {QByteArray("<html><body>short page</body></html>"), QByteArray()}) {
            FixedPageManager manager(page);
            QWebView view;
            view.page()->setNetworkAccessManager(&manager);
            QVERIFY(loadInto(&view, QUrl("qthelp://com.tavmor.orvik.26/doc/a.html")));
            QCOMPARE(view.page()->mainFrame()->toPlainText(),
                     page.isEmpty() ? QString() : QString("short page"));
        }
    }

    void collectionOfTheBuild() {
        auto page = makePage(scratchFolder() + "/help");
        QHelpEngine* engine = page->helpEngine();
        // The start page is the welcome page, written for users from
        // doc/welcome.md.
        QTRY_COMPARE_WITH_TIMEOUT(page->viewer()->url().toString(),
                                  QString("qthelp://com.tavmor.orvik.26/doc/welcome.html"), 10000);
        const QString welcome =
            QString::fromUtf8(
                engine->fileData(QUrl("qthelp://com.tavmor.orvik.26/doc/welcome.html")))
                .simplified();
        QVERIFY(welcome.contains("Orvik is a matrix programming language"));
        QVERIFY(!welcome.contains("make test"));

        // F1 finds intrinsics, statements and the standard library's
        // procedures whatever the case and the blanks around the word; each
        // page holds its name in its heading and an example's output.
        for (const char* name : {"meanc", "print", "sumc", "rndn", "inv", "strlen", "cumsumc",
                                 "sortc", "plotXY", "loadd", "#include"}) {
            const QUrl url = page->urlForIdentifier(QString("  %1 ").arg(QString(name).toUpper()));
            QVERIFY2(!url.isEmpty(), name);
            const QString body = QString::fromUtf8(engine->fileData(url));
            QVERIFY2(QRegularExpression("<h1>[^<]*(?<![\\w#])" + QRegularExpression::escape(name) +
                                        "(?!\\w)")
                         .match(body)
                         .hasMatch(),
                     name);
            QVERIFY2(body.contains("<pre class=\"output\">"), name);
        }
        // A name whose page is still to come has a page that says so.
        const QString lower = QString::fromUtf8(engine->fileData(page->urlForIdentifier("lower")));
        QVERIFY(lower.contains("lower("));

        // Internal names (a leading "_") have no page, in the index or not.
        QVERIFY(page->urlForIdentifier("__plotxy").isEmpty());
        QVERIFY(page->urlForIdentifier("_cdfme001").isEmpty());

        // The pages speak of what a user writes: none names a file or a
        // folder of the project's sources, nor an internal name (the
        // predefined constant __FILE_DIR is a user's word).
        const QRegularExpression sourcePath("\\b(kernel|ide|graphics|tests|bench|scripts|platform|"
                                            "tools|stdlib)/|\\b\\w+\\.(h|cpp)\\b|"
                                            "\\b__(?!FILE_DIR\\b)\\w+");
        const QList<QUrl> files = engine->files("com.tavmor.orvik.26", QStringList());
        QVERIFY(files.size() > 100);
        for (const QUrl& url : files) {
            if (!url.path().endsWith(".html")) continue;
            QVERIFY2(!url.fileName().startsWith('_'), qPrintable(url.path()));
            const QString body = QString::fromUtf8(engine->fileData(url));
            const QRegularExpressionMatch m = sourcePath.match(body);
            QVERIFY2(!m.hasMatch(), qPrintable(url.path() + ": " + m.captured(0)));
        }

        // A word of the welcome page finds it in the full-text search.
        QHelpSearchEngine* search = engine->searchEngine();
        QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
        if (indexed.isEmpty()) QVERIFY(indexed.wait(kIndexingWait));
        QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
        search->search("semicolon");
        QVERIFY(searched.wait(10000));
        bool found = false;
        for (const QHelpSearchResult& result :
             search->searchResults(0, search->searchResultCount()))
            found = found || result.url().path().endsWith("/welcome.html");
        QVERIFY(found);

        // F1 on a word without help warns.
        BoxTexts boxes;
        page->showIntrinsicHelp("nosuchintrinsic");
        QCOMPARE(boxes.texts, QStringList{"The selected intrinsic was not found."});
    }

    void viewerZoomAndKeys() {
        QCOMPARE(HelpViewer::zoomFactorForDpi(120), 1.25);
        QCOMPARE(HelpViewer::zoomFactorForDpi(110), 1.0);
        HelpViewer viewer(nullptr);
        for (int i = 0; i < 9; ++i) QTest::keyClick(&viewer, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 1.9) < 1e-6);
        QTest::keyClick(&viewer, Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 2.0) < 1e-6);
        QTest::keyClick(&viewer, Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 2.0) < 1e-6);
        QTest::keyClick(&viewer, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 1.0) < 1e-6);
        for (int i = 0; i < 8; ++i) QTest::keyClick(&viewer, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 0.5) < 1e-6);

        const auto wheel = [&](int delta) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            event.setAccepted(false);
            QApplication::sendEvent(&viewer, &event);
            return event.isAccepted();
        };
        viewer.resetZoom();
        QVERIFY(wheel(60));
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 1.0) < 1e-6);
        QVERIFY(wheel(240));
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 1.2) < 1e-6);
        QVERIFY(wheel(-360));
        QVERIFY(qAbs(viewer.textSizeMultiplier() - 0.9) < 1e-6);

        // A start page falls back to about:blank without either value.
        QHelpEngine bare(scratchFolder() + "/bare.qhc");
        QVERIFY(bare.setupData());
        HelpViewer start(&bare);
        start.home();
        QCOMPARE(start.url(), QUrl("about:blank"));
    }

    void toolTipWindow() {
        // The tool tip window lives as long as the application and keeps the
        // engine it is given: the engine must live as long.
        auto* engine = new QHelpEngine(privateCollection(), qApp);
        QVERIFY(engine->setupData());
        OVToolTip::setHelpEngine(engine);
        OVToolTip& tip = OVToolTip::instance();
        QCOMPARE(tip.windowTitle(), QString("ORVIK 26.1 Help"));
        QVERIFY(tip.windowFlags() & Qt::Tool);
        QVERIFY(tip.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(tip.isHidden());
        const QUrl meanc("qthelp://com.tavmor.orvik.26/doc/reference/meanc.html");
        OVToolTip::showTip(meanc, QPoint(100, 120));
        QVERIFY(tip.isVisible());
        QCOMPARE(tip.size(), QSize(600, 400));
        QCOMPARE(tip.pos(), QPoint(100, 120));
        tip.resize(300, 200);
        OVToolTip::showTip(QUrl("qthelp://com.tavmor.orvik.26/doc/reference/sumc.html"),
                           QPoint(400, 400));
        QCOMPARE(tip.pos(), QPoint(100, 120));
        QCOMPARE(tip.size(), QSize(300, 200));
        QTest::keyClick(&tip, Qt::Key_Escape);
        QVERIFY(tip.isHidden());
        OVToolTip::showTip(meanc, QPoint(50, 60));
        QCOMPARE(tip.size(), QSize(600, 400));
        QCOMPARE(tip.pos(), QPoint(50, 60));
        OVToolTip::hideTip();
        QVERIFY(tip.isHidden());
    }

    // A page frees its engine with itself; a tip shown after the next page
    // came reads that page's engine, not the freed one.
    void pagesOneAfterAnother() {
        auto first = makePage(scratchFolder() + "/help");
        const QPointer<QHelpEngine> firstEngine = first->helpEngine();
        first.reset();
        QVERIFY(firstEngine.isNull());
        auto second = makePage(scratchFolder() + "/help");
        OVToolTip::showTip(QUrl("qthelp://com.tavmor.orvik.26/doc/reference/meanc.html"),
                           QPoint(10, 10));
        HelpViewer* tipViewer = OVToolTip::instance().viewer();
        QVERIFY(tipViewer);
        QVERIFY(QTest::qWaitFor(
            [&] { return tipViewer->page()->mainFrame()->toPlainText().contains("meanc"); },
            10000 * orvik_qttest::kWaitScale));
        OVToolTip::hideTip();
    }

    void pageKeysAndLinks() {
        auto page = makePage(scratchFolder() + "/help");
        HelpViewer* viewer = page->viewer();
        QVERIFY(QTest::qWaitFor(
            [&] { return !viewer->page()->mainFrame()->toPlainText().isEmpty(); }, 10000));
        // The find drawer: Ctrl+F's slot shows it with the field focused;
        // Escape in the field hides it, and the key goes no further.
        page->show();
        page->doFind();
        QVERIFY(page->findDrawer()->isVisible());
        auto* field = page->findDrawer()->findChild<QLineEdit*>();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(QApplication::sendEvent(field, &escape));
        QVERIFY(!page->findDrawer()->isVisible());
        // Return in the viewer is taken by the page and does nothing.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(QApplication::sendEvent(viewer, &enter));
        // Typing a word and Return finds it: the viewer selects it.
        page->doFind();
        field->setText("matrix");
        QTest::keyClick(field, Qt::Key_Return);
        // The selection may take the space after the word with it, as it
        // does once another page of the run has laid out the same text.
        QCOMPARE(viewer->selectedText().trimmed().toLower(), QString("matrix"));

        // F4 hands the selection to the engine bridge as a typed command; a
        // busy bridge queues it, where it can be read.
        CommandAction::instance()->setState(CommandAction::ModeRunning);
        QApplication::setActiveWindow(page.get());
        viewer->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), viewer);
        viewer->findText(QString()); // no selection
        QTest::keyClick(viewer, Qt::Key_F4);
        QVERIFY(viewer->findText("matrix"));
        QTest::keyClick(viewer, Qt::Key_F4);
        CommandAction::instance()->setState(CommandAction::ModeIdle);
        QCOMPARE(CommandAction::instance()->commandQueue(), (QStringList{"", "matrix"}));

        // A web link goes to the desktop and leaves the viewer where it was.
        LinkSink sink;
        QDesktopServices::setUrlHandler("https", &sink, "open");
        const QUrl before = viewer->url();
        page->loadUrl(QUrl("https://example.com/orvik"));
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(sink.urls, QList<QUrl>{QUrl("https://example.com/orvik")});
        QCOMPARE(viewer->url(), before);
        // The viewer's queued cursor changes reach it while it is alive.
        page->hide();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Return in the find field goes forward, Shift+Return back, each
    // wrapping; Escape typed in the viewer hides the drawer; F1 in the
    // viewer without a selection shows nothing, with a selection naming no
    // page it warns.
    void findDirectionsAndF1InTheViewer() {
        auto page = makePage(scratchFolder() + "/help");
        HelpViewer* viewer = page->viewer();
        QVERIFY(QTest::qWaitFor(
            [&] { return !viewer->page()->mainFrame()->toPlainText().isEmpty(); }, 10000));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Where the selection starts, in characters of the page's text.
        auto selectionStart = [&] {
            return viewer->page()
                ->mainFrame()
                ->evaluateJavaScript(
                    "(function(){var s=window.getSelection();if(!s.rangeCount)return -1;"
                    "var r=s.getRangeAt(0),p=document.createRange();"
                    "p.setStart(document.body,0);p.setEnd(r.startContainer,r.startOffset);"
                    "return p.toString().length;})()")
                .toInt();
        };
        const QString text = viewer->page()->mainFrame()->toPlainText();
        const QString word = "the";
        QVERIFY(text.count(word, Qt::CaseInsensitive) >= 3);
        page->doFind();
        auto* field = page->findDrawer()->findChild<QLineEdit*>();
        field->setText(word);
        QTest::keyClick(field, Qt::Key_Return);
        const int first = selectionStart();
        QTest::keyClick(field, Qt::Key_Return);
        const int second = selectionStart();
        QVERIFY2(second > first, qPrintable(QString("%1 %2").arg(first).arg(second)));
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selectionStart(), first);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY2(selectionStart() > second, "backward from the first match does not wrap");
        QVERIFY(page->findDrawer()->isVisible());
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!page->findDrawer()->isVisible());

        QApplication::setActiveWindow(page.get());
        viewer->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), viewer);
        viewer->findText(QString());
        QVERIFY(viewer->selectedText().isEmpty());
        const QUrl before = viewer->url();
        {
            BoxTexts boxes;
            QVERIFY(page->handleF1());
            QTest::qWait(50);
            QCOMPARE(boxes.texts, QStringList());
        }
        QCOMPARE(viewer->url(), before);
        QVERIFY(viewer->findText("the"));
        {
            BoxTexts boxes;
            QVERIFY(page->handleF1());
            QCOMPARE(boxes.texts, QStringList{"The selected intrinsic was not found."});
        }
        page->hide();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void formulaIsTypeset() {
        QHelpEngine engine(privateCollection());
        QVERIFY(engine.setupData());
        HelpViewer viewer(&engine);
        viewer.resize(600, 400);
        QVERIFY(loadInto(&viewer, QUrl("qthelp://com.tavmor.orvik.26/doc/formula.html")));
        // MathJax typesets after the load; its output spans carry the class
        // "MathJax".
        QWebFrame* frame = viewer.page()->mainFrame();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return frame
                           ->evaluateJavaScript("document.getElementsByClassName('MathJax').length")
                           .toInt() > 0;
            },
            20000));
    }

    // F1 on a page whose focus is in an editor asks the registered help page
    // for the word at the cursor; any page's key does, through the registry.
    void f1FromAnEditorOpensTheWordsPage() {
        // The registry keeps its entry after the page is gone: this test
        // comes last, so that no later test of the process meets it.
        auto owner = makePage(scratchFolder() + "/help");
        HelpPage* page = owner.get();
        registerObject(page);
        // The start page first, which the page loads once it is up.
        QTRY_COMPARE_WITH_TIMEOUT(page->viewer()->url().toString(),
                                  QString("qthelp://com.tavmor.orvik.26/doc/welcome.html"), 10000);
        // The editor draws its completion images in the theme's colours.
        editor_test::installTheme();
        AbstractQsciScintilla editor;
        editor.setText(QStringLiteral("y = meanc(x);"));
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        QTRY_VERIFY(editor.hasFocus());
        editor.setCursorPosition(0, 6);
        const QUrl meanc = page->urlForIdentifier("meanc");
        QVERIFY(!meanc.isEmpty());
        QVERIFY(page->handleF1());
        QTRY_COMPARE_WITH_TIMEOUT(page->viewer()->url(), meanc, 10000);

        // Shift+F1 shows the word's help in the tool-tip window, from a
        // page's key and from a document's Inline Help entry alike.
        OVToolTip& tip = OVToolTip::instance();
        OVToolTip::hideTip();
        editor.activateWindow();
        editor.setFocus();
        QTRY_VERIFY(editor.hasFocus());
        QVERIFY(page->handleShiftF1());
        QTRY_VERIFY(tip.isVisible());
        OVToolTip::hideTip();
        SourceWindow window;
        SourceDocument* document = window.primaryDocument();
        document->setText(QStringLiteral("z = meanc(y);"));
        document->setCursorPosition(0, 7);
        document->findInlineHelp();
        QTRY_VERIFY(tip.isVisible());
        OVToolTip::hideTip();
    }
};

ORVIK_QT_TEST(HelpTest)
#include "help_test.moc"
