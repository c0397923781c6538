#include "framework/icore.h"

#include <QtWidgets/QApplication>

#include "framework/windowsupport.h"
#include "shell/mainwindow.h"

namespace Core {

namespace {
ICore* m_instance = nullptr;
MainWindow* m_mainWindow = nullptr;
} // namespace

ICore::ICore(MainWindow* mainWindow) {
    m_instance = this;
    m_mainWindow = mainWindow;
    qRegisterMetaType<Core::Context>("Core::Context");
    qRegisterMetaType<QList<Core::IContext*>>();
}

ICore::~ICore() {
    m_instance = nullptr;
    m_mainWindow = nullptr;
}

ICore* ICore::instance() {
    return m_instance;
}

QMainWindow* ICore::mainWindow() {
    return m_mainWindow;
}

QWidget* ICore::parentForDialogs() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return m_mainWindow;
}

// Windows that go down with the main window may still call in after the
// core is gone; then there is nothing to do.
IContext* ICore::currentContextObject() {
    return m_mainWindow ? m_mainWindow->currentContextObject() : nullptr;
}

QWidget* ICore::currentContextWidget() {
    IContext* context = currentContextObject();
    return context ? context->widget() : nullptr;
}

void ICore::addContextObject(IContext* context) {
    if (m_mainWindow) m_mainWindow->addContextObject(context);
}

void ICore::removeContextObject(IContext* context) {
    if (m_mainWindow) m_mainWindow->removeContextObject(context);
}

void ICore::updateAdditionalContexts(const Context& remove, const Context& add, int priority) {
    if (m_mainWindow) m_mainWindow->updateAdditionalContexts(remove, add, priority);
}

void ICore::addAdditionalContext(const Context& context, int priority) {
    updateAdditionalContexts(Context(), context, priority);
}

void ICore::removeAdditionalContext(const Context& context) {
    updateAdditionalContexts(context, Context(), Low);
}

} // namespace Core

namespace Core {

void ICore::registerWindow(QWidget* window, const Context& context) {
    // A child of the window: it goes when the window goes.
    new Internal::WindowSupport(window, context);
}

} // namespace Core
