// Core::ActionContainer: a menu or menu bar filled with commands and
// submenus in ordered groups. After changes it checks, once per pass of the
// event loop, whether anything in it is usable, and disables or hides itself
// when nothing is.
#pragma once

#include <QtCore/QObject>

#include "framework/icontext.h"
#include "framework/id.h"

class QAction;
class QMenu;
class QMenuBar;

namespace Core {

class Command;

class ActionContainer : public QObject {
    Q_OBJECT

  public:
    enum OnAllDisabledBehavior { Disable = 0, Hide = 1, Show = 2 };

    virtual void setOnAllDisabledBehavior(OnAllDisabledBehavior behavior) = 0;
    virtual OnAllDisabledBehavior onAllDisabledBehavior() const = 0;
    virtual Id id() const = 0;
    virtual QMenu* menu() const = 0;
    virtual QMenuBar* menuBar() const = 0;
    virtual QAction* insertLocation(Id group) const = 0;
    virtual void appendGroup(Id group) = 0;
    virtual void insertGroup(Id before, Id group) = 0;
    virtual void addAction(Command* action, Id group = Id()) = 0;
    virtual void addMenu(ActionContainer* menu, Id group = Id()) = 0;
    virtual void addMenu(ActionContainer* before, ActionContainer* menu, Id group = Id()) = 0;
    virtual Command* addSeparator(const Context& context, Id group = Id(),
                                  QAction** outSeparator = nullptr) = 0;
    virtual void clear() = 0;

    // A separator in the global context.
    Command* addSeparator(Id group = Id());
};

} // namespace Core
