// A 10-pixel-wide tool bar separator for panel rows.
#pragma once

#include <QtWidgets/QWidget>

namespace Utils {

class StyledSeparator : public QWidget {
    Q_OBJECT

  public:
    explicit StyledSeparator(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Utils
