// The registry's data: the commands by id and the active context.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>

#include "framework/icontext.h"

namespace Core::Internal {

class Action;
class ActionContainerPrivate;

class ActionManagerPrivate : public QObject {
    Q_OBJECT

  public:
    ~ActionManagerPrivate() override;

    Action* overridableAction(Id id);
    void setContext(const Context& context);
    bool hasContext(const Context& context) const;
    void containerDestroyed();
    void actionTriggered();
    void showShortcutPopup(const QString& shortcut);

    // Owned. An entry goes when its last override action is unregistered.
    QHash<Id, Action*> m_idCmdMap;
    // Owned as well, but a container may be deleted elsewhere; containerDestroyed then removes its
    // entry.
    QHash<Id, ActionContainerPrivate*> m_idContainerMap;
    // Kept to give new commands their starting context.
    Context m_context;
    bool m_presentationModeEnabled = false;
};

} // namespace Core::Internal
