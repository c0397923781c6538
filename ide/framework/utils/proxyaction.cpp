/*
 * Mirrors a current action onto this one and forwards its use back. State flows in through
 * copyFrom, on setAction, on an attribute change and after the current action reports a change;
 * triggering and toggling flow out through connections made in the constructor. m_copying keeps
 * the two directions from feeding each other, and m_block stops the tooltip update from calling
 * itself.
 */
#include "framework/utils/proxyaction.h"

#include <QtGui/QKeySequence>

namespace Utils {

ProxyAction::ProxyAction(QObject* parent) : QAction(parent) {
    // The forwarders are made once and look up the current action when they
    // fire: a context change then only moves the one changed connection,
    // which matters with a thousand commands on every focus change.
    connect(this, &QAction::changed, this, [this] {
        if (!m_copying) updateToolTipWithKeySequence();
    });
    connect(this, &QAction::triggered, this, [this](bool checked) {
        if (m_action && !m_copying) emit m_action->triggered(checked);
    });
    // QAction emits toggled before triggered, so the current action already has its new check
    // state when triggered is passed on.
    connect(this, &QAction::toggled, this, [this](bool checked) {
        if (m_action && !m_copying) m_action->setChecked(checked);
    });
    updateState();
}

void ProxyAction::setAction(QAction* action) {
    if (m_action == action) return;
    // Has to come before the new connection, since m_actionChanged holds just one.
    disconnectAction();
    m_action = action;
    connectAction();
    updateState();
    emit currentActionChanged(action);
}

void ProxyAction::initialize(QAction* action) {
    // Copies a first appearance without making the action current, so nothing is forwarded to it.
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
    disconnect(m_actionChanged);
}

void ProxyAction::connectAction() {
    if (!m_action) return;
    // Queued: a burst of changes is applied once the changing code is done.
    m_actionChanged = connect(m_action.data(), &QAction::changed, this, &ProxyAction::actionChanged,
                              Qt::QueuedConnection);
}

void ProxyAction::actionChanged() {
    // The queued call can arrive after the action was destroyed or replaced, so it copies
    // whichever is current, if there is one.
    if (m_action) copyFrom(m_action, false);
}

void ProxyAction::copyFrom(QAction* action, bool initialize) {
    if (!action) return;
    m_copying = true;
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
        // Called here because the handler for changed does nothing while m_copying is set.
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
    m_copying = false;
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
    // m_toolTip itself stays free of the shortcut, so the shortcut appears once however often this
    // runs.
    if (!m_showShortcut || shortcut().isEmpty())
        setToolTip(m_toolTip);
    else
        setToolTip(stringWithAppendedShortcut(m_toolTip, shortcut()));
    m_block = false;
}

QString ProxyAction::stringWithAppendedShortcut(const QString& text, const QKeySequence& shortcut) {
    QString plain = text;
    plain.replace(QLatin1String("&&"), QLatin1String("&"));
    // One arg call fills both places, so a %2 inside the text is left as it is.
    return QStringLiteral("%1 <span style=\"color: gray; font-size: small\">%2</span>")
        .arg(plain, shortcut.toString(QKeySequence::NativeText));
}

ProxyAction* ProxyAction::withIcon(QAction* source, const QIcon& icon) {
    auto* proxy = new ProxyAction(source);
    proxy->setAction(source);
    // This icon stays, because UpdateIcon is not set and later copies skip the icon.
    proxy->setIcon(icon);
    proxy->setAttribute(UpdateText);
    return proxy;
}

} // namespace Utils
