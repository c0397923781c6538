// The symbol window on values of the engine's main workspace: plane
// selectors of N-dimensional arrays, the Format menu, the manage button's
// rules (complex symbols, the data page's wish against the user's choice),
// titles, the navigator of a nested structure and a missing symbol.
#include <QtCore/QMetaMethod>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>

#include "symbolwindow/orviksymbolwindow.h"
#include "filters/applymenubutton.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symboltreewidget.h"
#include "pages/ovdockwidget.h"
#include "qttest.h"
#include "symwin_fixture.h"

namespace {

// The literals join into one line of code, so each statement needs its semicolon. a3 holds 1 to
// 120 in 4 planes of 5 x 6, which makes its elements easy to compute. nn is a 2 x 2 array of equal
// n1, so x is 7, in.v is 8 and in.w is { 1 2 } in each element. Tests that change m or nn put
// these values back before they end.
const char* const fixtureCode = "a3 = areshape(seqa(1, 1, 120), 4 | 5 | 6);"
                                "m = { 1.23456 2, 3 4 };"
                                "cm = m;"
                                "df = asdf({ 1.5 2, 3 4 }, \"a\" $| \"b\");"
                                "struct leaf { scalar v; matrix w; };"
                                "struct node { scalar x; struct leaf in; };"
                                "struct node n1;"
                                "n1.x = 7; n1.in.v = 8; n1.in.w = { 1 2 };"
                                "struct node nn;"
                                "nn = (n1 ~ n1) | (n1 ~ n1);";

// Turns the selector row into text: a combo box becomes its items in square brackets, a label its
// own text.
QStringList texts(QHBoxLayout* layout) {
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        // widget() is null for a spacer, and qobject_cast passes null through, so such items are
        // skipped without a check of their own.
        QWidget* w = layout->itemAt(i)->widget();
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int k = 0; k < box->count(); ++k) items << box->itemText(k);
            out << "[" + items.join(',') + "]";
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            out << label->text();
        }
    }
    return out;
}

// Counts and closes message boxes while it lives.
struct BoxWatch {
    QTimer timer;
    QStringList seen;
    BoxWatch() {
        // A modal box that runs its own event loop would hold up the test code, but timers still
        // fire in that loop, so the box is read and closed from here. The lambda keeps this
        // pointer, so the object must stay where it was created; destroying it ends the timer and
        // the connection.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->windowTitle() + "|" + box->text();
                box->close();
            }
        });
        timer.start(10);
    }
};

// The caller owns the window. As it also deletes itself when closed, a window from here must never
// be closed in a test, just left to go out of scope; closeAndDisable creates its own for that
// reason.
std::unique_ptr<OrvikSymbolWindow> open(const QString& name) {
    return std::make_unique<OrvikSymbolWindow>(SymbolUtil::symbolView(name));
}

} // namespace

