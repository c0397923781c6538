/*
 * Keeps a mode's enabled flag; a real change is stored before it is signalled, so slots read the
 * new state.
 */
#include "framework/imode.h"

#include <QtWidgets/QMenu>

namespace Core {

IMode::IMode(QObject* parent) : IContext(parent) {}

IMode::~IMode() {
    delete m_menu;
}

void IMode::setEnabled(bool enabled) {
    if (m_isEnabled == enabled) return;
    m_isEnabled = enabled;
    emit enabledStateChanged(m_isEnabled);
}

bool IMode::isEnabled() const {
    return m_isEnabled;
}

} // namespace Core
