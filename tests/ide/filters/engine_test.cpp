// The filter engine over a real dataframe: its wiring of the three panels
// (the two kinds of pending work exclude each other, unchecked columns
// leave the preview, reset leaves nothing behind), the row masks compared
// with a filter written here from the fixture's values and with the
// generated expression run in the engine, and the transformation previews
// compared with the apply statements run in the engine.
#include "pane_fixture.h"

#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "data/datatransformation.h"
#include "data/transformationoperations.h"
#include "filters/filterdataview.h"
#include "qttest.h"

using Conditions = QList<QPair<int, QVariant>>;
// The alias is needed because the comma inside QPair<int, QVariant> would split the macro's
// argument. The declaration lets a list of conditions travel through QTest::addColumn and QFETCH
// in the masks test.
Q_DECLARE_METATYPE(Conditions)

using namespace pane;

namespace {

// Converts to the container type that rowFilterMask() is compared with, since QCOMPARE needs both
// sides to have the same type.
QVector<bool> expectedMask(const std::vector<bool>& flags) {
    QVector<bool> mask;
    for (bool f : flags) mask.append(f);
    return mask;
}

// Builds one pending step without touching a panel or the engine; it takes effect when a test
// hands it to addTransformation(). With overwrite the result replaces the column itself, otherwise
// it is meant for a new column named "extra".
DataTransformation step(int column, int operation, const QMap<QString, QVariant>& p = {},
                        bool overwrite = true) {
    DataTransformation t(column, operation);
    t.setParameters(p);
    t.setOverwrite(overwrite);
    if (!overwrite) t.setNewColumnName(QStringLiteral("extra"));
    return t;
}

// Compares a previewed cell with a computed one. Two NaNs match, and a NaN against a number does
// not, so a missing cell has to be missing on both sides.
bool close(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // The tolerance is relative for large values and absolute for small ones: 1e-6 when b is 1000,
    // but still 1e-9 when b is 0.001, where a purely relative bound would shrink towards zero.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

} // namespace

// Most tests build their own Pane, so pending conditions and steps do not carry over from one test
// to the next. The engine's main workspace is shared by the whole run, however: what runMain()
// assigns there outlives the test that assigned it.
class FilterEngineTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this slot before the others, and a failed check here keeps them from running,
    // so the tests can rely on ready() having returned true.
    void initTestCase() { QVERIFY(ready()); }
    // Follows one condition from the filter panel's model through the engine to the other panel,
    // the table model and the preview proxy, then takes it back and expects all four to return to
    // their first state.
    void conditionsLockTheTransformationsAndBack() {
        Pane p;
        SymbolTransformations* t = p.engine.transformations();
        SymbolFilterDataFilter* f = p.engine.dataFilter();
        QVERIFY(p.addCondition(Pos, 4, QStringLiteral("2"))); // pos > 2
        // isHidden() reports whether the widget itself was hidden, even if no window around it is
        // on screen. isVisible() would also depend on the ancestors being shown.
        QVERIFY(!t->pendingNotice()->isHidden());
        QVERIFY(t->configureGroup()->isHidden());
        QVERIFY(!t->livePreviewBox()->isEnabled());
        QVERIFY(p.model.isColumnFiltered(Pos));
        QCOMPARE(p.proxy()->rowFilterColumns(), QList<int>{Pos});
        // Removing the last condition unmarks the column and drops its mask.
        p.conditions()->removeFilter(1);
        QVERIFY(f->isCleared());
        QVERIFY(t->pendingNotice()->isHidden());
        QVERIFY(!t->configureGroup()->isHidden());
        QVERIFY(!p.model.isColumnFiltered(Pos));
        QVERIFY(p.proxy()->rowFilterColumns().isEmpty());
    }

    // The mirror image of the test above: a pending step hides the filter view. Here the work is
    // withdrawn through the panel's clear() instead of by removing a single entry.
    void transformationsLockTheFilters() {
        Pane p;
        SymbolFilterDataFilter* f = p.engine.dataFilter();
        p.steps()->addTransformation(step(Pos, TransformationOperations::AbsoluteValue));
        QVERIFY(!f->pendingNotice()->isHidden());
        QVERIFY(f->view()->isHidden());
        QVERIFY(p.model.isColumnTransformed(Pos));
        p.engine.transformations()->clear();
        QVERIFY(f->pendingNotice()->isHidden());
        QVERIFY(!p.model.isColumnTransformed(Pos));
    }

