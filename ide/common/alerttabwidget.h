// A tab widget whose tab bar can make a tab blink (AlertTabBar).
#pragma once

#include <QtWidgets/QTabWidget>

class AlertTabBar;

class AlertTabWidget : public QTabWidget {
  public:
    explicit AlertTabWidget(QWidget* parent = nullptr);

    AlertTabBar* alertTabBar() const { return bar; }
    void startAlert(int index);

  private:
    AlertTabBar* bar;
};
