// Column-type sniffing of a table of cell texts: a weighted vote of the cell
// types per column, the header search and its confirmation, the refinement
// into date and category columns, and the engine's entry over a string or
// string-array value.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "import_sniff.h"

namespace {

// Works out the type of each column in a table of cell texts, whether there is a header row and
// where the data starts. sniff_value_columns copies an engine value into rows and calls
// sniff_column_types, which takes the result of guess_column_types and turns some string and
// number columns into dates or categories. The guess picks a header candidate, lets the rows below
// vote on the types and then compares the candidate with them. Exceptions from these steps end in
// sniff_value_columns, which hands back a zeroed result.
constexpr int32_t kString = 0;
// The type numbers must agree with the cases of AbstractCellType::create and with the literals
// used in HeaderColumnInfo.
constexpr int32_t kNumber = 1;
constexpr int32_t kCategory = 2;
constexpr int32_t kDate = 3;
constexpr double kDateShare = 0.15;

// Gives 0 for a cell of blanks alone, so guess_column_types does not count it as filled.
size_t trimmed_length(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return e - b;
}

// Expected width: row 0's width for up to 50 rows, else the most frequent
// count of non-empty cells among rows with two or more (ties: the smaller
// count, so the result does not depend on a hash table's order).
int32_t expected_width(const SniffRows& rows) {
    // Reads rows[0], so the caller must rule out an empty table first. In a larger table, 40 rows
    // with three filled cells against 20 with two give width 3.
    if (rows.size() <= 50) return int32_t(rows[0].size());
    std::map<int32_t, int32_t> votes;
    for (const auto& row : rows) {
        int32_t filled = 0;
        for (const auto& cell : row) filled += !cell.empty();
        if (filled >= 2) ++votes[filled];
    }
    int32_t width = 0, most = 0;
    for (const auto& [w, v] : votes)
        if (v > most) {
            width = w;
            most = v;
        }
    return width;
}

} // namespace

std::vector<int32_t> vote_column_types(const SniffRows& rows, const std::string& missing) {
    const std::unique_ptr<AbstractCellType> number(AbstractCellType::create(kNumber));
    const std::unique_ptr<AbstractCellType> text(AbstractCellType::create(kString));
    const AbstractCellType* candidates[] = {number.get(), text.get()};
    struct Points {
        int64_t number = 0, string = 0;
        // Separates a column without number votes from a real tie: an all-empty column has 0 >= 0
        // points and would otherwise become a number column.
        bool has_number = false;
    };
    std::vector<Points> columns;
    for (const auto& row : rows) {
        if (row.size() > columns.size()) columns.resize(row.size());
        for (size_t c = 0; c < row.size(); ++c) {
            const std::string& cell = row[c];
            Points& p = columns[c];
            if (cell.empty()) continue;
            // A missing-value cell votes for number alone. Any other non-empty cell is accepted as
            // a string, so a numeric cell votes for both types and the weights decide.
            if (cell == missing) {
                p.number += number->weight();
                p.has_number = true;
                continue;
            }
            for (const AbstractCellType* t : candidates) {
                if (!t->accepts(cell)) continue;
                if (t->type() == kNumber) {
                    p.number += t->weight();
                    p.has_number = true;
                } else {
                    p.string += t->weight();
                }
            }
        }
    }
    std::vector<int32_t> types;
    types.reserve(columns.size());
    for (const Points& p : columns)
        types.push_back(p.has_number && p.number >= p.string ? kNumber : kString);
    return types;
}

ImportHeaderColumnInfo guess_column_types(const SniffRows& rows, const std::string& missing,
                                          double tolerance) {
    ImportHeaderColumnInfo info(-1);
    if (rows.empty()) return info;
    const int32_t width = expected_width(rows);
    int64_t candidate = -1;
    if (rows.size() >= 2) {
        // Leaves out the last row, since a header needs a row below it. With width 4 and tolerance
        // 1, the first row with at least three filled cells is taken.
        for (size_t i = 0; i + 1 < rows.size(); ++i) {
            int32_t filled = 0;
            for (const auto& cell : rows[i]) filled += trimmed_length(cell) > 0;
            if (double(filled) >= double(width) - tolerance) {
                candidate = int64_t(i);
                break;
            }
        }
    }
    // Without a candidate, -1 + 1 is 0 and all rows count as data.
    const SniffRows data(rows.begin() + (candidate + 1), rows.end());
    const std::vector<int32_t> types = vote_column_types(data, missing);
    for (size_t j = 0; j < types.size(); ++j) info.setColumnType(int32_t(j), types[j]);
    info.setFirstDataRow(int32_t(candidate + 1));
    if (candidate < 0) return info;

    const auto& header = rows[size_t(candidate)];
    const auto& first = rows[size_t(candidate + 1)];
    const std::vector<int32_t> header_types = vote_column_types({header}, missing);
    // Each column votes for or against the header. With name and age above Bob and 41, in a string
    // and a number column, the score is 2: name and Bob differ in length, and age is a string
    // above numbers.
    int score = 0;
    for (size_t j = 0; j < types.size(); ++j) {
        // at() throws when this row is shorter than the widest data row, so a direct caller must
        // expect that for ragged tables.
        const std::string& d = first.at(j);
        const std::string& h = header.at(j);
        const bool differs = header_types.at(j) != types[j];
        if (d.empty()) {
            if (h.empty()) continue;
            score += types[j] == kString || differs ? 1 : -1;
        } else if (types[j] == kString) {
            score += h.size() != d.size() ? 1 : -1;
        } else {
            score += differs ? 1 : -1;
        }
    }
    if (!types.empty() && score >= 1) {
        info.setHasHeader(true);
        info.setHeaderRow(int32_t(candidate));
    } else {
        // The candidate turned out to be data, so the data starts one row earlier; the types still
        // rest on the rows below it.
        info.setFirstDataRow(int32_t(candidate));
    }
    return info;
}

