// The statistics-file layer's contracts over the fixtures of
// tests/lang/statfiles: text lists in the StringArrayData layout, data
// blocks in row order, the row range (first and last row from 1, a last row
// of 0 to the end) and column selection (from 0, in the order given), the
// column types, value labels and labelled columns of a context, dates as
// POSIX seconds, the missing-value text callback, and failures that clear
// every out value and bring messages.
#include <fcntl.h>
#include <readstat.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rs_orvik.h"
#include "rs_reader.h"

namespace {

const std::string kDir = std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/statfiles/";

std::string fixture(const char* name) {
    return kDir + name;
}

// The texts of a StringArrayData block of n entries, checking that each
// entry's text ends at its size and that the texts lie one after another.
std::vector<std::string> texts_of(const void* block, int32_t n) {
    std::vector<std::string> out;
    const auto* p = static_cast<const char*>(block);
    uint64_t next = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint64_t offset, size;
        std::memcpy(&offset, p + 16 * i, 8);
        std::memcpy(&size, p + 16 * i + 8, 8);
        EXPECT_EQ(offset, next);
        const char* text = p + 16 * n + offset;
        EXPECT_EQ(std::strlen(text) + 1, size);
        out.emplace_back(text);
        next = offset + size;
    }
    return out;
}

bool is_missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return bits == 0x7FFFFFFF00000000ull;
}

