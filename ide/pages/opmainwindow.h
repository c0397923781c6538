// The inner window of a page: all a page shows lives here, so that it can
// leave the IDE window as a window of its own and come back. Closing it
// while it floats docks the page instead.
#pragma once

#include <QtWidgets/QMainWindow>

class OPMainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit OPMainWindow(QWidget* parent = nullptr);

  signals:
    void windowClosing(bool undock);
    void windowActivated();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};
