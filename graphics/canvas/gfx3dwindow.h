// The graph window of surface graphs: a title line above an interactive 3-D
// surface. It fills its graph container alone and draws itself at any size
// for export and printing.
#pragma once

#include <QtCore/QSizeF>

#include "canvas/gfxwindow.h"

class OV3DSurface;
class QLabel;
class QPainter;

class Gfx3DWindow : public GfxWindow {
    Q_OBJECT

  public:
    explicit Gfx3DWindow(QWidget* parent = nullptr);
    ~Gfx3DWindow() override;

    void loadGraph() override;
    // The surface axis at the alignment: top and bottom the X axis, left and
    // right the depth axis (the record's y), any other the height axis (the
    // record's z).
    Range axisRange(Qt::Alignment alignment) const override;
    OV3DSurface* plot() const { return surface; }
    QLabel* titleLabel() const { return label; }
    // The drawing size: the surface, and the title above it when shown.
    QSizeF sceneSize() const;
    // Draws title and surface into the painter at the size, their texts
    // textScale times as large as on the screen (an export at another
    // resolution than the screen's).
    void renderGraph(QPainter* painter, const QSize& size, double textScale = 1.0) const;

  protected:
    void addCurvesExec(const qwtGraph* graph) override;

  private slots:
    void refreshTitle();

  private:
    OV3DSurface* surface;
    QLabel* label;
    QWidget* container;
};
