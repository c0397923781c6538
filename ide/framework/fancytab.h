// One mode tab: its label, icon, tool tip, enabled and menu flags, and the
// hover fade its bar paints.
#pragma once

#include <QtCore/QPropertyAnimation>
#include <QtGui/QIcon>

namespace Core::Internal {

class FancyTab : public QObject {
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

  public:
    explicit FancyTab(QWidget* tabbar) : m_tabbar(tabbar) {
        m_animator.setPropertyName("fader");
        m_animator.setTargetObject(this);
    }

    float fader() const { return m_fader; }
    void setFader(float value);

    void fadeIn();
    void fadeOut();

    QIcon icon;
    QString text;
    QString toolTip;
    bool enabled = false;
    bool hasMenu = false;

  private:
    QPropertyAnimation m_animator;
    QWidget* m_tabbar;
    float m_fader = 0;
};

} // namespace Core::Internal
