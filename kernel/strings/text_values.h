// The handlers build their texts in std::string and std::vector and map any
// exception (memory running out, a text longer than the library allows) to
// error 30 "Insufficient memory" at their boundary.
//
// What the string intrinsics share: reading the texts of STRING, string-array
// and character values (zero bytes inside a text kept), storing new STRING,
// string-array and number results into a slot, and the small numeric
// argument readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "value.h"
#include "workspace.h"

struct columnMetadata;

namespace strs {

struct Text {
    const char* p = "";
    uint64_t n = 0;
};

// Bytes of a character element before its first zero byte, at most max; it
// reads no byte past the first zero or max.
uint64_t bounded_length(const char* p, uint64_t max);

// Number of texts of a value: 1 for a STRING or SCALAR, rows x cols for a
// string array or MAT, 0 for every other value.
int64_t text_count(const ValueDescriptor* v);
// Text k of a STRING (k ignored), a string array (its full size - 1 bytes) or
// the character element k of a MAT or SCALAR (real block; the empty
// matrix's one element is the empty text); false otherwise.
bool text_at(const ValueDescriptor* v, int64_t k, Text* out);

// Each store releases what the slot held and leaves it owning the result;
// 0 or 30 (the slot unchanged).
int store_string(WorkspaceInfo* ws, ValueDescriptor* slot, const char* p, uint64_t n);
// store_string into the slot's own block where it has one: an owned real
// MAT's buffer (a 1 x 1 matrix's word holds a text of up to 7 characters) or
// an owned STRING's (a format text pushed for the call) is grown or shrunk to
// the text's words and keeps it; any other slot as store_string.
int store_string_in_place(WorkspaceInfo* ws, ValueDescriptor* slot, const char* p, uint64_t n);
int store_strarray(WorkspaceInfo* ws, ValueDescriptor* slot, int64_t rows, int64_t cols,
                   const std::vector<std::string>& texts);
// The column record of column c of a dataframe value, or null (no column
// list, no record for the column).
const columnMetadata* dataframe_column(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t c);
// Whether the dataframe value has its column list.
bool dataframe_has_columns(WorkspaceInfo* ws, const ValueDescriptor* v);
// Whether a column shows texts: string, category and date columns.
bool text_column(const columnMetadata* meta);

// A string array built text by text into one packed area, stored in one
// allocation at the end.
struct StringArrayBuilder {
    std::vector<uint64_t> sizes; // with the terminator
    std::string area;            // the texts, each followed by its zero byte
    void add(const char* p, size_t n) {
        area.append(p, n);
        area.push_back('\0');
        sizes.push_back(n + 1);
    }
    int store(WorkspaceInfo* ws, ValueDescriptor* slot, int64_t rows, int64_t cols) const;
};

// A real MAT of rows x cols, or an inline SCALAR when scalar is set.
int store_numbers(WorkspaceInfo* ws, ValueDescriptor* slot, int64_t rows, int64_t cols,
                  const std::vector<double>& x, bool scalar);

// The number of a SCALAR or one-element MAT; false for any other value.
bool single_number(const ValueDescriptor* v, double* out);
// The piece of t that strsect cuts from the 1-based position start (a
// negative one counts from the end), length bytes of it (a negative length,
// or none when has_length is false: the rest of the text); a NaN start or
// length stands for the text's start or its rest. It lies within t.
Text text_section(Text t, double start, double length, bool has_length);
// Rounding halves away from zero into int64 (NaN and out-of-range values give
// INT64_MIN, as the processor's conversion does).
int64_t round_to_int64(double x);

// snprintf into a string of exactly the needed length (empty when the
// format cannot be printed).
template <class... Args> std::string print_text(const char* format, Args... args) {
    char small[256];
    const int n = snprintf(small, sizeof small, format, args...);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    snprintf(out.data(), out.size(), format, args...);
    out.resize(size_t(n));
    return out;
}

} // namespace strs
