// The pending-transformations list asks its owner to edit, delete or move
// the current entry, by keys, a double click or its context menu, and never
// asks to move an entry past either end.
#include <QtCore/QStringListModel>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "filters/transformationlistview.h"
#include "qttest.h"

namespace {

// A shown list of three entries with a spy on each of its request signals. The spies are default
// member initializers declared after the view, so they are attached before the constructor body
// sets the model and shows the window. The view is destroyed before the model it displays.
struct List {
    List() : model({"a = ln(a)", "b = sqrt(b)", "c = abs(c)"}) {
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // The signal that was emitted, as "name row"; "" when none was.
    QString requested() {
        // Takes the records out of the spies while reading them, so a second call reports just
        // what was emitted in between. Several requests are joined with commas in the order of
        // this table, not in the order of emission: an edit of row 1 and a later delete of it read
        // as "editRequested 1,deleteRequested 1".
        QStringList out;
        const QList<QPair<QString, QSignalSpy*>> spies = {{"editRequested", &edit},
                                                          {"deleteRequested", &remove},
                                                          {"moveUpRequested", &up},
                                                          {"moveDownRequested", &down}};
        for (const auto& [name, spy] : spies)
            while (!spy->isEmpty())
                out << name + ' ' + QString::number(spy->takeFirst().at(0).toInt());
        return out.join(',');
    }
    QStringListModel model;
    TransformationListView view;
    QSignalSpy edit{&view, &TransformationListView::editRequested};
    QSignalSpy remove{&view, &TransformationListView::deleteRequested};
    QSignalSpy up{&view, &TransformationListView::moveUpRequested};
    QSignalSpy down{&view, &TransformationListView::moveDownRequested};
};

} // namespace

class TransformationListTest : public QObject {
    Q_OBJECT

