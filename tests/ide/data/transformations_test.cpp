// Column transformations: the record, the operation catalogue of the form,
// the pending list model (signals, moves, bounds), the statement texts and
// the symbol model's apply code from the same templates, the list
// delegate, and every operation run in the engine on a fixture dataframe
// with its values compared with numpy's (transform_reference.py).
#include "engine_library_fixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtGui/QFont>
#include <QtTest/QAbstractItemModelTester>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyleOptionViewItem>

#include <cmath>

#include "data/symbolfiltermodel.h"
#include "data/transformationdatamodel.h"
#include "data/transformationlistdelegate.h"
#include "data/transformationoperations.h"
#include "fake_symbol_model.h"
#include "qttest.h"

namespace ops = TransformationOperations;

namespace {

using Params = QMap<QString, QVariant>;

// Leaves overwrite and the enabled flag at their defaults, both true, so the record changes its
// column in place and counts as a step.
DataTransformation record(int column, int operation, const Params& parameters = {}) {
    DataTransformation t(column, operation);
    t.setParameters(parameters);
    return t;
}

// An empty name is allowed here. Such a record still has overwrite off, so it is written as an
// insertion and not as an in-place change.
DataTransformation newColumn(int column, int operation, const QString& name,
                             const Params& parameters = {}) {
    DataTransformation t = record(column, operation, parameters);
    t.setOverwrite(false);
    t.setNewColumnName(name);
    return t;
}

// Columns 0-4 named a-e, as in the examples of the statement rules; the
// engine cases use the fixture's columns.
const QVector<FakeSymbolModel::Column> letters = {{"a", NumberColumn},
                                                  {"b", NumberColumn},
                                                  {"c", NumberColumn},
                                                  {"d", NumberColumn},
                                                  {"e", NumberColumn}};
// Records address these columns by position: a is 0, b 1, c 2, when 3, txt 4, grp 5 and d 6. The
// order and names must stay in step with the dataframe built in fixtureCode, because the model
// turns the position into a name and the engine then looks that name up.
const QVector<FakeSymbolModel::Column> fixtureColumns = {
    {"a", NumberColumn},   {"b", NumberColumn},     {"c", NumberColumn}, {"when", DateColumn},
    {"txt", StringColumn}, {"grp", CategoryColumn}, {"d", NumberColumn}};

// Owns the chain of models that a test needs. The list reads its columns through columnModel,
// which in turn points at symbols, so one object keeps all three alive together.
struct Models {
    explicit Models(const QVector<FakeSymbolModel::Column>& columns = letters)
        : symbols(columns), columnModel(&symbols), list(&columnModel) {
        symbols.reset(columns);
    }
    // Adds outside any bulk bracket, so each record is announced separately. Tests that count
    // signals create their spies after this call.
    void add(const QList<DataTransformation>& records) {
        for (const DataTransformation& t : records) list.addTransformation(t);
    }
    // Reads through data() as a view would, with one entry per row. A row that was joined to a
    // statement above it contributes an empty string, so the list length equals the row count.
    QStringList texts() const {
        QStringList all;
        for (int r = 0; r < list.rowCount(); ++r)
            all << list.data(list.index(r), Qt::DisplayRole).toString();
        return all;
    }
    // The lines of the code preview: every non-empty row text, split.
    QStringList previewLines() const {
        // A new-column record shows two statements in one row, so the result can hold more lines
        // than there are rows, and fewer where rows were merged.
        QStringList lines;
        for (const QString& t : texts())
            if (!t.isEmpty()) lines << t.split(QLatin1Char('\n'));
        return lines;
    }
    // The declaration order matters: members are constructed from top to bottom, and each model is
    // given a pointer to the one before it. Destruction runs in reverse, so no model outlives its
    // source.
    FakeSymbolModel symbols;
    SymbolFilterModel columnModel;
    TransformationDataModel list;
};

// Six rows per column. miss(0, 0) puts a missing value in a (row 2), c (row 3), when (row 6) and
// grp (row 5). txt covers outer spaces, an empty text, a quote, a backslash and a tab. Two of the
// labels of grp have an outer space and one holds a quote, so text operations on categories have
// something to change.
const char* const fixtureCode =
    "df = asdf(4 | miss(0, 0) | 1 | 9 | 2.5 | 16, \"a\") ~ asdf(1 | 2 | 4 | 8 | 16 | 32, \"b\")"
    " ~ asdf(-1.5 | 2 | miss(0, 0) | -4 | 0 | 3, \"c\")"
    " ~ setcoltypes(asdf(1700000000.25 | 1704067200 | 1651744800 | 0 | 1711929599"
    " | miss(0, 0), \"when\"), \"date\", \"when\")"
    " ~ asdf(\" ab \" $| \"Cd\" $| \"\" $| \"x\\\"y\" $| \"a\\\\b\" $| \"ab\" $+ chrs(9) $+ \"ab\","
    " \"txt\")"
    " ~ setcollabels(asdf(1 | 2 | 1 | 3 | miss(0, 0) | 2, \"grp\"),"
    " \" one\" $| \"Two \" $| \"th\\\"ree\", 1 | 2 | 3, \"grp\")"
    " ~ asdf(3 | 1 | 2 | 5 | 4 | 0, \"d\");\n";

// Gives the expected values as a JSON object from row tag to array. The script runs on the first
// call and its result is kept in the static, so later rows reuse it. If it fails, the object stays
// empty, the next call tries again, and the caller reports the absent entry.
QJsonObject reference() {
    static QJsonObject cases;
    if (cases.isEmpty()) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORVIK_TEST_SOURCE_DIR "/transform_reference.py")});
        // waitForFinished also returns false when the process could not start. Output that is not
        // a JSON object parses to an empty one, which ends the same way as a failed run.
        if (python.waitForFinished(60000))
            cases = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
    return cases;
}

} // namespace