    // A condition the engine refuses (an expression longer than it
    // compiles) counts as none; the other columns keep their masks.
    void failingConditionUnmarksTheColumn() {
        // The condition on Pos goes in first so that a working mask already exists when the one on
        // Txt fails; the last two checks show that the failure did not take it away.
        Pane p;
        QVERIFY(p.addCondition(Pos, 4, QStringLiteral("2")));
        QVERIFY(p.model.isColumnFiltered(Pos));
        // The condition itself is accepted, so addCondition() returns true. The refusal comes when
        // the expression with the 90000-character text is evaluated, and it shows in the missing
        // mark and mask.
        QVERIFY(p.addCondition(Txt, 10, QString(90000, QLatin1Char('a'))));
        QVERIFY(!p.model.isColumnFiltered(Txt));
        QVERIFY(!p.proxy()->rowFilterColumns().contains(Txt));
        // An empty mask stands for "no filter on this column". It is not a mask that rejects all
        // rows, which would have one false flag per row.
        QVERIFY(p.engine.rowFilterMask(Txt).isEmpty());
        QVERIFY(p.model.isColumnFiltered(Pos));
        QCOMPARE(p.proxy()->rowFilterColumns(), QList<int>{Pos});
    }

    // A date format is the user's text: quotes and backslashes in it stay
    // inside the literal and the filter still runs.
    void dateFormatsStayLiterals() {
        Pane p;
        p.model.setColumnDateFormat(When, QStringLiteral("%Y\"); x = (\\"));
        QVERIFY(p.addCondition(When, 4, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        const Rows r;
        QVector<bool> expected;
        // The comparison is strict and the limit is itself in the data: row 0 holds 1700000000 and
        // must fail, while row 1 holds 1704067200 and passes.
        for (double v : r.when) expected << (v > 1700000000);
        QCOMPARE(p.engine.rowFilterMask(When), expected);
        QVERIFY(p.model.isColumnFiltered(When));
    }

    void uncheckingHidesAColumn() {
        Pane p;
        // Switched-off columns leave the table while filtered parts are hidden.
        p.engine.dataFilter()->hideFilteredBox()->setChecked(true);
        // Counted after the hide switch is set, so that the difference below comes from the
        // unchecked column alone.
        const int before = p.proxy()->columnCount();
        // The filter model has one row per column of the dataframe, so the column number Num
        // serves as the row here.
        QVERIFY(p.engine.filterModel()->setData(
            p.engine.filterModel()->index(Num, SymbolFilterModel::EnabledColumn), Qt::Unchecked,
            Qt::CheckStateRole));
        QCOMPARE(p.proxy()->columnCount(), before - 1);
        // The sections close up over the hidden column: the position that belonged to Num now
        // shows "when". From here on a proxy column number no longer equals the source column
        // number.
        QCOMPARE(p.proxy()->headerData(Num, Qt::Horizontal).toString(), QStringLiteral("when"));
    }

    // The panels' switches reach the preview proxy.
    void switchesReachThePreview() {
        // Runs the filter panel's switches first and the transformation panel's after a reset,
        // because a pending condition would keep the transformations locked.
        Pane p;
        QVERIFY(p.addCondition(Pos, 4, QStringLiteral("5"))); // rows 2 and 4
        SymbolFilterDataFilter* f = p.engine.dataFilter();
        f->hideFilteredBox()->setChecked(true);
        QCOMPARE(p.proxy()->rowCount(), 2);
        // Without the live preview all six rows come back although hiding is still switched on, so
        // the preview switch outranks the hide switch.
        f->livePreviewBox()->setChecked(false);
        QVERIFY(!p.proxy()->livePreview());
        QCOMPARE(p.proxy()->rowCount(), 6);
        // The condition was not touched in between, so the same two rows must disappear again from
        // the switch alone.
        f->livePreviewBox()->setChecked(true);
        QCOMPARE(p.proxy()->rowCount(), 2);
        p.engine.reset();
        p.steps()->addTransformation(step(Pos, TransformationOperations::AbsoluteValue));
        QVERIFY(p.proxy()->isColumnTransformed(Pos));
        p.engine.transformations()->livePreviewBox()->setChecked(false);
        QVERIFY(!p.proxy()->isColumnTransformed(Pos));
    }

    // Resets twice, once with a condition pending and once with a step pending, because each kind
    // locks a different panel and leaves different marks on the model.
    void resetLeavesNothingBehind() {
        Pane p;
        QVERIFY(p.addCondition(Pos, 4, QStringLiteral("2")));
        // The highlight is set directly on the table model, not by a panel, and the engine's reset
        // is expected to clear it as well.
        p.model.setHighlightedColumns({Grp});
        p.engine.reset();
        QVERIFY(p.engine.dataFilter()->isCleared());
        QVERIFY(p.proxy()->rowFilterColumns().isEmpty());
        QVERIFY(!p.model.isColumnFiltered(Pos));
        QVERIFY(!p.model.isColumnHighlighted(Grp));
        // Both panels usable again.
        QVERIFY(p.engine.transformations()->pendingNotice()->isHidden());
        // A step that previews right after the reset proves that the lock left by the condition is
        // really gone, beyond the notice being hidden.
        p.steps()->addTransformation(step(Pos, TransformationOperations::Exponential));
        QVERIFY(p.proxy()->isColumnTransformed(Pos));
        p.engine.reset();
        QVERIFY(p.engine.transformations()->isCleared());
        QVERIFY(!p.proxy()->isColumnTransformed(Pos));
        QVERIFY(p.engine.dataFilter()->pendingNotice()->isHidden());
        QVERIFY(!p.engine.dataFilter()->view()->isHidden());
    }

    // The window that holds the panels may go before the engine, or after it.
    void panelsAndEngineEndInEitherOrder() {
        {
            // First order: the panels go, the engine stays. Adding the panels to the layout makes
            // the window their parent, so deleting it destroys them while the engine still exists.
            Pane p;
            auto* window = new QWidget;
            auto* layout = new QVBoxLayout(window);
            layout->addWidget(p.engine.symbolFilter());
            layout->addWidget(p.engine.dataFilter());
            layout->addWidget(p.engine.transformations());
            delete window;
            // The accessor has to read as null once its panel is destroyed. The three calls that
            // follow then exercise the engine with no panels to read from or write to.
            QVERIFY(!p.engine.dataFilter());
            p.engine.reset();
            QVERIFY(p.engine.rowFilterMask(Pos).isEmpty());
            p.engine.previewTransformations();
        }
        // Second order: the window is declared outside the inner block, so it outlives the Pane
        // and its engine.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        {
            Pane p;
            layout->addWidget(p.engine.dataFilter());
            layout->addWidget(p.engine.transformations());
        }
        // Finding both panels shows that the engine's end did not take them along, since the
        // window had become their owner.
        auto* rows = window.findChild<SymbolFilterDataFilter*>();
        auto* steps = window.findChild<SymbolTransformations*>();
        QVERIFY(rows && steps);
        // Nothing is compared after these signals. They would reach a destroyed object if a
        // connection to the engine were still in place, so getting past them is the test.
        emit rows->filtersModified(0);
        emit steps->transformationsModified();
    }

    // Masks of conditions on every column type: the flags equal a filter
    // written from the fixture's values, and the rows the generated
    // expression keeps when run in the engine on the dataframe itself.
    void masks_data() {
        // The operation codes used in these rows are 3 for <=, 4 for >, 5 for >=, 6 for missing, 8
        // for equals and 12 for starts with.
        QTest::addColumn<int>("column");
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QVector<bool>>("expected");
        const Rows r;
        std::vector<bool> flags;
        // Two conditions on one column must both hold. Row 0 has the value 4, which is above 2 and
        // at most 9, so its flag is true.
        for (double v : r.pos) flags.push_back(v > 2 && v <= 9);
        QTest::newRow("pos > 2 and <= 9")
            << int(Pos) << Conditions{{4, QStringLiteral("2")}, {3, QStringLiteral("9")}}
            << expectedMask(flags);
        // The vector is reused for the next row of data; expectedMask() has already copied the
        // flags of the previous one.
        flags.clear();
        // The presence test has to come before the dereference. It also states the rule that a
        // missing value fails a comparison, even one with zero.
        for (const auto& v : r.num) flags.push_back(v && *v >= 0);
        QTest::newRow("num >= 0 (missing fails)")
            << int(Num) << Conditions{{5, QStringLiteral("0")}} << expectedMask(flags);
        flags.clear();
        // Testing for missing takes no operand, which is why the condition carries an invalid
        // QVariant.
        for (const auto& v : r.num) flags.push_back(!v);
        QTest::newRow("num is missing")
            << int(Num) << Conditions{{6, QVariant()}} << expectedMask(flags);
        flags.clear();
        for (double v : r.when) flags.push_back(v > 1700000000);
        QTest::newRow("when after")
            << int(When) << Conditions{{4, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)}}
            << expectedMask(flags);
        flags.clear();
        for (const QString& g : r.grp) flags.push_back(g == "th\"r\\ee");
        QTest::newRow("grp equals a label with quote and backslash")
            << int(Grp) << Conditions{{8, QStringLiteral("th\"r\\ee")}} << expectedMask(flags);
        flags.clear();
        // startsWith() is case-sensitive by default, so the label th"r\ee, with its small t, must
        // not match.
        for (const QString& g : r.grp) flags.push_back(g.startsWith("T"));
        QTest::newRow("grp starts with T")
            << int(Grp) << Conditions{{12, QStringLiteral("T")}} << expectedMask(flags);
    }

