// The date format lists of the date dialog: the preset formats with their
// samples, the 39 specifications with their escaped samples and category
// bits, and the category filter, under the item model tester; and the two
// views that own them.
#include <QtCore/QDateTime>
#include <QtTest/QAbstractItemModelTester>

#include <iterator>

#undef slots
#include "import_sniff.h"
// Puts back Qt's keyword macro, which was undefined so that import_sniff.h could be read with
// "slots" as an ordinary name. Without it the "private slots:" below would not compile.
#define slots Q_SLOTS

#include "data/dateformat.h"
#include "filters/dateformathelpmodel.h"
#include "filters/dateformathelpsortfilterproxymodel.h"
#include "filters/dateformathelpview.h"
#include "filters/dateformatmodel.h"
#include "filters/dateformatview.h"
#include "qttest.h"

namespace {

// Column 0 of the top-level rows, in the order the model gives them. Passed a view's filtered
// model, it lists only the rows that pass the filter.
QStringList shownFormats(const QAbstractItemModel& model) {
    QStringList formats;
    for (int row = 0; row < model.rowCount(); ++row)
        formats << model.index(row, 0).data().toString();
    return formats;
}

} // namespace

// The first three tests read the models directly; the mask tests go through DateFormatHelpView,
// whose model() is the filtered list. A category number is a sum of bits, so the numbers in the
// tests below can be checked by adding them up.
class DateFormatModelsTest : public QObject {
    Q_OBJECT

