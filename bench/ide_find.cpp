// The find drawer's and editor's latencies against their goals, on a real
// X server (bench/ide_find): a keystroke of search as you type in a 2 MiB
// source of about 50,000 lines, painting included; Replace All of 10^5
// matches as one undo step; the parse request of a keystroke; appending
// 10^4 error entries in one flush, drawn. Each case runs for at least half a
// second.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <cstdio>
#include <cstdlib>

#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "finddrawer/ovfindwindow.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/errorview.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

namespace {

constexpr double kMinimumSeconds = 0.5;

void report(const char* what, double seconds, const char* unit, double scale, double goal) {
    std::printf("%-44s %10.3f %s   goal < %g %s   time/goal %.3f   %s\n", what, seconds * scale,
                unit, goal, unit, seconds * scale / goal,
                seconds * scale < goal ? "met" : "MISSED");
    std::fflush(stdout);
}

QString source(int lines, const QString& word, int every) {
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << (i % every == every - 1
                     ? QString("y%1 = %2(x, %1); // a line of about 42 b").arg(i).arg(word)
                     : QString("y%1 = sumc(x[., 1]) + %1; // plain line").arg(i));
    return text.join('\n');
}

} // namespace

int main(int argc, char** argv) {
    const QString home = QDir::tempPath() + "/orvik-bench-ide-find";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("ide-find");
    QApplication app(argc, argv);
    // The number of Replace All matches (the goal is set for 10^5).
    const int matches = argc > 1 ? std::atoi(argv[1]) : 100000;
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    CommandAction::instance()->startingUp = false;

    // Search as you type: 2 MiB, 50,000 lines, a match every 97 lines.
    {
        auto* editor = new AbstractQsciScintilla;
        editor->setLexer(new QsciLexerORVIK(editor));
        // The editor page's documents are drawn in the editor font with the
        // preferences' colours.
        editor->setEditorFont(PreferencesData::defaultEditorFont(10));
        editor->applyPreferences();
        editor->setParseSizeLimit(0);
        editor->setText(source(50000, "olsmt", 97));
        OVFindWindow window(editor, false);
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return 1;
        editor->setCursorPosition(25000, 0);
        window.showFind();
        auto* find = window.findChild<QLineEdit*>("findField");
        std::printf("source: %d bytes, %d lines\n", editor->length(), editor->lines());
        // The user types into a view already drawn at the caret: styling the
        // text up to it belongs to opening the file and moving there.
        editor->viewport()->repaint();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        long keys = 0;
        // Type the word and take it back, each key painted before the next.
        const char* word = "olsmt";
        while (clock.elapsed() < kMinimumSeconds * 1000) {
            for (const char* c = word; *c; ++c, ++keys) {
                QTest::keyClick(find, *c);
                editor->viewport()->repaint();
                QApplication::processEvents();
            }
            for (const char* c = word; *c; ++c, ++keys) {
                QTest::keyClick(find, Qt::Key_Backspace);
                editor->viewport()->repaint();
                QApplication::processEvents();
            }
        }
        report("search-as-you-type keystroke, painted", clock.nsecsElapsed() * 1e-9 / keys, "ms",
               1e3, 10);
    }

    // Replace All of 10^5 matches, one undo step.
    {
        double total = 0;
        int runs = 0;
        bool restored = true;
        while (total < kMinimumSeconds) {
            auto* editor = new AbstractQsciScintilla;
            const QString text = source(matches, "wxq", 1);
            editor->setText(text);
            OVFindWindow window(editor, false);
            window.resize(1000, 700);
            window.show();
            if (!QTest::qWaitForWindowExposed(&window)) return 1;
            window.showFind();
            window.findChild<QLineEdit*>("findField")->setText("wxq");
            window.findChild<QLineEdit*>("replaceField")->setText("wxqz");
            QElapsedTimer clock;
            clock.start();
            window.replaceAllAction();
            total += clock.nsecsElapsed() * 1e-9;
            ++runs;
            editor->undo();
            restored = restored && editor->text() == text;
        }
        report("Replace All of 10^5 matches", total / runs, "s", 1, 1);
        if (!restored) std::printf("Replace All: one undo did not restore the text\n");
    }

    // The parse request of one keystroke.
    {
        AbstractQsciScintilla editor;
        editor.setLexer(new QsciLexerORVIK(&editor));
        editor.setText(source(1000, "f", 10));
        QElapsedTimer clock;
        clock.start();
        long calls = 0;
        while (clock.elapsed() < kMinimumSeconds * 1000) {
            for (int i = 0; i < 10000; ++i, ++calls) editor.updateParser(true);
        }
        report("updateParser per keystroke", clock.nsecsElapsed() * 1e-9 / calls, "us", 1e6, 20);
    }

    // 10^4 error entries appended in one flush, to the view drawn again.
    {
        QStringList entries;
        for (int i = 0; i < 10000; ++i)
            entries << QString("<table><tr><td><b>G0025</b></td><td>Undefined symbol: "
                               "<code>v%1</code> <a href=\"file:///work/p.src#%1\">p.src, line "
                               "%1</a></td></tr></table>")
                           .arg(i);
        double total = 0;
        int runs = 0;
        while (total < kMinimumSeconds) {
            ErrorView view;
            view.resize(600, 200);
            view.appendErrorHtml(QStringLiteral("<b>first</b>"));
            view.show();
            if (!QTest::qWaitForWindowExposed(&view)) return 1;
            QApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            view.appendErrorEntries(entries);
            // The list laid out anew and the visible entries drawn.
            QApplication::processEvents();
            view.viewport()->repaint();
            total += clock.nsecsElapsed() * 1e-9;
            ++runs;
        }
        report("10^4 error entries in one flush, drawn", total / runs, "ms", 1e3, 200);
    }
    return 0;
}
