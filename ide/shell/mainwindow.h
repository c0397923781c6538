// The IDE's one top-level window. For now an empty window titled with the
// version; the pages, modes, tool bars and the engine bridge come into it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

#include "framework/icontext.h"

class QAction;

namespace Core {
class ActionManager;
class ICore;
} // namespace Core

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The current context: the high extra ids, the contexts of the context
    // objects around the focus widget (innermost first), the low extra ids;
    // each id once, at its first place. The command registry follows it.
    void addContextObject(Core::IContext* context);
    void removeContextObject(Core::IContext* context);
    Core::IContext* currentContextObject() const;
    void updateAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                  int priority);
    Core::Context currentContext() const { return m_currentContext; }

  public slots:
    // Restores the window when minimised, raises it and makes it active.
    void raiseWindow();

    // The window's Exit action (the standard Quit keys and Ctrl+Q).
    QAction* exitAction() const { return m_exitAction; }

  private slots:
    void exitOrvik();

  private:
    void updateFocusWidget(QWidget* old, QWidget* now);
    void updateContextObject(const QList<Core::IContext*>& context);
    void updateContext();

    QStringList m_arguments;
    Core::ICore* m_coreImpl = nullptr;
    Core::ActionManager* m_actionManager = nullptr;
    QMap<QWidget*, Core::IContext*> m_contextWidgets;
    QList<Core::IContext*> m_activeContext;
    Core::Context m_highPrioAdditionalContexts;
    Core::Context m_lowPrioAdditionalContexts;
    Core::Context m_currentContext;
    QMetaObject::Connection m_focusConnection;
    QAction* m_exitAction = nullptr;
};
