#include "shell/mainwindow.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QSignalMapper>
#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGesture>
#include <QtWidgets/QGestureRecognizer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "common/idehelpers.h"
#include "engine/bridgeutils.h"
#include "engine/commandaction.h"
#include "engine/commandmode.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/fancytabwidget.h"
#include "framework/icore.h"
#include "framework/manhattanstyle.h"
#include "framework/modemanager.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "framework/version.h"
#include "pages/documentstate.h"
#include "pages/globalstatus.h"
#include "pages/opmainwindow.h"
#include "preferences/graphpreferencesdata.h"
#include "preferences/preferencesdata.h"
#include "qxtbasicfileloggerengine.h"
#include "search/sourcesearchservice.h"
#include "qxtlogger.h"
#include "qsimpleupdater.h"
#include "shell/qtsingleapplication.h"

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments) {
    // The settings hold the editor's open documents as values of this type:
    // reading them before it is known would log a warning for each and
    // lose them.
    registerDocumentState();
    m_modeStack = new Core::Internal::FancyTabWidget(this);
    m_modeStack->hide();
    m_coreImpl = new Core::ICore(this, this);
    // Commands of the global context are live wherever the focus is.
    m_lowPrioAdditionalContexts.add(Core::Id("Global Context"));
    registerObject(this);
    // The folders below the search in files reach it through its interface.
    SourceSearchService::install();
    // The engine bridge's and the find drawer's status texts go to every page.
    setGlobalStatusHandler(
        [this](const QString& text, int timeout) { globalStatusMsg(text, timeout); });

    // The IDE handles no touch gestures; without their recognisers no
    // gesture events reach its widgets.
    for (const Qt::GestureType type : {Qt::TapGesture, Qt::TapAndHoldGesture, Qt::PanGesture,
                                       Qt::PinchGesture, Qt::SwipeGesture})
        QGestureRecognizer::unregisterRecognizer(type);

    const auto mapper = [this](void (MainWindow::*slot)(QWidget*)) {
        auto* m = new QSignalMapper(this);
        connect(m, &QSignalMapper::mappedWidget, this, slot);
        return m;
    };
    m_symbolWindowMenuMapper = mapper(&MainWindow::updateSymbolWindowMenu);
    m_sourceWindowMenuMapper = mapper(&MainWindow::updateSourceWindowMenu);
    m_recentFilesMenuMapper = mapper(&MainWindow::updateRecentFilesMenu);
    m_workDirMenuMapper = mapper(&MainWindow::updateWorkingDirMenu);
    m_runMenuMapper = mapper(&MainWindow::updateActionListMenu);
    m_debugMenuMapper = mapper(&MainWindow::updateActionListMenu);
    m_editMenuMapper = mapper(&MainWindow::updateActionListMenu);
    m_viewMenuMapper = mapper(&MainWindow::updateViewMenu);

    setMinimumSize(400, 300);
    m_appDirPath = QCoreApplication::applicationDirPath();
    m_startDirectory = QDir::currentPath();

    if (auto* app = qobject_cast<SharedTools::QtSingleApplication*>(qApp)) {
        connect(app, &SharedTools::QtSingleApplication::messageReceived, this,
                &MainWindow::remoteArguments);
        connect(app, &SharedTools::QtSingleApplication::fileOpenRequest, this,
                &MainWindow::fileOpenRequest);
    }
    setUpLog();

    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    setWindowTitle(
        QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR));

    m_actionManager = new Core::ActionManager(this);

    m_exitAction = new QAction(tr("E&xit"), this);
    m_exitAction->setStatusTip(tr("Exit ORVIK"));
    // The platform's Quit keys, and Ctrl+Q also where the platform has none
    // (Windows-style key schemes, which the offscreen platform uses).
    QList<QKeySequence> exitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    const QKeySequence ctrlQ(QStringLiteral("Ctrl+Q"));
    if (!exitKeys.contains(ctrlQ)) exitKeys.prepend(ctrlQ);
    m_exitAction->setShortcuts(exitKeys);
    m_exitAction->setMenuRole(QAction::QuitRole);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::exitOrvik);
    // Until the menu bar holds it, the window itself carries the action so
    // that its keys work.
    addAction(m_exitAction);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    createWorkingDirectoryWidgets();

    // Three quarters of the screen that holds the window, else 1280 by 720.
    const QScreen* holder = screen();
    const QRect area = holder ? holder->geometry() : QRect();
    if (area.isValid())
        resize(static_cast<int>(std::lround(area.width() * 0.75)),
               static_cast<int>(std::lround(area.height() * 0.75)));
    else
        resize(1280, 720);
}

