// The base of every graph window: a main window showing one graph. It owns a
// deep copy of the graph record it was given, keeps the curve styles of each
// graph category so that added curves continue the style cycle, and applies
// single numbered settings to its record.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtWidgets/QMainWindow>

#include "canvasbase/graphsettingsfield.h"
#include "chartinterface/range.h"
#include "properties/graphicspropertymanager.h"
#include "graph_records.h"

class OVProxyWidget;

class GfxWindow : public QMainWindow, public GraphSettings {
    Q_OBJECT

  public:
    enum GfxWindowType { Gfx2DWin = 0, Gfx3DWin = 1 };

    // Alignment names of text boxes ("Left", "Center", ...); the library
    // leaves it empty, a host fills it.
    static QMap<QString, Qt::Alignment> ALIGN_MAP;

    GfxWindow(GfxWindowType type, QWidget* parent = nullptr);
    ~GfxWindow() override;

    GfxWindowType windowType() const { return type; }
    // The window's own copy of its graph; null before processGraph.
    const qwtGraph* graph() const { return record; }
    qwtGraph* graph() { return record; }
    int attributeOffset() const { return offset; }
    // The stored style cycle of a category (0: the general entry).
    QList<qwtCurve> curveAttributes(int category) const { return attributes.value(category); }
    bool hasCurveAttributes(int category) const { return attributes.contains(category); }

    // Takes a graph as the window's content.
    void processGraph(const qwtGraph* graph);
    // Adds the curves of a further graph; `graph` is restyled first.
    virtual void addCurves(qwtGraph* graph);
    virtual void applySetting(GraphSettingsField setting, const QVariant& value, int index);
    // Places and refreshes the window's item in its canvas scene.
    virtual void loadGraph();
    virtual int graphCount(int graphType) const;
    // The value range of the window's axis at an alignment; realAxisRange is
    // the range the axis shows now, where the window's kind can tell.
    virtual Range axisRange(Qt::Alignment alignment) const = 0;
    virtual Range realAxisRange(Qt::Alignment alignment) const { return axisRange(alignment); }
    // A value of the axis at an alignment as the axis shows it, for an axis
    // of dates (a date in its label format); empty for other axes.
    virtual QString axisValueText(Qt::Alignment, double) const { return QString(); }
    // Text typed for a bound of a date axis, read as a date, in the units of
    // the graph record's range (false for other axes or text that is no date).
    virtual bool axisValueFromText(Qt::Alignment, const QString&, double*) const { return false; }
    // A value in the axis' own units (milliseconds on a date axis) in the
    // units of the graph record's range.
    virtual double recordAxisValue(Qt::Alignment, double value) const { return value; }
    void applySingleGraphSetting(GraphSettingsField setting, int index,
                                 const qwtGraph* graph = nullptr);
    int similarGraphCount(int graphType) const;
    void storeCurveAttributes(const qwtGraph* graph, bool replaceGeneral);
    void checkStoreCurveAttributes(const qwtGraph* graph);
    // The canvas item embedding the window, or null.
    OVProxyWidget* proxyItem() const;
    // Adds the graph-file keys of the window's record (style, legend, axes
    // and every curve with its data) to the object.
    void writeJson(QJsonObject& o) const;

  signals:
    void requestDelete(QWidget* window);
    void receivingFocus(QWidget* window);
    void updateTitle(const QString& title);
    void requestCollisionCheck(OVProxyWidget* item, int subPlotType);
    void requestAddLegendItem(QWidget* legend, OVProxyWidget* item);
    void requestUpdateLegendPosition(OVProxyWidget* item, const QRectF& plotArea);

  protected:
    virtual void addCurvesExec(const qwtGraph* graph) = 0;

  private:
    // A colour a program left empty is not set: the record and the stored
    // style curves take the colours of the graph type's profile.
    void fillUnsetColors();

    qwtGraph* record = nullptr;
    GfxWindowType type;
    QHash<int, QList<qwtCurve>> attributes;
    int offset = 0;
    GraphicsPropertyManager properties;
};
