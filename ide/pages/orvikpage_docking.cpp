// Undocking a page into a window of its own and docking it back, the
// tool bars of the floating window, and the page's layout in the IDE's
// settings (the group "26/x64/<inner window's object name>").
#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <memory>

#include "common/idehelpers.h"
#include "framework/icore.h"
#include "framework/utils/stylehelper.h"
#include "pages/dockroom.h"
#include "pages/opmainwindow.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "pages/pagebridgeaccess.h"
#include "pages/pagehost.h"

QString OrvikPage::settingsGroup() const {
    return Core::ICore::settingsKeyPrefix() + m_innerWindow->objectName();
}

void OrvikPage::dockBtnToggled(bool undock) {
    if (undock) {
        m_dockButton->setChecked(true);
        if (m_undocked) return;
        PageHost* host = pageHost();
        const Core::Id next = host ? host->nextDockedPageId(currentModeId()) : Core::Id();
        if (!next.isValid() || next == pageId()) {
            showNotification(tr("Cannot un-dock the last page"));
            m_dockButton->setChecked(false);
            return;
        }
        m_undocked = true;
        // The floating window's own menu bar comes from the main window's
        // menu-bar builder; its tool bars are made here.
        host->buildMenuBar(currentModeId(), m_innerWindow);
        setupUndockedToolBars(true);
        m_innerWindow->setParent(nullptr, Qt::Window);
        m_innerWindow->restoreGeometry(m_floatGeometry);
        emit requestNextPage(currentModeId());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_innerWindow->show();
        m_innerWindow->raise();
        if (PageBridgeAccess* bridge = PageBridgeAccess::instance())
            if (QWidget* console = bridge->consoleWidget()) console->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_dockButton->setChecked(false);
    if (centralWidget() == m_innerWindow) return;
    m_undocked = false;
    setupUndockedToolBars(false);
    delete m_innerWindow->menuWidget();
    m_floatGeometry = m_innerWindow->saveGeometry();
    setCentralWidget(m_innerWindow);
    m_innerWindow->setWindowFlags(Qt::Widget);
    m_innerWindow->show();
    m_innerWindow->clearFocus();
    m_innerWindow->setFocus(Qt::OtherFocusReason);
    activatePageMode();
}

void OrvikPage::setupUndockedToolBars(bool undocked) {
    if (!undocked) {
        for (QPointer<QToolBar>* bar : {&m_pageToolBar, &m_runToolBar}) {
            if (!*bar) continue;
            m_innerWindow->removeToolBar(*bar);
            delete bar->data();
            *bar = nullptr;
        }
        return;
    }
    const QVector<int> ids = pageActionIds();
    if (!ids.isEmpty()) {
        if (!m_pageToolBar) {
            m_pageToolBar =
                m_innerWindow->addToolBar(m_innerWindow->windowTitle() + tr(" Tool Bar"));
            m_pageToolBar->setObjectName(QStringLiteral("pageToolbar"));
            m_pageToolBar->setIconSize(
                QSize(StyleHelper::textScaled(16), StyleHelper::textScaled(16)));
        }
        for (int id : ids) m_pageToolBar->addAction(pageAction(id));
    }
    if (!m_runToolBar) {
        m_runToolBar = m_innerWindow->addToolBar(tr("Run Tool Bar"));
        m_runToolBar->setObjectName(QStringLiteral("actionToolbar"));
        m_runToolBar->setIconSize(QSize(StyleHelper::textScaled(16), StyleHelper::textScaled(16)));
    }
    for (int id : {ActionRunMainFile, ActionDebugMainFile, ActionEditMainFile, ActionStopProgram})
        m_runToolBar->addAction(pageAction(id));
}

void OrvikPage::restoreUndockedState() {
    std::unique_ptr<QSettings> settings(Core::ICore::createSettings());
    const QString group = settingsGroup();
    if (settings->value(group + "/page-isdocked", true).toBool()) return;
    m_dockButton->click();
    m_innerWindow->move(settings->value(group + "/page-pos").toPoint());
    m_innerWindow->resize(settings->value(group + "/page-size").toSize());
    DockRoom::restoreState(m_innerWindow, settings->value(group + "/page-state").toByteArray());
    if (settings->value(group + "/WindowState", false).toBool()) m_innerWindow->showMaximized();
}

void OrvikPage::readSettings() {
    if (isDocked()) {
        std::unique_ptr<QSettings> settings(Core::ICore::createSettings());
        const QString group = settingsGroup();
        const QByteArray geometry = settings->value(group + "/PageGeometry").toByteArray();
        if (!geometry.isEmpty()) m_innerWindow->restoreGeometry(geometry);
        m_floatGeometry = settings->value(group + "/FloatGeometry").toByteArray();
        if (m_floatGeometry.isEmpty()) m_floatGeometry = geometry;
        const QByteArray state = settings->value(group + "/PageState").toByteArray();
        if (!state.isEmpty())
            DockRoom::restoreState(m_innerWindow, state);
        else
            m_errorDock->hide();
    }
    m_errorDock->setWantVisible(m_errorDock->isVisible());
    m_errorButton->setChecked(m_errorDock->isVisible());
    m_dockButton->setChecked(m_innerWindow->isWindow());
}

void OrvikPage::saveUndockedState() {
    {
        std::unique_ptr<QSettings> settings(Core::ICore::createSettings());
        const QString group = settingsGroup();
        settings->setValue(group + "/page-size", m_innerWindow->size());
        settings->setValue(group + "/page-pos", m_innerWindow->pos());
        settings->setValue(group + "/page-isdocked", isDocked());
        settings->setValue(group + "/page-state", m_innerWindow->saveState());
        settings->setValue(group + "/WindowState",
                           m_innerWindow->windowState().testFlag(Qt::WindowMaximized));
        settings->sync();
    }
    writeSettings();
}

void OrvikPage::writeSettings() {
    if (PageBridgeAccess* bridge = PageBridgeAccess::instance())
        if (bridge->settingsWereReset()) return;
    if (!m_errorDock->wantVisible()) m_errorDock->hide();
    std::unique_ptr<QSettings> settings(Core::ICore::createSettings());
    const QString group = settingsGroup();
    settings->setValue(group + "/PageState", m_innerWindow->saveState());
    settings->setValue(group + "/PageGeometry", m_innerWindow->saveGeometry());
    settings->setValue(group + "/FloatGeometry", m_floatGeometry);
    settings->sync();
}
