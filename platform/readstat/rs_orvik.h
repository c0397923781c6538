// The statistics-file layer the engine calls: SAS (".sas7bdat" with an
// optional ".sas7bcat" catalog, ".xpt"), Stata (".dta") and SPSS (".sav",
// ".zsav", ".por") files read through Debian's ReadStat.
//
// Contracts: every block handed out is malloc'ed and belongs to the caller;
// text lists (names, labels, texts, messages) are StringArrayData: n 16-byte
// entries {u64 offset into the text area, u64 size with the NUL}, then the
// texts; numeric blocks are doubles, a data block rows x columns in row
// order; counts are 32-bit; every out pointer and count is cleared first.
// A failure returns nonzero with the library's messages as a list.
//
// Choices of the layer: the reader is chosen by the file name's extension
// (any case); column numbers count from 0; a row range is {first, last},
// both counted from 1 and included, a last row of 0 meaning to the end;
// column types are 0 string, 1 number, 3 date; dates (recognised by their
// display formats: SAS DATE, DATETIME, MMDDYY, ...; Stata %td, %tc; SPSS
// DATE, ADATE, DATETIME, ...) become POSIX seconds; system, tagged and
// user-defined missing values become the missing value; a number read from
// a string column is the missing value.
#pragma once

#include <cstdint>

extern "C" {

// The missing-value text of a workspace for the text results; the engine
// registers it once (without one, ".").
using rs_orvik_missing_text_fn = const char* (*)(void* workspace);
void rs_orvik_set_missing_text(rs_orvik_missing_text_fn callback);

// A file's columns, value labels and row count held open for the lookups.
int rs_orvik_context_open(const char* path, const char* second_path, const char* encoding,
                          void** messages, int32_t* message_count, int32_t* rows, int32_t* columns,
                          void** context);
// One type value per column.
int rs_orvik_context_get_header_types_extended(void* context, double** types, int32_t* count,
                                               int32_t reserved);
int rs_orvik_context_get_headers(void* context, void** names, int32_t* count);
// The value labels of a column: their values and their texts, in the file's
// order (a label of a text value has the missing value). No blocks for a
// column without labels or outside the file.
int rs_orvik_context_get_lookups(void* context, int32_t column, double** values,
                                 int32_t* value_count, void** labels, int32_t* label_count);
// The numbers of the number and date columns that have value labels.
int rs_orvik_context_get_lookup_idxs(void* context, double** indices, int32_t* count);
// The numbers of the date columns whose values have a time of day.
int rs_orvik_context_get_datetime_idxs(void* context, double** indices, int32_t* count);
int rs_orvik_context_close(void* context);

int rs_orvik_headers(const char* path, const char* encoding, void** messages,
                     int32_t* message_count, void** names, int32_t* count);
// The rows of row_range and the columns listed (all of them for a null
// list), as numbers.
int rs_orvik_data_only(const char* path, const char* encoding, void** messages,
                       int32_t* message_count, double** data, int32_t* rows, int32_t* columns,
                       const double* row_range, const double* selection, int32_t selection_count);
// The same as texts: numbers in their shortest exact form, dates as
// "%Y-%m-%d" (or with " %H:%M:%S" for date-times), missing values as the
// workspace's missing-value text.
int rs_orvik_string_data(void* workspace, const char* path, const char* encoding, void** messages,
                         int32_t* message_count, void** texts, int32_t* rows, int32_t* columns,
                         const double* row_range, const double* selection, int32_t selection_count);

// The text rs_orvik_string_data gives a value that rs_orvik_data_only read
// as x from a number column (kind 0), a date column (1) or a date-time
// column (2): the missing value as the workspace's missing-value text. At
// most size bytes are written, the NUL included; returns the text's length.
int32_t rs_orvik_cell_text(void* workspace, double x, int32_t kind, char* text, int32_t size);

// Progress of a read: the share of the rows read and the caller's context; a
// non-zero answer stops the read.
using rs_orvik_progress_fn = int (*)(double progress, void* context);
// Numbers and texts of one file in one pass, for the IDE's import: the
// columns listed in numeric_columns as numbers (dates as POSIX seconds) and
// those in string_columns as texts with the workspace's missing-value text,
// each list holding column numbers from 1; with both lists empty the number
// and date columns are read as numbers and the string columns as texts. The
// rows {a, b} count from 1, a included, b excluded, and b not above a reads
// to the end. With names non-zero the names of all columns are returned. The
// catalog (second_path, may be null) gives a SAS file its value labels.
// A missing cell of a text column (a missing number read as text, an SPSS
// user-missing text) reads as missing_text, or as the workspace's
// missing-value text when missing_text is null.
int rs_orvik_data_ex(void* workspace, const char* path, const char* second_path,
                     const char* encoding, void** messages, int32_t* message_count,
                     double** numbers, int32_t* number_rows, int32_t* number_columns, void** texts,
                     int32_t* text_rows, int32_t* text_columns, int32_t names_wanted, void** names,
                     int32_t* name_count, const double* row_range, const double* string_columns,
                     int32_t string_count, const double* numeric_columns, int32_t numeric_count,
                     rs_orvik_progress_fn progress, void* context, const char* missing_text);
}
