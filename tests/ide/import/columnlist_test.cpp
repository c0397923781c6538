// The column list of the filter pane: the search box, clicks and double
// clicks in name cells, the settings menu per column type and its rows
// under a filtered list; the column type editor in both modes; the import
// preview table's row height and cell tool tips; and the category table's
// move after each edit.
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QScrollBar>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTimer>

#include "../data/fake_symbol_model.h"
#include "data/symbolfiltermodel.h"
#include "filters/categorysettingsview.h"
#include "filters/columnsettingswidget.h"
#include "filters/columntypestyledelegate.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterview.h"
#include "import/filesymbolview.h"
#include "qttest.h"

namespace {

// Rows in an unfiltered list follow this order, so the tests address them by number: 0 price, 1
// name, 2 day, 3 kind. There is one column of each type, which lets a single list cover every kind
// of menu.
const QVector<FakeSymbolModel::Column> columns = {
    {"price", NumberColumn}, {"name", StringColumn}, {"day", DateColumn}, {"kind", CategoryColumn}};

// Members are built in declaration order, each one pointing at the one before it, and are
// destroyed in reverse. Keep the order: the panel must go before the models it shows.
struct List {
    List() : symbols(columns), variables(&symbols), panel(&variables) {
        symbols.reset(columns);
        panel.resize(500, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Rendering the panel forces pending layout to finish, so cell rectangles and cell widgets
        // are read from a settled view. Tests that change a type or the search text call it again
        // before they look up a widget.
        panel.grab();
    }
    SymbolFilterView* view() const { return panel.filterView(); }
    // The row counts in the view's own, possibly filtered, model. The rectangle is in viewport
    // coordinates, which is what clicks sent to the viewport expect.
    QRect nameCell(int row) const {
        return view()->visualRect(view()->model()->index(row, SymbolFilterModel::NameColumn));
    }
    // Null when the cell holds no widget or one of another class, so callers check it before use.
    ColumnSettingsWidget* settings(int row) const {
        return qobject_cast<ColumnSettingsWidget*>(
            view()->indexWidget(view()->model()->index(row, SymbolFilterModel::NameColumn)));
    }
    // Asks the settings widget for its menu, not the button, because the button has none before
    // its first press. Without a widget the list stays empty and the caller's comparison fails
    // instead of crashing.
    QStringList menuTexts(int row) const {
        QStringList texts;
        if (ColumnSettingsWidget* w = settings(row))
            for (QAction* a : w->menu()->actions()) texts << a->text();
        return texts;
    }
    FakeSymbolModel symbols;
    SymbolFilterModel variables;
    SymbolFilter panel;
};

// Answers the next modal input dialog with the text (or cancels it).
void answerInput(const QString& text, bool accept = true, QString* asked = nullptr) {
    // Call this before the click that opens the dialog: a modal dialog holds that click in its own
    // event loop, and the timer fires inside it. Captures are by value because the function has
    // returned by then, and the string behind the asked pointer must still be alive.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Read before the text is replaced, so the caller gets what the dialog offered.
        if (asked) *asked = dialog->textValue();
        dialog->setTextValue(text);
        // Rejecting happens after the text is set, so a cancelled dialog still holds a new name
        // that must be dropped.
        accept ? dialog->accept() : dialog->reject();
    });
}

} // namespace

class ColumnListTest : public QObject {
    Q_OBJECT

