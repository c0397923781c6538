// SymbolView over values of a real engine workspace: the grid each value
// type gives, cell texts in every format (special values, strings, dates in
// UTC, labels), header texts, writes read back as the engine element's bit
// pattern, and the one-line text and HTML preview.
#include "workspace_fixture.h"

#include <QtGui/QTextDocument>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <tuple>

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "qttest.h"

// QTest::addColumn and QFETCH carry a cell of test data by its meta type, so the orientation
// column in headers_data needs this declaration. It specializes a Qt template and therefore stands
// at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(Qt::Orientation)

namespace {

// The returned pointer owns the view, so a test's view is deleted at the end of its scope, or at
// the end of the full expression when it is used as a temporary.
std::unique_ptr<SymbolView> view(const char* name) {
    return std::unique_ptr<SymbolView>(SymbolUtil::globalSymbolView(QString::fromLatin1(name)));
}

// Stands for "no such cell" in the expected column. It differs from text(""), which is a valid
// QVariant holding an empty string: a position outside the grid gives the first, an unknown format
// inside the grid gives the second.
const QVariant invalid;

} // namespace

class SymbolViewTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Dates are written in UTC whatever the local zone says.
        qputenv("TZ", "Pacific/Kiritimati");
        // The C library may have read the zone already, so tzset() makes it take the new TZ. With
        // this zone a conversion to local time would show: midnight UTC on 15 March 2020 is 14:00
        // there, and the "date own format" row would fail.
        tzset();
        QVERIFY(fixture::ready());
    }

    // The rows and cols columns are the grid the view offers; sourceRows and sourceCols are the
    // words kept from the engine's description of the value. The two differ for strings, sparse
    // matrices and arrays. hasCells says whether cell (0, 0) can be read.
    void grids_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("cols");
        QTest::addColumn<qint64>("sourceRows");
        QTest::addColumn<qint64>("sourceCols");
        QTest::addColumn<int>("dimensions");
        QTest::addColumn<bool>("complex");
        QTest::addColumn<bool>("hasCells");
        QTest::newRow("matrix") << "x" << 6 << 3LL << 4LL << 3LL << 4LL << 0 << false << true;
        // cols stays 3 for a complex matrix. The doubling into real and imaginary columns happens
        // in cellValue and headerText, which count six columns for this value.
        QTest::newRow("complex") << "cx" << 6 << 2LL << 3LL << 2LL << 3LL << 0 << true << true;
        // The engine keeps an empty matrix as one word holding a missing value.
        QTest::newRow("empty") << "emp" << 200 << 1LL << 1LL << 1LL << 1LL << 0 << false << true;
        QTest::newRow("scalar") << "sc" << 16 << 1LL << 1LL << 0LL << 0LL << 0 << false << true;
        // A string is a grid of one cell, while its source column word is a byte length: "hello"
        // has five characters and a terminating zero, which makes 6.
        QTest::newRow("string") << "s5" << 13 << 1LL << 1LL << 1LL << 6LL << 0 << false << true;
        QTest::newRow("string array")
            << "sa" << 15 << 2LL << 3LL << 2LL << 3LL << 0 << false << true;
        // The grid of an array is one plane, formed by its last two dimensions. This one holds 24
        // elements in two planes of 3x4, and the 4-d one 120 elements in six planes of 4x5.
        QTest::newRow("3-d array") << "a3" << 17 << 3LL << 4LL << 3LL << 1LL << 3 << false << true;
        QTest::newRow("4-d array") << "a4" << 17 << 4LL << 5LL << 4LL << 1LL << 4 << false << true;
        QTest::newRow("structure") << "p2" << 19 << 2LL << 1LL << 0LL << 0LL << 0 << false << false;
        // A sparse matrix is listed by its nonzeros: one row for each, with the columns value, row
        // and column. Five nonzeros of a 1000x1000 matrix give a 5x3 grid.
        QTest::newRow("sparse") << "sp5" << 38 << 5LL << 3LL << 1000LL << 1000LL << 0 << false
                                << true;
        // Complex nonzeros take four columns, with the imaginary part after the real one. The
        // complex flag stays false, because the parts are already separate columns and must not be
        // doubled again.
        QTest::newRow("sparse complex")
            << "spc" << 38 << 2LL << 4LL << 4LL << 4LL << 0 << false << true;
        // With no nonzeros to list, the grid falls back to the declared 7x9, yet no cell can be
        // read. A caller can't take positive rows and cols as proof that cells exist.
        QTest::newRow("sparse no nonzeros")
            << "spz" << 38 << 7LL << 9LL << 7LL << 9LL << 0 << false << false;
        // Procedures, keywords and unknown names share type 99 and a 0x0 grid. globalSymbolView
        // still returns a view for them, so a caller tells them by the type and not by a null
        // pointer.
        QTest::newRow("procedure")
            << "twice" << 99 << 0LL << 0LL << 0LL << 0LL << 0 << false << false;
        QTest::newRow("keyword") << "shout" << 99 << 0LL << 0LL << 0LL << 0LL << 0 << false
                                 << false;
        QTest::newRow("unknown") << "nosuch" << 99 << 0LL << 0LL << 0LL << 0LL << 0 << false
                                 << false;
    }

    void grids() {
        QFETCH(QString, name);
        auto v = view(name.toLatin1().constData());
        QTEST(int(v->type), "type");
        QTEST(v->rows, "rows");
        QTEST(v->cols, "cols");
        QFETCH(int, type);
        // An array's own rows word is its dimension count; a scalar view
        // keeps the slot's words as they are.
        if (type != 16 && type != 99 && type != 19) {
            QTEST(v->sourceRows, "sourceRows");
            if (type != 17) QTEST(v->sourceCols, "sourceCols");
        }
        QTEST(v->dimensionCount, "dimensions");
        QTEST(v->isComplex, "complex");
        QFETCH(bool, hasCells);
        // Reads a cell even where the grid is 0x0 or the value is a structure. Such a read must
        // give an invalid QVariant.
        QCOMPARE(v->cellValue(0, 0, General, 6).isValid(), hasCells);
    }

    // The view reads the engine's memory: no copy of a dense value.
    void pointsIntoTheEngineValue() {
        // 100 million doubles take 800 MB, so a view that copied its value would be costly here.
        // The proof is the pointer comparison below, not time or memory use.
        QVERIFY(fixture::run("big = zeros(10000, 10000);"));
        auto v = view("big");
        QCOMPARE(v->rows * v->cols, 100000000LL);
        QCOMPARE(static_cast<void*>(v->real), fixture::global("big")->data);
        QCOMPARE(v->data, fixture::global("big")->data);
        // Row 9999, column 9999 is element 9999 * 10000 + 9999 = 99999999, the last one, so the
        // index arithmetic is tried at the far end of the value.
        QCOMPARE(v->cellValue(9999, 9999, General, 6), QVariant(QStringLiteral("0")));
        // The view is still alive here, but it must not be read after this, as its pointers lead
        // into the storage of big.
        QVERIFY(fixture::run("clear big;"));

        // An array's data starts with one double for each dimension size. The elements of a 3-d
        // array therefore begin three doubles in, and real has to skip them.
        auto a = view("a3");
        QCOMPARE(static_cast<void*>(a->real),
                 static_cast<void*>(static_cast<double*>(fixture::global("a3")->data) + 3));
        auto c = view("cx");
        // The real parts are stored together, followed by the imaginary parts. For a 2x3 value the
        // imaginary block starts six doubles after the real one.
        QCOMPARE(c->imag, c->real + 6);
    }

    // The format column holds the format numbers as the row names show them: 0 general, 1 decimal,
    // 2 scientific, 3 compact, 4 character, 5 raw. 8 and 9 are values that match none of them.
    void cells_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("precision");
        // plane is an offset in elements, not a plane number: with planes of 3x4, the second plane
        // of a3 is 12 and not 1.
        QTest::addColumn<qint64>("plane");
        QTest::addColumn<QVariant>("expected");
        const auto text = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
        // Elements are stored row by row and x counts up from 1, so row 1, column 2 is index 1 * 4
        // + 2 = 6 and holds 7.
        QTest::newRow("general") << "x" << 1LL << 2LL << 0 << 6 << 0LL << text("7");
        QTest::newRow("decimal") << "x" << 0LL << 0LL << 1 << 2 << 0LL << text("1.00");
        QTest::newRow("scientific") << "x" << 2LL << 3LL << 2 << 3 << 0LL << text("1.200e+01");
        QTest::newRow("compact") << "x" << 2LL << 2LL << 3 << 6 << 0LL << text("11");
        // The raw format gives the number itself as a double, not text. Special values are the
        // exception: they come back as text in this format too, as the "+INF raw" and "missing
        // raw" rows show.
        QTest::newRow("raw number") << "x" << 0LL << 1LL << 5 << 6 << 0LL << QVariant(2.0);
        QTest::newRow("unknown format") << "x" << 0LL << 1LL << 9 << 6 << 0LL << text("");
        QTest::newRow("row past end") << "x" << 3LL << 0LL << 0 << 6 << 0LL << invalid;
        QTest::newRow("column past end") << "x" << 0LL << 4LL << 0 << 6 << 0LL << invalid;
        QTest::newRow("negative row") << "x" << -1LL << 0LL << 0 << 6 << 0LL << invalid;
        QTest::newRow("scalar") << "sc" << 0LL << 0LL << 0 << 6 << 0LL << text("3.14159");
        // In a complex matrix the even columns are real parts and the odd ones imaginary parts.
        // Columns 2 and 3 are the two parts of element (0, 1), and column 6 is the first one past
        // the end of three elements.
        QTest::newRow("complex real") << "cx" << 0LL << 2LL << 0 << 6 << 0LL << text("3");
        QTest::newRow("complex imag") << "cx" << 0LL << 3LL << 0 << 6 << 0LL << text("-4");
        QTest::newRow("complex imag 1,1") << "cx" << 1LL << 3LL << 0 << 6 << 0LL << text("7");
        QTest::newRow("complex past end") << "cx" << 0LL << 6LL << 0 << 6 << 0LL << invalid;
        QTest::newRow("+INF") << "sp" << 0LL << 0LL << 0 << 6 << 0LL << text("+INF");
        QTest::newRow("-INF decimal") << "sp" << 0LL << 1LL << 1 << 6 << 0LL << text("-INF");
        QTest::newRow("+INF raw") << "sp" << 0LL << 0LL << 5 << 6 << 0LL << text("+INF");
        // Character format reads an element's eight bytes as text, so an infinity isn't named
        // there. A missing value still prints the missing symbol, as the "missing character" row
        // expects.
        QTest::newRow("+INF character") << "sp" << 0LL << 0LL << 4 << 6 << 0LL << text("");
        QTest::newRow("missing") << "sp" << 0LL << 2LL << 0 << 6 << 0LL << text(".");
        QTest::newRow("missing raw") << "sp" << 0LL << 2LL << 5 << 6 << 0LL << text(".");
        QTest::newRow("missing character") << "sp" << 0LL << 2LL << 4 << 6 << 0LL << text(".");
        QTest::newRow("+DEN") << "sp" << 0LL << 3LL << 2 << 6 << 0LL << text("+DEN");
        QTest::newRow("-DEN") << "sp" << 0LL << 4LL << 0 << 6 << 0LL << text("-DEN");
        QTest::newRow("zero") << "sp" << 0LL << 5LL << 0 << 6 << 0LL << text("0");
        QTest::newRow("negative raw") << "sp" << 0LL << 6LL << 5 << 6 << 0LL << QVariant(-2.5);
        QTest::newRow("string") << "s" << 0LL << 0LL << 0 << 6 << 0LL << text("line one\nline two");
        QTest::newRow("string raw") << "s5" << 0LL << 0LL << 5 << 6 << 0LL << text("hello");
        // A string has no planes, so a plane offset of 7 doesn't push the cell out of range as it
        // would for a numeric value.
        QTest::newRow("string ignores plane")
            << "s5" << 0LL << 0LL << 1 << 6 << 7LL << text("hello");
        QTest::newRow("string other format") << "s5" << 0LL << 0LL << 8 << 6 << 0LL << text("");
        QTest::newRow("string array") << "sa" << 1LL << 0LL << 0 << 6 << 0LL << text("<b>x</b>");
        // Numeric formats leave a string element's text as it is. Compact stands for them here; a
        // format number outside the known ones gives empty text, as the row for s5 with format 8
        // shows.
        QTest::newRow("string array 0,2") << "sa" << 0LL << 2LL << 3 << 6 << 0LL << text("bc");
        QTest::newRow("string array past end") << "sa" << 2LL << 0LL << 0 << 6 << 0LL << invalid;
        QTest::newRow("array plane 0") << "a3" << 2LL << 3LL << 0 << 6 << 0LL << text("12");
        QTest::newRow("array plane 1") << "a3" << 0LL << 0LL << 0 << 6 << 12LL << text("13");
        // The offset is added to the index inside the plane: 12 + 2 * 4 + 3 = 23, the last of 24
        // elements. An offset of 24 is past the end even for cell (0, 0).
        QTest::newRow("array plane 1 end") << "a3" << 2LL << 3LL << 0 << 6 << 12LL << text("24");
        QTest::newRow("array plane past end") << "a3" << 0LL << 0LL << 0 << 6 << 24LL << invalid;
        // 100 + 3 * 5 + 4 = 119 is the last index of the 120 elements.
        QTest::newRow("4-d last plane") << "a4" << 3LL << 4LL << 0 << 6 << 100LL << text("120");
        QTest::newRow("sparse no cells") << "spz" << 0LL << 0LL << 0 << 6 << 0LL << invalid;
        QTest::newRow("dataframe number") << "df" << 1LL << 0LL << 0 << 6 << 0LL << text("2");
        // A date column is stored as seconds since 1970, so 86400 is the second of January. A
        // column without a format of its own shows the plain date.
        QTest::newRow("date default format")
            << "df" << 0LL << 1LL << 0 << 6 << 0LL << text("1970-01-02");
        // The column's type outranks the requested format: decimal still gives a date. Only raw,
        // in the next row, reaches the stored seconds.
        QTest::newRow("date epoch") << "df" << 2LL << 1LL << 1 << 6 << 0LL << text("1970-01-01");
        QTest::newRow("date raw") << "df" << 0LL << 1LL << 5 << 6 << 0LL << QVariant(86400.0);
        // %L prints milliseconds, so the fraction of a second in the stored double must survive
        // the conversion. Cutting the value to whole seconds would give .000.
        QTest::newRow("date own format")
            << "dff" << 1LL << 1LL << 0 << 6 << 0LL << text("15/03/2020 00:00:00.250");
        // The cell holds the key 2, which has the label "two". Key 5 in the next row has no label,
        // and the key itself is shown.
        QTest::newRow("category label") << "df" << 0LL << 2LL << 0 << 6 << 0LL << text("two");
        QTest::newRow("category without label") << "df" << 1LL << 2LL << 0 << 6 << 0LL << text("5");
        QTest::newRow("string column") << "dfs" << 1LL << 0LL << 0 << 6 << 0LL << text("q");
    }

    void cells() {
        QFETCH(QString, name);
        QFETCH(qint64, row);
        QFETCH(qint64, column);
        QFETCH(int, format);
        QFETCH(int, precision);
        QFETCH(qint64, plane);
        QFETCH(QVariant, expected);
        auto v = view(name.toLatin1().constData());
        const QVariant got = v->cellValue(row, column, format, precision, plane);
        // Validity is compared first and on its own, since an invalid result has no value or type
        // worth comparing further.
        QCOMPARE(got.isValid(), expected.isValid());
        if (!expected.isValid()) return;
        // Comparing two QVariants may convert one to the type of the other, so the text "2" could
        // pass for the number 2.0. Checking the type keeps raw numbers and their printed form
        // apart.
        QCOMPARE(got.userType(), expected.userType());
        QCOMPARE(got, expected);
    }

    void missingTextIsReadOnEveryCall() {
        // One view is used for all three reads. A missing symbol remembered when the view was made
        // would fail the first comparison.
        auto v = view("sp");
        QVERIFY(fixture::run("msym NA;"));
        QCOMPARE(v->cellValue(0, 2, General, 6).toString(), QStringLiteral("NA"));
        // The symbol is engine state shared by the whole process. It goes back to "." because the
        // other tests expect missing values in that form.
        QVERIFY(fixture::run("msym .;"));
        QCOMPARE(v->cellValue(0, 2, General, 6).toString(), QStringLiteral("."));
    }

    void sparseNonzeros() {
        auto v = view("sp5");
        // The nonzeros are gathered into a set, so the test doesn't depend on the order in which
        // the engine stores them. None can get lost as a duplicate, because all expected triples
        // differ.
        std::set<std::tuple<double, double, double>> got;
        for (qint64 r = 0; r < v->rows; ++r)
            got.insert({v->cellValue(r, 0, Raw, 6).toDouble(),
                        v->cellValue(r, 1, Raw, 6).toDouble(),
                        v->cellValue(r, 2, Raw, 6).toDouble()});
        // Each triple is value, row, column, with positions counted from 1: {20, 2, 500} is the
        // value 20 in row 2, column 500, and 1000 is the last position.
        const std::set<std::tuple<double, double, double>> expected{
            {10, 1, 1}, {20, 2, 500}, {30, 3, 3}, {40, 999, 2}, {50, 1000, 1000}};
        QVERIFY(got == expected);

        auto c = view("spc");
        std::set<std::tuple<double, double, double, double>> complexGot;
        for (qint64 r = 0; r < c->rows; ++r)
            complexGot.insert(
                {c->cellValue(r, 0, Raw, 6).toDouble(), c->cellValue(r, 1, Raw, 6).toDouble(),
                 c->cellValue(r, 2, Raw, 6).toDouble(), c->cellValue(r, 3, Raw, 6).toDouble()});
        // Each entry is real part, imaginary part, row, column: {3, -1, 4, 3} is 3 - 1i in row 4,
        // column 3.
        const std::set<std::tuple<double, double, double, double>> complexExpected{{1, 2, 1, 2},
                                                                                   {3, -1, 4, 3}};
        QVERIFY(complexGot == complexExpected);
    }

    void headers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("section");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QString>("expected");
        // Even sections carry the number of the element, section / 2 + 1, and odd ones an "i".
        // Section 4 gives 4 / 2 + 1 = 3.
        const char* complexHeads[] = {"1", "i", "2", "i", "3", "i"};
        for (int s = 0; s < 6; ++s)
            QTest::addRow("complex %d", s)
                << "cx" << qint64(s) << Qt::Horizontal << complexHeads[s];
        // Rows aren't doubled for complex values, so a vertical header is simply section + 1. The
        // text isn't limited to the value's rows either: cx has two.
        QTest::newRow("vertical") << "cx" << 4LL << Qt::Vertical << "5";
        QTest::newRow("matrix") << "x" << 10LL << Qt::Horizontal << "11";
        QTest::newRow("sparse value") << "sp5" << 0LL << Qt::Horizontal << "Value";
        QTest::newRow("sparse row") << "sp5" << 1LL << Qt::Horizontal << "Row";
        QTest::newRow("sparse col") << "sp5" << 2LL << Qt::Horizontal << "Col";
        QTest::newRow("sparse 3") << "sp5" << 3LL << Qt::Horizontal << "Col";
        // Sections past the named sparse columns fall back to section + 1 instead of an empty
        // text. The "dataframe beyond" row expects the same, 7 giving "8".
        QTest::newRow("sparse beyond") << "sp5" << 5LL << Qt::Horizontal << "6";
        QTest::newRow("sparse real") << "spc" << 0LL << Qt::Horizontal << "Real";
        QTest::newRow("sparse imag") << "spc" << 1LL << Qt::Horizontal << "Imag";
        QTest::newRow("sparse complex col") << "spc" << 3LL << Qt::Horizontal << "Col";
        QTest::newRow("dataframe") << "df" << 1LL << Qt::Horizontal << "when";
        QTest::newRow("dataframe beyond") << "df" << 7LL << Qt::Horizontal << "8";
        QTest::newRow("dataframe rows") << "df" << 0LL << Qt::Vertical << "1";
    }

    void headers() {
        QFETCH(QString, name);
        QFETCH(qint64, section);
        QFETCH(Qt::Orientation, orientation);
        QTEST(view(name.toLatin1().constData())->headerText(section, orientation), "expected");
    }

    void metadata() {
        auto v = view("df");
        QVERIFY(v->metaInfo.isValid());
        QCOMPARE(v->metaInfo.columnCount(), 3LL);
        QCOMPARE(v->metaInfo.columnNames(), QStringList({"id", "when", "grp"}));
        QVERIFY(v->metaInfo.hasColumn("grp"));
        // Column names are matched with case.
        QVERIFY(!v->metaInfo.hasColumn("GRP"));
        QCOMPARE(v->metaInfo.column(1).type(), 3);
        QCOMPARE(v->metaInfo.column(2).type(), 2);
        QCOMPARE(v->metaInfo.column(2).labels(),
                 (QHash<int, QString>{{1, QStringLiteral("one")}, {2, QStringLiteral("two")}}));
        // A label asked for on a column that has none gives an empty text and not the key. Falling
        // back to the key is the work of cellValue.
        QCOMPARE(v->metaInfo.column(0).labelText(1), QString());
        // A column index outside the record gives an invalid column on either side of the range,
        // so callers can ask without checking the index first.
        QVERIFY(!v->metaInfo.column(3).isValid());
        QVERIFY(!v->metaInfo.column(-1).isValid());
        QCOMPARE(view("dff")->metaInfo.column(1).dateFormat(),
                 QStringLiteral("%d/%m/%Y %H:%M:%S.%L"));
        // A plain matrix has no record; a key the workspace does not hold
        // gives none either.
        QVERIFY(!view("x")->metaInfo.isValid());
        MetaInfo unknown;
        unknown.setKey(0x7FFFFFF0, nullptr);
        QVERIFY(!unknown.isValid());
        QCOMPARE(unknown.columnCount(), 0LL);
    }

    // bits is the expected pattern of element (0, 0) after the call. For a refused write it is the
    // pattern of the starting value 1, which shows that nothing was stored.
    void writes_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<quint64>("bits");
        // Patterns are compared instead of numbers because a missing value is a NaN, which is
        // unequal even to itself.
        const auto bitsOf = [](double d) { return quint64(fixture::bits(&d)); };
        const quint64 old = bitsOf(1);
        QTest::newRow("decimal") << QVariant("2.5") << 0LL << 0LL << 1 << true << bitsOf(2.5);
        QTest::newRow("scientific") << QVariant("-1e3") << 0LL << 0LL << 2 << true << bitsOf(-1000);
        QTest::newRow("decimal not a number") << QVariant("abc") << 0LL << 0LL << 1 << false << old;
        QTest::newRow("general number") << QVariant("7") << 0LL << 0LL << 0 << true << bitsOf(7);
        QTest::newRow("general not a number") << QVariant("xyz") << 0LL << 0LL << 0 << false << old;
        QTest::newRow("raw double") << QVariant(8.25) << 0LL << 0LL << 5 << true << bitsOf(8.25);
        QTest::newRow("missing text")
            << QVariant(".") << 0LL << 0LL << 1 << true << quint64(0x7FFFFFFF00000000ULL);
        QTest::newRow("missing text general")
            << QVariant(".") << 0LL << 0LL << 0 << true << quint64(0x7FFFFFFF00000000ULL);
        // Character text is packed into the eight bytes of the double with the first character
        // lowest: 'a' is 0x61 at the right end and 'h' is 0x68 at the left. The ninth and tenth
        // characters are dropped.
        QTest::newRow("character")
            << QVariant("abcdefghij") << 0LL << 0LL << 4 << true << quint64(0x6867666564636261ULL);
        // The bytes after a short text must be zero, with nothing left over from the old value.
        QTest::newRow("character short")
            << QVariant("ab") << 0LL << 0LL << 4 << true << quint64(0x6261ULL);
        QTest::newRow("unknown format") << QVariant("3") << 0LL << 0LL << 9 << false << old;
        QTest::newRow("outside the grid") << QVariant("3") << 2LL << 0LL << 1 << false << old;
        QTest::newRow("negative column") << QVariant("3") << 0LL << -1LL << 1 << false << old;
    }

    void writes() {
        QFETCH(QVariant, value);
        QFETCH(qint64, row);
        QFETCH(qint64, column);
        QFETCH(int, format);
        // The matrix is built anew for each row of test data, so a write by one row can't reach
        // the next.
        QVERIFY(fixture::run("w = { 1 2, 3 4 };"));
        auto v = view("w");
        QTEST(v->setCellValue(value, row, column, format), "stored");
        // Reads the engine's own memory and not the view, so a write that stayed inside the view
        // would fail.
        QTEST(quint64(fixture::bits(static_cast<const double*>(fixture::global("w")->data))),
              "bits");
        // The other elements are untouched.
        QCOMPARE(static_cast<const double*>(fixture::global("w")->data)[3], 4.0);
    }

    void writesReachTheRightElement() {
        QVERIFY(
            fixture::run("wc = complex({ 1 2 }, { 3 4 }); wa = areshape(seqa(1, 1, 8), 2|2|2);"));
        auto c = view("wc");
        // Column 3 is the imaginary part of element 1. With two elements it is stored at 2 + 1 =
        // 3; cd[1] is the real part of the same element and must keep its 2.
        QVERIFY(c->setCellValue("9", 0, 3, Decimal));
        const double* cd = static_cast<const double*>(fixture::global("wc")->data);
        QCOMPARE(cd[3], 9.0);
        QCOMPARE(cd[1], 2.0);
        auto a = view("wa");
        // Plane offset 4 plus row 1 of a two-column plane gives element 4 + 1 * 2 + 0 = 6. In the
        // array's data it follows the three dimension sizes, hence 3 + 6 below.
        QVERIFY(a->setCellValue("-1", 1, 0, Decimal, 4));
        QCOMPARE(static_cast<const double*>(fixture::global("wa")->data)[3 + 6], -1.0);
        // The array has eight elements, so offset 8 is the first one past the end and the write
        // must be refused.
        QVERIFY(!a->setCellValue("-1", 0, 0, Decimal, 8));
        // Character text reads back as written, cut to eight bytes.
        auto w = view("wc");
        QVERIFY(w->setCellValue("abcdefghij", 0, 0, Character));
        QCOMPARE(w->cellValue(0, 0, Character, 6).toString(), QStringLiteral("abcdefgh"));
    }

    // Only the engine's own numeric elements are ever written.
    void writesRefusedForOtherViews() {
        for (const char* name : {"s5", "sa", "sp5", "p1", "emp", "twice", "nosuch"}) {
            auto v = view(name);
            QVERIFY2(!v->setCellValue("1", 0, 0, Decimal), name);
            // The missing symbol is tried as well as a number, so neither kind of input may get
            // through on these values.
            QVERIFY2(!v->setCellValue(".", 0, 0, General), name);
        }
        auto s = view("sa");
        QCOMPARE(s->cellValue(0, 0, General, 6).toString(), QStringLiteral("a"));
        QCOMPARE(s->cellValue(0, 2, General, 6).toString(), QStringLiteral("bc"));
    }

    void emptyStringElement() {
        // Two entries: "a" and one of size 0.
        const int64_t block[] = {0, 2, 2, 0, 0x61};
        // The block has two pairs of offset and size, (0, 2) and (2, 0), followed by the
        // characters. The size counts the terminating zero, so "a" has size 2. 0x61 stored
        // little-endian gives the byte 'a' and then zeros.
        void* data = engine_malloc(sizeof block);
        std::memcpy(data, block, sizeof block);
        std::unique_ptr<SymbolView> v(SymbolUtil::rawSymbolView("e", data, 1, 2, 15));
        QCOMPARE(v->cellValue(0, 0, General, 6).toString(), QStringLiteral("a"));
        // An entry of size 0 has no text at all, not even a terminator, and the five text formats
        // report it as no cell. Raw gives a valid QVariant with an empty string instead.
        for (int format = 0; format <= 4; ++format)
            QVERIFY(!v->cellValue(0, 1, format, 6).isValid());
        QCOMPARE(v->cellValue(0, 1, Raw, 6), QVariant(QString()));
    }

    void argumentListEntry() {
        WorkspaceHandle_struct* ws = mainWorkspace();
        ProgramHandle_struct* program = ORVIK_CompileExpression(ws, "{ 1 2 3, 4 5 6 }", 0, 0);
        QVERIFY(program);
        ArgList_s* list = ORVIK_ExecuteExpression(program);
        QVERIFY(list && list->count == 1);
        // Clearing the flag keeps ORVIK_FreeArgList from releasing the matrix data, which the view
        // goes on reading after the list is gone.
        list->entries[0].owns = 0;
        // The view has to be made while the list still exists, since it is built from an entry
        // inside it. The checks after both frees need the view to hold a descriptor of its own,
        // which ownsDescriptor confirms.
        std::unique_ptr<SymbolView> v(makeSymbolView("m", &list->entries[0], ws));
        ORVIK_FreeArgList(list);
        ORVIK_FreeProgram(program);
        QCOMPARE(v->rows, 2LL);
        QCOMPARE(v->cols, 3LL);
        QVERIFY(v->ownsDescriptor);
        QCOMPARE(v->cellValue(1, 2, General, 6).toString(), QStringLiteral("6"));
    }

    void valueTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("scalar") << "sc"
                                << "3.14159";
        // The preview has to stay on one line, so a line break in the string is shown as a
        // backslash and an n.
        QTest::newRow("string with line break") << "s"
                                                << "\"line one\\nline two\"";
        // The text is cut after 1024 characters, and the note stands outside the closing quote, so
        // it can't be taken for part of the string.
        QTest::newRow("long string")
            << "long"
            << "\"" + QString(1024, QLatin1Char('A')) + "\" (continued...)";
        // cellValue reads this same value as a cell holding a missing value. Only the preview
        // calls it empty.
        QTest::newRow("empty") << "emp"
                               << "<empty>";
        QTest::newRow("structure") << "p1"
                                   << "";
        QTest::newRow("structure pointer") << "pp"
                                           << "";
        QTest::newRow("no value") << "nosuch"
                                  << "<uninitialized>";
        // For a matrix the text is that of the first element alone. A string array does likewise
        // and leaves out the quotes that a single string gets.
        QTest::newRow("matrix") << "x"
                                << "1";
        QTest::newRow("string array unquoted") << "sa"
                                               << "a";
        QTest::newRow("infinity") << "sp"
                                  << "+INF";
    }

    void valueTexts() {
        QFETCH(QString, name);
        QTEST(view(name.toLatin1().constData())->valueText(), "expected");
    }

    // A tip shows at most 20 rows and 20 cell columns. lines adds the header line, and
    // cellsPerLine the index column: 25x3 gives 20 + 1 lines of 3 + 1 cells.
    void toolTipSizes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("cellsPerLine");
        QTest::addColumn<bool>("ellipsis");
        QTest::addColumn<bool>("note");
        QTest::newRow("25x3") << "ones(25, 3)" << 21 << 4 << false << true;
        QTest::newRow("21x21") << "ones(21, 21)" << 21 << 21 << true << true;
        QTest::newRow("20x20") << "ones(20, 20)" << 21 << 21 << false << false;
        // 11 complex columns are 22 cell columns, so the limit of 20 cuts them and the ellipsis
        // appears. The note stays away, because it depends on rows being cut, and there are only
        // two.
        QTest::newRow("complex 2x11")
            << "complex(ones(2, 11), ones(2, 11))" << 3 << 21 << true << false;
        QTest::newRow("1x1") << "5" << 2 << 2 << false << false;
    }

    void toolTipSizes() {
        QFETCH(QString, code);
        QVERIFY(fixture::run(("tt = " + code + ";").toLatin1()));
        const QString html = view("tt")->toolTipHtml();
        QFETCH(int, lines);
        QFETCH(int, cellsPerLine);
        QCOMPARE(html.count("<tr>"), lines);
        // Searching for "<td" without the closing bracket also counts the index cells, which carry
        // a class attribute.
        QCOMPARE(html.count("<td"), lines * cellsPerLine);
        QFETCH(bool, ellipsis);
        // The ellipsis stands on the data lines and not on the header line, hence lines - 1.
        QCOMPARE(html.count("&nbsp;&nbsp;..."), ellipsis ? lines - 1 : 0);
        QTEST(html.contains("Open symbol to see remaining data"), "note");
        QVERIFY(html.startsWith("<pre>tt"));
        QVERIFY(html.endsWith("</pre>"));
    }

    void toolTipTexts() {
        QCOMPARE(view("p1")->toolTipHtml(), QStringLiteral("<pre>&lt;struct&gt;</pre>"));
        QCOMPARE(view("nosuch")->toolTipHtml(), QStringLiteral("<pre>&lt;uninitialized&gt;</pre>"));
        const QString matrix = view("x")->toolTipHtml();
        QVERIFY(matrix.startsWith(
            "<pre>x - 3x4 - [Matrix]\n\n<style>td { text-align: right; }</style>"));
        QVERIFY(matrix.contains(
            "<td class=\"top-idx\"><b></b></td><td class=\"top-idx\"><b>1</b></td>"));
        // The third row starts at index 2 * 4 + 0 = 8, which holds 9. The index cell counts from
        // 1.
        QVERIFY(matrix.contains("<td class=\"left-idx\"><b>3</b></td><td>9</td>"));
        QVERIFY(view("sc")->toolTipHtml().startsWith("<pre>sc - [Scalar]\n\n"));
        QVERIFY(view("cx")->toolTipHtml().contains("<b>i</b>"));
        QVERIFY(view("sp")->toolTipHtml().contains("<td>+INF</td><td>-INF</td><td>.</td>"));

        // A string array's texts show as their characters, never as markup.
        const QString strings = view("sa")->toolTipHtml();
        QVERIFY(!strings.contains("<style>td { text-align: right; }</style>"));
        QVERIFY(!strings.contains("<b>x</b>"));
        QTextDocument document;
        // Rendering the HTML and reading back the plain text shows what a user would see. The
        // element's tags must come out as characters, inside the quotes that the tip puts around
        // strings.
        document.setHtml(strings);
        QVERIFY(document.toPlainText().contains("\"<b>x</b>\""));
        QVERIFY(document.toPlainText().contains("\"bc\""));
    }
};

ORVIK_QT_TEST(SymbolViewTest)
#include "symbolview_test.moc"
