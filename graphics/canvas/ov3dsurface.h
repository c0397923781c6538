// The 3-D surface graph of a surface window. The record's x runs along the
// horizontal X axis, its z values give the height along the vertical Y
// axis and its y runs along the depth Z axis.
#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QTimer>
#include <QtDataVisualization/Q3DSurface>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QVector3D>

#include <cmath>

#include "graph_records.h"

class OV3DSurface : public QtDataVisualization::Q3DSurface {
    Q_OBJECT

  public:
    // A data range merged over the loaded surfaces; both ends NaN when empty.
    struct Bounds {
        double minimum = NAN;
        double maximum = NAN;
        bool isEmpty() const { return std::isnan(minimum) && std::isnan(maximum); }
        void merge(const Bounds& other);
    };

    OV3DSurface();

    // Rebuilds everything from a record.
    void loadGraph(const qwtGraph* graph);
    // Adds the record's surfaces to those shown.
    void loadCurve(const qwtGraph* graph);

    // Sizes the axis labels for a drawing height pixels high. The scene
    // draws its labels in proportion to the drawing, whatever their font's
    // size: the theme's font is chosen so that they come out at the
    // record's label font's size on this screen, as the 2-D graphs' do.
    void fitLabels(int height);
    // Fits the drawing to a picture of that size in device pixels, ratio
    // device pixels to a pixel: the scene grows or shrinks by the camera's
    // zoom, its labels keeping their size, and moves by the camera's
    // target until the box with every tick label lies whole inside the
    // picture, centred on it, reaching its width or its height.
    void fitScene(QSize size, qreal ratio = 1);
    // The camera's zoom, the factor fitScene took it by from the zoom asked
    // for and the camera's target, as fitScene left them: a picture's
    // fitting puts the window's back by them without fitting it again.
    struct Fitting {
        float zoom;
        double fit;
        QVector3D target;
    };
    Fitting fitting() const {
        return {scene()->activeCamera()->zoomLevel(), fit, scene()->activeCamera()->target()};
    }
    void restoreFitting(const Fitting& fitting);
    // Hides the tick labels of an axis that the camera sees end on: they
    // would all stand on one spot.
    void hideEndOnLabels();

    Bounds xBounds() const { return xRange; }
    Bounds yBounds() const { return yRange; }
    Bounds zBounds() const { return zRange; }
    QList<QColor> zColors() const { return colours; }

  signals:
    void renderTitle();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    Bounds xRange, yRange, zRange;
    QList<QColor> colours;
    QFont labelFont;  // the record's label font
    double fit = 1.0; // the camera's zoom is the zoom asked for times this
    QTimer refit;     // fits the window's drawing once resizes settle
};
