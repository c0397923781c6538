// An annotation line or arrow: a segment between two inset corners of its
// widget, chosen by the mirror flags, with optional arrow heads at its ends.
#pragma once

#include <QtCore/QLineF>
#include <QtGui/QPolygonF>

#include "canvas/ovgraphshape.h"

class OVGraphLine : public OVGraphShape {
    Q_OBJECT

  public:
    OVGraphLine();

    void setArrowStartSize(double s) { startSize = s; }
    double arrowStartSize() const { return startSize; }
    void setArrowEndSize(double s) { endSize = s; }
    double arrowEndSize() const { return endSize; }
    // The segment and arrow heads of the last painting on the screen.
    QLineF line() const { return segment; }
    QPolygonF startArrowHead() const { return startHead; }
    QPolygonF endArrowHead() const { return endHead; }

    // The distance between the widget's edge and the line's ends.
    double padding() const;
    // True when a 12-pixel test segment through the point crosses the line.
    bool hitTest(const QLineF& line, const QPointF& point) const;

    void applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value) override;
    bool inSelectionArea(const QPointF& point) const override;
    void readJson(const QJsonObject& o) override;
    void writeJson(QJsonObject& o) const override;
    void renderShape(QPainter* painter, bool sceneCoordinates) override;

  private:
    double startSize = 0;
    double endSize = 0;
    QPolygonF startHead;
    QPolygonF endHead;
    QLineF segment;
};
