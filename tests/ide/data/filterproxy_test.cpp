// The live preview proxy over the table model of engine values: hidden and
// greyed rows and columns, row filters shorter than the data, transformed
// values (missing, category labels, dates), marked headers, the coalesced
// announcements of a transformation update, and re-filtering on edits.
#include "workspace_fixture.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtTest/QAbstractItemModelTester>

#include <cmath>
#include <limits>

#include "data/orviktablemodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace {

// Looks up an engine variable by its name, so the fixture or a test has to create it first.
SymbolView* view(const char* name) {
    return SymbolUtil::globalSymbolView(QString::fromLatin1(name));
}

// The colour the proxy gives to text that is filtered out: the palette's text colour for disabled
// widgets.
QColor greyText() {
    return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text).color();
}

// Counts the row tests, to tell a re-filter from none.
class CountingProxy : public SymbolFilterSortFilterProxyModel {
  public:
    using SymbolFilterSortFilterProxyModel::SymbolFilterSortFilterProxyModel;
    // Mutable because filterAcceptsRow is const, yet has to count its calls.
    mutable int rowTests = 0;

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        ++rowTests;
        return SymbolFilterSortFilterProxyModel::filterAcceptsRow(row, parent);
    }
};

} // namespace

Q_DECLARE_METATYPE(QVector<bool>)

class FilterProxyTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // QSignalSpy stores signal arguments by their meta type, and headerDataChanged, which
        // coalescedUpdate records, carries an orientation.
        qRegisterMetaType<Qt::Orientation>();
        QVERIFY(fixture::ready());
        // Fixes how numbers are displayed, since the tests compare cell texts such as "40" and
        // would otherwise depend on the stored preferences.
        PreferencesData::instance().setValue(PreferencesData::MtxFormat, 3);
        PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 15);
        QVERIFY(fixture::run("tmp = reshape(seqa(1, 1, 40), 4, 10);"));
    }

    // Rows 0-3, columns 0-9; column 2 filters rows 1 and 3 out, column 5
    // (switched off unless named) filters row 0 out.
    void previewGrid_data() {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("greyRows");
        QTest::addColumn<bool>("column5Grey");
        const QList<int> without5{0, 1, 2, 3, 4, 6, 7, 8, 9};
        // With the preview off neither hiding nor greying takes effect, even though hide is set.
        QTest::newRow("preview off")
            << false << true << without5 << 4 << 10 << QList<int>{} << false;
        // Column 5 is not enabled, so its filter does not grey row 0; just the two rows that
        // column 2 rejects are grey.
        QTest::newRow("greyed") << true << false << without5 << 4 << 10 << QList<int>{1, 3} << true;
        // Enabling column 5 brings its filter into play and row 0 turns grey as well, while the
        // column itself is no longer grey.
        QTest::newRow("greyed with column 5")
            << true << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 4 << 10
            << QList<int>{0, 1, 3} << false;
        // Hidden rows fail any filter, of an enabled column or not.
        QTest::newRow("hidden") << true << true << without5 << 1 << 9 << QList<int>{} << false;
        // The columns disappear independently of the rows: row 2, the only one that passes both
        // filters, is still counted.
        QTest::newRow("no enabled columns")
            << true << true << QList<int>{} << 1 << 0 << QList<int>{} << false;
    }

    void previewGrid() {
        QFETCH(bool, live);
        QFETCH(bool, hide);
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, greyRows);
        OrvikTableModel model(view("tmp"));
        SymbolFilterSortFilterProxyModel proxy(&model);
        // Checks the proxy's row and column signals while the setters below switch filters and
        // hiding on.
        QAbstractItemModelTester tester(&proxy,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setEnabledColumns(enabled);
        proxy.setRowFilter(2, {true, false, true, false});
        proxy.setRowFilter(5, {false, true, true, true});
        proxy.setLivePreview(live);
        proxy.setHideFiltered(hide);
        QTEST(proxy.rowCount(), "rows");
        QTEST(proxy.columnCount(), "columns");
        QCOMPARE(proxy.rowFilterColumns(), (QList<int>{2, 5}));
        // With rows and columns hidden, proxy positions no longer match those of the source, so
        // the checks below would look at the wrong cells.
        if (hide && live) return;
        // Column 0 is enabled in each case that gets here with the preview on, so a grey cell in
        // it can come only from its row.
        for (int r = 0; r < 4; ++r) {
            const QVariant fg = proxy.data(proxy.index(r, 0), Qt::ForegroundRole);
            QCOMPARE(fg.isValid() && fg.value<QColor>() == greyText(), greyRows.contains(r));
        }
        // Column 5 switched off greys its cells with the preview on.
        const bool grey5 = proxy.data(proxy.index(2, 5), Qt::ForegroundRole).isValid();
        QFETCH(bool, column5Grey);
        QCOMPARE(grey5, column5Grey);
        // Row 1 is filtered out by column 2, yet only the text colour may change. A greyed cell
        // also keeps its value, as the last cell shows.
        QVERIFY(!proxy.data(proxy.index(1, 0), Qt::BackgroundRole).isValid());
        QCOMPARE(proxy.data(proxy.index(3, 9)).toString(), QStringLiteral("40"));
    }

    void shortFlagVectors() {
        OrvikTableModel model(view("tmp"));
        SymbolFilterSortFilterProxyModel proxy(&model);
        proxy.setEnabledColumns({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // One flag for four rows: it rejects row 0 and says nothing about the others.
        proxy.setRowFilter(0, {false});
        QVERIFY(proxy.data(proxy.index(0, 1), Qt::ForegroundRole).isValid());
        // Rows beyond the flags pass and are not greyed.
        for (int r = 1; r < 4; ++r)
            QVERIFY(!proxy.data(proxy.index(r, 1), Qt::ForegroundRole).isValid());
        proxy.setHideFiltered(true);
        QCOMPARE(proxy.rowCount(), 3);
        proxy.clearRowFilters();
        QCOMPARE(proxy.rowCount(), 4);
        // Row 2 fails the filter of column 1 and row 0 that of column 3, so two rows remain.
        // Removing the second filter brings row 0 back.
        proxy.setRowFilters({{1, {true, true, false, true}}, {3, {false}}});
        QCOMPARE(proxy.rowCount(), 2);
        proxy.removeRowFilter(3);
        QCOMPARE(proxy.rowCount(), 3);
    }

    void transformedValues() {
        OrvikTableModel model(view("df"));
        SymbolFilterSortFilterProxyModel proxy(&model);
        proxy.setEnabledColumns({0, 1, 2});
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Two values for three rows, so row 2 has none. The NaN is displayed as a missing value
        // but stays NaN for the edit role.
        proxy.setTransformedValues(0, {nan, 2.5});
        proxy.setTransformedValues(2, {1.5, 7, 2});
        // Dates are given in seconds since 1970: two days are 172800, which the format shows as
        // 1970-01-03.
        proxy.setTransformedValues(1, {86400 * 2, 0});
        proxy.setTransformedDateFormat(1, "%Y-%m-%d");
        QCOMPARE(proxy.data(proxy.index(0, 0)).toString(), SymbolUtil::missingValueText());
        QVERIFY(std::isnan(proxy.data(proxy.index(0, 0), Qt::EditRole).toDouble()));
        QCOMPARE(proxy.data(proxy.index(1, 0)), QVariant(2.5));
        // Beyond the vector: the source's own cell.
        QCOMPARE(proxy.data(proxy.index(2, 0)).toString(), QStringLiteral("3"));
        // Category keys truncate; a key without a label shows the number.
        QCOMPARE(proxy.data(proxy.index(0, 2)).toString(), QStringLiteral("one"));
        // The source's labels are used as long as the column has no mapping of its own: 1.5
        // truncates to key 1, "one", while 7 has no label and remains a number until the mapping
        // below names it.
        QCOMPARE(proxy.data(proxy.index(1, 2)), QVariant(7.0));
        QCOMPARE(proxy.data(proxy.index(2, 2)).toString(), QStringLiteral("two"));
        CategoryDefinitions mapping(QHash<int, QString>{{7, "seven"}});
        proxy.setTransformedMapping(2, mapping);
        QCOMPARE(proxy.data(proxy.index(1, 2)).toString(), QStringLiteral("seven"));
        QCOMPARE(proxy.transformedMapping(2).labelForKey(7), QStringLiteral("seven"));
        QCOMPARE(proxy.data(proxy.index(0, 1)).toString(), QStringLiteral("1970-01-03"));
        QCOMPARE(proxy.transformedValues(2).size(), 3);
        QVERIFY(proxy.transformedValues(9).isEmpty());

        // Switching the preview off shows the source's cells again and reports the column as not
        // transformed.
        proxy.setTransformationPreview(false);
        QCOMPARE(proxy.data(proxy.index(0, 2)).toString(), QStringLiteral("two"));
        QVERIFY(!proxy.isColumnTransformed(2));
        proxy.setTransformationPreview(true);
        // Created after the preview is back on, so the signal of that switch is not counted.
        // Clearing the values of three columns is announced once.
        QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
        proxy.clearTransformedData();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!proxy.isColumnTransformed(0));
    }

    void headerMarks() {
        OrvikTableModel model(view("df"));
        SymbolFilterSortFilterProxyModel proxy(&model);
        proxy.setEnabledColumns({0, 2});
        proxy.setTransformedValues(0, {1, 2, 3});
        proxy.setRowFilter(2, {true, false, true});
        // A header gets its star and italic font for transformed values or for a row filter;
        // column 1 has neither.
        QCOMPARE(proxy.headerData(0, Qt::Horizontal).toString(), QStringLiteral("id *"));
        QVERIFY(proxy.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
        QCOMPARE(proxy.headerData(1, Qt::Horizontal).toString(), QStringLiteral("when"));
        QVERIFY(!proxy.headerData(1, Qt::Horizontal, Qt::FontRole).isValid());
        QCOMPARE(proxy.headerData(2, Qt::Horizontal).toString(), QStringLiteral("grp *"));
        // Only the star that stands for transformed values goes; the filter of column 2 still
        // applies and keeps its own.
        proxy.setTransformationPreview(false);
        QCOMPARE(proxy.headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        QCOMPARE(proxy.headerData(2, Qt::Horizontal).toString(), QStringLiteral("grp *"));
        // Column 1 hidden: section 1 shows column 2 and carries its mark.
        proxy.setHideFiltered(true);
        QCOMPARE(proxy.columnCount(), 2);
        QCOMPARE(proxy.headerData(1, Qt::Horizontal).toString(), QStringLiteral("grp *"));
        QCOMPARE(proxy.headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        // Vertical headers keep the source's row numbers, which start at 1. Source row 2 is
        // hidden, so the second visible row is labelled 3.
        QCOMPARE(proxy.headerData(1, Qt::Vertical).toInt(), 3);
    }

    void coalescedUpdate() {
        OrvikTableModel model(view("tmp"));
        SymbolFilterSortFilterProxyModel proxy(&model);
        QSignalSpy data(&proxy, &QAbstractItemModel::dataChanged);
        QSignalSpy header(&proxy, &QAbstractItemModel::headerDataChanged);
        // Until the matching end call, changes are stored without a signal. The columns are
        // touched out of order, and column 3 twice, to show that the announcement is sorted and
        // free of duplicates.
        proxy.beginTransformationUpdate();
        proxy.setTransformedValues(7, {1});
        proxy.setTransformedValues(3, {1});
        proxy.setTransformedMapping(4, CategoryDefinitions());
        proxy.setTransformedDateFormat(9, "%Y");
        proxy.setTransformedValues(3, {2});
        QCOMPARE(data.size() + header.size(), 0);
        proxy.endTransformationUpdate();
        // The touched columns 3, 4, 7 and 9 are announced as runs of neighbours: 3 to 4, then 7,
        // then 9. Each run gets one header signal and one data signal, and the latter spans all
        // four rows.
        QCOMPARE(header.size(), 3);
        const QList<QPair<int, int>> runs{{3, 4}, {7, 7}, {9, 9}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(header.at(i).at(1).toInt(), runs[i].first);
            QCOMPARE(header.at(i).at(2).toInt(), runs[i].second);
            QCOMPARE(data.at(i).at(0).toModelIndex(), proxy.index(0, runs[i].first));
            QCOMPARE(data.at(i).at(1).toModelIndex(), proxy.index(3, runs[i].second));
        }
        // Outside an update each store announces its column.
        proxy.setTransformedValues(1, {5});
        QCOMPARE(header.size(), 4);
        // A mapping stored outside an update changes cell texts, so data is announced, but the
        // header count stays at 4.
        proxy.setTransformedMapping(1, CategoryDefinitions());
        QCOMPARE(data.size(), 5);
        QCOMPARE(header.size(), 4);
        // An update in which nothing was stored stays silent.
        proxy.beginTransformationUpdate();
        proxy.endTransformationUpdate();
        QCOMPARE(data.size(), 5);
    }

    void editsRefilterOnlyWhenMasksChanged() {
        // Uses a matrix of its own because the test edits a cell, and tmp is shared with other
        // tests.
        QVERIFY(fixture::run("tmq = reshape(seqa(1, 1, 40), 4, 10);"));
        OrvikTableModel model(view("tmq"));
        CountingProxy proxy(&model);
        proxy.setEnabledColumns({0, 1});
        proxy.setHideFiltered(true);
        proxy.setRowFilter(0, {true, false, true, true});
        QCOMPARE(proxy.rowCount(), 3);
        QSignalSpy updated(&proxy, &SymbolFilterSortFilterProxyModel::filterUpdated);
        // Setting up the filter has already tested rows, so counting starts anew just before the
        // edit.
        proxy.rowTests = 0;
        // Writes through the source model to row 1, which the proxy currently hides.
        QVERIFY(model.setData(model.index(1, 0), "99"));
        QCOMPARE(updated.size(), 1);
        // No row is tested again: the masks did not change.
        QCOMPARE(proxy.rowTests, 0);
        QCOMPARE(proxy.rowCount(), 3);
        // A changed mask does test the rows again. Row 1 reappears and shows the 99 written while
        // it was hidden.
        proxy.setRowFilter(0, {true, true, true, true});
        QCOMPARE(proxy.rowCount(), 4);
        QVERIFY(proxy.rowTests > 0);
        QCOMPARE(proxy.data(proxy.index(1, 0)).toString(), QStringLiteral("99"));
    }
};

ORVIK_QT_TEST(FilterProxyTest)
#include "filterproxy_test.moc"