    // Checks one mask from three sides: against the flags worked out in C++, against the generated
    // expression evaluated by the engine, and against the number of rows the proxy leaves visible.
    void masks() {
        QFETCH(int, column);
        QFETCH(Conditions, conditions);
        QFETCH(QVector<bool>, expected);
        Pane p;
        for (const auto& c : conditions) QVERIFY(p.addCondition(column, c.first, c.second));
        const QVector<bool> mask = p.engine.rowFilterMask(column);
        QCOMPARE(mask, expected);
        // The same expression over the dataframe's column in the engine.
        const QString target = QStringLiteral("fdf[., \"%1\"]").arg(p.model.columnName(column));
        // Each condition yields its own expression, and they are joined into one, so that two
        // conditions on pos become "(first .and second)".
        const QString expression = QStringLiteral("(%1)").arg(
            p.model.filterExpressions(target, p.conditions()->filters(column))
                .join(QStringLiteral(" .and ")));
        // The first argument is code to run before the expression is evaluated. It is empty
        // because a filter changes no data.
        const std::vector<double> engine = runOnCopy(QString(), expression);
        // The sizes are compared first because the loop below indexes the engine's result by the
        // expected length.
        QCOMPARE(int(engine.size()), expected.size());
        // The engine returns truth values as numbers. A NaN is not greater than 0.0 and therefore
        // counts as a failing row.
        for (int i = 0; i < expected.size(); ++i) QCOMPARE(engine[i] > 0.0, bool(expected[i]));
        // The live preview hides exactly the failing rows.
        p.engine.dataFilter()->hideFilteredBox()->setChecked(true);
        QCOMPARE(p.proxy()->rowCount(), int(std::count(expected.begin(), expected.end(), true)));
    }

