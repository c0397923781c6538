// Core::ICore: the one access point to the main window's context tracking.
// Made by the main window's constructor, which hands over itself as the
// Core::IMainWindow it implements, it forwards the registration of context
// objects and extra contexts to the main window and carries the signals that
// announce context changes. The settings store is the framework's own: it
// serves without a main window too.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

#include "framework/icontext.h"

class QMainWindow;
class QSettings;

namespace Core {

class IMainWindow;

class ICore : public QObject {
    Q_OBJECT

  public:
    // 0 puts the ids ahead of the focus contexts; any other value after them.
    enum ContextPriority { High = 0, Low = 1 };

    ICore(QMainWindow* window, IMainWindow* mainWindow);
    ~ICore() override;

    static ICore* instance();
    static QMainWindow* mainWindow();
    static QWidget* parentForDialogs();
    // The IDE's settings store, a new object the caller deletes, and the
    // prefix of the keys of this version's settings in it.
    static QSettings* createSettings();
    static QString settingsKeyPrefix();
    // Brings the main window to the front; nothing without one.
    static void raiseMainWindow();

    static IContext* currentContextObject();
    static QWidget* currentContextWidget();
    static void addContextObject(IContext* context);
    static void removeContextObject(IContext* context);
    static void updateAdditionalContexts(const Context& remove, const Context& add,
                                         int priority = Low);
    static void addAdditionalContext(const Context& context, int priority = Low);
    static void removeAdditionalContext(const Context& context);
    // Gives a further top-level window its context, a full-screen command and
    // an entry in the window menu.
    static void registerWindow(QWidget* window, const Context& context);

  signals:
    void coreAboutToOpen();
    void coreAboutToClose();
    void contextAboutToChange(const QList<Core::IContext*>& context);
    void contextChanged(const Core::Context& context);
    void objectAdded(QObject* obj);
    void aboutToRemoveObject(QObject* obj);
};

} // namespace Core
