// The transformation form (sources, operation lists, proposed names,
// warnings, single and bulk adds, updating) and the transformations panel
// (its code preview, the pending notice, the warning line, clearing).
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

#include "../data/fake_symbol_model.h"
#include "data/symbolfiltermodel.h"
#include "data/transformationdatamodel.h"
#include "data/transformationlistdelegate.h"
#include "data/transformationoperations.h"
#include "editorbase/abstractqsciscintilla.h"
#include "filters/symboltransformations.h"
#include "filters/transformationformwidget.h"
#include "filters/transformationlistview.h"
#include "qttest.h"

namespace ops = TransformationOperations;

namespace {

using Columns = QVector<FakeSymbolModel::Column>;
// The expected column numbers in the tests are positions in this list: 0 and 4 are numbers, 1 is a
// string, 2 a date and 3 a category. Two number columns and a single date column let the bulk
// entries be tried with several matches and with one.
const Columns mixed = {{"x", NumberColumn},
                       {"s", StringColumn},
                       {"d", DateColumn},
                       {"g", CategoryColumn},
                       {"y", NumberColumn}};

// The form on its own, with a step model behind it and without the panel that normally joins them.
// Each member points at members declared above it, so the order of declaration must stay: the form
// goes first on destruction, the symbol model last.
struct Form {
    explicit Form(const Columns& columns = mixed)
        : symbols(columns), variables(&symbols), steps(&variables), form(&variables, &steps) {
        symbols.reset(columns);
        // Plays the part of the panel: a record the form sends is appended to the steps. The index
        // that comes with it is dropped, so an update made through this fixture would append as
        // well; replacing an entry is tested on the real panel below.
        QObject::connect(&form, &TransformationFormWidget::transformationReady, &steps,
                         [this](const DataTransformation& t, int) { steps.addTransformation(t); });
    }
    // Chooses a source as a user would, by its text. False means the text is not offered, so that
    // a test stops there instead of going on with the previous source. findText() compares exactly
    // and with case, so "y" and "Y" are different sources.
    bool source(const QString& text) {
        const int i = form.sourceBox()->findText(text);
        if (i < 0) return false;
        form.sourceBox()->setCurrentIndex(i);
        return true;
    }
    // Looks the operation up by its id, as its position in the box depends on the kind of the
    // source. False means that this source does not offer it.
    bool operation(int id) {
        const int i = form.operationBox()->findData(id);
        if (i < 0) return false;
        form.operationBox()->setCurrentIndex(i);
        return true;
    }
    QString name() const { return form.outputNameField()->text(); }
    FakeSymbolModel symbols;
    SymbolFilterModel variables;
    TransformationDataModel steps;
    TransformationFormWidget form;
};

// The column of each emitted record, in the order of emission, so that a comparison checks the
// order of a bulk add too.
QList<int> columnsOf(const QSignalSpy& ready) {
    QList<int> list;
    for (const QList<QVariant>& args : ready)
        list << args.at(0).value<DataTransformation>().column();
    return list;
}

} // namespace

// The first tests drive the form alone through the Form fixture; those from panel() on put a whole
// SymbolTransformations panel over the same kind of columns.
class TransformationFormTest : public QObject {
    Q_OBJECT

  private slots:
    // The spies store these types in a QVariant and invokeMethod() passes a record by its type
    // name, so both must be known to the meta-object system before the first test runs.
    void initTestCase() {
        qRegisterMetaType<DataTransformation>("DataTransformation");
        qRegisterMetaType<QList<ColumnType>>();
    }

    void startsEmpty() {
        Form f;
        QCOMPARE(f.form.sourceBox()->currentText(), QStringLiteral("Select column(s)..."));
        QCOMPARE(f.form.sourceBox()->itemText(1), QStringLiteral("All Columns"));
        // The five columns of the data and five entries of the form's own, among them the prompt
        // at index 0 and All Columns at index 1.
        QCOMPARE(f.form.sourceBox()->count(), 5 + 5);
        // Without a source there is nothing to choose an operation from, and so nothing to add.
        QCOMPARE(f.form.operationBox()->count(), 0);
        QVERIFY(!f.form.addUpdateBox()->isEnabled());
        QVERIFY(f.form.warning()->isHidden());
        QVERIFY(!f.form.createNewButton()->isEnabled());
    }

