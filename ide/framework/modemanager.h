// The modes of the main window in priority order, one tab each in the mode
// selector, each with a command "ORVIK.Mode.<id>" and a Ctrl+digit shortcut
// by position; the current mode's context joins the current context.
#pragma once

#include <QtCore/QObject>

#include "framework/id.h"

class QAction;
class QMouseEvent;
class MainWindow;

namespace Core {

class IMode;

namespace Internal {
class FancyTabWidget;
class FancyActionBar;
} // namespace Internal

class ModeManager : public QObject {
    Q_OBJECT

  public:
    ModeManager(MainWindow* mainWindow, Internal::FancyTabWidget* modeStack);
    ~ModeManager() override;

    static ModeManager* instance();

    static IMode* currentModeObject();
    static Id currentMode();
    static IMode* modeForId(Id id);
    static int indexOfMode(Id id);

    static void addAction(QAction* action, int priority);
    static void addSelectorAction(QAction* action);
    static void activateMode(Id id);
    static void activateModeSilently(Id id);
    static void removeMode(QObject* obj);
    static void focusCurrentMode();
    static bool isModeSelectorVisible();
    static Id nextModeId(Id id = Id());
    static Id previousModeId(Id id = Id());

    static Internal::FancyActionBar* actionBar();

  signals:
    void currentModeAboutToChange(Core::Id mode);
    void currentModeChanged(Core::Id mode, Core::Id oldMode = Core::Id());

  public slots:
    void addMode(QObject* obj);
    void setModeSelectorVisible(bool visible);

  private:
    void currentTabAboutToChange(int index);
    void currentTabChanged(int index);
    void updateModeToolTip();
    void modeEnabledStateChanged();
    void showModeMenu(int index, QMouseEvent* event);
};

} // namespace Core
