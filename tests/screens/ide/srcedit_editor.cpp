// The source editor as a person sees it, on a real X server: code typed
// with real keys gets its error squiggle and margin marker after the pause,
// an unused local its underline, the word at the caret its usage boxes; the
// function browser lists the procedure; a split shows the text twice; and
// a file that does not decode shows its notice.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"

using B = QsciScintillaBase;

namespace {

// The window rectangle of the cells of `count` characters from `pos`.
QRect cellsOf(SourceWindow& window, SourceDocument* doc, long pos, int count) {
    const int x1 = int(doc->SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int x2 = int(doc->SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, pos + count));
    const int y = int(doc->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(doc->SendScintilla(B::SCI_TEXTHEIGHT, 0UL));
    return QRect(doc->viewport()->mapTo(&window, QPoint(x1, y)), QSize(x2 - x1, h));
}

int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance &&
                 std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    const QString work = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
    const QString home = work + "/home";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikTests");
    QCoreApplication::setApplicationName("srcedit-screens");
    QApplication app(argc, argv);
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    CommandAction::instance()->startingUp = false;
    PreferencesData::instance().setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));

    const QString file = work + "/mean.oss";
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("proc (1) = mean2(x, y);\n"
                "  local unused;\n"
                "  retp((x + y) / 2);\n"
                "endp;\n");
    }
    SourceWindow window;
    SourceDocument* doc = window.primaryDocument();
    auto* tools = new QToolBar;
    tools->addWidget(window.functionBrowserButton());
    window.addToolBar(Qt::TopToolBarArea, tools);
    doc->loadFile(file);
    doc->updateLexer();
    window.setEditorFont(PreferencesData::defaultEditorFont(12));
    window.resize(820, 520);
    if (!screentest::showAndWait(&window)) return screentest::finish();

    // Typed at the end: an assignment that does not parse.
    doc->setFocus();
    doc->setCursorPosition(4, 0);
    screentest::keys(&window, "z space equal space 1 space plus semicolon");
    screentest::expect(doc->text(4) == "z = 1 +;", "line 5 reads " + doc->text(4));
    const bool marked = QTest::qWaitFor(
        [&] { return doc->markersAtLine(4) & (1u << SourceDocument::AnalysisErrorMarker); }, 5000);
    screentest::expect(marked, "no error marker on line 5 after the pause");
    // The caret on x: its usages are boxed.
    doc->setCursorPosition(2, 9);
    (void)QTest::qWaitFor(
        [&] {
            return doc->SendScintilla(B::SCI_INDICATORVALUEAT, 32UL,
                                      long(doc->positionFromLineIndex(0, 17)));
        },
        3000);
    const QImage image = screentest::shot(&window, "srcedit_marks");

    // The red squiggle under the ";" the parser refused.
    const QRect semicolon = cellsOf(window, doc, doc->positionFromLineIndex(4, 7), 1);
    const int red = pixelsNear(image, semicolon.adjusted(0, semicolon.height() / 2, 0, 2),
                               QColor(255, 0, 0), 60);
    screentest::expect(red >= 2, QString("%1 red squiggle pixels under the ';'").arg(red));
    // The error marker's picture in margin 1 on that line.
    const int margin1 = doc->marginWidth(0);
    const QRect marker(
        doc->mapTo(&window, QPoint(margin1, semicolon.top() - doc->mapTo(&window, QPoint()).y())),
        QSize(doc->marginWidth(1), semicolon.height()));
    const QColor paper = image.pixelColor(marker.topLeft() + QPoint(1, 1));
    int inked = 0;
    for (int y = marker.top(); y <= marker.bottom(); ++y)
        for (int x = marker.left(); x < marker.right(); ++x)
            inked += image.pixelColor(x, y) != paper;
    screentest::expect(inked > 20, QString("%1 marker pixels in margin 1 on line 5").arg(inked));
    // The unused local's underline in #ffc300.
    const QRect unused = cellsOf(window, doc, doc->positionFromLineIndex(1, 8), 6);
    const int yellow = pixelsNear(image, unused.adjusted(0, unused.height() / 2, 0, 2),
                                  QColor(0xff, 0xc3, 0x00), 40);
    screentest::expect(yellow >= 10, QString("%1 #ffc300 pixels under 'unused'").arg(yellow));

    // The function browser lists the procedure.
    QToolButton* button = window.functionBrowserButton();
    screentest::expect(button->isEnabled(), "the function browser button is disabled");
    // Opened as the button opens it, without the button's modal loop.
    window.functionMenu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    (void)QTest::qWaitFor([&] { return window.functionMenu()->isVisible(); }, 3000);
    QStringList labels;
    for (QAction* a : window.functionMenu()->actions()) labels << a->text();
    screentest::expect(labels == QStringList{"mean2 (x, y)"}, "browser: " + labels.join(" | "));
    screentest::shot(&window, "srcedit_browser");
    window.functionMenu()->hide();

    // Split: the same text in both views.
    window.split(Qt::Vertical);
    QTest::qWait(200);
    const QImage split = screentest::shot(&window, "srcedit_split");
    SourceDocument* second = window.views().at(1);
    screentest::expect(second->isVisible() && second->height() > 100,
                       QString("the second view is %1 high").arg(second->height()));
    screentest::expect(second->text() == doc->text(), "the views show different texts");

    // A file that does not decode: read-only, with its notice.
    const QString latin = work + "/latin.oss";
    {
        QFile f(latin);
        f.open(QIODevice::WriteOnly);
        f.write("s = \"caf\xe9\";\n");
    }
    SourceWindow undecodable;
    undecodable.primaryDocument()->loadFile(latin);
    undecodable.resize(820, 300);
    if (!screentest::showAndWait(&undecodable)) return screentest::finish();
    const QImage bar = screentest::shot(&undecodable, "srcedit_undecodable");
    screentest::expectText(&undecodable, "Select Encoding");
    screentest::expect(undecodable.primaryDocument()->isReadOnly(), "the document is editable");
    const QList<QWidget*> info = undecodable.infoWidgets();
    screentest::expect(!info.isEmpty(), "no notice");
    if (!info.isEmpty()) {
        const QRect area(info.first()->mapTo(&undecodable, QPoint(0, 0)), info.first()->size());
        screentest::expectRegion(bar, area.adjusted(2, 2, -2, -2), QColor(0xcc, 0xe5, 0xff), 6,
                                 0.5);
    }
    return screentest::finish();
}
