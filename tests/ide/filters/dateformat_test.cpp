// The date format lists of the date dialog: the preset formats with their
// samples, the 39 specifications with their escaped samples and category
// bits, and the category filter, under the item model tester; and the two
// views that own them.
#include <QtCore/QDateTime>
#include <QtTest/QAbstractItemModelTester>

#undef slots
#include "import_sniff.h"
#define slots Q_SLOTS

#include "data/dateformat.h"
#include "filters/dateformathelpmodel.h"
#include "filters/dateformathelpsortfilterproxymodel.h"
#include "filters/dateformathelpview.h"
#include "filters/dateformatmodel.h"
#include "filters/dateformatview.h"
#include "qttest.h"

namespace {

QStringList shownFormats(const QAbstractItemModel& model) {
    QStringList formats;
    for (int row = 0; row < model.rowCount(); ++row)
        formats << model.index(row, 0).data().toString();
    return formats;
}

} // namespace

class DateFormatModelsTest : public QObject {
    Q_OBJECT

  private slots:
    void presets() {
        DateFormatModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto patterns = date_format_patterns();
        QCOMPARE(model.rowCount(), int(patterns.size()));
        QCOMPARE(model.columnCount(), 2);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString format = QString::fromStdString(patterns[size_t(row)].second);
            QCOMPARE(model.index(row, 0).data(Qt::EditRole).toString(), format);
            QCOMPARE(model.index(row, 1).data(Qt::ToolTipRole).toString(),
                     formatDateTime(model.dateTime(), format));
        }
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Format"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sample"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemNeverHasChildren);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    void specifications() {
        DateFormatHelpModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 39);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("%A"));
        QCOMPARE(model.index(38, 0).data().toString(), QStringLiteral("%%"));
        QCOMPARE(model.index(38, 2).data().toString(),
                 QString::fromUtf8("The \u2018%\u2019 sign."));
        QCOMPARE(model.index(13, 1).data(DateFormatCategoryRole).toInt(), 5);
        QCOMPARE(model.index(24, 0).data(DateFormatCategoryRole).toInt(), 1840);
        // The newline and tab rows show visible escapes.
        QCOMPARE(model.index(18, 1).data().toString(), QStringLiteral("\\n"));
        QCOMPARE(model.index(26, 1).data().toString(), QStringLiteral("\\t"));
        QCOMPARE(model.index(38, 1).data().toString(), QStringLiteral("%"));
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    }

    void categoryMask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("date bits") << 63 << QStringList{"%j", "%Y", "%D", "%A"}
                                   << QStringList{"%c", "%s", "%L", "%H", "%n"};
        QTest::newRow("time bits")
            << 1984 << QStringList{"%L", "%H", "%T", "%Z"} << QStringList{"%s", "%c", "%Y"};
        QTest::newRow("full datetime")
            << 528 << QStringList{"%c", "%F", "%R"} << QStringList{"%s", "%Y"};
        QTest::newRow("all") << 4095 << QStringList{"%s", "%c", "%%"} << QStringList{};
    }

    void categoryMask() {
        QFETCH(int, mask);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        DateFormatHelpView view;
        QAbstractItemModelTester tester(view.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.setFilterMask(mask);
        QCOMPARE(view.filterProxy()->categoryMask(), mask);
        const QStringList shown = shownFormats(*view.model());
        for (const QString& f : present) QVERIFY2(shown.contains(f), qPrintable(f));
        for (const QString& f : absent) QVERIFY2(!shown.contains(f), qPrintable(f));
    }

    void views() {
        DateFormatView presets;
        QVERIFY(presets.isHeaderHidden());
        QCOMPARE(presets.model()->rowCount(), int(date_format_patterns().size()));
        QCOMPARE(presets.dateTime(), presets.formatModel()->dateTime());
        QCOMPARE(presets.editTriggers(), QAbstractItemView::NoEditTriggers);
        DateFormatHelpView help;
        QVERIFY(!help.isHeaderHidden());
        QCOMPARE(help.model()->rowCount(), 39);
    }
};

ORVIK_QT_TEST(DateFormatModelsTest)
#include "dateformat_test.moc"
