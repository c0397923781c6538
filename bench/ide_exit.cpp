// The IDE's exit after a session with every page and twenty open documents:
// from the close of the main window to the end of the process (goal under
// 300 ms). The program runs itself as the session: the child builds the IDE
// as the orvik program does (offscreen, scratch home), opens twenty source
// files, lets the event loop settle, prints the time and closes its window;
// the parent takes the time the child's process ended. Median of 5 sessions.
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/idehelpers.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "finddrawer/ovfindwindow.h"
#include "framework/modemanager.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "help/helpmode.h"
#include "help/helppage.h"
#include "search/sourcebrowser.h"
#include "shell/mainwindow.h"

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int session(int argc, char** argv, const char* dir) {
    QApplication app(argc, argv);
    EditorWindow::setDebugPageMaker([](EditorWindow* editor, QMainWindow* inner) {
        return static_cast<QObject*>(new DebugPage(inner, editor));
    });
    MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
        EditorWindow::createAndRegister(w);
        modes->addMode(new EditMode(modes));
        modes->addMode(new DebugMode(modes));
        w->addGraphicsPage(GfxPage::createAndRegister(w));
        modes->addMode(new GraphicsMode(modes));
        w->insertPage(Core::Id("Help"), new HelpPage(w));
        modes->addMode(new HelpMode(modes));
    });
    OVFindWindow::setFileSearchHider(&SourceBrowser::hideBrowser);
    MainWindow window({QStringLiteral("orvik")}, nullptr);
    window.initializeIde();
    window.show();
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        const QString path = QStringLiteral("%1/file%2.ov").arg(QLatin1String(dir)).arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        for (int line = 0; line < 200; ++line)
            f.write(QStringLiteral("x%1 = %2 + sqrt(%2);\n").arg(line).arg(i).toUtf8());
        files << path;
    }
    QTimer::singleShot(0, &window, [&] {
        auto* editor = findRegisteredObject<EditorWindow>();
        if (!editor || !editor->open(files, false)) {
            std::fprintf(stderr, "ide_exit: the documents did not open\n");
            app.exit(3);
            return;
        }
        // The session settles, then the window closes as a user closes it.
        QTimer::singleShot(1500, &window, [&] {
            std::printf("%.6f\n", now());
            std::fflush(stdout);
            window.close();
        });
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--session") return session(1, argv, argv[2]);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QTemporaryDir home;
        const std::string dir = home.path().toStdString();
        int out[2];
        if (pipe(out) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            close(out[0]);
            setenv("HOME", dir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(argv[0], argv[0], "--session", dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        int status = 0;
        waitpid(child, &status, 0);
        const double end = now();
        close(out[0]);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
            std::fprintf(stderr, "ide_exit: the session ended with status %d\n", status);
            return 1;
        }
        times.push_back((end - std::atof(text.c_str())) * 1e3);
    }
    std::sort(times.begin(), times.end());
    // The line bench/run reads: the key, the time and its ratio to the goal.
    std::printf("ide_exit   time %9.4f s   orvik/goal %.3f (exit after twenty documents, median "
                "of 5, over 300 ms)\n",
                times[2] / 1e3, times[2] / 300);
    return 0;
}
