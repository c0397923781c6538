// A split push button: its main area clicks like any button, while a press
// in the narrow zone at its right edge (drawn with a drop-down arrow by its
// own style) opens a menu of alternatives below the button and never ends
// in a click.
#pragma once

#include <QtWidgets/QPushButton>

class QMenu;

class ApplyMenuButton : public QPushButton {
    Q_OBJECT

  public:
    explicit ApplyMenuButton(QWidget* parent = nullptr);
    ~ApplyMenuButton() override;

    // The menu stays the owner's.
    void setApplyMenu(QMenu* menu) { m_menu = menu; }
    QMenu* applyMenu() const { return m_menu; }
    // 0 no press, 1 a press in the menu zone, 2 a press elsewhere.
    int pressState() const { return m_pressState; }
    // The zone, in the button's own coordinates.
    QRect menuZone() const;

  public slots:
    void showCustomMenu();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    int m_pressState = 0;
    QMenu* m_menu = nullptr;
};
