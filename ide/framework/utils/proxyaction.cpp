#include "framework/utils/proxyaction.h"

#include <QtGui/QKeySequence>

namespace Utils {

ProxyAction::ProxyAction(QObject* parent) : QAction(parent) {
    m_ownChanged =
        connect(this, &QAction::changed, this, &ProxyAction::updateToolTipWithKeySequence);
    updateState();
}

void ProxyAction::setAction(QAction* action) {
    if (m_action == action) return;
    disconnectAction();
    m_action = action;
    connectAction();
    updateState();
    emit currentActionChanged(action);
}

void ProxyAction::initialize(QAction* action) {
    copyFrom(action, true);
}

void ProxyAction::updateState() {
    if (m_action) {
        copyFrom(m_action, false);
    } else {
        if (hasAttribute(Hide)) setVisible(false);
        setEnabled(false);
    }
}

void ProxyAction::disconnectAction() {
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
}

void ProxyAction::connectAction() {
    if (!m_action) return;
    // Queued: a burst of changes is applied once the changing code is done.
    m_connections << connect(m_action.data(), &QAction::changed, this, &ProxyAction::actionChanged,
                             Qt::QueuedConnection)
                  << connect(this, &QAction::triggered, m_action.data(), &QAction::triggered)
                  << connect(this, &QAction::toggled, m_action.data(), &QAction::setChecked);
}

void ProxyAction::actionChanged() {
    if (m_action) copyFrom(m_action, false);
}

void ProxyAction::copyFrom(QAction* action, bool initialize) {
    if (!action) return;
    disconnectAction();
    disconnect(m_ownChanged);
    if (initialize) {
        setSeparator(action->isSeparator());
        setMenuRole(action->menuRole());
    }
    if (initialize || hasAttribute(UpdateIcon)) {
        setIcon(action->icon());
        setIconText(action->iconText());
        setIconVisibleInMenu(action->isIconVisibleInMenu());
    }
    if (initialize || hasAttribute(UpdateText)) {
        setText(action->text());
        m_toolTip = action->toolTip();
        updateToolTipWithKeySequence();
        setStatusTip(action->statusTip());
        setWhatsThis(action->whatsThis());
    }
    setCheckable(action->isCheckable());
    if (!initialize) {
        setChecked(action->isChecked());
        setEnabled(action->isEnabled());
        setVisible(action->isVisible());
    }
    connectAction();
    m_ownChanged =
        connect(this, &QAction::changed, this, &ProxyAction::updateToolTipWithKeySequence);
}

void ProxyAction::setAttribute(Attribute attribute) {
    m_attributes |= attribute;
    updateState();
}

void ProxyAction::removeAttribute(Attribute attribute) {
    m_attributes &= ~Attributes(attribute);
    updateState();
}

void ProxyAction::showShortcutInToolTip(bool show) {
    m_showShortcut = show;
    updateToolTipWithKeySequence();
}

void ProxyAction::updateToolTipWithKeySequence() {
    // Setting the tooltip emits changed, which calls this again.
    if (m_block) return;
    m_block = true;
    if (!m_showShortcut || shortcut().isEmpty())
        setToolTip(m_toolTip);
    else
        setToolTip(stringWithAppendedShortcut(m_toolTip, shortcut()));
    m_block = false;
}

QString ProxyAction::stringWithAppendedShortcut(const QString& text, const QKeySequence& shortcut) {
    QString plain = text;
    plain.replace(QLatin1String("&&"), QLatin1String("&"));
    return QStringLiteral("%1 <span style=\"color: gray; font-size: small\">%2</span>")
        .arg(plain, shortcut.toString(QKeySequence::NativeText));
}

ProxyAction* ProxyAction::withIcon(QAction* source, const QIcon& icon) {
    auto* proxy = new ProxyAction(source);
    proxy->setAction(source);
    proxy->setIcon(icon);
    proxy->setAttribute(UpdateText);
    return proxy;
}

} // namespace Utils
