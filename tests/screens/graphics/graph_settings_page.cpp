// A curve settings page of the XY category on the screen, with its editors
// from the property manager and reset to the category's defaults: the five
// line-colour buttons show the five default curve colours, the fill-colour
// buttons follow the line colours (greyed, with the link icon) while their
// sync box is checked, and a real click on that box frees them.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "screentest.h"

using GPM = GraphicsPropertyManager;

namespace {

// A point a few pixels inside the button's left edge, clear of its icon.
QPoint edgeOf(QWidget* window, QWidget* button) {
    return button->mapTo(window, QPoint(4, button->height() / 2));
}

QPoint centreOf(QWidget* window, QWidget* button) {
    return button->mapTo(window, button->rect().center());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget page;
    page.setWindowTitle("Curves");
    auto* grid = new QGridLayout(&page);
    GPM manager;
    grid->addWidget(new QLabel("Line"), 0, 1);
    grid->addWidget(new QLabel("Fill"), 0, 2);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString("Curve %1").arg(i + 1)), i + 1, 0);
        grid->addWidget(manager.createColorButton(GPM::CurveLineColor, i), i + 1, 1);
        grid->addWidget(manager.createColorButton(GPM::CurveFillColor, i), i + 1, 2);
        grid->addWidget(manager.createLineEdit(GPM::CurveLineWidth, i, 40), i + 1, 3);
        grid->addWidget(manager.createCheckBox(GPM::CurveSyncFillColor, i, "Fill as line"), i + 1,
                        4);
    }
    manager.resetDefaultValues(GraphicsUtil::XY);
    auto button = [&](GPM::GraphicsProperty p, int i) {
        return qobject_cast<QPushButton*>(manager.component(p, i));
    };
    page.resize(420, 260);
    if (screentest::showAndWait(&page)) {
        const QImage image = screentest::shot(&page, "graph_settings_page");
        for (int i = 0; i < 5; ++i) {
            const QColor colour(GraphPreferencesData::DEFAULT_COLORS[i]);
            screentest::expectPixel(image, centreOf(&page, button(GPM::CurveLineColor, i)), colour,
                                    2);
            screentest::expectPixel(image, edgeOf(&page, button(GPM::CurveFillColor, i)),
                                    QColor("#a0a0a4"), 2);
            screentest::expect(button(GPM::CurveFillColor, i)->toolTip() ==
                                   "Sync'd with a different value",
                               QString("fill button %1 has no sync tool tip").arg(i));
        }
        // The link icon stands out from the grey of a synchronised button.
        const QPoint icon = centreOf(&page, button(GPM::CurveFillColor, 0));
        const int grey = qGray(QColor("#a0a0a4").rgb());
        int marked = 0;
        for (int dx = -10; dx <= 10; ++dx)
            if (qAbs(qGray(image.pixel(icon + QPoint(dx, 0))) - grey) > 20) ++marked;
        screentest::expect(marked > 0, "no link icon on the synchronised fill button");
        screentest::expectText(&page, "Fill as line");

        auto* sync = qobject_cast<QCheckBox*>(manager.component(GPM::CurveSyncFillColor, 2));
        screentest::click(&page, sync->mapTo(&page, QPoint(8, sync->height() / 2)));
        screentest::expect(QTest::qWaitFor([&] { return !sync->isChecked(); }, 5000),
                           "the click did not uncheck the sync box");
        const QImage freed = screentest::shot(&page, "graph_settings_page_unsynced");
        for (int i = 0; i < 5; ++i) {
            screentest::expect(button(GPM::CurveFillColor, i)->isEnabled(),
                               QString("fill button %1 still disabled").arg(i));
            screentest::expectPixel(freed, centreOf(&page, button(GPM::CurveFillColor, i)),
                                    Qt::black, 2);
            screentest::expectPixel(freed, centreOf(&page, button(GPM::CurveLineColor, i)),
                                    QColor(GraphPreferencesData::DEFAULT_COLORS[i]), 2);
        }
    }
    manager.clear();
    return screentest::finish();
}
