// The pages' docks and their square status-bar buttons.
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovpushbutton.h"
#include "qttest.h"

// Drives the dock widgets and the button as a user would, through actions, mouse clicks and
// showing or hiding, and checks the state and signals that follow. Each test builds its own
// widgets; those made with new belong to a parent on the stack, which deletes them when the test
// ends.
class DocksTest : public QObject {
    Q_OBJECT

  private slots:
    void toggleActionAndTitleBarClose() {
        QMainWindow window;
        auto* dock = new OVDockWidget(QStringLiteral("Errors"), &window);
        dock->setWidget(new QLabel(QStringLiteral("x")));
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Being on screen is not enough: wantVisible() is still false after the window has shown
        // the dock, and turns true once the action switches the dock on.
        QVERIFY(!dock->wantVisible());

        dock->toggleViewAction()->trigger(); // shown, so this switches it off
        QVERIFY(!dock->wantVisible());
        QVERIFY(dock->isHidden());
        dock->toggleViewAction()->trigger();
        QVERIFY(dock->wantVisible());
        QVERIFY(dock->isVisible());

        // Made after the two triggers, so the count of 1 is the click's alone.
        QSignalSpy toggled(dock, &OVDockWidget::toggleView);
        auto* close =
            dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), false);
        QVERIFY(!dock->wantVisible());
        QVERIFY(dock->isHidden());
    }

    void preferredSizeNeedsBothDimensions_data() {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<bool>("used");
        QTest::newRow("both") << QSize(300, 200) << true;
        // Zero counts as a set dimension; a negative one, as in the next two rows, makes the whole
        // size unused.
        QTest::newRow("zero") << QSize(0, 0) << true;
        QTest::newRow("no height") << QSize(300, -1) << false;
        QTest::newRow("no width") << QSize(-1, 120) << false;
    }

    void preferredSizeNeedsBothDimensions() {
        QFETCH(QSize, preferred);
        QFETCH(bool, used);
        OVDockWidget dock(nullptr, Qt::WindowFlags());
        dock.setWidget(new QLabel(QStringLiteral("some text")));
        // Read before the preferred size is set, as the value to expect when that size is not
        // used: (300, -1) must leave the hint as it was.
        const QSize base = dock.sizeHint();
        dock.setPreferredSize(preferred);
        QCOMPARE(dock.sizeHint(), used ? preferred : base);
    }

    void consoleDockAsksForTheConsoleWhenShown() {
        QMainWindow window;
        auto* dock = new OVPGMDockWidget(QStringLiteral("Program"), &window);
        dock->setWidget(new QLabel(QStringLiteral("x")));
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        // Set up before the window shows, since that first showing must already count as one
        // request.
        QSignalSpy requests(dock, &OVPGMDockWidget::requestPGM);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(requests.count(), 1);
        dock->hide();
        // Hiding adds no request, so the next showing brings the count to exactly 2.
        QCOMPARE(requests.count(), 1);
        dock->show();
        QTRY_COMPARE(requests.count(), 2);
    }

    void pushButtonIsSquare() {
        QWidget parent;
        auto* button = new OVPushButton(57, 22, &parent); // the find drawer's close image
        QCOMPARE(button->maximumSize(), QSize(22, 22));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->parentWidget(), &parent);
    }
};

ORVIK_QT_TEST(DocksTest)

#include "docks_test.moc"
