// The level colours dialog of a contour graph's settings on screens of 96
// and 144 dots per inch: every colour name ("#ff440154", nine characters)
// shows whole in its row of the list, beside the list's scroll bar, and a
// row is as high as the line of its name.
#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include "graphicspage/contourcolordialog.h"
#include "screentest.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ContourColorDialog dialog(nullptr, nullptr);
    auto* list = dialog.findChild<QListWidget*>();
    screentest::expect(list, QStringLiteral("the dialog has its colour list"));
    if (!list) return screentest::finish();
    // Ten levels, as a contour graph has by default: more than the list shows.
    for (int i = 0; i < 10; ++i) {
        const QColor colour = QColor::fromHsv(i * 30, 200, 120 + i * 10);
        auto* item = new QListWidgetItem(colour.name(QColor::HexArgb));
        item->setBackground(QBrush(colour));
        list->addItem(item);
    }
    if (!screentest::showAndWait(&dialog)) return screentest::finish();
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    screentest::shot(&dialog, QStringLiteral("contour_colors_%1dpi").arg(dpi));
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        if (rect.bottom() < 0 || rect.top() >= list->viewport()->height()) continue;
        const QString name = list->item(row)->text();
        const int needed = metrics.horizontalAdvance(name);
        screentest::expect(needed <= list->viewport()->width(),
                           QStringLiteral("at %1 dpi the name %2 needs %3 px, its list %4")
                               .arg(dpi)
                               .arg(name)
                               .arg(needed)
                               .arg(list->viewport()->width()));
        screentest::expect(rect.height() >= metrics.height(),
                           QStringLiteral("at %1 dpi a row is %2 px high, its name %3")
                               .arg(dpi)
                               .arg(rect.height())
                               .arg(metrics.height()));
    }
    return screentest::finish();
}
