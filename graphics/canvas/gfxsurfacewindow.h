// The graph window of a surface where no OpenGL context can be made (the
// offscreen platform of the terminal programs): a 2-D window on the canvas
// whose chart draws the surface with the painter it is given, projected by
// the record's camera preset, its cells shaded along the z colours and
// drawn back to front, inside the box of its axes.
#pragma once

#include <QtWidgets/QWidget>

#include "canvas/gfxwindow2d.h"
#include "chartinterface/iovchart.h"

class SurfacePainter : public QWidget, public IOVChart {
    Q_OBJECT

  public:
    SurfacePainter();

    // The surface, its box and its title drawn into the target rectangle.
    void paintSurface(QPainter* painter, const QRectF& target) const;
    // A tick number of an axis as it is drawn into a target rectangle.
    struct TickLabel {
        QRectF box;
        QString text;
        Qt::Alignment alignment;
        // 0 the heights, 1 the x axis, 2 the depth.
        int axis = 0;
    };
    // The tick numbers that paintSurface draws into that target: none
    // covers another, numbers of two axes stand half a number's height
    // apart at least (so that two never read as one), each inside the
    // plot's area.
    QList<TickLabel> tickLabels(const QRectF& target) const;
    // The extent of the surfaces' grids along x, y (depth) and z (height),
    // widened to the record's axis ranges.
    Range bounds(int axis) const;

    int graphCount(int) override { return 0; }
    QtCharts::QLegend* graphLegend() override { return nullptr; }
    void loadGraph(const qwtGraph* graph) override;
    void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>&) override;
    void applySetting(GraphSettings::GraphSettingsField, const QVariant&, const int&) override {
        update();
    }
    QPointF dataPointPos(const QPointF&, const QPair<int, int>&, const QPair<int, int>&) override {
        return QPointF(0, 0);
    }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const qwtGraph* record = nullptr;
};

class GfxSurfaceWindow : public GfxWindow2D {
    Q_OBJECT

  public:
    explicit GfxSurfaceWindow(QWidget* parent = nullptr);
    ~GfxSurfaceWindow() override;

    SurfacePainter* painterWidget() const { return surface; }
    void renderPlot(QPainter* painter, const QRectF& target, double xFactor,
                    double yFactor) override;
    // Top and bottom the x axis, left and right the depth axis (the
    // record's y), any other the height axis (the record's z).
    Range axisRange(Qt::Alignment alignment) const override;

  private:
    SurfacePainter* surface;
};