TEST(RsOrvik, HeadersAreAStringArrayDataList) {
    void* messages = reinterpret_cast<void*>(1);
    int32_t message_count = 7, count = 0;
    void* names = nullptr;
    ASSERT_EQ(rs_orvik_headers(fixture("people.sav").c_str(), "", &messages, &message_count, &names,
                               &count),
              0);
    EXPECT_EQ(messages, nullptr);
    EXPECT_EQ(message_count, 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(texts_of(names, count),
              (std::vector<std::string>{"id", "name", "score", "group", "born"}));
    std::free(names);
}

TEST(RsOrvik, RowRangeAndColumnSelection) {
    struct Case {
        double first, last;
        std::vector<double> columns;
        int32_t rows, cols;
        std::vector<double> data; // row order; NaN for the missing value
    };
    const double m = std::nan("");
    const std::vector<Case> cases = {
        // Rows 2 and 3, born then id: dates as POSIX seconds.
        {2, 3, {4, 0}, 2, 2, {0, 2, 946598400, 3}},
        {1, 0, {2}, 4, 1, {1.5, m, -2.25, 1000000}},
        // A last row past the end stops there; a first row below 1 is 1.
        {3, 99, {0}, 2, 1, {3, 4}},
        {0, 1, {0, 3}, 1, 2, {1, 1}},
        // A column listed twice is read twice; the text column is missing.
        {4, 4, {3, 1, 3}, 1, 3, {3, m, 3}},
    };
    for (const Case& c : cases) {
        void* messages = nullptr;
        int32_t message_count = 0, rows = -1, cols = -1;
        double* data = nullptr;
        const double range[2] = {c.first, c.last};
        ASSERT_EQ(rs_orvik_data_only(fixture("people.dta").c_str(), "", &messages, &message_count,
                                     &data, &rows, &cols, range, c.columns.data(),
                                     int32_t(c.columns.size())),
                  0)
            << c.first << " " << c.last;
        ASSERT_EQ(rows, c.rows) << c.first << " " << c.last;
        ASSERT_EQ(cols, c.cols);
        for (size_t i = 0; i < c.data.size(); ++i) {
            if (std::isnan(c.data[i]))
                EXPECT_TRUE(is_missing(data[i])) << i;
            else
                EXPECT_EQ(data[i], c.data[i]) << i;
        }
        std::free(data);
    }
}

TEST(RsOrvik, NoRowsAndEveryColumn) {
    void* messages = nullptr;
    int32_t message_count = 0, rows = -1, cols = -1;
    double* data = nullptr;
    const double after[2] = {3, 2};
    ASSERT_EQ(rs_orvik_data_only(fixture("people.sav").c_str(), "", &messages, &message_count,
                                 &data, &rows, &cols, after, nullptr, 0),
              0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(rows, 0);
    // A first row past the end: no rows either, in every format.
    for (const char* name : {"people.dta", "people.sav", "people.sas7bdat", "people.xpt"}) {
        const double beyond[2] = {10, 0};
        ASSERT_EQ(rs_orvik_data_only(fixture(name).c_str(), "", &messages, &message_count, &data,
                                     &rows, &cols, beyond, nullptr, 0),
                  0)
            << name;
        EXPECT_EQ(data, nullptr) << name;
        EXPECT_EQ(rows, 0) << name;
    }
    const double all[2] = {1, 0};
    ASSERT_EQ(rs_orvik_data_only(fixture("people.sav").c_str(), "", &messages, &message_count,
                                 &data, &rows, &cols, all, nullptr, 0),
              0);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(cols, 5);
    // SPSS's user-defined missing value -99 is the missing value.
    EXPECT_TRUE(is_missing(data[1 * 5 + 2]));
    EXPECT_EQ(data[3 * 5 + 4], 1582934400.0);
    std::free(data);
}

TEST(RsOrvik, TextsWithTheMissingTextOfTheWorkspace) {
    static char workspace_text[] = "NA";
    rs_orvik_set_missing_text([](void* ws) -> const char* { return static_cast<const char*>(ws); });
    void* messages = nullptr;
    void* texts = nullptr;
    int32_t message_count = 0, rows = 0, cols = 0;
    const double range[2] = {2, 2};
    ASSERT_EQ(rs_orvik_string_data(workspace_text, fixture("people.dta").c_str(), "", &messages,
                                   &message_count, &texts, &rows, &cols, range, nullptr, 0),
              0);
    ASSERT_EQ(rows, 1);
    ASSERT_EQ(cols, 5);
    EXPECT_EQ(texts_of(texts, 5), (std::vector<std::string>{"2", "Bob", "NA", "2", "1970-01-01"}));
    std::free(texts);
    rs_orvik_set_missing_text(nullptr);
}

TEST(RsOrvik, ContextTypesLabelsAndLabelledColumns) {
    struct Case {
        const char* file;
        std::vector<double> types;
        bool labels;
    };
    for (const Case& c :
         {Case{"people.dta", {1, 0, 1, 1, 3}, true}, Case{"people.sav", {1, 0, 1, 1, 3}, true},
          Case{"people.sas7bdat", {1, 0, 1, 1, 1}, false},
          // A transport file does not record its row count: the rows are counted.
          Case{"people.xpt", {1, 0, 1, 1, 1}, false}}) {
        void* messages = nullptr;
        int32_t message_count = 0, rows = 0, cols = 0;
        void* context = nullptr;
        ASSERT_EQ(rs_orvik_context_open(fixture(c.file).c_str(), "", "", &messages, &message_count,
                                        &rows, &cols, &context),
                  0)
            << c.file;
        EXPECT_EQ(rows, 4);
        ASSERT_EQ(cols, 5);
        double* types = nullptr;
        int32_t n = 0;
        ASSERT_EQ(rs_orvik_context_get_header_types_extended(context, &types, &n, 0), 0);
        EXPECT_EQ(std::vector<double>(types, types + cols), c.types) << c.file;
        std::free(types);

        double* values = nullptr;
        void* labels = nullptr;
        int32_t value_count = -1, label_count = -1;
        rs_orvik_context_get_lookups(context, 3, &values, &value_count, &labels, &label_count);
        double* indices = nullptr;
        int32_t index_count = -1;
        rs_orvik_context_get_lookup_idxs(context, &indices, &index_count);
        if (c.labels) {
            ASSERT_EQ(value_count, 3);
            ASSERT_EQ(label_count, 3);
            EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
            EXPECT_EQ(texts_of(labels, 3), (std::vector<std::string>{"low", "mid", "high"}));
            ASSERT_EQ(index_count, 1);
            EXPECT_EQ(indices[0], 3);
        } else {
            EXPECT_EQ(values, nullptr);
            EXPECT_EQ(labels, nullptr);
            EXPECT_EQ(index_count, 0);
        }
        std::free(values);
        std::free(labels);
        std::free(indices);
        // Columns without labels, and columns outside the file, give none.
        for (int32_t column : {0, -1, 5, 1000}) {
            rs_orvik_context_get_lookups(context, column, &values, &value_count, &labels,
                                         &label_count);
            EXPECT_EQ(values, nullptr);
            EXPECT_EQ(labels, nullptr);
            EXPECT_EQ(value_count + label_count, 0);
        }
        EXPECT_EQ(rs_orvik_context_close(context), 0);
    }
}

TEST(RsOrvik, FailuresClearTheOutsAndBringMessages) {
    void* messages = nullptr;
    int32_t message_count = 0, rows = 9, cols = 9;
    void* context = reinterpret_cast<void*>(1);
    ASSERT_NE(rs_orvik_context_open(fixture("absent.sav").c_str(), "", "", &messages,
                                    &message_count, &rows, &cols, &context),
              0);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 0);
    ASSERT_EQ(message_count, 1);
    EXPECT_EQ(texts_of(messages, 1),
              (std::vector<std::string>{"'" + fixture("absent.sav") +
                                        "' cannot be read: it cannot be opened: No such file "
                                        "or directory"}));
    std::free(messages);

    double* data = reinterpret_cast<double*>(1);
    const double range[2] = {1, 0};
    const double outside[1] = {5};
    ASSERT_NE(rs_orvik_data_only(fixture("people.dta").c_str(), "", &messages, &message_count,
                                 &data, &rows, &cols, range, outside, 1),
              0);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(message_count, 1);
    EXPECT_EQ(texts_of(messages, 1),
              (std::vector<std::string>{"column 5 is not a column of the file (0 to 4)"}));
    std::free(messages);

    const double bad_range[2] = {1, std::nan("")};
    ASSERT_NE(rs_orvik_data_only(fixture("people.dta").c_str(), "", &messages, &message_count,
                                 &data, &rows, &cols, bad_range, nullptr, 0),
              0);
    EXPECT_EQ(message_count, 1);
    std::free(messages);
}

TEST(RsReader, DatesOfEachEpoch) {
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Sas1960Days, 3653), 0);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Sas1960Seconds, 315619200), 0);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960Milliseconds, 315619200000.0), 0);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Spss1582Seconds, 12219379200.0), 0);
    // Stata's periods as their first days, before 1960 too; the 52nd week
    // of a year starts on its day 358 (23 December in a leap year).
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960Weeks, -1), -316310400);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960Weeks, 2755), 1356220800);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960Months, -1), -318297600);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960Quarters, -1), -323568000);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960HalfYears, -1), -331516800);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::Stata1960Months, 0.5), -315619200);
    EXPECT_EQ(rs::posix_seconds(rs::DateKind::StataYears, 2011), 1293840000);
    EXPECT_EQ(rs::date_text(-315619200, false), "1960-01-01");
    EXPECT_EQ(rs::date_text(1582934400 + 3723, true), "2020-02-29 01:02:03");
    EXPECT_EQ(rs::number_text(1000000), "1e+06");
    EXPECT_EQ(rs::number_text(0.1), "0.1");
}

