// The row-filter panel and its table: the switches and the pending notice,
// clearing, the short form of filtersModified, and the persistent editors
// that painting opens in every row (buttons, the entry row's variable
// chooser, the comparison lists, the value editor with Return).
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "../data/fake_symbol_model.h"
#include "data/filterdatamodel.h"
#include "filters/filterdataview.h"
#include "filters/filterdatavaluewidget.h"
#include "filters/symbolfilterdatafilter.h"
#include "qttest.h"

namespace {

// Tests name a variable by its position in this list: 1 is num, a number, and 2 is grp, a
// category. Reordering the entries changes what the calls to add() and the expected chooser texts
// mean.
const QVector<FakeSymbolModel::Column> columns = {
    {"txt", StringColumn}, {"num", NumberColumn}, {"grp", CategoryColumn}, {"when", DateColumn}};

// Both models and the panel over them, built anew for a test. Each member takes a pointer to the
// one declared above it, so the declaration order matters: construction runs from symbols to
// panel, and destruction takes the panel down before the models it points to.
struct Panel {
    // The columns are set again in the body, once the variables model and the panel are both in
    // place over the symbol model.
    Panel() : symbols(columns), variables(&symbols), panel(&variables) {
        symbols.reset(columns);
        // Most tests never show the panel, so it gets a size by hand for grab() to paint at.
        panel.resize(700, 400);
    }
    FilterDataModel* model() const { return panel.model(); }
    // Composes a condition in row 0, the entry row, and asks the model to add it. Added conditions
    // live from row 1 on, so on a fresh panel a successful add takes the row count from 1 to 2.
    // Returns false when the count did not grow by exactly one, as with an entry that was refused.
    bool add(int variable, int code, const QVariant& value) {
        const int before = model()->rowCount();
        model()->setData(model()->index(0, FilterDataModel::VariableColumn), variable);
        model()->setData(model()->index(0, FilterDataModel::OperationColumn), code);
        model()->setData(model()->index(0, FilterDataModel::ValueColumn), value);
        model()->addFilter();
        return model()->rowCount() == before + 1;
    }
    // Paints the table, which opens the persistent editors.
    void paint() { panel.grab(); }
    // Finds the widget that sits on a cell. The result is null when the cell has no editor or one
    // of another class, so a test paints first and can also use null to show that a row has no
    // such editor.
    template <class T> T* editor(int row, int column) const {
        return qobject_cast<T*>(panel.view()->indexWidget(model()->index(row, column)));
    }
    FakeSymbolModel symbols;
    SymbolFilterModel variables;
    SymbolFilterDataFilter panel;
};

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

} // namespace

// Every test makes its own Panel, so conditions and switch states do not carry over from one to
// the next.
class RowFilterTest : public QObject {
    Q_OBJECT

  private slots:
    void switches() {
        Panel p;
        QVERIFY(p.panel.isCleared());
        // The panel is not shown here, so isVisible() would be false for each child; isHidden()
        // tells whether the child itself was hidden.
        QVERIFY(!p.panel.view()->isHidden());
        QVERIFY(p.panel.pendingNotice()->isHidden());
        QVERIFY(p.panel.livePreviewBox()->isChecked() && p.panel.livePreviewBox()->isEnabled());
        QVERIFY(!p.panel.hideFilteredBox()->isChecked() && p.panel.hideFilteredBox()->isEnabled());
        // The spies start after the initial state was checked, so they count just the changes made
        // below.
        QSignalSpy live(&p.panel, &SymbolFilterDataFilter::livePreviewModified);
        QSignalSpy hide(&p.panel, &SymbolFilterDataFilter::hideFilteredModified);
        p.panel.hideFilteredBox()->setChecked(true);
        QCOMPARE(hide.count(), 1);
        p.panel.livePreviewBox()->setChecked(false);
        QCOMPARE(live.count(), 1);
        QVERIFY(!live.last().at(0).toBool());
        // Switching Live Preview off disables the hide switch but leaves its check mark alone,
        // which is why the hide signal stays at one emission.
        QVERIFY(!p.panel.hideFilteredBox()->isEnabled());
        QVERIFY(p.panel.hideFilteredBox()->isChecked());
        QCOMPARE(hide.count(), 1);
        // Pending transformations lock both switches; leaving that state
        // enables the hide switch only while Live Preview is on.
        p.panel.setTransformsPending(true);
        // While transformations are pending, the notice takes the place of the condition table.
        QVERIFY(p.panel.view()->isHidden());
        QVERIFY(!p.panel.pendingNotice()->isHidden());
        QCOMPARE(p.panel.pendingNotice()->text(),
                 QStringLiteral("Apply or reset pending transformations before filtering."));
        QVERIFY(!p.panel.livePreviewBox()->isEnabled());
        p.panel.setTransformsPending(false);
        QVERIFY(p.panel.livePreviewBox()->isEnabled());
        QVERIFY(!p.panel.hideFilteredBox()->isEnabled());
        // With Live Preview back on, the hide switch is usable again and still holds the check it
        // got at the start.
        p.panel.livePreviewBox()->setChecked(true);
        QVERIFY(p.panel.hideFilteredBox()->isEnabled());
        QVERIFY(p.panel.hideFilteredBox()->isChecked());
    }

