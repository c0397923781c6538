// The search browser as a person sees it, on a real X server: a term typed
// with real keys into the search box, Return, the result tree with one file
// expanded and its match highlighted in yellow, then the Replace tab showing
// the term of the search.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

#include "screentest.h"
#include "search/sourcebrowser.h"

namespace {

// Each comparison result adds 0 or 1. The limits are strict: pure yellow (255, 255, 0) counts,
// while orange (255, 165, 0) fails on green and a channel of exactly 220 fails too.
int yellowPixels(const QImage& image, const QRect& area) {
    int yellow = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            yellow += c.red() > 220 && c.green() > 220 && c.blue() < 60;
        }
    return yellow;
}

} // namespace

int main(int argc, char** argv) {
    const QString work = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
    const QString home = work + "/home";
    // The searched tree lies under this folder too, so each run starts with neither old settings
    // nor old files that could add matches.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikTests");
    QCoreApplication::setApplicationName("search-screens");
    QApplication app(argc, argv);

    const QString tree = home + "/tree";
    QDir().mkpath(tree + "/lib");
    // Does not create folders, so the mkpath above has to come first. The file is closed when f
    // goes out of scope, which puts the text on disk before the search reads it.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    // The term occurs once in main.src and once in lib/stats.src but not in notes.txt, which gives
    // the two result files expected below.
    write(tree + "/main.src", "x = rndn(3, 3);\ny = meanc(x);\nprint y;\n");
    write(tree + "/lib/stats.src", "proc (1) = centre(x);\n    retp(x - meanc(x)');\nendp;\n");
    write(tree + "/notes.txt", "nothing here\n");

    SourceBrowser& browser = SourceBrowser::instance();
    QMainWindow* window = browser.window();
    window->resize(1000, 420);
    screentest::showAndWait(window);
    // Found by object name: renaming one of these widgets makes findChild return null, and the
    // pointers are used unchecked.
    auto* terms = window->findChild<QComboBox*>("searchBox");
    auto* directories = window->findChild<QComboBox*>("directoryBox");
    auto* results = window->findChild<QTreeWidget*>("results");
    directories->setCurrentText(tree);

    // Connected before the keys are sent, so that even a very quick search cannot report its end
    // unseen.
    QSignalSpy status(&browser, &SourceBrowser::statusChanged);
    terms->setFocus();
    screentest::keys(window, "m e a n c Return");
    const bool finished = QTest::qWaitFor(
        [&] {
            // Looks at the newest status only; earlier messages with another beginning just keep
            // the wait going.
            return !status.isEmpty() && status.last().value(0).toString().startsWith("Search for");
        },
        10000);
    screentest::expect(finished, "the search ends");
    screentest::expect(terms->currentText() == "meanc",
                       "the typed term is searched: " + terms->currentText());
    screentest::expect(results->topLevelItemCount() == 2,
                       QString("two files with matches, got %1").arg(results->topLevelItemCount()));
    // The two files' rows, narrower than their paths, show the ends that
    // tell them apart: the dark pixels of their texts differ.
    QMetaObject::invokeMethod(&browser, "collapseResultItem");
    window->resize(640, 420);
    QTest::qWait(300);
    const QImage rows = screentest::shot(window, "search_browser_files");
    // Builds one byte per pixel, row by row, 1 for dark and 0 for light. Two masks can be compared
    // byte by byte only if both rows have the same width; otherwise the positions drift apart.
    const auto textMask = [&](int row) {
        const QRect r =
            results->visualItemRect(results->topLevelItem(row)) & results->viewport()->rect();
        const QRect at(results->viewport()->mapTo(window, r.topLeft()), r.size());
        // The text's part of the row, clear of the current row's frame and
        // the check box before the text.
        QByteArray mask;
        for (int y = at.top() + 3; y <= at.bottom() - 3; ++y)
            for (int x = at.left() + at.width() / 3; x <= at.right() - 3; ++x)
                mask += char(qGray(rows.pixel(x, y)) < 100);
        return mask;
    };
    // Antialiasing leaves a few pixels apart in equal texts.
    int differ = 0, dark = 0;
    // With fewer than two items topLevelItem(1) would be null. Skipping the loop leaves dark at 0,
    // and the check below then fails as it should.
    if (results->topLevelItemCount() == 2) {
        const QByteArray a = textMask(0), b = textMask(1);
        for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
            differ += a[i] != b[i];
            // Counts the dark pixels of the first row only, as the measure for differ: with 200 of
            // them, more than 20 positions must differ.
            dark += a[i];
        }
    }
    screentest::expect(dark > 0 && differ > dark / 10,
                       QString("the two files' rows show different texts, not the same folder's "
                               "start (%1 of %2 dark pixels differ)")
                           .arg(differ)
                           .arg(dark));
    // Back to the wide window before expanding, with time for the new layout to be painted before
    // the picture.
    window->resize(1000, 420);
    QTest::qWait(300);
    QMetaObject::invokeMethod(&browser, "expandResultItem");
    QApplication::processEvents();
    const QImage found = screentest::shot(window, "search_browser");
    const QRect tree_area(results->mapTo(window, QPoint(0, 0)), results->size());
    screentest::expect(yellowPixels(found, tree_area) > 40,
                       QString("the matches are highlighted in yellow (%1 pixels)")
                           .arg(yellowPixels(found, tree_area)));
    // Covers the strip to the left of the tree over the full height. If the tree began at x = 0
    // the strip would be empty and the count 0.
    screentest::expect(yellowPixels(found, QRect(0, 0, tree_area.left(), found.height())) == 0,
                       "no highlight outside the result tree");

    screentest::keys(window, "alt+r");
    QApplication::processEvents();
    screentest::shot(window, "search_replace");
    auto* tabs = window->findChild<QTabWidget*>();
    screentest::expect(tabs->currentIndex() == 2, "Alt+R shows the Replace tab");
    // The term was typed into the search box only, so finding it here shows that it was carried
    // over.
    screentest::expectText(window, "meanc");
    screentest::expectText(window, "Backup Original:");
    screentest::expectText(window, "&Replace");
    return screentest::finish();
}
