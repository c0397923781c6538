// The tab bar of a tab group: it starts a tab drag once the left button has
// moved the application's drag distance (Manhattan) from where it was
// pressed.
#pragma once

#include <QtWidgets/QTabBar>

class OVTabBar : public QTabBar {
    Q_OBJECT

  public:
    explicit OVTabBar(QWidget* parent = nullptr);

  signals:
    void requestDrag(int index);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QPoint m_pressPosition;
};
