#include "shell/mainwindow.h"

#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "framework/actionmanager/actionmanager.h"
#include "framework/icore.h"
#include "shell/version.h"

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments) {
    m_coreImpl = new Core::ICore(this);
    // Commands of the global context are live wherever the focus is.
    m_lowPrioAdditionalContexts.add(Core::Id("Global Context"));
    m_actionManager = new Core::ActionManager(this);
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, &MainWindow::updateFocusWidget);

    setMinimumSize(400, 300);
    setWindowTitle(
        QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR));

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
    // Focus moves while the children go; the window no longer follows it.
    disconnect(m_focusConnection);
    delete m_actionManager;
    m_actionManager = nullptr;
    delete m_coreImpl;
    m_coreImpl = nullptr;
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

void MainWindow::updateFocusWidget(QWidget*, QWidget* now) {
    // Opening a menu must not change what its entries do.
    if (qobject_cast<QMenuBar*>(now) || qobject_cast<QMenu*>(now)) return;
    QList<Core::IContext*> found;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* p = focus; p; p = p->parentWidget()) {
        if (Core::IContext* context = m_contextWidgets.value(p, nullptr)) found.append(context);
    }
    // Focus in another top-level window without contexts keeps the old ones.
    if (found.isEmpty() && focus != focusWidget()) return;
    updateContextObject(found);
}

void MainWindow::updateContextObject(const QList<Core::IContext*>& context) {
    emit m_coreImpl->contextAboutToChange(context);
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
}

void MainWindow::raiseWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::exitOrvik() {
    close();
}