MainWindow::~MainWindow() {
    setGlobalStatusHandler(nullptr);
    delete m_modeManager;
    m_modeManager = nullptr;
    delete m_actionManager;
    m_actionManager = nullptr;
    delete m_coreImpl;
    m_coreImpl = nullptr;
}

void MainWindow::setUpLog() {
    qxtLog->disableAllLogLevels();
    if (!m_arguments.contains(QStringLiteral("--debug"))) return;
    qxtLog->enableAllLogLevels();
    qxtLog->addLoggerEngine(
        QStringLiteral("orvik"),
        new QxtBasicFileLoggerEngine(QDir(QDir::tempPath()).filePath(QStringLiteral("orvik.log"))));
    qxtLog->info(QStringLiteral("ORVIK started with"), m_arguments.join(QLatin1Char(' ')));
}

void MainWindow::initializeIde() {
    PreferencesData::instance();
    GraphPreferencesData::instance();

    m_commandAction = CommandAction::instance();
    m_commandAction->initialize();
    // By name: the error record's type is the engine's, whose headers this
    // file does not read.
    connect(m_commandAction, SIGNAL(updateAllErrors(formatted_error*)), this,
            SLOT(updateOrvikPageErrorList(formatted_error*)));
    connect(m_commandAction, &CommandAction::foundExistingRunFile, this,
            &MainWindow::addFileToActionList);
    connect(m_commandAction, SIGNAL(workingDirChanged(QString)), this,
            SLOT(setWorkingDirectory(QString)));
    connect(m_commandAction, SIGNAL(clearAllErrors()), this, SLOT(clearOrvikPageErrorList()));
    // Run and Debug while the engine is idle, Stop while it works; the
    // errors of a finished command show on every page.
    connect(m_commandAction, &CommandAction::modeChanged, this,
            [this](CommandAction::OrvikMode mode) {
                setRunActionsEnabled(mode == CommandAction::ModeIdle);
                if (mode == CommandAction::ModeIdle) flushPageErrors();
            });
    connect(QSimpleUpdater::getInstance(), &QSimpleUpdater::downloadFinished, this,
            &MainWindow::showDownloadCompleted);

    QString baseStyle = QApplication::style()->objectName();
    if (baseStyle == QLatin1String("windows")) baseStyle = QStringLiteral("fusion");
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Core::Id("default")));
    StyleHelper::setBaseColor(QColor(0x66, 0x66, 0x66));
    QApplication::setStyle(new ManhattanStyle(baseStyle));

    m_modeManager = new Core::ModeManager(this, m_modeStack);
    connect(m_modeManager, &Core::ModeManager::currentModeChanged, this,
            &MainWindow::onCurrentModeChanged);

    // The page table holds the pages built on the page base class. The
    // command page serves its mode; the program's page makers
    // (orvikstart.cpp) add the editor, data, graphics and help pages.
    auto* commandPage = new CommandPage(this);
    insertPage(Core::Id("Command"), commandPage);
    m_commandAction->setConsole(commandPage->console());
    m_modeManager->addMode(new CommandMode(m_modeManager));
    for (const PageMaker& make : pageMakers()) make(this, m_modeManager);
    // The window opens in the Command mode, where the banner appears.
    Core::ModeManager::activateMode(Core::Id("Command"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_modeStack);
    m_modeStack->show();
    m_infoBarDisplay.setTarget(layout, 0);
    m_infoBarDisplay.setInfoBar(&m_infoBar);
    setCentralWidget(central);

    createToolBars();
    buildMenuBar(Core::Id("Command"));
    updateToolBars(Core::Id("Command"));
    applyEngineOptions();
    readSettings();

    printBanner();
    queueStartupFile();

    QTimer::singleShot(0, this, &MainWindow::delayedPageRestoreState);
    QTimer::singleShot(500, this, &MainWindow::processRunArgs);
}

