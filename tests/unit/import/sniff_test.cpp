// The import sniffers through the interface the IDE calls: the date-pattern
// table and the column vote of date formats, the cell types, the
// column-information records, column-type sniffing of rows and the CSV
// dialect sniffer on samples and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "import_sniff.h"

namespace {

// One text per table pattern, each matching that pattern alone (checked
// against Python's re.fullmatch with IGNORECASE over the same table).
TEST(DatePatterns, EveryPatternHasItsText) {
    // The rows stand in the order of the table, because the loop below compares both by index. Day
    // 31 or a month name keeps the day-first and month-first patterns apart: in "31-01-2020" the
    // 31 cannot be a month.
    const char* cases[][2] = {
        {"20200131", "%Y%m%d"},
        {"202001", "%Y%m"},
        {"31-01-2020", "%d-%m-%Y"},
        {"01-31-2020", "%m-%d-%Y"},
        {"2020-01-31", "%Y-%m-%d"},
        {"2020-01", "%Y-%m"},
        {"01/31/2020", "%m/%d/%Y"},
        {"31/01/2020", "%d/%m/%Y"},
        {"01/31/20", "%m/%d/%y"},
        {"31/01/20", "%d/%m/%y"},
        {"2020/01/31", "%Y/%m/%d"},
        {"31 March 2020", "%d %B %Y"},
        {"2020Q3", "%YQ%q"},
        {"20200131 123456789", "%Y%m%d %H%M%S%L"},
        {"202001311230", "%Y%m%d%H%M"},
        {"20200131 1230", "%Y%m%d %H%M"},
        {"31-01-2020 12:30", "%d-%m-%Y %H:%M"},
        {"2020-01-31 12:30", "%Y-%m-%d %H:%M"},
        {"01/31/2020 12:30", "%m/%d/%Y %H:%M"},
        {"2020/01/31 12:30", "%Y/%m/%d %H:%M"},
        {"5 March 2020 12:30", "%d %B %Y %H:%M"},
        {"20200131123045", "%Y%m%d%H%M%S"},
        {"20200131 123045", "%Y%m%d %H%M%S"},
        {"12:30:45", "%H:%M:%S"},
        {"31-01-2020 12:30:45", "%d-%m-%Y %H:%M:%S"},
        {"2020-01-31 12:30:45", "%Y-%m-%d %H:%M:%S"},
        {"2020-01-31 12:30:45+01:00", "%Y-%m-%d %H:%M:%S%z"},
        {"2020-01-31 12:30:45.250", "%Y-%m-%d %H:%M:%S.%L"},
        {"01/31/2020 01:30:45 PM", "%m/%d/%Y %I:%M:%S %p"},
        {"01/31/2020 12:30:45", "%m/%d/%Y %H:%M:%S"},
        {"2020/01/31 12:30:45", "%Y/%m/%d %H:%M:%S"},
        {"01/31/2020 12:30:45.250", "%m/%d/%Y %H:%M:%S.%L"},
        {"31 March 2020 12:30:45", "%d %B %Y %H:%M:%S"},
        {"2020-01-31T12:30", "%FT%H:%M"},
        {"2020-01-31T12:30T+01:00", "%FT%H:%MT%z"},
        {"2020-01-31T12:30:45", "%FT%H:%M:%S"},
        {"2020-01-31T12:30:45T+0100", "%FT%H:%M:%ST%z"},
        {"2020-01-31T12:30:45+01:00", "%FT%H:%M:%S%z"},
        {"2020-01-31T12:30:45.250", "%FT%H:%M:%S.%L"},
        {"2020-01-31T12:30:45.250-05:00", "%FT%H:%M:%S.%L%z"},
        {"2020-01-31T12:30:45.250T+01", "%FT%H:%M:%S.%LT%z"},
        {"2020-01-31T12:30:45.250Z", "%FT%H:%M:%S.%LZ"},
    };
    const auto table = date_format_patterns();
    // ASSERT, because a longer table would make the loop read past the end of the cases.
    ASSERT_EQ(table.size(), 42u);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].second, cases[i][1]) << i;
        // The text must also come back with its own pattern from the full search, not just stand
        // beside it in the table.
        EXPECT_EQ(cell_date_format(cases[i][0]), cases[i][1]) << cases[i][0];
    }
}

