// The import cell types (number, string, date classifiers with their vote
// weights) and the column-information records that sniffing fills and the
// IDE's import dialogs read and change.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "import_sniff.h"

// Decides whether a cell text fits an import type, and keeps the type and date format chosen for
// each column. AbstractCellType::create turns a type number into a classifier, which the column
// vote asks through accepts. HeaderColumnInfo holds the outcome in types_, a map from column to
// type that its query and replace methods share; a column without an entry reads as -1.
// ImportHeaderColumnInfo adds a second map for date formats, which is filled separately from the
// types.
bool AbstractCellType::accepts(std::string_view cell) const {
    return matches(cell);
}

// The caller owns the result; an unknown number gives null. Type 2, category, shares the string
// classifier because a single cell cannot show the difference; is_category_column looks at the
// whole column.
AbstractCellType* AbstractCellType::create(int32_t column_type) {
    switch (column_type) {
    case 0:
    case 2:
        return new StringCellType;
    case 1:
        return new NumericCellType;
    case 3:
        return new DateCellType;
    default:
        return nullptr;
    }
}

// strtol, then strtod; a number when the parser's end rests on the NUL. Both
// skip leading white space; the empty text is a number.
bool NumericCellType::matches(std::string_view cell) const {
    // The copy supplies the closing NUL that strtol and strtod need and a string_view does not
    // promise.
    const std::string text(cell);
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    if (*end == '\0') return true;
    // Takes over where strtol stopped early, as at the point in 1.5. Blanks after a number fail
    // both parsers, and so does a text of blanks alone: with no conversion, end points back at the
    // start.
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

bool StringCellType::matches(std::string_view) const {
    return true;
}

bool DateCellType::matches(std::string_view cell) const {
    return !cell_date_format(cell).empty();
}

int32_t HeaderColumnInfo::columnType(int32_t column) const {
    const auto it = types_.find(column);
    return it == types_.end() ? -1 : it->second;
}

void HeaderColumnInfo::setColumnType(int32_t column, int32_t type) {
    types_[column] = type;
}

void HeaderColumnInfo::setColumnTypes(const std::vector<int32_t>& columns, int32_t type) {
    for (int32_t c : columns) setColumnType(c, type);
}

void HeaderColumnInfo::resetColumnTypes(int32_t count, int32_t type) {
    types_.clear();
    for (int32_t c = 0; c < count; ++c) types_[c] = type;
}

std::vector<int32_t> HeaderColumnInfo::columnTypes() const {
    std::vector<int32_t> out;
    const int32_t n = columnCount();
    out.reserve(size_t(n));
    // A column without an entry yields -1, so positions in the list remain column numbers.
    for (int32_t c = 0; c < n; ++c) out.push_back(columnType(c));
    return out;
}

bool HeaderColumnInfo::isTextColumn(int32_t column) const {
    const int32_t t = columnType(column);
    return t == 0 || t == 2;
}

void HeaderColumnInfo::replaceColumnTypes(const std::vector<int32_t>& types, int32_t new_type) {
    for (auto& [column, type] : types_)
        if (std::find(types.begin(), types.end(), type) != types.end()) type = new_type;
}

void HeaderColumnInfo::replaceColumnType(int32_t old_type, int32_t new_type) {
    replaceColumnTypes({old_type}, new_type);
}

bool HeaderColumnInfo::hasColumnType(int32_t type) const {
    return hasAnyColumnType({type});
}

bool HeaderColumnInfo::hasAnyColumnType(const std::vector<int32_t>& types) const {
    for (const auto& [column, type] : types_)
        if (std::find(types.begin(), types.end(), type) != types.end()) return true;
    return false;
}

std::vector<int32_t> HeaderColumnInfo::columnsOfTypes(const std::vector<int32_t>& types) const {
    std::vector<int32_t> out;
    for (const auto& [column, type] : types_)
        if (std::find(types.begin(), types.end(), type) != types.end()) out.push_back(column);
    // Makes the order independent of how the map is walked.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int32_t> HeaderColumnInfo::columnsOfType(int32_t type) const {
    return columnsOfTypes({type});
}

std::vector<int32_t> HeaderColumnInfo::nonNumericColumns() const {
    return columnsOfTypes({0, 3, 2});
}

void ImportHeaderColumnInfo::clear() {
    // Both maps are emptied together, or date formats of an earlier table would show up for new
    // columns.
    HeaderColumnInfo::clear();
    dateFormats_.clear();
}

std::string ImportHeaderColumnInfo::dateFormat(int32_t column) const {
    const auto it = dateFormats_.find(column);
    return it == dateFormats_.end() ? std::string() : it->second;
}

void ImportHeaderColumnInfo::setDateFormat(int32_t column, const std::string& format) {
    dateFormats_[column] = format;
}
