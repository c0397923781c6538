// Row filters as Orvik code: the filter row record, the filter model's
// conditions per comparison and column type (escaping included), its row
// editing, the expressions the symbol model builds from conditions, and
// every comparison run in the engine over a fixture dataframe, the rows it
// keeps compared with a filter written here from the fixture's values.
#include "engine_library_fixture.h"

#include <QtCore/QDateTime>
#include <QtTest/QAbstractItemModelTester>

#include <cmath>
#include <functional>
#include <optional>

#include "data/filterdatamodel.h"
#include "data/symbolfiltermodel.h"
#include "fake_symbol_model.h"
#include "qttest.h"

// Checks a chain of three models from both ends: the text of the conditions and expressions they
// produce, and the rows the engine keeps when it runs that text. Models wires up the chain, and
// its add() fills the entry row the way a user would. runInTheEngine turns each Spec into a filter
// row, has engineIds evaluate the resulting expressions, and compares the ids with referenceIds,
// which never looks at the generated code. Both sides rely on fixtureCode and fixtureRows
// describing the same six rows in the same order, so a change to one needs the same change in the
// other.
Q_DECLARE_METATYPE(FilterCondition)

namespace {

// The fixture's columns: id, num (number), when (date), txt (string), grp
// (category).
const QVector<FakeSymbolModel::Column> fixtureColumns = {{"id", NumberColumn},
                                                         {"num", NumberColumn},
                                                         {"when", DateColumn},
                                                         {"txt", StringColumn},
                                                         {"grp", CategoryColumn}};

// The three models in the order they depend on each other: variables takes the address of symbols,
// and filters that of variables. Members are built in the order they are declared and destroyed in
// reverse, so reordering the fields would hand out a pointer to a model that is not built yet.
struct Models {
    explicit Models(const QVector<FakeSymbolModel::Column>& columns = fixtureColumns)
        : symbols(columns), variables(&symbols), filters(&variables) {
        symbols.reset(columns); // gives the column model its enabled flags
        // Starts with the entry row alone, row 0, so the first row that add() appends is row 1.
        // With no columns even the entry row is absent.
        filters.clear();
    }
    // Composes the entry row and adds it; false when it was not added.
    bool add(int variable, int code, const QVariant& value = QVariant()) {
        // The variable has to be written before the operation, because changing the column may
        // replace an operation that does not suit it. The results of setData are ignored on
        // purpose: writing a value the entry row already holds returns false, and only a grown row
        // count proves that the row was added.
        const int before = filters.rowCount();
        filters.setData(filters.index(0, FilterDataModel::VariableColumn), variable);
        filters.setData(filters.index(0, FilterDataModel::OperationColumn), code);
        // An invalid QVariant stands for "no value given", as for Is Missing; the value cell is
        // then left alone.
        if (value.isValid()) filters.setData(filters.index(0, FilterDataModel::ValueColumn), value);
        filters.addFilter();
        return filters.rowCount() == before + 1;
    }
    FakeSymbolModel symbols;
    SymbolFilterModel variables;
    FilterDataModel filters;
};

// The fixture in the engine, and the same values here.
const char* const fixtureCode =
    "df = asdf(seqa(1, 1, 6), \"id\") ~ asdf(1 | 5 | miss(0, 0) | -2.5 | 9 | 0, \"num\")"
    " ~ setcoltypes(asdf(1700000000.25 | 1704067200 | miss(0, 0) | 1651744800 | 1700000000.25"
    " | 0, \"when\"), \"date\", \"when\")"
    " ~ asdf(\"ab\" $| \"xab\" $| \"\" $| \"ab\\\\q\" $| \"b\\\"c\" $| \"AB\", \"txt\")"
    " ~ setcollabels(asdf(1 | 2 | 1 | miss(0, 0) | 3 | 3, \"grp\"),"
    " \"one\" $| \"two\\\\\" $| \"th\\\"r\\\\ee\", 1 | 2 | 3, \"grp\");";

// One row of the fixture as C++ values, with nullopt for a missing cell. The field txt needs no
// optional because its column has no missing cell: row 3 holds an empty string, which is a
// different thing from the missing label in row 4.
struct Row {
    std::optional<double> num;
    std::optional<double> when;
    QString txt;
    std::optional<QString> grp;
};

// The row at position i has the id i + 1, which referenceIds relies on. Texts are escaped once
// here but twice in fixtureCode, where the engine unescapes them again: the label written "two\\"
// here ends in one backslash, and so does its counterpart there.
const std::vector<Row> fixtureRows = {
    {1, 1700000000.25, "ab", QString("one")},         {5, 1704067200, "xab", QString("two\\")},
    {std::nullopt, std::nullopt, "", QString("one")}, {-2.5, 1651744800, "ab\\q", std::nullopt},
    {9, 1700000000.25, "b\"c", QString("th\"r\\ee")}, {0, 0, "AB", QString("th\"r\\ee")},
};

// What a comparison means for one cell: a missing number only differs
// from every value; a missing label matches no text test, is not empty and
// is only missing.
bool numberTest(int code, std::optional<double> cell, double value) {
    // Codes 0 to 5 are =, !=, <, <=, > and >=; 6 is Is Missing and 7, the default, Is Not Missing.
    // The cell is tested before it is dereferenced, since reading an empty optional is undefined.
    // With code 1 and value 5 the num column keeps rows 1, 3, 4, 5 and 6, the missing row 3 among
    // them.
    switch (code) {
    case 0:
        return cell && *cell == value;
    case 1:
        return !cell || *cell != value;
    case 2:
        return cell && *cell < value;
    case 3:
        return cell && *cell <= value;
    case 4:
        return cell && *cell > value;
    case 5:
        return cell && *cell >= value;
    case 6:
        return !cell;
    default:
        return bool(cell);
    }
}

// Codes 8 to 19 come in pairs, a test and its negation, and each odd code is the exact opposite of
// the even one before it. A missing cell therefore passes every negated test except 19. The
// presence check matters most for code 16: t is empty for a missing cell too, and without it row 4
// would count as an empty label. Matching is case sensitive, so "AB" does not contain "b".
bool textTest(int code, const std::optional<QString>& cell, const QString& value) {
    const bool present = cell.has_value();
    const QString t = cell.value_or(QString());
    switch (code) {
    case 8:
        return present && t == value;
    case 9:
        return !present || t != value;
    case 10:
        return present && t.contains(value);
    case 11:
        return !present || !t.contains(value);
    case 12:
        return present && t.startsWith(value);
    case 13:
        return !present || !t.startsWith(value);
    case 14:
        return present && t.endsWith(value);
    case 15:
        return !present || !t.endsWith(value);
    case 16:
        return present && t.isEmpty();
    case 17:
        return !present || !t.isEmpty();
    case 18:
        return !present;
    default:
        return present;
    }
}

// Takes milliseconds, while the fixture's dates are seconds: utc(1700000000250) is the cell
// 1700000000.25.
QDateTime utc(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// One condition: (variable, code, value).
struct Spec {
    // An index into fixtureColumns, the same number that FilterDataModel uses for its variable.
    int variable;
    int code;
    QVariant value;
};

// Applies one condition to one row. A date value is divided by 1000.0, not 1000, so its fraction
// survives: 1700000000250 becomes 1700000000.25 and equals the cells of rows 1 and 5 exactly. The
// txt string turns into an optional that is always set, so Is Missing never holds for that column.
bool reference(const Spec& s, const Row& r) {
    switch (s.variable) {
    case 1:
        return numberTest(s.code, r.num, s.value.toDouble());
    case 2:
        return numberTest(s.code, r.when, s.value.toDateTime().toMSecsSinceEpoch() / 1000.0);
    case 3:
        return textTest(s.code, r.txt, s.value.toString());
    default:
        return textTest(s.code, r.grp, s.value.toString());
    }
}

// The ids of the rows every condition keeps: equality tests of one
// column mean any of their values, all other tests must hold together.
std::vector<double> referenceIds(const QList<Spec>& specs) {
    std::vector<double> ids;
    for (size_t i = 0; i < fixtureRows.size(); ++i) {
        const Row& r = fixtureRows[i];
        // One entry per group of tests that are judged together. The key's first part is the
        // variable times 100 plus the kind of test, its second part tells equality from
        // inequality: Equals on txt gives (300, 1), Is Not Missing on grp gives (401, 0).
        QHash<QPair<int, int>, bool> anyOf;
        bool keep = true;
        for (const Spec& s : specs) {
            // Equality and inequality tests (".==", ".!=", ".$==", ".$!=")
            // of one template are grouped: one of them holds, or none.
            const bool equality =
                s.code == 0 || s.code == 8 || s.code == 6 || s.code == 18 || s.code == 16;
            const bool inequality =
                s.code == 1 || s.code == 9 || s.code == 7 || s.code == 19 || s.code == 17;
            if (equality || inequality) {
                // Kind 2 is a test for empty text, 1 a test for missing and 0 a test against an
                // entered value. The factor 100 in the key keeps the kinds of one column apart
                // from those of the next.
                const int kind = (s.code >= 16 && s.code <= 17)                                 ? 2
                                 : (s.code == 6 || s.code == 7 || s.code == 18 || s.code == 19) ? 1
                                                                                                : 0;
                const QPair<int, int> key(s.variable * 100 + kind, equality ? 1 : 0);
                const bool hit = reference(s, r);
                // Each fold starts from its neutral value, false for "any of" and true for "none
                // of", so the first test of a group decides by itself. For num = 5, -2.5 or 7 row
                // 2 hits on the first test and stays true, and row 4 hits on the second, which
                // gives ids 2 and 4. For num unequal to 5 and 0 rows 1, 3, 4 and 5 remain.
                if (equality)
                    anyOf[key] = anyOf.value(key, false) || hit;
                else
                    anyOf[key] = anyOf.value(key, true) && hit;
            } else {
                // Other tests narrow the row directly: num > 0 together with num < 9 keeps ids 1
                // and 2, as row 5 holds 9 itself and row 6 holds 0.
                keep = keep && reference(s, r);
            }
        }
        // The groups are joined with "and", whichever column they belong to.
        for (bool b : anyOf) keep = keep && b;
        if (keep) ids.push_back(double(i + 1));
    }
    return ids;
}

// The ids that selif keeps with the expressions of the conditions, per
// column joined with " .and "; a filter that keeps nothing gives none.
std::vector<double> engineIds(Models& m, QString* code) {
    // Collects the expressions column by column, as each needs its own target such as df[.,
    // "num"]. One column can add several parts, for example both ends of a range.
    QStringList parts;
    for (int v = 0; v < fixtureColumns.size(); ++v) {
        const QList<FilterCondition> conditions = m.filters.filters(v);
        if (conditions.isEmpty()) continue;
        const QString target = QStringLiteral("df[., \"%1\"]").arg(fixtureColumns[v].name);
        parts << m.symbols.filterExpressions(target, conditions);
    }
    *code = parts.join(QStringLiteral(" .and "));
    // Holds the engine's message when the evaluation fails, so it has to outlive the call.
    ExpressionEvaluator evaluator;
    auto view = libfixture::evaluate(QStringLiteral("selif(df[., \"id\"], %1)").arg(*code),
                                     QString::fromLatin1(fixtureCode), &evaluator);
    // A failed evaluation returns the id -1, which no row has, so the comparison in the test
    // fails. The message is appended to the code, and the test prints both.
    if (!view) {
        *code += QStringLiteral(" -> ") + evaluator.message;
        return {-1};
    }
    // An id is never missing in the fixture, so a single NaN can only be the answer for an empty
    // selection and not a row that was kept.
    std::vector<double> ids = libfixture::numbers(view.get());
    // No row kept: selif answers with a missing value.
    if (ids.size() == 1 && std::isnan(ids[0])) ids.clear();
    return ids;
}

// The preview form: the one condition's expressions over a one-column
// copy X, as a mask.
std::vector<double> previewMask(Models& m, int variable, QString* code) {
    // Passes on the conditions of the one column and uses X as the target instead of a column of
    // df. The parentheses put around the joined parts make the mask a single expression.
    const QStringList parts =
        m.symbols.filterExpressions(QStringLiteral("X"), m.filters.filters(variable));
    *code = QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" .and ")));
    ExpressionEvaluator evaluator;
    auto view = libfixture::evaluate(
        *code,
        QString::fromLatin1(fixtureCode) +
            QStringLiteral(" X = df[., \"%1\"];").arg(fixtureColumns[variable].name),
        &evaluator);
    // A lone -1 cannot be mistaken for a mask, which has six entries of 0 or 1.
    if (!view) return {-1};
    return libfixture::numbers(view.get());
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope. Declaring Spec is enough for QList<Spec> as well, the type of the test data column.
Q_DECLARE_METATYPE(Spec)

