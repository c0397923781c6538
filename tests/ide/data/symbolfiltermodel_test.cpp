// The column list of the filter pane over a real table model of an engine
// dataframe (checked by QAbstractItemModelTester through resets with the
// same and another column count, and a blocked source) and over a small
// model for group edits, refusals and the metadata column.
#include "workspace_fixture.h"

#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtTest/QAbstractItemModelTester>

#include <memory>

#include "data/orviktablemodel.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "fake_symbol_model.h"
#include "qttest.h"

namespace {

// One column for each type the tests tell apart, plus a last one of type -1, whose Type cell shows
// empty text. The tests address these columns by position, so adding or moving an entry changes
// the expected rows and numbers below.
const QVector<FakeSymbolModel::Column> columns = {
    {"s", StringColumn}, {"n", NumberColumn}, {"c", CategoryColumn}, {"d", DateColumn}, {"x", -1}};

// Members are initialised in the order they are declared, so source must stay ahead of model,
// which takes its address; it is also destroyed after it.
struct Fixture {
    // The second reset with the same columns is needed: the model has no enabled flags until its
    // source resets after the two are connected.
    Fixture() : source(columns), model(&source) { source.reset(columns); }
    QModelIndex at(int row, int column) const { return model.index(row, column); }
    FakeSymbolModel source;
    SymbolFilterModel model;
};

} // namespace

