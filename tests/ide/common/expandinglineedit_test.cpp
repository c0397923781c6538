// ExpandingLineEdit: grows with its text up to its parent's edge, never
// below its first width, not at all without a parent, and to the left in
// right-to-left layout.
#include <QtWidgets/QWidget>

#include "common/expandinglineedit.h"
#include "qttest.h"

namespace {
const QString kLong = QString(200, QLatin1Char('m'));
}

class ExpandingLineEditTest : public QObject {
    Q_OBJECT

  private slots:
    void growsWithinTheParent() {
        QWidget parent;
        parent.resize(400, 100);
        ExpandingLineEdit edit(&parent);
        edit.setGeometry(20, 10, 60, 24);
        edit.setText(QStringLiteral("m"));
        QCOMPARE(edit.width(), 60); // a short text keeps the first width
        edit.setText(QStringLiteral("mmmmmmmmmmmmmmmmmmmm"));
        const int grown = edit.width();
        QVERIFY(grown > 60);
        QCOMPARE(grown, edit.minimumWidth() + edit.fontMetrics().horizontalAdvance(edit.text()));
        edit.setText(kLong);
        QCOMPARE(edit.width(), 400 - 20); // stopped at the parent's right edge
        QCOMPARE(edit.x(), 20);
        edit.setText(QString());
        QCOMPARE(edit.width(), 60);
    }

    void capsTheMaximumWidth() {
        QWidget parent;
        parent.resize(400, 100);
        ExpandingLineEdit edit(&parent);
        edit.setGeometry(0, 0, 50, 24);
        edit.setCapsMaximumWidth(true);
        edit.setText(QStringLiteral("mmmmmmmmmmmmmmmmmmmm"));
        QCOMPARE(edit.maximumWidth(), edit.width());
    }

    void withoutParentNeverResizes() {
        ExpandingLineEdit edit;
        edit.resize(70, 24);
        edit.setText(kLong);
        QCOMPARE(edit.width(), 70);
    }

    void growsLeftInRightToLeftLayout() {
        QWidget parent;
        parent.setLayoutDirection(Qt::RightToLeft);
        parent.resize(400, 100);
        ExpandingLineEdit edit(&parent);
        edit.setGeometry(300, 10, 50, 24);
        edit.setText(QStringLiteral("mmmmmmmmmmmmmmmmmmmm"));
        QVERIFY(edit.width() > 50);
        QCOMPARE(edit.x() + edit.width(), 350);
        edit.setText(kLong);
        QCOMPARE(edit.x(), 0); // limited by the room on the left
        QCOMPARE(edit.width(), 350);
    }
};

ORVIK_QT_TEST(ExpandingLineEditTest)
#include "expandinglineedit_test.moc"
