// What the screen tests of the Graphics page share: the main window with
// the page in its page table (so that a command's errors reach it, as in
// the IDE's own start), on a scratch engine, shown and on the Graphics
// page; and a graph record of one or more XY curves.
#pragma once

#include <QtTest/QTest>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "ide_start.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace graphscreen {

using ide_start::waitIdle;
using ide_start::work;

// The window and its Graphics page, or a null window when it could not be
// shown. Call after the QApplication is made.
inline std::unique_ptr<MainWindow> start(GfxPage** page) {
    ide_start::prepare(QStringLiteral("user_lib = off\n"));
    auto window = std::make_unique<MainWindow>(QStringList{"orvik"});
    window->initializeIde();
    *page = new GfxPage(window.get());
    window->insertPage(Core::Id("Graphics"), *page);
    Core::ModeManager::instance()->addMode(new GraphicsMode(Core::ModeManager::instance()));
    PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 0);
    window->resize(1300, 860);
    if (!screentest::showAndWait(window.get())) return nullptr;
    screentest::expect(waitIdle(), "the start-up did not end");
    Core::ModeManager::activateMode(Core::Id("Graphics"));
    QTest::qWait(200);
    return window;
}

// XY curves over x = 1 .. 4, curve k through ys[k] in colours[k], named
// names[k] in the legend where given.
struct XyRecord {
    XyRecord(std::vector<std::vector<double>> ys, std::vector<const char*> colours,
             std::vector<const char*> names = {})
        : y(std::move(ys)), curves(y.size()) {
        graph.curveCount = int(curves.size());
        graph.curves = curves.data();
        graph.layoutWidth = graph.layoutHeight = 1;
        for (size_t k = 0; k < curves.size(); ++k) {
            qwtCurve& c = curves[k];
            c.graphType = GRAPH_XY;
            c.groupId = int16_t(k);
            std::strcpy(c.lineColor, colours.at(k));
            if (k < names.size()) std::strcpy(c.legText, names[k]);
            c.lineThick = 3;
            c.lineStyle = 1;
            c.lineSymbol = -1;
            c.xData = x.data();
            c.yData = y[k].data();
            c.xLength = c.yLength = x.size();
        }
    }
    qwtGraph graph{};
    std::vector<double> x{1, 2, 3, 4};
    std::vector<std::vector<double>> y;
    std::vector<qwtCurve> curves;
};

} // namespace graphscreen