TEST(DatePatterns, CaseAndRefusals) {
    // Days and months may have one digit in "2020-1-5", and letter case does not matter in month
    // names, the quarter, the T or the day half.
    const char* accepted[][2] = {
        {"2020-1-5", "%Y-%m-%d"},         {"31 MARCH 2020", "%d %B %Y"},
        {"31 march 2020", "%d %B %Y"},    {"2020q3", "%YQ%q"},
        {"2020-01-31t12:30", "%FT%H:%M"}, {"01/31/2020 01:30:45 pm", "%m/%d/%Y %I:%M:%S %p"},
    };
    for (const auto& c : accepted) EXPECT_EQ(cell_date_format(c[0]), c[1]) << c[0];
    // A text without a format gives an empty string. A year with only a month needs two digits for
    // it, the years 1799 and 2300 lie outside the range, a trailing blank is not skipped, and a 13
    // beside a 31 fits neither order.
    for (const char* t : {"2020-1", "31 Mar. 2020", "1799-12-31", "2300-01-01", "2020-01-31 ",
                          "2020-13-01", "31/13/2020", "1799-01-01", "", "abc"})
        EXPECT_EQ(cell_date_format(t), "") << t;
}

TEST(DatePatterns, ColumnVoteAndThreshold) {
    // Puts the dates first and the other texts after them; only their numbers matter to the cases
    // below.
    auto column = [](int dates, int others) {
        std::vector<std::string> v(size_t(dates), "2020-01-31");
        v.insert(v.end(), size_t(others), "x");
        return v;
    };
    // The number of matches must reach n times the share, cut to a whole number: 7 * 0.15 = 1.05
    // gives 1 and 20 * 0.15 gives 3, so 2 dates of 20 are too few and 3 are enough. A threshold of
    // 0 still needs one match, as the second case shows.
    struct {
        int dates, others;
        double share;
        const char* format;
    } cases[] = {
        {1, 5, 0.15, "%Y-%m-%d"},                       // n = 6: threshold 0
        {0, 6, 0.15, ""},                               // nothing matched at all
        {1, 6, 0.15, "%Y-%m-%d"},                       // n = 7: threshold 1
        {2, 18, 0.15, ""},                              // n = 20: threshold 3
        {3, 17, 0.15, "%Y-%m-%d"},  {14, 86, 0.15, ""}, // n = 100: threshold 15
        {15, 85, 0.15, "%Y-%m-%d"}, {1, 99, 0.0, "%Y-%m-%d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guess_date_formats(column(c.dates, c.others), c.share), c.format)
            << c.dates << "/" << c.others;
    // An empty column has no format and must not fail.
    EXPECT_EQ(guess_date_formats({}, 0.15), "");
    // Empty texts count towards n: 1 date among 6 empty texts reaches the
    // threshold 1 of n = 7.
    EXPECT_EQ(guess_date_formats({"2020-01-31", "", "", "", "", "", ""}, 0.15), "%Y-%m-%d");
    // Every value reads day-first and month-first; one day above 12 decides.
    const std::vector<std::string> both = {"01/02/2020", "03/04/2020", "05/06/2020"};
    const std::string tied = guess_date_formats(both, 0.15);
    // With equal votes either order is accepted, so the test does not depend on how a tie is
    // broken.
    EXPECT_TRUE(tied == "%m/%d/%Y" || tied == "%d/%m/%Y") << tied;
    std::vector<std::string> decided = both;
    // 25 cannot be a month: day-first now has four matches and month-first three.
    decided.push_back("25/12/2020");
    EXPECT_EQ(guess_date_formats(decided, 0.15), "%d/%m/%Y");
}

TEST(DatePatterns, ValueEntry) {
    char text[16] = "2020-01-31";
    ValueDescriptor s{};
    // The length 11 is that of the ten characters and the zero that ends them.
    value_set_string(&s, text, 11);
    char* format = nullptr;
    // The result counts the characters of the format and its ending zero: 8 + 1 for this one, 0 +
    // 1 for the empty format below. The text is allocated for the caller, who frees it.
    EXPECT_EQ(guess_value_date_format(&s, &format), 9);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format, "%Y-%m-%d");
    std::free(format);

    ValueDescriptor sa{};
    const char* words[] = {"a", "b"};
    ASSERT_EQ(value_set_string_array(&sa, 2, 1, words), 0);
    format = nullptr;
    // A column without dates is not an error: the caller gets an empty text, which must be freed
    // as well.
    EXPECT_EQ(guess_value_date_format(&sa, &format), 1);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format, "");
    std::free(format);
    std::free(sa.data);

    ValueDescriptor m{};
    value_set_scalar(&m, 1.0);
    // An address that cannot be a result, so a write to the pointer would show. With a refused
    // value the caller has nothing to free.
    format = reinterpret_cast<char*>(&m); // must stay untouched
    EXPECT_EQ(guess_value_date_format(&m, &format), -1);
    EXPECT_EQ(format, reinterpret_cast<char*>(&m));
    // A null descriptor is refused in the same way as a number.
    EXPECT_EQ(guess_value_date_format(nullptr, &format), -1);
}