class FilterCodeTest : public QObject {
    Q_OBJECT

  private slots:
    // When this check fails Qt Test runs none of the test functions, so a missing engine shows up
    // as one failure and not as dozens.
    void initTestCase() { QVERIFY(libfixture::ready()); }

    void filterRowRecord() {
        // The column type picks the first operation: 8 (Equals) for category and string columns, 0
        // (=) for the others and for the unknown type -1.
        FilterDataRow category(CategoryColumn);
        QCOMPARE(category.operation(), 8);
        QCOMPARE(category.column(), -1);
        QVERIFY(category.isEnabled());
        QVERIFY(!category.value().isValid());
        QVERIFY(!category.hasRequiredValue());
        QCOMPARE(FilterDataRow(StringColumn).operation(), 8);
        QCOMPARE(FilterDataRow(DateColumn).operation(), 0);
        QCOMPARE(FilterDataRow(-1).operation(), 0);
        // A copy must be independent of its source: the value set on it may not appear in
        // category, which is checked again below.
        FilterDataRow copy = category;
        copy.setValue(0);
        QVERIFY(copy.hasRequiredValue()); // the number 0 counts as entered
        QVERIFY(!category.hasRequiredValue());
        // An empty string is no entered value, unlike the number 0 above.
        copy.setValue(QString());
        QVERIFY(!copy.hasRequiredValue());
        // The operations that need no value count as complete without one, and so do the codes 20
        // and -1, which name no operation.
        for (int code : {6, 7, 16, 17, 18, 19, 20, -1}) {
            FilterDataRow row(NumberColumn);
            row.setOperation(code);
            QVERIFY2(row.hasRequiredValue(), qPrintable(QString::number(code)));
        }
        // The lowest and highest codes of the two ranges that do need a value, 0 to 5 for numbers
        // and 8 to 15 for texts.
        for (int code : {0, 5, 8, 15}) {
            FilterDataRow row(NumberColumn);
            row.setOperation(code);
            QVERIFY(!row.hasRequiredValue());
        }
    }

