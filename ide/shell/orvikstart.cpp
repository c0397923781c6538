// The start of orvik, the IDE. Prepares Qt's attributes from the environment
// and the command line, makes the single-instance application object, starts
// the crash-dump handler, builds and shows the main window and configures the
// update check. Without a screen Qt would abort the process, so the program
// first asks whether one is there and otherwise says so.
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "canvas/screenprobe.h"
#include "common/screenfit.h"
#include "crashdump.h"
#include "symbolwindow/datamode.h"
#include "symbolwindow/matrixeditor.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "framework/modemanager.h"
#include "framework/version.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "help/helpmode.h"
#include "help/helppage.h"
#include "pages/documentstate.h"
#include "finddrawer/ovfindwindow.h"
#include "search/sourcebrowser.h"
#include "qsimpleupdater.h"
#include "qxtlogger.h"
#include "shell/mainwindow.h"
#include "shell/orvikstart.h"
#include "shell/qtsingleapplication.h"
#include "shell/terminationsignals.h"

namespace {

// An exception that nobody caught: one line in the IDE log, then abort so
// that the crash-dump handler records the state.
[[noreturn]] void terminateHandler() {
    qxtLog->critical(QStringLiteral("ORVIK terminated by an uncaught exception"));
    std::abort();
}

QString moduleVersion() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(orvik::VERSION_MAJOR)
        .arg(orvik::VERSION_MINOR)
        .arg(orvik::VERSION_PATCH)
        .arg(orvik::BUILD_NUMBER);
}

} // namespace

int orvikMain(int argc, char** argv, const OrvikStartHook& started) {
    std::set_terminate(terminateHandler);
    // The settings hold the editor's open documents as values of this type:
    // any settings read before it is known would log a warning for each
    // value and lose it.
    registerDocumentState();

    QByteArray chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    chromiumFlags += " --single-process --disable-web-security";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // A screen's factor is its dots per inch over 96, rounded to the nearest
    // whole factor and down from one and a half: a screen of 96 or 100 dots
    // per inch (whose measured factor is a little above 1) draws at 1, one of
    // 144 at 1 with its larger fonts, and only a screen of 168 and more at 2,
    // so that the windows of the IDE always fit the screen they open on.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR_ROUNDING_POLICY"))
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The OpenGL and scaling switches must be set before the application
    // object exists. They are compared whole and stay in the arguments,
    // which the main window reads again.
    bool develop = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-gles")) QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
        if (arg == QLatin1String("-software"))
            QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
        if (arg == QLatin1String("-desktop"))
            QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
        if (arg == QLatin1String("-no-scaling"))
            QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
        if (arg == QLatin1String("-develop")) develop = true;
    }

    ovgraphics::ScreenProbe probe = ovgraphics::probeScreen(argc, argv);
    if (!probe.available) {
        fprintf(stderr, "orvik: cannot open a window: %s\n", probe.reason.c_str());
        return 1;
    }
    SharedTools::QtSingleApplication app(QStringLiteral("ORVIK"), argc, argv);
    probe.connection.reset();
    // The application object took the user's locale from the environment.
    // Numbers are read and written with a decimal point and no grouping
    // whatever the user's language, in the engine (which also keeps the C
    // numeric locale from its start on) and in the IDE's own widgets, which
    // show them as the engine prints them; the user's locale still decides
    // the text codec, character classes and input methods.
    setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    // From here on a SIGTERM, SIGINT or SIGHUP waits for the event loop; a
    // child of the application, so that its handlers stay until the
    // application's own teardown has removed the socket and lock files.
    auto* ending = new TerminationSignals(&app);
    QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
    QCoreApplication::setApplicationVersion(QString::number(orvik::VERSION_MAJOR));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
    QCoreApplication::setOrganizationDomain(QStringLiteral(ORVIK_ORGANIZATION_DOMAIN));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    ScreenFit::install();

    // Crash dumps go to the user's cache folder, not beside the program.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    BreakpadQt::instance().setDumpPath(
        cache.isEmpty()
            ? std::string("tmp")
            : QFile::encodeName(cache + QStringLiteral("/orvik26/dumps")).toStdString());
    BreakpadQt::instance().setReporter(
        QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath("reporter"))
            .toStdString());

    // The editor (with its debugger page), data, graphics and help pages, with
    // their modes; each mode takes its page from the object registry.
    EditorWindow::setDebugPageMaker([](EditorWindow* editor, QMainWindow* inner) {
        return static_cast<QObject*>(new DebugPage(inner, editor));
    });
    MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
        EditorWindow::createAndRegister(w);
        modes->addMode(new EditMode(modes));
        modes->addMode(new DebugMode(modes));
        w->insertPage(Core::Id("Data"), new MatrixEditor(w));
        modes->addMode(new DataMode(modes));
        w->addGraphicsPage(GfxPage::createAndRegister(w));
        modes->addMode(new GraphicsMode(modes));
        w->insertPage(Core::Id("Help"), new HelpPage(w));
        modes->addMode(new HelpMode(modes));
    });
    OVFindWindow::setFileSearchHider(&SourceBrowser::hideBrowser);
    MainWindow window(QCoreApplication::arguments(), nullptr);
    window.initializeIde();
    const QString feed = QStringLiteral(ORVIK_UPDATE_HOST) +
                         (develop ? QStringLiteral("/develop/updates/linux/orvik/%1/appcast.json")
                                  : QStringLiteral("/updates/linux/orvik/%1/appcast.json"))
                             .arg(orvik::VERSION_MAJOR);
    window.setUpdateUrl(feed);
    window.show();
    if (started) started(window);
    // An end asked by a signal goes the way of the Exit command; a request
    // that comes while that close path runs (a question about a modified
    // document open, asked for the signal or for Exit) is part of the same
    // one. Once the window has closed, every event loop ends, also that of a
    // dialog still open, which would otherwise keep the process after its
    // window. A close asked while one is under way answers true at once
    // with the window still shown: ending the loops then would end the
    // question unanswered and lose the unsaved text.
    auto closing = std::make_shared<bool>(false);
    QObject::connect(ending, &TerminationSignals::requested, &window, [&window, closing] {
        if (*closing) return;
        *closing = true;
        if (window.close() && !window.isVisible()) QCoreApplication::quit();
        *closing = false;
    });
    ending->listen();

    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    updater->setModuleVersion(feed, moduleVersion());
    updater->setUseCustomInstallProcedures(feed, true);
    updater->setNotifyOnUpdate(feed, false);
    return app.exec();
}
