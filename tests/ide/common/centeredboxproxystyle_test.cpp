// CenteredBoxProxyStyle: the check box centred only in cells whose model
// sets the horizontal-centre bit of CheckAlignmentRole, the focus rectangle
// from the left edge there, and selected cells filled with the light blue.
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>

#include "common/centeredboxproxystyle.h"
#include "qttest.h"

// The proxy's answers are compared with those of the application's style for the same option, so
// the tests do not depend on one platform's check box size. Painting is checked by reading pixels
// back.
class CenteredBoxProxyStyleTest : public QObject {
    Q_OBJECT

  private slots:
    // The rows show that the horizontal-centre bit is tested, not the whole value: it counts when
    // combined with vertical flags, while zero, another alignment or a missing value keeps the
    // base layout.
    void checkRectangle_data() {
        QTest::addColumn<QVariant>("alignment");
        QTest::addColumn<bool>("centred");
        QTest::newRow("centre bit") << QVariant(uint(Qt::AlignHCenter)) << true;
        QTest::newRow("centre with vertical bits")
            << QVariant(uint(Qt::AlignHCenter | Qt::AlignVCenter)) << true;
        QTest::newRow("zero") << QVariant(0u) << false;
        QTest::newRow("left") << QVariant(uint(Qt::AlignLeft)) << false;
        QTest::newRow("no value") << QVariant() << false;
    }

    void checkRectangle() {
        QFETCH(QVariant, alignment);
        QFETCH(bool, centred);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), alignment, CheckAlignmentRole);
        QStyleOptionViewItem option;
        // Off the origin and of odd width, so a lost offset or different rounding shows up.
        option.rect = QRect(101, 5, 81, 20);
        option.index = model.index(0, 0);
        // Without this feature flag the base style lays out no check box to be moved.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        CenteredBoxProxyStyle style;
        QStyle* base = QApplication::style();
        const QRect baseCheck =
            base->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, nullptr);
        const QRect check = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option);
        const QRect baseFocus =
            base->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, nullptr);
        const QRect focus = style.subElementRect(QStyle::SE_ItemViewItemFocusRect, &option);
        QCOMPARE(check.size(), baseCheck.size());
        QCOMPARE(check.top(), baseCheck.top());
        if (centred) {
            // The halves are divided separately as integers. For a box 16 wide this gives 101 + 40
            // - 8 = 133. Size and top stay the base's, as checked above.
            QCOMPARE(check.left(), 101 + 81 / 2 - baseCheck.width() / 2);
            // The left edge is x = 0 even though the cell starts at 101; the other three edges are
            // the base's.
            QCOMPARE(focus, QRect(QPoint(0, baseFocus.top()), baseFocus.bottomRight()));
        } else {
            QCOMPARE(check, baseCheck);
            QCOMPARE(focus, baseFocus);
        }
    }

    void withoutModelKeepsTheBase() {
        // The option's index is left invalid, so there is no model to ask for an alignment.
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 80, 20);
        CenteredBoxProxyStyle style;
        QCOMPARE(style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option),
                 QApplication::style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                       &option, nullptr));
    }

    void selectedCellsAreLightBlue() {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // The cell covers columns 10 to 29, so x = 15 below lies inside it and x = 5 outside.
        option.rect = QRect(10, 0, 20, 20);
        option.state |= QStyle::State_Selected;
        CenteredBoxProxyStyle style;
        style.drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter);
        painter.end();
        const QColor inside = image.pixelColor(15, 10);
        QCOMPARE(inside.alpha(), 25);
        // The tolerance absorbs premultiplied rounding at low alpha: red 66 at alpha 25 is stored
        // as 6, which reads back as about 61.
        QVERIFY(qAbs(inside.red() - 66) <= 6 && qAbs(inside.green() - 133) <= 6 &&
                qAbs(inside.blue() - 244) <= 6);
        QCOMPARE(image.pixelColor(5, 10).alpha(), 0);
    }
};

ORVIK_QT_TEST(CenteredBoxProxyStyleTest)
#include "centeredboxproxystyle_test.moc"
