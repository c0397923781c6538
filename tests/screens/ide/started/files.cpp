// Files as a person opens and runs them: "files" types "edit PATH" into
// the console for a program whose name holds a comma and a blank; the Run
// and Edit Main File buttons then name it, Ctrl+E with the caret just after
// "=" opens nothing, and
// Debug Current File (Ctrl+D) echoes its command at the console's prompt,
// the program's output on lines of its own and a new prompt after it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

namespace scenarios {

namespace {

// The tool tip of the page action on the tool bar a person points at.
QString actionTip(MainWindow& window, const QString& start) {
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->isVisible() && button->defaultAction() &&
            button->defaultAction()->toolTip().startsWith(start))
            return button->defaultAction()->toolTip();
    return QString();
}

} // namespace

void files(MainWindow& window) {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
    auto* editor = findRegisteredObject<EditorWindow>();
    auto* page = findRegisteredObject<DebugPage>();
    screentest::expect(editor && page, QStringLiteral("the editor and debugger pages are there"));
    if (!editor || !page) return quit(window);

    const QString path = QDir::home().filePath(QStringLiteral("orvik26/sales, q1.ov"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("x = 3;\nprint x;\nprint 4;\n");
    file.close();
    const QString native = QDir::toNativeSeparators(path);

    // The console's edit command opens it; the buttons name it at once.
    started::typeCommand(window, QStringLiteral("edit \"%1\"").arg(path));
    screentest::expect(started::waitFor([&] { return editor->activeDocumentPath() == native; }),
                       QStringLiteral("\"edit\" opens the file"));
    const QString runTip = actionTip(window, QStringLiteral("Run "));
    screentest::expect(runTip.startsWith(QStringLiteral("Run ") + native),
                       QStringLiteral("the Run button's tip names the file: \"%1\"").arg(runTip));
    screentest::expect(!actionTip(window, QStringLiteral("No active file")).size(),
                       QStringLiteral("no button says \"No active file\""));
    // Debug Current File (Ctrl+D) from the console, where the file was just
    // opened, then three steps to the end.
    OVProgramOutput* console = CommandAction::instance()->console();
    screentest::keys(&window, QStringLiteral("ctrl+d"));
    screentest::expect(started::waitFor([&] { return page->isPaused(); }),
                       QStringLiteral("Ctrl+D pauses at the first statement"));
    // F8 until the debug run ends, then until the console is idle again.
    const auto runToEnd = [&] {
        for (int step = 0; step < 3 && page->mode() != DebugStateNone; ++step) {
            screentest::keys(&window, QStringLiteral("F8"));
            started::waitFor([&] { return page->isPaused() || page->mode() == DebugStateNone; });
            started::settle(300);
        }
        started::waitFor([&] { return page->mode() == DebugStateNone; });
        started::waitFor(
            [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; });
    };
    const auto prompt = [console](int line) {
        return console->promptLines().contains(line) &&
               (console->markersAtLine(line) & (1u << OVProgramOutput::PromptMarker));
    };
    // The echo is the command a person could type again: the name holds a
    // comma, so it stands quoted, as the run list and Ctrl+R write it.
    const QString echoed = QStringLiteral("debug \"%1\"").arg(native);
    started::settle(300);
    screentest::shot(&window, QStringLiteral("files_debug_paused") + started::dpiSuffix());
    {
        int at = -1;
        for (int i = 0; i < console->lines(); ++i)
            if (console->text(i).trimmed() == echoed) at = i;
        screentest::expect(at >= 0 && prompt(at) && !prompt(at + 1),
                           QStringLiteral("paused, the echo holds the prompt and no empty prompt "
                                          "waits below it for the program's output"));
    }
    runToEnd();
    started::settle(500);
    screentest::shot(&window, QStringLiteral("files_debug_echo") + started::dpiSuffix());
    QStringList lines;
    for (int i = 0; i < console->lines(); ++i) lines << console->text(i).trimmed();
    const int echo = lines.lastIndexOf(echoed);
    screentest::expect(
        echo >= 0,
        QStringLiteral("the debug command is echoed: %1").arg(lines.join(QStringLiteral(" | "))));
    screentest::expect(prompt(echo), QStringLiteral("the echo stands at a prompt"));
    screentest::expect(lines.value(echo + 1) == QLatin1String("3.0000000") && !prompt(echo + 1),
                       QStringLiteral("the first output line stands on a line of its own: \"%1\"")
                           .arg(lines.value(echo + 1)));
    screentest::expect(prompt(int(lines.size()) - 1),
                       QStringLiteral("a new prompt follows the run"));

    // The echo typed again at the console debugs the same file.
    started::switchMode(window, 1);
    started::settle(300);
    screentest::click(&window, console->mapTo(&window, console->rect().center()));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("15"), echoed});
    screentest::keys(&window, QStringLiteral("Return"));
    screentest::expect(
        started::waitFor([&] { return page->isPaused(); }),
        QStringLiteral("the echo typed again (%1) pauses at the first statement").arg(echoed));
    runToEnd();
    started::settle(300);
    screentest::shot(&window, QStringLiteral("files_debug_again") + started::dpiSuffix());
    started::switchMode(window, 2);
    started::settle(300);

    // Ctrl+E with the caret just after "=": nothing opens.
    SourceDocument* doc = editor->activeDocument(true);
    if (doc) {
        screentest::click(&window, doc->mapTo(&window, doc->rect().center()));
        started::settle(300);
        // A new last line typed, and the caret moved back to just after "=".
        screentest::keys(&window, QStringLiteral("ctrl+End Return"));
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                           QStringLiteral("y = 1;")});
        screentest::keys(&window, QStringLiteral("Left Left Left"));
        started::settle(300);
        // A box that opens is read and closed.
        QStringList boxes;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        watch.start(50);
        screentest::keys(&window, QStringLiteral("ctrl+e"));
        started::settle(800);
        watch.stop();
        screentest::expect(boxes.isEmpty(), QStringLiteral("Ctrl+E just after \"=\" opens nothing: "
                                                           "\"%1\"")
                                                .arg(boxes.join(QStringLiteral(" | "))));
        // The typed line goes again, so that the file is left as it was.
        for (int i = 0; i < 20 && doc->isModified(); ++i)
            screentest::keys(&window, QStringLiteral("ctrl+z"));
    }

    started::switchMode(window, 2);
    quit(window);
}

} // namespace scenarios