    void operationNames() {
        // The tests for missing exist twice, as 6 and 7 for numbers and dates and as 18 and 19 for
        // texts, but must read the same to the user.
        QCOMPARE(FilterDataModel::numberOperationNames().keys(),
                 (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(FilterDataModel::stringOperationNames().size(), 12);
        QCOMPARE(FilterDataModel::stringOperationNames().first(), QStringLiteral("Equals"));
        QCOMPARE(FilterDataModel::stringOperationNames().last(), QStringLiteral("Is Not Missing"));
        QCOMPARE(FilterDataModel::numberOperationNames().value(6),
                 FilterDataModel::stringOperationNames().value(18));
        QCOMPARE(FilterDataModel::numberOperationNames().value(7),
                 QStringLiteral("Is Not Missing"));
    }

    // Each row gives a filter (variable, code, value) and the three parts its condition must have:
    // the expression with %1 in place of the column, the comparison operator and the right-hand
    // side as code.
    void conditions_data() {
        QTest::addColumn<int>("variable");
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, int v, int c, const QVariant& value, const char* e,
                            const char* cmp, const char* t) {
            QTest::newRow(name) << v << c << value << QString::fromUtf8(e) << QString::fromUtf8(cmp)
                                << QString::fromUtf8(t);
        };
        row("number =", 1, 0, 5, "%1", ".==", "5");
        row("number !=", 1, 1, -2.5, "%1", ".!=", "-2.5");
        // Numbers typed as text are passed on as typed, so "1e3" further down stays "1e3" and is
        // not rewritten as 1000.
        row("number <", 1, 2, "7", "%1", ".<", "7");
        row("number <=", 1, 3, 7, "%1", ".<=", "7");
        row("number >", 1, 4, "1e3", "%1", ".>", "1e3");
        row("number >=", 1, 5, 0, "%1", ".>=", "0");
        row("number missing", 1, 6, QVariant(), "%1", ".==", "error(0)");
        row("number not missing", 1, 7, QVariant(), "%1", ".!=", "error(0)");
        // Dates leave the filter model as seconds with exactly three decimals: 1700000000250 ms
        // becomes 1700000000.250. The sign has to survive for dates before 1970, where -1500 ms is
        // -1.500.
        row("date <", 2, 2, utc(1700000000250LL), "%1", ".<", "1700000000.250");
        row("date = a millisecond", 2, 0, utc(1700000000001LL), "%1", ".==", "1700000000.001");
        row("date before 1970", 2, 4, utc(-1500LL), "%1", ".>", "-1.500");
        row("date missing", 2, 6, QVariant(), "%1", ".==", "error(0)");
        // Text becomes a quoted literal in which quotes and backslashes each get a backslash. An
        // unescaped backslash at the end, as in the next row, would swallow the closing quote.
        row("equals", 3, 8, "say \"hi\"", "%1", ".$==", "\"say \\\"hi\\\"\"");
        row("not equals, trailing backslash", 3, 9, "a\\", "%1", ".$!=", "\"a\\\\\"");
        // The text searches have no operator of their own. They become a function call whose
        // numeric result is compared: a position above 0 means found, and its negation tests for
        // 0.
        row("contains", 3, 10, "ab", "strindx(%1, \"ab\")", ".>", "0");
        row("does not contain", 3, 11, "ab", "strindx(%1, \"ab\")", ".==", "0");
        // The value is a, backslash, quote, b. Each of the two middle characters gains a
        // backslash, so the generated literal has four characters between a and b.
        row("starts with", 4, 12, "a\\\"b", "startsWith(%1, \"a\\\\\\\"b\")", ".==", "1");
        row("does not start with", 4, 13, "x", "startsWith(%1, \"x\")", ".==", "0");
        row("ends with", 3, 14, "q\"", "endsWith(%1, \"q\\\"\")", ".==", "1");
        row("does not end with", 3, 15, "q", "endsWith(%1, \"q\")", ".==", "0");
        // Is Empty compares with an empty literal, while the missing tests compare with error(0),
        // also on text columns. The two must not be mixed up, as an empty text is not a missing
        // one.
        row("is empty", 4, 16, QVariant(), "%1", ".$==", "\"\"");
        row("is not empty", 3, 17, QVariant(), "%1", ".$!=", "\"\"");
        row("text missing", 3, 18, QVariant(), "%1", ".==", "error(0)");
        row("text not missing", 4, 19, QVariant(), "%1", ".!=", "error(0)");
    }

    void conditions() {
        QFETCH(int, variable);
        QFETCH(int, code);
        QFETCH(QVariant, value);
        Models m;
        QVERIFY(m.add(variable, code, value));
        // Row 0 is the entry row, so the filter just added is row 1.
        const FilterCondition c = m.filters.filterCondition(1);
        QTEST(c.expression, "expression");
        QTEST(c.comparison, "comparison");
        QTEST(c.value, "text");
        QCOMPARE(c.variableIndex, variable);
        QCOMPARE(m.filters.filters().size(), 1);
    }

    // A value that would close its literal early stays inside it.
    void valuesCannotLeaveTheirLiteral() {
        Models m;
        // The text holds a backslash followed by a quote. If just the quotes were escaped, the
        // pair would become two backslashes and a bare quote, and the literal would end there. The
        // rest would then run as statements and set y to 1.
        const QString evil = QStringLiteral("x\\\"); y = 1; z = (\"");
        QVERIFY(m.add(3, 10, evil));
        QVERIFY(m.add(4, 8, evil));
        const QStringList code =
            m.symbols.filterExpressions(QStringLiteral("X"), m.filters.filters());
        ExpressionEvaluator evaluator;
        // The mask and the test of y are added up to check both at once. Row 1 matches and gives 1
        // + 1 = 2, row 2 holds "q" and gives 0 + 1 = 1; had y been changed, the result would be 1
        // and 0.
        auto view = libfixture::evaluate(
            QStringLiteral("(%1) + (y == 0)").arg(code.join(QStringLiteral(" .and "))),
            QStringLiteral("X = \"x\\\\\\\"); y = 1; z = (\\\"\" $| \"q\"; y = 0;"), &evaluator);
        QVERIFY2(view, qPrintable(code.join(" ; ") + evaluator.message));
        // Row 1 holds the text itself; y stayed 0.
        QCOMPARE(libfixture::numbers(view.get()), (std::vector<double>{2, 1}));
    }

    // A number value that is not a number would be code; such a row and a
    // row whose comparison no longer suits its column are left out.
    void unusableRowsAreLeftOut() {
        Models m;
        // The row can still be added, since a value was entered. It is filters() that leaves it
        // out, because a number goes into the code without quotes.
        QVERIFY(m.add(1, 4, QStringLiteral("0; y = 1")));
        QVERIFY(m.add(3, 12, QStringLiteral("a")));
        QCOMPARE(m.filters.filters().size(), 1);
        QCOMPARE(m.filters.filters().first().variableIndex, 3);
        // The string column becomes a category column: Starts With still
        // suits. A category column that becomes a date column does not.
        m.symbols.cols[3].type = DateColumn;
        // Column 3 is a date column now, and Starts With (12) is no operation for dates. The
        // condition falls back to the bare column with an empty comparison, and that emptiness
        // marks it as unusable for filters().
        const FilterCondition stale = m.filters.filterCondition(2);
        QCOMPARE(stale.expression, QStringLiteral("%1"));
        QVERIFY(stale.comparison.isEmpty());
        QVERIFY(m.filters.filters().isEmpty());
    }

    void filtersSkipDisabledAndEntryRows() {
        Models m;
        QVERIFY(m.add(1, 4, 1));
        QVERIFY(m.add(3, 16));
        QVERIFY(m.add(1, 2, 9));
        // Column 0 holds the check box, so this switches off the Is Empty filter in row 2. The
        // filters on variable 1 before and after it must remain.
        m.filters.setData(m.filters.index(2, 0), false);
        QCOMPARE(m.filters.filters().size(), 2);
        QCOMPARE(m.filters.filters(1).size(), 2);
        QCOMPARE(m.filters.filters(3).size(), 0);
        QCOMPARE(m.filters.filters(4).size(), 0);
    }

    void addingAndRemoving() {
        Models m;
        // Watches the model during each insertion and removal below and reports inconsistent row
        // counts or signals as test failures.
        QAbstractItemModelTester tester(&m.filters,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy modified(&m.filters, &FilterDataModel::filterModified);
        QCOMPARE(m.filters.rowCount(), 1);
        // "=" without a value is incomplete; "Is Missing" needs none.
        QVERIFY(!m.add(1, 0));
        QVERIFY(modified.isEmpty()); // edits of the entry row are silent
        // The signal carries the index of the variable whose filter changed, here 2, and not the
        // row.
        QVERIFY(m.add(2, 6));
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.last().first().toInt(), 2);
        // After a successful add the entry row is blank again: no variable, operation 0 and no
        // value.
        const FilterDataRow entry = m.filters.filterRow(0);
        QCOMPARE(entry.column(), -1);
        QCOMPARE(entry.operation(), 0);
        QVERIFY(!entry.value().isValid());
        QVERIFY(m.add(4, 8, "one"));
        // Neither the entry row nor a row past the end can be removed; the count stays at 3, the
        // entry row plus two filters.
        m.filters.removeFilter(0);
        m.filters.removeFilter(m.filters.rowCount());
        QCOMPARE(m.filters.rowCount(), 3);
        modified.clear();
        // Removing row 1 announces variable 2, which the row had, and the filter on variable 4
        // moves up into its place.
        m.filters.removeFilter(1);
        QCOMPARE(m.filters.rowCount(), 2);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.first().first().toInt(), 2);
        QCOMPARE(m.filters.variableIndex(1), 4);
        m.filters.clear();
        QCOMPARE(m.filters.rowCount(), 1);
        // Without columns there is no entry row at all.
        Models empty{QVector<FakeSymbolModel::Column>()};
        // With no columns there is nothing to choose from, so clear() must not create an entry row
        // and addFilter() has nothing to add.
        empty.filters.clear();
        QCOMPARE(empty.filters.rowCount(), 0);
        empty.filters.addFilter();
        QCOMPARE(empty.filters.rowCount(), 0);
    }

