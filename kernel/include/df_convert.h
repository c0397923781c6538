// Dataframe services shared across the engine: turning values into
// dataframes, resolving column selectors, building and extending the label
// tables of string and category columns, and the operand services through
// which the string, relational and missing-value operators and the string
// intrinsics work on label and date cells by their texts. Every function that
// changes metadata follows the copy-on-write rule of df_metadata.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "df_metadata.h"
#include "value.h"
#include "workspace.h"

// The plain missing value that the conversions write into cells.
constexpr uint64_t DF_MISSING_BITS = 0x7FFFFFFF00000000ull;
// The key of a text that is no label: no cell holds it.
constexpr int32_t DF_NO_LABEL_KEY = INT32_MIN;

// ---- conversion and selection

// Header callbacks of value_make_dataframe: the text for column i, or null
// with *err set (the message posted).
using HeaderCallback = const char* (*)(WorkspaceInfo* ws, const ValueDescriptor* source, int64_t i,
                                       int* err);
// The text of element i of a string vector (storage order); "header #%d must
// be a string." and 71 when it has none.
const char* header_from_vector(WorkspaceInfo* ws, const ValueDescriptor* header, int64_t i,
                               int* err);
// source points at the first of consecutive argument slots; slot i must hold
// one string ("header #%d must be a single value." 41, "... must be a
// string." 71).
const char* header_from_arguments(WorkspaceInfo* ws, const ValueDescriptor* source, int64_t i,
                                  int* err);

// Turns the value into a dataframe in place (a dataframe is left as it is):
// 0, or 30, 41, 71, 117; -105 and -71 for a missing or textless header of a
// string. With use_headers, headers names the columns through callback.
int value_make_dataframe(WorkspaceInfo* ws, ValueDescriptor* v, const ValueDescriptor* headers,
                         bool use_headers, HeaderCallback callback);

// The 0-based column of df that element i of the selector names, or minus an
// engine error number (58, 71, 117, 674; messages posted as described there).
int64_t column_index_from_value(WorkspaceInfo* ws, const ValueDescriptor* df,
                                const ValueDescriptor* selector, int64_t i);

// Gives the matrix a new metainfo of date columns with default names and
// default_date_format_copy(format_length) as their format: 0 or 30.
int dataframe_all_date_columns(WorkspaceInfo* ws, ValueDescriptor* v, size_t format_length);
// "%Y-%m-%d" for 0, else a heap copy of that many characters of
// "%Y-%m-%d %H:%M:%S.%L" (all of it when longer); null when out of memory.
char* df_date_format_copy(size_t length);

// The rows of a grouped aggregation: v's data are replaced by data (rows x
// v's columns, taken over) and, for a dataframe grouped by column g > 0, the
// group column's metadata moves to the front. 0, or 30 (data freed, v
// unchanged).
int aggregate_result_install(WorkspaceInfo* ws, ValueDescriptor* v, uint64_t g, double* data,
                             int64_t rows);

// -1, 0 or 1 for ascending sorts of signed 32-bit integers.
int int32_compare(const void* a, const void* b);

// Replaces a MAT, SCALAR or dataframe value by its texts in storage order (a
// STRING for one element, else a STRARRAY of its shape): labels and dates of
// text columns, special values as their texts, other elements by "%.*g" at
// the precision, or in mode 0 the characters packed in the cell (at most
// seven). 0, 71 for another type, 30.
int value_to_text_array_ex(WorkspaceInfo* ws, ValueDescriptor* v, int precision, int mode);
// value_to_text_array_ex in mode 1.
int value_to_text_array(WorkspaceInfo* ws, ValueDescriptor* v, int precision);

// ---- label services

// Gives the new record r a label table built from the cells of column i
// (dates through source's format when source is a date column, else
// "%.15g"), keys in the byte order of the texts, and turns the cells into
// keys: 0, or 30 (r is then left without a table and the cells unchanged).
int category_labels_from_numbers(columnMetadata* r, const ValueDescriptor* v, double* cells,
                                 uint64_t i, const columnMetadata* source);
// The record column i should have after equal labels are merged: the old
// one when nothing changed, else a new record (cells rewritten). Null with
// *err 731, 733 or 30.
columnMetadata* category_column_normalize(WorkspaceInfo* ws, metainfoRecord* m,
                                          const ValueDescriptor* v, double* cells, uint64_t i,
                                          int* err);
