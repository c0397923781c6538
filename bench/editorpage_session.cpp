// The editor page's times against their goals, in a running IDE window on a
// real X server (bench/editorpage_session): opening a generated 10,000-line
// Orvik file to the repaint that shows its text, and restoring a session of
// 20 files until the active one is shown. Each case runs for at least half
// a second; the median counts.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "common/idehelpers.h"
#include "pages/documentstate.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "shell/mainwindow.h"

namespace {

constexpr double kMinimumSeconds = 0.5;

// The median of the timed part; `reset` runs untimed before each run.
double median(const std::function<void()>& reset, const std::function<void()>& run) {
    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    // The half second includes the untimed resets, and at least five runs are made however slow
    // they are: a case of 1 s per run still gives five times to take the median from.
    while (total.elapsed() < kMinimumSeconds * 1000 || times.size() < 5) {
        reset();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    // With five times this is index 2, the middle one; with an even number such as six it is index
    // 3, the upper of the two middle ones.
    return times[times.size() / 2];
}

// 75 ms against a goal of 150 prints ratio 0.500 and "met"; a time equal to the goal counts as
// missed. The verdict is only printed and leaves the exit status alone.
void report(const char* what, double seconds, double goalMs) {
    const double ms = seconds * 1000;
    std::printf("%-52s %9.3f ms   goal < %g ms   ratio %.3f   %s\n", what, ms, goalMs, ms / goalMs,
                ms < goalMs ? "met" : "MISSED");
    // Flushed so that the result appears before the next case starts, even when the output goes to
    // a pipe.
    std::fflush(stdout);
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray generated(int lines) {
    QByteArray text;
    // p numbers the procedures, so each has a name of its own: 10000 gives f0 to f1249, and 500
    // gives f0 to f62.
    for (int n = 0, p = 0; n < lines; n += 8, ++p) {
        const QByteArray i = QByteArray::number(p);
        text += "// procedure " + i + " of the generated file\nproc (1) = f" + i +
                "(x, y);\n  local s;\n  s = 0;\n  for k(1, rows(x), 1);\n"
                "    s = s + x[k] * y; /* running sum */\n  endfor;\n  retp(s);\nendp;\n";
    }
    return text;
}

void closeAll(EditorWindow* page) {
    // The modified marks are cleared first, so that no view counts as changed when its window is
    // closed.
    for (SourceWindow* w : page->allSourceWindows())
        for (SourceDocument* v : w->views()) v->setModified(false);
    page->closeAllWindows();
    // processEvents alone does not carry out deleteLater here, since no app.exec() loop is
    // running. Sending the deferred deletes explicitly destroys the objects now, not during a
    // later timed run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The active document's text drawn on the screen.
void paintActive(EditorWindow* page) {
    // repaint() paints before it returns, whereas update() would only schedule the painting and
    // leave it out of the measured time. With no active document nothing is painted.
    if (SourceDocument* view = page->activeDocument(false)) view->viewport()->repaint();
}

} // namespace

int main(int argc, char** argv) {
    const QString dir = QDir::tempPath() + "/orvik-bench-editorpage";
    // The folder name is fixed, so what an interrupted run left there, settings included, is
    // removed before the new files are written.
    QDir(dir).removeRecursively();
    for (const char* sub : {"home", "cfg", "config", "files"}) QDir().mkpath(dir + "/" + sub);
    write(dir + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
    write(dir + "/cfg/orvik.cfg",
          QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                         "orvik_lib = off\n")
              .arg(dir)
              .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    qputenv("HOME", QFile::encodeName(dir));
    // QSettings looks up its user folder through these variables, so they must be set before the
    // first settings object is made; otherwise the benchmark could read and write the user's own
    // settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("editorpage");
    QApplication app(argc, argv);

    const QString big = dir + "/files/generated.oss";
    write(big, generated(10000));
    QStringList session;
    for (int i = 0; i < 20; ++i) {
        const QString path = dir + QStringLiteral("/files/session%1.oss").arg(i);
        write(path, generated(500));
        session << path;
    }

    // The maker has to be added before the window is set up: it creates and registers the
    // EditorWindow that findRegisteredObject looks for after initializeIde().
    MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
        EditorWindow::createAndRegister(w);
        modes->addMode(new EditMode(modes));
    });
    MainWindow window(QStringList{"orvik"});
    window.initializeIde();
    auto* page = findRegisteredObject<EditorWindow>();
    window.resize(1200, 750);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !page) return 1;
    // The restore that belongs to startup must be over before timing begins, or its work would mix
    // with the first case.
    if (!QTest::qWaitFor([page] { return page->sessionRestored(); }, 10000)) return 1;

    report("open a 10,000-line file to its first repaint",
           median([page] { closeAll(page); },
                  [page, &big] {
                      page->open(big, true);
                      paintActive(page);
                  }),
           150);

    const auto storeSession = [&session] {
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        const QString prefix = MainWindow::settingsKeyPrefix();
        QVariantList states;
        for (const QString& path : session) states << QVariant::fromValue(DocumentState{path, 40});
        settings->setValue(prefix + "Editor/OpenFileList", states);
        // The active file is session7.oss, neither the first nor the last of the list, so the
        // restore has to select it by name.
        settings->setValue(prefix + "Editor/ActiveFileName", session.at(7));
        settings->sync();
    };
    storeSession();
    report("restore a session of 20 files to the active one",
           median([page] { closeAll(page); },
                  [page] {
                      // The method is called by its name, so it must stay known to Qt's
                      // meta-object system under exactly this name. The direct connection runs it
                      // within the call, which keeps the whole restore inside the timed part.
                      QMetaObject::invokeMethod(page, "readCustomSettings", Qt::DirectConnection);
                      paintActive(page);
                  }),
           1500);
    // The last timed run leaves its files open, so they are closed before the engine stops and
    // their folder is deleted.
    closeAll(page);
    CommandAction::instance()->shutdown();
    QDir(dir).removeRecursively();
    return 0;
}
