// The help page as a person sees it, on a real X server, over a copy of the
// collection that the build makes: the welcome page beside the navigation
// bar, F1 on a word typed into an editor opening that word's page, and
// Shift+F1 showing the help tool-tip window just below the word's line.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QShortcut>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWidgets/QTabWidget>

#include "editorbase/abstractqsciscintilla.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "help/helppage.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
// The engine's headers use the word that Qt defines as a macro.
#undef slots
#include "enorvik.h"
#define slots Q_SLOTS

namespace {

// Whether the viewer finished loading a document whose URL ends so, and
// has had a moment to paint it.
bool loaded(HelpViewer* viewer, const QString& ending) {
    const bool done = QTest::qWaitFor(
        [&] {
            return viewer->property("lastLoaded").toString().endsWith(ending) &&
                   !viewer->page()->mainFrame()->toPlainText().isEmpty();
        },
        20000);
    QTest::qWait(500);
    return done;
}

void recordLoads(HelpViewer* viewer) {
    QObject::connect(viewer, &QWebView::loadFinished, viewer, [viewer](bool ok) {
        if (ok) viewer->setProperty("lastLoaded", viewer->url().toString());
    });
}

// Share of dark (text) pixels in a rectangle.
double darkShare(const QImage& image, const QRect& area) {
    int dark = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all)
            dark += qGray(image.pixel(x, y)) < 110;
    return all ? double(dark) / all : 0;
}

} // namespace

int main(int argc, char** argv) {
    const QString work = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
    const QString home = work + "/home";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    // The page copies the shipped collection into a folder of its own.
    qputenv("ORVIK26_HELP", (home + "/help").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikTests");
    QCoreApplication::setApplicationName("help-screens");
    QApplication app(argc, argv);
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    set_home_dir(qgetenv("ORVIK_BIN_DIR").constData());

    // The editor in a window of its own: the page's window keys (its own
    // F1) do not reach it.
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* editor = new AbstractQsciScintilla;
    editor->setEditorFont(PreferencesData::defaultEditorFont(11));
    editor->setText("x = rndn(3, 3);\ny = meanc(x);\nprint y;\n");
    row->addWidget(editor);
    window.setGeometry(20, 20, 400, 300);
    auto* page = new HelpPage(nullptr);
    page->setGeometry(440, 20, 1100, 800);
    recordLoads(page->viewer());
    recordLoads(OVToolTip::instance().viewer());
    // The editor page's keys: F1 opens the word's page, Shift+F1 its preview.
    auto* f1 = new QShortcut(QKeySequence("F1"), editor);
    f1->setContext(Qt::WidgetShortcut);
    QObject::connect(f1, &QShortcut::activated,
                     [&] { page->showIntrinsicHelp(editor->wordAtCursor(false)); });
    auto* shiftF1 = new QShortcut(QKeySequence("Shift+F1"), editor);
    shiftF1->setContext(Qt::WidgetShortcut);
    QObject::connect(shiftF1, &QShortcut::activated,
                     [&] { page->showIntrinsicTooltipAtCursor(editor); });
    screentest::showAndWait(page);
    screentest::showAndWait(&window);

    screentest::expect(loaded(page->viewer(), "/welcome.html"), "the welcome page is shown");
    QImage welcome = screentest::shot(page, "help_welcome");
    auto* navBar = page->findChild<QTabWidget*>("navBar");
    const QRect nav(navBar->mapTo(page, QPoint(0, 0)), navBar->size());
    const QRect doc(page->viewer()->mapTo(page, QPoint(0, 0)), page->viewer()->size());
    screentest::expect(nav.width() > 100 && nav.height() > 300, "the navigation bar is laid out");
    screentest::expect(darkShare(welcome, nav.adjusted(4, 30, -4, -4)) > 0.0005,
                       "the contents list text in the navigation bar");
    screentest::expect(darkShare(welcome, doc.adjusted(10, 10, -10, -10)) > 0.01,
                       "the welcome page shows text");
    screentest::expectText(page, "&Overview");
    screentest::expectText(page, "&Index");

    // F1 with the cursor inside "meanc" on the second line.
    editor->setFocus();
    editor->setCursorPosition(1, 6);
    screentest::keys(&window, "F1");
    screentest::expect(loaded(page->viewer(), "/reference/meanc.html"), "F1 opens the word's page");
    const QImage intrinsic = screentest::shot(page, "help_intrinsic");
    screentest::expect(page->viewer()->page()->mainFrame()->toPlainText().contains("meanc"),
                       "the page names the word");
    screentest::expect(darkShare(intrinsic, doc.adjusted(10, 10, -10, -10)) > 0.005,
                       "the word's page shows text");

    // Shift+F1: the preview opens just below the word's line.
    editor->setFocus();
    editor->setCursorPosition(1, 6);
    screentest::keys(&window, "shift+F1");
    OVToolTip& tip = OVToolTip::instance();
    screentest::expect(QTest::qWaitFor([&] { return tip.isVisible(); }, 5000),
                       "Shift+F1 shows the help window");
    const long lineTwo = editor->positionFromLineIndex(2, 0);
    const QPoint below = editor->viewport()->mapToGlobal(QPoint(
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                  editor->positionFromLineIndex(1, 6))),
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, lineTwo))));
    const bool placed = QTest::qWaitFor([&] { return tip.pos() == below; }, 2000);
    screentest::expect(placed, QString("the help window at (%1, %2), expected (%3, %4)")
                                   .arg(tip.x())
                                   .arg(tip.y())
                                   .arg(below.x())
                                   .arg(below.y()));
    screentest::expect(tip.size() == QSize(600, 400), "the help window is 600 x 400");
    screentest::expect(loaded(tip.viewer(), "/reference/meanc.html"), "the preview shows the page");
    const QImage preview = screentest::shot(&tip, "help_tooltip");
    screentest::expect(darkShare(preview, preview.rect().adjusted(10, 10, -10, -10)) > 0.005,
                       "the preview shows text");

    // The preview holds the keyboard: the person's next key, Escape, pressed
    // without clicking anywhere first, reaches it and closes it.
    QTest::qWait(300);
    QProcess::execute("xdotool", {"key", "Escape"});
    screentest::expect(QTest::qWaitFor([&] { return tip.isHidden(); }, 3000),
                       "Escape right after Shift+F1 closes the help window");
    return screentest::finish();
}
