// orvik started through its own start, with one scenario of the screen
// tests: "layout-arrange FILE" and "layout-check FILE" (the dock layout
// kept over a restart), "dialogs" (every dialog and pane fits the default
// window), "notices" (two notices at once), "tour first" / "tour again"
// (the newcomer's tour and the restart after it), "graphics legend" /
// "graphics tooltip" (graphs on the Graphics page), "docks first" / "docks
// again" and "marks first" / "marks again" (the bookmarks of a new document
// over Save As and a restart). The scenario runs once
// the main window shows and quits the IDE as a person does; the program
// ends with 1 when a check failed.
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <cstring>

#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "shell/orvikstart.h"
#include "started.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s SCENARIO [ARGUMENT]\n", argv[0]);
        return 2;
    }
    const QString scenario = QString::fromLocal8Bit(argv[1]);
    const QString argument = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    started::installMessageLog();
    // The IDE sees only its own name on its command line.
    int ideArgc = 1;
    char* ideArgv[] = {argv[0], nullptr};
    bool known = true;
    const int status = orvikMain(ideArgc, ideArgv, [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            // Keys go to the window once the X server shows it (on a busy
            // machine a while after show()).
            screentest::expect(QTest::qWaitForWindowExposed(&window, 30000),
                               QStringLiteral("the main window shows"));
            known = scenarios::run(scenario, argument, window);
        });
    });
    if (!known) {
        fprintf(stderr, "unknown scenario %s\n", argv[1]);
        return 2;
    }
    screentest::expect(status == 0, QStringLiteral("orvik ended with status %1").arg(status));
    return screentest::finish();
}