TEST(CellTypes, CreateAndMatch) {
    // Code 2 makes a cell type with the same type and weight as code 0. The weight is what one
    // matching cell counts in the column vote, so a number counts four times as much as a text.
    struct {
        int code, type, weight;
    } made[] = {{0, 0, 1}, {1, 1, 4}, {2, 0, 1}, {3, 3, 3}};
    for (const auto& c : made) {
        // create() hands over an object that the caller owns.
        std::unique_ptr<AbstractCellType> t(AbstractCellType::create(c.code));
        ASSERT_NE(t, nullptr) << c.code;
        EXPECT_EQ(t->type(), c.type);
        EXPECT_EQ(t->weight(), c.weight);
    }
    // Codes outside 0 to 3 give a null pointer, so callers have to check for it.
    EXPECT_EQ(AbstractCellType::create(4), nullptr);
    EXPECT_EQ(AbstractCellType::create(-1), nullptr);

    const NumericCellType number;
    // A leading blank, hexadecimal digits, infinity and an empty text pass as numbers. Below, a
    // trailing blank, left-over letters and a decimal comma do not.
    for (const char* t : {"42", "-3.5", "1e10", " 7", "inf", "NaN", "0x1A", "1e-3", ""})
        EXPECT_TRUE(number.accepts(t)) << t;
    for (const char* t : {"7 ", "12abc", "abc", "1,5", "--1"}) EXPECT_FALSE(number.accepts(t)) << t;
    const StringCellType text;
    // Text accepts numbers too; the weights decide between the two types.
    for (const char* t : {"", "abc", "42"}) EXPECT_TRUE(text.accepts(t)) << t;
    const DateCellType date;
    EXPECT_TRUE(date.accepts("2020-01-31"));
    EXPECT_TRUE(date.accepts("31 march 2020"));
    EXPECT_FALSE(date.accepts("2020-13-01"));
}