void MainWindow::createToolBars() {
    m_pageToolBar = addToolBar(tr("Main Toolbar"));
    m_pageToolBar->setObjectName(QStringLiteral("mainToolbar"));
    m_runToolBar = addToolBar(tr("Run Options"));
    m_runToolBar->setObjectName(QStringLiteral("runToolBar"));
    m_workDirToolBar = addToolBar(tr("Working Directory"));
    m_workDirToolBar->setObjectName(QStringLiteral("workDirToolBar"));

    m_workDirToolBar->setIconSize(QSize(24, 24));
    m_workDirToolBar->clear();
    m_workDirToolBar->addWidget(m_workDirCombo);
    m_workDirToolBar->addWidget(m_workDirButton);
}

void MainWindow::printBanner() {
    QString banner = QStringLiteral("ORVIK ");
    banner += QStringLiteral("%1.%2.%3 (%4, %5) 64-bit\n")
                  .arg(orvik::VERSION_MAJOR)
                  .arg(orvik::VERSION_MINOR)
                  .arg(orvik::VERSION_PATCH)
                  .arg(QString::fromLatin1(orvik::BUILD_DATE))
                  .arg(orvik::BUILD_NUMBER);
    banner += tr("(C) Copyright 1984-%1 Tavmor Systems, Inc. All rights reserved.\n")
                  .arg(QDate::currentDate().year());
    banner += tr("ORVIK is a trademark of Tavmor Systems, Inc.\n");
    banner += QLatin1Char('\n');
    m_commandAction->OrvikProgramOutput(banner);
}

QString MainWindow::runCommandForPath(const QString& nativePath) {
    return runCommandText(nativePath) + QLatin1Char(';');
}

void MainWindow::queueStartupFile() {
    OVProgramOutput* console = m_commandAction->console();
    const QString startup = engineHomeDirectory() + QStringLiteral("startup");
    if (!QFileInfo::exists(startup)) {
        if (console) console->addPromptMarker(-1);
        // Without a start-up file no finished command fills the Library
        // Tool: it shows the libraries of the fresh engine now.
        if (QObject* editor = registeredPage("EditorWindow"))
            QMetaObject::invokeMethod(editor, "populateSourceTree", Q_ARG(bool, true));
        return;
    }
    m_commandAction->setFlags(CommandAction::FlagStartupFile);
    m_commandAction->OrvikProgramOutput(tr("Running startup file\n"));
    if (console) console->addPromptMarker(-1);
    m_commandAction->executeCommand(runCommandForPath(QDir::toNativeSeparators(startup)), true,
                                    false);
}

namespace {
std::vector<MainWindow::PageMaker>& pageMakerList() {
    static std::vector<MainWindow::PageMaker> makers;
    return makers;
}
} // namespace

void MainWindow::addPageMaker(PageMaker maker) {
    if (maker) pageMakerList().push_back(std::move(maker));
}

const std::vector<MainWindow::PageMaker>& MainWindow::pageMakers() {
    return pageMakerList();
}

void MainWindow::insertPage(Core::Id id, OrvikPage* page) {
    m_pages.insert(id, page);
    registerObject(page);
}

