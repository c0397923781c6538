// Graph files and exports of the graphics page, checked by content: the
// names the save and export dialogs give, graph files saved and reopened,
// refused documents and their messages, a failed save that keeps the old
// file, exports read back by independent readers, and the clipboard.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QClipboard>
#include <QtGui/QImage>

#include <sys/resource.h>

#include <csignal>

#include "canvas/ovgraphicsview.h"
#include "gfxpage_env.h"

using namespace gfxtest;

namespace {
// The driver records a box as its title, a bar and its text, so the expected strings start with
// this.
const QString Title = QStringLiteral("ORVIK 26.1");
const QString PngFilter = QStringLiteral("Portable Network Graphics (*.png)");
// The first pattern of a filter gives the extension for a name typed without one, so the order of
// *.jpeg and *.jpg matters to the export tests.
const QString JpegFilter = QStringLiteral("Joint Photographic Experts Group (*.jpeg *.jpg)");

// Bytes that aren't JSON give an empty object, so the checks on its keys fail rather than crash.
QJsonObject document(const QString& path) {
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

// The share of pixels near pure red.
double redShare(const QImage& image) {
    // An export that wrote no readable picture counts as no red at all, which fails the callers'
    // checks and avoids a division by zero.
    if (image.isNull()) return 0;
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The margins let smoothed edges and JPEG losses still count as red.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++hits;
        }
    return double(hits) / (image.width() * image.height());
}
} // namespace

// One environment serves all the tests, and init() brings it back to no graphs and an empty output
// folder. Dialogs are modal, so the call that opens one doesn't return until it is answered. For
// that reason a ModalDriver is set up before the call, with its answers in order, or with always()
// for one answer to whatever appears.
class GfxPageFilesTest : public QObject {
    Q_OBJECT

    Environment env;
    // Set by init() to a folder named after the running test function.
    QString out;

    // Adds a curve in a new tab and returns its container, or null if the active widget isn't one.
    // The record ends with this function while the tests go on using the graph.
    GraphicsContainer* graph() {
        Record r(8);
        r.graph.newGraphTab = 1;
        env.page->addGraph(&r.graph);
        // The page shows, so the canvas takes the tab's size.
        QApplication::processEvents();
        auto* c = qobject_cast<GraphicsContainer*>(env.page->activeWidget());
        // Drawn after the events are handled, so the picture has the final size of the tab.
        if (c) c->renderNow();
        return c;
    }

