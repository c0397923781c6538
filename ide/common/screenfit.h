// Keeps every window of the IDE inside the screen it opens on. A dialog whose
// size (from its layout, its stored geometry or a fixed size) is larger than
// the screen's free area is shrunk to that area, and one that would open
// partly off the screen is moved onto it, so that its buttons can always be
// reached; the main window gets the same treatment. A dialog is at least as
// wide as its title needs.
#pragma once

#include <QtCore/QObject>

class QWidget;

class ScreenFit : public QObject {
    Q_OBJECT

  public:
    // Watches every top-level window of the application from now on.
    static void install();
    // Fits one window to its screen now.
    static void fit(QWidget* window);
    // The width a dialog needs for its whole title in the title bar.
    static int titleWidth(const QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};
