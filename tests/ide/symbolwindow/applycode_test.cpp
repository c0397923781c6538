// The manage panel's pending state as Orvik code: the exact text for each
// kind of pending change, and that text run in the engine's main workspace
// on a small dataframe, with the result read back and compared with values
// worked out by hand from the fixture.
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "data/datatransformation.h"
#include "data/filterdatamodel.h"
#include "data/orviktablemodel.h"
#include "data/symbolfiltermodel.h"
#include "data/transformationdatamodel.h"
#include "engine/workspaceaccess.h"
#include "filters/applymenubutton.h"
#include "filters/dateformatdialog.h"
#include "filters/numericsettingsdialog.h"
#include "qttest.h"
#include "symbolwindow/orviksymbolwindow.h"
#include "symwin_fixture.h"

namespace {

// price and qty numbers, name a string column, grp a category column with
// keys 1 to 3, when a date column (2024-01-01 to 2024-04-01, UTC).
const char* const fixtureCode =
    "df = asdf({ 1 10, 2 20, 3 30, 4 40 }, \"price\" $| \"qty\")"
    " ~ setcoltypes(asdf(\"x\" $| \"y\" $| \"x\" $| \"z\", \"name\"), \"string\", \"name\")"
    " ~ setcollabels(asdf(1 | 2 | 1 | 3, \"grp\"), \"one\" $| \"two\" $| \"three\", 1 | 2 | 3,"
    " \"grp\")"
    " ~ setcoltypes(asdf(1704067200 | 1706745600 | 1709251200 | 1711929600, \"when\"),"
    " \"date\", \"when\");"
    "nd = 0;";

// The order gives the column numbers used throughout the tests: 0 price, 1 qty, 2 name, 3 grp, 4
// when.
const QStringList fixtureNames{"price", "qty", "name", "grp", "when"};

// Answers the next modal dialog or message box once it is up.
template <typename F> QTimer* whenModal(F answer) {
    // The timer polls because the dialog does not exist yet: the caller arms it first and then
    // makes the call that blocks in the dialog, whose own event loop fires the timer. Without a
    // dialog it goes on polling, so a test that expects none has to delete the returned timer.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // Stopped before the answer runs, so one call answers one dialog, even if the answer lets
        // events be processed or arms another timer.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start(10);
    return timer;
}

// Without a new name the transformation replaces its column in place; a new name makes it write a
// further column and leaves the source alone.
DataTransformation transformation(int column, int operation, const QMap<QString, QVariant>& p = {},
                                  const QString& newName = QString()) {
    DataTransformation t(column, operation);
    t.setParameters(p);
    if (!newName.isEmpty()) {
        t.setOverwrite(false);
        t.setNewColumnName(newName);
    }
    return t;
}

} // namespace

