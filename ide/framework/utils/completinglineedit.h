// A line edit whose completion popup works with the keyboard: Escape closes
// an open popup instead of firing a shortcut, Down opens a closed one.
#pragma once

#include <QtWidgets/QLineEdit>

namespace Utils {

class CompletingLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit CompletingLineEdit(QWidget* parent = nullptr);

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace Utils
