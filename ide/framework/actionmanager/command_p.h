// The one implementation of Core::Command.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QAction>

#include "framework/actionmanager/command.h"

namespace Utils {
class ProxyAction;
}

namespace Core::Internal {

// Keeps a command's whole state in one object: the simple getters return stored members, and the
// override map holds at most one action per context id.
class Action : public Command {
    Q_OBJECT

  public:
    explicit Action(Id id);

    Id id() const override { return m_id; }
    void setDefaultKeySequence(const QKeySequence& key) override;
    QKeySequence defaultKeySequence() const override { return m_defaultKey; }
    QKeySequence keySequence() const override;
    void setKeySequence(const QKeySequence& key) override;
    void setDescription(const QString& text) override { m_defaultText = text; }
    QString description() const override;
    QAction* action() const override;
    Context context() const override { return m_context; }
    void setAttribute(CommandAttribute attribute) override;
    void removeAttribute(CommandAttribute attribute) override;
    // The flag test turns into a bool: with CA_Hide and CA_UpdateIcon set, m_attributes is 5, so
    // asking for CA_UpdateIcon gives 4, hence true, and asking for CA_UpdateText gives 0, hence
    // false.
    bool hasAttribute(CommandAttribute attribute) const override {
        return m_attributes & attribute;
    }
    bool isActive() const override { return m_active; }
    QString stringWithAppendedShortcut(const QString& str) const override;
    bool isScriptable() const override;
    bool isScriptable(const Context& context) const override;

    void setCurrentContext(const Context& context);
    void addOverrideAction(QAction* action, const Context& context, bool scriptable);
    void removeOverrideAction(QAction* action);
    // Counts map entries, not living actions, so an entry whose action was destroyed still makes
    // this false.
    bool isEmpty() const { return m_contextActionMap.isEmpty(); }
    Utils::ProxyAction* proxyAction() const { return m_action; }

  private:
    void updateActiveState();
    void setActive(bool state);

    Context m_context;
    CommandAttributes m_attributes;
    Id m_id;
    QKeySequence m_defaultKey;
    QString m_defaultText;
    bool m_isKeyInitialized = false;
    Utils::ProxyAction* m_action = nullptr;
    // The QPointer turns null by itself when its action is destroyed, but the entry stays, so a
    // value read from here needs a null check.
    QMap<Id, QPointer<QAction>> m_contextActionMap;
    QMap<QAction*, bool> m_scriptableMap;
    bool m_active = false;
};

} // namespace Core::Internal