// A damaged SPSS file (found by fuzzing) on which ReadStat 1.1.8 follows a
// null pointer when a parse has no value handler: opening it, listing its
// columns and reading it end in a result, not a crash.
TEST(RsOrvik, DamagedSpssDictionary) {
    const std::string path = std::string(ORVIK_TEST_SOURCE_DIR) + "/damaged_dictionary.sav";
    void* messages = nullptr;
    int32_t message_count = 0, rows = 0, cols = 0;
    void* context = nullptr;
    if (rs_orvik_context_open(path.c_str(), "", "UTF-8", &messages, &message_count, &rows, &cols,
                              &context) == 0)
        rs_orvik_context_close(context);
    std::free(messages);
    void* names = nullptr;
    int32_t count = 0;
    rs_orvik_headers(path.c_str(), "UTF-8", &messages, &message_count, &names, &count);
    std::free(messages);
    std::free(names);
    double* data = nullptr;
    rs_orvik_data_only(path.c_str(), "UTF-8", &messages, &message_count, &data, &rows, &cols,
                       nullptr, nullptr, 0);
    std::free(messages);
    std::free(data);
}

// A file larger than the reader's buffer, written by the library's writer:
// rows of a number and a text, the number telling its row.
class LargeFile : public ::testing::TestWithParam<const char*> {
  protected:
    static constexpr long kRows = 40000;
    static double number(long row) { return double(row) + 1.0 / double(row + 3); }
    static std::string text(long row) { return "r" + std::to_string(row); }