  private slots:
    void presets() {
        DateFormatModel model;
        // The tester checks the model's consistency at once and again on its signals, and reports
        // a breach as a test failure. Declared after the model, it is destroyed before it.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto patterns = date_format_patterns();
        QCOMPARE(model.rowCount(), int(patterns.size()));
        QCOMPARE(model.columnCount(), 2);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString format = QString::fromStdString(patterns[size_t(row)].second);
            QCOMPARE(model.index(row, 0).data(Qt::EditRole).toString(), format);
            // The expected sample is worked out from the model's own date and time, not from a
            // clock read here, which could differ from it.
            QCOMPARE(model.index(row, 1).data(Qt::ToolTipRole).toString(),
                     formatDateTime(model.dateTime(), format));
        }
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Format"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sample"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemNeverHasChildren);
        // An invalid index stands for the root, which can be neither selected nor enabled.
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
        // Row 13 is "%j", the day of the year: 5 = 1 + 4, the bit of "%Y" and the bit of "%d".
        QCOMPARE(model.index(13, 1).data(DateFormatCategoryRole).toInt(), 5);
        // Row 24 is "%s", seconds since the Epoch: 1840 = 1024 + 512 + 256 + 32 + 16, bits from
        // both the date and the time side.
        QCOMPARE(model.index(24, 0).data(DateFormatCategoryRole).toInt(), 1840);
        // The newline and tab rows show visible escapes.
        QCOMPARE(model.index(18, 1).data().toString(), QStringLiteral("\\n"));
        QCOMPARE(model.index(26, 1).data().toString(), QStringLiteral("\\t"));
        QCOMPARE(model.index(38, 1).data().toString(), QStringLiteral("%"));
        // This model gives nothing for the edit role, unlike the presets, whose formats are read
        // through it above.
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    }

    // Every row of the list of date formats: its format, description and
    // category bits, in their order, the same in every column's category.
    void wholeSpecificationList() {
        // categories may hold several bits: "%c" has 528 = 512 + 16, the bit of "%T" and the bit
        // of "%F", since it shows both a time and a date.
        struct Row {
            const char* format;
            const char* description;
            int categories;
        };
        // Rows are compared by position and texts character by character, so a row moved or a
        // description reworded in the model must be changed here as well.
        const Row rows[] = {
            {"%A", "The full weekday name.", 8},
            {"%a", "The abbreviated weekday name.", 8},
            {"%B", "The full month name.", 2},
            {"%b", "The abbreviated month name.", 2},
            {"%h", "The abbreviated month name.", 2},
            {"%C",
             "The century (a year divided by 100 and truncated to an integer) as a decimal number "
             "(00-99).",
             32},
            {"%c", "The locale’s appropriate date and time representation.", 528},
            {"%D", "The date format “%m/%d/%y”.", 16},
            {"%d", "The day of month as a decimal number (01-31).", 4},
            {"%e",
             "The day of month as a decimal number (1-31); single digits are preceded by a blank.",
             4},
            {"%F", "The date format “%Y-%m-%d”.", 16},
            {"%H", "The hour (24-hour clock) as a decimal number (00-23).", 64},
            {"%I", "The hour (12-hour clock) as a decimal number (01-12).", 64},
            {"%j", "The day of the year as a decimal number (001-366).", 5},
            {"%k",
             "The hour (24-hour clock) as a decimal number (0-23); single digits are preeded by a "
             "blank.",
             64},
            {"%l",
             "The hour (12-hour clock) as a decimal number (1-12); single digits are preeded by a "
             "blank.",
             64},
            {"%M", "The minute as a decimal number (00-59).", 128},
            {"%m", "The month as a decimal number (01-12).", 2},
            {"%n", "A newline.", 2048},
            {"%p", "The locale’s equivalent of either “AM” or “PM”.", 1024},
            {"%R", "The time in the format “%H:%M”.", 512},
            {"%r", "The locale’s representation of 12-hour clock time using AM/PM notation.", 1024},
            {"%S",
             "The second as a decimal number (00-60). The range of seconds is (00-60) instead of "
             "(00-59) to allow for the periodic occurrence of leap seconds.",
             256},
            {"%L", "The millisecond as a decimal number (000-999).", 1280},
            {"%s", "The number of seconds since the Epoch, UTC.", 1840},
            {"%T", "The time in the format “%H:%M:%S”.", 512},
            {"%t", "A tab.", 2048},
            {"%U",
             "The week number of the year (Sunday as the first day of the week) as a decimal "
             "number (00-53).",
             8},
            {"%u", "The weekday (Monday as the first day of the week) as a decimal number (1-7).",
             8},
            {"%V",
             "The week number of the year (Monday as the first day of the week) as a decimal "
             "number (01-53). If the week containing January 1 has four or more days in the new "
             "year, then it is week 1; otherwise it is week 53 of the previous year, and the next "
             "week is week 1.",
             8},
            {"%v", "The date in the format “%e-%b-%Y”.", 16},
            {"%W",
             "The week number of the year (Monday as the first day of the week) as a decimal "
             "number (00-53).",
             8},
            {"%w", "The weekday (Sunday as the first day of the week) as a decimal number (0-6).",
             8},
            {"%X", "The locale’s appropriate time representation.", 512},
            {"%x", "The locale’s appropriate date representation.", 16},
            {"%Y", "The year with century as a decimal number.", 1},
            {"%y", "The year without century as a decimal number (00-99).", 1},
            {"%Z", "The time zone name, or by the empty string if this is not determinable.", 1024},
            {"%%", "The ‘%’ sign.", 2048},
        };
        DateFormatHelpModel model;
        // A failed QCOMPARE leaves the function, so the loop below cannot read past the end of
        // rows when the model has more.
        QCOMPARE(model.rowCount(), int(std::size(rows)));
        for (int row = 0; row < model.rowCount(); ++row) {
            const Row& r = rows[row];
            QCOMPARE(model.index(row, 0).data().toString(), QString::fromUtf8(r.format));
            QCOMPARE(model.index(row, 2).data().toString(), QString::fromUtf8(r.description));
            QCOMPARE(model.index(row, 2).data(Qt::ToolTipRole).toString(),
                     QString::fromUtf8(r.description));
            for (int column = 0; column < 3; ++column)
                QCOMPARE(model.index(row, column).data(DateFormatCategoryRole).toInt(),
                         r.categories);
        }
    }

    // Narrow masks: a row shows only when the mask holds every one of its bits.
    void narrowMasks_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("shown");
        // A mask of 0 hides every row; it does not mean "no filter".
        QTest::newRow("none") << 0 << QStringList{};
        // "%L" has 1280 = 1024 + 256 and stays hidden here, since 1024 is missing from the mask;
        // the next row adds that bit and "%L" appears.
        QTest::newRow("second") << 256 << QStringList{"%S"};
        QTest::newRow("second and time misc")
            << (256 | 1024) << QStringList{"%p", "%r", "%S", "%L", "%Z"};
        // "%j" needs 4 as well as 1, so it shows only in the next row, where the mask is 5.
        QTest::newRow("year") << 1 << QStringList{"%Y", "%y"};
        QTest::newRow("year and day") << 5 << QStringList{"%d", "%e", "%j", "%Y", "%y"};
        QTest::newRow("extra") << 2048 << QStringList{"%n", "%t", "%%"};
    }
    void narrowMasks() {
        QFETCH(int, mask);
        QFETCH(QStringList, shown);
        DateFormatHelpView view;
        view.setFilterMask(mask);
        // The whole list is compared, so an extra row or a changed order fails too: the filter
        // must keep the order of the source model.
        QCOMPARE(shownFormats(*view.model()), shown);
    }

    void categoryMask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // 63 is the six lowest bits, 1 to 32. "%c" (512 + 16) is absent although its 16 is in the
        // mask, because 512 is not.
        QTest::newRow("date bits") << 63 << QStringList{"%j", "%Y", "%D", "%A"}
                                   << QStringList{"%c", "%s", "%L", "%H", "%n"};
        // 1984 = 64 + 128 + 256 + 512 + 1024. "%s" and "%c" stay out for their date bits: both
        // need 16, and "%s" also 32.
        QTest::newRow("time bits")
            << 1984 << QStringList{"%L", "%H", "%T", "%Z"} << QStringList{"%s", "%c", "%Y"};
        // 528 = 512 + 16 fits "%c" exactly, and lets through rows with just one of the two bits:
        // "%F" (16) and "%R" (512).
        QTest::newRow("full datetime")
            << 528 << QStringList{"%c", "%F", "%R"} << QStringList{"%s", "%Y"};
        // 4095 sets the twelve lowest bits, which cover every category in the list, so nothing can
        // be named as absent.
        QTest::newRow("all") << 4095 << QStringList{"%s", "%c", "%%"} << QStringList{};
    }

    void categoryMask() {
        QFETCH(int, mask);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        DateFormatHelpView view;
        // Attached before the mask is set, so that the row changes the filter signals are checked
        // as well.
        QAbstractItemModelTester tester(view.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.setFilterMask(mask);
        QCOMPARE(view.filterProxy()->categoryMask(), mask);
        const QStringList shown = shownFormats(*view.model());
        // The message names the format, since the condition alone would not tell which one failed.
        for (const QString& f : present) QVERIFY2(shown.contains(f), qPrintable(f));
        for (const QString& f : absent) QVERIFY2(!shown.contains(f), qPrintable(f));
    }

    void views() {
        DateFormatView presets;
        QVERIFY(presets.isHeaderHidden());
        QCOMPARE(presets.model()->rowCount(), int(date_format_patterns().size()));
        QCOMPARE(presets.dateTime(), presets.formatModel()->dateTime());
        // The presets answer the edit role, yet the view must not open an editor on them.
        QCOMPARE(presets.editTriggers(), QAbstractItemView::NoEditTriggers);
        DateFormatHelpView help;
        QVERIFY(!help.isHeaderHidden());
        // Before any mask is set the view shows all 39 rows, so its starting state differs from a
        // mask of 0.
        QCOMPARE(help.model()->rowCount(), 39);
    }
};

// The .moc file included next holds the meta-object code of the class; a Q_OBJECT class declared
// in a .cpp file needs it there to link.
ORVIK_QT_TEST(DateFormatModelsTest)
#include "dateformat_test.moc"
