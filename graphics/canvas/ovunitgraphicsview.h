// A view of a canvas whose size is free (the scene rectangle follows the
// view) or fixed in pixels, millimetres or inches at a resolution. It paints
// a checkerboard under the canvas so that a transparent background shows,
// and keeps its settings in the graph file's canvas object.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QGraphicsView>

#include "canvasbase/graphsettingsfield.h"

class OVUnitGraphicsView : public QGraphicsView {
    Q_OBJECT

  public:
    enum Unit { Pixels = 0, Millimeters = 1, Inches = 2 };
    Q_ENUM(Unit)

    OVUnitGraphicsView(QGraphicsScene* scene, bool fixed, QWidget* parent = nullptr);
    ~OVUnitGraphicsView() override;

    bool fixedScene() const { return fixed; }
    void setFixedScene(bool on);
    bool fixedAspectRatio() const { return fixedRatio; }
    void setFixedAspectRatio(bool on) { fixedRatio = on; }
    double dpi() const { return resolution; }
    void setDpi(double dpi) { resolution = dpi; }
    Unit unit() const { return sizeUnit; }
    void setUnit(Unit unit) { sizeUnit = unit; }
    double unitWidth() const { return widthInUnits; }
    double unitHeight() const { return heightInUnits; }
    double aspectRatio() const { return ratio; }
    QSizeF pixelSize() const { return pixels; }
    QStringList units() const;
    static bool unitSortKey(const QString& a, const QString& b);

    QSizeF convertFromPixels(int unit = -1) const;
    void convertToPixels();
    void setSceneWidth(double width);
    void setSceneHeight(double height);
    void saveSceneSize();
    virtual void setScene(QGraphicsScene* scene);
    void applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value);
    // A size or resolution typed into a dialog: applied when the text is a
    // number (and, with refuseZero, not zero); anything else changes nothing.
    void applyTypedNumber(GraphSettings::GraphSettingsField setting, const QString& text,
                          bool refuseZero = false);

    void writeJson(QJsonObject& o) const;
    void readJson(const QJsonObject& o, int version);

  signals:
    void sceneSizeUpdated();

  protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setSide(bool width, double value);
    void emitSizeUpdated();

    bool fixed;
    Unit sizeUnit = Pixels;
    bool fixedRatio = true;
    double resolution;
    double ratio = 1;
    double widthInUnits = 0;
    double heightInUnits = 0;
    QSizeF pixels;
};
