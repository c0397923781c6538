// The borderless view that carries a chart's legend onto the canvas as an
// item of its own: the legend sits in the view's private scene and is shown
// and hidden together with the view.
#pragma once

#include <QtWidgets/QGraphicsView>

class QGraphicsWidget;

class LegendGraphicsView : public QGraphicsView {
    Q_OBJECT

  public:
    explicit LegendGraphicsView(QWidget* parent = nullptr);
    ~LegendGraphicsView() override;

    QGraphicsWidget* legend() const { return legendWidget; }
    void setLegend(QGraphicsWidget* legend) { legendWidget = legend; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QGraphicsWidget* legendWidget = nullptr;
};
