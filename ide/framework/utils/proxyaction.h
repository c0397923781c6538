// Utils::ProxyAction: the one action a command shows in menus and tool bars.
// It mirrors whichever action is current (which changes with the context),
// passes triggering and checking on to it, and is disabled without one.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QAction>

namespace Utils {

class ProxyAction : public QAction {
    Q_OBJECT

  public:
    enum Attribute { Hide = 1, UpdateText = 2, UpdateIcon = 4 };
    Q_DECLARE_FLAGS(Attributes, Attribute)

    explicit ProxyAction(QObject* parent = nullptr);

    void initialize(QAction* action);
    void setAction(QAction* action);
    QAction* action() const { return m_action; }

    bool hasAttribute(Attribute attribute) const { return m_attributes & attribute; }
    void setAttribute(Attribute attribute);
    void removeAttribute(Attribute attribute);

    bool showsShortcutInToolTip() const { return m_showShortcut; }
    void showShortcutInToolTip(bool show);

    static QString stringWithAppendedShortcut(const QString& text, const QKeySequence& shortcut);
    static ProxyAction* withIcon(QAction* source, const QIcon& icon);

  signals:
    void currentActionChanged(QAction* action);

  private:
    void actionChanged();
    void updateState();
    void updateToolTipWithKeySequence();
    void disconnectAction();
    void connectAction();
    void copyFrom(QAction* action, bool initialize);

    QPointer<QAction> m_action;
    Attributes m_attributes;
    bool m_showShortcut = false;
    QString m_toolTip;
    bool m_block = false;
    // Set while the proxy copies its action, so that the copying is not
    // passed back to the action nor taken for a tooltip change.
    bool m_copying = false;
    QMetaObject::Connection m_actionChanged;
};

} // namespace Utils

Q_DECLARE_OPERATORS_FOR_FLAGS(Utils::ProxyAction::Attributes)