  private slots:
    void initTestCase() {
        env.start(QStringLiteral("files"));
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 2);
    }
    void cleanupTestCase() { env.stop(); }
    // Runs before each data row too. The rows of one function share a folder name, so without the
    // removal a row would find the files of the row before it.
    void init() {
        env.closeAll();
        Core::ModeManager::activateMode(Core::Id("Graphics"));
        out = env.dir + "/out." + QTest::currentTestFunction();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    }

    void saveNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "chart"
                                   << "chart.plot";
        QTest::newRow("other suffix kept") << "chart.txt"
                                           << "chart.txt";
        QTest::newRow("plot suffix") << "chart.plot"
                                     << "chart.plot";
    }
    // Saves through the dialog under the typed name. A name with some suffix is left alone; .plot
    // is added to a name without one.
    void saveNames() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        graph();
        ModalDriver driver{chooseFile(out + "/" + typed)};
        env.page->saveActiveGraphFile();
        QVERIFY(driver.done());
        // The whole listing is compared, so a file under a second name would fail as well.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{written});
        const QJsonObject doc = document(out + "/" + written);
        QVERIFY(doc.value("version").isDouble());
        QVERIFY(doc.value("version").toInt() > 0);
        QCOMPARE(doc.value("graphs").toArray().size(), 1);
    }

    void saveWithoutGraphOrCancelled() {
        // Without a graph no file dialog comes up, just the message box.
        ModalDriver none{acceptBox()};
        env.page->saveActiveGraphFile();
        QCOMPARE(none.boxTexts, QStringList{Title + "|No active graph to save"});
        graph();
        ModalDriver cancelled{cancel()};
        env.page->saveActiveGraphFile();
        QVERIFY(cancelled.done());
        // A cancelled dialog leaves the folder empty.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
    }

    // A saved graph opens in a tab of its own, brings the Graphics mode
    // forward whatever the preferences say, and saves to the same document.
    void reopenAndSaveAgain() {
        graph();
        const QString first = out + "/first.plot";
        // saveToPlot() returns the error text, which is empty on success.
        QCOMPARE(env.container(0, 0)->saveToPlot(first), QString());
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphTabBehavior, 0);
        // Moves away from Graphics so that the load has a mode to switch back from.
        Core::ModeManager::activateMode(Core::Id("Command"));
        env.page->loadGraphFromFile(first);
        QCOMPARE(env.tabCount(), 2);
        QVERIFY(Core::ModeManager::currentMode() == Core::Id("Graphics"));
        auto* reopened = qobject_cast<GraphicsContainer*>(env.page->activeWidget());
        QCOMPARE(reopened, env.container(0, 1));
        const QString second = out + "/second.plot";
        QCOMPARE(reopened->saveToPlot(second), QString());
        // Parsed documents are compared, so the layout of the text and the order of the keys don't
        // count.
        QCOMPARE(document(second), document(first));
    }

    void openSeveral() {
        graph();
        for (const char* name : {"a.plot", "c.plot"})
            QCOMPARE(env.container(0, 0)->saveToPlot(out + "/" + name), QString());
        env.closeAll();
        // One name at a time, as the main window hands them over: the
        // missing one is skipped without a word.
        ModalDriver driver{};
        // Answers any box that appears and records its text. An unexpected message then shows up
        // in boxTexts instead of blocking the test.
        driver.always(acceptBox());
        for (const char* name : {"a.plot", "b.plot", "c.plot"})
            env.page->loadGraphFromFile(out + "/" + name);
        QCOMPARE(env.tabCount(), 2);
        QCOMPARE(driver.boxTexts, QStringList());
        // Each tab is named after its file.
        QCOMPARE(env.page->tabText(env.container(0, 0)), QStringLiteral("a.plot"));
        QCOMPARE(env.page->tabText(env.container(0, 1)), QStringLiteral("c.plot"));
        // Several chosen in the dialog.
        ModalDriver chooser{chooseFiles({out + "/a.plot", out + "/c.plot"})};
        env.page->loadGraphFromFile();
        QVERIFY(chooser.done());
        // The two tabs from before stay, and the two files chosen in the dialog add theirs.
        QCOMPARE(env.tabCount(), 4);
    }

    void refusedDocuments_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString old =
            QStringLiteral("Plot file is too old to be opened with this version of ORVIK");
        const QString unsupported =
            QStringLiteral("Version of plot file is not supported by this version of ORVIK");
        // Content without a version counts as too old, even when it isn't JSON at all. A version
        // that is there but isn't a positive number counts as not supported, and that includes the
        // text "2".
        QTest::newRow("not JSON") << QByteArray("plot me") << old;
        QTest::newRow("empty") << QByteArray() << old;
        QTest::newRow("no version") << QByteArray("{\"graphs\":[]}") << old;
        QTest::newRow("version 0") << QByteArray("{\"version\":0}") << unsupported;
        QTest::newRow("negative") << QByteArray("{\"version\":-3}") << unsupported;
        QTest::newRow("a text") << QByteArray("{\"version\":\"2\"}") << unsupported;
    }
    void refusedDocuments() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = out + "/bad.plot";
        writeFile(file, content);
        ModalDriver driver{acceptBox()};
        env.page->loadGraphFromFile(file);
        QCOMPARE(driver.boxTexts, QStringList{Title + "|" + message});
        // A refused document leaves no empty tab behind.
        QCOMPARE(env.tabCount(), 0);
    }

    void unreadableFile() {
        // A folder with the suffix of a graph file: the path exists, but it can't be read as a
        // file. That holds for root too, which a file without read permission wouldn't.
        const QString folder = out + "/folder.plot";
        QDir().mkpath(folder);
        ModalDriver driver{acceptBox()};
        env.page->loadGraphFromFile(folder);
        // Checked before the text is indexed. The message ends in the system's reason, so just its
        // beginning is compared.
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY2(driver.boxTexts[0].startsWith(Title + "|Cannot read file " + folder + ":\n"),
                 qPrintable(driver.boxTexts[0]));
        QCOMPARE(env.tabCount(), 0);
    }

    // Truncated and mutated saved documents open or are refused, never
    // crash.
    void damagedDocuments() {
        GraphicsContainer* c = graph();
        // The annotation puts more kinds of values into the document, and so more places to
        // damage.
        Shapes shapes(1);
        env.page->addGraphAnnotation(&shapes.annotation);
        const QString good = out + "/good.plot";
        QCOMPARE(c->saveToPlot(good), QString());
        const QByteArray bytes = fileBytes(good);
        // A very short document would make the cuts below pointless.
        QVERIFY(bytes.size() > 100);
        env.closeAll();
        ModalDriver driver{};
        driver.always(acceptBox());
        const QString file = out + "/damaged.plot";
        // About 23 cuts spread over the file: 2300 bytes give a step of 101 and lengths 1, 102,
        // 203 and so on to 2223. The added 1 keeps the step above zero.
        for (int cut = 1; cut < bytes.size(); cut += bytes.size() / 23 + 1) {
            writeFile(file, bytes.left(cut));
            env.page->loadGraphFromFile(file);
        }
        const QRegularExpression number(QStringLiteral("(-?\\d+(\\.\\d+)?)"));
        QByteArray mutated = bytes;
        int step = 0;
        for (auto it = number.globalMatch(QString::fromUtf8(bytes)); it.hasNext(); ++step) {
            const QRegularExpressionMatch m = it.next();
            // Takes numbers 0, 3, 6 and so on. The even ones become a text and the odd ones a huge
            // negative number, so the two kinds of damage alternate.
            if (step % 3) continue;
            // A fresh copy each time, so a file has a single damaged number and the match
            // positions still fit.
            QByteArray copy = bytes;
            copy.replace(m.capturedStart(), m.capturedLength(),
                         step % 2 ? QByteArray("-1e308") : QByteArray("\"x\""));
            writeFile(file, copy);
            env.page->loadGraphFromFile(file);
            // Replaced by as many nines as the number had characters. The length stays the same,
            // so the positions of later matches still fit.
            mutated.replace(m.capturedStart(), m.capturedLength(),
                            QByteArray(m.capturedLength(), '9'));
        }
        writeFile(file, mutated);
        env.page->loadGraphFromFile(file);
        env.closeAll();
        // At least the cut to one byte has to be refused; without a message the loop would have
        // tested nothing.
        QVERIFY(driver.boxTexts.size() > 0);
    }

    // A save that fails part way (past the file size limit, which holds
    // for root too) leaves the old file byte for byte and says so.
    void failedSaveKeepsTheOldFile() {
        graph();
        const QString file = out + "/kept.plot";
        const QByteArray old = "{\"version\":2,\"graphs\":[]}";
        // The old content is far below the limit of 256 bytes and is written before the limit is
        // set.
        writeFile(file, old);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        // Lowers the soft limit and leaves the hard one, so the process may raise it again
        // afterwards.
        small.rlim_cur = 256;
        // The signal's default action ends the process. Ignored, it lets the write past the limit
        // fail with an error that the save can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The file dialog asks before it replaces the file: every dialog
        // gets the name, every box its Yes.
        ModalDriver driver{};
        const ModalDriver::Action choose = chooseFile(file), yes = acceptBox();
        driver.always([&](QWidget* w) { qobject_cast<QFileDialog*>(w) ? choose(w) : yes(w); });
        env.page->saveActiveGraphFile();
        // Limit and signal are restored before the checks, because a failing QCOMPARE returns at
        // once and would leave them in force for the remaining tests.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        // The last box counts, since the question about replacing the file may have come before
        // it.
        QCOMPARE(driver.boxTexts.last(), Title + "|File export failed");
        QCOMPARE(fileBytes(file), old);
        // Hidden files are listed too, so a partly written temporary file left behind would fail
        // the test.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.plot"});
    }

    void exportFilters() {
        const QStringList filters = GfxPage::exportFilters(false);
        QCOMPARE(filters.first(), PngFilter);
        // PNG leads the list and isn't repeated among the sorted filters.
        QCOMPARE(filters.count(PngFilter), 1);
        QVERIFY(filters.contains(JpegFilter));
        QVERIFY(filters.contains("scalable vector graphics (*.svg)") ||
                filters.contains("Scalable Vector Graphics (*.svg)"));
        // Formats without a description come together, right after PNG.
        QStringList undescribed;
        // Collects the formats of this build that have no description of their own. The set
        // depends on the installed image plugins, so the expected text is built here and the check
        // is left out when there are none.
        for (const QString& f : GfxWindow2D::getExportFormatList())
            if (!QStringList{"bmp", "ico", "jpg", "jpeg", "png", "ppm", "tif", "tiff", "xbm", "xpm",
                             "pdf", "svg"}
                     .contains(f))
                undescribed << "*." + f;
        if (!undescribed.isEmpty())
            QCOMPARE(filters.at(1), "Other (" + undescribed.join(' ') + ")");
        // The rest in ascending order of their text.
        QStringList rest = filters.mid(undescribed.isEmpty() ? 1 : 2);
        QStringList sorted = rest;
        // The order is by character code, so upper-case letters come before lower-case ones.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(rest, sorted);
        const QStringList noSvg = GfxPage::exportFilters(true);
        for (const QString& f : noSvg) QVERIFY(!f.contains("*.svg"));
    }

    void exportNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        // A name without a suffix takes the first pattern of the filter, and a suffix that was
        // typed wins over the filter and keeps its case. The dot in run.v2 belongs to the folder
        // and doesn't count as a suffix. A refused name comes back empty together with a message.
        QTest::newRow("jpeg by filter") << "chart" << JpegFilter << "chart.jpeg"
                                        << "";
        QTest::newRow("png by filter") << "chart" << PngFilter << "chart.png"
                                       << "";
        QTest::newRow("upper case") << "chart.JPG" << PngFilter << "chart.JPG"
                                    << "";
        QTest::newRow("unknown suffix") << "chart.xyz" << PngFilter << ""
                                        << "Export format not supported.";
        QTest::newRow("dot in a folder") << "run.v2/chart" << PngFilter << "run.v2/chart.png"
                                         << "";
        QTest::newRow("filter without pattern")
            << "chart"
            << "everything"
            << ""
            << "No extension provided and could not determine extension from selected filter.";
    }
    void exportNames() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, result);
        QFETCH(QString, message);
        ModalDriver driver{};
        // Boxes are answered in the accepted cases too, so an unwanted one fails the comparison
        // below and doesn't hang the test.
        driver.always(acceptBox());
        QCOMPARE(env.page->completeExportName(name, filter, false), result);
        QCOMPARE(driver.boxTexts,
                 message.isEmpty() ? QStringList() : QStringList{Title + "|" + message});
    }

    // Through the dialog: the chosen filter gives the extension; a refused
    // name writes nothing.
    void exportThroughTheDialog() {
        graph();
        // The folder has to exist, since the export of run.v2/chart goes into it.
        QDir().mkpath(out + "/run.v2");
        ModalDriver jpeg{chooseFile(out + "/chart", JpegFilter)};
        env.page->exportActiveGraph();
        QVERIFY(jpeg.done());
        // Reading the picture back proves more than its existence: the curve's red has to be in
        // it.
        QVERIFY(redShare(QImage(out + "/chart.jpeg")) > 0.001);
        ModalDriver dotted{chooseFile(out + "/run.v2/chart", PngFilter)};
        env.page->exportActiveGraph();
        QVERIFY(QFile::exists(out + "/run.v2/chart.png"));
        // Taken after the two good exports, so an equal listing at the end means that the refused
        // name added nothing.
        const QStringList before = QDir(out).entryList(QDir::Files);
        // Two answers in order: the name for the file dialog, then the message box.
        ModalDriver refused{chooseFile(out + "/chart.xyz"), acceptBox()};
        env.page->exportActiveGraph();
        QCOMPARE(refused.boxTexts, QStringList{Title + "|Export format not supported."});
        QCOMPARE(QDir(out).entryList(QDir::Files), before);
    }

    void exportSizes_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("pixels");
        // 5 cm at 100 dpi: 5 / 2.54 * 100 = 196.9 pixels.
        QTest::newRow("cm") << 5.0 << 4.0 << 0 << 100 << QSize(197, 157);
        QTest::newRow("mm") << 50.0 << 40.0 << 1 << 100 << QSize(197, 157);
        QTest::newRow("inches") << 2.0 << 1.5 << 2 << 150 << QSize(300, 225);
        QTest::newRow("pixels") << 320.0 << 200.0 << 3 << 72 << QSize(320, 200);
    }
    void exportSizes() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, unit);
        QFETCH(int, dpi);
        QFETCH(QSize, pixels);
        graph();
        const QString file = out + "/sized.png";
        env.page->exportActiveGraph(file, width, height, unit, dpi);
        const QImage image(file);
        // One pixel either way allows for rounding up or down. A file that couldn't be read has
        // size 0 and fails here, with the size it got in the message.
        QVERIFY2(qAbs(image.width() - pixels.width()) <= 1 &&
                     qAbs(image.height() - pixels.height()) <= 1,
                 qPrintable(QString("%1x%2").arg(image.width()).arg(image.height())));
        QVERIFY(redShare(image) > 0.001);
    }

    void exportPdfAndSvg() {
        // Both tools are separate programs. Without them the whole test is skipped, the SVG part
        // included.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdfinfo and pdftoppm are needed");
        graph();
        const QString pdf = out + "/chart.pdf";
        // Unit 0 is centimetres, and a point is 1/72 inch: 10 / 2.54 * 72 = 283.46. The checks
        // allow 1.5 points for rounding to whole units.
        env.page->exportActiveGraph(pdf, 10, 8, 0, 96);
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished());
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // 10 by 8 cm: 283.46 by 226.77 points.
        const QRegularExpressionMatch size =
            QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(text);
        QVERIFY2(size.hasMatch(), qPrintable(text));
        QVERIFY(qAbs(size.captured(1).toDouble() - 283.46) < 1.5);
        QVERIFY(qAbs(size.captured(2).toDouble() - 226.77) < 1.5);
        QProcess raster;
        // At 72 dpi a point becomes a pixel. With -singlefile the output is pdfpage.png, without a
        // page number in the name.
        raster.start("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, out + "/pdfpage"});
        QVERIFY(raster.waitForFinished());
        QVERIFY(redShare(QImage(out + "/pdfpage.png")) > 0.001);

        const QString svg = out + "/chart.svg";
        env.page->exportActiveGraph(svg, 400, 300, 3, 96);
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        // A line drawn in the curve's colour: the stroke a drawing element
        // has or inherits from its groups.
        QStringList strokes{QString()};
        bool redPath = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString own = xml.attributes().value("stroke").toString();
                // An element without a stroke repeats its parent's. For a path inside a group with
                // #FF0000 the group pushes #ff0000, the path pushes it again, and the path counts
                // as red.
                strokes << (own.isEmpty() ? strokes.last() : own.toLower());
                if ((xml.name() == QLatin1String("path") ||
                     xml.name() == QLatin1String("polyline")) &&
                    strokes.last() == QLatin1String("#ff0000"))
                    redPath = true;
            } else if (xml.isEndElement()) {
                // One entry goes in for a start tag and one comes out for its end tag, so the top
                // is the parent's stroke again.
                strokes.removeLast();
            }
        }
        // The loop also ends at a syntax error, so this tells a complete document from a broken
        // one.
        QVERIFY(!xml.hasError());
        QVERIFY(redPath);
    }

    void exportWithoutGraph() {
        ModalDriver driver{};
        driver.always(acceptBox());
        // Without a file name the call returns silently; with one it reports that there is no
        // graph.
        env.page->exportActiveGraph();
        QCOMPARE(driver.boxTexts, QStringList());
        env.page->exportActiveGraph("none.png", 6, 4, 3, 96);
        QCOMPARE(driver.boxTexts, QStringList{Title + "|No active graph to export"});
        QVERIFY(!QFile::exists(QDir::current().filePath("none.png")));
        QVERIFY(!env.page->genericCopy());
        QVERIFY(!env.page->genericPrint());
        // Copy and print both return false, and together they add a single box.
        QCOMPARE(driver.boxTexts.size(), 2);
    }

    void bareNameGoesToTheCurrentFolder() {
        graph();
        // The current folder belongs to the whole process. It is set back before the check,
        // because a failing check would return and leave later tests in the wrong folder.
        QDir::setCurrent(out);
        env.page->exportActiveGraph("bare.png", 64, 48, 3, 96);
        QDir::setCurrent(env.dir + "/work");
        QCOMPARE(QImage(out + "/bare.png").size(), QSize(64, 48));
    }

    void copyPutsTheCanvasOnTheClipboard() {
        GraphicsContainer* c = graph();
        // An image left from before could otherwise pass for the copy.
        QApplication::clipboard()->clear();
        // With the focus in no editor the page copies the graph.
        c->setFocus();
        QVERIFY(env.page->genericCopy());
        const QImage image = QApplication::clipboard()->image();
        // The copy has the size of the scene, rounded to whole pixels.
        QCOMPARE(image.size(), c->view()->scene()->sceneRect().size().toSize());
        QVERIFY(redShare(image) > 0.001);
    }
};

ORVIK_QT_TEST(GfxPageFilesTest)
#include "files_test.moc"
