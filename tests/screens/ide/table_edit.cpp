// A symbol window's grid as a person uses it, on a real X server: a number
// typed into a cell with real keys, Ctrl+Z and Ctrl+Y, Delete on a cell, a
// block pasted with Ctrl+V, all read back from the engine value. Then the
// preview state a person sees: a highlighted column (its cells blend the
// highlight over the cell background), a row greyed by a filter (its text in
// the disabled text colour) and a marked header (" *" in italics).
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstring>

#include "common/idehelpers.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "preferences/preferencesdata.h"
#include "main_workspace.h"
#include "screentest.h"

namespace {

using main_workspace::run;

// The element the engine holds now, found by name.
double element(int i) {
    SymbolView* v = SymbolUtil::globalSymbolView(QStringLiteral("m"));
    double d = 0;
    if (v->real) std::memcpy(&d, v->real + i, 8);
    delete v;
    return d;
}

bool waitFor(int i, double value) {
    return QTest::qWaitFor([&] { return element(i) == value; }, 5000);
}

// The darkest pixel of an area: the ink of its text.
QColor darkest(const QImage& image, const QRect& area) {
    QColor best(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < best.lightness()) best = c;
        }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    screentest::prepareScratchEngine(QStringLiteral("user_lib = off\norvik_lib = off\n"));
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    PreferencesData::instance().setValue(PreferencesData::MtxFormat, 3);
    PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 15);
    screentest::expect(run("m = { 1.5 2 3 4, 5 6 7 8, 9 10 11 12, 13 14 15 16 };"),
                       "the workspace program did not run");
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        OrvikTableModel model(SymbolUtil::globalSymbolView(QStringLiteral("m")));
        SymbolFilterSortFilterProxyModel proxy(&model);
        proxy.setEnabledColumns({0, 1, 2, 3});
        auto* grid = new OrvikTableView(&model, &proxy);
        layout->addWidget(grid);
        window.resize(560, 320);
        if (!screentest::showAndWait(&window)) return screentest::finish();
        const auto cellCentre = [&](int r, int c) {
            return grid->viewport()->mapTo(&window, grid->visualRect(proxy.index(r, c)).center());
        };

        // Typed into a cell, undone and redone.
        screentest::click(&window, cellCentre(0, 0));
        screentest::keys(&window, "4 2 Return");
        screentest::expect(waitFor(0, 42), "the typed number did not reach the engine");
        screentest::keys(&window, "ctrl+z");
        screentest::expect(waitFor(0, 1.5), "Ctrl+Z did not restore 1.5");
        screentest::keys(&window, "ctrl+y");
        screentest::expect(waitFor(0, 42), "Ctrl+Y did not write 42 again");

        // Delete clears a cell; a block is pasted over four cells.
        screentest::click(&window, cellCentre(1, 1));
        screentest::keys(&window, "Delete");
        screentest::expect(waitFor(5, 0), "Delete did not clear the cell");
        QGuiApplication::clipboard()->setText("-1\t-2\n\n-3\t-4\n");
        screentest::click(&window, cellCentre(2, 2));
        screentest::keys(&window, "ctrl+v");
        screentest::expect(waitFor(10, -1) && waitFor(11, -2) && waitFor(14, -3) && waitFor(15, -4),
                           "the pasted block is not in the engine value");
        screentest::keys(&window, "ctrl+z");
        screentest::expect(waitFor(10, 11) && waitFor(15, 16), "Ctrl+Z did not undo the paste");
        screentest::expect(element(5) == 0, "undoing the paste reached the cleared cell");

        // The preview state: column 2 highlighted, row 1 greyed by a filter
        // on column 0, whose header is marked.
        QApplication::processEvents();
        QTest::qWait(50);
        const QImage plain = screentest::shot(&window, "table_plain");
        proxy.setRowFilter(0, {true, false, true, true});
        grid->clearSelection();
        model.setHighlightedColumns({2});
        QApplication::processEvents();
        const QImage image = screentest::shot(&window, "table_edit");

        const QColor base = grid->palette().color(QPalette::Base);
        const double a = 25.0 / 255.0;
        const QColor blend(qRound(base.red() * (1 - a) + 66 * a),
                           qRound(base.green() * (1 - a) + 133 * a),
                           qRound(base.blue() * (1 - a) + 244 * a));
        const QRect highlighted = grid->visualRect(proxy.index(3, 2))
                                      .translated(grid->viewport()->mapTo(&window, QPoint()));
        screentest::expectPixel(image, highlighted.topRight() + QPoint(-3, 3), blend, 3);
        const QRect plainCell = grid->visualRect(proxy.index(3, 3))
                                    .translated(grid->viewport()->mapTo(&window, QPoint()));
        screentest::expectPixel(image, plainCell.topRight() + QPoint(-3, 3), base, 3);

        const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        const QRect greyed = grid->visualRect(proxy.index(1, 3))
                                 .translated(grid->viewport()->mapTo(&window, QPoint()));
        const QColor greyInk = darkest(image, greyed.adjusted(1, 1, -1, -1));
        screentest::expect(std::abs(greyInk.lightness() - grey.lightness()) < 40,
                           QStringLiteral("the filtered row's text is not grey: %1 against %2")
                               .arg(greyInk.name(), grey.name()));
        const QColor ink = darkest(image, plainCell.adjusted(1, 1, -1, -1));
        screentest::expect(ink.lightness() + 60 < greyInk.lightness(),
                           "the filtered row's text is as dark as the others");

        QHeaderView* header = grid->horizontalHeader();
        const QPoint headerOrigin = header->viewport()->mapTo(&window, QPoint());
        const QRect marked(headerOrigin + QPoint(header->sectionViewportPosition(0), 0),
                           QSize(header->sectionSize(0), header->height()));
        screentest::expect(proxy.headerData(0, Qt::Horizontal).toString() == "1 *",
                           "the filtered column's header is not marked");
        screentest::expect(plain.copy(marked) != image.copy(marked),
                           "the marked header looks as it did unmarked");
        const QRect unmarked(headerOrigin + QPoint(header->sectionViewportPosition(3), 0),
                             QSize(header->sectionSize(3), header->height()));
        screentest::expect(plain.copy(unmarked) == image.copy(unmarked),
                           "an unmarked header changed");
    }
    bridge->shutdown();
    return screentest::finish();
}
