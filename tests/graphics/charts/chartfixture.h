// Graph records built from short tables for the chart tests, and a chart
// that is a charts manager, as the concrete charts are.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtGui/QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "charts/chartsmanager.h"
#include "graph_records.h"

namespace chartfixture {

const double NaN = std::nan("");

// Owns the record and every array its curves point to.
class GraphRecord {
  public:
    explicit GraphRecord(int curves = 1) : m_graph(new qwtGraph()) {
        m_curves.resize(curves);
        m_graph->curveCount = curves;
        m_graph->curves = m_curves.data();
        for (qwtCurve& c : m_curves) {
            std::strcpy(c.lineColor, "#0000ff");
            c.lineThick = 2;
            c.lineStyle = 1;
            c.lineSymbol = -1;
        }
    }

    qwtGraph* graph() { return m_graph.get(); }
    qwtCurve& curve(int i = 0) { return m_curves.at(i); }

    // Points a curve's array at a copy of the values and sets its count.
    qwtCurve& xy(int i, int type, std::initializer_list<double> x,
                 std::initializer_list<double> y) {
        qwtCurve& c = curve(i);
        c.graphType = type;
        c.xData = array(x);
        c.xLength = x.size();
        c.yData = array(y);
        c.yLength = y.size();
        return c;
    }
    void z(int i, std::initializer_list<double> z) {
        curve(i).zData = array(z);
        curve(i).zLength = z.size();
    }
    void v(int i, std::initializer_list<double> v) {
        curve(i).vData = array(v);
        curve(i).vLength = v.size();
    }
    void xLabels(int i, std::initializer_list<const char*> labels) {
        m_labels.emplace_back(labels);
        curve(i).useStringLabelsX = 1;
        curve(i).xData = m_labels.back().data();
        curve(i).xLength = labels.size();
    }
    void legend(int i, const char* text) { std::strcpy(curve(i).legText, text); }
    double* array(std::initializer_list<double> values) {
        m_arrays.emplace_back(values);
        return m_arrays.back().data();
    }

  private:
    std::unique_ptr<qwtGraph> m_graph;
    std::vector<qwtCurve> m_curves;
    std::vector<std::vector<double>> m_arrays;
    std::vector<std::vector<const char*>> m_labels;
};

struct LateAxis {
    int orientation;
    Qt::Alignment alignment;
};

class TestChart : public QtCharts::QChart, public ChartsManager {
  public:
    TestChart() : ChartsManager(this) {}
    ~TestChart() override = default;

    void addLateAxis(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                     const plotAxis*) override {
        lateAxes.push_back({orientation, alignment});
    }
    void handleBackgroundChanged(const QColor& color) override { background = color; }

    std::vector<LateAxis> lateAxes;
    QColor background;
};

// A chart in a view of a fixed size, laid out so that positions map.
struct ChartView {
    // Legend markers read as visible only in a chart that is shown.
    explicit ChartView(bool legend = false) : chart(new TestChart), view(chart) {
        view.resize(640, 480);
        chart->legend()->setVisible(legend);
    }
    void layout() {
        view.show();
        view.grab();
    }
    QImage grab() { return view.grab().toImage(); }

    TestChart* chart;
    QtCharts::QChartView view;
};

// The pixels of `area` (the whole image when it is empty) whose colour
// lies within `tolerance` of `colour` in each of red, green and blue.
inline int pixelsNear(const QImage& image, const QColor& colour, QRect area = QRect(),
                      int tolerance = 16) {
    area = area.isEmpty() ? image.rect() : area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) <= tolerance &&
                std::abs(qGreen(p) - colour.green()) <= tolerance &&
                std::abs(qBlue(p) - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace chartfixture
