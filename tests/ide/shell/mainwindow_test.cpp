// The main window as a person meets it: its title, its sizes, and the Exit
// keys reaching it.
#include <QtGui/QScreen>
#include <QtWidgets/QAction>

#include "qttest.h"
#include "shell/mainwindow.h"

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void titleAndSizes() {
        MainWindow window({"orvik"});
        QCOMPARE(window.windowTitle(), QString("ORVIK 26.1"));
        QCOMPARE(window.minimumSize(), QSize(400, 300));
        // Three quarters of the screen, rounded: the offscreen screen is
        // 800 by 600 pixels.
        const QSize screen = window.screen()->geometry().size();
        QCOMPARE(screen, QSize(800, 600));
        QCOMPARE(window.size(), QSize(600, 450));
    }

    void ctrlQClosesTheWindow() {
        MainWindow window({"orvik"});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy exits(window.exitAction(), &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(exits.count(), 1);
        QVERIFY(!window.isVisible());
    }

    void otherKeysLeaveItOpen() {
        MainWindow window({"orvik"});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Q);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }
};

ORVIK_QT_TEST(MainWindowTest)
#include "mainwindow_test.moc"
