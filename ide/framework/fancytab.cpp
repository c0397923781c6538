#include "framework/fancytab.h"

#include <QtWidgets/QWidget>

namespace Core::Internal {

void FancyTab::setFader(float value) {
    m_fader = value;
    m_tabbar->update();
}

// Each fade starts from the current fader, so it reverses smoothly.
void FancyTab::fadeIn() {
    m_animator.stop();
    m_animator.setDuration(80);
    m_animator.setEndValue(1);
    m_animator.start();
}

void FancyTab::fadeOut() {
    m_animator.stop();
    m_animator.setDuration(160);
    m_animator.setEndValue(0);
    m_animator.start();
}

} // namespace Core::Internal