  private slots:
    // The mouse wheel over the list scrolls it past the type boxes of its
    // rows: every box the pointer meets keeps its type, and the columns
    // keep theirs, until the user clicks into a box.
    void wheelScrollsPastTypeBoxes() {
        // Sixty rows are far more than a panel 300 pixels high can show, so there is room to
        // scroll. Types repeat as String, Numeric, Numeric, which mixes the values that a stray
        // wheel turn could alter.
        QVector<FakeSymbolModel::Column> many;
        for (int i = 0; i < 60; ++i)
            many.append({QStringLiteral("c%1").arg(i), i % 3 == 0 ? StringColumn : NumberColumn});
        FakeSymbolModel symbols(many);
        symbols.reset(many);
        SymbolFilterModel variables(&symbols);
        SymbolFilter panel(&variables);
        panel.resize(500, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.grab();
        SymbolFilterView* view = panel.filterView();
        QAbstractItemModel* model = view->model();
        // Reads the types from the model for all rows, so the comparison at the end also catches a
        // change in a row whose box was out of view.
        auto types = [&] {
            QStringList t;
            for (int row = 0; row < model->rowCount(); ++row)
                t << model->index(row, SymbolFilterModel::TypeColumn).data().toString();
            return t;
        };
        const QStringList before = types();
        int boxes = 0;
        // Down the list and back, a wheel turn over every box in view.
        for (int step = 0; step < 16; ++step) {
            // A delta of 120 is one ordinary wheel notch. Steps 0 to 7 turn it towards the end of
            // the list and steps 8 to 15 back towards the top.
            const int delta = step < 8 ? -120 : 120;
            const int scrolled = view->verticalScrollBar()->value();
            QComboBox* box = nullptr;
            // Takes the first box whose centre lies inside the viewport. Cell widgets are children
            // of the viewport, so their geometry can be compared with its rectangle directly.
            for (int row = 0; row < model->rowCount() && !box; ++row) {
                auto* b = qobject_cast<QComboBox*>(
                    view->indexWidget(model->index(row, SymbolFilterModel::TypeColumn)));
                if (b && b->isVisible() &&
                    view->viewport()->rect().contains(b->geometry().center()))
                    box = b;
            }
            QVERIFY(box);
            ++boxes;
            const int shown = box->currentIndex();
            const QPoint at = box->rect().center();
            QWheelEvent event(QPointF(at), QPointF(box->mapToGlobal(at)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            // The event is delivered to the box itself, as if the pointer were over it. Qt offers
            // a wheel event that a widget ignores to its parents, so a box that leaves it alone
            // does not keep it from the list.
            QApplication::sendEvent(box, &event);
            QCoreApplication::processEvents();
            QCOMPARE(box->currentIndex(), shown);
            // The scroll bar must have moved, unless it already stands at the end it was heading
            // for: the maximum on the way down, 0 on the way up.
            QVERIFY2(view->verticalScrollBar()->value() != scrolled ||
                         view->verticalScrollBar()->value() ==
                             (delta < 0 ? view->verticalScrollBar()->maximum() : 0),
                     "the list did not scroll");
        }
        QCOMPARE(boxes, 16);
        QCOMPARE(types(), before);
    }

    void searchNarrowsTheList() {
        List l;
        QCOMPARE(l.panel.searchBox()->placeholderText(),
                 QStringLiteral("Type to filter variables"));
        QTest::keyClicks(l.panel.searchBox(), "A");
        // Names or type texts holding "a", in any case: not price (Numeric).
        QCOMPARE(l.view()->model()->rowCount(), 3);
        l.panel.searchBox()->clear();
        // Typed in mixed case, this leaves day alone: kind has a "d" but no "da", neither in its
        // name nor in its type text Category.
        QTest::keyClicks(l.panel.searchBox(), "dA");
        QCOMPARE(l.view()->model()->rowCount(), 1);
        QCOMPARE(l.view()->model()->index(0, 1).data().toString(), QStringLiteral("day"));
        l.panel.searchBox()->clear();
        QCOMPARE(l.view()->model()->rowCount(), 4);
        // A panel built on a null model leaves its view without any model. Setting one later fills
        // the list, and with nothing typed in this panel's search box all 4 rows appear.
        SymbolFilter empty(nullptr);
        QVERIFY(!empty.filterView()->model());
        empty.setModel(&l.variables);
        QCOMPARE(empty.filterView()->model()->rowCount(), 4);
    }

    void clicksInNameCells() {
        List l;
        QSignalSpy visible(l.view(), &SymbolFilterView::ensureFieldVisible);
        const QRect cell = l.nameCell(2);
        // The offset keeps the click near the cell's left edge, well away from the button at the
        // right.
        QTest::mouseClick(l.view()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 3));
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.first().at(0).toInt(), 2);
        QVERIFY(l.view()->selectionModel()->isRowSelected(2, QModelIndex()));
        // The settings button's zone shows nothing.
        QTest::mouseClick(l.view()->viewport(), Qt::LeftButton, {},
                          QPoint(cell.right() - 5, cell.center().y()));
        // That click went straight to the viewport, not to the button lying over it, so it is the
        // view itself that stays silent 5 pixels from the right edge. The count is still the 1
        // from the first click.
        QCOMPARE(visible.count(), 1);
        // The button sits in that zone.
        ColumnSettingsWidget* settings = l.settings(2);
        QVERIFY(settings);
        // The button's position is mapped into viewport coordinates so that it can be compared
        // with the cell's rectangle.
        const QRect button(settings->button()->mapTo(l.view()->viewport(), QPoint(0, 0)),
                           settings->button()->size());
        QVERIFY(button.left() >= cell.right() - 20);
    }

    void doubleClickRenames() {
        List l;
        QString asked;
        answerInput("  cost ", true, &asked);
        const QRect cell = l.nameCell(0);
        QTest::mouseDClick(l.view()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 3));
        QCOMPARE(asked, QStringLiteral("price"));
        // The name is stored exactly as typed, with its surrounding spaces.
        QCOMPARE(l.symbols.columnName(0), QStringLiteral("  cost "));
        // Text made of spaces alone is no name, so the old one stays even though the dialog is
        // accepted.
        answerInput("   ");
        QTest::mouseDClick(l.view()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 3));
        QCOMPARE(l.symbols.columnName(0), QStringLiteral("  cost "));
        answerInput("other", false);
        QTest::mouseDClick(l.view()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 3));
        QCOMPARE(l.symbols.columnName(0), QStringLiteral("  cost "));
    }

    // A settings button's menu is made when the button is first pressed,
    // and that press opens it.
    void pressOpensTheMenu() {
        List l;
        ColumnSettingsWidget* settings = l.settings(2);
        QVERIFY(settings);
        QVERIFY(!settings->button()->menu());
        QStringList shown;
        // Set up before the press, since an open menu can hold the press in its own event loop
        // until something closes it. If no menu opens, the list stays empty and the comparison
        // below fails.
        QTimer::singleShot(0, [&shown] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : popup->actions()) shown << a->text();
                popup->close();
            }
        });
        QTest::mousePress(settings->button(), Qt::LeftButton);
        QCOMPARE(shown, (QStringList{"&Rename", "&View", "&Properties"}));
        QVERIFY(settings->button()->menu());
    }

    void settingsMenus() {
        List l;
        QCOMPARE(l.menuTexts(0), (QStringList{"&Rename", "&View"}));
        QCOMPARE(l.menuTexts(2), (QStringList{"&Rename", "&View", "&Properties"}));
        // A number column turned into a category one gets "&Properties".
        QVERIFY(l.variables.setData(l.variables.index(0, SymbolFilterModel::TypeColumn),
                                    int(CategoryColumn)));
        // Brings the cell widgets up to date with the new type before the menu is read again.
        l.panel.grab();
        QCOMPARE(l.menuTexts(0), (QStringList{"&Rename", "&View", "&Properties"}));
        // "&Properties" runs the installed editor and reports the change.
        int edited = -1;
        l.view()->setPropertiesEditor([&](QWidget*, AbstractSymbolModel*, int column, int type) {
            // Packs both arguments into one number: column 2 gives 20 plus the type. The starting
            // value of -1 shows that the editor was not called.
            edited = column * 10 + type;
            // Returning true tells the view that something changed, and the signal counted below
            // depends on it.
            return true;
        });
        QSignalSpy changed(l.view(), &SymbolFilterView::metadataChanged);
        l.settings(2)->menu()->actions().at(2)->trigger();
        // Waits for the signal, so it may also arrive on a later turn of the event loop.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(edited, 2 * 10 + int(DateColumn));
    }

    void actionsReportTheColumnModelRow() {
        List l;
        QTest::keyClicks(l.panel.searchBox(), "kind");
        l.panel.grab();
        QCOMPARE(l.view()->model()->rowCount(), 1);
        QSignalSpy visible(l.view(), &SymbolFilterView::ensureFieldVisible);
        ColumnSettingsWidget* settings = l.settings(0);
        QVERIFY(settings);
        settings->menu()->actions().at(1)->trigger();
        QTRY_COMPARE(visible.count(), 1);
        // The filter leaves kind in view row 0, but the signal carries its row in the column
        // model, 3. Passing the view row on would point at price.
        QCOMPARE(visible.first().at(0).toInt(), 3);
    }

    void typeEditor_data() {
        QTest::addColumn<bool>("notifyOnly");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        // In this mode the choice is announced but not written: picking Date leaves Number in the
        // model, and the box goes back to Numeric.
        QTest::newRow("notify only") << true << int(DateColumn) << int(NumberColumn) << "Numeric";
        QTest::newRow("writes") << false << int(CategoryColumn) << int(CategoryColumn)
                                << "Category";
    }

    void typeEditor() {
        QFETCH(bool, notifyOnly);
        QFETCH(int, choice);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), int(NumberColumn), Qt::EditRole);
        // The second row holds a value that is no type and is made read-only, and it must get no
        // box.
        model.setData(model.index(1, 0), 7, Qt::EditRole);
        model.item(1)->setEditable(false);
        QTableView view;
        // A view does not take ownership of its delegate, so the view is made its parent to have
        // it deleted.
        auto* delegate = new ColumnTypeStyleDelegate(&view);
        delegate->setNotifyOnly(notifyOnly);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(300, 200);
        view.grab();
        auto* box = qobject_cast<QComboBox*>(view.indexWidget(model.index(0, 0)));
        QVERIFY(box);
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QStringLiteral("String"));
        QCOMPARE(box->currentText(), QStringLiteral("Numeric"));
        QVERIFY(!view.indexWidget(model.index(1, 0)));
        QSignalSpy changed(delegate, &ColumnTypeStyleDelegate::changedType);
        // The entry is found by its type value, so the test does not depend on the order of the
        // entries.
        box->setCurrentIndex(box->findData(choice));
        // Exactly one report, also in the notify-only case, where putting the box back to Numeric
        // must not count as a second choice.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(1).toInt(), choice);
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toInt(), stored);
        QCOMPARE(box->currentText(), shown);
        // A value that is no type leaves the box where it was.
        model.setData(model.index(0, 0), 7, Qt::EditRole);
        // Called directly, so the check does not rest on when the view refreshes its boxes.
        delegate->setEditorData(box, model.index(0, 0));
        QCOMPARE(box->currentText(), shown);
    }

    void previewRowHeight() {
        FileSymbolView view;
        QCOMPARE(view.sizeHintForRow(0), -1);
        QStandardItemModel first(3, 2);
        first.setHeaderData(0, Qt::Vertical, QSize(10, 24), Qt::SizeHintRole);
        view.setModel(&first);
        QCOMPARE(view.sizeHintForRow(0), 24);
        // Row 2 has no size hint of its own; the height given for header section 0 serves for the
        // other rows too.
        QCOMPARE(view.sizeHintForRow(2), 24);
        QStandardItemModel second(3, 2);
        second.setHeaderData(0, Qt::Vertical, QSize(10, 30), Qt::SizeHintRole);
        view.setModel(&second);
        // The second model offers 30, yet 24 stays: a height once taken is kept when the model
        // changes.
        QCOMPARE(view.sizeHintForRow(1), 24);
    }

    void previewToolTips_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("tip");
        QTest::newRow("row 0") << 0 << "r0";
        // An empty text stands for no tool tip at all. The cell does hold "r1", but the middle row
        // shows nothing.
        QTest::newRow("row 1") << 1 << "";
        QTest::newRow("row 2") << 2 << "r2";
    }

    void previewToolTips() {
        QFETCH(int, row);
        QFETCH(QString, tip);
        QStandardItemModel model(3, 1);
        for (int r = 0; r < 3; ++r) model.setData(model.index(r, 0), QStringLiteral("r%1").arg(r));
        FileSymbolView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The tool tip is shared by the whole application, so one left from an earlier data row
        // could be mistaken for this row's.
        QToolTip::hideText();
        const QRect cell = view.visualRect(model.index(row, 0));
        // The cell's rectangle is in viewport coordinates while the event goes to the view, so the
        // header sizes are added to reach the same spot.
        const QPoint at = cell.center() +
                          QPoint(view.verticalHeader()->width(), view.horizontalHeader()->height());
        QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
        QApplication::sendEvent(&view, &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        QToolTip::hideText();
    }

    void categoryEditsMoveDown() {
        QStandardItemModel model(3, 2);
        for (int r = 0; r < 3; ++r) model.setData(model.index(r, 1), QStringLiteral("label"));
        CategorySettingsView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(0, 1));
        view.edit(model.index(0, 1));
        QLineEdit* editor = view.findChild<QLineEdit*>();
        QVERIFY(editor);
        // The view selects the old text when it opens the editor, so typing replaces "label"
        // instead of adding to it.
        QTest::keyClicks(editor, "one");
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits a Return on the next turn of the event loop.
        QTRY_COMPARE(model.index(0, 1).data().toString(), QStringLiteral("one"));
        // Committing row 0 moves the current cell to row 1 in the same column.
        QCOMPARE(view.currentIndex(), model.index(1, 1));
        view.setCurrentIndex(model.index(2, 1));
        view.edit(model.index(2, 1));
        // Looked up afresh, because the first editor was closed by its commit and its pointer must
        // not be used again.
        editor = view.findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "last");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(model.index(2, 1).data().toString(), QStringLiteral("last"));
        // There is no row below the last one, so the current cell stays where it is.
        QCOMPARE(view.currentIndex(), model.index(2, 1));
    }
};

ORVIK_QT_TEST(ColumnListTest)
#include "columnlist_test.moc"