Core::Id MainWindow::nextDockedPageId(Core::Id mode) const {
    if (!mode.isValid()) mode = Core::ModeManager::currentMode();
    if (!mode.isValid()) return Core::Id();
    // One round through the modes ends at the given mode; a mode the
    // manager does not know ends the walk at once.
    Core::Id id = mode;
    do {
        id = Core::ModeManager::nextModeId(id);
        if (!id.isValid()) return Core::Id();
        if (OrvikPage* page = pageForId(id))
            if (page->innerWindow()->parentWidget() == page) return id;
    } while (id != mode);
    return Core::Id();
}

// A page that leaves the window hands it over to the next docked page.
void MainWindow::findNextDockedPage(Core::Id startId) {
    const Core::Id next = nextDockedPageId(startId);
    if (next.isValid()) Core::ModeManager::activateMode(next);
}

QSignalMapper* MainWindow::menuUpdateMapper(int pageMenu) const {
    switch (pageMenu) {
    case OrvikPage::MenuSourceWindow:
        return m_sourceWindowMenuMapper;
    case OrvikPage::MenuSymbolWindow:
        return m_symbolWindowMenuMapper;
    case OrvikPage::MenuRecentFiles:
        return m_recentFilesMenuMapper;
    case OrvikPage::MenuRecentWorkingDirectories:
        return m_workDirMenuMapper;
    case OrvikPage::MenuRun:
        return m_runMenuMapper;
    case OrvikPage::MenuDebug:
        return m_debugMenuMapper;
    case OrvikPage::MenuEdit:
        return m_editMenuMapper;
    case OrvikPage::MenuView:
        return m_viewMenuMapper;
    default:
        return nullptr;
    }
}

QString MainWindow::settingsKeyPrefix() {
    return Core::ICore::settingsKeyPrefix();
}

QSettings* MainWindow::createSettings() {
    return Core::ICore::createSettings();
}

void MainWindow::addContextObject(Core::IContext* context) {
    if (!context) return;
    QWidget* widget = context->widget();
    // The first registration for a widget wins.
    if (m_contextWidgets.contains(widget)) return;
    m_contextWidgets.insert(widget, context);
}

void MainWindow::removeContextObject(Core::IContext* context) {
    if (!context) return;
    QWidget* widget = context->widget();
    if (!m_contextWidgets.contains(widget)) return;
    m_contextWidgets.remove(widget);
    if (m_activeContext.removeAll(context) > 0) updateContextObject(m_activeContext);
}

Core::IContext* MainWindow::currentContextObject() const {
    return m_activeContext.isEmpty() ? nullptr : m_activeContext.front();
}

void MainWindow::updateAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                          int priority) {
    for (Core::Id id : remove) {
        if (!id.isValid()) continue;
        int index = m_lowPrioAdditionalContexts.indexOf(id);
        if (index >= 0) m_lowPrioAdditionalContexts.removeAt(index);
        index = m_highPrioAdditionalContexts.indexOf(id);
        if (index >= 0) m_highPrioAdditionalContexts.removeAt(index);
    }
    for (Core::Id id : add) {
        if (!id.isValid()) continue;
        Core::Context& target = priority == Core::ICore::High ? m_highPrioAdditionalContexts
                                                              : m_lowPrioAdditionalContexts;
        if (!target.contains(id)) target.prepend(id);
    }
    updateContext();
}

void MainWindow::updateContextObject(const QList<Core::IContext*>& context) {
    emit m_coreImpl->contextAboutToChange(context);
    emit contextAboutToChange(context);
    m_activeContext = context;
    updateContext();
}

void MainWindow::updateContext() {
    Core::Context contexts = m_highPrioAdditionalContexts;
    for (Core::IContext* context : qAsConst(m_activeContext)) contexts.add(context->context());
    contexts.add(m_lowPrioAdditionalContexts);
    Core::Context unique;
    for (Core::Id id : contexts)
        if (!unique.contains(id)) unique.add(id);
    m_currentContext = unique;
    Core::ActionManager::setContext(unique);
    emit m_coreImpl->contextChanged(unique);
    emit contextChanged(unique);
}

void MainWindow::raiseWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::exitOrvik() {
    close();
}
