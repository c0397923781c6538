// Date axes on calendar units: the ticks of each time unit counted from
// the axis' first display date, the labels thinned to those that fit, and
// the quarter code written the same on the axis as in the tooltip.
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtGui/QFontMetricsF>

#include <cstring>

#include "chartfixture.h"
#include "charts/callout.h"
#include "charts/ovchart.h"
#include "charts/qtext/axisext.h"
#include "charts/qtext/axisoverlayitem.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

// Feeds UTC times to the static tick functions of AxisOverlayItem and compares the ticks they
// return with dates written out by hand. at() and iso() convert between text and milliseconds
// since 1970, so the tests state dates while the functions work on numbers. at() sets UTC after
// parsing, which keeps the clock reading and makes the results independent of the machine's time
// zone. The last test loads a whole chart and sends it a hover signal, to compare the axis label
// with the callout text.
qint64 at(const QString& iso) {
    QDateTime d = QDateTime::fromString(iso, Qt::ISODateWithMs);
    d.setTimeSpec(Qt::UTC);
    return d.toMSecsSinceEpoch();
}

// Reverses at(), so a failed comparison prints dates instead of millisecond counts.
QString iso(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString("yyyy-MM-ddThh:mm:ss.zzz");
}

// The default first display date: 1 January 1000.
const QString ANCHOR = QStringLiteral("1000-01-01T00:00:00.000");

} // namespace

// Each slot calls the tick functions afresh and shares no state with the others. Units are plain
// ints here: 1 years, 2 months, 3 quarters, 5 days, 6 hours, 7 minutes, 8 seconds, 9 milliseconds.
class CalendarTicksTest : public QObject {
    Q_OBJECT