// Qt derives the metatype of QVector<Column> from that of its element, and the statement tests
// need it to store a column list as test data. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(FakeSymbolModel::Column)
Q_DECLARE_METATYPE(Params)

class TransformationsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so without a ready
    // engine library the pure model tests do not run either.
    void initTestCase() { QVERIFY(libfixture::ready()); }

    void recordFields() {
        DataTransformation t;
        QCOMPARE(t.column(), -1);
        QCOMPARE(t.operation(), 0);
        QVERIFY(t.parameters().isEmpty());
        QVERIFY(t.overwrite());
        QVERIFY(t.newColumnName().isEmpty());
        QVERIFY(t.isEnabled());
        // The record behaves as a value: changing the copy must leave the parameters of the
        // original empty.
        DataTransformation copy = t;
        copy.setParameters({{"N", 2}});
        QVERIFY(t.parameters().isEmpty());
        // Looking the type up by its name only works once it is registered, so this checks the
        // registration as well as the declaration.
        QCOMPARE(QMetaType::type("DataTransformation"), qMetaTypeId<DataTransformation>());
        QCOMPARE(DataTransformation::operationFunction(5), QStringLiteral("rescale"));
        // The function name is not always the call that gets written: operation 4 is named
        // standardize here, but its statement calls rescale with "standardize" as an argument.
        QCOMPARE(DataTransformation::operationFunction(4), QStringLiteral("standardize"));
        QCOMPARE(DataTransformation::operationFunction(24), QStringLiteral("movingave"));
        // Ids run from 0 to 24, so 25 and -1 are the nearest values outside. The result must be a
        // null string, which is stricter than an empty one.
        QVERIFY(DataTransformation::operationFunction(25).isNull());
        QVERIFY(DataTransformation::operationFunction(-1).isNull());
        // Compared by operation, parameters, overwrite and whether a new
        // name is given; column and enabled flag take no part.
        DataTransformation a(1, 19), b(3, 19);
        a.setParameters({{"N", 1}});
        b.setParameters({{"N", 1}});
        b.setEnabled(false);
        QVERIFY(a.sameTransformation(b));
        b.setParameters({{"N", 2}});
        QVERIFY(!a.sameTransformation(b));
        b.setParameters({{"N", 1}});
        a.setOverwrite(false);
        a.setNewColumnName("x");
        b.setOverwrite(false);
        b.setNewColumnName("y");
        // Equal under this comparison does not mean merged: two records that each create a column
        // still get separate statements, as the "new columns never merge" case shows.
        QVERIFY(a.sameTransformation(b));
        // With overwrite off on both sides, the only difference left is that one record has a name
        // and the other has none.
        b.setNewColumnName(QString());
        QVERIFY(!a.sameTransformation(b));
    }

    void catalogue() {
        QCOMPARE(ops::label(0), QStringLiteral("Log (natural)"));
        QCOMPARE(ops::label(24), QStringLiteral("Moving Average"));
        QVERIFY(ops::label(25).isEmpty());
        // The comparison includes the order, which is the order of the offer and not of the ids:
        // Moving Average (24) comes before Replace Missing (23).
        QCOMPARE(ops::operationsFor(NumberColumn),
                 (QList<int>{0, 1, 2, 3, 4, 5, 19, 20, 21, 22, 24, 23}));
        QCOMPARE(ops::operationsFor(StringColumn), (QList<int>{6, 7, 8, 9, 23}));
        QCOMPARE(ops::operationsFor(CategoryColumn), ops::operationsFor(StringColumn));
        QCOMPARE(ops::operationsFor(DateColumn),
                 (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 23}));
        QVERIFY(ops::operationsFor(-1).isEmpty());
        // Checks offeredFor against operationsFor for every pair of 25 operations and 4 column
        // types, so the two cannot drift apart when an operation is added.
        for (int id = 0; id < ops::OperationCount; ++id)
            for (int type = 0; type <= 3; ++type)
                QCOMPARE(ops::offeredFor(id, type), ops::operationsFor(type).contains(id));
        // Only Replace Missing takes every column in a bulk add.
        for (int id = 0; id < ops::OperationCount; ++id) {
            bool all = true;
            for (int type = 0; type <= 3; ++type) all = all && ops::bulkTakes(id, type, false);
            QCOMPARE(all, id == ops::ReplaceMissing);
        }
        // The third argument narrows the choice: Lag accepts a date column with false and refuses
        // it with true, while a number column still passes with true.
        QVERIFY(ops::bulkTakes(ops::Lag, DateColumn, false));
        QVERIFY(!ops::bulkTakes(ops::Lag, DateColumn, true));
        QVERIFY(ops::bulkTakes(ops::Lag, NumberColumn, true));
        QVERIFY(!ops::bulkTakes(ops::Lag, StringColumn, false));
        const auto lag = ops::parameters(ops::Lag);
        QCOMPARE(lag.size(), 1);
        QCOMPARE(lag[0].label, QStringLiteral("N (periods, -=lead +=lag):"));
        // The range is symmetric because the sign of N carries the direction: negative values lead
        // and positive values lag.
        QCOMPARE(lag[0].minimum, -1000);
        QCOMPARE(lag[0].maximum, 1000);
        QCOMPARE(lag[0].initial.toInt(), 1);
        const auto window = ops::parameters(ops::MovingAverage);
        QCOMPARE(window[0].key, QStringLiteral("d"));
        QCOMPARE(window[0].minimum, 1);
        QCOMPARE(window[0].initial.toInt(), 5);
        QCOMPARE(ops::parameters(ops::ReplaceText).size(), 2);
        QCOMPARE(ops::parameters(ops::ReplaceMissing)[0].initial.toString(),
                 QStringLiteral("mean"));
        QCOMPARE(ops::imputeMethods().size(), 5);
        // Each pair holds the shown label first and then the word stored under the "method"
        // parameter, which is also the word that reaches the engine.
        QCOMPARE(ops::imputeMethods()[3],
                 qMakePair(QStringLiteral("Forward Fill"), QStringLiteral("ffill")));
        QVERIFY(ops::parameters(ops::LogNatural).isEmpty());
    }

    void proposedNames_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<Params>("parameters");
        QTest::addColumn<QString>("name");
        QTest::newRow("ln") << 0 << Params{} << "sales_ln";
        QTest::newRow("standardize") << 4 << Params{} << "sales_std";
        QTest::newRow("normalize") << 5 << Params{} << "sales_norm";
        QTest::newRow("trim") << 8 << Params{} << "sales_trim";
        QTest::newRow("day of month") << 13 << Params{} << "sales_day";
        QTest::newRow("lag 1") << 19 << Params{{"N", 1}} << "sales_lag1";
        // The sign of N picks the word and only its size is printed, so -3 gives lead3 and not
        // lag-3. With N = 0 the number is dropped and the suffix is plain lag.
        QTest::newRow("lead 3") << 19 << Params{{"N", -3}} << "sales_lead3";
        QTest::newRow("lag 0") << 19 << Params{{"N", 0}} << "sales_lag";
        QTest::newRow("first difference") << 20 << Params{} << "sales_diff1";
        QTest::newRow("moving average 12") << 24 << Params{{"d", 12}} << "sales_ma12";
        QTest::newRow("imputed") << 23 << Params{{"method", "mean"}} << "sales_imputed";
        // An id without a catalogue entry still yields a usable name, with the suffix _new.
        QTest::newRow("outside the catalogue") << 25 << Params{} << "sales_new";
    }

    void proposedNames() {
        QFETCH(int, operation);
        QFETCH(Params, parameters);
        // QTEST compares with the "name" column of the current data row, so the expected value
        // needs no QFETCH.
        QTEST(ops::proposedName(QStringLiteral("sales"), operation, parameters), "name");
    }

    void groupedList() {
        QComboBox combo;
        ops::fillGroupedOperations(&combo);
        // Four headings and 25 operations make 29 entries: Numeric at 0 with items 1-6, String at
        // 7 with 8-11, Date at 12 with 13-21, and Other at 22 with 23-28. The indexes below follow
        // from this layout.
        QCOMPARE(combo.count(), 4 + 25);
        QCOMPARE(combo.itemText(0), QStringLiteral("Numeric"));
        // A heading carries no data at all. Callers have to test isValid() first, since toInt() on
        // an invalid variant gives 0, which is also the id of Log (natural).
        QVERIFY(!combo.itemData(0).isValid());
        QVERIFY(combo.itemData(0, Qt::FontRole).value<QFont>().bold());
        // The item flags are only reachable through the standard item model behind the combo box,
        // so the cast has to succeed before they are checked.
        auto* items = qobject_cast<QStandardItemModel*>(combo.model());
        QVERIFY(items);
        QVERIFY(!(items->item(0)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable)));
        QCOMPARE(combo.itemText(1), QStringLiteral("  Log (natural)"));
        QCOMPARE(combo.itemData(1).toInt(), 0);
        QVERIFY(items->item(1)->flags() & Qt::ItemIsSelectable);
        QCOMPARE(combo.itemText(7), QStringLiteral("String"));
        QCOMPARE(combo.itemText(12), QStringLiteral("Date"));
        QCOMPARE(combo.itemText(22), QStringLiteral("Other"));
        QList<int> other;
        for (int i = 23; i < combo.count(); ++i) other << combo.itemData(i).toInt();
        QCOMPARE(other, (QList<int>{19, 20, 21, 22, 24, 23}));
        // Refilling replaces the grouped entries: the count falls from 29 to 5. The flat list has
        // no headings, and its labels are not indented.
        ops::fillOperations(&combo, CategoryColumn);
        QCOMPARE(combo.count(), 5);
        QCOMPARE(combo.itemText(0), QStringLiteral("Uppercase"));
        QCOMPARE(combo.itemData(4).toInt(), 23);
    }

    void listSignals() {
        Models m;
        TransformationDataModel& list = m.list;
        // The tester listens to the model during the whole test and checks its consistency on each
        // change, reporting a broken rule as a test failure.
        QAbstractItemModelTester tester(&list,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy modified(&list, &TransformationDataModel::transformationsModified);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        // Clearing a list that is already empty changes nothing, so neither a reset nor a
        // modification may be announced.
        list.clear();
        QVERIFY(modified.isEmpty());
        QVERIFY(reset.isEmpty());
        list.beginBulkAdd();
        list.endBulkAdd();
        // Ending a bulk add announces once even if nothing was added in between.
        QCOMPARE(modified.count(), 1);
        list.beginBulkAdd();
        for (int c = 0; c < 3; ++c) list.addTransformation(DataTransformation(c, c));
        // Within the bracket the row insertions are still signalled one by one, as views depend on
        // them. Only transformationsModified is held back, so its count stays at 1.
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(modified.count(), 1);
        // The bracket holds back additions only: an update inside it is announced at once, which
        // takes the count to 2, and the closing call then makes it 3.
        list.updateTransformation(0, DataTransformation(0, 3));
        QCOMPARE(modified.count(), 2);
        list.endBulkAdd();
        QCOMPARE(modified.count(), 3);
        list.addTransformation(DataTransformation(4, 4));
        QCOMPARE(modified.count(), 4);
        list.updateTransformation(-1, DataTransformation());
        // The list holds four rows here, 0 to 3, so row 4 is one past the end. Updates and
        // removals outside the range are ignored and stay silent.
        list.updateTransformation(4, DataTransformation());
        list.removeTransformation(4);
        QCOMPARE(modified.count(), 4);
        list.removeTransformation(3);
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(modified.count(), 5);
        list.clear();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(modified.count(), 6);
        QVERIFY(list.isEmpty());
    }

    // Adding a row that joins the statement above changes that row's text:
    // the view hears of it.
    void mergedRowAboveIsAnnounced() {
        Models m;
        m.add({record(0, 0)});
        // The spy is created after the first record, so what it catches comes from adding the
        // second one.
        QSignalSpy changed(&m.list, &QAbstractItemModel::dataChanged);
        m.list.addTransformation(record(1, 0));
        QVERIFY(!changed.isEmpty());
        // Argument 0 of dataChanged is the top left index. It must point at row 0, whose text
        // grows from "a" to "a":"b", and not at the new row.
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(m.list.statementText(0),
                 QStringLiteral("df[., \"a\":\"b\"] = ln(df[., \"a\":\"b\"])"));
    }

    void moves_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The row that Qt reports for a move, counted before the moved row is taken out. Moving
        // down therefore gives to + 1, as 0 to 1 gives 2, while moving up gives to itself. -1
        // marks a request that must do nothing.
        QTest::addColumn<int>("destination");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("0 to 1") << 0 << 1 << 2 << QList<int>{1, 0, 2};
        QTest::newRow("2 to 0") << 2 << 0 << 0 << QList<int>{2, 0, 1};
        QTest::newRow("0 to 2") << 0 << 2 << 3 << QList<int>{1, 2, 0};
        QTest::newRow("1 to 1") << 1 << 1 << -1 << QList<int>{0, 1, 2};
        QTest::newRow("0 to 3") << 0 << 3 << -1 << QList<int>{0, 1, 2};
        QTest::newRow("-1 to 0") << -1 << 0 << -1 << QList<int>{0, 1, 2};
    }

    void moves() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, destination);
        Models m;
        // All three records share an operation and differ only in their column, so the column
        // tells where each row started.
        m.add({DataTransformation(0, 0), DataTransformation(1, 0), DataTransformation(2, 0)});
        QSignalSpy moving(&m.list, &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy modified(&m.list, &TransformationDataModel::transformationsModified);
        m.list.moveTransformation(from, to);
        if (destination < 0) {
            QVERIFY(moving.isEmpty());
            QVERIFY(modified.isEmpty());
        } else {
            QCOMPARE(moving.count(), 1);
            // rowsAboutToBeMoved carries parent, start, end, destination parent and destination
            // row, so argument 1 is the source row and argument 4 the destination.
            QCOMPARE(moving.first().at(1).toInt(), from);
            QCOMPARE(moving.first().at(4).toInt(), destination);
            QCOMPARE(modified.count(), 1);
        }
        QList<int> order;
        for (int r = 0; r < 3; ++r) order << m.list.transformationAt(r).column();
        QTEST(order, "order");
    }

    void boundsAndRoles() {
        Models m;
        m.add({DataTransformation(0, 0), newColumn(1, 19, "b1", {{"N", 1}}),
               newColumn(2, 0, QString())});
        DataTransformation disabled = newColumn(3, 3, "d_abs");
        disabled.setEnabled(false);
        m.list.addTransformation(disabled);
        // Both neighbours of the valid range 0 to 3 give a default record, so a caller has to look
        // at the column, which is -1, to notice the miss.
        for (int row : {-1, 4}) {
            const DataTransformation t = m.list.transformationAt(row);
            QCOMPARE(t.column(), -1);
            QCOMPARE(t.operation(), 0);
            QVERIFY(t.overwrite());
        }
        QCOMPARE(m.list.columnNames(0), (QStringList{"a", "b", "c", "d", "e"}));
        // A row sees the original columns plus the names created by the rows above it, not its own
        // or later ones: row 2 knows b1 from row 1.
        QCOMPARE(m.list.columnNames(2), (QStringList{"a", "b", "c", "d", "e", "b1"}));
        // An index outside the list means the whole list. Row 2 adds nothing because its name is
        // empty, while d_abs is listed although its record is disabled.
        QCOMPARE(m.list.columnNames(-1), (QStringList{"a", "b", "c", "d", "e", "b1", "d_abs"}));
        QCOMPARE(m.list.columnNames(99), m.list.columnNames(-1));
        // The edit role hands out the complete record and not a text, even though the flags below
        // do not offer the row for editing in place.
        const QVariant edit = m.list.data(m.list.index(1), Qt::EditRole);
        QCOMPARE(edit.userType(), qMetaTypeId<DataTransformation>());
        QCOMPARE(edit.value<DataTransformation>().newColumnName(), QStringLiteral("b1"));
        QVERIFY(!m.list.data(m.list.index(1), Qt::DecorationRole).isValid());
        QVERIFY(!m.list.data(m.list.index(9), Qt::DisplayRole).isValid());
        QCOMPARE(m.list.data(m.list.index(0), Qt::ToolTipRole),
                 m.list.data(m.list.index(0), Qt::DisplayRole));
        QVERIFY(!(m.list.flags(m.list.index(0)) & Qt::ItemIsEditable));
        // The disabled record shows its statement but gives no step.
        QVERIFY(!m.list.statementText(3).isEmpty());
        // Four rows give three steps. The record with the empty new name still counts; only the
        // disabled one is left out.
        QCOMPARE(m.list.steps().size(), 3);
    }

    void argumentTexts_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<Params>("parameters");
        QTest::addColumn<QStringList>("arguments");
        // N arrives as text here and still comes out as a bare number, without quotes.
        QTest::newRow("lag") << 19 << Params{{"N", "-2"}} << QStringList{"-2"};
        QTest::newRow("replace escapes") << 9 << Params{{"Replace", "\\"}, {"Find", "a\"b\\"}}
                                         << QStringList{"\"a\\\"b\\\\\"", "\"\\\\\""};
        // Empty texts must still give two arguments, or the replacement would move into the place
        // of the search text.
        QTest::newRow("replace with empty texts")
            << 9 << Params{{"Find", ""}, {"Replace", ""}} << QStringList{"\"\"", "\"\""};
        // The method is put between quotes as it stands, without the escaping that Find and
        // Replace get.
        QTest::newRow("method is a fixed word")
            << 23 << Params{{"method", "m\"x"}} << QStringList{"\"m\"x\""};
        // A value stored as a double is written as a whole number, so 3.0 gives 3.
        QTest::newRow("window") << 24 << Params{{"d", 3.0}} << QStringList{"3"};
        // A missing key leaves the argument out; the initial value 5 from the catalogue is not
        // filled in here.
        QTest::newRow("absent key") << 24 << Params{} << QStringList{};
        QTest::newRow("key of another operation") << 0 << Params{{"N", 1}} << QStringList{};
    }

    void argumentTexts() {
        QFETCH(int, operation);
        QFETCH(Params, parameters);
        DataTransformation t(0, operation);
        t.setParameters(parameters);
        QTEST(TransformationDataModel::argumentTexts(t), "arguments");
    }

    void statementTexts_data() {
        QTest::addColumn<QVector<FakeSymbolModel::Column>>("columns");
        QTest::addColumn<QList<DataTransformation>>("records");
        // One entry per record. An empty string marks a row that was joined to the statement above
        // it.
        QTest::addColumn<QStringList>("texts");
        const auto cols = letters;
        QTest::newRow("ln in place") << cols << QList<DataTransformation>{record(1, 0)}
                                     << QStringList{"df[., \"b\"] = ln(df[., \"b\"])"};
        QTest::newRow("lag into a new column")
            << cols << QList<DataTransformation>{newColumn(4, 19, "e2", {{"N", 2}})}
            << QStringList{"__new_col = lag(df[., \"e\"], 2)\n"
                           "df = insertcols(df, \"e\", asdf(__new_col, \"e2\"))"};
        // In place, the location and scale get variables named after the column, here c_loc and
        // c_scale. The new-column form uses __loc and __scale instead.
        QTest::newRow("standardize in place")
            << cols << QList<DataTransformation>{record(2, 4)}
            << QStringList{
                   "{ df[., \"c\"], c_loc, c_scale } = rescale(df[., \"c\"], \"standardize\")"};
        QTest::newRow("standardize into a new column")
            << cols << QList<DataTransformation>{newColumn(2, 4, "z")}
            << QStringList{
                   "{ __new_col, __loc, __scale } = rescale(df[., \"c\"], \"standardize\")\n"
                   "df = insertcols(df, \"c\", asdf(__new_col, \"z\"))"};
        // The records come as d, then b, but the selection lists them in column order. They are
        // not neighbours, so they are named one by one, and a statement over several columns uses
        // the shared __loc and __scale.
        QTest::newRow("normalize group")
            << cols << QList<DataTransformation>{record(3, 5), record(1, 5)}
            << QStringList{"{ df[., \"b\" \"d\"], __loc, __scale } = rescale(df[., \"b\" \"d\"], "
                           "\"range\")",
                           ""};
        // Columns 0 to 2 are adjacent and shrink to the range "a":"c"; column 4 leaves a gap and
        // is named separately.
        QTest::newRow("ln over four columns")
            << cols
            << QList<DataTransformation>{record(0, 0), record(1, 0), record(2, 0), record(4, 0)}
            << QStringList{"df[., \"a\":\"c\" \"e\"] = ln(df[., \"a\":\"c\" \"e\"])", "", "", ""};
        // b and d share an operation, but the sqrt on c stands between them. Joining them would
        // move a step past another, so only consecutive records merge.
        QTest::newRow("runs never reorder")
            << cols << QList<DataTransformation>{record(1, 0), record(2, 1), record(3, 0)}
            << QStringList{"df[., \"b\"] = ln(df[., \"b\"])", "df[., \"c\"] = sqrt(df[., \"c\"])",
                           "df[., \"d\"] = ln(df[., \"d\"])"};
        QTest::newRow("difference and percent change")
            << cols
            << QList<DataTransformation>{record(0, 20), record(1, 20), newColumn(2, 21, "p")}
            << QStringList{
                   "df[., \"a\":\"b\"] = df[., \"a\":\"b\"] - lag(df[., \"a\":\"b\"])", "",
                   "__new_col = (df[., \"c\"] - lag(df[., \"c\"])) ./ lag(df[., \"c\"]) * 100\n"
                   "df = insertcols(df, \"c\", asdf(__new_col, \"p\"))"};
        // Differing parameters end a run: a is lagged by 1 on its own, while b and c share N = 2
        // and merge.
        QTest::newRow("parameters differ")
            << cols
            << QList<DataTransformation>{record(0, 19, {{"N", 1}}), record(1, 19, {{"N", 2}}),
                                         record(2, 19, {{"N", 2}})}
            << QStringList{"df[., \"a\"] = lag(df[., \"a\"], 1)",
                           "df[., \"b\":\"c\"] = lag(df[., \"b\":\"c\"], 2)", ""};
        QTest::newRow("new columns never merge")
            << cols << QList<DataTransformation>{newColumn(0, 3, "x"), newColumn(1, 3, "y")}
            << QStringList{"__new_col = abs(df[., \"a\"])\ndf = insertcols(df, \"a\", "
                           "asdf(__new_col, \"x\"))",
                           "__new_col = abs(df[., \"b\"])\ndf = insertcols(df, \"b\", "
                           "asdf(__new_col, \"y\"))"};
        QTest::newRow("empty new name still inserts")
            << cols << QList<DataTransformation>{newColumn(0, 3, QString())}
            << QStringList{"__new_col = abs(df[., \"a\"])\ndf = insertcols(df, \"a\", "
                           "asdf(__new_col, \"\"))"};
        // The same column twice ends the run: the preview applies the
        // operation twice, and so does the code.
        QTest::newRow("repeated column")
            << cols << QList<DataTransformation>{record(0, 1), record(1, 1), record(0, 1)}
            << QStringList{"df[., \"a\":\"b\"] = sqrt(df[., \"a\":\"b\"])", "",
                           "df[., \"a\"] = sqrt(df[., \"a\"])"};
        // The replacement text %1 has to survive as it is, which fails if the text is put into a
        // template that is filled again afterwards.
        QTest::newRow("replace text")
            << cols << QList<DataTransformation>{record(0, 9, {{"Find", "x\""}, {"Replace", "%1"}})}
            << QStringList{"df[., \"a\"] = strreplace(df[., \"a\"], \"x\\\"\", \"%1\")"};
        const QVector<FakeSymbolModel::Column> odd = {{"my col", NumberColumn},
                                                      {"q\"\\", NumberColumn},
                                                      {"1st", NumberColumn},
                                                      {"%1", NumberColumn}};
        QTest::newRow("space in a name")
            << odd << QList<DataTransformation>{record(0, 4)}
            << QStringList{"{ df[., \"my col\"], my_col_loc, my_col_scale } = rescale(df[., \"my "
                           "col\"], \"standardize\")"};
        // In the selection, the quote and the backslash are escaped. In a variable name each
        // becomes an underscore, so this two-character problem turns q plus two characters into
        // q__ and then q___loc.
        QTest::newRow("quote and backslash in a name")
            << odd << QList<DataTransformation>{record(1, 5), newColumn(1, 0, "n\"")}
            << QStringList{"{ df[., \"q\\\"\\\\\"], q___loc, q___scale } = rescale(df[., "
                           "\"q\\\"\\\\\"], \"range\")",
                           "__new_col = ln(df[., \"q\\\"\\\\\"])\n"
                           "df = insertcols(df, \"q\\\"\\\\\", asdf(__new_col, \"n\\\"\"))"};
        // A variable name cannot start with the digit, so an underscore goes in front, while the
        // selection keeps "1st" unchanged.
        QTest::newRow("leading digit") << odd << QList<DataTransformation>{record(2, 4)}
                                       << QStringList{"{ df[., \"1st\"], _1st_loc, _1st_scale } = "
                                                      "rescale(df[., \"1st\"], \"standardize\")"};
        QTest::newRow("placeholder in a name is filled once")
            << odd << QList<DataTransformation>{record(3, 20)}
            << QStringList{"df[., \"%1\"] = df[., \"%1\"] - lag(df[., \"%1\"])"};
        // A column position that does not exist gives an empty name and still a statement, not an
        // empty row that would look merged.
        QTest::newRow("no such column") << cols << QList<DataTransformation>{record(-1, 0)}
                                        << QStringList{"df[., \"\"] = ln(df[., \"\"])"};
    }

    void statementTexts() {
        QFETCH(QVector<FakeSymbolModel::Column>, columns);
        QFETCH(QList<DataTransformation>, records);
        Models m(columns);
        m.add(records);
        QTEST(m.texts(), "texts");
        QCOMPARE(m.list.statementTexts(), m.texts());
        // The apply code is the code the preview shows.
        QCOMPARE(m.symbols.transformationCode(QStringLiteral("df"), m.list.steps()),
                 m.previewLines());
        // Merged rows show no text but remain steps of their own. All records here are enabled, so
        // the counts agree.
        QCOMPARE(m.list.steps().size(), records.size());
    }

    void delegate() {
        Models m;
        m.add({record(0, 0), record(1, 0)});
        TransformationListDelegate delegate;
        QStyleOptionViewItem option;
        // Row 1 joined the statement of row 0 and has no text of its own, so it takes no space in
        // the list.
        QCOMPARE(delegate.sizeHint(option, m.list.index(1)), QSize(0, 0));
        const QSize first = delegate.sizeHint(option, m.list.index(0));
        QCOMPARE(first.width(), 300);
        QVERIFY(first.height() > 16);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(0, 0));
    }

    // Every operation, run in the engine on the fixture; the values read
    // back equal numpy's.
    void runInTheEngine_data() {
        // The tag of each row is also the key into the reference data, so renaming a row here
        // means renaming it in the script. "results" lists the expressions read back, in the order
        // in which the reference joins their values.
        QTest::addColumn<QList<DataTransformation>>("records");
        QTest::addColumn<QStringList>("results");
        const auto in = [](int column, int op, const Params& p = {}) {
            return QList<DataTransformation>{record(column, op, p)};
        };
        const auto col = [](const char* name) {
            return QStringList{QStringLiteral("df[., \"%1\"]").arg(name)};
        };
        QTest::newRow("ln") << in(1, 0) << col("b");
        QTest::newRow("sqrt") << in(1, 1) << col("b");
        QTest::newRow("exp") << in(2, 2) << col("c");
        QTest::newRow("abs") << in(2, 3) << col("c");
        // In-place scaling also leaves b_loc and b_scale in the workspace, so those are read back
        // and compared along with the column.
        QTest::newRow("standardize") << in(1, 4) << QStringList{"df[., \"b\"]", "b_loc", "b_scale"};
        QTest::newRow("standardize new")
            << QList<DataTransformation>{newColumn(1, 4, "z")} << col("z");
        QTest::newRow("rescale") << in(1, 5) << QStringList{"df[., \"b\"]", "b_loc", "b_scale"};
        QTest::newRow("upper") << in(4, 6) << col("txt");
        QTest::newRow("lower category") << in(5, 7) << col("grp");
        QTest::newRow("trim") << in(4, 8) << col("txt");
        QTest::newRow("trim category") << in(5, 8) << col("grp");
        // Finds the backslash and puts a slash and a quote in its place, so a\b becomes a/"b. Both
        // arguments pass through the escaping and have to arrive in the engine intact.
        QTest::newRow("replace") << in(4, 9, {{"Find", "\\"}, {"Replace", "/\""}}) << col("txt");
        // The position in this array plus 10 is the operation id, so the order must follow the
        // catalogue: "day of month" at index 3 is operation 13.
        const char* parts[] = {"year",   "month",   "day name", "day of month", "hour",
                               "minute", "quarter", "second",   "week"};
        for (int i = 0; i < 9; ++i) {
            // Day names are texts, which a date column cannot hold: they go
            // into a new column.
            if (10 + i == ops::ExtractDayName)
                QTest::newRow(parts[i])
                    << QList<DataTransformation>{newColumn(3, 10 + i, "dn")} << col("dn");
            else
                QTest::newRow(parts[i]) << in(3, 10 + i) << col("when");
        }
        QTest::newRow("lag 2") << in(0, 19, {{"N", 2}}) << col("a");
        QTest::newRow("lead 1 new")
            << QList<DataTransformation>{newColumn(0, 19, "a_lead1", {{"N", -1}})}
            << col("a_lead1");
        QTest::newRow("lag date") << in(3, 19, {{"N", 1}}) << col("when");
        QTest::newRow("first difference") << in(0, 20) << col("a");
        QTest::newRow("first difference new")
            << QList<DataTransformation>{newColumn(0, 20, "a_diff1")} << col("a_diff1");
        QTest::newRow("percent change") << in(1, 21) << col("b");
        QTest::newRow("cumulative sum") << in(2, 22) << col("c");
        QTest::newRow("impute mean") << in(0, 23, {{"method", "mean"}}) << col("a");
        QTest::newRow("impute median new")
            << QList<DataTransformation>{newColumn(0, 23, "m", {{"method", "median"}})} << col("m");
        QTest::newRow("impute ffill date") << in(3, 23, {{"method", "ffill"}}) << col("when");
        QTest::newRow("moving average") << in(1, 24, {{"d", 3}}) << col("b");
        // Recorded as c, then a, but merged into a single statement over both columns. The results
        // are read as a, then c.
        QTest::newRow("abs over a and c") << QList<DataTransformation>{record(2, 3), record(0, 3)}
                                          << QStringList{"df[., \"a\"]", "df[., \"c\"]"};
        QTest::newRow("exp over a to c")
            << QList<DataTransformation>{record(0, 2), record(1, 2), record(2, 2)}
            << QStringList{"df[., \"a\"]", "df[., \"b\"]", "df[., \"c\"]"};
        // Position 6 is column d in the fixture, unlike in letters, where d is 3.
        QTest::newRow("rescale over b and d")
            << QList<DataTransformation>{record(1, 5), record(6, 5)}
            << QStringList{"df[., \"b\"]", "df[., \"d\"]"};
        // The same column twice gives two statements, so the root is taken twice: 16 in b goes to
        // 4 and then to 2.
        QTest::newRow("sqrt twice")
            << QList<DataTransformation>{record(1, 1), record(1, 1)} << col("b");
    }

    void runInTheEngine() {
        QFETCH(QList<DataTransformation>, records);
        QFETCH(QStringList, results);
        const QJsonArray expected =
            reference().value(QString::fromLatin1(QTest::currentDataTag())).toArray();
        // Catches both a script that did not run and a tag it does not know. Without this check,
        // first() and last() below would be called on an empty array.
        QVERIFY2(!expected.isEmpty(), "no reference from transform_reference.py");
        Models m(fixtureColumns);
        m.add(records);
        QString code = QString::fromLatin1(fixtureCode);
        // The preview lines carry no terminator, so each one gets its semicolon here before it is
        // run after the fixture.
        for (const QString& line : m.previewLines()) code += line + QStringLiteral(";\n");
        WorkspaceHandle_struct* workspace = ORVIK_NewWorkspace("transformations");
        QVERIFY(workspace);
        ExpressionEvaluator evaluator;
        QJsonArray actual;
        for (int i = 0; i < results.size(); ++i) {
            // The code is sent with the first expression only. The later ones read what it left
            // behind in the same workspace, which is why one handle is shared by the whole loop.
            std::unique_ptr<SymbolView> view(evaluateInPrivateWorkspace(
                &evaluator, results[i], i == 0 ? code : QString(), workspace));
            QVERIFY2(view, qPrintable(code + evaluator.message));
            // Either end may be a missing value, which is null in the reference, so both are
            // checked before the column is taken for numbers.
            const bool texts = expected.first().isString() || expected.last().isString();
            for (qint64 r = 0; r < view->rows; ++r) {
                if (texts) {
                    actual.append(view->cellValue(r, 0, General, 15).toString());
                } else {
                    // The values lie row by row, so r * cols is the first column of row r. A NaN
                    // becomes JSON null, the form in which the reference gives a missing number.
                    const double v = view->real[r * view->cols];
                    actual.append(std::isnan(v) ? QJsonValue() : QJsonValue(v));
                }
            }
        }
        // The values are already copied into actual, so the workspace can go before the
        // comparisons, which leave the function at the first mismatch.
        ORVIK_FreeWorkspace(workspace);
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonValue e = expected[i];
            const QJsonValue a = actual[i];
            const QString where =
                QStringLiteral("%1: element %2 is %3, not %4\n%5")
                    .arg(QTest::currentDataTag())
                    .arg(i)
                    .arg(QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson()),
                         QString::fromUtf8(QJsonDocument(QJsonArray{e}).toJson()), code);
            // Texts and missing values must match exactly. A number on one side and a missing
            // value on the other also lands here and fails.
            if (e.isNull() || e.isString() || a.isNull() || a.isString()) {
                // A missing text shows as the missing-value text.
                if (e.isNull() && a.isString()) continue;
                QVERIFY2(a == e, qPrintable(where));
            } else {
                // The tolerance is relative above 1 and absolute below: 1e-12 for an expected 0.5,
                // but about 0.0017 for a date value such as 1704067200.
                QVERIFY2(std::fabs(a.toDouble() - e.toDouble()) <=
                             1e-12 * std::max(1.0, std::fabs(e.toDouble())),
                         qPrintable(where));
            }
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVIK_QT_TEST(TransformationsTest)
#include "transformations_test.moc"