    void cellWrites() {
        Models m;
        QVERIFY(m.add(3, 12, "ab"));
        FilterDataModel& f = m.filters;
        const QModelIndex value = f.index(1, FilterDataModel::ValueColumn);
        // setData returns true only for a real change. An empty text is refused as a value and
        // leaves "ab" in place, and writing "ab" once more changes nothing.
        QVERIFY(!f.setData(value, QString()));
        QVERIFY(!f.setData(value, QStringLiteral("ab")));
        QCOMPARE(f.data(value).toString(), QStringLiteral("ab"));
        // More writes that must be refused: the same operation, the same variable, the variable 5
        // just past the last column, -1, the button column and a row that does not exist.
        QVERIFY(!f.setData(f.index(1, FilterDataModel::OperationColumn), 12));
        QVERIFY(!f.setData(f.index(1, FilterDataModel::VariableColumn), 3));
        QVERIFY(!f.setData(f.index(1, FilterDataModel::VariableColumn), 5));
        QVERIFY(!f.setData(f.index(1, FilterDataModel::VariableColumn), -1));
        QVERIFY(!f.setData(f.index(1, FilterDataModel::ButtonColumn), 1));
        QVERIFY(!f.setData(f.index(2, FilterDataModel::ValueColumn), "x"));
        QSignalSpy selected(&f, &FilterDataModel::columnSelected);
        // To a category column "Starts With" stays; to a number column it
        // becomes "=", and the value stays.
        QVERIFY(f.setData(f.index(1, FilterDataModel::VariableColumn), 4));
        QCOMPARE(f.filterRow(1).operation(), 12);
        // Operation 12 is no number test, so the row falls back to 0. Keeping the value spares the
        // user from typing it again, even though "ab" is no number.
        QVERIFY(f.setData(f.index(1, FilterDataModel::VariableColumn), 1));
        QCOMPARE(f.filterRow(1).operation(), 0);
        QCOMPARE(f.filterRow(1).value().toString(), QStringLiteral("ab"));
        QCOMPARE(selected.count(), 2);
        // The index -1 means that no column is chosen yet and has a placeholder name, while an
        // index past the end has an empty one.
        QCOMPARE(f.variableName(-1), QStringLiteral("Select"));
        QCOMPARE(f.variableName(5), QString());
        QCOMPARE(f.variableName(3), QStringLiteral("txt"));
        QCOMPARE(f.variableType(-1), 1);
        QCOMPARE(f.variableType(3), 0);
        // Rows past the end answer with defaults, -1 for the variable and operation 0, and do not
        // read outside the list.
        QCOMPARE(f.variableIndex(7), -1);
        QCOMPARE(f.filterRow(9).operation(), 0);
        QCOMPARE(f.data(f.index(0, FilterDataModel::VariableColumn)).toString(),
                 QStringLiteral("Select"));
        QCOMPARE(f.data(f.index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor("#909090"));
        QCOMPARE(f.data(f.index(1, 3), FilterDataModel::VariableTypeRole).toInt(), 1);
        // Operations that need no value show none and take none.
        QVERIFY(f.setData(f.index(1, FilterDataModel::OperationColumn), 6));
        // The index taken at the start is still good here, because the edits since then changed
        // cells but moved no rows.
        QVERIFY(!f.data(value).isValid());
        QVERIFY(!(f.flags(value) & Qt::ItemIsEditable));
        // Choosing the column by name also sets the entry row's operation, to 8 here since grp is
        // a category column.
        f.setInputVariable(QStringLiteral("grp"));
        QCOMPARE(f.variableIndex(0), 4);
        QCOMPARE(f.filterRow(0).operation(), 8);
        f.setInputVariable(QStringLiteral("GRP"));
        QCOMPARE(f.variableIndex(0), 4);
    }

    void groupCheckBoxEdit() {
        Models m;
        // Three filters that need no value: Is Missing on the number and date columns, Is Empty on
        // txt, where code 6 does not apply.
        for (int v : {1, 2, 3}) QVERIFY(m.add(v, v == 3 ? 16 : 6));
        FilterDataModel& f = m.filters;
        QItemSelection selection;
        // Selects the check boxes of rows 1 and 2 and, in row 3, another cell. That lets the test
        // tell "selected row" from "selected check box".
        selection.select(f.index(1, 0), f.index(2, 0));
        selection.select(f.index(3, 2), f.index(3, 2));
        f.setSelection(selection);
        QSignalSpy modified(&f, &FilterDataModel::filterModified);
        QSignalSpy reselect(&f, &FilterDataModel::setItemSelection);
        // Clearing one selected check box clears the others in the selection too. Each changed row
        // announces itself, hence two signals, but the request to restore the selection comes once
        // for the whole edit.
        QVERIFY(f.setData(f.index(2, 0), false));
        QVERIFY(!f.filterRow(1).isEnabled());
        QVERIFY(!f.filterRow(2).isEnabled());
        QVERIFY(f.filterRow(3).isEnabled()); // selected, but not its check box
        QCOMPARE(modified.count(), 2);
        QCOMPARE(reselect.count(), 1);
        QCOMPARE(reselect.first().at(0).value<QItemSelection>(), selection);
        QCOMPARE(reselect.first().at(1).value<QItemSelectionModel::SelectionFlags>(),
                 QItemSelectionModel::SelectionFlags(QItemSelectionModel::Select));
        // Outside the selection only the row itself changes.
        QVERIFY(f.setData(f.index(3, 0), false));
        QCOMPARE(modified.count(), 3);
        QCOMPARE(reselect.count(), 1);
    }

    void blockedColumnModel() {
        Models m;
        QVERIFY(m.add(1, 6));
        // While the column model's signals are blocked the filter model shows no data, refuses
        // writes and offers no editing, and it recovers as soon as they are unblocked.
        m.variables.blockSignals(true);
        QVERIFY(!m.filters.data(m.filters.index(1, 2)).isValid());
        QVERIFY(!m.filters.setData(m.filters.index(1, 0), false));
        QVERIFY(!(m.filters.flags(m.filters.index(0, 2)) & Qt::ItemIsEditable));
        m.variables.blockSignals(false);
        QVERIFY(m.filters.flags(m.filters.index(0, 2)) & Qt::ItemIsEditable);
    }

    void expressions_data() {
        QTest::addColumn<QList<FilterCondition>>("conditions");
        QTest::addColumn<QStringList>("expected");
        // Builds a condition directly, without a filter model. The column index matters: 2 is the
        // date column, whose values are rewritten as date texts, and 3 is the string column.
        const auto c = [](const char* e, const char* op, const char* v, int column = 1) {
            return FilterCondition{QString::fromUtf8(e), QString::fromUtf8(op),
                                   QString::fromUtf8(v), column};
        };
        QTest::newRow("none") << QList<FilterCondition>{} << QStringList{};
        QTest::newRow("greater") << QList<FilterCondition>{c("%1", ".>", "5")}
                                 << QStringList{"X .> 5"};
        QTest::newRow("one equality is plain")
            << QList<FilterCondition>{c("%1", ".==", "1")} << QStringList{"X .== 1"};
        // Equality tests of one template become a single rowcontains call, as a row should match
        // any of the values; joined with "and" they could never hold together. Numbers are listed
        // with | and texts with $|.
        QTest::newRow("equalities group")
            << QList<FilterCondition>{c("%1", ".==", "1"), c("%1", ".==", "2")}
            << QStringList{"rowcontains(X, 1|2)"};
        QTest::newRow("text equalities")
            << QList<FilterCondition>{c("%1", ".$==", "\"a\"", 3), c("%1", ".$==", "\"b\"", 3)}
            << QStringList{"rowcontains(X, \"a\"$|\"b\")"};
        QTest::newRow("text inequalities")
            << QList<FilterCondition>{c("%1", ".$!=", "\"a\"", 3), c("%1", ".$!=", "\"b\"", 3)}
            << QStringList{".not rowcontains(X, \"a\"$|\"b\")"};
        QTest::newRow("contains") << QList<FilterCondition>{c("strindx(%1, \"ab\")", ".>", "0", 3)}
                                  << QStringList{"strindx(X, \"ab\") .> 0"};
        QTest::newRow("does not start with")
            << QList<FilterCondition>{c("startsWith(%1, \"ab\")", ".==", "0", 3)}
            << QStringList{"startsWith(X, \"ab\") .== 0"};
        QTest::newRow("missing") << QList<FilterCondition>{c("%1", ".==", "error(0)")}
                                 << QStringList{"X .== error(0)"};
        QTest::newRow("range") << QList<FilterCondition>{c("%1", ".>", "5"), c("%1", ".<", "9")}
                               << QStringList{"X .> 5", "X .< 9"};
        // Equality and inequality form separate groups, each at the place of its first condition,
        // so 1 and 3 join although the test for 2 stands between them.
        QTest::newRow("equal and unequal stay apart")
            << QList<FilterCondition>{c("%1", ".==", "1"), c("%1", ".!=", "2"), c("%1", ".==", "3")}
            << QStringList{"rowcontains(X, 1|3)", "X .!= 2"};
        // Tests that cannot be grouped come first in their own order, here > 0 and < 7, and the
        // group follows although its first member led the list.
        QTest::newRow("ungrouped first")
            << QList<FilterCondition>{c("%1", ".==", "1"), c("%1", ".>", "0"), c("%1", ".==", "3"),
                                      c("%1", ".<", "7")}
            << QStringList{"X .> 0", "X .< 7", "rowcontains(X, 1|3)"};
        QTest::newRow("templates differ")
            << QList<FilterCondition>{c("startsWith(%1, \"a\")", ".==", "1", 3),
                                      c("strindx(%1, \"a\")", ".==", "0", 3)}
            << QStringList{"startsWith(X, \"a\") .== 1", "strindx(X, \"a\") .== 0"};
        // Grouping goes by the text of the whole template, so two tests of the same function call
        // share one rowcontains, whatever they compare with.
        QTest::newRow("same template groups")
            << QList<FilterCondition>{c("startsWith(%1, \"a\")", ".==", "1", 3),
                                      c("startsWith(%1, \"a\")", ".==", "0", 3)}
            << QStringList{"rowcontains(startsWith(X, \"a\"), 1|0)"};
        // The search text may contain %1 itself. Just the column's placeholder may be replaced by
        // X; replacing every %1 would change what is searched for.
        QTest::newRow("search text holding placeholders")
            << QList<FilterCondition>{c("strindx(%1, \"%1 %0\")", ".>", "0", 3)}
            << QStringList{"strindx(X, \"%1 %0\") .> 0"};
        QTest::newRow("date") << QList<FilterCondition>{c("%1", ".<", "1700000000.250", 2)}
                              << QStringList{"X .< \"2023-11-14 22:13:20.250\""};
        QTest::newRow("date keeps its millisecond")
            << QList<FilterCondition>{c("%1", ".>=", "1700000000.001", 2)}
            << QStringList{"X .>= \"2023-11-14 22:13:20.001\""};
        QTest::newRow("date missing") << QList<FilterCondition>{c("%1", ".==", "error(0)", 2)}
                                      << QStringList{"X .== error(0)"};
        // 1704067200 is midnight on 1 January 2024 in UTC, and the date text drops the parts that
        // are at their start.
        QTest::newRow("new year shows the year alone")
            << QList<FilterCondition>{c("%1", ".>", "1704067200.000", 2)}
            << QStringList{"X .> \"2024\""};
        // Date texts are strings: several of them join as strings.
        QTest::newRow("dates group as texts")
            << QList<FilterCondition>{c("%1", ".==", "1704067200.000", 2),
                                      c("%1", ".==", "1651744800.000", 2)}
            << QStringList{"rowcontains(X, \"2024\"$|\"2022-05-05 10:00\")"};
        // This is the kind of condition that filterCondition gives for a row that no longer suits
        // its column.
        QTest::newRow("no operator is left out")
            << QList<FilterCondition>{c("%1", "", ""), c("%1", ".>", "5")} << QStringList{"X .> 5"};
    }

    void expressions() {
        QFETCH(QList<FilterCondition>, conditions);
        Models m;
        // Turning dates into texts must happen on a copy; the caller's list has to keep the values
        // in seconds.
        const QList<FilterCondition> before = conditions;
        QTEST(m.symbols.filterExpressions(QStringLiteral("X"), conditions), "expected");
        for (int i = 0; i < before.size(); ++i) QCOMPARE(conditions[i].value, before[i].value);
    }

    // Every comparison on every kind of column, run by selif over the
    // fixture and in the preview form over a one-column copy.
    void runInTheEngine_data() {
        QTest::addColumn<QList<Spec>>("specs");
        const auto one = [](int v, int c, const QVariant& value = QVariant()) {
            return QList<Spec>{{v, c, value}};
        };
        // Values are chosen to hit something: 5 is row 2, -2.5 row 4, the quarter second rows 1
        // and 5, and the epoch row 6, where a date of 0 must not pass for a missing one.
        for (int code = 0; code <= 7; ++code) {
            QTest::addRow("num %d", code) << one(1, code, 5);
            QTest::addRow("num %d negative", code) << one(1, code, -2.5);
            QTest::addRow("when %d", code) << one(2, code, utc(1700000000250LL));
            QTest::addRow("when %d epoch", code) << one(2, code, utc(0));
        }
        // The list mixes whole cells, text needing escapes, a part of several cells ("b"), a
        // different case ("AB") and a first letter ("x"). Codes 16 to 19 run with these values too
        // and must ignore them.
        const QStringList texts = {"ab", "b\"c", "ab\\q", "b", "AB", "x"};
        const QStringList labels = {"one", "two\\", "th\"r\\ee", "e", "t"};
        for (int code = 8; code <= 19; ++code) {
            for (const QString& t : texts)
                QTest::addRow("txt %d %s", code, qPrintable(t)) << one(3, code, t);
            for (const QString& t : labels)
                QTest::addRow("grp %d %s", code, qPrintable(t)) << one(4, code, t);
        }
        QTest::newRow("num any of") << QList<Spec>{{1, 0, 5}, {1, 0, -2.5}, {1, 0, 7}};
        QTest::newRow("num none of") << QList<Spec>{{1, 1, 5}, {1, 1, 0}};
        QTest::newRow("num range") << QList<Spec>{{1, 4, 0}, {1, 2, 9}};
        QTest::newRow("when any of")
            << QList<Spec>{{2, 0, utc(1704067200000LL)}, {2, 0, utc(1651744800000LL)}};
        QTest::newRow("when none of") << QList<Spec>{{2, 1, utc(1704067200000LL)}, {2, 1, utc(0)}};
        QTest::newRow("txt any of") << QList<Spec>{{3, 8, "ab"}, {3, 8, "b\"c"}, {3, 8, "ab\\q"}};
        QTest::newRow("grp none of") << QList<Spec>{{4, 9, "one"}, {4, 9, "two\\"}};
        // Rows 1, 2 and 5 remain: row 3 has no num, row 4 is negative, and the "AB" of row 6 has
        // no lower-case b.
        QTest::newRow("columns together")
            << QList<Spec>{{1, 5, 0}, {3, 10, "b"}, {4, 19, QVariant()}};
        QTest::newRow("missing or not across columns")
            << QList<Spec>{{1, 7, QVariant()}, {4, 18, QVariant()}};
    }

    void runInTheEngine() {
        QFETCH(QList<Spec>, specs);
        Models m;
        for (const Spec& s : specs) QVERIFY(m.add(s.variable, s.code, s.value));
        QString code;
        const std::vector<double> ids = engineIds(m, &code);
        // The ids are compared as ordered lists, so the engine must also keep the rows in their
        // original order.
        QVERIFY2(ids == referenceIds(specs), qPrintable(code));
        // The preview mask is checked for single conditions, where reference() alone gives the
        // expected value of each row. It covers rows that fail as well, not just the ids that were
        // kept, and code now holds the preview expression for the failure message.
        if (specs.size() == 1) {
            const std::vector<double> mask = previewMask(m, specs[0].variable, &code);
            std::vector<double> expected;
            for (const Row& r : fixtureRows) expected.push_back(reference(specs[0], r) ? 1 : 0);
            QVERIFY2(mask == expected, qPrintable(code));
        }
    }
};

ORVIK_QT_TEST(FilterCodeTest)
#include "filtercode_test.moc"