TEST(ColumnInfo, TypesAndQueries) {
    HeaderColumnInfo info;
    EXPECT_TRUE(info.isEmpty());
    // Column 2 is set before column 0 and column 1 not at all, which leaves a gap.
    info.setColumnType(2, 3);
    info.setColumnType(0, 1);
    // The count is the number of columns that have a type, not the highest index plus one.
    // columnTypes() lists the indices below that count, here 0 and 1, with -1 for the gap; column
    // 2 falls outside the list but keeps its type.
    EXPECT_EQ(info.columnCount(), 2);
    EXPECT_EQ(info.columnTypes(), (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(info.columnType(1), -1);
    info.setColumnTypes({5, 1, 4}, 0);
    // The indices come back in ascending order, whatever the order in which they were set.
    EXPECT_EQ(info.columnsOfType(0), (std::vector<int32_t>{1, 4, 5}));
    info.setColumnType(4, 2);
    // Text covers the string type 0 and the category type 2.
    EXPECT_TRUE(info.isTextColumn(4));
    EXPECT_TRUE(info.isTextColumn(5));
    EXPECT_FALSE(info.isTextColumn(0));
    // Column 3 has no type, so it is neither a text column here nor in the non-numeric list below.
    // The date column 2 is in that list.
    EXPECT_FALSE(info.isTextColumn(3));
    EXPECT_EQ(info.nonNumericColumns(), (std::vector<int32_t>{1, 2, 4, 5}));
    EXPECT_TRUE(info.hasColumnType(3));
    // Asking for -1 does not find the columns without a type.
    EXPECT_FALSE(info.hasAnyColumnType({7, -1}));
    info.replaceColumnTypes({0, 2}, 1);
    // Columns 1, 4 and 5 held type 0 or 2 and now join column 0, which had type 1 already.
    EXPECT_EQ(info.columnsOfType(1), (std::vector<int32_t>{0, 1, 4, 5}));
    info.replaceColumnType(3, 0);
    // Column 2 was the only one with type 3.
    EXPECT_EQ(info.columnType(2), 0);

    HeaderColumnInfo other;
    // Gives columns 0 to 2 the same type in one step; with a count of 0, as further down, it
    // empties the record.
    other.resetColumnTypes(3, 1);
    EXPECT_EQ(other.columnTypes(), (std::vector<int32_t>{1, 1, 1}));
    info.swap(other);
    EXPECT_EQ(info.columnCount(), 3);
    // Columns 0, 1, 2, 4 and 5 had a type; the gap at 3 is not counted after the swap either.
    EXPECT_EQ(other.columnCount(), 5);
    other.resetColumnTypes(0, 1);
    EXPECT_TRUE(other.isEmpty());
}

TEST(ColumnInfo, ImportFieldsSurviveClear) {
    ImportHeaderColumnInfo info(2);
    EXPECT_EQ(info.importKind(), 2);
    EXPECT_FALSE(info.hasHeader());
    // -1 stands for no header row, and for a last row that has not been set.
    EXPECT_EQ(info.headerRow(), -1);
    EXPECT_EQ(info.firstDataRow(), 0);
    EXPECT_EQ(info.lastRow(), -1);
    info.setHasHeader(true);
    info.setHeaderRow(1);
    info.setFirstDataRow(2);
    info.setLastRow(9);
    info.setColumnType(0, 3);
    info.setDateFormat(0, "%Y");
    EXPECT_EQ(info.dateFormat(0), "%Y");
    // A column without a date format gives an empty text instead of failing.
    EXPECT_EQ(info.dateFormat(1), "");
    // clear() drops what belongs to the columns, their types and date formats. The description of
    // the import, with its rows and its kind, stays, so it need not be set again.
    info.clear();
    EXPECT_TRUE(info.isEmpty());
    EXPECT_EQ(info.dateFormat(0), "");
    EXPECT_TRUE(info.hasHeader());
    EXPECT_EQ(info.headerRow(), 1);
    EXPECT_EQ(info.firstDataRow(), 2);
    EXPECT_EQ(info.lastRow(), 9);
    EXPECT_EQ(info.importKind(), 2);
}

TEST(ColumnSniff, Votes) {
    // The text that marks a missing value in these samples.
    const std::string dot = ".";
    struct {
        SniffRows rows;
        // Text matches every cell with weight 1, the number in the first row included: four cells
        // make 4 against the single number's 4, and the tie goes to the number. A fifth cell tips
        // the vote. A column of nothing but dots is a number column, one of empty cells a string
        // column.
        std::vector<int32_t> types;
    } cases[] = {
        {{{"1"}, {"a"}, {"b"}, {"c"}}, {1}},        // 4 against 4: number
        {{{"1"}, {"a"}, {"b"}, {"c"}, {"d"}}, {0}}, // 4 against 5: string
        {{{"1"}, {"."}, {"2"}}, {1}},
        {{{"."}, {"."}}, {1}},
        {{{""}, {""}}, {0}},
        {{{"1", "x"}, {"2"}}, {1, 0}}, // the vote covers the longest row
    };
    for (const auto& c : cases) EXPECT_EQ(vote_column_types(c.rows, dot), c.types);
}

TEST(ColumnSniff, HeaderSearch) {
    const std::string dot = ".";
    struct {
        SniffRows rows;
        bool has_header;
        int header_row, first_data_row;
        // Text above numbers is a header. For text above text the lengths differ in the cases:
        // "name" has four characters like "anna" and "bert", and no header is found, but it is one
        // above "bob" and "alice" with three and five. "Report" fills one cell of three, so that
        // row is passed over and the header is row 1. A single row or an empty table has no
        // header.
        std::vector<int32_t> types;
    } cases[] = {
        {{{"a", "b"}, {"1", "2"}, {"3", "4"}}, true, 0, 1, {1, 1}},
        {{{"1", "2"}, {"3", "4"}, {"5", "6"}}, false, -1, 0, {1, 1}},
        {{{"name"}, {"bob"}, {"alice"}}, true, 0, 1, {0}},
        {{{"name"}, {"anna"}, {"bert"}}, false, -1, 0, {0}},
        {{{"Report", "", ""}, {"x", "y", "z"}, {"1", "2", "3"}, {"4", "5", "6"}},
         true,
         1,
         2,
         {1, 1, 1}},
        {{{"2020"}}, false, -1, 0, {1}},
        {{}, false, -1, 0, {}},
    };
    for (const auto& c : cases) {
        const ImportHeaderColumnInfo info = guess_column_types(c.rows, dot, 1.0);
        EXPECT_EQ(info.hasHeader(), c.has_header);
        EXPECT_EQ(info.headerRow(), c.header_row);
        // Without a header the data start at row 0, otherwise in the row after the header; rows
        // above the header are not data.
        EXPECT_EQ(info.firstDataRow(), c.first_data_row);
        EXPECT_EQ(info.columnTypes(), c.types);
        // The kind is -1 for a sniffed table, which tells it from the 0 of a refused value in the
        // ValueEntry test below.
        EXPECT_EQ(info.importKind(), -1);
    }
}

TEST(ColumnSniff, WidthOfLongTables) {
    // 60 rows: 40 of three filled cells, 20 of two; the title row has one
    // cell and is passed over, so the header is row 1.
    SniffRows rows = {{"Title", "", ""}, {"a", "b", "c"}};
    for (int i = 0; i < 40; ++i) rows.push_back({"1", "2", "3"});
    // Together with the title and the row of letters this makes 2 + 40 + 18 = 60 rows. The shorter
    // rows still have a third cell, but an empty one.
    for (int i = 0; i < 18; ++i) rows.push_back({"1", "2", ""});
    const ImportHeaderColumnInfo info = guess_column_types(rows, ".", 0.0);
    EXPECT_TRUE(info.hasHeader());
    EXPECT_EQ(info.headerRow(), 1);
    EXPECT_EQ(info.firstDataRow(), 2);
}

TEST(ColumnSniff, DatesAndCategories) {
    const std::string dot = ".";
    // Three columns for three outcomes: a few dates among empty cells, labels that repeat, and
    // dates written as plain digits, which could also be read as numbers.
    SniffRows rows = {{"Day", "kind", "n"}};
    const char* labels[] = {"red", "green", "blue"};
    for (int i = 0; i < 100; ++i)
        rows.push_back({i < 4 ? "2020-01-0" + std::to_string(i + 1) : "", labels[i % 3],
                        std::to_string(20200101 + i % 28)});
    const ImportHeaderColumnInfo info = sniff_column_types(rows, dot, 1.0);
    EXPECT_TRUE(info.hasHeader());
    // 4 dates among 101 values stay below the threshold 15: the first column
    // remains a string column, and its 6 distinct texts (the empty one
    // included) of 101 are a category.
    EXPECT_EQ(info.columnTypes(), (std::vector<int32_t>{2, 2, 3}));
    // 20200101 to 20200128 are valid numbers, but the date format wins and the column becomes type
    // 3.
    EXPECT_EQ(info.dateFormat(2), "%Y%m%d");

    // The heading counts as a value: n is 5, the threshold 5 * 0.15 is cut to 0, and the four
    // dates are enough.
    const SniffRows few = {{"Day"}, {"2020-01-01"}, {"2020-01-02"}, {"2020-01-03"}, {"2020-01-04"}};
    const ImportHeaderColumnInfo dates = sniff_column_types(few, dot, 1.0);
    EXPECT_EQ(dates.columnTypes(), (std::vector<int32_t>{3}));
    EXPECT_EQ(dates.dateFormat(0), "%Y-%m-%d");

    // Makes n labels that repeat after the given number of distinct ones: 100 and 3 give L0, L1,
    // L2, L0 and so on.
    auto labelled = [](int n, int distinct) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("L" + std::to_string(i % distinct));
        return v;
    };
    // Three distinct texts among 100 make a category, the same three among 10 do not, and neither
    // do 60 among 1000.
    EXPECT_TRUE(is_category_column(labelled(100, 3), dot));
    EXPECT_FALSE(is_category_column(labelled(10, 3), dot));
    EXPECT_FALSE(is_category_column(labelled(1000, 60), dot));
    // Missing values alone do not make a category, nor does an empty column.
    EXPECT_FALSE(is_category_column({".", "."}, dot));
    EXPECT_FALSE(is_category_column({}, dot));
}

TEST(ColumnSniff, RaggedRowsThrow) {
    // The second row has no cell for column 1. The vote alone accepts such rows, as the last case
    // of Votes shows, but the full sniffing throws, so callers have to fill up short rows first.
    EXPECT_THROW(sniff_column_types({{"a", "b"}, {"1"}, {"2", "3"}}, ".", 1.0), std::out_of_range);
}

TEST(ColumnSniff, ValueEntry) {
    ColumnSniffResult r;
    ValueDescriptor m{};
    value_set_scalar(&m, 1.0);
    // A number is not a table: the result has no columns, null types and kind 0. A null descriptor
    // ends the same way.
    sniff_value_columns(&r, &m, ".", 1.0);
    EXPECT_EQ(r.columnCount, 0);
    EXPECT_EQ(r.columnTypes, nullptr);
    EXPECT_EQ(r.firstDataRow, 0);
    EXPECT_EQ(r.importKind, 0);
    sniff_value_columns(&r, nullptr, ".", 1.0);
    EXPECT_EQ(r.importKind, 0);

    // The cells are given row by row: the first pair is the header, and the dates form column 0.
    const char* cells[] = {"when", "x", "2020-01-31", "1", "2020-02-29", "2"};
    ValueDescriptor sa{};
    ASSERT_EQ(value_set_string_array(&sa, 3, 2, cells), 0);
    sniff_value_columns(&r, &sa, ".", 1.0);
    // Kind -1 shows that the table was really sniffed.
    EXPECT_EQ(r.importKind, -1);
    EXPECT_EQ(r.hasHeader, 1);
    EXPECT_EQ(r.headerRow, 0);
    EXPECT_EQ(r.firstDataRow, 1);
    EXPECT_EQ(r.lastRow, -1);
    ASSERT_EQ(r.columnCount, 2);
    EXPECT_EQ(r.columnTypes[0], 3);
    EXPECT_EQ(r.columnTypes[1], 1);
    ASSERT_NE(r.dateFormats, nullptr);
    ASSERT_EQ(r.dateFormats->size(), 1u);
    // The date formats count columns from 1, while columnTypes is indexed from 0: this entry
    // belongs to columnTypes[0].
    EXPECT_EQ((*r.dateFormats)[0].first, 1);
    EXPECT_EQ((*r.dateFormats)[0].second, "%Y-%m-%d");
    // The result owns its arrays and has its own function to release them; the cells of the input
    // are released separately.
    free_column_sniff_result(r);
    std::free(sa.data);
}

TEST(CsvSniffer, EscapeRegexChar) {
    // Characters with a meaning in a pattern get a backslash, and the zero byte becomes a
    // backslash and the digit 0, so it cannot end the pattern early. A comma stays as it is.
    EXPECT_EQ(escapeRegexChar('|'), "\\|");
    EXPECT_EQ(escapeRegexChar('/'), "\\/");
    EXPECT_EQ(escapeRegexChar('\\'), "\\\\");
    EXPECT_EQ(escapeRegexChar('\0'), "\\0");
    EXPECT_EQ(escapeRegexChar(','), ",");
}

// A delimiter of 0 means that none was found. The initial space is 1 or 0 when it was decided and
// -1 when it was not.
struct Expected {
    char delimiter, quote;
    int double_quote, initial_space;
};

// The last argument is printed with a failure, to tell which sample of a loop it came from.
void expect_dialect(const CSVDialect& d, const Expected& e, const std::string& what) {
    EXPECT_EQ(d.delimiter, e.delimiter) << what;
    EXPECT_EQ(d.quoteChar, e.quote) << what;
    EXPECT_EQ(d.doubleQuote, e.double_quote) << what;
    EXPECT_EQ(d.skipInitialSpace, e.initial_space) << what;
}

TEST(CsvSniffer, QuotePatterns) {
    const CSVSniffer s;
    // One quoted field without neighbours decides the initial space but gives no delimiter. A
    // doubled quote inside a field sets the third value, and single quotes are recognised as the
    // quote character.
    struct {
        const char* sample;
        Expected e;
    } cases[] = {
        {"", {0, '"', 0, -1}},
        {"abc\ndef\n", {0, '"', 0, -1}},                  // nothing quoted: defaults
        {"\"a\",\"b\"\n\"c\",\"d\"\n", {',', '"', 0, 0}}, // pattern 2, twice
        {"a, \"b\", c\n", {',', '"', 0, 1}},              // pattern 1 with the space
        {"\"only one field\"\n", {0, '"', 0, 0}},         // pattern 4 alone
        {"x;'a';y\n", {';', '\'', 0, 0}},
        {"a,\"say \"\"hi\"\"\",b\n", {',', '"', 1, 0}}, // doubled quotes
        {"a|\"b\"|c\n1|\"2\"|3\n", {'|', '"', 0, 0}},
        {"a;\"b\";c\nd,\"e\",f\n", {',', '"', 0, 0}}, // tie: ',' (44) before ';' (59)
    };
    for (const auto& c : cases) expect_dialect(s.sniff(c.sample, {}), c.e, c.sample);
}

TEST(CsvSniffer, Frequencies) {
    const CSVSniffer s;
    // The delimiter is the character that occurs equally often in the lines: one comma pair a line
    // in the second sample. A blank after each semicolon is reported as initial space and not as a
    // delimiter.
    struct {
        const char* sample;
        char delimiter;
        int initial_space;
    } cases[] = {
        {"", 0, 0},
        {"a,b,c\n1,2,3\n", ',', 0},
        {"a; b; c\n1; 2; 3\n", ';', 1},
        {"a|b\n1|2\n3|4\n", '|', 0},
        {"abc\ndef\n", 0, 0},
    };
    for (const auto& c : cases) {
        const CSVDialect d = s.guessDelimiter(c.sample, {});
        EXPECT_EQ(d.delimiter, c.delimiter) << c.sample;
        EXPECT_EQ(d.skipInitialSpace, c.initial_space) << c.sample;
        // Counting characters says nothing about quotes, so the quote character stays at its
        // default.
        EXPECT_EQ(d.quoteChar, '"');
    }
    // With the preferred list the pipe is no candidate.
    EXPECT_EQ(s.guessDelimiter("a|b\n1|2\n", {',', '\t', ';', ' ', ':'}).delimiter, 0);
}

// Returns the path so that the call can stand as the argument of the sniffer. The temporary stream
// closes at the end of its statement, so the file is complete by then. Binary mode keeps the
// carriage returns of the samples.
std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(CsvSniffer, Files) {
    const CSVSniffer s;
    struct {
        const char* name;
        std::string text;
        Expected e;
        // The number of blank lines before the first line with content. Lines of only spaces or
        // tabs count as blank, but a file with nothing else reports 0 skipped lines, together with
        // the default dialect.
        double skipped;
    } cases[] = {
        {"blank3.csv", "\n  \n\t\na,b\n1,2\n", {',', '"', 0, 0}, 3},
        // Lines ended by lone carriage returns (no line feed in the file),
        // and by carriage returns and line feeds.
        {"blank3_cr.csv", "\r  \r\t\ra;b\r1;2\r", {';', '"', 0, 0}, 3},
        {"blank2_crlf.csv", "\r\n \r\na;b\r\n1;2\r\n", {';', '"', 0, 0}, 2},
        {"allblank.csv", "\n \n\n", {0, '"', 0, -1}, 0},
        // The frequencies find the semicolon, the quotes the comma.
        {"semi.csv", "a;b,\"x\",c\nd;e\nf;g\n", {';', '"', 0, 0}, 0},
        // The frequencies find nothing preferred, the quotes the pipe.
        {"pipe.csv", "a|'b'|c\nd|'e'|f\n", {'|', '"', 0, 0}, 0},
        {"doubled.csv", "x,\"a \"\"b\"\" c\",y\nz,\"d\",w\n", {',', '"', 1, 0}, 0},
    };
    for (const auto& c : cases) {
        const CSVDialect d = s.sniffFile(write_file(c.name, c.text), 200);
        // For pipe.csv the quotes supply only the delimiter: the quote character expected is the
        // default one, although the sample uses single quotes.
        expect_dialect(d, c.e, c.name);
        EXPECT_EQ(d.skippedLines, c.skipped) << c.name;
    }
    // A file that cannot be opened gives the defaults, as an empty sample does, and so does a
    // limit of 0 lines below. Neither case is reported separately.
    CSVDialect d = s.sniffFile("/nonexistent/dir/x.csv", 200);
    expect_dialect(d, {0, '"', 0, -1}, "missing");
    EXPECT_EQ(d.skippedLines, 0);
    d = s.sniffFile(write_file("zero.csv", "a,b\n1,2\n"), 0);
    expect_dialect(d, {0, '"', 0, -1}, "zero lines");
}

TEST(CsvSniffer, LongLineGivesADialect) {
    std::string text = "a,\"";
    // More than a million characters in one quoted field, so line, quotes and field are far longer
    // than in ordinary tables.
    text.append(1 << 20, 'x');
    text += "\",b\n";
    CSVDialect d;
    sniff_csv_text(&d, text.c_str());
    // The line is too long for the quote patterns; the delimiter comes from
    // the line's character counts, as for a sample without quotes.
    EXPECT_EQ(d.delimiter, ',');
    EXPECT_EQ(d.skipInitialSpace, 0);
    // The same text read from a file must also end with a comma, so both entries have to cope with
    // the long line.
    sniff_csv_file(&d, write_file("long.csv", text).c_str(), 200);
    EXPECT_EQ(d.delimiter, ',');
}

} // namespace