// The key in a's labels of the text that b's labels give k, adding it to a's
// (private) table and to t when a has no such text; 0 for a NaN key.
double category_key_translate(tbbGenericStrIntHash t, columnMetadata* a, const columnMetadata* b,
                              char* buf_a, char* buf_b, double k);
// Copy-on-write: column i of the value gets a new record whose labels are a
// clone of the old ones plus every text of s under new keys. 0, 731, 733, 30.
int category_column_add_labels(WorkspaceInfo* ws, ValueDescriptor* v, uint64_t i,
                               const ValueDescriptor* s);

// ---- operand services

// The text of one cell of a value for comparisons: the label or date text of
// a string, category or date column (*is_text set to 1), else the cell's own
// 8 bytes (the returned pointer is the cell).
const char* dataframe_cell_text(WorkspaceInfo* ws, const ValueDescriptor* v, const double* cell,
                                int* is_text, char* buf, size_t size);
// 1 equal, 0 different, -1 when the test does not apply (no dataframe, no
// text from metadata, or a text missing).
int category_labels_equal(WorkspaceInfo* ws, const ValueDescriptor* a, const double* cell_a,
                          const ValueDescriptor* b, const double* cell_b, char* buf_a, char* buf_b,
                          size_t size);
// 1 and *order when the test applies, 0 otherwise. n: the plain operand's
// length (compared over its first n bytes when only one text is a label).
int category_labels_compare(WorkspaceInfo* ws, const ValueDescriptor* a, const double* cell_a,
                            const ValueDescriptor* b, const double* cell_b, size_t n, char* buf_a,
                            char* buf_b, size_t size, int* order);
// A dataframe and a string operand (either order): the string becomes the
// keys (or dates) of the dataframe's first column; otherwise 731.
int check_dataframe_string_operands(WorkspaceInfo* ws, ValueDescriptor* a, ValueDescriptor* b);
// 0, or 1 (columns of different types), 71 (different label tables) or the
// error of string_to_column_keys.
int dataframe_string_to_keys(WorkspaceInfo* ws, ValueDescriptor* s, const ValueDescriptor* df);
// The string operand s becomes the keys of column j (dates for a date column);
// with add set, texts that are no labels are added to df's column first.
// 0, or 30, 117, 731, 733, 735 with s unchanged.
int string_to_column_keys(WorkspaceInfo* ws, ValueDescriptor* df, uint64_t j, ValueDescriptor* s,
                          bool add);
// The value becomes its string form (labels, dates, numbers as "%.<p>g"; with
// numbers_as_text clear, number cells are their 8 bytes of character data).
// 0, or 30, 71 with the value unchanged.
int value_to_strings(WorkspaceInfo* ws, ValueDescriptor* v, int precision, bool numbers_as_text);
int value_to_strings_formatted(WorkspaceInfo* ws, ValueDescriptor* v, int precision);
// 2 when every column of a non-empty dataframe is a string or category
// column with a record (also for no columns), else 0.
int dataframe_all_text_columns(WorkspaceInfo* ws, const ValueDescriptor* v);
// The columnType of column j; number for anything that has none.
uint32_t dataframe_column_type(WorkspaceInfo* ws, const ValueDescriptor* v, uint64_t j);

// A label transform: a new heap text for a label, from the caller's
// arguments; null when out of memory.
using LabelTransform = char* (*)(const char* label, void* args);
// Every column's labels are replaced by transformed copies (new records,
// copy on write): 0, or 731, 733, 117, 30 with df unchanged.
int category_string_op(WorkspaceInfo* ws, ValueDescriptor* df, LabelTransform t, void* args);

// ---- column names in index expressions

struct FrameBounds;
// The name in slot (a string) becomes the 1-based number of the column that
// it names in the value being indexed (the nearest reference slot below).
// 0, or -105, -71, 117, 472 (messages posted); the caller raises |result|.
int column_name_to_index(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb, int top,
                         ValueDescriptor* slot);
// A name or a vector of names becomes an n x 1 matrix of column numbers:
// 0, or 71, 117, 472, 732, 30 with the slot unchanged.
int column_names_to_indices(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                            int top, ValueDescriptor* slot);