ImportHeaderColumnInfo sniff_column_types(const SniffRows& rows, const std::string& missing,
                                          double tolerance) {
    ImportHeaderColumnInfo info = guess_column_types(rows, missing, tolerance);
    if (rows.empty()) return info;
    for (size_t c = 0; c < rows[0].size(); ++c) {
        const int32_t t = info.columnType(int32_t(c));
        if (t != kString && t != kNumber) continue;
        std::vector<std::string> cells;
        cells.reserve(rows.size());
        // Takes every row, a header included, so the header text also counts in the date and
        // category tests.
        for (const auto& row : rows) cells.push_back(row.at(c));
        // Dates are tried first, on string and number columns alike; only a string column without
        // a date format can become a category.
        const std::string format = guess_date_formats(cells, kDateShare);
        if (!format.empty()) {
            info.setColumnType(int32_t(c), kDate);
            info.setDateFormat(int32_t(c), format);
        } else if (t == kString && is_category_column(cells, missing)) {
            info.setColumnType(int32_t(c), kCategory);
        }
    }
    return info;
}

bool is_category_column(const std::vector<std::string>& cells, const std::string& missing) {
    std::set<std::string_view> distinct;
    for (const auto& cell : cells)
        if (cell != missing) distinct.insert(cell);
    const size_t d = distinct.size();
    // The test for d >= 1 also keeps an empty list away from the division. Missing cells add no
    // distinct value but do count in the total: 10 cells allow 2 distinct values, 100 allow 20,
    // and from 250 on the limit stays at 50.
    return d >= 1 && d <= 50 && double(d) / double(cells.size()) <= 0.2;
}

void sniff_value_columns(ColumnSniffResult* out, const ValueDescriptor* value, const char* missing,
                         double tolerance) {
    // Zeroed first, so that each early return leaves a result that free_column_sniff_result can
    // take.
    std::memset(out, 0, sizeof *out);
    if (!value || !value->data || (value->type & tw::EMPTY) || !missing) return;
    const int code = type_code(value);
    if (code != STRING && code != STRARRAY) return;
    // Declared outside the try block so that the handler can free them.
    int32_t* types = nullptr;
    std::vector<std::pair<int32_t, std::string>>* formats = nullptr;
    try {
        SniffRows rows;
        if (code == STRING) {
            const auto* p = static_cast<const char*>(value->data);
            // The last position is left out as the closing NUL: cols of 4 gives a text of 3
            // characters.
            rows.push_back({std::string(p, size_t(value->cols > 0 ? value->cols - 1 : 0))});
        } else {
            rows.resize(size_t(value->rows));
            for (int64_t r = 0; r < value->rows; ++r)
                for (int64_t c = 0; c < value->cols; ++c) {
                    // Elements lie row by row: with 5 columns, row 1 and column 2 is element 7.
                    const int64_t k = r * value->cols + c;
                    rows[size_t(r)].emplace_back(value_string_ptr_at(value, k),
                                                 size_t(value_string_length_at(value, k)));
                }
        }
        const ImportHeaderColumnInfo info =
            sniff_column_types(rows, std::string(missing), tolerance);
        const std::vector<int32_t> list = info.columnTypes();
        if (!list.empty()) {
            types = new int32_t[list.size()];
            std::copy(list.begin(), list.end(), types);
            const std::vector<int32_t> dates = info.columnsOfType(kDate);
            if (!dates.empty()) {
                formats = new std::vector<std::pair<int32_t, std::string>>;
                // Date columns are numbered from 1 here, whereas columnTypes is indexed from 0.
                for (int32_t j : dates) formats->emplace_back(j + 1, info.dateFormat(j));
            }
        }
        out->importKind = info.importKind();
        out->hasHeader = info.hasHeader() ? 1 : 0;
        out->headerRow = info.headerRow();
        out->firstDataRow = info.firstDataRow();
        out->lastRow = info.lastRow();
        out->columnCount = int32_t(list.size());
        // Ownership of both allocations passes to out; the caller releases them with
        // free_column_sniff_result.
        out->columnTypes = types;
        out->dateFormats = formats;
    } catch (const std::exception&) {
        delete[] types;
        delete formats;
        std::memset(out, 0, sizeof *out);
    }
}

// Works on a copy of the struct, so the caller's pointers dangle afterwards and a result may be
// freed only once. A zeroed result is accepted, as deleting null does nothing.
void free_column_sniff_result(ColumnSniffResult result) {
    delete[] result.columnTypes;
    delete result.dateFormats;
}