    // Recomputes the masks of two filtered columns without any change to the conditions, and
    // expects neither column to be lost.
    void refreshKeepsTheMasks() {
        Pane p;
        QVERIFY(p.addCondition(Pos, 4, QStringLiteral("3")));
        QVERIFY(p.addCondition(Num, 2, QStringLiteral("2")));
        p.engine.refreshRowFilters();
        const QList<int> filtered = p.proxy()->rowFilterColumns();
        // Compared as sets so that the test does not depend on the order in which the proxy lists
        // its columns. The extra parentheses keep the comma in the braces from splitting the
        // macro's arguments.
        QCOMPARE(QSet<int>(filtered.begin(), filtered.end()), (QSet<int>{Pos, Num}));
        // Masks alone remove nothing: all six rows stay until hiding is switched on below.
        QCOMPARE(p.proxy()->rowCount(), 6);
        p.engine.dataFilter()->hideFilteredBox()->setChecked(true);
        // pos > 3 (rows 0, 2, 4) and num < 2 (rows 0, 3, 5; missing fails).
        QCOMPARE(p.proxy()->rowCount(), 1);
    }

    // Every numeric transformation previewed equals the apply statement run
    // in the engine; the user's workspace keeps its values.
    void previewsMatchTheApplyCode_data() {
        QTest::addColumn<DataTransformation>("transformation");
        namespace ops = TransformationOperations;
        QTest::newRow("ln") << step(Pos, ops::LogNatural);
        QTest::newRow("sqrt") << step(Pos, ops::SquareRoot);
        QTest::newRow("exp") << step(Num, ops::Exponential);
        QTest::newRow("abs") << step(Num, ops::AbsoluteValue);
        QTest::newRow("standardize") << step(Pos, ops::Standardize);
        QTest::newRow("rescale") << step(Num, ops::Normalize);
        QTest::newRow("lag 2") << step(Num, ops::Lag, {{"N", 2}});
        // A lead is written as a lag with a negative N, so -1 brings the value of the following
        // row.
        QTest::newRow("lead 1") << step(Pos, ops::Lag, {{"N", -1}});
        QTest::newRow("first difference") << step(Pos, ops::FirstDifference);
        QTest::newRow("percent change") << step(Pos, ops::PercentChange);
        QTest::newRow("cumulative sum") << step(Num, ops::CumulativeSum);
        QTest::newRow("impute mean") << step(Num, ops::ReplaceMissing, {{"method", "mean"}});
        QTest::newRow("moving average") << step(Pos, ops::MovingAverage, {{"d", 3}});
    }

