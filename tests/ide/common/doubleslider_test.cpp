// DoubleSlider: positions divided by the divisor, the tooltip with two
// significant digits, and no announcement for a divisor change alone.
#include <QtTest/QSignalSpy>

#include "common/doubleslider.h"
#include "qttest.h"

// A spy on doubleValueChanged tells position changes, which must announce a value, from divisor
// changes, which must not. Each test creates its spy after the setup, so only the step under test
// is counted.
class DoubleSliderTest : public QObject {
    Q_OBJECT

  private slots:
    void positions_data() {
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("tooltip");
        // Two significant digits, not two decimals: a third reads 0.33, while 123 turns to
        // exponent form.
        QTest::newRow("quarters") << 4 << 3 << 0.75 << "0.75";
        QTest::newRow("thirds") << 3 << 1 << 1.0 / 3.0 << "0.33";
        QTest::newRow("default divisor") << 1 << 42 << 42.0 << "42";
        QTest::newRow("hundredths") << 100 << 57 << 0.57 << "0.57";
        QTest::newRow("rounded to two digits") << 1 << 123 << 123.0 << "1.2e+02";
    }

    void positions() {
        QFETCH(int, divisor);
        QFETCH(int, position);
        QFETCH(double, value);
        DoubleSlider slider(Qt::Horizontal);
        // Wide enough that no row's position is clamped. Every position differs from the initial
        // 0, so setting it signals exactly once.
        slider.setRange(0, 1000);
        slider.setDivisor(divisor);
        QSignalSpy spy(&slider, &DoubleSlider::doubleValueChanged);
        slider.setValue(position);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), value);
        QCOMPARE(slider.doubleValue(), value);
        QTEST(slider.toolTip(), "tooltip");
    }

    void divisorChangeAnnouncesNothing() {
        DoubleSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(50);
        QSignalSpy spy(&slider, &DoubleSlider::doubleValueChanged);
        slider.setDivisor(100);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(slider.value(), 50);
        // The position stays at 50 but now reads as 50 / 100. The next move, to 60, is announced
        // with the new divisor as 0.6.
        QCOMPARE(slider.doubleValue(), 0.5);
        slider.setValue(60);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.6);
    }

    void doubleValues() {
        DoubleSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setDivisor(100);
        QSignalSpy spy(&slider, &DoubleSlider::doubleValueChanged);
        // 0.259 x 100 is 25.9, and the fraction is dropped to give position 25.
        slider.setDoubleValue(0.259);
        QCOMPARE(slider.value(), 25);
        QCOMPARE(spy.count(), 1);
        // Blocked signals still bring the tooltip up to date.
        slider.blockSignals(true);
        slider.setDoubleValue(0.8);
        slider.blockSignals(false);
        QCOMPARE(slider.value(), 80);
        // The count is still 1 from the first change, although position and tooltip both moved
        // while signals were blocked.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(slider.toolTip(), QStringLiteral("0.8"));
    }

    void truncatesTheProduct() {
        // 0.29 x 100 is 28.999999999999996 in binary floating point.
        DoubleSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setDivisor(100);
        slider.setDoubleValue(0.29);
        // Rounding would give 29. Because of truncation, a value set and read back can come out
        // one step lower, here 0.28 for 0.29.
        QCOMPARE(slider.value(), 28);
        QCOMPARE(slider.doubleValue(), 0.28);
    }
};

ORVIK_QT_TEST(DoubleSliderTest)
#include "doubleslider_test.moc"
