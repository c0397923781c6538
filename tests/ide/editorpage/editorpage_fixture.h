// The editor page inside a main window over the real engine, with a
// scratch folder of its own; settings written before the window exists
// are what the page restores 100 ms after it was made. A stand-in debugger
// built through the page's debugger maker records what the page hands it.
// The window is a parameter: the editor page's own tests use the stand-in
// main window (editorpage_env.h), the shell's tests of the page in its
// menus the real one.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "common/idehelpers.h"
#include "common/notificationwindow.h"
#include "editor/editordebugger.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "../editor/editor_env.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "pages/iorvikpage.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace editorpage_test {

// Runs one main window per environment inside a scratch folder that start() creates and stop()
// removes. start() writes the files and settings first, registers the page makers, builds the
// window, then waits for the session and the engine; the pointers to the page and the recording
// debugger are set only along that path. Tests work through those pointers between start() and
// stop(), and wait for the engine with waitIdle() after a command. Failures in set-up give
// warnings or null pointers, so a test class checks the page itself.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so a caller that must
// tell them apart has to check for existence first.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the editor page asks of a debugger, recorded.
class FakeDebugger : public QObject, public IOrvikPage, public EditorDebugger {
  public:
    explicit FakeDebugger(QObject* parent) : QObject(parent) {}
    Core::Id pageId() const override { return Core::Id("Debug"); }
    QVector<int> pageActionIds() const override { return {57, 22, 60, 22, 61, 62, 63, 22, 64}; }
    bool isDebugging() const override { return false; }
    bool isPaused() const override { return false; }
    void stopDebugging() override {}
    void placeBreakpointMarkers(SourceDocument* document) override { placed << document; }
    void marginBreakpointClicked(SourceDocument* document, int, int line) override {
        clicks << qMakePair(document, line);
    }
    void syncBreakpointsFromDocument(SourceDocument*) override {}
    void renameBreakpointFile(const QString& oldFile, const QString& newFile) override {
        // Both names go into one string, so a single comparison checks the pair: renaming /w/a.src
        // to /w/b.src is recorded as "/w/a.src|/w/b.src".
        renames << oldFile + "|" + newFile;
    }
    void showDebugDocks(bool show) override { docks << show; }
    int breakpointCount() const override { return 0; }
    SourceDocument* currentDocument() const override { return current; }
    // Only the document held as current is dropped. The QPointer would turn null by itself once
    // the document is destroyed; this covers the time before that.
    void forgetDocument(SourceDocument* document) override {
        if (current == document) current = nullptr;
    }

    QList<SourceDocument*> placed;
    QList<QPair<SourceDocument*, int>> clicks;
    QStringList renames;
    QList<bool> docks;
    QPointer<SourceDocument> current;
};

// Answers each modal dialog that opens with the next action.
class DialogDriver : public QObject {
  public:
    using Action = std::function<void(QWidget*)>;
    explicit DialogDriver(Action action) : m_action(std::move(action)) {
        // The timer fires inside the event loop that a dialog's own exec() runs, which is how a
        // test blocked in that call still gets its dialog answered.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A dialog that stays open over several ticks is answered and counted once. As m_last
            // is a QPointer, it turns null when that dialog is destroyed, so a new dialog at the
            // same address is not mistaken for it.
            if (!modal || !modal->isVisible() || modal == m_last) return;
            m_last = modal;
            ++seen;
            m_action(modal);
        });
        m_timer.start(20);
    }
    int seen = 0;

  private:
    Action m_action;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

inline void rejectDialog(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
}

