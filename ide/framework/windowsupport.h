// Support for further top-level windows: a context object so that commands
// follow the focus into them, a full-screen command, and an entry in the
// window menu that raises the window.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

#include "framework/icontext.h"

class QAction;

namespace Core::Internal {

class WindowSupport : public QObject {
    Q_OBJECT

  public:
    WindowSupport(QWidget* window, const Context& context);
    ~WindowSupport() override;

    void toggleFullScreen();
    void updateFullScreenAction();
    QAction* fullScreenAction() const { return m_toggleFullScreenAction; }

  protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

  private:
    QWidget* m_window;
    IContext* m_contextObject;
    QAction* m_toggleFullScreenAction;
    bool m_shutdown = false;
};

// The window menu's entries: one action and one command id per position.
class WindowList {
  public:
    static void addWindow(QWidget* window);
    static void removeWindow(QWidget* window);
    static void updateTitle(QWidget* window);
    static void setActiveWindow(QWidget* window);
    static void setWindowVisible(QWidget* window, bool visible);
    static void activateWindow(QAction* action);

    static const QList<QAction*>& windowActions() { return m_windowActions; }
    static const QList<Id>& windowActionIds() { return m_windowActionIds; }

  private:
    static QList<QWidget*> m_windows;
    static QList<QAction*> m_windowActions;
    static QList<Id> m_windowActionIds;
};

} // namespace Core::Internal