    void SetUp() override {
        char folder[] = "/tmp/rs_large.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        path = dir + "/large." + GetParam();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        readstat_writer_t* writer = readstat_writer_init();
        readstat_set_data_writer(writer, [](const void* data, size_t len, void* ctx) {
            return ::write(*static_cast<int*>(ctx), data, len);
        });
        readstat_variable_t* x = readstat_add_variable(writer, "x", READSTAT_TYPE_DOUBLE, 0);
        readstat_variable_t* s = readstat_add_variable(writer, "s", READSTAT_TYPE_STRING, 8);
        int out = fd;
        const bool dta = std::string(GetParam()) == "dta";
        if (!dta) readstat_writer_set_compression(writer, READSTAT_COMPRESS_ROWS);
        ASSERT_EQ(dta ? readstat_begin_writing_dta(writer, &out, kRows)
                      : readstat_begin_writing_sav(writer, &out, kRows),
                  READSTAT_OK);
        for (long r = 0; r < kRows; ++r) {
            readstat_begin_row(writer);
            readstat_insert_double_value(writer, x, number(r));
            readstat_insert_string_value(writer, s, text(r).c_str());
            readstat_end_row(writer);
        }
        ASSERT_EQ(readstat_end_writing(writer), READSTAT_OK);
        readstat_writer_free(writer);
        ::close(fd);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        ASSERT_GT(info.st_size, 1 << 18);
    }
    void TearDown() override {
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
    }

    std::string dir, path;
};

// Every row in order, a range that starts past the first buffer, the texts
// and the row count of the metadata.
TEST_P(LargeFile, EveryRowThroughTheBuffer) {
    void* messages = nullptr;
    int32_t message_count = 0, rows = 0, cols = 0;
    void* context = nullptr;
    ASSERT_EQ(rs_orvik_context_open(path.c_str(), "", "", &messages, &message_count, &rows, &cols,
                                    &context),
              0);
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(cols, 2);
    rs_orvik_context_close(context);

    const double numbers[1] = {0};
    for (const long first : {1L, 30001L}) {
        const double range[2] = {double(first), first == 1 ? 0 : double(first + 99)};
        double* data = nullptr;
        ASSERT_EQ(rs_orvik_data_only(path.c_str(), "", &messages, &message_count, &data, &rows,
                                     &cols, range, numbers, 1),
                  0);
        const long expected = first == 1 ? kRows : 100;
        ASSERT_EQ(rows, expected);
        ASSERT_EQ(cols, 1);
        long wrong = 0;
        for (long r = 0; r < expected; ++r) wrong += data[r] != number(first - 1 + r);
        EXPECT_EQ(wrong, 0) << "from row " << first;
        std::free(data);
    }

    const double strings[1] = {1};
    void* texts = nullptr;
    ASSERT_EQ(rs_orvik_string_data(nullptr, path.c_str(), "", &messages, &message_count, &texts,
                                   &rows, &cols, nullptr, strings, 1),
              0);
    ASSERT_EQ(rows, kRows);
    const std::vector<std::string> read = texts_of(texts, rows);
    long wrong = 0;
    for (long r = 0; r < kRows; ++r) wrong += read[size_t(r)] != text(r);
    EXPECT_EQ(wrong, 0);
    std::free(texts);
}

INSTANTIATE_TEST_SUITE_P(Formats, LargeFile, ::testing::Values("dta", "sav"));

