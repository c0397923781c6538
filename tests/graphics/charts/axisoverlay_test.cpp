// A value axis too short for its labels: the labels it is measured by,
// written from the axis' printf-like format without a printf, and the tick
// count that leaves each label its room.
#include <QtGui/QFont>

#include "charts/qtext/axisoverlayitem.h"
#include "qttest.h"

class AxisOverlayTest : public QObject {
    Q_OBJECT

  private slots:
    void labelsFollowTheFormat_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("label");
        QTest::newRow("no format: the decimals") << 1000.0 << ""
                                                 << "1000.0";
        QTest::newRow("fixed") << 3.14159 << "%.2f"
                               << "3.14";
        QTest::newRow("fixed with text") << 2.5 << "about %5.1f m"
                                         << "about 2.5 m";
        QTest::newRow("integer") << 41.9 << "%d"
                                 << "41";
        QTest::newRow("long integer") << 7.0 << "%lli"
                                      << "7";
        QTest::newRow("exponent") << 12345.0 << "%.1e"
                                  << "1.2e+04";
        QTest::newRow("general") << 0.5 << "%g"
                                 << "0.5";
        QTest::newRow("hexadecimal") << 255.0 << "%x"
                                     << "ff";
        // Conversions that take no number are never run: text as it is.
        QTest::newRow("a string conversion") << 1.0 << "%s%n"
                                             << "1.0";
    }
    void labelsFollowTheFormat() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, label);
        QCOMPARE(AxisOverlayItem::valueLabel(value, format, 1), label);
    }

    void shortAxesShowFewerTicks() {
        struct Case {
            int wanted;
            qreal length, extent;
            int shown;
        };
        // Each label takes its extent and 5 pixels either side.
        const Case cases[] = {{6, 600, 20, 6}, {6, 150, 20, 5}, {6, 90, 20, 3},
                              {6, 10, 20, 2},  {9, 0, 20, 9},   {2, 1000, 20, 2}};
        for (const Case& c : cases)
            QCOMPARE(AxisOverlayItem::fittingTickCount(c.wanted, c.length, c.extent), c.shown);
    }
};

ORVIK_QT_TEST(AxisOverlayTest)

#include "axisoverlay_test.moc"
