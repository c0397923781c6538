// The find drawer as a person sees it, on a real X server: a 300-line
// source with the drawer open and a search typed with real keys, every
// match in view painted where the editor says the match is, the selected
// match, and the find field turning red after a miss.
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "editorbase/abstractqsciscintilla.h"
#include "finddrawer/ovfindwindow.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/globalstatus.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"
#include "screentest.h"

using B = QsciScintillaBase;

namespace {

// The window point of a document position: the left edge of its character,
// one pixel below the top of its line, where glyphs leave the paint bare.
QPoint pointOf(OVFindWindow& window, AbstractQsciScintilla* editor, long pos, int dx) {
    const int x = int(editor->SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(editor->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    return editor->viewport()->mapTo(&window, QPoint(x + dx, y + 1));
}

int redPixels(const QImage& image, const QRect& area) {
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}

} // namespace

int main(int argc, char** argv) {
    const QString home = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath()) + "/home";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikTests");
    QCoreApplication::setApplicationName("find-screens");
    QApplication app(argc, argv);
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    QStringList messages;
    setGlobalStatusHandler([&messages](const QString& text, int) { messages << text; });

    auto* editor = new AbstractQsciScintilla;
    editor->setLexer(new QsciLexerORVIK(editor));
    editor->setEditorFont(PreferencesData::defaultEditorFont(11));
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QString("x%1 = meanc(data[., %2]) + %1; // column %2").arg(i).arg(i % 7);
    editor->setText(lines.join('\n'));
    OVFindWindow window(editor, false);
    window.resize(900, 560);
    if (!screentest::showAndWait(&window)) return screentest::finish();

    editor->setCursorPosition(3, 0);
    window.showFind();
    screentest::keys(&window, "m e a n c");
    auto* find = window.findChild<QLineEdit*>("findField");
    screentest::expect(find->text() == "meanc", "the find field holds " + find->text());
    const auto matchOn = [&](int line) {
        return long(editor->positionFromLineIndex(line, lines[line].indexOf("meanc")));
    };
    const auto painted = [&](long pos) {
        return editor->SendScintilla(B::SCI_INDICATORVALUEAT, 33UL, pos) != 0;
    };
    screentest::expect(QTest::qWaitFor([&] { return painted(matchOn(10)); }, 5000),
                       "the match on line 11 is not painted");
    const QImage image = screentest::shot(&window, "find_drawer");

    // The match after the caret is selected; the others in view carry the
    // match paint, a light grey over the white paper; the text between
    // them does not.
    screentest::expect(editor->selectedText() == "meanc",
                       "the selection is " + editor->selectedText());
    for (int line : {0, 1, 2, 5, 10}) {
        const QPoint inside = pointOf(window, editor, matchOn(line), 3);
        const QColor c = image.pixelColor(inside);
        screentest::expect(qGray(c.rgb()) < 245 && qGray(c.rgb()) > 150,
                           QString("line %1: no match paint at (%2, %3): %4")
                               .arg(line + 1)
                               .arg(inside.x())
                               .arg(inside.y())
                               .arg(c.name()));
        const QPoint before = pointOf(window, editor, matchOn(line) - 3, 3);
        screentest::expectPixel(image, before, Qt::white, 4);
    }

    // A miss: the text turns red and the status message names it.
    screentest::keys(&window, "z z");
    screentest::expect(messages.contains("\"meanczz\" not found."),
                       "messages: " + messages.join(" | "));
    const QImage miss = screentest::shot(&window, "find_drawer_miss");
    const QRect field(find->mapTo(&window, QPoint(0, 0)), find->size());
    screentest::expect(redPixels(miss, field) > 20,
                       QString("%1 red pixels in the find field").arg(redPixels(miss, field)));
    screentest::expect(redPixels(image, field) == 0, "the find field was red before the miss");
    return screentest::finish();
}
