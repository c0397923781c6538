// An annotation shape of the canvas: a widget that paints a rectangle,
// ellipse, line or arrow, hit-tests points and keeps its style in the graph
// file. The canvas holds it in a canvas item.
#pragma once

#include <QtCore/QJsonObject>
#include <QtGui/QColor>
#include <QtGui/QPen>
#include <QtWidgets/QWidget>

#include "canvasbase/graphsettingsfield.h"

class OVGraphShape : public QWidget {
    Q_OBJECT

  public:
    enum Kind { Rectangle = 0, Ellipse = 1, Line = 2, Arrow = 3 };

    int kind() const { return shapeKind; }
    bool isLine() const { return isLine(shapeKind); }
    static bool isLine(int kind) { return kind == Line || kind == Arrow; }

    void setOpacity(int percent) { opacityPercent = percent; }
    int opacity() const { return opacityPercent; }
    void setPenStyle(Qt::PenStyle s) { style = s; }
    Qt::PenStyle penStyle() const { return style; }
    void setPenWidth(int w) { penPixels = w; }
    int penWidth() const { return penPixels; }
    void setPenColor(const QColor& c) { penColour = c; }
    QColor penColor() const { return penColour; }
    void setBGColor(const QColor& c) { fillColour = c; }
    QColor bgColor() const { return fillColour; }
    void setMirroredHorizontal(bool on) { mirrorH = on; }
    bool isMirroredHorizontal() const { return mirrorH; }
    void setMirroredVertical(bool on) { mirrorV = on; }
    bool isMirroredVertical() const { return mirrorV; }
    void setUsesDataPoints(bool on) { dataPoints = on; }
    bool usesDataPoints() const { return dataPoints; }

    QPen setupPen() const;
    // The fill colour with the opacity as its alpha.
    QColor fillColor() const;
    QRect getModifiedRect(bool sceneCoordinates) const;

    virtual void applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value);
    // Point in widget coordinates.
    virtual bool inSelectionArea(const QPointF& point) const;
    virtual void readJson(const QJsonObject& o);
    virtual void writeJson(QJsonObject& o) const;
    virtual void renderShape(QPainter* painter, bool sceneCoordinates) = 0;

  protected:
    OVGraphShape(int kind, QWidget* parent = nullptr);
    void paintEvent(QPaintEvent* event) override;

  private:
    int shapeKind;
    bool mirrorH = false;
    bool mirrorV = false;
    bool dataPoints = false;
    int opacityPercent = 0;
    Qt::PenStyle style = Qt::SolidLine;
    int penPixels = 1;
    QColor penColour = Qt::black;
    QColor fillColour = Qt::white;
};