  private slots:
    void keysActOnTheCurrentRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        // Keys and modifiers travel as plain int columns, which need no metatype of their own; the
        // test casts them back.
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("return edits") << 1 << int(Qt::Key_Return) << 0 << "editRequested 1";
        QTest::newRow("enter edits") << 2 << int(Qt::Key_Enter) << 0 << "editRequested 2";
        QTest::newRow("delete") << 0 << int(Qt::Key_Delete) << 0 << "deleteRequested 0";
        QTest::newRow("backspace") << 2 << int(Qt::Key_Backspace) << 0 << "deleteRequested 2";
        QTest::newRow("ctrl+up") << 1 << int(Qt::Key_Up) << ctrl << "moveUpRequested 1";
        QTest::newRow("ctrl+down") << 1 << int(Qt::Key_Down) << ctrl << "moveDownRequested 1";
        // The two ends: row 0 has nothing above it and row 2, the last of three, nothing below, so
        // no request may leave the view.
        QTest::newRow("ctrl+up on the first") << 0 << int(Qt::Key_Up) << ctrl << "";
        QTest::newRow("ctrl+down on the last") << 2 << int(Qt::Key_Down) << ctrl << "";
        QTest::newRow("plain down moves the cursor") << 1 << int(Qt::Key_Down) << 0 << "";
    }
    void keysActOnTheCurrentRow() {
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        List list;
        // The keys act on the current row, so it has to be set before the key is sent.
        list.view.setCurrentIndex(list.model.index(row));
        QTest::keyClick(&list.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(list.requested(), expected);
        // A plain arrow is the view's own: it moves the current row.
        if (key == Qt::Key_Down && !modifiers) QCOMPARE(list.view.currentIndex().row(), row + 1);
    }

    void noCurrentRowAsksNothing() {
        List list;
        // An item view can choose a current row by itself when it gains focus, so it is cleared
        // explicitly before the keys are sent.
        list.view.setCurrentIndex(QModelIndex());
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Delete}) QTest::keyClick(&list.view, key);
        QCOMPARE(list.requested(), QString());
    }

    void doubleClickEdits() {
        List list;
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the view.
        const QRect cell = list.view.visualRect(list.model.index(2));
        QTest::mouseDClick(list.view.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(list.requested(), QStringLiteral("editRequested 2"));
        // The double click also makes its row the current one.
        QCOMPARE(list.view.currentIndex().row(), 2);
        // The list is never edited in place.
        QVERIFY(!list.view.findChild<QLineEdit*>());
    }

    void contextMenuActsOnTheRowUnderThePointer_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("upEnabled");
        QTest::addColumn<bool>("downEnabled");
        // Edit and Delete are available on any of the three rows; just the move that would leave
        // the list is disabled.
        QTest::newRow("first") << 0 << false << true;
        QTest::newRow("middle") << 1 << true << true;
        QTest::newRow("last") << 2 << true << false;
    }
    void contextMenuActsOnTheRowUnderThePointer() {
        QFETCH(int, row);
        QFETCH(bool, upEnabled);
        QFETCH(bool, downEnabled);
        List list;
        const QPoint at = list.view.visualRect(list.model.index(row)).center();
        // The event carries the position twice: relative to the viewport, to find the row, and in
        // screen coordinates, to place the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                list.view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.view.viewport(), &event);
        // sendEvent() returns while the menu is open, so the view has to pop it up without
        // blocking; a menu run with exec() would hold the test here.
        auto* menu = list.view.findChild<QMenu*>();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        // The menu click moves the current row to the one under the pointer before an entry is
        // chosen.
        QCOMPARE(list.view.currentIndex().row(), row);
        // Separators are left out so that the index of an action matches its place in the enabled
        // and signals_ lists below.
        QList<QAction*> actions;
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) actions << action, texts << action->text();
        QCOMPARE(texts, QStringList({"Edit", "Delete", "Move Up", "Move Down"}));
        const QList<bool> enabled = {true, true, upEnabled, downEnabled};
        // The underscore is needed because signals is a keyword macro of Qt.
        const QStringList signals_ = {"editRequested", "deleteRequested", "moveUpRequested",
                                      "moveDownRequested"};
        // The actions are triggered after the menu was closed, so the menu object has to outlive
        // its hiding.
        menu->hide();
        QStringList expected;
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->isEnabled(), enabled[i]);
            // A disabled entry does nothing when triggered.
            actions[i]->trigger();
            if (enabled[i]) expected << signals_[i] + ' ' + QString::number(row);
        }
        // The actions run in the same order as the table in requested(), so the two lists can be
        // compared directly. For row 0 they are the edit, delete and move-down requests.
        QCOMPARE(list.requested().split(',', Qt::SkipEmptyParts), expected);
    }

    void contextMenuOutsideTheRowsShowsNothing() {
        List list;
        // A point 5 pixels above the lower edge of the viewport, below the three short rows; the
        // next check makes sure of that premise.
        const QPoint at(5, list.view.viewport()->height() - 5);
        QVERIFY(!list.view.indexAt(at).isValid());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                list.view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.view.viewport(), &event);
        auto* menu = list.view.findChild<QMenu*>();
        // Either outcome is accepted: no menu was made, or one exists but is not open.
        QVERIFY(!menu || !menu->isVisible());
    }

    void menuEntryForARowRemovedMeanwhileAsksNothing() {
        List list;
        const QPoint at = list.view.visualRect(list.model.index(2)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                list.view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.view.viewport(), &event);
        auto* menu = list.view.findChild<QMenu*>();
        QVERIFY(menu);
        menu->hide();
        // Removes rows 1 and 2, so the row the menu was opened for is gone while row 0 remains.
        list.model.removeRows(1, 2);
        for (QAction* action : menu->actions()) action->trigger();
        // No request may name the vanished row 2, nor may one fall back on the row that is left.
        QCOMPARE(list.requested(), QString());
    }
};

ORVIK_QT_TEST(TransformationListTest)
#include "transformationlist_test.moc"
