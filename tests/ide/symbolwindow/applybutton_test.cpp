// The split apply button: a press in its right-hand menu zone opens the menu
// below the button and never clicks; a press elsewhere is a normal click;
// its style reserves the arrow's width and paints the two parts so that they
// share one pixel column.
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionButton>

#include "filters/applymenubutton.h"
#include "filters/customapplybuttonstyle.h"
#include "qttest.h"

namespace {

// Paints every command panel it is asked for as a half-opaque fill of the
// option's rectangle and records the rectangles.
class PanelFillStyle : public QProxyStyle {
  public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelButtonCommand) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        rects << option->rect;
        painter->fillRect(option->rect, QColor(0, 0, 255, 128));
    }
    mutable QList<QRect> rects;
};

} // namespace

class ApplyButtonTest : public QObject {
    Q_OBJECT

  private slots:
    void textIconAndOwnStyle() {
        ApplyMenuButton button;
        QStyle* style = button.style();
        QVERIFY(dynamic_cast<CustomApplyButtonStyle*>(style));
        QCOMPARE(style->parent(), &button);
        if (style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, nullptr)) {
            QCOMPARE(button.text(), QStringLiteral("&Apply   "));
            QVERIFY(!button.icon().isNull());
        } else {
            QCOMPARE(button.text(), QStringLiteral("&Apply"));
            QVERIFY(button.icon().isNull());
        }
        QPointer<QObject> guard(style);
        { ApplyMenuButton other; }
        QVERIFY(guard);
    }

    void pressInMenuZoneOpensMenuWithoutClick() {
        QWidget host;
        auto* button = new ApplyMenuButton(&host);
        button->resize(120, 30);
        QMenu menu;
        menu.addAction(QStringLiteral("Overwrite &Existing"));
        button->setApplyMenu(&menu);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QRect zone = button->menuZone();
        QCOMPARE(zone.right(), button->width() - 1);
        QStyleOptionButton option;
        option.initFrom(button);
        const int ind =
            button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        QCOMPARE(zone.left(), button->width() - 1 - ind - margin);

        QPoint shownAt(-1, -1);
        QTimer::singleShot(50, &menu, [&] {
            shownAt = menu.pos();
            menu.close();
        });
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(zone.left(), 10));
        QCOMPARE(button->pressState(), 1);
        QVERIFY(!button->isDown());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(zone.left(), 10));
        QTRY_VERIFY(shownAt != QPoint(-1, -1));
        QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, button->height() - 1)));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button->pressState(), 0);
    }

    void pressOutsideZoneClicks() {
        QWidget host;
        auto* button = new ApplyMenuButton(&host);
        button->resize(120, 30);
        QMenu menu;
        button->setApplyMenu(&menu);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint inside(button->menuZone().left() - 1, 10);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside);
        QCOMPARE(button->pressState(), 2);
        QVERIFY(button->isDown());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button->pressState(), 0);
        QVERIFY(!menu.isVisible());
        // A right press in the zone goes to the base class.
        QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(button->width() - 2, 10));
        QCOMPARE(button->pressState(), 2);
        QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier,
                            QPoint(button->width() - 2, 10));
        QCOMPARE(clicked.count(), 1);
    }

    void noMenuDoesNothing() {
        ApplyMenuButton button;
        button.showCustomMenu();
        QCOMPARE(button.pressState(), 0);
    }

    void widerSizeHint() {
        ApplyMenuButton button;
        // A text long enough that the style's minimum width of a text button
        // does not hide the difference.
        button.setText(QStringLiteral("&Apply all pending changes"));
        QPushButton plain(button.text());
        plain.setIcon(button.icon());
        plain.setStyle(static_cast<QProxyStyle*>(button.style())->baseStyle());
        QStyleOptionButton option;
        option.initFrom(&button);
        const int ind =
            button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
        QVERIFY(ind > 0);
        QCOMPARE(button.sizeHint().width(), plain.sizeHint().width() + ind);
        QCOMPARE(button.sizeHint().height(), plain.sizeHint().height());
    }

    void panelPartsShareOneColumn() {
        ApplyMenuButton button;
        button.resize(100, 30);
        auto* style = static_cast<CustomApplyButtonStyle*>(button.style());
        QStyleOptionButton option;
        option.initFrom(&button);
        option.rect = QRect(0, 0, 100, 30);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        const int ind = style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
        const int split = 99 - ind - margin / 2;

        // The base style paints each part it is given as a half-opaque
        // fill, so a column covered by both parts comes out more opaque.
        auto* painting = new PanelFillStyle;
        style->setBaseStyle(painting);
        QImage image(100, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, &button);
        painter.end();
        QCOMPARE(painting->rects.size(), 2);
        QList<int> shared, empty;
        for (int x = 0; x < 100; ++x) {
            const int alpha = qAlpha(image.pixel(x, 15));
            if (alpha == 0)
                empty << x;
            else if (alpha > 128)
                shared << x;
        }
        QCOMPARE(shared, QList<int>{split});
        QCOMPARE(empty, QList<int>{99}); // the menu part ends one pixel short
    }
};

ORVIK_QT_TEST(ApplyButtonTest)

#include "applybutton_test.moc"
