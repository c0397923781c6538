// A panel row: a plain widget that marks itself as a single-row panel bar
// (dynamic properties read by the panel style) and paints itself as a tool
// bar.
#pragma once

#include <QtWidgets/QWidget>

namespace Utils {

class StyledBar : public QWidget {
    Q_OBJECT

  public:
    explicit StyledBar(QWidget* parent = nullptr);
    void setSingleRow(bool singleRow);
    bool isSingleRow() const;
    // Re-polishes every descendant when the value changes, so that the style
    // gives them the light or dark palette.
    void setLightColored(bool lightColored);
    bool isLightColored() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Utils