  private slots:
    void ticksFallOnCalendarUnits_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QStringList>("ticks");
        // Builds a real QStringList, because the type streamed into a row must be exactly the type
        // its column was declared with.
        auto dates = [](std::initializer_list<const char*> list) {
            QStringList out;
            for (const char* d : list) out << QString::fromLatin1(d);
            return out;
        };
        // Both ends of the range count: a tick on the start and a tick on the end are expected.
        QTest::newRow("years") << "2001-01-01T00:00:00.000"
                               << "2006-01-01T00:00:00.000" << 1 << 1 << ANCHOR
                               << dates({"2001-01-01T00:00:00.000", "2002-01-01T00:00:00.000",
                                         "2003-01-01T00:00:00.000", "2004-01-01T00:00:00.000",
                                         "2005-01-01T00:00:00.000", "2006-01-01T00:00:00.000"});
        // Steps are counted from the anchor, not from the start of the range. An even number of
        // years after 1000 gives 2002, 2004 and 2006, although the range opens in 2001.
        QTest::newRow("every second year from 1000")
            << "2001-01-01T00:00:00.000"
            << "2006-06-01T00:00:00.000" << 1 << 2 << ANCHOR
            << dates({"2002-01-01T00:00:00.000", "2004-01-01T00:00:00.000",
                      "2006-01-01T00:00:00.000"});
        // February has its tick on its first day, whatever its length.
        QTest::newRow("months") << "2001-01-01T00:00:00.000"
                                << "2001-04-01T00:00:00.000" << 2 << 1 << ANCHOR
                                << dates({"2001-01-01T00:00:00.000", "2001-02-01T00:00:00.000",
                                          "2001-03-01T00:00:00.000", "2001-04-01T00:00:00.000"});
        // The range opens mid-quarter, so the first tick is the next quarter start, 1 January, and
        // not 15 December.
        QTest::newRow("quarters") << "2000-12-15T00:00:00.000"
                                  << "2001-12-31T00:00:00.000" << 3 << 1 << ANCHOR
                                  << dates({"2001-01-01T00:00:00.000", "2001-04-01T00:00:00.000",
                                            "2001-07-01T00:00:00.000", "2001-10-01T00:00:00.000"});
        // The anchor's day of the month carries over to each tick, so here none falls on the
        // first.
        QTest::newRow("months from a first date mid-month")
            << "2020-01-01T00:00:00.000"
            << "2020-04-30T00:00:00.000" << 2 << 1 << "2020-01-15T00:00:00.000"
            << dates({"2020-01-15T00:00:00.000", "2020-02-15T00:00:00.000",
                      "2020-03-15T00:00:00.000", "2020-04-15T00:00:00.000"});
        // Each tick has to be counted from the anchor and not from the tick before it. February is
        // cut to the 29th, and stepping on from there would put March on the 29th instead of the
        // 31st.
        QTest::newRow("the 31st in a leap February")
            << "2020-01-01T00:00:00.000"
            << "2020-03-31T00:00:00.000" << 2 << 1 << "2019-12-31T00:00:00.000"
            << dates({"2020-01-31T00:00:00.000", "2020-02-29T00:00:00.000",
                      "2020-03-31T00:00:00.000"});
        // The start is at noon, so midnight of the 27th already lies outside the range.
        QTest::newRow("days over a month's end")
            << "2001-02-27T12:00:00.000"
            << "2001-03-02T00:00:00.000" << 5 << 1 << ANCHOR
            << dates({"2001-02-28T00:00:00.000", "2001-03-01T00:00:00.000",
                      "2001-03-02T00:00:00.000"});
        QTest::newRow("hours over midnight")
            << "2001-01-01T22:30:00.000"
            << "2001-01-02T01:00:00.000" << 6 << 1 << ANCHOR
            << dates({"2001-01-01T23:00:00.000", "2001-01-02T00:00:00.000",
                      "2001-01-02T01:00:00.000"});
        // Fifteen minutes divide a day evenly, so counting from an anchor at midnight lands on
        // :00, :15, :30 and :45. From 10:05 the first is 10:15.
        QTest::newRow("quarter hours")
            << "2001-01-01T10:05:00.000"
            << "2001-01-01T11:00:00.000" << 7 << 15 << ANCHOR
            << dates({"2001-01-01T10:15:00.000", "2001-01-01T10:30:00.000",
                      "2001-01-01T10:45:00.000", "2001-01-01T11:00:00.000"});
        QTest::newRow("half minutes")
            << "2001-01-01T10:00:10.000"
            << "2001-01-01T10:01:30.000" << 8 << 30 << ANCHOR
            << dates({"2001-01-01T10:00:30.000", "2001-01-01T10:01:00.000",
                      "2001-01-01T10:01:30.000"});
        // The anchor lies a whole number of seconds before 1970, so steps of 250 fall on .250,
        // .500 and .750. The next, at 1.000, is past the end.
        QTest::newRow("milliseconds")
            << "1970-01-01T00:00:00.100"
            << "1970-01-01T00:00:00.800" << 9 << 250 << ANCHOR
            << dates({"1970-01-01T00:00:00.250", "1970-01-01T00:00:00.500",
                      "1970-01-01T00:00:00.750"});
        QTest::newRow("unit 4 names no unit")
            << "2001-01-01T00:00:00.000"
            << "2002-01-01T00:00:00.000" << 4 << 1 << ANCHOR << QStringList();
        // A reversed range gives an empty list.
        QTest::newRow("an end before the start")
            << "2002-01-01T00:00:00.000"
            << "2001-01-01T00:00:00.000" << 2 << 1 << ANCHOR << QStringList();
    }
    void ticksFallOnCalendarUnits() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, unit);
        QFETCH(int, step);
        QFETCH(QString, anchor);
        QFETCH(QStringList, ticks);
        QStringList got;
        for (qint64 t : AxisOverlayItem::calendarTicks(at(from), at(to), unit, step, at(anchor)))
            got << iso(t);
        QCOMPARE(got, ticks);
    }

    // A span of millennia in days stays bounded: a larger step.
    void longSpansTakeALargerStep() {
        // About 8,900 years hold some 3.25 million days, so a step of one day would return that
        // many ticks.
        const QVector<qint64> ticks = AxisOverlayItem::calendarTicks(
            at("0100-01-01T00:00:00.000"), at("9000-01-01T00:00:00.000"), 5, 1, at(ANCHOR));
        // One more than the limit is allowed, since a range with both ends included has one tick
        // more than it has steps.
        QVERIFY(ticks.size() <= AxisOverlayItem::MAX_CALENDAR_TICKS + 1);
        // The lower bound keeps the step from growing much further than the limit requires.
        QVERIFY(ticks.size() > AxisOverlayItem::MAX_CALENDAR_TICKS / 2);
    }

    // 24 months at 640 pixels: labels every third month, none cut, none
    // touching its neighbour; squeezed to 100 pixels, fewer labels, still
    // whole ones.
    void labelsAreThinnedToThoseThatFit() {
        const QFont font(QStringLiteral("DejaVu Sans"), 10);
        const QFontMetricsF metrics(font);
        const qint64 from = at("2001-01-01T00:00:00.000"), to = at("2002-12-01T00:00:00.000");
        for (const qreal pixels : {640.0, 100.0}) {
            // Unit 2 with step 3 gives January, April, July and October of both years, which makes
            // eight ticks.
            const auto ticks =
                AxisOverlayItem::dateTicks(from, to, 2, 3, at(ANCHOR), "yyyy-MM", font, pixels);
            // Thinning blanks labels but keeps their ticks, so the count is the same at both
            // widths.
            QCOMPARE(ticks.size(), 8);
            QCOMPARE(ticks.first().label, QStringLiteral("2001-01"));
            // The first label is centred on x = 0 and its left edge is negative, so the starting
            // value must lie far below that.
            qreal lastRight = -1e9;
            int shown = 0;
            for (const auto& t : ticks) {
                if (t.label.isEmpty()) continue;
                ++shown;
                // A label that is shown must be the full text of its own tick, not a shortened
                // one.
                QCOMPARE(t.label,
                         QDateTime::fromMSecsSinceEpoch(t.msecs, Qt::UTC).toString("yyyy-MM"));
                // The same linear mapping from time to pixels that an axis of this width has, with
                // the label centred on its tick.
                const qreal x = double(t.msecs - from) / double(to - from) * pixels;
                const qreal w = metrics.horizontalAdvance(t.label);
                QVERIFY2(x - w / 2 > lastRight, qPrintable(t.label));
                lastRight = x + w / 2;
            }
            // The ticks stand at least 82 pixels apart at 640 (90 of 699 days) but only about 13
            // apart at 100, which is too narrow for seven characters at this font size.
            QVERIFY(pixels > 600 ? shown == 8 : (shown >= 1 && shown < 8));
        }
    }

    // Without a unit of its own, or one too coarse for the span, the axis
    // takes the unit the span asks for.
    void theSpanChoosesTheUnit() {
        const QFont font(QStringLiteral("DejaVu Sans"), 10);
        // Yearly ticks would put a single one, 1 January, into this half year, so the requested
        // unit has to give way to a finer one.
        const auto months =
            AxisOverlayItem::dateTicks(at("2001-01-01T00:00:00.000"), at("2001-06-30T00:00:00.000"),
                                       1, 1, at(ANCHOR), "yyyy-MM", font, 600);
        // Without this check an empty list would pass the loop below.
        QVERIFY(months.size() >= 2);
        for (const auto& t : months)
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(t.msecs, Qt::UTC).date().day(), 1);
        // Unit 0 and step 0 stand for an axis with no unit of its own. Over twenty years each tick
        // must be a 1 January.
        const auto years =
            AxisOverlayItem::dateTicks(at("1990-01-01T00:00:00.000"), at("2010-01-01T00:00:00.000"),
                                       0, 0, at(ANCHOR), "yyyy", font, 600);
        QVERIFY(years.size() >= 2);
        for (const auto& t : years)
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(t.msecs, Qt::UTC).date().dayOfYear(), 1);
    }

    // The quarter code reads the same on the axis as in the tooltip.
    void quartersMatchTheTooltip() {
        GraphRecord record;
        // The record holds seconds, here the starts of 2001 and 2002, while the series and its
        // hover signal use milliseconds.
        record.xy(0, GRAPH_TIME_SERIES_HF, {978307200, 1009843200}, {1, 2});
        std::strcpy(record.graph()->xAxis[0].ticLabelFormat, "YYYY-QQ");
        auto* chart = new OVChart;
        QChartView view(chart);
        chart->loadGraph(record.graph());
        auto* line = qobject_cast<QLineSeries*>(chart->series().first());
        QDateTimeAxis* axis = nullptr;
        // The horizontal axes may be of several types, so the cast picks out the date axis. The
        // check below stops the test before a null axis is used.
        for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
            if (auto* d = qobject_cast<QDateTimeAxis*>(a)) axis = d;
        QVERIFY(line && axis);
        // The year letters become lower case as Qt expects them, while QQ is kept for formatDate()
        // to replace.
        QCOMPARE(AxisExt::dateFormat(axis), QStringLiteral("yyyy-QQ"));
        const QStringList quarters = {"Q1", "Q1", "Q1", "Q2", "Q2", "Q2",
                                      "Q3", "Q3", "Q3", "Q4", "Q4", "Q4"};
        // The tenth at six o'clock is well inside each month. May, for example, reads
        // quarters.at(4), which is Q2.
        for (int month = 1; month <= 12; ++month) {
            const QDateTime date(QDate(2001, month, 10), QTime(6, 0), Qt::UTC);
            const QString label = AxisExt::formatDate(date, AxisExt::dateFormat(axis));
            QCOMPARE(label, QStringLiteral("2001-") + quarters.at(month - 1));
            // Emitting the signal directly runs the chart's hover handler at once, without a shown
            // window or a mouse.
            emit line->hovered(QPointF(double(date.toMSecsSinceEpoch()), 1), true);
            QCOMPARE(chart->callout()->text(), QStringLiteral("X: %1 \nY: 1 ").arg(label));
        }
    }
};

ORVIK_QT_TEST(CalendarTicksTest)

#include "calendar_test.moc"