// The tests edit the models of a symbol window, let generateApplyCode turn the pending edits into
// text, compare that text, run it in the engine and read the workspace back. Running the code
// changes df for good, so init builds the symbol and the window anew before each test function and
// each data row, and cleanup drops the window before df is replaced. Tests that go through the
// panel itself must wait with symwin::idle before they read results.
class ApplyCodeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OrvikSymbolWindow> window;

    OrvikTableModel* model() { return window->model(); }

    // A failed check in this helper ends the helper alone; the test function goes on, though it is
    // counted as failed.
    void uncheck(int column) {
        SymbolFilterModel* columns = window->columnModel();
        QVERIFY(columns->setData(columns->index(column, SymbolFilterModel::EnabledColumn), false,
                                 Qt::CheckStateRole));
    }

    // Row 0 of the filter model takes the entry: column, operation and value are set there, and
    // addFilter turns them into a filter of its own. The row count tells whether the entry was
    // accepted.
    bool addFilter(int column, int operation, const QVariant& value) {
        FilterDataModel* filters = window->filterModel();
        const int before = filters->rowCount();
        filters->setData(filters->index(0, FilterDataModel::VariableColumn), column);
        filters->setData(filters->index(0, FilterDataModel::OperationColumn), operation);
        filters->setData(filters->index(0, FilterDataModel::ValueColumn), value);
        filters->addFilter();
        return filters->rowCount() == before + 1;
    }

    // Generating the text applies nothing, so a test can call this once to compare and again to
    // run. An unexpected error is just a warning here; tests about errors call generateApplyCode
    // themselves.
    QString code(const QString& target = QString()) {
        QString error;
        const QString text = window->generateApplyCode(target, &error);
        if (!error.isEmpty()) qWarning("unexpected error: %s", qPrintable(error));
        return text;
    }

  private slots:
    void initTestCase() { QVERIFY(symwin::ready()); }

    void init() {
        QVERIFY(symwin::run(QString::fromLatin1(fixtureCode)));
        window = std::make_unique<OrvikSymbolWindow>(SymbolUtil::symbolView("df"));
        QCOMPARE(model()->columnCount(), 5);
        QCOMPARE(symwin::columnNames("df"), fixtureNames);
        // The type numbers as the tests use them: 0 string, 1 number, 2 category, 3 date.
        QCOMPARE(symwin::columnTypes("df"), (QList<int>{1, 1, 0, 2, 3}));
    }

    void cleanup() { window.reset(); }

    // An empty text means that there is nothing to do for the symbol itself. A new target needs a
    // statement even without edits, because the copy has to be made.
    void nothingPending() {
        QVERIFY(code().isEmpty());
        QVERIFY(!window->isWindowModified());
        QVERIFY(!window->applyButton()->isEnabled());
        // Into a new target with every column kept: the one copy.
        QCOMPARE(code("nd"), QStringLiteral("nd = df;\n"));
        QVERIFY(symwin::run(code("nd")));
        QCOMPARE(symwin::columnNames("nd"), fixtureNames);
    }

    void middleColumnDropped() {
        uncheck(1);
        QCOMPARE(code(), QStringLiteral("df = df[., \"price\" \"name\" \"grp\" \"when\"];\n"));
        QVERIFY(window->isWindowModified());
        QVERIFY(window->applyButton()->isEnabled());
        QVERIFY(window->buttonBox()->button(QDialogButtonBox::Reset)->isEnabled());
        QVERIFY(symwin::run(code()));
        // With qty gone, the later columns move up by one, so name is read at 1 instead of 2.
        QCOMPARE(symwin::columnNames("df"), (QStringList{"price", "name", "grp", "when"}));
        QCOMPARE(symwin::texts("df", 1), (QStringList{"x", "y", "x", "z"}));
    }

    void allColumnsDroppedIsAnError() {
        for (int c = 0; c < 5; ++c) uncheck(c);
        QString error;
        QVERIFY(window->generateApplyCode(QString(), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Must retain at least 1 column"));
        // Nothing counts as pending while only an error comes out.
        QVERIFY(!window->isWindowModified());
        QVERIFY(!window->applyButton()->isEnabled());
        QString shown;
        // Armed before applyOverwrite, which does not return until the message box is closed.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown = box ? box->windowTitle() + "|" + box->text() : QString();
            modal->close();
        });
        window->applyOverwrite();
        QCOMPARE(shown, QStringLiteral("Transformation Error|Must retain at least 1 column"));
        QVERIFY(!window->columnModel()->isColumnEnabled(0)); // the panel is unchanged
    }

    void renameOverwrite() {
        model()->setColumnName(0, "cost");
        model()->setColumnName(2, "label");
        // One statement carries both renames, the new names first and the old ones second, each
        // list in column order. Columns that keep their names are not mentioned.
        QCOMPARE(code(), QStringLiteral(
                             "df = dfname(move(df), \"cost\"$|\"label\", \"price\"$|\"name\");\n"));
        QVERIFY(symwin::run(code()));
        QCOMPARE(symwin::columnNames("df"), (QStringList{"cost", "qty", "label", "grp", "when"}));
    }

    // Into a new symbol the copy comes first, by the names the symbol has,
    // and the renames follow on the copy; the symbol keeps its names.
    void renameIntoNewTarget() {
        // The copy must select "price", not "cost", because df still has its old names when the
        // first statement runs.
        model()->setColumnName(0, "cost");
        uncheck(1);
        QCOMPARE(code("nd"), QStringLiteral("nd = df[., \"price\" \"name\" \"grp\" \"when\"];\n"
                                            "nd = dfname(move(nd), \"cost\", \"price\");\n"));
        QVERIFY(symwin::run(code("nd")));
        QCOMPARE(symwin::columnNames("nd"), (QStringList{"cost", "name", "grp", "when"}));
        QCOMPARE(symwin::numbers("nd", 0), (QList<double>{1, 2, 3, 4}));
        QCOMPARE(symwin::columnNames("df"), fixtureNames);
    }

    void renameIntoNewTargetKeepingAll() {
        model()->setColumnName(1, "count");
        // No column is dropped, so the copy is a plain assignment without a column list.
        QCOMPARE(code("nd"),
                 QStringLiteral("nd = df;\nnd = dfname(move(nd), \"count\", \"qty\");\n"));
        QVERIFY(symwin::run(code("nd")));
        QCOMPARE(symwin::columnNames("nd"), (QStringList{"price", "count", "name", "grp", "when"}));
        QCOMPARE(symwin::columnNames("df"), fixtureNames);
    }

    // A renamed column with a new date format is named by its new name in
    // the date statement, which runs after the rename.
    void renameWithDateFormat() {
        model()->setColumnName(4, "stamp");
        model()->setColumnDateFormat(4, "%Y/%m");
        QCOMPARE(code(), QStringLiteral("df = dfname(move(df), \"stamp\", \"when\");\n"
                                        "df = asdate(move(df), \"%Y/%m\", \"stamp\");\n"));
        QVERIFY(symwin::run(code()));
        QCOMPARE(symwin::columnNames("df"), (QStringList{"price", "qty", "name", "grp", "stamp"}));
        QCOMPARE(symwin::columnTypes("df").at(4), 3);
        QCOMPARE(symwin::view("df")->metaInfo.column(4).dateFormat(), QStringLiteral("%Y/%m"));
        // The new format changes how the dates are shown, not the stored seconds: the first row is
        // still 2024-01-01.
        QCOMPARE(symwin::numbers("df", 4).first(), 1704067200.0);
    }

    void reorderAndRelabelCategories() {
        CategoryDefinitions mapping = model()->columnMapping(3);
        QCOMPARE(mapping.entries().size(), 3);
        // "three" moves to the front: it takes key 1, the others 2 and 3;
        // "one" is renamed "uno".
        QList<CategoryDefinition> entries = mapping.entries();
        // The entries stay in their old order, one, two, three, and just their new keys change, to
        // 2, 3 and 1.
        entries[0].setNewKey(2);
        entries[0].setNewLabel("uno");
        entries[1].setNewKey(3);
        entries[2].setNewKey(1);
        mapping.entries() = entries;
        model()->setColumnMapping(3, mapping);
        const QString text = code();
        // The rows get their new keys first and the labels follow for those keys. The text is
        // checked in parts; the values read back below settle the rest.
        QVERIFY2(text.startsWith("df[., \"grp\"] = reclassify(df[., \"grp\"], "), qPrintable(text));
        QVERIFY2(text.contains("df = setcollabels(move(df), "), qPrintable(text));
        QVERIFY(symwin::run(text));
        // Rows held one, two, one, three: now keys 2, 3, 2, 1.
        QCOMPARE(symwin::numbers("df", 3), (QList<double>{2, 3, 2, 1}));
        QCOMPARE(symwin::texts("df", 3), (QStringList{"uno", "two", "uno", "three"}));
    }

    void oneFilterBare() {
        // The operation is given by number; as the expected texts show, 4 stands for .>, 2 for .<
        // and 5 for .>=. A single condition is written without parentheses. Prices 3 and 4 pass,
        // and their quantities are 30 and 40.
        QVERIFY(addFilter(0, 4, 2)); // price > 2
        QCOMPARE(code(), QStringLiteral("df = selif(df, df[., \"price\"] .> 2);\n"));
        QVERIFY(symwin::run(code()));
        QCOMPARE(symwin::numbers("df", 1), (QList<double>{30, 40}));
    }

    void twoFiltersJoined() {
        // The first filter passes prices 2, 3, 4 and the second prices 1, 2, 3, so both together
        // leave 2 and 3. The conditions are joined in the order they were added.
        QVERIFY(addFilter(0, 4, 1));  // price > 1
        QVERIFY(addFilter(1, 2, 40)); // qty < 40
        QCOMPARE(
            code(),
            QStringLiteral("df = selif(df, (df[., \"price\"] .> 1 .and df[., \"qty\"] .< 40));\n"));
        QVERIFY(symwin::run(code()));
        QCOMPARE(symwin::numbers("df", 0), (QList<double>{2, 3}));
    }

    void filterIntoNewTargetWithDroppedColumn() {
        uncheck(2);
        QVERIFY(addFilter(1, 5, 20)); // qty >= 20
        // The condition reads nd, not df: the filter works on the copy, which is why the window's
        // table still has its four rows at the end. Column 1 is still qty, since the dropped
        // column stood behind it.
        QCOMPARE(code("nd"), QStringLiteral("nd = df[., \"price\" \"qty\" \"grp\" \"when\"];\n"
                                            "nd = selif(nd, nd[., \"qty\"] .>= 20);\n"));
        QVERIFY(symwin::run(code("nd")));
        QCOMPARE(symwin::numbers("nd", 1), (QList<double>{20, 30, 40}));
        QCOMPARE(model()->rowCount(), 4);
    }

    void transformationsRun() {
        auto* list = window->transformationModel();
        // The operation numbers used in these tests are 0 for ln, 1 for sqrt, 6 for upper and 19
        // for lag, whose parameter N is the number of rows to shift by.
        list->addTransformation(transformation(0, 1)); // sqrt(price) in place
        list->addTransformation(
            transformation(1, 19, {{"N", 1}}, "qty_lag")); // lag into a new column
        list->addTransformation(transformation(2, 6));     // upper(name)
        const QString text = code();
        QVERIFY2(text.contains("sqrt"), qPrintable(text));
        QVERIFY(symwin::run(text));
        const QList<double> roots = symwin::numbers("df", 0);
        // Row r holds the price r + 1, so the roots are those of 1, 2, 3 and 4.
        for (int r = 0; r < 4; ++r) QCOMPARE(roots.at(r), std::sqrt(double(r + 1)));
        // The lagged copy stands right after its source column.
        const QStringList names = symwin::columnNames("df");
        QCOMPARE(names, (QStringList{"price", "qty", "qty_lag", "name", "grp", "when"}));
        // The new column at 2 has pushed name from 2 to 3.
        QCOMPARE(symwin::texts("df", 3), (QStringList{"X", "Y", "X", "Z"}));
        const QList<double> lagged = symwin::numbers("df", int(names.indexOf("qty_lag")));
        // The first row has no earlier row to take a value from, so the comparison starts at the
        // second: 10, 20, 30 from the original 10, 20, 30, 40.
        QCOMPARE(lagged.mid(1), (QList<double>{10, 20, 30}));
    }

    // A transformation of a column that is not retained is left out, into
    // the symbol itself and into a new target: the selection has dropped
    // the column by then, and its statement would fail in the engine after
    // the symbol had already lost the column. The wrong type of a left-out
    // transformation is no error either.
    void transformationOfDroppedColumnLeftOut_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("wrongType");
        QTest::newRow("over the symbol") << QString() << false;
        QTest::newRow("into a new symbol") << QStringLiteral("nd") << false;
        QTest::newRow("a string operation on the dropped number column") << QString() << true;
    }
    void transformationOfDroppedColumnLeftOut() {
        QFETCH(QString, target);
        QFETCH(bool, wrongType);
        const QString T = target.isEmpty() ? QStringLiteral("df") : target;
        uncheck(1);
        auto* list = window->transformationModel();
        list->addTransformation(transformation(1, 0));                         // ln(qty) in place
        list->addTransformation(transformation(0, 1));                         // sqrt(price)
        list->addTransformation(transformation(1, 19, {{"N", 1}}, "qty_lag")); // lag of qty
        // On a retained number column this would be an error, as transformationTypeChecks has it;
        // here the error must stay empty because the column is gone.
        if (wrongType) list->addTransformation(transformation(1, 6));          // upper(qty)
        QString error;
        const QString text = window->generateApplyCode(target, &error);
        QCOMPARE(error, QString());
        // The target name fills each %1, while the selection reads df in both cases. Of the
        // transformations just the root of price is left, and it works on the target after the
        // selection.
        QCOMPARE(text, QStringLiteral("%1 = df[., \"price\" \"name\" \"grp\" \"when\"];\n"
                                      "%1[., \"price\"] = sqrt(%1[., \"price\"]);\n")
                           .arg(T));
        QVERIFY(symwin::run(text));
        QCOMPARE(symwin::columnNames(T), (QStringList{"price", "name", "grp", "when"}));
        const QList<double> roots = symwin::numbers(T, 0);
        for (int r = 0; r < 4; ++r) QCOMPARE(roots.at(r), std::sqrt(double(r + 1)));
    }

    // Every kind of pending edit made to a column that is then left out,
    // beside a row filter on a kept column: the code runs whole in the
    // engine, over the symbol and into a new one (a statement that failed
    // would stop the run before the filter), and the result lacks just
    // that column and the filtered row.
    void editsOfDroppedColumnsRun_data() {
        // Six kinds with two targets each make twelve rows, and init gives each of them a fresh
        // df.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        const QStringList kinds{"rename",     "date format",     "category label",
                                "row filter", "in-place change", "new column"};
        for (const QString& kind : kinds) {
            QTest::addRow("%s, over the symbol", qPrintable(kind)) << kind << QString();
            QTest::addRow("%s, into a new symbol", qPrintable(kind))
                << kind << QStringLiteral("nd");
        }
    }
    void editsOfDroppedColumnsRun() {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        const QString T = target.isEmpty() ? QStringLiteral("df") : target;
        // The date column for a date format, the category column for a
        // label, the qty column otherwise.
        const int column = kind == "date format" ? 4 : kind == "category label" ? 3 : 1;
        if (kind == "rename") {
            model()->setColumnName(column, "count");
        } else if (kind == "date format") {
            model()->setColumnDateFormat(column, "%Y/%m");
        } else if (kind == "category label") {
            CategoryDefinitions mapping = model()->columnMapping(column);
            QList<CategoryDefinition> entries = mapping.entries();
            entries[0].setNewLabel("uno");
            mapping.entries() = entries;
            model()->setColumnMapping(column, mapping);
        } else if (kind == "row filter") {
            // The conditions qty > 15 and price > 1 reject the same first row, so this kind can
            // share the expected result of the others.
            QVERIFY(addFilter(column, 4, 15)); // qty > 15
        } else if (kind == "in-place change") {
            window->transformationModel()->addTransformation(transformation(column, 1));
        } else {
            window->transformationModel()->addTransformation(
                transformation(column, 19, {{"N", 1}}, "qty_lag"));
        }
        // The column is switched off after the edit, so the edit is already pending when the
        // column goes.
        uncheck(column);
        QVERIFY(addFilter(0, 4, 1)); // price > 1
        QString error;
        const QString text = window->generateApplyCode(target, &error);
        QCOMPARE(error, QString());
        QVERIFY2(symwin::run(text), qPrintable(text));
        QStringList expected = fixtureNames;
        expected.removeAt(column);
        QCOMPARE(symwin::columnNames(T), expected);
        // The price column stays at 0 because the dropped column is 1, 3 or 4. The rows 2, 3, 4
        // show that the filter was reached.
        QCOMPARE(symwin::numbers(T, 0), (QList<double>{2, 3, 4}));
    }

    // Numeric, string and date operations each ask for their kind of column. A category column
    // passes as text for upper but not as a date, and lag takes a column of another type as well.
    // An empty error marks a row that must pass.
    void transformationTypeChecks_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("error");
        QTest::newRow("sqrt on a string column")
            << 2 << 1 << "Cannot apply numeric operation 'sqrt' to non-numeric column 'name'";
        QTest::newRow("upper on a number column")
            << 0 << 6 << "Cannot apply string operation 'upper' to non-string column 'price'";
        QTest::newRow("dtYear on a category column")
            << 3 << 10 << "Cannot apply date operation 'dtYear' to non-date column 'grp'";
        QTest::newRow("upper on a category column passes") << 3 << 6 << "";
        QTest::newRow("dtMonth on a date column passes") << 4 << 11 << "";
        QTest::newRow("lag on a string column is not checked") << 2 << 19 << "";
    }
    void transformationTypeChecks() {
        QFETCH(int, column);
        QFETCH(int, operation);
        QFETCH(QString, error);
        // Lag needs its N to make a complete statement; the other operations here take no
        // parameters.
        window->transformationModel()->addTransformation(transformation(
            column, operation,
            operation == 19 ? QMap<QString, QVariant>{{"N", 1}} : QMap<QString, QVariant>{}));
        QString found;
        const QString text = window->generateApplyCode(QString(), &found);
        QCOMPARE(found, error);
        // Text and error exclude each other: a wrong type gives no code at all, and the window
        // then does not count as modified.
        QCOMPARE(text.isEmpty(), !error.isEmpty());
        QCOMPARE(window->isWindowModified(), error.isEmpty());
    }

    // Applied from the panel, a transformation into a new column leaves no
    // temporary behind in the workspace.
    void newColumnLeavesNoTemporary() {
        window->transformationModel()->addTransformation(
            transformation(1, 19, {{"N", 1}}, "qty_lag"));
        // Shows that a temporary is really used on the way, so that its absence at the end means
        // it was removed.
        QVERIFY(code().contains("__new_col"));
        window->applyOverwrite();
        QVERIFY(symwin::idle());
        QVERIFY(symwin::columnNames("df").contains("qty_lag"));
        QStringList names;
        for (const WorkspaceAccess::Global& global : WorkspaceAccess().globals())
            names << global.name.toLower();
        // Finding df proves that the list of globals was read; an empty list would pass the next
        // check as well.
        QVERIFY(names.contains("df"));
        QVERIFY(!names.contains("__new_col"));
    }

    void applyResetsAndRuns() {
        model()->setColumnName(1, "count");
        // The spy starts after the rename, and just the last signal counts: dropping the column
        // may report a change, but the reset must have the final word.
        QSignalSpy modified(window.get(), &OrvikSymbolWindow::symbolModified);
        uncheck(0);
        QVERIFY(window->isWindowModified());
        window->applyOverwrite();
        // The panel is reset at once; the code runs from the event loop.
        QVERIFY(window->columnModel()->isColumnEnabled(0));
        QVERIFY(model()->sortedNameEdits().isEmpty());
        QVERIFY(!window->isWindowModified());
        QCOMPARE(modified.last().at(0).toBool(), false);
        QVERIFY(symwin::idle());
        // Both edits come through although the panel had forgotten them by then: the code was made
        // from the pending state before the reset.
        QCOMPARE(symwin::columnNames("df"), (QStringList{"count", "name", "grp", "when"}));
    }

    void createNewAsksForName() {
        uncheck(3);
        whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Create Symbol"));
            QCOMPARE(dialog->labelText(), QStringLiteral("Enter symbol name"));
            // The dialog offers the symbol's own name as a start.
            QCOMPARE(dialog->textValue(), QStringLiteral("df"));
            dialog->setTextValue("new frame!");
            dialog->accept();
        });
        window->applyCreateNew();
        QVERIFY(symwin::idle());
        // The name is made a valid one: "!" becomes "_", the blank goes.
        QCOMPARE(symwin::columnNames("newframe_"), (QStringList{"price", "qty", "name", "when"}));
        // Creating a new symbol leaves df with all five columns, including the one switched off
        // for the copy.
        QCOMPARE(symwin::columnNames("df"), fixtureNames);
    }

    // A name without any letter cleans to nothing: the dialog comes again
    // with the typed text, and the symbol is never overwritten.
    void createNewWithUnusableName() {
        uncheck(3);
        QStringList offered;
        // A std::function, captured by reference, lets the answer hand itself on to the next
        // dialog. The first round types the unusable name and the second cancels.
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            if (!dialog) return;
            offered << dialog->textValue();
            if (offered.size() == 1) {
                dialog->setTextValue("123 !");
                dialog->accept();
                // Accepting does not end the dialog until this answer returns, so the next watcher
                // is armed in time for the second dialog.
                whenModal(answer);
            } else {
                dialog->reject();
            }
        };
        whenModal(answer);
        window->applyCreateNew();
        // The second entry is the text typed in the first dialog, which proves both that the
        // dialog came again and that it kept the input.
        QCOMPARE(offered, (QStringList{"df", "123 !"}));
        QVERIFY(symwin::idle());
        QCOMPARE(symwin::columnNames("df"), fixtureNames);
        // Cancelling gives up the new symbol, not the edits: the dropped column is still pending.
        QVERIFY(window->isWindowModified());
    }

    void typeStatements() {
        // The arguments are the type, the column and a name. An empty name takes the column's own,
        // here qty; a given one replaces it in the statement, as stamp does below.
        QCOMPARE(window->columnTypeCode(0, 1, QString()),
                 QStringLiteral("df = dftype(move(df), META_TYPE_STRING, \"qty\");\n"));
        QCOMPARE(window->columnTypeCode(3, 1, "stamp"),
                 QStringLiteral("df = dftype(move(df), META_TYPE_DATE, \"stamp\");\n"));
        // Types outside 0 to 3 give no statement.
        QVERIFY(window->columnTypeCode(4, 1, QString()).isEmpty());
        QVERIFY(window->columnTypeCode(-1, 1, QString()).isEmpty());
        // A frame of one column: no column argument.
        QVERIFY(symwin::run("one = asdf(1 | 2, \"v\");"));
        OrvikSymbolWindow single(SymbolUtil::symbolView("one"));
        QCOMPARE(single.columnTypeCode(2, 0, QString()),
                 QStringLiteral("one = dftype(move(one), META_TYPE_CATEGORY);\n"));
        QVERIFY(symwin::run(single.columnTypeCode(2, 0, QString())));
        QCOMPARE(symwin::columnTypes("one"), QList<int>{2});
    }

    // An empty new name converts the column in place, so the names stay and one type changes.
    // Otherwise the converted copy is appended: names and types get a sixth entry and the source
    // keeps its type.
    void typeConversions_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("number to string")
            << 1 << 0 << "" << fixtureNames << QList<int>{1, 0, 0, 2, 3};
        QTest::newRow("string to category")
            << 2 << 2 << "" << fixtureNames << QList<int>{1, 1, 2, 2, 3};
        QTest::newRow("category to number")
            << 3 << 1 << "" << fixtureNames << QList<int>{1, 1, 0, 1, 3};
        QTest::newRow("number to category, new column")
            << 0 << 2 << "pcat" << (fixtureNames + QStringList{"pcat"})
            << QList<int>{1, 1, 0, 2, 3, 2};
        QTest::newRow("category to string, new column")
            << 3 << 0 << "gtext" << (fixtureNames + QStringList{"gtext"})
            << QList<int>{1, 1, 0, 2, 3, 0};
    }
    void typeConversions() {
        QFETCH(int, column);
        QFETCH(int, type);
        QFETCH(QString, newName);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, types);
        QString title, applyText;
        // The slot called further down blocks in the dialog, so the whole dialogue with it happens
        // in this answer. Title and button text are copied out because they are compared after the
        // dialog has closed.
        whenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<NumericSettingsDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            title = dialog->windowTitle();
            QPushButton* apply = dialog->buttonBox()->button(QDialogButtonBox::Apply);
            applyText = apply ? apply->text() : QString();
            QVERIFY(dialog->columnOptionsWidget()->isVisibleTo(dialog));
            if (!newName.isEmpty()) {
                // Choosing a new column brings the name check into play. "PRICE" differs from the
                // existing name in case alone and still blocks the Apply button until the name is
                // replaced.
                dialog->createChoice()->setChecked(true);
                // The frame's names are taken: "price" gets a number.
                dialog->newColumnNameEdit()->setText("PRICE");
                QVERIFY(!apply->isEnabled());
                dialog->newColumnNameEdit()->setText(newName);
            }
            QTest::mouseClick(apply, Qt::LeftButton);
        });
        const QModelIndex index =
            window->columnModel()->index(column, SymbolFilterModel::TypeColumn);
        // The slot is called by its name, in the same way as a signal would reach it, and returns
        // when the dialog has been answered.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "onUserChangedType",
                                          Q_ARG(QModelIndex, index), Q_ARG(int, type)));
        QCOMPARE(title, QStringLiteral("Convert Type"));
        QCOMPARE(applyText, QStringLiteral("&Apply Conversion"));
        QVERIFY(symwin::idle());
        QCOMPARE(symwin::columnNames("df"), names);
        QCOMPARE(symwin::columnTypes("df"), types);
        // After a conversion in place there is no source column left to compare with.
        if (newName.isEmpty()) return;
        // The copy holds the source column's values.
        window->reload();
        // Column 5 is the appended copy. The texts are compared because the two columns differ in
        // type.
        QCOMPARE(symwin::texts("df", 5), symwin::texts("df", column));
    }

    void typeChangeRefusedWhilePending() {
        // The rename is on another column than the type change: one pending edit anywhere in the
        // frame is enough to refuse it.
        model()->setColumnName(0, "cost");
        QVERIFY(window->isWindowModified());
        QString shown;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown = box ? box->windowTitle() + "|" + box->text() : QString("other");
            modal->close();
        });
        const QModelIndex index = window->columnModel()->index(1, SymbolFilterModel::TypeColumn);
        QVERIFY(QMetaObject::invokeMethod(window.get(), "onUserChangedType",
                                          Q_ARG(QModelIndex, index), Q_ARG(int, 0)));
        QCOMPARE(shown, QStringLiteral("ORVIK 26.1|You have unsaved changes. They must be applied "
                                       "before the column type can be changed."));
        QVERIFY(symwin::idle());
        // Number to string would be a valid change for column 1, so the unchanged types come from
        // the refusal.
        QCOMPARE(symwin::columnTypes("df"), (QList<int>{1, 1, 0, 2, 3}));
    }

    void typeChangeToSameOrUnknownTypeDoesNothing() {
        bool asked = false;
        QTimer* watch = whenModal([&](QWidget* modal) {
            asked = true;
            modal->close();
        });
        const QModelIndex index = window->columnModel()->index(1, SymbolFilterModel::TypeColumn);
        // Column 1 is a number column, so 1 is the type it has already; -1 and 4 lie just outside
        // the known types 0 to 3.
        for (int type : {1, -1, 4})
            QVERIFY(QMetaObject::invokeMethod(window.get(), "onUserChangedType",
                                              Q_ARG(QModelIndex, index), Q_ARG(int, type)));
        // The watcher polls every 10 ms, so the wait gives it several chances to see a dialog that
        // was opened.
        QTest::qWait(50);
        // Since no dialog came, the timer is still running; left alone, it would answer a dialog
        // of a later test.
        delete watch;
        QVERIFY(!asked);
    }

    // A symbol that is gone at reload leaves an empty table and nothing
    // pending, and applying then runs nothing.
    void symbolGoneAtReload() {
        // The edit is pending before df is deleted, so the checks at the end show that the reload
        // clears it.
        model()->setColumnName(0, "cost");
        QVERIFY(symwin::run("delete -n df;"));
        window->reload();
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(window->generateApplyCode(QString()).isEmpty());
        QVERIFY(!window->isWindowModified());
    }

    // A text column becomes a date column through the date dialog, seeded
    // with the format guessed from the first 100 values only: the other 150
    // rows are in another format that would win over the whole column.
    void dateConversion_data() {
        QTest::addColumn<bool>("newColumn");
        QTest::newRow("overwrite") << false;
        QTest::newRow("new column") << true;
    }
    void dateConversion() {
        QFETCH(bool, newColumn);
        // The first 100 rows all read 2024-01-10 and the next 150 read 01/15/2000. A guess over
        // the whole column would go with the larger group, a guess from the head goes with the
        // first.
        QVERIFY(symwin::run("iso = \"2024-01-\" $+ ftocv(seqa(10, 0, 100), 2, 0);"
                            "us = \"01/15/\" $+ ftocv(seqa(2000, 0, 150), 4, 0);"
                            "dd = asdf(seqa(1, 1, 250), \"id\") ~ setcoltypes(asdf(iso $| us, "
                            "\"txt\"), \"string\", "
                            "\"txt\");"));
        // The frame gets a window of its own; the one from init still shows df and takes no part
        // here.
        OrvikSymbolWindow frame(SymbolUtil::symbolView("dd"));
        QCOMPARE(frame.model()->rowCount(), 250);
        QString guessed, title, display;
        whenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<DateFormatDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            // The guess is read before the test touches the dialog, so it is what the window put
            // there. It is compared after the dialog has closed.
            guessed = dialog->format();
            title = dialog->windowTitle();
            display = dialog->formatRowLabel()->text();
            if (newColumn) {
                dialog->createChoice()->setChecked(true);
                dialog->newColumnNameEdit()->setText("day");
            }
            QTest::mouseClick(dialog->buttonBox()->button(QDialogButtonBox::Apply), Qt::LeftButton);
        });
        const QModelIndex index = frame.columnModel()->index(1, SymbolFilterModel::TypeColumn);
        QVERIFY(QMetaObject::invokeMethod(&frame, "onUserChangedType", Q_ARG(QModelIndex, index),
                                          Q_ARG(int, 3)));
        QCOMPARE(title, QStringLiteral("Specify Date Format"));
        QCOMPARE(display, QStringLiteral("Date Display:"));
        QCOMPARE(guessed, QStringLiteral("%Y-%m-%d"));
        QVERIFY(symwin::idle());
        // Overwriting converts txt at 1, while a new column is appended at 2 and leaves txt as it
        // was.
        const int dateColumn = newColumn ? 2 : 1;
        QCOMPARE(symwin::columnNames("dd"),
                 newColumn ? (QStringList{"id", "txt", "day"}) : (QStringList{"id", "txt"}));
        QCOMPARE(symwin::columnTypes("dd").at(dateColumn), 3);
        // 2024-01-10 00:00 UTC; the first of the other rows does not match
        // the format.
        const QList<double> days = symwin::numbers("dd", dateColumn);
        // Nine days after the fixture's first date: 1704067200 + 9 * 86400 = 1704844800.
        QCOMPARE(days.at(0), 1704844800.0);
    }
};

ORVIK_QT_TEST(ApplyCodeTest)

#include "applycode_test.moc"