    // In a panel narrower than its line, the notice wraps: it needs no more
    // width than the panel has, and shows every word.
    void noticeWrapsInANarrowPanel() {
        Panel p;
        p.panel.setTransformsPending(true);
        QLabel* notice = p.panel.pendingNotice();
        const int oneLine = notice->fontMetrics().horizontalAdvance(notice->text());
        // Guards the premise: if the text fitted into 200 pixels on one line, the width check
        // below would prove nothing about wrapping.
        QVERIFY(oneLine > 200);
        QVERIFY2(notice->minimumSizeHint().width() <= 200,
                 qPrintable(QString::number(notice->minimumSizeHint().width())));
        p.panel.resize(200, 400);
        p.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        // heightForWidth() is the height the wrapped text needs at the width the label really got;
        // a label lower than that would cut off its last line.
        QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
    }

    // In a panel as narrow as the data page's, the value column lies inside
    // it: the table needs no scrolling to show it.
    void valueColumnInsideANarrowPanel() {
        Panel p;
        p.panel.resize(270, 400);
        p.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        p.paint();
        // Lets layout work that is still waiting in the event loop finish before the columns are
        // measured.
        QTest::qWait(50);
        QTableView* view = p.panel.view();
        QHeaderView* header = view->horizontalHeader();
        const int value = FilterDataModel::ValueColumn;
        // A scroll bar whose maximum is 0 has nowhere to go, so the columns together fit the
        // viewport.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        // The section position is counted from the left edge of the viewport, so adding the
        // section size gives the right edge of the value column.
        QVERIFY2(header->sectionViewportPosition(value) + header->sectionSize(value) <=
                     view->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 in %3")
                                .arg(header->sectionViewportPosition(value))
                                .arg(header->sectionSize(value))
                                .arg(view->viewport()->width())));
        // Without a lower bound the column could pass the check above by shrinking to nothing.
        QVERIFY(header->sectionSize(value) >= 40);
    }

    void clearAndTheShortSignal() {
        Panel p;
        QVERIFY(p.add(1, 4, "2"));
        QVERIFY(p.add(0, 10, "a"));
        QVERIFY(!p.panel.isCleared());
        QSignalSpy modified(&p.panel, &SymbolFilterDataFilter::filtersModified);
        QSignalSpy resets(p.model(), &QAbstractItemModel::modelReset);
        p.panel.clear();
        QVERIFY(p.panel.isCleared());
        // Clearing resets the model once and does not emit filtersModified; code that waits for
        // that signal hears nothing of a clear().
        QCOMPARE(resets.count(), 1);
        QCOMPARE(modified.count(), 0);
        // The signal has one parameter but is invoked here by name without any. That works because
        // moc also registers a shortened form for a parameter with a default, and the spy then
        // records the default, -1.
        QVERIFY(QMetaObject::invokeMethod(&p.panel, "filtersModified"));
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.first().at(0).toInt(), -1);
    }

    void buttonsInEveryRow() {
        Panel p;
        QVERIFY(p.add(1, 4, "1"));
        QVERIFY(p.add(1, 4, "2"));
        QVERIFY(p.add(1, 4, "3"));
        p.paint();
        auto* plus = p.editor<QPushButton>(0, FilterDataModel::ButtonColumn);
        QVERIFY(plus);
        QCOMPARE(plus->toolTip(), QStringLiteral("Add Filter"));
        QCOMPARE(plus->width(), 30);
        // Row 0 carries the add button; the three conditions occupy rows 1 to 3, each with a
        // remove button.
        for (int row = 1; row <= 3; ++row) {
            auto* minus = p.editor<QPushButton>(row, FilterDataModel::ButtonColumn);
            QVERIFY(minus);
            QCOMPARE(minus->toolTip(), QStringLiteral("Remove Filter"));
        }
        // An incomplete entry row adds nothing.
        QTest::mouseClick(plus, Qt::LeftButton);
        // The four rows are the entry row and three conditions. The adds above left the entry row
        // without a complete condition, so the click changes nothing.
        QCOMPARE(p.model()->rowCount(), 4);
        QTest::mouseClick(p.editor<QPushButton>(3, FilterDataModel::ButtonColumn), Qt::LeftButton);
        QCOMPARE(p.model()->rowCount(), 3);
        // Row 2 still holds the middle one of the three values, so the button took away its own
        // row and no other.
        QCOMPARE(p.model()->filterRow(2).value().toString(), QStringLiteral("2"));
    }

    void variableChooserOnlyInTheEntryRow() {
        Panel p;
        QVERIFY(p.add(2, 8, "x"));
        p.paint();
        auto* chooser = p.editor<QComboBox>(0, FilterDataModel::VariableColumn);
        QVERIFY(chooser);
        // No variable is chosen yet, so the index is -1 and the placeholder shows. The box has to
        // be editable for that, as lineEdit() is null otherwise.
        QCOMPARE(chooser->currentIndex(), -1);
        QCOMPARE(chooser->lineEdit()->placeholderText(), QStringLiteral("Select"));
        QCOMPARE(items(chooser), (QStringList{"txt", "num", "grp", "when"}));
        QVERIFY(!p.editor<QComboBox>(1, FilterDataModel::VariableColumn));
        // A condition that was added shows its variable as plain text from the model instead of a
        // chooser.
        QCOMPARE(p.model()->data(p.model()->index(1, FilterDataModel::VariableColumn)).toString(),
                 QStringLiteral("grp"));
        // Only a choice of the user commits.
        chooser->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices of the user. The
        // model therefore still has no variable, and the test emits the signal itself to commit
        // one.
        QCOMPARE(p.model()->variableIndex(0), -1);
        emit chooser->activated(1);
        QCOMPARE(p.model()->variableIndex(0), 1);
    }

    void comparisonLists() {
        Panel p;
        p.paint();
        auto* operations = p.editor<QComboBox>(0, FilterDataModel::OperationColumn);
        QVERIFY(operations);
        // No variable reads as a number.
        QCOMPARE(operations->count(), 8);
        QCOMPARE(operations->itemText(0), QStringLiteral("="));
        QCOMPARE(operations->itemData(7).toInt(), 7);
        // The new row has no editors until the table is painted again.
        QVERIFY(p.add(2, 11, "y"));
        p.paint();
        auto* category = p.editor<QComboBox>(1, FilterDataModel::OperationColumn);
        QVERIFY(category);
        QCOMPARE(category->count(), 12);
        QCOMPARE(category->itemText(0), QStringLiteral("Equals"));
        QCOMPARE(category->itemText(11), QStringLiteral("Is Not Missing"));
        // Filling kept the row's comparison, not the list's first item.
        QCOMPARE(category->currentData().toInt(), 11);
        QCOMPARE(p.model()->filterRow(1).operation(), 11);
        // Here a change of the current index is enough to commit, unlike in the variable chooser.
        // The item is looked up by its code because codes and list positions need not agree.
        category->setCurrentIndex(category->findData(12));
        QCOMPARE(p.model()->filterRow(1).operation(), 12);
    }

    void returnAddsTheEntryRow() {
        Panel p;
        // Variable and comparison go straight into the model, so that the value is the one thing
        // the editor has to supply.
        p.model()->setData(p.model()->index(0, FilterDataModel::VariableColumn), 1);
        p.model()->setData(p.model()->index(0, FilterDataModel::OperationColumn), 4);
        p.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        p.paint();
        auto* value = p.editor<FilterDataValueWidget>(0, FilterDataModel::ValueColumn);
        QVERIFY(value);
        QLineEdit* line = value->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, "7");
        QTest::keyClick(line, Qt::Key_Return);
        // Return stores the value in the entry row at once, while the new row appears later.
        QCOMPARE(p.model()->filterRow(0).value().toString(), QStringLiteral("7"));
        QCOMPARE(p.model()->rowCount(), 1); // the add waits for the event loop
        QTRY_COMPARE(p.model()->rowCount(), 2);
        QCOMPARE(p.model()->filterRow(1).value().toString(), QStringLiteral("7"));

        // Leaving the editor without Return only stores the value.
        p.paint();
        // The editor is looked up afresh, since the add may have replaced the widget in this cell.
        value = p.editor<FilterDataValueWidget>(0, FilterDataModel::ValueColumn);
        QVERIFY(value);
        value->lineEdit()->setText("8");
        emit value->editingFinished();
        QCOMPARE(p.model()->filterRow(0).value().toString(), QStringLiteral("8"));
        // Gives a queued add the chance to run; the unchanged count then shows that none was
        // waiting.
        QCoreApplication::processEvents();
        QCOMPARE(p.model()->rowCount(), 2);
    }
};

ORVIK_QT_TEST(RowFilterTest)
#include "rowfilter_test.moc"