// A number read as a number gives, through rs_orvik_cell_text, the text that
// the text read gives the same cell: numbers, dates, date-times (the
// columns rs_orvik_context_get_datetime_idxs names) and missing values.
TEST(RsOrvik, CellTextsMatchTheTextRead) {
    struct Case {
        const char* file;
        std::vector<double> numeric;
        std::vector<double> stamps;
    };
    rs_orvik_set_missing_text([](void*) { return "NA"; });
    for (const Case& c : {Case{"people.dta", {0, 2, 4}, {}}, Case{"people.sav", {0, 2, 4}, {}},
                          Case{"values.dta", {0, 1}, {1}}}) {
        void* messages = nullptr;
        int32_t message_count = 0, rows = 0, cols = 0;
        void* context = nullptr;
        ASSERT_EQ(rs_orvik_context_open(fixture(c.file).c_str(), "", "", &messages, &message_count,
                                        &rows, &cols, &context),
                  0);
        double* stamps = nullptr;
        int32_t stamp_count = -1;
        ASSERT_EQ(rs_orvik_context_get_datetime_idxs(context, &stamps, &stamp_count), 0);
        EXPECT_EQ(std::vector<double>(stamps, stamps + stamp_count), c.stamps) << c.file;
        std::free(stamps);
        double* types = nullptr;
        int32_t type_count = 0;
        rs_orvik_context_get_header_types_extended(context, &types, &type_count, 0);
        rs_orvik_context_close(context);

        const int32_t n = int32_t(c.numeric.size());
        double* data = nullptr;
        void* texts = nullptr;
        int32_t text_rows = 0, text_cols = 0;
        ASSERT_EQ(rs_orvik_data_only(fixture(c.file).c_str(), "", &messages, &message_count, &data,
                                     &rows, &cols, nullptr, c.numeric.data(), n),
                  0);
        ASSERT_EQ(rs_orvik_string_data(nullptr, fixture(c.file).c_str(), "", &messages,
                                       &message_count, &texts, &text_rows, &text_cols, nullptr,
                                       c.numeric.data(), n),
                  0);
        ASSERT_EQ(text_rows, rows);
        const std::vector<std::string> expected = texts_of(texts, rows * n);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t k = 0; k < n; ++k) {
                const int column = int(c.numeric[size_t(k)]);
                const bool stamp =
                    std::find(c.stamps.begin(), c.stamps.end(), column) != c.stamps.end();
                const int32_t kind = types[column] != 3 ? 0 : stamp ? 2 : 1;
                char text[64];
                const int32_t length =
                    rs_orvik_cell_text(nullptr, data[r * n + k], kind, text, sizeof text);
                EXPECT_EQ(std::string(text), expected[size_t(r * n + k)])
                    << c.file << " row " << r << " column " << column;
                EXPECT_EQ(size_t(length), std::strlen(text));
            }
        std::free(types);
        std::free(data);
        std::free(texts);
    }
    // A short buffer takes what fits, and the length of the whole text.
    char small[4];
    EXPECT_EQ(rs_orvik_cell_text(nullptr, 0.30000000000000004, 0, small, sizeof small), 19);
    EXPECT_STREQ(small, "0.3");
    rs_orvik_set_missing_text(nullptr);
}

} // namespace

namespace {

// One call of the import's read: its outputs, freed at the end.
struct ImportRead {
    void* messages = nullptr;
    int32_t message_count = 0;
    double* numbers = nullptr;
    int32_t number_rows = -1, number_cols = -1;
    void* texts = nullptr;
    int32_t text_rows = -1, text_cols = -1;
    void* names = nullptr;
    int32_t name_count = -1;
    int status = -1;

    ImportRead(const std::string& file, std::vector<double> range, std::vector<double> strings,
               std::vector<double> numeric, bool want_names = false,
               rs_orvik_progress_fn progress = nullptr, void* context = nullptr) {
        status = rs_orvik_data_ex(nullptr, file.c_str(), nullptr, "UTF-8", &messages,
                                  &message_count, &numbers, &number_rows, &number_cols, &texts,
                                  &text_rows, &text_cols, want_names ? 1 : 0, &names, &name_count,
                                  range.data(), strings.data(), int32_t(strings.size()),
                                  numeric.data(), int32_t(numeric.size()), progress, context,
                                  nullptr);
    }
    ~ImportRead() {
        std::free(messages);
        std::free(numbers);
        std::free(texts);
        std::free(names);
    }
    std::vector<std::string> textList() const { return texts_of(texts, text_rows * text_cols); }
};

// POSIX seconds of the people's birth days.
constexpr double kBorn[4] = {-315619200, 0, 946598400, 1582934400};

} // namespace

