// The go-to-column buttons of a column list: every cell shows one, a click
// reports the column's row in the source model and commits the button as
// the editor, and the cell's value is left as it was.
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include "filters/gotocolumnitemdelegate.h"
#include "qttest.h"

class GotoColumnTest : public QObject {
    Q_OBJECT

  private slots:
    void clickReportsTheSourceRow_data() {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("viewRow");
        QTest::addColumn<int>("sourceRow");
        QTest::newRow("plain model") << false << 2 << 2;
        QTest::newRow("through a reversing proxy") << true << 0 << 2;
        QTest::newRow("through a reversing proxy, last row") << true << 2 << 0;
    }
    void clickReportsTheSourceRow() {
        QFETCH(bool, sorted);
        QFETCH(int, viewRow);
        QFETCH(int, sourceRow);
        QStandardItemModel columns;
        for (const char* name : {"alpha", "beta", "gamma"})
            columns.appendRow(new QStandardItem(QString::fromLatin1(name)));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&columns);
        if (sorted) proxy.sort(0, Qt::DescendingOrder);
        QTableView view;
        view.setModel(sorted ? static_cast<QAbstractItemModel*>(&proxy) : &columns);
        auto* delegate = new GotoColumnItemDelegate(&view);
        view.setItemDelegateForColumn(0, delegate);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.grab();

        // Painting opened a button in every cell.
        const QAbstractItemModel* shown = view.model();
        for (int row = 0; row < shown->rowCount(); ++row)
            QVERIFY(qobject_cast<QPushButton*>(view.indexWidget(shown->index(row, 0))));
        auto* button = qobject_cast<QPushButton*>(view.indexWidget(shown->index(viewRow, 0)));
        QCOMPARE(button->toolTip(), QStringLiteral("Go to Column"));

        QSignalSpy clicked(delegate, &GotoColumnItemDelegate::buttonClicked);
        QSignalSpy committed(delegate, &QAbstractItemDelegate::commitData);
        int closed = 0;
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [&closed] { ++closed; });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), sourceRow);
        // The view takes the focus back as the editor closes, and the focus
        // leaving the button commits it once more: every commit is of the
        // button.
        QVERIFY(!committed.isEmpty());
        for (const QList<QVariant>& commit : committed)
            QCOMPARE(commit.at(0).value<QWidget*>(), static_cast<QWidget*>(button));
        QVERIFY(closed > 0);
        // Committing the button wrote nothing into the cell.
        QCOMPARE(columns.item(sourceRow)->data(Qt::EditRole).toString(),
                 QStringList({"alpha", "beta", "gamma"}).at(sourceRow));
        // The button is a persistent editor: it stays after the commit.
        QCOMPARE(view.indexWidget(shown->index(viewRow, 0)), static_cast<QWidget*>(button));
    }

    void rowFollowsAnInsertAbove() {
        QStandardItemModel columns;
        for (const char* name : {"alpha", "beta"})
            columns.appendRow(new QStandardItem(QString::fromLatin1(name)));
        QTableView view;
        view.setModel(&columns);
        auto* delegate = new GotoColumnItemDelegate(&view);
        view.setItemDelegateForColumn(0, delegate);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.grab();
        auto* button = qobject_cast<QPushButton*>(view.indexWidget(columns.index(1, 0)));
        QVERIFY(button);
        columns.insertRow(0, new QStandardItem(QStringLiteral("first")));
        QSignalSpy clicked(delegate, &GotoColumnItemDelegate::buttonClicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    }
};

ORVIK_QT_TEST(GotoColumnTest)
#include "gotocolumn_test.moc"
