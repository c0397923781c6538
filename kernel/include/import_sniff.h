// The import sniffers that the engine's import intrinsics and the IDE's import
// dialogs share: date-format guessing over a fixed table of date patterns, the
// cell-type classifiers and column-information records, column-type sniffing
// of a table of texts, and the CSV dialect sniffer. The class layouts (virtual
// slot order, fields) are part of the IDE's interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "value.h"

// ---- Date-format guessing.

// The 42 {pattern, format} pairs in table order (a new copy each call).
std::vector<std::pair<std::string, std::string>> date_format_patterns();
// Builds the process-wide compiled pattern set once; later calls do nothing.
void date_pattern_set_init();
// A format whose pattern matches the whole text (case ignored), else "".
std::string cell_date_format(std::string_view text);
// The format most values match, when at least trunc(n * share) of the n
// values (empty ones counted) match it; else "".
std::string guess_date_formats(const std::vector<std::string>& values, double share);
// The engine entry: the format of a STRING or STRARRAY value in a heap copy
// (*format, freed with free; null when the copy failed) and its length plus
// one; -1 for an unusable value (*format untouched).
int32_t guess_value_date_format(const ValueDescriptor* value, char** format);

// ---- Cell types: column type codes 0 string, 1 number, 2 category, 3 date.

class AbstractCellType {
  public:
    AbstractCellType(int32_t type, int32_t weight) : type_(type), weight_(weight) {}
    virtual ~AbstractCellType() = default;
    virtual bool accepts(std::string_view cell) const;
    virtual bool matches(std::string_view cell) const = 0;
    int32_t type() const { return type_; }
    int32_t weight() const { return weight_; }
    // A new cell type for a column type (category tests like string); null
    // for unknown codes.
    static AbstractCellType* create(int32_t column_type);

  private:
    int32_t type_;
    int32_t weight_;
};

class NumericCellType : public AbstractCellType {
  public:
    NumericCellType() : AbstractCellType(1, 4) {}
    bool matches(std::string_view cell) const override;
};

class StringCellType : public AbstractCellType {
  public:
    StringCellType() : AbstractCellType(0, 1) {}
    bool matches(std::string_view cell) const override;
};

class DateCellType : public AbstractCellType {
  public:
    DateCellType() : AbstractCellType(3, 3) {}
    bool matches(std::string_view cell) const override;
};

// ---- Column information: the type of each 0-based column (-1: none).

class HeaderColumnInfo {
  public:
    virtual ~HeaderColumnInfo() = default;
    int32_t columnType(int32_t column) const;
    void setColumnType(int32_t column, int32_t type);
    void setColumnTypes(const std::vector<int32_t>& columns, int32_t type);
    void resetColumnTypes(int32_t count, int32_t type);
    int32_t columnCount() const { return int32_t(types_.size()); }
    bool isEmpty() const { return types_.empty(); }
    std::vector<int32_t> columnTypes() const;
    bool isTextColumn(int32_t column) const;
    void replaceColumnTypes(const std::vector<int32_t>& types, int32_t new_type);
    void replaceColumnType(int32_t old_type, int32_t new_type);
    bool hasColumnType(int32_t type) const;
    bool hasAnyColumnType(const std::vector<int32_t>& types) const;
    std::vector<int32_t> columnsOfTypes(const std::vector<int32_t>& types) const;
    std::vector<int32_t> columnsOfType(int32_t type) const;
    std::vector<int32_t> nonNumericColumns() const;
    void clear() { types_.clear(); }
    void swap(HeaderColumnInfo& other) { types_.swap(other.types_); }

  private:
    std::unordered_map<int32_t, int32_t> types_;
};

class ImportHeaderColumnInfo : public HeaderColumnInfo {
  public:
    explicit ImportHeaderColumnInfo(int32_t import_kind) : importKind_(import_kind) {}
    // Removes every column type and date format; the other fields stay.
    virtual void clear();
    int32_t importKind() const { return importKind_; }
    void setImportKind(int32_t k) { importKind_ = k; }
    bool hasHeader() const { return hasHeader_; }
    void setHasHeader(bool h) { hasHeader_ = h; }
    int32_t headerRow() const { return headerRow_; }
    void setHeaderRow(int32_t r) { headerRow_ = r; }
    int32_t firstDataRow() const { return firstDataRow_; }
    void setFirstDataRow(int32_t r) { firstDataRow_ = r; }
    int32_t lastRow() const { return lastRow_; }
    void setLastRow(int32_t r) { lastRow_ = r; }
    std::string dateFormat(int32_t column) const;
    void setDateFormat(int32_t column, const std::string& format);