// With no column listed, every number and date column is read as numbers
// and every string column as texts, in one pass over the whole file.
TEST(RsOrvikDataEx, EveryColumnByItsKind) {
    for (const char* name : {"people.dta", "people.sav"}) {
        ImportRead r(fixture(name), {1, 1}, {}, {}, true);
        ASSERT_EQ(r.status, 0) << name;
        ASSERT_EQ(r.number_rows, 4);
        ASSERT_EQ(r.number_cols, 4);
        const double rows[4][4] = {{1, 1.5, 1, kBorn[0]},
                                   {2, 0, 2, kBorn[1]},
                                   {3, -2.25, 1, kBorn[2]},
                                   {4, 1000000, 3, kBorn[3]}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                if (i == 1 && j == 1)
                    EXPECT_TRUE(is_missing(r.numbers[4 * i + j])) << name;
                else
                    EXPECT_EQ(r.numbers[4 * i + j], rows[i][j]) << name << " " << i << " " << j;
            }
        ASSERT_EQ(r.text_rows, 4);
        ASSERT_EQ(r.text_cols, 1);
        EXPECT_EQ(r.textList(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Di"}));
        ASSERT_EQ(r.name_count, 5);
        EXPECT_EQ(texts_of(r.names, 5),
                  (std::vector<std::string>{"id", "name", "score", "group", "born"}));
    }
}

// Listed columns (from 1) in their order, numbers and texts apart; rows
// {a, b} from 1 with b excluded; b not above a to the end.
TEST(RsOrvikDataEx, SelectionsAndRanges) {
    struct Case {
        std::vector<double> range;
        int32_t rows;
        std::vector<std::string> texts; // name, then group as text
        std::vector<double> scores;     // NaN for the missing value
    };
    const double m = std::nan("");
    const std::vector<Case> cases = {
        {{2, 4}, 2, {"Bob", "2", "Cy", "1"}, {m, -2.25}},
        {{1, 1}, 4, {"Ann", "1", "Bob", "2", "Cy", "1", "Di", "3"}, {1.5, m, -2.25, 1000000}},
        {{3, 2}, 2, {"Cy", "1", "Di", "3"}, {-2.25, 1000000}},
        {{0, 2}, 1, {"Ann", "1"}, {1.5}},
    };
    for (const Case& c : cases) {
        ImportRead r(fixture("people.dta"), c.range, {2, 4}, {3});
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.number_rows, c.rows) << c.range[0] << " " << c.range[1];
        ASSERT_EQ(r.number_cols, 1);
        ASSERT_EQ(r.text_cols, 2);
        EXPECT_EQ(r.textList(), c.texts);
        for (int32_t i = 0; i < c.rows; ++i) {
            if (std::isnan(c.scores[size_t(i)]))
                EXPECT_TRUE(is_missing(r.numbers[i]));
            else
                EXPECT_EQ(r.numbers[i], c.scores[size_t(i)]);
        }
        EXPECT_EQ(r.names, nullptr);
    }
    // Only texts: no numeric block.
    ImportRead texts(fixture("people.sav"), {1, 1}, {1}, {});
    ASSERT_EQ(texts.status, 0);
    EXPECT_EQ(texts.numbers, nullptr);
    EXPECT_EQ(texts.number_rows, 0);
    EXPECT_EQ(texts.textList(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// Texts carry the workspace's missing-value text.
TEST(RsOrvikDataEx, MissingText) {
    rs_orvik_set_missing_text([](void*) { return "<none>"; });
    ImportRead r(fixture("people.dta"), {1, 1}, {3}, {});
    rs_orvik_set_missing_text(nullptr);
    ASSERT_EQ(r.status, 0);
    // Numbers as their shortest exact texts: 1e+06 is shorter than 1000000.
    EXPECT_EQ(r.textList(), (std::vector<std::string>{"1.5", "<none>", "-2.25", "1e+06"}));
}

// The progress function hears the start of the read; a non-zero answer
// stops it with a message and nothing else.
TEST(RsOrvikDataEx, ProgressAndStopping) {
    struct Seen {
        std::vector<double> shares;
        int answer = 0;
    } seen;
    auto progress = [](double share, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->shares.push_back(share);
        return s->answer;
    };
    {
        ImportRead r(fixture("people.sav"), {1, 1}, {}, {}, false, progress, &seen);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(seen.shares, (std::vector<double>{0}));
    }
    seen.shares.clear();
    seen.answer = 1;
    ImportRead stopped(fixture("people.sav"), {1, 1}, {}, {}, true, progress, &seen);
    EXPECT_NE(stopped.status, 0);
    EXPECT_EQ(seen.shares.size(), 1u);
    EXPECT_EQ(stopped.numbers, nullptr);
    EXPECT_EQ(stopped.texts, nullptr);
    EXPECT_EQ(stopped.names, nullptr);
    ASSERT_EQ(stopped.message_count, 1);
    EXPECT_EQ(texts_of(stopped.messages, 1), (std::vector<std::string>{"the read was stopped"}));
}

// A column outside the file, and a file of no known kind, fail with their
// messages.
TEST(RsOrvikDataEx, Failures) {
    ImportRead outside(fixture("people.dta"), {1, 1}, {}, {6});
    EXPECT_NE(outside.status, 0);
    ASSERT_EQ(outside.message_count, 1);
    EXPECT_EQ(texts_of(outside.messages, 1),
              (std::vector<std::string>{"column 5 is not a column of the file (0 to 4)"}));
    ImportRead unknown(fixture("read.ov"), {1, 1}, {}, {});
    EXPECT_NE(unknown.status, 0);
    EXPECT_EQ(unknown.numbers, nullptr);
    EXPECT_GE(unknown.message_count, 1);
}
