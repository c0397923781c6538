/*
 * Static functions reach the main window through file-level pointers. The ICore constructor sets
 * them and the destructor clears them, so outside that span the context calls do nothing or return
 * null. The pointers are borrowed: nothing here deletes the window.
 */
#include "framework/icore.h"

#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include "framework/imainwindow.h"
#include "framework/version.h"
#include "framework/windowsupport.h"

namespace Core {

namespace {
ICore* m_instance = nullptr;
QMainWindow* m_window = nullptr;
IMainWindow* m_mainWindow = nullptr;
} // namespace

ICore::ICore(QMainWindow* window, IMainWindow* mainWindow) {
    m_instance = this;
    m_window = window;
    m_mainWindow = mainWindow;
    // Queued connections can carry an argument only if its type is registered; the name given
    // matches the spelling in the contextChanged signal.
    qRegisterMetaType<Core::Context>("Core::Context");
    qRegisterMetaType<QList<Core::IContext*>>();
}

ICore::~ICore() {
    m_instance = nullptr;
    m_window = nullptr;
    m_mainWindow = nullptr;
}

ICore* ICore::instance() {
    return m_instance;
}

QMainWindow* ICore::mainWindow() {
    return m_window;
}

// A modal widget comes first, since it blocks input to the windows a dialog could otherwise be
// attached to. The result is null if there is no main window either.
QWidget* ICore::parentForDialogs() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return m_window;
}

QSettings* ICore::createSettings() {
    return new QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Major version 2 would give "2/x64/"; with the trailing slash a key can be appended directly.
QString ICore::settingsKeyPrefix() {
    return QString::number(orvik::VERSION_MAJOR) + QStringLiteral("/x64/");
}

void ICore::raiseMainWindow() {
    if (m_mainWindow) m_mainWindow->raiseWindow();
}

// Windows that go down with the main window may still call in after the
// core is gone; then there is nothing to do.
IContext* ICore::currentContextObject() {
    return m_mainWindow ? m_mainWindow->currentContextObject() : nullptr;
}

QWidget* ICore::currentContextWidget() {
    IContext* context = currentContextObject();
    // IContext holds its widget in a QPointer, so its widget() returns null once that widget is
    // destroyed.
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