// Each row of the filter model stands for one column of its source: cell 0 is the check box, 1 the
// name, 2 the type, and index 4 reaches the metadata. Every slot builds its own model, so edits in
// one test do not reach another.
class SymbolFilterModelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A signal spy can record only argument types known to the meta-type system, so this comes
        // before any spy is made.
        qRegisterMetaType<ColumnType>("ColumnType");
        QVERIFY(fixture::ready());
    }

    void overATableModel() {
        OrvikTableModel table(SymbolUtil::globalSymbolView(QStringLiteral("df")));
        SymbolFilterModel model(&table);
        // The tester stays attached for the whole slot and turns a broken reset or index into a
        // test failure at the call that caused it. Being declared after the model, it is destroyed
        // first.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy enabledChanged(&model, &SymbolFilterModel::columnEnabledChanged);
        // The row count comes from the source at once, even though the flags are still missing.
        QCOMPARE(model.rowCount(), 3);
        // A fresh model has no flags until its source resets.
        QVERIFY(model.enabledColumns().isEmpty());
        QVERIFY(!model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
        // The two calls together must give three flags and a single announcement.
        table.reloadSymbol();
        table.setSymbol(SymbolUtil::globalSymbolView(QStringLiteral("df")));
        QCOMPARE(model.enabledColumns(), (QList<int>{0, 1, 2}));
        QCOMPARE(enabledChanged.count(), 1);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("when"));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Date"));
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("Category"));
        // The edit role of a Name cell gives the column's metadata where there is some: the format
        // string of a date, the definitions of a category. Other columns give their name.
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).userType(), int(QMetaType::QString));
        QCOMPARE(model.data(model.index(2, 1), Qt::EditRole).userType(),
                 qMetaTypeId<CategoryDefinitions>());
        QVERIFY(model.setData(model.index(1, 0), false));
        // A reset that keeps the column count keeps the flags.
        table.setSymbol(SymbolUtil::globalSymbolView(QStringLiteral("df")));
        QCOMPARE(model.enabledColumns(), (QList<int>{0, 2}));
        QCOMPARE(model.enabledColumns(false), (QList<int>{1}));
        // Cleared so that the count below covers only the next reset.
        enabledChanged.clear();
        // Another count re-enables every column, announced once.
        table.setSymbol(SymbolUtil::globalSymbolView(QStringLiteral("x")));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.enabledColumns(), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(enabledChanged.count(), 1);
        QCOMPARE(model.enabledState(), QVector<bool>(4, true));
        // A source with blocked signals shows and accepts nothing.
        table.blockSignals(true);
        QVERIFY(!model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
        QVERIFY(!model.data(model.index(0, 1)).isValid());
        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("new")));
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        // Unblocking is enough to make the cell editable again; no reset is needed.
        table.blockSignals(false);
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    }

    void cells() {
        Fixture f;
        SymbolFilterModel& m = f.model;
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.data(f.at(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m.data(f.at(0, 0), CheckAlignmentRole).toInt(), int(Qt::AlignHCenter));
        QCOMPARE(m.data(f.at(4, 2)).toString(), QString());
        QCOMPARE(m.data(f.at(4, 1), Qt::EditRole).toString(), QStringLiteral("x"));
        QCOMPARE(m.data(f.at(1, 1), Qt::EditRole).toString(), QStringLiteral("n"));
        // The edit role of a Type cell is the type's number, here 3 for a date, while the display
        // role is its name.
        QCOMPARE(m.data(f.at(3, 2), Qt::EditRole).toInt(), 3);
        QCOMPARE(m.data(f.at(1, 2)).toString(), QStringLiteral("Numeric"));
        QCOMPARE(m.data(f.at(0, 2), Qt::ToolTipRole).toString(), QStringLiteral("String"));
        // The text colour marks a changed name: none before the rename, blue after it. Clearing
        // symbolData on the source removes the colour although the new name stays.
        QVERIFY(!m.data(f.at(0, 1), Qt::ForegroundRole).isValid());
        QVERIFY(m.setData(f.at(0, 1), QStringLiteral("s2")));
        QCOMPARE(m.data(f.at(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(66, 133, 244));
        f.source.symbolData = false;
        QVERIFY(!m.data(f.at(0, 1), Qt::ForegroundRole).isValid());
        QVERIFY(!m.headerData(0, Qt::Horizontal).isValid());
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Type"));
        QCOMPARE(m.headerData(0, Qt::Vertical, Qt::BackgroundRole).value<QColor>(),
                 QGuiApplication::palette().dark().color());
        QCOMPARE(m.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft));
        QVERIFY(m.flags(f.at(0, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(m.flags(f.at(0, 2)) & Qt::ItemIsEditable);
        // Created only now, so the rename above is not counted. Locking the Type column must send
        // one change whose last cell is in the bottom row, not one per row.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setColumnEditable(2, false);
        QVERIFY(!m.isColumnEditable(2));
        QVERIFY(m.isColumnEditable(1));
        QVERIFY(!(m.flags(f.at(0, 2)) & Qt::ItemIsEditable));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex(), f.at(4, 2));
    }

    void nameAndTypeEdits() {
        Fixture f;
        SymbolFilterModel& m = f.model;
        QSignalSpy names(&m, &SymbolFilterModel::headerNameChanged);
        QSignalSpy types(&m, &SymbolFilterModel::headerTypeChanged);
        QSignalSpy reselect(&m, &SymbolFilterModel::setItemSelection);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QVERIFY(m.setData(f.at(1, 1), QStringLiteral("count")));
        QCOMPARE(f.source.columnName(1), QStringLiteral("count"));
        QCOMPARE(names.count(), 1);
        QCOMPARE(names.first().at(0).toInt(), 1);
        // The source's header change repaints the Name cell.
        QCOMPARE(changed.last().at(0).toModelIndex(), f.at(1, 1));
        // A refused single type change still answers true, silently.
        changed.clear();
        QVERIFY(m.setData(f.at(0, 2), int(NumberColumn)));
        QCOMPARE(f.source.columnType(0), 0);
        QVERIFY(types.isEmpty());
        QVERIFY(changed.isEmpty());
        // A group edit changes the selected Type cells only.
        QItemSelection selection;
        // The selection holds the Type cells of rows 0 to 2 but only the Name cell of row 3.
        // Editing row 1 therefore turns rows 0 and 1 into categories, skips row 2, and leaves row
        // 3 a date. That makes two type signals, but one re-selection for the whole group.
        selection.select(f.at(0, 2), f.at(2, 2));
        selection.select(f.at(3, 1), f.at(3, 1));
        m.setSelection(selection);
        QVERIFY(m.setData(f.at(1, 2), int(CategoryColumn)));
        QCOMPARE(f.source.columnType(0), 2);
        QCOMPARE(f.source.columnType(1), 2);
        QCOMPARE(f.source.columnType(2), 2); // unchanged: already a category
        QCOMPARE(f.source.columnType(3), 3);
        QCOMPARE(types.count(), 2);
        QCOMPARE(reselect.count(), 1);
        QCOMPARE(reselect.first().at(1).value<QItemSelectionModel::SelectionFlags>(),
                 QItemSelectionModel::SelectionFlags(QItemSelectionModel::Select));
        // A group in which every change is refused re-selects nothing.
        QVERIFY(m.setData(f.at(0, 2), int(CategoryColumn)));
        QCOMPARE(reselect.count(), 1);
    }

    void groupCheckBoxes() {
        Fixture f;
        SymbolFilterModel& m = f.model;
        QItemSelection selection;
        // Rows 1 to 3 are selected by their check box, row 4 only by its name. Unticking row 2
        // clears 1, 2 and 3 and leaves 0 and 4 enabled, with one signal for the group.
        selection.select(f.at(1, 0), f.at(3, 0));
        selection.select(f.at(4, 1), f.at(4, 1));
        m.setSelection(selection);
        QSignalSpy reselect(&m, &SymbolFilterModel::setItemSelection);
        QSignalSpy enabled(&m, &SymbolFilterModel::columnEnabledChanged);
        QVERIFY(m.setData(f.at(2, 0), int(Qt::Unchecked)));
        QCOMPARE(m.enabledColumns(), (QList<int>{0, 4}));
        QCOMPARE(reselect.count(), 1);
        QCOMPARE(reselect.first().at(0).value<QItemSelection>(), selection);
        QCOMPARE(enabled.count(), 1);
        // Row 0 lies outside the selection, so only its own flag changes and nothing is
        // re-selected.
        QVERIFY(m.setData(f.at(0, 0), false));
        QCOMPARE(m.enabledColumns(), (QList<int>{4}));
        QCOMPARE(reselect.count(), 1);
        QVERIFY(!m.isColumnEnabled(0));
        QVERIFY(m.isColumnEnabled(4));
        // A column number past the end answers false.
        QVERIFY(!m.isColumnEnabled(9));
    }

    void metadataColumn() {
        Fixture f;
        SymbolFilterModel& m = f.model;
        // Column 4 lies beyond the three that columnCount reports, so it is reached only by asking
        // for its index. What is written here reads back through the edit role of the Name cell.
        QVERIFY(m.setData(m.index(3, 4), QStringLiteral("%Y")));
        QCOMPARE(f.source.columnDateFormat(3), QStringLiteral("%Y"));
        QCOMPARE(m.data(f.at(3, 1), Qt::EditRole).toString(), QStringLiteral("%Y"));
        CategoryDefinitions mapping(QHash<int, QString>{{1, "one"}});
        QVERIFY(m.setData(m.index(2, 4), QVariant::fromValue(mapping)));
        QCOMPARE(f.source.columnMapping(2).labelForKey(1), QStringLiteral("one"));
        // A value that is no mapping clears the mapping.
        m.setData(m.index(2, 4), QStringLiteral("not a mapping"));
        QVERIFY(f.source.columnMapping(2).entries().isEmpty());
        // A numeric column has no metadata, so it refuses the write and gives no value. Column 3
        // refuses writes as well.
        QVERIFY(!m.setData(m.index(1, 4), QStringLiteral("%Y")));
        QVERIFY(!m.setData(m.index(1, 3), 1));
        QVERIFY(!m.data(m.index(1, 4)).isValid());
    }

    void refreshAndRevert() {
        Fixture f;
        SymbolFilterModel& m = f.model;
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.refreshNameColumn();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), f.at(0, 1));
        QCOMPARE(changed.first().at(1).toModelIndex(), f.at(4, 1));
        // The whole Name column is repainted by one signal, limited to the text and its colour.
        QCOMPARE(changed.first().at(2).value<QVector<int>>(),
                 (QVector<int>{Qt::ForegroundRole, Qt::DisplayRole}));
        m.setData(f.at(0, 1), QStringLiteral("renamed"));
        m.revertChanges();
        QCOMPARE(f.source.reverts, 1);
        Fixture empty;
        // The fixture starts with five columns and is emptied here. With no rows there is no first
        // or last cell to name, so the refresh must stay silent.
        empty.source.reset({});
        QSignalSpy none(&empty.model, &QAbstractItemModel::dataChanged);
        empty.model.refreshNameColumn();
        QVERIFY(none.isEmpty());
        QCOMPARE(empty.model.rowCount(), 0);
    }
};

ORVIK_QT_TEST(SymbolFilterModelTest)
#include "symbolfiltermodel_test.moc"
