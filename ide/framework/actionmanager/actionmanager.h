// Core::ActionManager: the command registry. Parts of the IDE register their
// own actions under a command id and a context; on every context change each
// command's proxy action follows the action of the first active context id
// that has one, so one shortcut does what fits the focused part of the IDE.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

#include "framework/actionmanager/actioncontainer.h"
#include "framework/actionmanager/command.h"
#include "framework/icontext.h"

class QAction;

namespace Core {

namespace Internal {
class ActionManagerPrivate;
}

class ActionManager : public QObject {
    Q_OBJECT

  public:
    explicit ActionManager(QObject* parent = nullptr);
    ~ActionManager() override;

    static ActionManager* instance();

    static Command* registerAction(QAction* action, Id id,
                                   const Context& context = Context(Id("Global Context")),
                                   bool scriptable = false);
    static void unregisterAction(QAction* action, Id id);
    static Command* command(Id id);
    static QList<Command*> commands();

    // The container registered under the id, whatever its kind, or a new one.
    static ActionContainer* createMenu(Id id);
    static ActionContainer* createMenuBar(Id id);
    static ActionContainer* actionContainer(Id id);

    static void setContext(const Context& context);
    static void setPresentationModeEnabled(bool enabled);
    static bool isPresentationModeEnabled();
    static QString withNumberAccelerator(const QString& text, int number);

  signals:
    void commandListChanged();
    void commandAdded(Core::Id id);

  private:
    // The registry that was current when this one was made: a second main
    // window (made and closed while the first lives) hands the first its
    // own registry back when it goes.
    ActionManager* m_previous = nullptr;
    Internal::ActionManagerPrivate* m_previousPrivate = nullptr;
};

} // namespace Core
