// The IDE's main window with the editor page and its debugger, as the IDE
// runs them, in a scratch home, for bench/editor_peers, which opens files
// through the window's File Open dialog. One key of the benchmark's own,
// Shift+F12, opens the stepping program and starts debugging it (the
// editor page's Debug command; its key, Ctrl+D, is the editor component's
// while an editor has the focus), which pauses at its first statement; F8
// then steps as in the IDE. The window's title is the name the benchmark
// looks for.
//
//   bench_editor_peers_host WORK-FOLDER
#include <QtCore/QDir>
#include <QtCore/QTextCodec>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QShortcut>

#include <cstdio>

#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "ide_engine.h"
#include "preferences/preferencesdata.h"
#include "shell/mainwindow.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_editor_peers_host WORK-FOLDER\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    prepareScratchEngine(work + "/orvik");
    const QString home = work + "/orvik/settings";
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("editor-peers");
    QApplication app(argc, argv);
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    PreferencesData::instance().setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));
    CommandAction::instance();

    EditorWindow::setDebugPageMaker([](EditorWindow* page, QMainWindow* inner) {
        return static_cast<QObject*>(new DebugPage(inner, page));
    });
    MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
        EditorWindow::createAndRegister(w);
        modes->addMode(new EditMode(modes));
        modes->addMode(new DebugMode(modes));
    });
    MainWindow window(QStringList{"orvik"});
    window.initializeIde();
    auto* editor = findRegisteredObject<EditorWindow>();
    if (!editor) return 1;
    window.setWindowTitle(QStringLiteral("orvik-editor-bench"));
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    if (!QTest::qWaitFor([editor] { return editor->sessionRestored(); }, 20000)) return 1;

    auto* debug = new QShortcut(QKeySequence(QStringLiteral("Shift+F12")), &window);
    debug->setContext(Qt::ApplicationShortcut);
    QObject::connect(debug, &QShortcut::activated, [&] {
        editor->open(work + QStringLiteral("/files/step.oss"), true);
        editor->debugActiveFile();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = app.exec();
    CommandAction::instance()->shutdown();
    return status;
}
