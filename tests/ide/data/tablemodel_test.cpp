// The symbol table model over values of a real engine workspace: its grid,
// cell texts per format and precision, the roles, the blocked state, cell
// edits read back as the engine element's bits (a missing or NaN value
// equals only its own pattern), reloads, pending column edits and the
// column highlight.
#include "workspace_fixture.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtTest/QAbstractItemModelTester>

#include <memory>

#include "data/orviktablemodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace {

// The bit pattern of the engine's missing value. Read as a double it is a NaN, so == can't find
// it, and the tests compare patterns instead.
constexpr quint64 Missing = 0x7FFFFFFF00000000ULL;

quint64 bitsOf(double d) {
    return fixture::bits(&d);
}

// Returns a plain pointer, unlike a smart one that frees itself. Callers either hand it to a model
// or wrap it, as engineValue does.
SymbolView* view(const char* name) {
    return SymbolUtil::globalSymbolView(QString::fromLatin1(name));
}

// Reads the element straight from the engine's memory, past the model and its view. It fits dense
// real matrices only, as i counts doubles from the start of the data, and nothing checks it
// against the size.
quint64 elementBits(const char* name, int i) {
    return fixture::bits(static_cast<const double*>(fixture::global(name)->data) + i);
}

// The engine's own answer to an expression, as a number.
double engineValue(const QByteArray& expression) {
    // The result goes through the global tmres. A failing expression gives -999, which no caller
    // expects, so the comparison fails there instead of passing by chance.
    if (!fixture::run("tmres = " + expression + ";")) return -999;
    std::unique_ptr<SymbolView> v(view("tmres"));
    return v->cellValue(0, 0, Raw, 15).toDouble();
}

struct Model {
    explicit Model(const char* name) : model(view(name)) {}
    // Turns an invalid result into an empty string. A test that must tell "no value" from an empty
    // text calls data() itself and checks isValid().
    QString text(int row, int column, int role = Qt::DisplayRole) const {
        return model.data(model.index(row, column), role).toString();
    }
    OrvikTableModel model;
};

} // namespace

Q_DECLARE_METATYPE(CellFormat)

class TableModelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // QSignalSpy stores signal arguments as QVariants. The orientation in headerDataChanged
        // has to be a registered type to be recorded.
        qRegisterMetaType<Qt::Orientation>();
        QVERIFY(fixture::ready());
        // These two preferences are the default column format for the models made later. The 3
        // expected in grids_data, and after the change of shape in reloads, is this value.
        PreferencesData::instance().setValue(PreferencesData::MtxFormat, 3);
        PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 15);
    }

    // kind is the format expected for each column right after loading; -1 marks values for which
    // the model has no cells at all.
    void grids_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("kind");
        QTest::newRow("matrix") << "x" << 3 << 4 << 3;
        QTest::newRow("complex doubles its columns") << "cx" << 2 << 6 << 3;
        // String columns get format 4, character, whatever the preference says.
        QTest::newRow("string array prints text") << "sa" << 2 << 3 << 4;
        QTest::newRow("plane of a 3-d array") << "a3" << 3 << 4 << 3;
        QTest::newRow("dataframe") << "df" << 3 << 3 << 3;
        QTest::newRow("sparse nonzeros") << "sp5" << 5 << 3 << 3;
        // The view offers an empty matrix as one cell with a missing value. The model shows no
        // rows or columns for it.
        QTest::newRow("empty matrix") << "emp" << 0 << 0 << -1;
        QTest::newRow("structure") << "p2" << 0 << 0 << -1;
        QTest::newRow("procedure") << "twice" << 0 << 0 << -1;
    }

    void grids() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        OrvikTableModel model(nullptr);
        QSignalSpy types(&model, &OrvikTableModel::symbolTypeChanged);
        // The tester and the spy are attached before the symbol is set, so they see the change
        // from an empty model to a filled one, and not just the final state.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        SymbolView* v = view(name.toLatin1().constData());
        // The type is read before the view is handed to the model, so the test doesn't touch the
        // view afterwards.
        const int type = int(v->type);
        model.setSymbol(v);
        QTEST(model.rowCount(), "rows");
        QTEST(model.columnCount(), "columns");
        // The signal is expected once even for values without cells, and it carries the type of
        // the view.
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.at(0).at(0).toInt(), type);
        if (kind >= 0)
            for (int c = 0; c < model.columnCount(); ++c)
                QCOMPARE(int(model.columnFormat(c).kind), kind);
        else
            QVERIFY(!model.data(model.index(0, 0)).isValid());
        QCOMPARE(model.isStringSymbol(), type == 15);
        QVERIFY(model.startRow() == -1 && model.endRow() == -1);
    }

    void cellTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        // precision counts the digits after the point for decimal and scientific, but significant
        // digits for compact: 3.14159265 gives 3.14 with 2 decimals and 3.142 with 4 significant
        // digits.
        QTest::newRow("decimal") << "sc" << 0 << 0 << 1 << 2 << "3.14";
        QTest::newRow("scientific") << "sc" << 0 << 0 << 2 << 3 << "3.142e+00";
        QTest::newRow("compact") << "sc" << 0 << 0 << 3 << 4 << "3.142";
        // Compact drops trailing zeros, so 15 digits show no more than the value has.
        QTest::newRow("compact full") << "sc" << 0 << 0 << 3 << 15 << "3.14159265";
        QTest::newRow("decimal integer") << "x" << 1 << 2 << 1 << 3 << "7.000";
        QTest::newRow("imaginary part") << "cx" << 0 << 3 << 1 << 1 << "-4.0";
        // Special values print as their words in decimal, scientific and compact alike, and the
        // precision has no effect on them.
        QTest::newRow("plus infinity") << "sp" << 0 << 0 << 1 << 2 << "+INF";
        QTest::newRow("minus infinity") << "sp" << 0 << 1 << 3 << 2 << "-INF";
        QTest::newRow("missing") << "sp" << 0 << 2 << 2 << 2 << ".";
        QTest::newRow("denormal") << "sp" << 0 << 3 << 1 << 2 << "+DEN";
        QTest::newRow("string element") << "sa" << 0 << 2 << 4 << 15 << "bc";
        // Labels and dates come from the column's own type, so the compact format set here doesn't
        // turn them into numbers.
        QTest::newRow("category label") << "df" << 0 << 2 << 3 << 15 << "two";
        QTest::newRow("category key without label") << "df" << 1 << 2 << 3 << 15 << "5";
        QTest::newRow("date in UTC") << "df" << 0 << 1 << 3 << 15 << "1970-01-02";
        QTest::newRow("own date format") << "dff" << 1 << 1 << 3 << 15 << "15/03/2020 00:00:00.250";
    }

    void cellTexts() {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, kind);
        QFETCH(int, precision);
        Model m(name.toLatin1().constData());
        m.model.setColumnFormat(column, kind);
        m.model.setColumnPrecision(column, precision);
        // The three roles must agree on the rounded text. The full number comes from Qt::EditRole,
        // which the roles test covers.
        for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole)})
            QTEST(m.text(row, column, role), "text");
    }

    void roles() {
        Model m("sc");
        m.model.setColumnFormat(0, Decimal);
        m.model.setColumnPrecision(0, 2);
        const QModelIndex cell = m.model.index(0, 0);
        // An editor gets the stored number and not the displayed 3.14. Otherwise, opening a cell
        // and confirming it could cut the value to two decimals.
        QCOMPARE(m.model.data(cell, Qt::EditRole), QVariant(3.14159265));
        // Copied text keeps the column's decimal format but ignores its precision: 15 digits after
        // the point where the cell shows two.
        QCOMPARE(m.model.data(cell, OrvikTableModel::CopyTextRole).toString(),
                 QStringLiteral("3.141592650000000"));
        QCOMPARE(m.model.data(cell, OrvikTableModel::ColumnIdRole), QVariant(0u));
        QVERIFY(!m.model.data(cell, Qt::UserRole + 2).isValid());
        QVERIFY(!m.model.data(cell, Qt::BackgroundRole).isValid());
        QVERIFY(!m.model.data(cell, Qt::DecorationRole).isValid());

        QVERIFY(qobject_cast<ModelDimensionInterface*>(&m.model));
        Model df("df");
        // A dataframe column has a nonzero id, while the plain scalar above gives 0.
        QVERIFY(df.model.data(df.model.index(0, 2), OrvikTableModel::ColumnIdRole).toUInt() != 0);
        QCOMPARE(df.model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("grp"));
        QCOMPARE(df.model.headerData(2, Qt::Vertical).toInt(), 3);

        // Blocked: nothing is read from the engine, nothing written.
        m.model.blockSignals(true);
        // The model itself checks the blocked state. blockSignals() of QObject alone would silence
        // signals but leave data() and setData() working.
        QVERIFY(!m.model.data(cell).isValid());
        QVERIFY(!m.model.headerData(0, Qt::Horizontal).isValid());
        QCOMPARE(m.model.flags(cell), Qt::ItemFlags(Qt::ItemIsEnabled));
        QVERIFY(!m.model.setData(cell, "5"));
        m.model.blockSignals(false);
        QCOMPARE(m.model.flags(cell), Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                          Qt::ItemIsEditable | Qt::ItemNeverHasChildren);
        QCOMPARE(m.model.flags(QModelIndex()), Qt::ItemFlags());
    }

    // start is an engine expression for the first element and bits its expected pattern
    // afterwards. written is false both for input that is refused and for input too close to the
    // present value to count as a change.
    void edits_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<quint64>("bits");
        // The typed number differs by 1e-13 relative to 1, which is below the tolerance, so the
        // element keeps its exact bits.
        QTest::newRow("within 1e-12")
            << QByteArray("1") << 1 << "1.0000000000001" << false << bitsOf(1);
        QTest::newRow("relative change")
            << QByteArray("1") << 1 << "1.00001" << true << bitsOf(1.00001);
        // A relative difference says nothing when the present value is 0, so there the absolute
        // one decides: 1e-13 is dropped, and 1e-11 in the next row is written.
        QTest::newRow("near 0 absolute") << QByteArray("0") << 1 << "1e-13" << false << bitsOf(0);
        QTest::newRow("near 0 written") << QByteArray("0") << 2 << "1e-11" << true << bitsOf(1e-11);
        // A missing value is a NaN, and comparisons with it are false. A plain "differs by more
        // than the tolerance" test would therefore skip this write, and the next rows try the
        // other directions.
        QTest::newRow("missing over number") << QByteArray("5") << 3 << "." << true << Missing;
        QTest::newRow("missing over 0") << QByteArray("0") << 3 << "." << true << Missing;
        QTest::newRow("0 over missing") << QByteArray("error(0)") << 3 << "0" << true << bitsOf(0);
        // 1e308 * 10 overflows to infinity, and infinity minus infinity is a NaN that need not
        // have the pattern of the missing value.
        QTest::newRow("number over NaN")
            << QByteArray("1e308*10 - 1e308*10") << 1 << "2" << true << bitsOf(2);
        QTest::newRow("not a number") << QByteArray("1") << 3 << "abc" << false << bitsOf(1);
        QTest::newRow("general stores") << QByteArray("1") << 0 << "7" << true << bitsOf(7);
        // Read as a number, the bytes of "ab" are about 1.2e-319, well within the tolerance of 0.
        // The write must still happen, so the numeric comparison can't be what decides it.
        QTest::newRow("text over 0 in a character column")
            << QByteArray("0") << 4 << "ab" << true << quint64(0x6261);
    }

    void edits() {
        QFETCH(QByteArray, start);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        // The 9 is joined on as a second column. It is checked after the edit to show that the
        // write stayed inside its own element.
        QVERIFY(fixture::run("tmw = (" + start + ") ~ 9;"));
        Model m("tmw");
        m.model.setColumnFormat(0, kind);
        QSignalSpy changed(&m.model, &QAbstractItemModel::dataChanged);
        const bool written = m.model.setData(m.model.index(0, 0), typed, Qt::EditRole);
        QTEST(written, "written");
        // Views repaint on dataChanged, so it must come once for a stored edit and not at all for
        // a dropped one.
        QCOMPARE(changed.size(), written ? 1 : 0);
        QTEST(elementBits("tmw", 0), "bits");
        QCOMPARE(elementBits("tmw", 1), bitsOf(9));
        // The engine reads what the cell shows.
        QFETCH(quint64, bits);
        if (bits == Missing) QCOMPARE(engineValue("ismiss(tmw[1, 1])"), 1.0);
    }

    void editsRefused() {
        QVERIFY(fixture::run("tmw = { 1 2 };"));
        Model m("tmw");
        // Only Qt::EditRole writes. The same text under another role must leave the value alone.
        QVERIFY(!m.model.setData(m.model.index(0, 0), "5", Qt::DisplayRole));
        QVERIFY(!m.model.setData(m.model.index(0, 9), "5"));
        Model s("sa");
        QVERIFY(!s.model.setData(s.model.index(0, 0), "5"));
        QCOMPARE(s.text(0, 0), QStringLiteral("a"));
        Model sp("sp5");
        QVERIFY(!sp.model.setData(sp.model.index(0, 0), "5"));
    }

    void editInSecondPlane() {
        QVERIFY(fixture::run("tma = areshape(seqa(1, 1, 12), 2|2|3);"));
        Model m("tma");
        // Plane indices count from 1. The array is two planes of 2x3, so index 2 of the first
        // dimension starts at element 6, which holds 7.
        m.model.setPlaneIndex(0, 2);
        QCOMPARE(m.text(0, 0), QStringLiteral("7"));
        // 7 is the present value of the second plane: no change.
        QVERIFY(!m.model.setData(m.model.index(0, 0), "7"));
        QVERIFY(m.model.setData(m.model.index(0, 0), "70"));
        // Asks the engine for both planes. A write that left out the plane offset would show up as
        // 70 in the first plane.
        QCOMPARE(engineValue("arraytomat(tma[2, 1, 1])"), 70.0);
        QCOMPARE(engineValue("arraytomat(tma[1, 1, 1])"), 1.0);
    }

    void reloads() {
        QVERIFY(fixture::run("tmr = { 1 2 3, 4 5 6 };"));
        OrvikTableModel model(view("tmr"));
        model.setColumnFormat(1, Scientific);
        QSignalSpy types(&model, &OrvikTableModel::symbolTypeChanged);
        // The assignment gives tmr a new value, so the model has to look the symbol up again by
        // name before its cells can be read.
        QVERIFY(fixture::run("tmr = tmr * 2;"));
        model.reloadSymbol();
        // With type and shape unchanged, a reload keeps the column formats and sends no type
        // signal, so refreshing after each run doesn't lose the user's settings.
        QCOMPARE(int(model.columnFormat(1).kind), int(Scientific));
        QCOMPARE(types.size(), 0);
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("12"));

        QVERIFY(fixture::run("tmr = tmr | { 7 8 9 };"));
        model.reloadSymbol();
        QCOMPARE(model.rowCount(), 3);
        // A third row changes the shape, and the formats fall back to the default. The type is
        // still a matrix, so there is no type signal.
        QCOMPARE(int(model.columnFormat(1).kind), 3);
        QCOMPARE(types.size(), 0);

        QVERIFY(fixture::run("tmr = \"a\" $| \"b\";"));
        model.reloadSymbol();
        QCOMPARE(types.size(), 1);
        // takeFirst() empties the spy, so that the count of 1 further down belongs to the next
        // reload alone.
        QCOMPARE(types.takeFirst().at(0).toInt(), 15);
        QCOMPARE(int(model.columnFormat(0).kind), int(Character));

        QSignalSpy state(&model, &OrvikTableModel::stateChanged);
        QSignalSpy caption(&model, &OrvikTableModel::captionChanged);
        QVERIFY(fixture::run("clear tmr; tmr = 0; delete tmr;") || true);
        model.setSymbolName("tmgone");
        // No symbol has this name, so the reload must leave an empty model, report type -1 and
        // still show the name in the caption.
        model.reloadSymbol();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.takeFirst().at(0).toInt(), -1);
        QCOMPARE(state.size(), 1);
        QCOMPARE(caption.takeLast().at(0).toString(), QStringLiteral("tmgone"));
        QVERIFY(!model.data(model.index(0, 0)).isValid());
    }

    void reloadReturnsToTheFirstPlane() {
        QVERIFY(fixture::run("tma = areshape(seqa(1, 1, 12), 2|2|3);"));
        OrvikTableModel model(view("tma"));
        model.nextPlane();
        // planeOffset counts elements: one step is a whole plane of 2 * 3 = 6. It is what the
        // view's cell functions take as their plane argument.
        QCOMPARE(model.planeOffset, 6LL);
        model.reloadSymbol();
        QCOMPARE(model.planeOffset, 0LL);
        QCOMPARE(model.planeIndices(), QList<int>{1});
    }

    void columnNames_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        // df's own names are id, when and grp; column 1 starts with the
        // pending name "c".
        QTest::newRow("cleaned") << 0 << " my col# " << true << "my col_";
        // Characters that are not allowed are replaced one by one, not removed, so a name made up
        // of them alone is still accepted.
        QTest::newRow("only others") << 0 << "%%" << true << "__";
        // Spaces at the ends are cut off first, which leaves nothing here, and an empty name is
        // refused.
        QTest::newRow("spaces only") << 0 << "   " << false << "id";
        QTest::newRow("own name of another column") << 0 << "grp" << false << "id";
        // Column 1 is shown as "c", but its own name stays reserved. Otherwise, undoing that
        // rename would leave two columns called "when".
        QTest::newRow("own name of a renamed column") << 0 << "when" << false << "id";
        QTest::newRow("a pending name") << 0 << "c" << false << "id";
        QTest::newRow("back to its own name") << 1 << "when" << true << "when";
        // The way back to the own name takes the exact text only. With the spaces, the name is
        // cleaned first and then clashes with the reserved "when", though it is the column's own.
        QTest::newRow("own name reached by cleaning") << 1 << " when " << false << "c";
    }

    void columnNames() {
        QFETCH(int, column);
        QFETCH(QString, name);
        Model m("df");
        // The pending name is set before the spy exists, so its header signal isn't counted below.
        QVERIFY(m.model.setColumnName(1, "c"));
        QSignalSpy header(&m.model, &QAbstractItemModel::headerDataChanged);
        QTEST(m.model.setColumnName(column, name), "accepted");
        QFETCH(bool, accepted);
        QCOMPARE(header.size(), accepted ? 1 : 0);
        QTEST(m.model.columnName(column), "shown");
        QTEST(m.model.headerData(column, Qt::Horizontal).toString(), "shown");
    }

    void pendingEdits() {
        Model m("dff");
        QVERIFY(m.model.setColumnName(2, "x"));
        QVERIFY(!m.model.setColumnName(0, "x"));
        QVERIFY(m.model.setColumnName(0, "a"));
        // The edits come back ordered by column, although column 2 was renamed first.
        QCOMPARE(m.model.sortedNameEdits(), (QList<QPair<int, QString>>{{0, "a"}, {2, "x"}}));

        // Types: a plain matrix column has none unless one is pending.
        Model x("x");
        QCOMPARE(x.model.columnType(0), -1);
        QVERIFY(x.model.setColumnType(0, 3));
        QCOMPARE(x.model.columnType(0), 3);
        // An index past the last column gives -1, the same answer as for a column without a type.
        QCOMPARE(x.model.columnType(x.model.columnCount()), -1);
        QCOMPARE(m.model.columnType(1), 3);
        QCOMPARE(m.model.columnType(2), 2);

        // Date formats: the own format removes a pending one.
        const QString own = m.model.columnDateFormat(1);
        QCOMPARE(own, QStringLiteral("%d/%m/%Y %H:%M:%S.%L"));
        m.model.setColumnDateFormat(1, QString());
        QCOMPARE(m.text(1, 1), QStringLiteral("2020-03-15"));
        m.model.setColumnDateFormat(1, "%Y");
        QCOMPARE(m.text(0, 1), QStringLiteral("1970"));
        QCOMPARE(m.model.sortedDateFormatEdits(), (QList<QPair<int, QString>>{{1, "%Y"}}));
        // Setting the format the column already has in the engine's record is no edit, so the
        // pending entry goes away instead of staying as a change without effect.
        m.model.setColumnDateFormat(1, own);
        QCOMPARE(m.model.columnDateFormat(1), own);
        QVERIFY(m.model.sortedDateFormatEdits().isEmpty());

        // Mappings: shown in the cells, kept only while modified.
        CategoryDefinitions mapping = m.model.columnMapping(2);
        QCOMPARE(mapping.labelForKey(2), QStringLiteral("two"));
        // The second entry is the one with key 2. Rows 0 and 2 hold that key and show the new
        // label, while row 1 holds 5, which has no label, and keeps showing its number.
        mapping.entries()[1].setNewLabel("TWO");
        m.model.setColumnMapping(2, mapping);
        QCOMPARE(m.text(0, 2), QStringLiteral("TWO"));
        QCOMPARE(m.text(2, 2), QStringLiteral("TWO"));
        QCOMPARE(m.text(1, 2), QStringLiteral("5"));
        QCOMPARE(m.model.sortedMappingEdits().size(), 1);
        QVERIFY(m.model.isColumnModified(2));
        // A mapping equal to the column's own labels removes the pending edit, even though it is a
        // newly built object.
        m.model.setColumnMapping(2,
                                 CategoryDefinitions(QHash<int, QString>{{1, "one"}, {2, "two"}}));
        QVERIFY(m.model.sortedMappingEdits().isEmpty());

        // A filter alone marks a column modified; revert keeps the
        // transformed columns and the highlight.
        x.model.setColumnFiltered(3, true);
        x.model.setColumnFiltered(2, false);
        QVERIFY(x.model.isColumnModified(3));
        QVERIFY(!x.model.isColumnModified(2));
        m.model.setColumnTransformed(0, true);
        m.model.setHighlightedColumns({0});
        QSignalSpy reset(&m.model, &QAbstractItemModel::modelReset);
        m.model.revertColumnChanges();
        // Reverting can change names, types and cell texts of many columns at once, so it is
        // announced as one model reset.
        QCOMPARE(reset.size(), 1);
        QVERIFY(m.model.sortedNameEdits().isEmpty());
        QCOMPARE(m.model.columnName(0), QStringLiteral("id"));
        QVERIFY(m.model.isColumnTransformed(0));
        QVERIFY(m.model.data(m.model.index(0, 0), Qt::BackgroundRole).isValid());
    }

    void highlight() {
        Model m("dfs");
        QVERIFY(fixture::run("tmh = { 1 2 };"));
        Model x("tmh");
        QSignalSpy changed(&x.model, &QAbstractItemModel::dataChanged);
        QSignalSpy header(&x.model, &QAbstractItemModel::headerDataChanged);
        x.model.clearHighlight();
        // Clearing when nothing is highlighted must not cause a repaint.
        QCOMPARE(changed.size() + header.size(), 0);
        x.model.setHighlightedColumns({});
        x.model.setHighlightedColumns({1});
        x.model.setHighlightedColumns({1});
        // Three calls give three signals: setting columns always announces itself, even for the
        // empty list and for the same list again. Only clearing checks whether there is anything
        // to do.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(header.size(), 3);
        QCOMPARE(changed.last().at(2).value<QVector<int>>(), QVector<int>{Qt::BackgroundRole});
        // The cell color is the header color with an alpha of 25 out of 255, about a tenth, so the
        // text stays readable over it.
        QCOMPARE(x.model.data(x.model.index(0, 1), Qt::BackgroundRole).value<QColor>(),
                 QColor(66, 133, 244, 25));
        QVERIFY(!x.model.data(x.model.index(0, 0), Qt::BackgroundRole).isValid());
        QCOMPARE(x.model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(66, 133, 244));
        // 75 is bold on the font weight scale used here. Color and weight apply to highlighted
        // headers only; others give an invalid value, so the view's defaults hold.
        QCOMPARE(x.model.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().weight(), 75);
        QVERIFY(!x.model.headerData(0, Qt::Horizontal, Qt::FontRole).isValid());

        // By type, with a pending type counting.
        QVERIFY(m.model.setColumnType(0, NumberColumn));
        // A highlight by type asks for each column's present type, so column 0 counts as a number
        // column through its pending type.
        m.model.setHighlightedColumnTypes({NumberColumn});
        QVERIFY(m.model.data(m.model.index(0, 0), Qt::BackgroundRole).isValid());
        // A column past the model's has no type, so none highlighted.
        QVERIFY(!m.model.isColumnHighlighted(m.model.columnCount()));
        QVERIFY(!m.model.isColumnHighlighted(-1));
        QVERIFY(m.model.headerData(0, Qt::Horizontal, Qt::FontRole).isValid());
        m.model.clearHighlight();
        QVERIFY(!m.model.data(m.model.index(0, 0), Qt::BackgroundRole).isValid());

        // A model without cells changes its highlight silently.
        OrvikTableModel empty(view("emp"));
        // dataChanged needs a valid first and last cell, and a 0x0 model has neither.
        QSignalSpy silent(&empty, &QAbstractItemModel::dataChanged);
        empty.setHighlightedColumns({0});
        QCOMPARE(silent.size(), 0);
    }
};

ORVIK_QT_TEST(TableModelTest)
#include "tablemodel_test.moc"
