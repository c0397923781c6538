// The value editor of the row-filter table: which editor each comparison
// and column type gets, the value and its validity, the category list (by
// display label, case-insensitively ordered), Return handling in each
// editor, and the proxy style that lets the line edit fill its cell.
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOption>

#include "../data/fake_symbol_model.h"
#include "data/filterdatamodel.h"
#include "filters/filterdatacombobox.h"
#include "filters/filterdatavalueeditmodel.h"
#include "filters/filterdatavaluewidget.h"
#include "filters/maxsizedelegateproxystyle.h"
#include "qttest.h"

namespace {

// A column's place in this list is the variable number the tests pass to load(): 0 is text, 1
// number, 2 category and 3 date.
const QVector<FakeSymbolModel::Column> columns = {
    {"txt", StringColumn}, {"num", NumberColumn}, {"grp", CategoryColumn}, {"when", DateColumn}};

// Holds the model chain and the widget under test. Each member takes the address of the one before
// it, so the declaration order is also the construction order and must stay as it is; destruction
// then runs from the widget back to the symbols.
struct Editor {
    Editor() : symbols(columns), variables(&symbols), filters(&variables), widget(&filters) {
        symbols.reset(columns);
        // Column 2 is "grp". The labels are given out of order, and the third category has a
        // label, "C new", that differs from its value "d", so a test can tell sorting from
        // insertion order and label from value.
        symbols.setColumnMapping(2,
                                 CategoryDefinitions(QList<CategoryDefinition>{
                                     CategoryDefinition(1, 1, "b"), CategoryDefinition(2, 2, "A"),
                                     CategoryDefinition(3, 3, "d", -1, "C new")}));
        filters.clear();
    }
    // Loads the entry row with a variable and comparison.
    void load(int variable, int code) {
        // Both cells are written before setFilterRow(), so the widget sees the final variable and
        // comparison when it loads the row.
        filters.setData(filters.index(0, FilterDataModel::VariableColumn), variable);
        filters.setData(filters.index(0, FilterDataModel::OperationColumn), code);
        widget.setFilterRow(0);
    }
    // Names the editor in use. The widget is never shown here, so isVisible() would be false for
    // each editor; isHidden() still tells which ones were hidden explicitly. The checks run in
    // order, so the first editor not hidden gives the answer.
    QString shown() const {
        if (!widget.lineEdit()->isHidden()) return "line";
        if (!widget.dateTimeEdit()->isHidden()) return "date";
        if (!widget.comboBox()->isHidden()) return "combo";
        return "none";
    }
    FakeSymbolModel symbols;
    SymbolFilterModel variables;
    FilterDataModel filters;
    FilterDataValueWidget widget;
};

} // namespace

class ValueEditorTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs a column number with a comparison code. The comparison can outweigh the
    // column type: code 10 gives the date column a line edit, while code 4 gives it the date
    // editor.
    void editorByComparisonAndType_data() {
        QTest::addColumn<int>("variable");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("editor");
        QTest::newRow("number =") << 1 << 0 << "line";
        QTest::newRow("number is missing") << 1 << 6 << "none";
        QTest::newRow("date >") << 3 << 4 << "date";
        QTest::newRow("date contains") << 3 << 10 << "line";
        QTest::newRow("string equals") << 0 << 8 << "combo";
        QTest::newRow("string is empty") << 0 << 16 << "none";
        QTest::newRow("category ends with") << 2 << 14 << "line";
        QTest::newRow("category not equals") << 2 << 9 << "combo";
    }

    void editorByComparisonAndType() {
        QFETCH(int, variable);
        QFETCH(int, code);
        QFETCH(QString, editor);
        Editor e;
        e.load(variable, code);
        QCOMPARE(e.shown(), editor);
        if (editor == "none") {
            // Starts as false, so the check below passes only if value() sets it. A comparison
            // without an operand has an invalid QVariant as its value and still counts as valid.
            bool ok = false;
            QVERIFY(!e.widget.value(&ok).isValid());
            QVERIFY(ok);
            QVERIFY(e.widget.isValueValid());
        }
    }

    void numberTextIsKeptAsTyped() {
        Editor e;
        e.load(1, 4);
        e.widget.lineEdit()->setText("abc");
        // Starts as true, so that the failing conversion has to clear it.
        bool ok = true;
        const QVariant v = e.widget.value(&ok);
        QCOMPARE(v.userType(), int(QMetaType::QString));
        QCOMPARE(v.toString(), QStringLiteral("abc"));
        QVERIFY(!ok);
        QVERIFY(!e.widget.isValueValid());
        // The text comes back as "2.5e1" and not as "25": the number is checked but not rewritten.
        e.widget.lineEdit()->setText("2.5e1");
        QCOMPARE(e.widget.value(&ok).toString(), QStringLiteral("2.5e1"));
        QVERIFY(ok);
        // A text comparison needs a non-empty text.
        e.load(1, 10);
        e.widget.lineEdit()->clear();
        e.widget.value(&ok);
        QVERIFY(!ok);
    }

    void categoriesByDisplayLabel() {
        Editor e;
        e.load(2, 8);
        QStringList items;
        for (int i = 0; i < e.widget.comboBox()->count(); ++i)
            items << e.widget.comboBox()->itemText(i);
        // A case-sensitive sort would put "C new" before "b", and insertion order would start with
        // "b".
        QCOMPARE(items, (QStringList{"A", "b", "C new"}));
        e.widget.setValue("C new");
        QCOMPARE(e.widget.value().toString(), QStringLiteral("C new"));
        e.widget.setValue("a"); // matching is case-sensitive
        // A value without a match empties the selection; the "C new" chosen before does not stay.
        QCOMPARE(e.widget.comboBox()->currentText(), QString());
        e.widget.setValue("zzz");
        QCOMPARE(e.widget.comboBox()->currentText(), QString());
        FilterDataValueEditModel* list = e.widget.valueModel();
        QCOMPARE(list->data(list->index(2), Qt::ToolTipRole).toString(), QStringLiteral("C new"));
        QVERIFY(!list->data(list->index(2), Qt::DecorationRole).isValid());
        // The list has three rows, so row 3 is just past its end and yields no data.
        QVERIFY(!list->data(list->index(3), Qt::DisplayRole).isValid());
    }

    void returnInEachEditor() {
        Editor e;
        e.load(3, 4);
        QSignalSpy finished(&e.widget, &FilterDataValueWidget::editingFinished);
        e.widget.dateTimeEdit()->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC));
        QTest::keyClick(e.widget.dateTimeEdit(), Qt::Key_Return);
        QVERIFY(finished.count() >= 1);
        // Saved before value() is called, so the exact count below covers the key press alone.
        const int afterReturn = finished.count();
        // Return in the date editor finishes editing but does not set this flag, unlike Return in
        // the line edit and the combo box.
        QVERIFY(!e.widget.wasReturnPressed());
        QCOMPARE(e.widget.value().toDateTime(),
                 QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC));
        QCOMPARE(afterReturn, 1);

        e.load(1, 4);
        e.widget.lineEdit()->setText("3");
        QTest::keyClick(e.widget.lineEdit(), Qt::Key_Return);
        QVERIFY(e.widget.wasReturnPressed());

        // A second editor is needed because the flag of the first is already set.
        Editor c;
        c.load(2, 8);
        QVERIFY(!c.widget.wasReturnPressed());
        QTest::keyClick(c.widget.comboBox()->lineEdit(), Qt::Key_Enter);
        QTest::keyClick(c.widget.comboBox()->lineEdit(), Qt::Key_Return);
        QVERIFY(c.widget.wasReturnPressed());
    }

    void lineEditFillsItsCell() {
        Editor e;
        e.load(1, 0);
        QLineEdit* line = e.widget.lineEdit();
        line->resize(120, 24);
        QStyleOptionFrame option;
        option.initFrom(line);
        const QRect contents =
            line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
        // The contents rectangle equals the whole 120 by 24 widget, so the style takes no frame or
        // margin from it.
        QCOMPARE(contents, line->rect());
        MaxSizeDelegateProxyStyle style;
        QCOMPARE(style.pixelMetric(QStyle::PM_LayoutLeftMargin), 0);
        QCOMPARE(style.pixelMetric(QStyle::PM_ComboBoxFrameWidth), 0);
        // Other metrics are the common style's.
        QCOMPARE(style.pixelMetric(QStyle::PM_IndicatorWidth),
                 style.QCommonStyle::pixelMetric(QStyle::PM_IndicatorWidth));
    }

    void comboBoxCompletes() {
        FilterDataComboBox box;
        box.addItems({"alpha", "Beta", "beta two"});
        QSignalSpy activated(&box, qOverload<int>(&QComboBox::activated));
        // Calls the slot by name through the meta-object, which works whatever its access level.
        // "Beta" is the item at index 1, and that index is what activated() must carry.
        QMetaObject::invokeMethod(&box, "onComplete", Q_ARG(QString, "Beta"));
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().at(0).toInt(), 1);
        // "bet" only begins two of the items and equals none, so nothing more is activated.
        QMetaObject::invokeMethod(&box, "onComplete", Q_ARG(QString, "bet"));
        QCOMPARE(activated.count(), 1);
        box.setEditText("TWO");
        // "TWO" leaves one row, "beta two": the filter matches inside the text and ignores case.
        QCOMPARE(box.filterProxy()->rowCount(), 1);
    }
};

ORVIK_QT_TEST(ValueEditorTest)
#include "valueeditor_test.moc"
