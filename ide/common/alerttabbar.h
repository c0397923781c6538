// A tab bar that can make a tab blink for a few seconds (7 ticks of 500 ms)
// to draw attention to it; selecting the tab ends its alert.
#pragma once

#include <QtCore/QHash>
#include <QtWidgets/QTabBar>

class AlertTabBar : public QTabBar {
    Q_OBJECT

  public:
    explicit AlertTabBar(QWidget* parent = nullptr);

    // Starts the tab's alert, or restarts one that runs.
    void startAlert(int index);
    bool isAlerted(int index) const { return alertTicks.contains(index); }
    bool isBlinking() const { return timerId != -1; }

  signals:
    void startedAlert(int index);
    void finishedAlert(int index);

  private slots:
    void removeAlert(int index);

  protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QHash<int, int> alertTicks;
    int timerId = -1;
    int blinkPhase = 0;
};