// The slots share the engine's main workspace, and QtTest runs them in the order of declaration. A
// value changed by one test is seen by all later ones unless it is restored.
class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    // When this fails, QtTest runs none of the tests, so they can take the bridge and the
    // fixture's symbols for granted.
    void initTestCase() {
        QVERIFY(symwin::ready());
        QVERIFY(symwin::run(QString::fromLatin1(fixtureCode)));
    }

    void windowBasics() {
        auto window = open("m");
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        // "[*]" is Qt's placeholder for the modified marker. windowTitle() returns it as it
        // stands, whether or not a marker is on display.
        QCOMPARE(window->windowTitle(), QStringLiteral("m[*]"));
        QVERIFY(!window->isFloating());
        auto* splitter = window->findChild<QSplitter*>("symbolWindowSplitter");
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Horizontal);
        QVERIFY(window->managePanel()->isHidden());
        QCOMPARE(window->scopeLabel()->text(), QStringLiteral("Global"));
        QCOMPARE(window->typeLabel()->text(), SymbolUtil::typeName(6));
        // The expected size text comes from the same helper the rest of the program can use, so
        // the test does not fix its wording.
        QCOMPARE(window->dimensionsLabel()->text(),
                 SymbolUtil::symbolInfo(window->model()->symbolView()).size);
        // A matrix carries no dataframe metadata: nothing to manage.
        QVERIFY(!window->manageButton()->isEnabled());
        // Floating is read from the window flags: adding Qt::Tool is enough to change the answer,
        // without showing the window.
        window->setWindowFlags(window->windowFlags() | Qt::Tool);
        QVERIFY(window->isFloating());
    }

    void twoDimensionsNoSelectors() {
        auto window = open("m");
        QCOMPARE(window->dimensionLayout()->count(), 0);
        // isHidden() tells that the button itself was hidden. isVisible() would prove nothing, as
        // the window is not shown here.
        QVERIFY(window->incrementButton()->isHidden());
        QVERIFY(window->decrementButton()->isHidden());
    }

    void planeSelectors() {
        auto window = open("a3");
        // The last two dimensions are the rows and columns on display and appear as plain numbers.
        // Only the dimension before them gets a selector, with the planes 1 to 4.
        QCOMPARE(texts(window->dimensionLayout()), (QStringList{"[1,2,3,4]", "x", "5", "x", "6"}));
        QVERIFY(!window->incrementButton()->isHidden());
        auto* box = qobject_cast<QComboBox*>(window->dimensionLayout()->itemAt(0)->widget());
        QVERIFY(box);
        // A QPointer turns null when its object is destroyed, which is how the test tells a kept
        // selector from a rebuilt one.
        QPointer<QComboBox> guard(box);
        QSignalSpy planes(window->model(), &OrvikTableModel::dimensionsChanged);
        box->setCurrentIndex(2);
        // The model showed the new plane, and the selector was not rebuilt
        // under the user's hand.
        QVERIFY(planes.count() >= 1);
        QVERIFY(guard);
        // Item 2 of the box reads "3": the planes count from 1, the box from 0. The list has one
        // entry because a3 has one dimension beyond rows and columns.
        QCOMPARE(window->model()->planeIndices(), QList<int>{3});
        // Plane 3 of 4 x 5 x 6 starts at element 2 * 30 + 1.
        QCOMPARE(window->model()->index(0, 0).data(Qt::EditRole).toDouble(), 61.0);
        // Stepping with the button rebuilds them at the new plane.
        QTest::mouseClick(window->incrementButton(), Qt::LeftButton);
        // The old box must already be gone when the click returns, so it has to be fetched from
        // the layout again. Its index 3 is plane 4, one step on from plane 3.
        QVERIFY(!guard);
        auto* rebuilt = qobject_cast<QComboBox*>(window->dimensionLayout()->itemAt(0)->widget());
        QCOMPARE(rebuilt->currentIndex(), 3);
    }

    void formatMenu() {
        auto window = open("m");
        QMenu* menu = window->formatMenu();
        QCOMPARE(window->formatButton()->menu(), menu);
        QList<QAction*> actions = menu->actions();
        // The first three entries open a submenu with the digits 1 to 15; the fourth is a plain
        // action. In a submenu, index k stands for k + 1 digits.
        QCOMPARE(actions.size(), 4);
        QStringList titles;
        for (QAction* a : actions) titles << a->text();
        QCOMPARE(titles, (QStringList{"&Decimal", "Scienti&fic", "&Compact", "&String"}));
        for (int i = 0; i < 3; ++i) {
            QStringList digits;
            for (QAction* d : actions.at(i)->menu()->actions()) digits << d->text();
            QStringList expected;
            for (int k = 1; k <= 15; ++k) expected << QString::number(k);
            QCOMPARE(digits, expected);
        }
        OrvikTableModel* model = window->model();
        // No selection: every column.
        actions.at(0)->menu()->actions().at(2)->trigger(); // Decimal, 3 digits
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(int(model->columnFormat(c).kind), int(Decimal));
            QCOMPARE(int(model->columnFormat(c).precision), 3);
        }
        // 1.23456 rounded to three decimals. trimmed() leaves possible padding out of the
        // comparison.
        QCOMPARE(model->index(0, 0).data().toString().trimmed(), QStringLiteral("1.235"));
        // Formatting every column must not leave the columns selected, or the next choice from the
        // menu would count as one made on a selection.
        QVERIFY(window->tableView()->selectionModel()->selectedIndexes().isEmpty());
        // A selection: only its columns.
        window->tableView()->selectionModel()->select(window->tableView()->model()->index(1, 1),
                                                      QItemSelectionModel::ClearAndSelect);
        actions.at(1)->menu()->actions().at(4)->trigger(); // Scientific, 5 digits
        // The selected cell is in column 1, so column 0 keeps its earlier Decimal format.
        QCOMPARE(int(model->columnFormat(0).kind), int(Decimal));
        QCOMPARE(int(model->columnFormat(1).kind), int(Scientific));
        QCOMPARE(int(model->columnFormat(1).precision), 5);
        actions.at(3)->trigger(); // String keeps the precision
        QCOMPARE(int(model->columnFormat(1).kind), int(Character));
        QCOMPARE(int(model->columnFormat(1).precision), 5);
    }

    void complexSymbol() {
        auto window = open("m");
        // The panel opened while the matrix was real.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "onManageToggled", Q_ARG(bool, true)));
        // The window has not been shown yet, so isVisible() would be false in any case.
        // isVisibleTo() asks whether the panel would show along with its window.
        QVERIFY(window->managePanel()->isVisibleTo(window.get()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The symbol is replaced in the workspace while the window is open; the window takes the
        // new value up on reload().
        QVERIFY(symwin::run("m = complex(m, m);"));
        // The watch has to run before the reloads, so that a box is closed whether reload() waits
        // for it or it appears later.
        BoxWatch boxes;
        window->reload();
        // The second reload finds the symbol complex already and must not bring the message up
        // again.
        window->reload();
        QTRY_COMPARE(boxes.seen.size(), 1);
        // Several of the watch's 10 ms ticks pass here, which gives an unwanted second box time to
        // be seen. The comparison of the whole list then fails on it.
        QTest::qWait(50);
        QCOMPARE(boxes.seen,
                 QStringList{"Complex Matrix Detected|The symbol has become a complex matrix. "
                             "Interactive editing (Transform, Filter, Variables) is not supported "
                             "for complex matrices."});
        QVERIFY(window->managePanel()->isHidden());
        QVERIFY(!window->manageButton()->isEnabled());
        // Asking for the panel on a complex symbol leaves the button off.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "onManageToggled", Q_ARG(bool, true)));
        QVERIFY(!window->manageButton()->isChecked());
        QVERIFY(window->managePanel()->isHidden());
        // The later tests need the real 2 x 2 matrix again; missingSymbol, for one, expects two
        // rows.
        QVERIFY(symwin::run("m = { 1.23456 2, 3 4 };"));
    }

    // setManageVisible() is the data page's wish and clicking the button is the user's choice. The
    // wish counts until the first click; from then on manageChoice() is 1 for opened or 2 for
    // closed, and wishes against it are ignored. The window is shown because the test clicks the
    // button and asks isVisible().
    void manageChoiceWins() {
        auto window = open("df");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QPushButton* manage = window->manageButton();
        // df is a dataframe with metadata, so the button is enabled, unlike for the plain matrix
        // m.
        QVERIFY(manage->isEnabled());
        window->setManageVisible(true);
        QVERIFY(manage->isChecked());
        QVERIFY(window->managePanel()->isVisible());
        window->setManageVisible(false);
        QVERIFY(!manage->isChecked());
        // The user opens it: the data page no longer closes it.
        QTest::mouseClick(manage, Qt::LeftButton);
        QCOMPARE(window->manageChoice(), 1);
        window->setManageVisible(false);
        QVERIFY(manage->isChecked());
        // The user closes it: the data page no longer opens it.
        QTest::mouseClick(manage, Qt::LeftButton);
        QCOMPARE(window->manageChoice(), 2);
        window->setManageVisible(true);
        QVERIFY(!manage->isChecked());
        QVERIFY(window->managePanel()->isHidden());
        // A symbol without metadata: always unchecked.
        auto matrix = open("m");
        matrix->setManageVisible(true);
        QVERIFY(!matrix->manageButton()->isChecked());
    }

    void hideButtonClosesThePanel() {
        auto window = open("df");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(window->manageButton(), Qt::LeftButton);
        // Lets the events that follow from the click run before the panel is examined.
        QApplication::processEvents();
        QVERIFY(window->managePanel()->isVisible());
        // The button is found by its standard role, as its text has been changed to "&Hide".
        QPushButton* hide = window->buttonBox()->button(QDialogButtonBox::Close);
        QCOMPARE(hide->text(), QStringLiteral("&Hide"));
        QTest::mouseClick(hide, Qt::LeftButton);
        QVERIFY(window->managePanel()->isHidden());
        // The button in the window must follow when the panel is closed from inside. Otherwise the
        // next click on it would uncheck it instead of opening the panel.
        QVERIFY(!window->manageButton()->isChecked());
    }

    void localTitle() {
        // A local of a procedure: the debugger's context names the
        // procedure and its source file.
        const char* context[] = {"myproc", "/home/user/src/analysis.ov"};
        int32_t local = 0, scalar = 0;
        // The value is the engine's own m, looked up directly. Only the context passed to the
        // SymbolView below makes it appear as a local, so no procedure has to be stopped in the
        // debugger.
        ValueDescriptor* value = ide_session_find_value(CommandAction::instance()->ideSession(),
                                                        "m", &local, &scalar, 1);
        QVERIFY(value);
        // This window lives on the stack and deletes itself on close, so it must not be closed in
        // this test.
        OrvikSymbolWindow window(new SymbolView("m", value, context, false));
        // Of the path in the context only the file name is used, followed by the procedure's name.
        QCOMPARE(window.windowTitle(), QStringLiteral("m [analysis.ov::myproc][*]"));
        QCOMPARE(window.scopeLabel()->text(), QStringLiteral("Local"));
        auto global = open("m");
        QCOMPARE(global->windowTitle(), QStringLiteral("m[*]"));
        // The marker shows while changes are pending.
        window.setWindowModified(true);
        QVERIFY(window.windowTitle().endsWith("[*]"));
    }

    void navigatorOfNestedStructure() {
        auto window = open("nn");
        QVERIFY(window->isStruct());
        SymbolTreeWidget* tree = window->structTree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        QCOMPARE(SymbolTreeWidget::itemName(top), QStringLiteral("nn"));
        QCOMPARE(top->childCount(), 4); // the elements of 2 x 2
        // The first plain member was opened.
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[1,1].x"));
        // The window is docked, and a docked window keeps its navigator hidden until asked.
        QVERIFY(window->navigateDock()->isHidden());
        // Opening a member path shows that member and selects its row.
        window->openSymbolByName("nn[2,1].in.w");
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[2,1].in.w"));
        // in.w is { 1 2 }, one row with two columns, so the cell (0, 1) holds 2.
        QCOMPARE(window->model()->columnCount(), 2);
        QCOMPARE(window->model()->index(0, 1).data(Qt::EditRole).toDouble(), 2.0);
        QList<QTreeWidgetItem*> selected = tree->selectedItems();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(SymbolTreeWidget::itemName(selected.first()), QStringLiteral("nn[2,1].in.w"));
        window->setNavigateVisible(true);
        // The window is not on screen, so the check is that the dock is no longer hidden, not that
        // it is visible.
        QVERIFY(!window->navigateDock()->isHidden());
        // Selecting another row in the tree opens it.
        QTreeWidgetItem* other = tree->findItemByName("nn[1,2].in.v");
        QVERIFY(other);
        // Cleared first, so that the new row is the whole selection. The change of selection alone
        // opens the member; no click is involved.
        tree->clearSelection();
        other->setSelected(true);
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[1,2].in.v"));
        QCOMPARE(window->model()->index(0, 0).data(Qt::EditRole).toDouble(), 8.0);
    }

    // Floating, a structure's window shows its navigator; opening an element
    // of the structure opens its first plain member.
    void floatingStructure() {
        auto window = open("nn");
        QSignalSpy reparented(window.get(), &OrvikSymbolWindow::reparented);
        window->setWindowFlags(window->windowFlags() | Qt::Tool);
        // The slot is private, but the meta-object system reaches it by name. It reads the flag
        // set just before, so the flags have to change first.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "toggleFloating"));
        QCOMPARE(reparented.count(), 1);
        QVERIFY(!window->navigateDock()->isHidden());
        window->openSymbolByName("nn[2,2]");
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[2,2].x"));
        QCOMPARE(window->model()->index(0, 0).data(Qt::EditRole).toDouble(), 7.0);
        // Reloaded while floating, the selected member stays open.
        window->openSymbolByName("nn[1,2].in.w");
        window->reload();
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[1,2].in.w"));
        // The reload must leave exactly the open member's row selected in the tree, neither none
        // nor the old one beside a new one.
        QCOMPARE(window->structTree()->selectedItems().size(), 1);
        // Docked again, the navigator hides.
        window->setWindowFlags(window->windowFlags() & ~Qt::Tool);
        QVERIFY(QMetaObject::invokeMethod(window.get(), "toggleFloating"));
        QVERIFY(window->navigateDock()->isHidden());
    }

    // A docked window (a tab of the data page) on a member path keeps that
    // member through the reloads that follow every command; a member that
    // is gone gives the first plain member.
    void dockedMemberThroughReloads() {
        auto window = open("nn");
        QVERIFY(!window->isFloating());
        window->openSymbolByName("nn[1,2].in.w");
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[1,2].in.w"));
        // Three rounds, because the later reloads start from a state that a reload has itself
        // restored.
        for (int i = 0; i < 3; ++i) {
            window->reload();
            QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[1,2].in.w"));
            QCOMPARE(window->model()->columnCount(), 2);
            QCOMPARE(window->model()->index(0, 1).data(Qt::EditRole).toDouble(), 2.0);
        }
        QVERIFY(window->navigateDock()->isHidden());
        // The structure loses its second column: the member's row is gone.
        QVERIFY(symwin::run(QStringLiteral("nn = n1 | n1;")));
        window->reload();
        // nn is now 2 x 1, so no element nn[1,2] exists and the window falls back to x of the
        // first element.
        QCOMPARE(window->model()->symbolName(), QStringLiteral("nn[1,1].x"));
        // Restores the 2 x 2 array, as the next test opens rows of nn[1,2].
        QVERIFY(symwin::run(QStringLiteral("nn = (n1 ~ n1) | (n1 ~ n1);")));
    }

    // Reloaded, the navigator's name column fits the rows it opens again.
    void navigatorColumnFitsReopenedRows() {
        auto window = open("nn");
        SymbolTreeWidget* tree = window->structTree();
        // Both levels have to be open: the row of in.w is laid out only while each of its parents
        // is expanded.
        tree->findItemByName("nn[1,2]")->setExpanded(true);
        tree->findItemByName("nn[1,2].in")->setExpanded(true);
        // Ten pixels are far too narrow for the name, so the check below can pass only if the
        // reload sets the width anew.
        tree->setColumnWidth(0, 10);
        window->reload();
        // The item is looked up after the reload, so the test does not depend on items from before
        // it. It also has to be expanded again, or its rectangle would be empty.
        QTreeWidgetItem* leaf = tree->findItemByName("nn[1,2].in.w");
        QVERIFY(leaf && leaf->parent()->isExpanded());
        // The row's left edge includes the indentation of its depth, so a width fitted to the top
        // rows alone would be too small.
        const int textEnd = tree->visualItemRect(leaf).left() +
                            tree->fontMetrics().horizontalAdvance(leaf->text(0));
        QVERIFY2(textEnd <= tree->columnWidth(0),
                 qPrintable(QStringLiteral("the name ends at %1, the column is %2 wide")
                                .arg(textEnd)
                                .arg(tree->columnWidth(0))));
    }

    void missingSymbol() {
        auto window = open("m");
        BoxWatch boxes;
        window->openSymbolByName("nosuchsymbol");
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.first(),
                 QStringLiteral("ORVIK 26.1|Could not open symbol nosuchsymbol"));
        // A failed open leaves the window on the symbol it showed before, with its two rows
        // intact.
        QCOMPARE(window->model()->symbolName(), QStringLiteral("m"));
        QCOMPARE(window->model()->rowCount(), 2);
    }

    void closeAndDisable() {
        // A plain pointer, because closing the window deletes it; a unique_ptr would delete it a
        // second time.
        auto* window = new OrvikSymbolWindow(SymbolUtil::symbolView("m"));
        QPointer<OrvikSymbolWindow> guard(window);
        QSignalSpy closing(window, &OrvikSymbolWindow::windowClosing);
        window->setModelDisabled(true);
        // Disabling blocks the model's signals, so views and window hear nothing of it until it is
        // enabled again.
        QVERIFY(window->model()->signalsBlocked());
        window->setModelDisabled(false);
        QVERIFY(!window->model()->signalsBlocked());
        window->show();
        window->close();
        QCOMPARE(closing.count(), 1);
        // windowClosing() arrives during close(), but the deletion is left to the event loop, so
        // the test waits for the guard to turn null.
        QTRY_VERIFY(!guard);
    }

    // The data page and the bridge reach the window's signals and slots by
    // index and name: their order is part of the interface.
    void metaObjectTable() {
        const QMetaObject& meta = OrvikSymbolWindow::staticMetaObject;
        QStringList methods;
        // Starting at methodOffset() leaves the inherited methods out. Signals come first, then
        // the slots, each group in the order of declaration, so moving a declaration changes this
        // list.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod m = meta.method(i);
            const char* access = m.access() == QMetaMethod::Public ? "public" : "private";
            methods << QStringLiteral("%1 %2 %3")
                           .arg(m.methodType() == QMetaMethod::Signal ? "signal" : "slot", access,
                                QString::fromLatin1(m.methodSignature()));
        }
        QCOMPARE(methods, (QStringList{"signal public captionChanged(QString)",
                                       "signal public receivingFocus(QWidget*)",
                                       "signal public windowClosing()",
                                       "signal public reparented()",
                                       "signal public symbolModified(bool)",
                                       "slot public setStatusLabel(QString)",
                                       "slot public updateActiveSymbol()",
                                       "slot public setModelDisabled(bool)",
                                       "slot public setManageVisible(bool)",
                                       "slot private formatCellsDec(QAction*)",
                                       "slot private formatCellsSci(QAction*)",
                                       "slot private formatCellsCompact(QAction*)",
                                       "slot private formatCellsChar()",
                                       "slot private updateDimensions()",
                                       "slot private updateSymbolInfo()",
                                       "slot private showCurrentSymbol()",
                                       "slot private openSymbol(QTreeWidgetItem*)",
                                       "slot private handleDimensionsChanged()",
                                       "slot private toggleFloating()",
                                       "slot private showStructContextMenu(QPoint)",
                                       "slot private onUserChangedType(QModelIndex,int)",
                                       "slot private onManageToggled(bool)",
                                       "slot private onSymbolFilterStateChanged()"}));
        // Offset 4 is symbolModified(bool), the fifth entry above. Parameter names are not part of
        // a signature, so this one is checked separately.
        QCOMPARE(QString::fromLatin1(meta.method(meta.methodOffset() + 4).parameterNames().at(0)),
                 QStringLiteral("modified"));
        const QMetaObject& button = ApplyMenuButton::staticMetaObject;
        // The button adds a single method of its own. One more signal or slot would fail here,
        // before the name is compared.
        QCOMPARE(button.methodCount() - button.methodOffset(), 1);
        QCOMPARE(QString::fromLatin1(button.method(button.methodOffset()).methodSignature()),
                 QStringLiteral("showCustomMenu()"));
        QCOMPARE(button.method(button.methodOffset()).access(), QMetaMethod::Public);
    }
};

ORVIK_QT_TEST(WindowTest)

#include "window_test.moc"
