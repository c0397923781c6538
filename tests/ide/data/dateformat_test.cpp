// Date texts: the precision patterns, the shortest pattern of a date-time,
// and texts always written as the UTC instant (expected texts from Python's
// datetime in UTC).
#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <ctime>

#include "data/dateformat.h"
#include "qttest.h"

// Checks the choice of a date pattern and the writing of a date-time with it. The process is first
// moved to a time zone away from UTC, so a text written in local time by mistake would differ from
// the expected one. The table-driven tests then cover pattern selection, by level and by the
// date-time's own fields, and the remaining tests pass explicit patterns to formatDateTime().
class DateFormatTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("TZ", "America/Los_Angeles");
        // Makes the C library read the changed TZ. QtTest calls initTestCase() before the other
        // functions, so the zone is in place for all of them.
        tzset();
    }

    void precisions_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("0") << 0 << "%Y-%m-%d %H:%M:%S.%L";
        QTest::newRow("1") << 1 << "%Y-%m-%d %H:%M:%S";
        QTest::newRow("2") << 2 << "%Y-%m-%d %H:%M";
        QTest::newRow("3 shows minutes") << 3 << "%Y-%m-%d %H:%M";
        QTest::newRow("4") << 4 << "%Y-%m-%d";
        QTest::newRow("5") << 5 << "%Y-%m";
        QTest::newRow("6") << 6 << "%Y";
        // Levels outside 0 to 6, here 7 and -1, fall back to the full pattern of level 0.
        QTest::newRow("7") << 7 << "%Y-%m-%d %H:%M:%S.%L";
        QTest::newRow("-1") << -1 << "%Y-%m-%d %H:%M:%S.%L";
    }

    void precisions() {
        QFETCH(int, level);
        QTEST(dateFormatForPrecision(level), "pattern");
    }

    void shortest_data() {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        // Parts are dropped from the right while they hold their lowest value: midnight drops the
        // time, day 1 then drops the day, and January then drops the month.
        QTest::newRow("day") << utc(2020, 3, 15, 0, 0, 0, 0) << "%Y-%m-%d"
                             << "2020-03-15";
        QTest::newRow("month") << utc(2020, 3, 1, 0, 0, 0, 0) << "%Y-%m"
                               << "2020-03";
        QTest::newRow("year") << utc(2020, 1, 1, 0, 0, 0, 0) << "%Y"
                              << "2020";
        // A time other than midnight brings the whole date back, even on January 1. The hour comes
        // with its minutes, as no pattern ends at the hour.
        QTest::newRow("hour") << utc(2020, 1, 1, 10, 0, 0, 0) << "%Y-%m-%d %H:%M"
                              << "2020-01-01 10:00";
        QTest::newRow("minute") << utc(2000, 2, 29, 0, 1, 0, 0) << "%Y-%m-%d %H:%M"
                                << "2000-02-29 00:01";
        // One second before the epoch, so the millisecond count is negative.
        QTest::newRow("second") << utc(1969, 12, 31, 23, 59, 59, 0) << "%Y-%m-%d %H:%M:%S"
                                << "1969-12-31 23:59:59";
        QTest::newRow("millisecond") << utc(2020, 1, 1, 0, 0, 0, 250) << "%Y-%m-%d %H:%M:%S.%L"
                                     << "2020-01-01 00:00:00.250";
    }

    void shortest() {
        QFETCH(QDateTime, dateTime);
        QTEST(shortestDateFormat(dateTime), "pattern");
        QTEST(formatDateTimeShortest(dateTime), "text");
    }

    // A local date-time is written as its UTC instant: 2020-03-14 20:00 in
    // Los Angeles is 2020-03-15 03:00 UTC.
    void localTimeIsWrittenAsUtc() {
        // Daylight saving time is in force on this day, making the offset 7 hours; the winter
        // offset of 8 would give 04:00.
        const QDateTime local(QDate(2020, 3, 14), QTime(20, 0), QTimeZone("America/Los_Angeles"));
        QCOMPARE(formatDateTime(local, "%Y-%m-%d %H:%M"), QStringLiteral("2020-03-15 03:00"));
        // Without a time spec the result is in local time, 17:00 on March 14 in the zone set
        // above, yet the text must show midnight UTC. The plain q in the pattern is copied, and %q
        // gives the quarter, 1 for March.
        const QDateTime fromEpoch = QDateTime::fromMSecsSinceEpoch(1584230400250LL);
        QCOMPARE(formatDateTime(fromEpoch, "%Y-%m-%d %H:%M:%S.%L q%q"),
                 QStringLiteral("2020-03-15 00:00:00.250 q1"));
    }

    void nothingWritten() {
        QCOMPARE(formatDateTime(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QString()), QString());
    }
};

ORVIK_QT_TEST(DateFormatTest)
#include "dateformat_test.moc"