    // Takes the same step along two paths, the preview held by the proxy and the generated
    // statements run on a copy of the dataframe, and compares the resulting column cell by cell.
    void previewsMatchTheApplyCode() {
        QFETCH(DataTransformation, transformation);
        Pane p;
        p.steps()->addTransformation(transformation);
        const int c = transformation.column();
        QVERIFY(p.proxy()->isColumnTransformed(c));
        const QVector<double> preview = p.proxy()->transformedValues(c);
        // join() puts separators between the statements only, so the last one gets its own ";\n"
        // before further code can follow it.
        const QString code =
            p.model.transformationCode(QStringLiteral("fdf"), p.steps()->steps()).join(";\n") +
            QStringLiteral(";\n");
        const std::vector<double> applied =
            runOnCopy(code, QStringLiteral("fdf[., \"%1\"]").arg(p.model.columnName(c)));
        // An empty result would mean that nothing could be evaluated; the generated code is
        // printed to show what was run.
        QVERIFY2(!applied.empty(), qPrintable(code));
        QCOMPARE(preview.size(), int(applied.size()));
        // close() lets missing cells match each other, which matters for the steps on num, a
        // column with missing values.
        for (int i = 0; i < preview.size(); ++i)
            QVERIFY2(
                close(preview[i], applied[i]),
                qPrintable(
                    QStringLiteral("row %1: %2, not %3").arg(i).arg(preview[i]).arg(applied[i])));
        // The source symbol is untouched and no copy went into the workspace.
        QCOMPARE(p.model.data(p.model.index(0, Pos), Qt::EditRole).toDouble(), 4.0);
        QVERIFY(ORVIK_GetSymbolType(mainWorkspace(), "X") <= 0 ||
                ORVIK_GetSymbolType(mainWorkspace(), "X") > 1000);
    }

    // A step that does not overwrite leaves its source column unmarked in the preview, since its
    // result belongs in "extra" and not in pos.
    void newColumnStepsLeaveNoTrace() {
        Pane p;
        p.steps()->addTransformation(step(Pos, TransformationOperations::Exponential, {}, false));
        QVERIFY(!p.proxy()->isColumnTransformed(Pos));
    }

    // A single step that would give complex numbers suspends the previews of all columns,
    // including those whose own steps are fine, until it is removed.
    void negativeLogarithmStopsEveryPreview() {
        Pane p;
        // The spy has to exist before the first step is added, or the signal which that step
        // triggers would be missed.
        QSignalSpy warnings(&p.engine, &SymbolFilterEngine::complexWarning);
        p.steps()->addTransformation(step(Pos, TransformationOperations::Exponential));
        // The signal is sent for harmless steps too, with an empty text meaning that there is
        // nothing to warn about.
        QCOMPARE(warnings.last().at(0).toString(), QString());
        // The square root is the step that fails here, because num contains a negative value.
        p.steps()->addTransformation(step(Num, TransformationOperations::SquareRoot));
        QCOMPARE(warnings.last().at(0).toString(),
                 QStringLiteral("Negative values found. Apply will create a complex matrix"));
        QVERIFY(!p.proxy()->isColumnTransformed(Pos));
        QVERIFY(!p.proxy()->isColumnTransformed(Num));
        QVERIFY(!p.engine.transformations()->warning()->isHidden());
        QCOMPARE(p.engine.transformations()->warning()->text(),
                 SymbolFilterEngine::complexWarningText());
        // Steps are counted from 0, so 1 is the square root added second. The exponential remains,
        // and its preview must return without being added again.
        p.steps()->removeTransformation(1);
        QVERIFY(p.engine.transformations()->warning()->isHidden());
        QVERIFY(p.proxy()->isColumnTransformed(Pos));
    }

