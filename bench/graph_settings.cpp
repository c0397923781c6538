// Interactive timings of the graph settings: all editors of a Contour
// settings page created and loaded from a record (goal 30 ms); the profiles
// read from and written to the settings file with the eight built-ins and
// 200 own profiles (goal 150 ms each); a profile applied to a record of 1000
// curves (goal 1 ms). Each case repeats for at least half a second and
// prints its median against its goal.
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "median_time.h"

using GPM = GraphicsPropertyManager;

namespace {

void report(const char* name, double goalSeconds, const std::function<void()>& work) {
    const MedianTime m = medianTime(work);
    std::printf("%-26s %9.3f ms   goal %6.1f ms   time/goal %.3f   (%zu runs)\n", name,
                m.seconds * 1e3, goalSeconds * 1e3, m.seconds / goalSeconds, m.runs);
}

// Every editor of a Contour page, as a settings page lays them out.
void contourPage(const qwtGraph* record) {
    GPM manager;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    const auto groups = GPM::targets(GraphicsUtil::Contour, true);
    GPM::apply(
        [&](GPM::GraphicsProperty p, int i) {
            QWidget* w = nullptr;
            switch (GPM::propertyType(p)) {
            case GPM::GraphicsLineEditProperty:
                w = manager.createLineEdit(p, i, 0);
                break;
            case GPM::GraphicsComboBoxProperty:
                w = manager.createComboBox(p, i, {}, 0);
                break;
            case GPM::GraphicsCheckBoxProperty:
                w = manager.createCheckBox(p, i, "on");
                break;
            case GPM::GraphicsColorProperty:
                w = manager.createColorButton(p, i);
                break;
            case GPM::GraphicsFontProperty:
                w = manager.createFontLabel(p, i);
                break;
            case GPM::GraphicsSliderProperty:
                w = new QSlider;
                manager.registerComponent(p, i, w);
                break;
            default:
                return;
            }
            layout->addWidget(w);
        },
        groups, -1);
    for (int i = 0; i < 5; ++i)
        for (auto p : {GPM::CurveSyncLineColor, GPM::CurveSyncFillColor,
                       GPM::CurveSymbolSyncSymbolLineWidth, GPM::CurveSymbolSyncSymbolLineColor})
            layout->addWidget(manager.createCheckBox(p, i, "Sync"));
    manager.loadAll(record, GraphicsUtil::Contour);
    manager.clear();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("graph-settings");
    QSettings().clear();
    GraphPreferencesData* store = GraphPreferencesData::instance();

    qwtGraph* contour = store->gfxAddNewProfile("bench contour", "Contour", "contour");
    report("contour page + loadAll", 0.030, [&] { contourPage(contour); });

    for (int i = 0; i < 200; ++i)
        store->gfxAddNewProfile(QString("Own %1").arg(i),
                                GraphPreferencesData::RESERVED_THEMES[i % 8],
                                GraphPreferencesData::RESERVED_THEMES[i % 8]);
    report("writeSettings, 208", 0.150, [&] { store->writeSettings(); });
    report("readSettings, 208", 0.150, [&] { store->readSettings(); });

    auto* record = new qwtGraph();
    record->curveCount = 1000;
    record->curves = new qwtCurve[1000]();
    for (int i = 0; i < 1000; ++i) record->curves[i].graphType = GRAPH_XY;
    report("apply, 1000 curves", 0.001,
           [&] { store->applyGraphPreferences(record, QString(), 0); });
    GraphicsUtil::clearGraph(record);
    QSettings().clear();
    return 0;
}
