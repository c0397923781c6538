// The graphics page's test set-up: the stand-in main window (standin/) over a real engine in
// a scratch folder, the page made and registered as the main window will,
// its Graphics mode added; graph records built by hand; and a driver that
// answers the modal dialogs and boxes a call opens.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QOpenGLContext>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/gfxwindow2d.h"
#include "container/graphicscontainer.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "errors.h"
#include "uidebug/ide_session.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "standin/standinwindow.h"

namespace gfxtest {

// Whether a surface graph is drawn by the toolkit's OpenGL surface here, as
// the graphics container decides: a context can be made, and a desktop one
// is at least 2.1 (the toolkit ends the program below that). Elsewhere
// (offscreen, an old software display) the canvas paints the surface.
inline bool surfacesUseOpenGL() {
    QOpenGLContext context;
    if (!context.create()) return false;
    return context.isOpenGLES() || context.format().version() >= qMakePair(2, 1);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A graph record and the arrays its curves point to.
class Record {
  public:
    explicit Record(int type, int curves = 1) : m_curves(std::max(curves, 1)) {
        graph.curveCount = curves;
        graph.curves = m_curves.data();
        std::strcpy(graph.title.text, "record");
        // The whole canvas, as a program's graph has it without a layout.
        graph.layoutWidth = 1;
        graph.layoutHeight = 1;
        for (qwtCurve& c : m_curves) {
            c.graphType = type;
            std::strcpy(c.lineColor, "#ff0000");
            c.lineThick = 3;
            c.lineStyle = 1;
            c.lineSymbol = -1;
            c.xData = x.data();
            c.yData = y.data();
            c.xLength = x.size();
            c.yLength = y.size();
            // Surfaces and contours: z over the x by y grid.
            if (type == 3 || type == 7 || type == 25) {
                c.zData = z.data();
                c.zLength = z.size();
            }
        }
    }
    qwtGraph graph{};

  private:
    std::vector<qwtCurve> m_curves;
    std::vector<double> x{1, 2, 3, 4};
    std::vector<double> y{1, 4, 9, 16};
    std::vector<double> z{1, 2, 3, 4, 2, 4, 6, 8, 3, 6, 9, 12, 4, 8, 12, 16};
};

// Rectangles at data points of the last graph window.
class Shapes {
  public:
    explicit Shapes(int count) : starts(count, plotPoint{1.5, 2}), ends(count, plotPoint{3, 8}) {
        annotation.kind = 0;
        annotation.count = count;
        annotation.opacity = 100;
        annotation.lineStyle = -1;
        annotation.lineWidth = -1;
        annotation.startPoints = starts.data();
        annotation.endPoints = ends.data();
    }
    plotAnnotation annotation{};

  private:
    std::vector<plotPoint> starts, ends;
};

// Answers the modal widgets that open while a call runs, one action each,
// in order; what a box said is kept.
class ModalDriver : public QObject {
  public:
    using Action = std::function<void(QWidget*)>;
    explicit ModalDriver(std::initializer_list<Action> actions) : m_actions(actions) {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(20);
    }
    QStringList boxTexts;
    bool done() const { return m_actions.empty(); }
    // What is done to every modal widget once the listed actions are used.
    void always(Action action) { m_always = std::move(action); }

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (modal == m_last) {
            // An action that a widget still opening missed is done again.
            if (++m_stale % 50 == 0 && m_lastAction) m_lastAction(modal);
            return;
        }
        if (m_actions.empty() && !m_always) return;
        m_last = modal;
        m_stale = 0;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxTexts << box->windowTitle() + "|" + box->text();
        m_lastAction = m_always;
        if (!m_actions.empty()) {
            m_lastAction = m_actions.front();
            m_actions.pop_front();
        }
        m_lastAction(modal);
    }
    std::deque<Action> m_actions;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    Action m_always;
    Action m_lastAction;
    int m_stale = 0;
};

// Chooses a file in a file dialog, with a filter when one is given: the
// name typed into its name box, as a user does.
inline ModalDriver::Action chooseFile(const QString& path, const QString& filter = QString()) {
    return [path, filter](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return;
        if (!filter.isEmpty()) dialog->selectNameFilter(filter);
        dialog->setDirectory(QFileInfo(path).absolutePath());
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

inline ModalDriver::Action chooseFiles(const QStringList& paths) {
    return [paths](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return;
        QStringList quoted;
        for (const QString& p : paths) quoted << "\"" + QFileInfo(p).fileName() + "\"";
        dialog->setDirectory(QFileInfo(paths.first()).absolutePath());
        // The names go into the name field, as a person types them:
        // selectFile looks a text up in the folder's model, which fills
        // itself on a thread of its own and may not hold the files yet.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(quoted.join(' '));
        else
            dialog->selectFile(quoted.join(' '));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

inline ModalDriver::Action cancel() {
    return [](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    };
}

// Closes a message box with its Yes, else its default (or first) button.
inline ModalDriver::Action acceptBox() {
    return [](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        QAbstractButton* b = box->button(QMessageBox::Yes);
        if (!b) b = box->defaultButton();
        if (!b && !box->buttons().isEmpty()) b = box->buttons().first();
        // Queued: what the click opens must not run inside this poll.
        if (b) QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    };
}

// The main window over the engine and the page in it.
class Environment {
  public:
    QString dir;
    std::unique_ptr<MainWindow> window;
    GfxPage* page = nullptr;
    QStringList errors;

    void start(const QString& name) {
        dir = orvik_qttest::scratchPath(QStringLiteral("%1.%2")).arg(name).arg(getpid());
        QDir(dir).removeRecursively();
        const QString home = dir + "/home";
        QDir().mkpath(home);
        QDir().mkpath(dir + "/cfg");
        QDir().mkpath(dir + "/work");
        writeFile(home + "/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(home + "/liborvik.so").constData(), 0755);
        // The graph commands are procedures of the standard library, which
        // the build places beside the programs.
        writeFile(dir + "/cfg/orvik.cfg",
                  QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                                 "lib_path = %2\nautoload = on\n")
                      .arg(dir, QCoreApplication::applicationDirPath() + "/lib")
                      .toUtf8());
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(home));
        qputenv("TMPDIR", QFile::encodeName(dir));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("orvik"));
        QDir::setCurrent(dir + "/work");

        window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        // The library's procedures load on first use, as the preferences of
        // a user's IDE have it.
        IdeEngineOptions options{};
        options.orvik_lib = 1;
        options.autoload = 1;
        options.line_numbers = 1;
        ide_session_apply_options(CommandAction::instance()->ideSession(), &options);
        page = GfxPage::createAndRegister(window.get());
        QObject::connect(CommandAction::instance(), &CommandAction::updateAllErrors,
                         [this](formatted_error* record) {
                             errors << QStringLiteral("%1: %2 %3")
                                           .arg(record->number)
                                           .arg(QString::fromUtf8(record->text),
                                                QString::fromUtf8(record->name));
                         });
        Core::ModeManager::instance()->addMode(new GraphicsMode(Core::ModeManager::instance()));
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        waitIdle();
    }

    void stop() {
        waitIdle();
        CommandAction::instance()->shutdown();
        window.reset();
    }

    static bool waitIdle() {
        return QTest::qWaitFor(
            [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; }, 20000);
    }

    // Runs a command on the engine and waits until it has ended; false when
    // it did not end in time or posted an error.
    bool run(const QString& command) {
        CommandAction* bridge = CommandAction::instance();
        bridge->clearRunFlags();
        errors.clear();
        bridge->executeCommand(command, false, true);
        return waitIdle() && !bridge->testFlags(CommandAction::FlagErrorPosted);
    }

    QString consoleText() const { return CommandAction::instance()->console()->text(); }
    // What a failed run leaves to read: the console and the error texts.
    QString report() const { return consoleText() + "\n" + errors.join('\n'); }

    GraphicsContainer* container(int group, int index) const {
        return qobject_cast<GraphicsContainer*>(page->tabGroups().at(group)->widget(index));
    }
    int tabCount() const {
        int n = 0;
        for (OVTabWidget* g : page->tabGroups()) n += g->count();
        return n;
    }
    void closeAll() {
        page->closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace gfxtest