    // The operations the form offers for each kind of column, in its order:
    // the kind's own group, then the others with Moving Average before
    // Replace Missing; text columns get the text group and Replace Missing.
    void offeredOperations_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QList<int>>("codes");
        const QList<int> others{19, 20, 21, 22, 24, 23};
        // A number column expects its own 6 codes and the 6 shared ones, 12 in all; a date column
        // expects 9 and 6, so 15.
        QTest::newRow("number") << "x" << (QList<int>{0, 1, 2, 3, 4, 5} + others);
        QTest::newRow("date") << "d" << (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18} + others);
        QTest::newRow("string") << "s" << QList<int>{6, 7, 8, 9, 23};
        QTest::newRow("category") << "g" << QList<int>{6, 7, 8, 9, 23};
    }

    void offeredOperations() {
        QFETCH(QString, column);
        QFETCH(QList<int>, codes);
        Form f;
        QVERIFY(f.source(column));
        // Each entry of the box is collected, so the comparison also fails on an extra one, such
        // as a group heading in the list of a single column.
        QList<int> offered;
        for (int i = 0; i < f.form.operationBox()->count(); ++i)
            offered << f.form.operationBox()->itemData(i).toInt();
        QCOMPARE(offered, codes);
        QStringList labels;
        for (int i = 0; i < f.form.operationBox()->count(); ++i)
            labels << f.form.operationBox()->itemText(i);
        QCOMPARE(labels.last(), QStringLiteral("Replace Missing"));
    }

    void proposedLagNames_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        // The sign of the number picks the word and its size becomes the suffix: 3 gives lag3 and
        // -2 gives lead2. Zero gets no digit, so the name ends in lag.
        QTest::newRow("lag 3") << 3 << "x_lag3";
        QTest::newRow("lag 0") << 0 << "x_lag";
        QTest::newRow("lead 2") << -2 << "x_lead2";
    }

    void proposedLagNames() {
        QFETCH(int, n);
        QFETCH(QString, name);
        Form f;
        QVERIFY(f.source("x"));
        f.form.createNewButton()->setChecked(true);
        // The count is set before the operation is chosen, because the name is proposed at the
        // choice and takes the number from the box.
        f.form.lagBox()->setValue(n);
        QVERIFY(f.operation(ops::Lag));
        QCOMPARE(f.name(), name);
        // A later change of the count leaves the proposed name as it is: after 3 becomes 8, the
        // name is still x_lag3. The new column can be added under it all the same.
        f.form.lagBox()->setValue(n + 5);
        QCOMPARE(f.name(), name);
        QVERIFY(f.form.addUpdateBox()->isEnabled());
    }

    void userNamesStay() {
        Form f;
        QVERIFY(f.source("x"));
        f.form.createNewButton()->setChecked(true);
        QVERIFY(f.operation(ops::Exponential));
        QCOMPARE(f.name(), QStringLiteral("x_exp"));
        // The name is typed with key events rather than set with setText(), since the field has to
        // see an edit by the user. Selecting it whole first makes the typing replace the proposal.
        f.form.outputNameField()->selectAll();
        QTest::keyClicks(f.form.outputNameField(), "mine");
        QVERIFY(f.operation(ops::SquareRoot));
        // A typed name survives a change of operation, where a proposed one would have become
        // another proposal.
        QCOMPARE(f.name(), QStringLiteral("mine"));
        f.form.outputNameField()->selectAll();
        QTest::keyClick(f.form.outputNameField(), Qt::Key_Backspace);
        // An emptied field blocks the add but shows no warning, as nothing is in conflict yet.
        QVERIFY(!f.form.addUpdateBox()->isEnabled());
        QVERIFY(f.form.warning()->isHidden());
        QVERIFY(f.operation(ops::AbsoluteValue));
        // Emptying the field gives the name back to the form, so the next choice of an operation
        // proposes one again.
        QCOMPARE(f.name(), QStringLiteral("x_abs"));
    }

    // A click into the proposed name selects it whole, so that a typed
    // name replaces it instead of landing inside it; a second click places
    // the caret, and a name of the user's is never selected by a click.
    void clickedProposalIsReplaced() {
        Form f;
        f.form.resize(320, 300);
        // Selecting on a click depends on the focus moving into the field, and that takes a
        // visible, active window.
        f.form.show();
        QApplication::setActiveWindow(&f.form);
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        QVERIFY(f.source("x"));
        f.form.createNewButton()->setChecked(true);
        QVERIFY(f.operation(ops::Standardize));
        QCOMPARE(f.name(), QStringLiteral("x_std"));
        QLineEdit* field = f.form.outputNameField();
        // A point just behind "x_s", inside the text: without the selection the caret would land
        // there, and typing would split the proposal.
        const QPoint inside(field->fontMetrics().horizontalAdvance("x_s") + 4, field->height() / 2);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inside);
        // Waits for the selection, which need not be there yet when the click returns.
        QTRY_COMPARE(field->selectedText(), QStringLiteral("x_std"));
        QTest::keyClicks(field, "age_z");
        QCOMPARE(f.name(), QStringLiteral("age_z"));
        // Focus elsewhere and back by a click: the user's name keeps its caret.
        f.form.sourceBox()->setFocus();
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inside);
        // Leaves time for a late selection to appear, so that the empty selection checked next
        // means something.
        QTest::qWait(20);
        QCOMPARE(field->selectedText(), QString());
        QTest::keyClicks(field, "1");
        // The five characters of age_z and the one just typed. Had the click selected the name, a
        // single character would be left.
        QCOMPARE(f.name().size(), 6);
        QVERIFY(f.form.addUpdateBox()->isEnabled());
    }

    void duplicateNames() {
        Form f;
        QVERIFY(f.source("x"));
        f.form.createNewButton()->setChecked(true);
        QVERIFY(f.operation(ops::Exponential));
        f.form.outputNameField()->selectAll();
        QTest::keyClicks(f.form.outputNameField(), "y");
        QVERIFY(!f.form.warning()->isHidden());
        // The name typed is that of the number column at index 4.
        QCOMPARE(f.form.warning()->text(), QStringLiteral("Column name \"y\" already exists."));
        QVERIFY(!f.form.addUpdateBox()->isEnabled());
        // The same letter in upper case is accepted: names are compared with case.
        QTest::keyClick(f.form.outputNameField(), Qt::Key_Backspace);
        QTest::keyClicks(f.form.outputNameField(), "Y");
        QVERIFY(f.form.warning()->isHidden());
        QVERIFY(f.form.addUpdateBox()->isEnabled());
        // The new column of a pending transformation counts from then on,
        // and is offered as a source that has no operations.
        QTest::mouseClick(f.form.addUpdateBox(), Qt::LeftButton);
        // The click sent a record, and the fixture's connection put it into the steps.
        QCOMPARE(f.steps.rowCount(), 1);
        // The step model has grown, and the refresh lets the form list the column this step will
        // make.
        f.form.refreshSourceColumns();
        QVERIFY(f.source("Y"));
        QCOMPARE(f.form.operationBox()->count(), 0);
        // The slot is called by name, past the button, to show that the handler itself sends
        // nothing while no operation is chosen.
        QSignalSpy ready(&f.form, &TransformationFormWidget::transformationReady);
        QMetaObject::invokeMethod(&f.form, "onAddUpdateClicked");
        QCOMPARE(ready.count(), 0);
    }

    void updatingCountsEarlierColumnsOnly() {
        Form f;
        // Two steps that each make a new column: step 0 makes e1 from x, step 1 makes e2 from y.
        DataTransformation a(0, ops::Exponential);
        a.setOverwrite(false);
        a.setNewColumnName("e1");
        DataTransformation b(4, ops::Exponential);
        b.setOverwrite(false);
        b.setNewColumnName("e2");
        f.steps.addTransformation(a);
        f.steps.addTransformation(b);
        f.form.refreshSourceColumns();
        // Opening a step turns the form into an editor for it: the button changes its text and the
        // fields take the values of the record.
        f.form.editTransformation(0);
        QCOMPARE(f.form.addUpdateBox()->text(), QStringLiteral("Update Transformation"));
        QCOMPARE(f.name(), QStringLiteral("e1"));
        f.form.outputNameField()->selectAll();
        QTest::keyClicks(f.form.outputNameField(), "e2");
        QVERIFY(f.form.warning()->isHidden()); // e2 comes after index 0
        f.form.editTransformation(1);
        f.form.outputNameField()->selectAll();
        QTest::keyClicks(f.form.outputNameField(), "e1");
        // Step 0 runs first and makes e1, so the name is already taken when step 1 runs.
        QVERIFY(!f.form.warning()->isHidden());
        // With two steps there is no index 7; the form leaves the updating state and goes back to
        // adding.
        f.form.editTransformation(7);
        QCOMPARE(f.form.currentEditIndex(), -1);
        QCOMPARE(f.form.addUpdateBox()->text(), QStringLiteral("Add Transformation"));
    }

    void bulkEntries() {
        // No number column at all and two date columns, to reach both limits of the bulk entries.
        Form noNumbers(Columns{{"s", StringColumn}, {"d", DateColumn}, {"e", DateColumn}});
        // The entry is offered even where no column matches; choosing it brings up the warning and
        // keeps the button disabled.
        QVERIFY(noNumbers.source("All Numeric"));
        QVERIFY(noNumbers.operation(ops::Exponential));
        QCOMPARE(noNumbers.form.warning()->text(),
                 QStringLiteral("Warning: No numeric columns found in the data."));
        QVERIFY(!noNumbers.form.addUpdateBox()->isEnabled());
        // Two date columns force modifying in place.
        QVERIFY(noNumbers.source("All Date"));
        // One name cannot serve two new columns, so creating a new one is switched off as soon as
        // the entry covers several.
        QVERIFY(!noNumbers.form.createNewButton()->isEnabled());
        QVERIFY(noNumbers.form.modifyExistingButton()->isChecked());

        Form oneDate;
        QSignalSpy types(&oneDate.form, &TransformationFormWidget::columnTypesSelected);
        QVERIFY(oneDate.source("All Date"));
        // The form reports which kinds of column the bulk entry stands for.
        QCOMPARE(types.last().at(0).value<QList<ColumnType>>(), QList<ColumnType>{DateColumn});
        // With a single date column the entry comes down to that column, so a new name is possible
        // and is proposed from d.
        QVERIFY(oneDate.form.createNewButton()->isEnabled());
        oneDate.form.createNewButton()->setChecked(true);
        QVERIFY(oneDate.operation(ops::ExtractYear));
        QCOMPARE(oneDate.name(), QStringLiteral("d_year"));
    }

    // What All Columns comes down to depends on the operation: those it can work on, as positions
    // in mixed. Uppercase takes the string at 1 and the category at 3; a lag takes the numbers at
    // 0 and 4, and the date at 2 as well unless dates are excluded.
    void allColumnsTakesByOperation_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("excludeDates");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("lag without dates") << int(ops::Lag) << true << QList<int>{0, 4};
        QTest::newRow("lag with dates") << int(ops::Lag) << false << QList<int>{0, 2, 4};
        // The date column is among the five although the exclusion is checked: the box counts for
        // a lag and not here.
        QTest::newRow("replace missing")
            << int(ops::ReplaceMissing) << true << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("upper") << int(ops::Uppercase) << true << QList<int>{1, 3};
    }

    void allColumnsTakesByOperation() {
        QFETCH(int, operation);
        QFETCH(bool, excludeDates);
        QFETCH(QList<int>, columns);
        Form f;
        QVERIFY(f.source("All Columns"));
        QVERIFY(f.operation(operation));
        // The box for excluding dates appears with a lag and stays hidden for the other operations
        // tried here.
        QCOMPARE(!f.form.excludeDateColumnsBox()->isHidden(), operation == ops::Lag);
        f.form.excludeDateColumnsBox()->setChecked(excludeDates);
        QSignalSpy ready(&f.form, &TransformationFormWidget::transformationReady);
        QSignalSpy begin(&f.form, &TransformationFormWidget::beginBulkAdd);
        QSignalSpy end(&f.form, &TransformationFormWidget::endBulkAdd);
        QTest::mouseClick(f.form.addUpdateBox(), Qt::LeftButton);
        QCOMPARE(columnsOf(ready), columns);
        // One pair of signals encloses the whole click however many records it sends, so a
        // receiver can treat them as one change.
        QCOMPARE(begin.count(), 1);
        QCOMPARE(end.count(), 1);
        // An index of -1 asks the receiver to append the record; an index from 0 on would name the
        // entry to replace.
        for (const QList<QVariant>& args : ready) QCOMPARE(args.at(1).toInt(), -1);
    }

    void allColumnsWithoutMatches() {
        Form f(Columns{{"x", NumberColumn}});
        QVERIFY(f.source("All Columns"));
        QVERIFY(f.operation(ops::ExtractYear));
        // The button is enabled although no date column exists, so the click has to cope with an
        // empty selection.
        QVERIFY(f.form.addUpdateBox()->isEnabled());
        QSignalSpy ready(&f.form, &TransformationFormWidget::transformationReady);
        QSignalSpy end(&f.form, &TransformationFormWidget::endBulkAdd);
        QTest::mouseClick(f.form.addUpdateBox(), Qt::LeftButton);
        QCOMPARE(ready.count(), 0);
        // The closing signal comes even when no record was sent; a receiver that waits for the end
        // of a bulk add would otherwise stay in that state.
        QCOMPARE(end.count(), 1);
        // Headings are neither selectable nor enabled.
        auto* box = f.form.operationBox();
        const int heading = box->findText("Numeric");
        QVERIFY(heading >= 0);
        // The item model behind a combo box keeps the flags of an item under the role just below
        // Qt::UserRole. A value of 0 means no flags at all.
        QCOMPARE(box->itemData(heading, Qt::UserRole - 1).toInt(), 0);
    }

    void recordsCarryTheirParameters() {
        Form f;
        QVERIFY(f.source("s"));
        QVERIFY(f.operation(ops::ReplaceText));
        QVERIFY(!f.form.parametersArea()->isHidden());
        QSignalSpy ready(&f.form, &TransformationFormWidget::transformationReady);
        QTest::mouseClick(f.form.addUpdateBox(), Qt::LeftButton);
        QCOMPARE(ready.count(), 1);
        const DataTransformation t = ready.first().at(0).value<DataTransformation>();
        QCOMPARE(t.column(), 1);
        // Both parameters are in the record although neither field was touched, so code that reads
        // the record finds the keys.
        QCOMPARE(t.parameters().keys(), (QStringList{"Find", "Replace"}));
        QCOMPARE(t.parameters().value("Find").toString(), QString());
        // Modifying the column in place is the default; nothing here chose a new column.
        QVERIFY(t.overwrite());
        // The source and operation stay for the next add.
        QCOMPARE(f.form.sourceBox()->currentText(), QStringLiteral("s"));
        QCOMPARE(f.form.operationBox()->currentData().toInt(), int(ops::ReplaceText));
    }

    void bulkAddWhileUpdating() {
        Form f;
        f.steps.addTransformation(DataTransformation(0, ops::AbsoluteValue));
        f.form.editTransformation(0);
        // The source is changed to a bulk entry while step 0 is still open for updating.
        QVERIFY(f.source("All Numeric"));
        QVERIFY(f.operation(ops::Exponential));
        QSignalSpy ready(&f.form, &TransformationFormWidget::transformationReady);
        QTest::mouseClick(f.form.addUpdateBox(), Qt::LeftButton);
        QCOMPARE(columnsOf(ready), (QList<int>{0, 4}));
        // A bulk add never replaces the step being edited: its records ask to be appended, and the
        // form stays on step 0.
        QCOMPARE(ready.first().at(1).toInt(), -1);
        QCOMPARE(f.form.currentEditIndex(), 0);
    }

    void panel() {
        FakeSymbolModel symbols(mixed);
        SymbolFilterModel variables(&symbols);
        symbols.reset(mixed);
        // The panel brings its own step model and its own form, so the test reaches both through
        // it and needs no connection of its own.
        SymbolTransformations panel(&variables);
        QVERIFY(panel.isCleared());
        QVERIFY(!panel.configureGroup()->isHidden() && !panel.pendingGroup()->isHidden());
        QCOMPARE(panel.codePreview()->text(), QString());
        QVERIFY(panel.codePreview()->isReadOnly());
        QVERIFY(panel.livePreviewBox()->isChecked());
        QVERIFY(panel.warning()->isHidden() && panel.pendingNotice()->isHidden());

        QSignalSpy modified(&panel, &SymbolTransformations::transformationsModified);
        // Called by name, as the form's signal would reach it. With -1 the record is appended.
        QMetaObject::invokeMethod(
            &panel, "onTransformationReady",
            Q_ARG(DataTransformation, DataTransformation(0, ops::AbsoluteValue)), Q_ARG(int, -1));
        QMetaObject::invokeMethod(
            &panel, "onTransformationReady",
            Q_ARG(DataTransformation, DataTransformation(4, ops::Exponential)), Q_ARG(int, -1));
        QCOMPARE(panel.model()->rowCount(), 2);
        // A lower bound rather than an exact count: two adds must be reported, and further notices
        // do no harm.
        QVERIFY(modified.count() >= 2);
        const QStringList texts = panel.model()->statementTexts();
        // The preview puts each step on a line of its own and ends it with a semicolon, the last
        // one too.
        QCOMPARE(panel.codePreview()->text(), texts[0] + ";\n" + texts[1] + ";");
        // An index of 0 replaces the first step, so the count stays at 2.
        QMetaObject::invokeMethod(&panel, "onTransformationReady",
                                  Q_ARG(DataTransformation, DataTransformation(4, ops::SquareRoot)),
                                  Q_ARG(int, 0));
        QCOMPARE(panel.model()->rowCount(), 2);
        QCOMPARE(panel.model()->transformationAt(0).operation(), int(ops::SquareRoot));

        panel.onComplexWarning("careful");
        QVERIFY(!panel.warning()->isHidden());
        // An empty message hides the line without changing its text, so whether a warning stands
        // must be read from its visibility, not from its text.
        panel.onComplexWarning(QString());
        QVERIFY(panel.warning()->isHidden());
        QCOMPARE(panel.warning()->text(), QStringLiteral("careful"));

        panel.setFiltersPending(true);
        // Pending filters hide both groups behind the notice. Live Preview is locked but keeps its
        // check, so it comes back as it was when the filters are no longer pending.
        QVERIFY(panel.configureGroup()->isHidden() && panel.pendingGroup()->isHidden());
        QVERIFY(!panel.pendingNotice()->isHidden());
        QVERIFY(!panel.livePreviewBox()->isEnabled() && panel.livePreviewBox()->isChecked());
        // The notice wraps rather than widening a narrow panel.
        QVERIFY(panel.pendingNotice()->minimumSizeHint().width() <= 200);
        panel.setFiltersPending(false);
        QVERIFY(!panel.configureGroup()->isHidden() && panel.livePreviewBox()->isEnabled());

        // clear() by name keeps the form; clear(true) resets it.
        const int x = panel.form()->sourceBox()->findText("x");
        panel.form()->sourceBox()->setCurrentIndex(x);
        // Called without its argument, clear() empties the steps and the preview but leaves x
        // chosen in the form.
        QVERIFY(QMetaObject::invokeMethod(&panel, "clear"));
        QVERIFY(panel.isCleared());
        QCOMPARE(panel.codePreview()->text(), QString());
        QCOMPARE(panel.form()->sourceBox()->currentText(), QStringLiteral("x"));
        panel.clear(true);
        // Index 0 is the prompt, the state the form starts in.
        QCOMPARE(panel.form()->sourceBox()->currentIndex(), 0);
    }

    // A transformation into a new column is two statements: the preview
    // ends each of its lines with a terminator, as the code that runs does.
    void previewTerminatesEveryStatement() {
        FakeSymbolModel symbols(mixed);
        SymbolFilterModel variables(&symbols);
        symbols.reset(mixed);
        SymbolTransformations panel(&variables);
        // The lag goes into a new column, the exponential stays in place, so the preview has to
        // join a step of two statements with a step of one.
        DataTransformation lagged(0, ops::Lag);
        lagged.setParameters({{"N", 2}});
        lagged.setOverwrite(false);
        lagged.setNewColumnName("x_lag2");
        for (const DataTransformation& t : {lagged, DataTransformation(4, ops::Exponential)})
            QMetaObject::invokeMethod(&panel, "onTransformationReady", Q_ARG(DataTransformation, t),
                                      Q_ARG(int, -1));
        const QStringList texts = panel.model()->statementTexts();
        // The text of a step holds its statements on separate lines without terminators; the
        // preview has to add them.
        const QStringList first = texts[0].split('\n');
        QCOMPARE(first.size(), 2);
        // The first statement computes the values into a helper variable, and the second inserts
        // that as a column.
        QVERIFY2(first[0].startsWith("__new_col = lag(") && first[1].contains("insertcols("),
                 qPrintable(texts[0]));
        // Three statements need three semicolons. Ending just the steps would give two and leave
        // the first statement without one.
        QCOMPARE(panel.codePreview()->text(), first[0] + ";\n" + first[1] + ";\n" + texts[1] + ";");
    }

    // In a pane of the size the Data page gives it at 100 dpi, the pending
    // list shows two transformations whole and begins the third, the code
    // preview shows four lines,
    // and neither has a horizontal scroll bar, however long a statement.
    void pendingBoxesShowTheirLines() {
        // The second name is far wider than the pane, so a list or a preview that does not wrap or
        // shorten its text would need to scroll sideways.
        const Columns columns = {{"age", NumberColumn},
                                 {"a_rather_long_column_name_for_a_narrow_pane", NumberColumn}};
        FakeSymbolModel symbols(columns);
        SymbolFilterModel variables(&symbols);
        symbols.reset(columns);
        SymbolTransformations panel(&variables);
        panel.resize(300, 560);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Appends a step that makes a new column, so that each entry takes two statements.
        const auto add = [&panel](int column, int op, const QString& name) {
            DataTransformation t(column, op);
            t.setOverwrite(false);
            t.setNewColumnName(name);
            QMetaObject::invokeMethod(&panel, "onTransformationReady", Q_ARG(DataTransformation, t),
                                      Q_ARG(int, -1));
        };
        add(0, ops::AbsoluteValue, "age_abs");
        add(0, ops::Exponential, "age_exp");
        add(0, ops::Standardize, "age_std");
        // The longest entry comes last: it lies below the visible part of the list but still
        // counts for the width.
        add(1, ops::Standardize, "another_rather_long_name_of_a_new_column");
        QTest::qWait(50);
        TransformationListView* list = panel.pendingList();
        QVERIFY2(!list->horizontalScrollBar()->isVisible(), "the list scrolls sideways");
        // Each entry is two statements: two entries whole, the third begun.
        const QRect third = list->visualRect(list->model()->index(2, 0));
        // At least 10 pixels of the third entry must show, enough to tell the user that the list
        // goes on.
        QVERIFY2(third.top() < list->viewport()->height() - 10,
                 qPrintable(QString("the third entry begins at %1 in a list %2 high")
                                .arg(third.top())
                                .arg(list->viewport()->height())));
        for (int row = 0; row < 2; ++row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            // Whole means that neither the upper nor the lower edge of the entry is cut off by the
            // viewport.
            QVERIFY2(rect.top() >= 0 && rect.bottom() < list->viewport()->height(),
                     qPrintable(QString("row %1 (%2 to %3) is not whole in a list %4 high")
                                    .arg(row)
                                    .arg(rect.top())
                                    .arg(rect.bottom())
                                    .arg(list->viewport()->height())));
            QVERIFY(rect.right() < list->viewport()->width() + 1);
        }
        AbstractQsciScintilla* code = panel.codePreview();
        // Scintilla itself tells how many lines fit, so the check does not depend on the font.
        const long lines = code->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        QVERIFY2(lines >= 4, qPrintable(QString("the code shows %1 lines").arg(lines)));
        // A visible bar is accepted if its range is empty, as then no text lies outside the view.
        QVERIFY2(!code->horizontalScrollBar()->isVisible() ||
                     code->horizontalScrollBar()->maximum() == 0,
                 "the code scrolls sideways");
    }

    // The pending list in the panel: its keys edit, delete and move one
    // entry at a time, and the code preview follows.
    void pendingListActsOnOneEntry() {
        FakeSymbolModel symbols(mixed);
        SymbolFilterModel variables(&symbols);
        symbols.reset(mixed);
        SymbolTransformations panel(&variables);
        panel.show();
        TransformationListView* list = panel.pendingList();
        QVERIFY(list && list->isVisibleTo(&panel));
        // QCOMPARE takes two values of the same type, hence the cast to the base class that
        // model() returns.
        QCOMPARE(list->model(), static_cast<QAbstractItemModel*>(panel.model()));
        QVERIFY(qobject_cast<TransformationListDelegate*>(list->itemDelegate()));
        // The three steps work on the same column and differ in their operation, so a list of
        // operations is enough to follow the order.
        for (int op : {int(ops::AbsoluteValue), int(ops::Exponential), int(ops::SquareRoot)})
            QMetaObject::invokeMethod(&panel, "onTransformationReady",
                                      Q_ARG(DataTransformation, DataTransformation(0, op)),
                                      Q_ARG(int, -1));
        const auto operations = [&panel] {
            QList<int> found;
            for (int row = 0; row < panel.model()->rowCount(); ++row)
                found << panel.model()->transformationAt(row).operation();
            return found;
        };
        // Makes a row current and sends a key to the list. To send a second key to the entry that
        // was just moved, a test must not use this, as it would set the current row again.
        const auto key = [list](int row, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QTest::keyClick(list, k, mods);
        };
        // Moves the first entry down by one: absolute value and exponential change places.
        key(0, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(operations(), (QList<int>{ops::Exponential, ops::AbsoluteValue, ops::SquareRoot}));
        // The moved entry stays current: a second move takes it on.
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        // The second key went to the list without setting a row. The absolute value moved on from
        // row 1 to row 2, so the selection had followed it.
        QCOMPARE(operations(), (QList<int>{ops::Exponential, ops::SquareRoot, ops::AbsoluteValue}));
        key(2, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(operations(), (QList<int>{ops::Exponential, ops::AbsoluteValue, ops::SquareRoot}));
        // Past either end nothing moves.
        key(0, Qt::Key_Up, Qt::ControlModifier);
        // Row 0 cannot go up and row 2 cannot go down; the order is the same as before both keys.
        key(2, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(operations(), (QList<int>{ops::Exponential, ops::AbsoluteValue, ops::SquareRoot}));

        // Takes out the absolute value in the middle, and the two others close up.
        key(1, Qt::Key_Delete);
        QCOMPARE(operations(), (QList<int>{ops::Exponential, ops::SquareRoot}));
        // The preview is compared with the model's present texts, so it must have been rebuilt
        // after the deletion.
        const QStringList texts = panel.model()->statementTexts();
        QCOMPARE(panel.codePreview()->text(), texts[0] + ";\n" + texts[1] + ";");

        // Return opens the entry in the form; its update replaces that entry.
        key(1, Qt::Key_Return);
        QCOMPARE(panel.form()->currentEditIndex(), 1);
        // Stands in for the update button: the record goes out with the index the form is editing,
        // 1, and so replaces the square root instead of being appended.
        QMetaObject::invokeMethod(
            &panel, "onTransformationReady",
            Q_ARG(DataTransformation, DataTransformation(0, ops::AbsoluteValue)),
            Q_ARG(int, panel.form()->currentEditIndex()));
        QCOMPARE(operations(), (QList<int>{ops::Exponential, ops::AbsoluteValue}));
    }
};

ORVIK_QT_TEST(TransformationFormTest)
#include "transformations_test.moc"