template <class Window> class WindowEnvironment {
  public:
    QString dir;
    std::unique_ptr<Window> window;
    EditorWindow* page = nullptr;
    FakeDebugger* debugger = nullptr;
    // The engine's configuration; %1 is the scratch folder.
    QString config = QStringLiteral(
        "src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\norvik_lib = off\n");

    // `presets` writes settings the page finds when it restores its session.
    void start(const QString& name,
               const std::function<void(QSettings&, const QString&)>& presets = {}) {
        // With the name "host" and process number 4242 the folder name is page.host.4242, which
        // keeps test programs running at the same time apart.
        dir = orvik_qttest::scratchPath(QStringLiteral("page.%1.%2")).arg(name).arg(getpid());
        QDir(dir).removeRecursively();
        const QString home = dir + "/home";
        QDir().mkpath(home);
        QDir().mkpath(dir + "/cfg");
        QDir().mkpath(dir + "/work");
        writeFile(home + "/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(home + "/liborvik.so").constData(), 0755);
        // arg() replaces every %1 in the text, so one call fills all the path lines. A test that
        // needs other settings must change `config` before it calls start().
        writeFile(dir + "/cfg/orvik.cfg", config.arg(dir).toUtf8());
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(home));
        qputenv("TMPDIR", QFile::encodeName(dir));
        // Qt then builds file dialogs and the like from its own widgets, which a test can find and
        // drive.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QDir::setCurrent(dir + "/work");
        if (presets) {
            // Cleared first, so the page finds only what `presets` wrote, and synced before the
            // window exists. Without `presets` the stored settings are left untouched.
            std::unique_ptr<QSettings> settings(Window::createSettings());
            settings->clear();
            presets(*settings, Window::settingsKeyPrefix());
            settings->sync();
        }
        // Static, so the makers are registered once per process for each Window type, however many
        // environments are started.
        static bool makersAdded = false;
        if (!makersAdded) {
            makersAdded = true;
            // The inner window becomes the debugger's QObject parent and deletes it; the
            // environment only keeps a plain pointer.
            EditorWindow::setDebugPageMaker([](EditorWindow*, QMainWindow* inner) {
                return static_cast<QObject*>(new FakeDebugger(inner));
            });
            Window::addPageMaker([](Window* w, Core::ModeManager* modes) {
                EditorWindow::createAndRegister(w);
                modes->addMode(new EditMode(modes));
            });
        }
        window = std::make_unique<Window>(QStringList{"orvik"});
        window->initializeIde();
        page = findRegisteredObject<EditorWindow>();
        debugger = page ? dynamic_cast<FakeDebugger*>(page->debuggerPage()) : nullptr;
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        // A missing page makes this condition false at each try, so start() then spends the full
        // ten seconds here before it warns.
        if (!QTest::qWaitFor([this] { return page && page->sessionRestored(); }, 10000))
            qWarning("the session was not restored");
        waitIdle();
    }

    void stop() {
        waitIdle();
        // Documents still marked as modified could hold up the closing with a question, so the
        // marks are cleared before the window goes.
        if (page) {
            for (SourceWindow* w : page->allSourceWindows())
                for (SourceDocument* v : w->views()) v->setModified(false);
        }
        CommandAction::instance()->shutdown();
        window.reset();
        QDir(dir).removeRecursively();
    }

    // Keeps events running while it waits and returns false after 20 seconds; it says nothing
    // about whether the command succeeded.
    static bool waitIdle() {
        return QTest::qWaitFor(
            [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; }, 20000);
    }

    // Closes every tab without asking.
    void closeAll() {
        for (SourceWindow* w : page->allSourceWindows())
            for (SourceDocument* v : w->views()) v->setModified(false);
        page->closeAllWindows();
        // Objects released with deleteLater() normally live until control returns to the event
        // loop. Delivering those events here means the next check no longer meets them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An existing file is overwritten. A subfolder in `name` must already exist, because
    // writeFile() skips a file it cannot open and the path is returned all the same.
    QString file(const QString& name, const QByteArray& text) const {
        const QString path = dir + "/work/" + name;
        writeFile(path, text);
        return path;
    }

    QString consoleText() const { return CommandAction::instance()->console()->text(); }

    int tabCount() const {
        int n = 0;
        for (OVTabWidget* g : page->tabGroups()) n += g->count();
        return n;
    }

    // The texts of the transient notices on screen.
    static QStringList notices() {
        QStringList texts;
        // The list of top-level widgets includes hidden ones, hence the visibility check.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<NotificationWindow*>(w))
                if (notice->isVisible()) texts << notice->message();
        return texts;
    }
};

} // namespace editorpage_test
