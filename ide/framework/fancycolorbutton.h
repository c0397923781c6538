// The strip at the top of the mode selector; a click on it is reported
// with its button and keyboard modifiers.
#pragma once

#include <QtWidgets/QWidget>

class FancyColorButton : public QWidget {
    Q_OBJECT

  public:
    explicit FancyColorButton(QWidget* parent = nullptr);

    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  signals:
    void clicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
};