  private:
    int32_t importKind_;
    bool hasHeader_ = false;
    int32_t headerRow_ = -1;
    int32_t firstDataRow_ = 0;
    int32_t lastRow_ = -1;
    std::unordered_map<int32_t, std::string> dateFormats_;
};

// ---- Column-type sniffing of rows of cell texts.

using SniffRows = std::vector<std::vector<std::string>>;

// Number (1) or string (0) for each column of the longest row.
std::vector<int32_t> vote_column_types(const SniffRows& rows, const std::string& missing);
// Header row, first data row and number/string types. Ragged rows may throw
// std::out_of_range.
ImportHeaderColumnInfo guess_column_types(const SniffRows& rows, const std::string& missing,
                                          double tolerance);
// guess_column_types refined by date and category columns.
ImportHeaderColumnInfo sniff_column_types(const SniffRows& rows, const std::string& missing,
                                          double tolerance);
bool is_category_column(const std::vector<std::string>& cells, const std::string& missing);
// The texts other than the missing text hold 1 to 50 distinct values, and
// the distinct count is at most a fifth of the number of texts.
inline bool looksCategorical(const std::vector<std::string>& texts, const std::string& missing) {
    return is_category_column(texts, missing);
}

// The flat record of one sniff for the engine; all zero for bad input.
struct ColumnSniffResult {
    int32_t importKind;
    uint8_t hasHeader;
    int32_t headerRow;
    int32_t firstDataRow;
    int32_t lastRow;
    int32_t columnCount;
    int32_t* columnTypes; // columnCount entries (new[]), null when 0
    // The 1-based date columns in ascending order with their formats; null
    // when no column is a date.
    std::vector<std::pair<int32_t, std::string>>* dateFormats;
};

// Sniffs a STRING or STRARRAY value; never throws (a failure gives the
// all-zero record).
void sniff_value_columns(ColumnSniffResult* out, const ValueDescriptor* value, const char* missing,
                         double tolerance);
void free_column_sniff_result(ColumnSniffResult result);

// ---- The CSV dialect sniffer.

struct CSVDialect {
    char delimiter;           // 0 when none was found
    char quoteChar;           // '"' by default
    int32_t doubleQuote;      // quotes doubled inside quoted fields
    int32_t skipInitialSpace; // 1 delimiter followed by a space, 0 not, -1 unknown
    double skippedLines;      // blank lines before a file's first line
};

// Delimiter 0, quote '"', doubleQuote 0, skipInitialSpace -1, skippedLines 0.
void csv_dialect_defaults(CSVDialect* d);

enum class SniffRole : int { Delimiter = 0, Space = 1, Quote = 2 };

class AbstractSniffer {
  public:
    AbstractSniffer() = default;
    virtual ~AbstractSniffer();
};

class CSVSniffer : public AbstractSniffer {
  public:
    CSVSniffer();
    ~CSVSniffer() override;
    // Quote and delimiter from the four quote patterns (allowed empty: all).
    CSVDialect sniff(const std::string& sample, const std::vector<char>& allowed) const;
    // Delimiter from the per-line character frequencies.
    CSVDialect guessDelimiter(const std::string& sample, const std::vector<char>& allowed) const;
    // Both guesses over the first maxLines lines of a file, combined.
    CSVDialect sniffFile(const std::string& path, int maxLines) const;
    static void buildPatternTable();
};

// The text a regular expression reads as the character c literally.
std::string escapeRegexChar(char c);

// The engine's entries: the defaults for a null text or path; no exception
// leaves them (a failure gives the defaults).
void sniff_csv_text(CSVDialect* out, const char* text);
void sniff_csv_file(CSVDialect* out, const char* path, int max_lines);