    // Text steps change the labels without the engine; a second step builds
    // on the first, and the replace reads its arguments as the engine reads
    // the literals.
    void textStepsBuildOnEachOther() {
        namespace ops = TransformationOperations;
        Pane p;
        p.steps()->addTransformation(step(Grp, ops::Uppercase));
        // "R\E" occurs only in the upper-cased text, so a match proves that the replacement works
        // on the result of the first step: th"r\ee becomes TH"R\EE, and replacing R\E with -"-
        // gives TH"-"-E.
        p.steps()->addTransformation(
            step(Grp, ops::ReplaceText, {{"Find", "R\\E"}, {"Replace", "-\"-"}}));
        QVERIFY(p.proxy()->isColumnTransformed(Grp));
        QStringList labels;
        const CategoryDefinitions mapping = p.proxy()->transformedMapping(Grp);
        for (const CategoryDefinition& e : mapping.entries()) labels << e.label();
        QCOMPARE(labels, (QStringList{"ONE", "TWO", "TH\"-\"-E"}));
        // The apply code gives the same labels.
        const QString code =
            p.model.transformationCode(QStringLiteral("fdf"), p.steps()->steps()).join(";\n") +
            QStringLiteral(";\n");
        // The fixture's dataframe is built again in a workspace of its own, so that the apply code
        // can overwrite fdf there without changing the one the other tests use.
        WorkspaceHandle_struct* workspace = ORVIK_NewWorkspace("fpanelabels");
        QVERIFY(workspace);
        ExpressionEvaluator evaluator;
        std::unique_ptr<SymbolView> view(
            evaluateInPrivateWorkspace(&evaluator, QStringLiteral("fdf[., \"grp\"]"),
                                       QString::fromLatin1(fixtureCode()) + code, workspace));
        QVERIFY2(view, qPrintable(code + evaluator.message));
        QCOMPARE(view->cellValue(3, 0, General, 15).toString(), QStringLiteral("TH\"-\"-E"));
        QCOMPARE(view->cellValue(1, 0, General, 15).toString(), QStringLiteral("TWO"));
        // The view is released before the workspace it was evaluated in. Left to the end of the
        // scope, it would be destroyed after that workspace had been freed.
        view.reset();
        ORVIK_FreeWorkspace(workspace);
    }

    // Separates two cases: a lagged date is still a date and keeps the column's format, while the
    // difference of two dates is a duration and must appear as a plain number.
    void laggedDatesStayDates() {
        namespace ops = TransformationOperations;
        Pane p;
        p.steps()->addTransformation(step(When, ops::Lag, {{"N", 1}}));
        QCOMPARE(p.proxy()->data(p.proxy()->index(1, When)).toString(),
                 p.model.data(p.model.index(0, When)).toString());
        // A second Pane keeps the lag out of the calculation; in the first one the difference
        // would be taken of the lagged dates.
        Pane q;
        q.steps()->addTransformation(step(When, ops::FirstDifference));
        // 1704067200 - 1700000000 seconds, as a plain number.
        QCOMPARE(q.proxy()->data(q.proxy()->index(1, When), Qt::EditRole).toDouble(), 4067200.0);
        // The difference is positive, so a dash in the displayed text could only come from date
        // formatting.
        QVERIFY(!q.proxy()->data(q.proxy()->index(1, When)).toString().contains(QLatin1Char('-')));
    }

