// Core::Command: one command of the registry. Its proxy action carries the
// command's shortcut and follows the action registered for the first id of
// the current context that has one.
#pragma once

#include <QtCore/QObject>
#include <QtGui/QKeySequence>

#include "framework/icontext.h"
#include "framework/id.h"

class QAction;
class QToolButton;

namespace Core {

class Command : public QObject {
    Q_OBJECT

  public:
    enum CommandAttribute {
        CA_Hide = 1,
        CA_UpdateText = 2,
        CA_UpdateIcon = 4,
        CA_NonConfigurable = 8
    };
    Q_DECLARE_FLAGS(CommandAttributes, CommandAttribute)

    virtual void setDefaultKeySequence(const QKeySequence& key) = 0;
    virtual QKeySequence defaultKeySequence() const = 0;
    virtual QKeySequence keySequence() const = 0;
    virtual void setDescription(const QString& text) = 0;
    virtual QString description() const = 0;
    virtual Id id() const = 0;
    virtual QAction* action() const = 0;
    virtual Context context() const = 0;
    virtual void setAttribute(CommandAttribute attribute) = 0;
    virtual void removeAttribute(CommandAttribute attribute) = 0;
    virtual bool hasAttribute(CommandAttribute attribute) const = 0;
    virtual bool isActive() const = 0;
    virtual void setKeySequence(const QKeySequence& key) = 0;
    virtual QString stringWithAppendedShortcut(const QString& str) const = 0;
    virtual bool isScriptable() const = 0;
    virtual bool isScriptable(const Context& context) const = 0;

    // The action's tooltip shows the command's key sequence and follows it.
    void augmentActionWithShortcutToolTip(QAction* action) const;
    // A new tool button (the caller owns it) for the action.
    static QToolButton* toolButtonWithAppendedShortcut(QAction* action, Command* cmd);

  signals:
    void keySequenceChanged();
    void activeStateChanged();
};

} // namespace Core

Q_DECLARE_OPERATORS_FOR_FLAGS(Core::Command::CommandAttributes)
