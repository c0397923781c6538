// One pass of ReadStat over a statistics file: its columns (names, types,
// date kinds, value-label sets), its value labels, its row count and, when
// asked, the cells of a range of rows and a selection of columns, as
// numbers or as texts. The exported rs_orvik_ functions are built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rs {

// Column type values.
constexpr int TYPE_STRING = 0;
constexpr int TYPE_NUMBER = 1;
constexpr int TYPE_DATE = 3;

// How a date column's numbers count time.
// Stata's %tC counts the leap seconds that %tc leaves out.
enum class DateKind {
    None,
    Sas1960Days,
    Sas1960Seconds,
    Stata1960Milliseconds,
    Stata1960LeapMilliseconds,
    // Stata's periods: weeks (52 a year), months, quarters and half-years
    // from 1960, and plain years; each reads as its first day.
    Stata1960Weeks,
    Stata1960Months,
    Stata1960Quarters,
    Stata1960HalfYears,
    StataYears,
    Spss1582Seconds
};

struct Column {
    std::string name;
    int type = TYPE_NUMBER;
    DateKind date = DateKind::None;
    bool datetime = false;     // a date with a time of day
    std::string label_set;     // the name of its value labels, empty for none
    bool user_missing = false; // declares values or texts missing (SPSS)
};

struct LabelSet {
    std::vector<double> values;
    std::vector<std::string> labels;
};

// What to read besides the columns.
struct Request {
    bool cells = false;      // read cells at all
    bool as_text = false;    // texts instead of numbers
    bool count_rows = false; // without cells: count the rows the metadata does not
    // Rows counted from 1, both included; last 0 reads to the end.
    double first_row = 1;
    double last_row = 0;
    std::vector<double> selection; // column numbers from 0; empty: every column
    const char* missing_text = ".";
    // Numbers and texts in one pass: the selection read as numbers and
    // text_selection as texts, where an empty list selects no column.
    bool mixed = false;
    std::vector<double> text_selection;
    // Called with the share of the rows read when a row starts (at the
    // first row and every 1000th); a non-zero answer stops the read.
    std::function<int(double)> progress;
};

struct Result {
    std::vector<std::string> messages;
    std::vector<Column> columns;
    std::map<std::string, LabelSet> label_sets;
    int64_t rows = 0; // rows of the file
    // The cells read: rows_read x selected columns in row order.
    int64_t rows_read = 0;
    int64_t selected = 0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // The columns read as texts in a mixed pass; texts is then
    // rows_read x text_selected.
    int64_t text_selected = 0;
};

// Reads path (and, for SAS data, the catalog at second_path when it is not
// empty) in the given encoding (empty: the file's own). 0, or nonzero with
// the reasons in result.messages.
int read_file(const char* path, const char* second_path, const char* encoding,
              const Request& request, Result& result);

// The POSIX seconds of a date column's number.
double posix_seconds(DateKind kind, double x);
// A POSIX time as "%Y-%m-%d", or "%Y-%m-%d %H:%M:%S" with a time of day.
std::string date_text(double seconds, bool with_time);
// The shortest text that reads back as x.
std::string number_text(double x);

} // namespace rs