    // The console changes the symbol under a pending preview: the window's
    // reload computes the preview again from the new values, rows and types.
    void reloadRecomputesThePreviews() {
        namespace ops = TransformationOperations;
        QVERIFY(runMain("rdf = asdf(25 | 49 | 81, \"v\") ~ asdf(1 | 2 | 3, \"w\");"));
        // Built without a Pane because the test has to reassign the symbol behind the model, and
        // the model is tied to rdf by name for the reloads.
        OrvikTableModel model(SymbolUtil::globalSymbolView(QStringLiteral("rdf")));
        model.setSymbolName(QStringLiteral("rdf"));
        SymbolFilterEngine engine(&model);
        SymbolFilterSortFilterProxyModel* proxy = engine.proxyModel();
        engine.transformations()->model()->addTransformation(step(0, ops::SquareRoot));
        // Reads the row count at each call, so the same helper serves before and after a reload
        // that changes the number of rows.
        const auto shown = [proxy](int role) {
            QVariantList cells;
            for (int r = 0; r < proxy->rowCount(); ++r)
                cells << proxy->data(proxy->index(r, 0), role);
            return cells;
        };
        QCOMPARE(shown(Qt::EditRole), (QVariantList{5.0, 7.0, 9.0}));

        // Four rows replace three, so a preview kept from the old value would be wrong in length
        // as well as in content.
        QVERIFY(runMain("rdf = asdf(4 | 9 | 16 | 36, \"v\") ~ asdf(1 | 2 | 3 | 4, \"w\");"));
        model.reloadSymbol();
        QCOMPARE(shown(Qt::EditRole), (QVariantList{2.0, 3.0, 4.0, 6.0}));

        // A string column now: the square root previews nothing there, and
        // the cells show the column's own texts.
        QVERIFY(runMain("rdf = dftype(rdf, \"string\", \"v\");"));
        model.reloadSymbol();
        QCOMPARE(model.columnType(0), int(StringColumn));
        // The model's own texts are pinned down first; otherwise the comparison with the preview
        // could succeed on two lists that are wrong in the same way.
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.data(model.index(r, 0)).toString();
        QCOMPARE(texts, (QStringList{"4", "9", "16", "36"}));
        QStringList previewed;
        for (const QVariant& cell : shown(Qt::DisplayRole)) previewed << cell.toString();
        QCOMPARE(previewed, texts);

        // The row masks follow the new rows as well: w > 2 of 3 4 5 1 0.
        QVERIFY(runMain("rdf = asdf(3 | 4 | 5 | 1 | 0, \"w\");"));
        OrvikTableModel filtered(SymbolUtil::globalSymbolView(QStringLiteral("rdf")));
        filtered.setSymbolName(QStringLiteral("rdf"));
        SymbolFilterEngine rows(&filtered);
        // Row 0 of this model is the entry row: the three setData() calls fill in column,
        // operation and value, and addFilter() turns them into a condition.
        FilterDataModel* m = rows.dataFilter()->model();
        m->setData(m->index(0, FilterDataModel::VariableColumn), 0);
        m->setData(m->index(0, FilterDataModel::OperationColumn), 4);
        m->setData(m->index(0, FilterDataModel::ValueColumn), QStringLiteral("2"));
        m->addFilter();
        rows.dataFilter()->hideFilteredBox()->setChecked(true);
        QCOMPARE(rows.proxyModel()->rowCount(), 3);
        // Three rows pass again (7, 9 and 8), so the count alone would not reveal a mask left from
        // the old values. The first visible cell does: the old mask would keep row 0 and show 0
        // instead of 7.
        QVERIFY(runMain("rdf = asdf(0 | 1 | 7 | 2 | 9 | 8, \"w\");"));
        filtered.reloadSymbol();
        QCOMPARE(rows.proxyModel()->rowCount(), 3);
        QCOMPARE(rows.proxyModel()->data(rows.proxyModel()->index(0, 0), Qt::EditRole).toDouble(),
                 7.0);

        // A filtered column that the new value no longer has leaves no mask
        // (the first condition, > 2, now reads column a).
        QVERIFY(runMain("rdf = asdf(3 | 4, \"a\") ~ asdf(5 | 6, \"w\");"));
        filtered.reloadSymbol();
        // Adds w > 5 on column 1. Both values of a pass the first condition, and of 5 and 6 only 6
        // passes this one, which leaves one row.
        m->setData(m->index(0, FilterDataModel::VariableColumn), 1);
        m->setData(m->index(0, FilterDataModel::OperationColumn), 4);
        m->setData(m->index(0, FilterDataModel::ValueColumn), QStringLiteral("5"));
        m->addFilter();
        QCOMPARE(rows.proxyModel()->rowCount(), 1);
        // Column 1 is gone, and its condition must no longer hide anything. The values 3, 4 and 5
        // all pass the remaining > 2, so three rows show.
        QVERIFY(runMain("rdf = asdf(3 | 4 | 5, \"a\");"));
        filtered.reloadSymbol();
        QCOMPARE(rows.proxyModel()->rowCount(), 3);
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it, where the full definition is known.
ORVIK_QT_TEST(FilterEngineTest)
#include "engine_test.moc"
