// QToolTipper on a table's viewport: a cell's tool-tip text shows only when
// the cell's text is wider than the cell (a text exactly as wide counts, the
// comparison being with right minus left edge); otherwise any tip is hidden.
// Tool-tip events over cells are consumed either way.
#include <QtGui/QHelpEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolTip>

#include "common/qtooltipper.h"
#include "qttest.h"

class QToolTipperTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { QToolTip::hideText(); }

    void tipOnlyForElidedCells_data() {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("withTip");
        QTest::addColumn<bool>("shown");
        // The column's width is the text's width plus `extra` pixels.
        QTest::newRow("narrower") << -10 << true << true;
        QTest::newRow("exactly as wide") << 0 << true << true;
        QTest::newRow("one pixel wider") << 1 << true << false;
        QTest::newRow("wide") << 40 << true << false;
        QTest::newRow("elided without tip text") << -10 << false << false;
    }

    void tipOnlyForElidedCells() {
        QFETCH(int, extra);
        QFETCH(bool, withTip);
        QFETCH(bool, shown);
        const QString text = QStringLiteral("a rather long cell text");
        QStandardItemModel model(1, 2);
        model.setData(model.index(0, 0), text);
        if (withTip)
            model.setData(model.index(0, 0), QStringLiteral("the whole text"), Qt::ToolTipRole);
        model.setData(model.index(0, 1), QStringLiteral("x"));
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->setMinimumSectionSize(1);
        // Without the grid a cell's rectangle is its column's whole width.
        view.setShowGrid(false);
        const int width = QFontMetrics(view.font()).horizontalAdvance(text);
        view.setColumnWidth(0, width + extra);
        view.resize(width + 200, 120);
        auto* tipper = new QToolTipper(&view);
        view.viewport()->installEventFilter(tipper);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect cell = view.visualRect(model.index(0, 0));
        QCOMPARE(cell.width(), width + extra);

        // A tip left from before goes unless this cell shows its own.
        QToolTip::showText(view.viewport()->mapToGlobal(QPoint(2, 2)), QStringLiteral("earlier"),
                           view.viewport());
        const QPoint at = cell.center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QVERIFY(tipper->eventFilter(view.viewport(), &help));
        if (shown) {
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), QStringLiteral("the whole text"));
        } else {
            // The toolkit hides a tip after a short delay.
            QCOMPARE(QToolTip::text(), QStringLiteral("earlier"));
            QTRY_VERIFY(!QToolTip::isVisible());
        }
    }

    // Other events, and tool-tip events off every cell, are left to the view.
    void otherEventsPass() {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("x"));
        QTableView view;
        view.setModel(&model);
        view.resize(300, 200);
        QToolTipper tipper(&view);
        QEvent enter(QEvent::Enter);
        QVERIFY(!tipper.eventFilter(view.viewport(), &enter));
        const QPoint below(5, 190);
        QVERIFY(!view.indexAt(below).isValid());
        QHelpEvent help(QEvent::ToolTip, below, below);
        QVERIFY(!tipper.eventFilter(view.viewport(), &help));
        // Without an item view as its parent it filters nothing.
        QToolTipper orphan;
        QHelpEvent onCell(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
        QVERIFY(!orphan.eventFilter(view.viewport(), &onCell));
    }
};

ORVIK_QT_TEST(QToolTipperTest)
#include "qtooltipper_test.moc"
