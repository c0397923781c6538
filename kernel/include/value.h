// The engine's value slot: the 56-byte record that holds every value on the
// operand stack, in arguments, in procedure locals, in global symbol records and
// in structure members, with its type word, type codes and heap data layouts.
#pragma once

#include <cstddef>
#include <cstdint>

// Type codes (bits 0-6 of the type word). The run-time value types are MAT,
// STRING, STRARRAY, SCALAR, ARRAY, GSTRUCT, PGSTRUCT and SPARSEMAT; the other
// numbers name operand forms in code words and symbol kinds (an L in front marks
// the procedure-local form of the same operand).
enum TypeCode : uint32_t {
    LSTRARRAY = 2,
    SCAL = 3,
    INTSCAL = 4,
    KEYWORD = 5,
    MAT = 6,
    LMAT = 7,
    PROC = 8,
    FUN = 9,
    LSTR = 10,
    IND = 11,
    STRCON_ORVIK = 12,
    STRING = 13,
    FARG = 14,
    STRARRAY = 15,
    SCALAR = 16,
    ARRAY = 17,
    LARRAY = 18,
    GSTRUCT = 19,
    LGSTRUCT = 20,
    GSTRUCTELEM = 21,
    LGSTRUCTELEM = 22,
    PGSTRUCT = 23,
    LPGSTRUCT = 24,
    PRGSTRUCTELEM = 25,
    LPRGSTRUCTELEM = 26,
    SLPGSTRUCT = 27,
    DRIXGSTRUCT = 28,
    LDRIXGSTRUCT = 29,
    DRIXGSTRUCTELEM = 30,
    LDRIXGSTRUCTELEM = 31,
    PRGSTRUCT = 32,
    LPRGSTRUCT = 33,
    PRDRIXGSTRUCT = 34,
    LPRDRIXGSTRUCT = 35,
    PRDRIXGSTRUCTELEM = 36,
    LPRDRIXGSTRUCTELEM = 37,
    SPARSEMAT = 38,
    LSPARSEMAT = 39,
};

// Bits of the type word.
namespace tw {
constexpr uint32_t TYPE_MASK = 0x7F;            // the TypeCode
constexpr uint32_t KEEP_BIT7 = 0x80;            // kept by every type change; procedure: referenced
constexpr uint32_t PROC_HAS_GLOBALS = 0x100;    // procedure records: holds global references
constexpr uint32_t PROC_RETURNS_MASK = 0x7FE00; // procedure records: number of returns
constexpr uint32_t PROC_RETURNS_SHIFT = 9;
constexpr uint32_t PROC_ARGS_MASK = 0x1FF80000; // procedure records: number of arguments
constexpr uint32_t PROC_ARGS_SHIFT = 19;
constexpr uint32_t REFERENCED = 0x400;            // data records: referenced by this compilation
constexpr uint32_t REFERENCE = 0x800;             // reference slot: rows addresses the value
constexpr uint32_t TARGET = 0x1000;               // assignment target: rows holds the record offset
constexpr uint32_t COMPLEX = 0x2000;              // all real parts, then all imaginary parts
constexpr uint32_t EMPTY = 0x4000;                // the empty matrix
constexpr uint32_t BORROWED = 0x8000;             // data belongs to another holder
constexpr uint32_t FRAME_OWNED = 0x10000;         // data belongs to a procedure frame
constexpr uint32_t NOT_OWNED = 0x18000;           // both ownership bits: owns nothing
constexpr uint32_t FRAME_LEVEL_MASK = 0x3FFC0000; // with FRAME_OWNED alone: the call level
constexpr uint32_t FRAME_LEVEL_SHIFT = 18;
constexpr uint32_t DATAFRAME = 0x40000000; // a MAT described by column metadata

constexpr uint32_t SCALAR_WORD = 0x18010; // a plain inline scalar
constexpr uint32_t MARKER_WORD = 0x1E010; // an argument-list marker
constexpr uint32_t EMPTY_MATRIX_WORD = 0x4006;
} // namespace tw

// The inline word: a scalar's double, an argument-list marker's coded NaN, a
// dataframe's metadata key held as a double, or a structure's definition id and
// member count.
union ValueInline {
    double d;
    uint64_t u;
    struct {
        uint32_t def_id;
        int32_t members;
    } st;
};

struct ValueDescriptor {
    ValueInline inl;
    uint32_t type; // TypeWord
    uint32_t pad_;
    uint64_t count; // 8-byte words of heap data
    void* data;
    int64_t rows; // rows; 1 for a string; dimensions of an ARRAY; target offset; reference
    int64_t cols; // columns; byte length with NUL of a STRING
    uint64_t extra;
};

static_assert(sizeof(ValueDescriptor) == 56, "value slot is 56 bytes");
static_assert(offsetof(ValueDescriptor, inl) == 0);
static_assert(offsetof(ValueDescriptor, type) == 8);
static_assert(offsetof(ValueDescriptor, count) == 16);
static_assert(offsetof(ValueDescriptor, data) == 24);
static_assert(offsetof(ValueDescriptor, rows) == 32);
static_assert(offsetof(ValueDescriptor, cols) == 40);
static_assert(offsetof(ValueDescriptor, extra) == 48);

inline uint32_t type_code(const ValueDescriptor* v) {
    return v->type & tw::TYPE_MASK;
}
inline bool value_owns_data(const ValueDescriptor* v) {
    return (v->type & (tw::BORROWED | tw::FRAME_OWNED)) == 0;
}
inline bool value_is_complex(const ValueDescriptor* v) {
    return (v->type & tw::COMPLEX) != 0;
}
inline bool value_is_dataframe(const ValueDescriptor* v) {
    return (v->type & tw::DATAFRAME) != 0;
}

// Whether any of the n argument slots below and at top is an assignment
// target. With an argument left out of an assigned call the target's slot
// lies where the first argument is looked for; a handler whose underflow
// test only compares with the floor must refuse it (error 105) rather than
// read it as a value.
inline bool target_among_arguments(const ValueDescriptor* stack, int top, int n) {
    for (int i = top - n + 1 > 1 ? top - n + 1 : 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET) return true;
    return false;
}
// The empty flag stands for the one missing element of the empty matrix: a
// result of more elements that an operator made from the empty matrix is a
// matrix of its own, which the rest of the engine reads and indexes as such.
inline void value_drop_empty_past_one(ValueDescriptor* v) {
    if (v->rows * v->cols > 1) v->type &= ~tw::EMPTY;
}

// Truncations toward zero as the processor's conversion does them: NaN and
// values outside the range give INT64_MIN (INT32_MIN) instead of undefined
// behaviour.
inline int64_t truncate_to_int64(double x) {
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(x);
}
inline int32_t truncate_to_int32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// An Orvik number used as an index, a count or a size, truncated toward zero:
// true with *out set when it lies in [lo, hi]; false for a missing value, a
// NaN, an infinity or a number outside the range (*out untouched). Every
// number that selects memory goes through here rather than through a cast, so
// that no out-of-range double turns into a wrapped or saturated integer that
// then passes a range check.
inline bool number_to_index(double x, int64_t lo, int64_t hi, int64_t* out) {
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return false;
    const int64_t k = static_cast<int64_t>(x);
    if (k < lo || k > hi) return false;
    *out = k;
    return true;
}

// Missing values: NaNs whose upper 32 bits are 0x7FFFFFFF and whose lower 32
// bits carry a code.
constexpr uint64_t MISSING_DEFAULT_BITS = 0x7FFFFFFF0000FFFFull; // the ordinary missing value
constexpr uint64_t MISSING_DOT_BITS = 0x7FFFFFFF00000000ull;     // written as a lone dot
constexpr uint64_t missing_with_code(uint32_t code) {
    return 0x7FFFFFFF00000000ull | code;
}
// A double is a NaN-coded value when its upper 16 bits, sign cleared, are at
// least 0x7FF1.
inline bool is_nan_coded_bits(uint64_t bits) {
    return ((bits >> 48) & 0x7FFF) >= 0x7FF1;
}

// Per-element entry of StringArrayData: n entries, then the packed texts.
struct StringArrayEntry {
    uint64_t offset; // byte offset of the text within the text area
    uint64_t size;   // bytes of the text including its NUL
};
static_assert(sizeof(StringArrayEntry) == 16);

struct WorkspaceInfo_struct;
struct StructMemberSlot;

// Release. A slot owns its data exactly when neither ownership bit is set;
// releasing sets both bits, so releasing a released slot does nothing.
void value_free_data(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata);
void value_release(WorkspaceInfo_struct* ws, ValueDescriptor* v);
// As value_free_data, with sparse matrices and structures freed by their own release.
void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata);
void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v);

// Words of heap data needed for a block of the given bytes.
constexpr uint64_t words_for_bytes(uint64_t bytes) {
    return (bytes + 7) / 8;
}

// Constructors. Each overwrites the type word; none frees what the slot held
// before unless said. Functions returning int give 0 or an engine error number.
void value_set_scalar(ValueDescriptor* v, double x);
void value_set_missing(ValueDescriptor* v); // the lone-dot missing value
// An owned real MAT adopting data (rows * cols doubles).
void value_set_matrix(ValueDescriptor* v, double* data, int64_t rows, int64_t cols);
// value_set_matrix with the dataframe flag and the key of the column-list
// record (which describes `columns` columns) in the inline word.
void value_set_dataframe(ValueDescriptor* v, double* data, int64_t rows, int64_t columns,
                         uint32_t key);
// An owned STRING adopting text: a malloc'd block of ceil(length / 8) words,
// length counting the NUL.
void value_set_string(ValueDescriptor* v, char* text, int64_t length);
// value_set_string over a fresh copy of text; 30 when out of memory (slot unchanged).
int value_set_string_copy(ValueDescriptor* v, const char* text);
// An owned STRARRAY of rows x cols NUL-terminated texts given row-major; 436
// when rows * cols is 0 (type word 0), 30 when out of memory (slot unchanged).
int value_set_string_array(ValueDescriptor* v, int64_t rows, int64_t cols,
                           const char* const* texts);
// The empty matrix: 1 x 1 holding the default missing value; 30 when out of
// memory (data null, count 0).
int value_set_empty(ValueDescriptor* v);
// The argument-list marker of an intrinsic code.
void value_set_marker(ValueDescriptor* v, uint32_t code);
// Replaces the data (the old block is freed whoever owns it) by a one-element
// string array holding text cut to size - 1 characters; the type word is left
// to the caller. 30 when out of memory (slot unchanged).
int value_store_single_string(ValueDescriptor* v, const char* text, size_t size);

// Conversions in place; 0 or an engine error number.
int value_scalar_to_matrix(ValueDescriptor* v); // 30: slot unchanged, data null
int value_scalar_to_array(ValueDescriptor* v);  // 30: slot unchanged
int value_string_to_char_matrix(ValueDescriptor* v);
int array_to_matrix(ValueDescriptor* v);
int value_string_to_strarray(ValueDescriptor* v);
int value_strarray_to_string(ValueDescriptor* v);

// Readers: they never change the slot.
int value_get_double(const ValueDescriptor* v, double* out);        // 0, else -1
int value_get_single_double(const ValueDescriptor* v, double* out); // 0, else -1
int value_get_int(const ValueDescriptor* v, int32_t* out);          // 0, else -1
int value_get_seed(const ValueDescriptor* v, uint64_t* out);        // 0, else -1
// On failure these two return 0.0 and set *err to 1; value_get_scalar also
// sets it to 0 on success.
double value_get_scalar(const ValueDescriptor* v, int* err);
double value_get_double_at(const ValueDescriptor* v, int64_t i, int* err);
// 0 and the text; 1 when not a string, 2 when a string array has more than one element.
int value_get_string_ptr(const ValueDescriptor* v, char** out);
// Text of a STRING, or element i of a STRARRAY (element 0 when i is outside);
// null for other values.
char* value_string_ptr_at(const ValueDescriptor* v, int64_t i);
char* value_string_ptr(const ValueDescriptor* v);
// Length without the NUL; i must be a valid element index. 0 for other values.
int64_t value_string_length_at(const ValueDescriptor* v, int64_t i);
int64_t value_string_length(const ValueDescriptor* v);
int64_t value_string_count(const ValueDescriptor* v);
// Fills out[0 .. rows*cols - 1] with every element's text; 71 when not a STRARRAY.
int value_string_array_pointers(const ValueDescriptor* v, char** out);
// A SCALAR is seen as one double (its inline word), a MAT as its data; any
// other value gives its type code.
int value_data_view(ValueDescriptor* v, int64_t* count, double** data);
int value_matrix_view(ValueDescriptor* v, int64_t* rows, int64_t* cols, double** data);
// Element index of (r, c) with broadcasting: a column outside the value
// addresses column 0, a row outside it row 0.
int64_t value_cell_index(const ValueDescriptor* v, int64_t r, int64_t c);

// Text of an element: a STRING's text, a STRARRAY's element (broadcast as
// value_cell_index), a dataframe's labelled or dated cell; null otherwise.
// buf (size bytes) receives texts that have to be formatted.
const char* value_text_rc(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r, int64_t c,
                          char* buf, size_t size);
const char* value_text_at(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r, int64_t c);
const char* value_text_row_buf(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r,
                               char* buf, size_t size);
const char* value_text_row(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r);
// The _checked forms set *err to 1 when there is no text and leave it otherwise.
const char* value_text_row_checked(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r,
                                   int* err);
const char* value_text_first_buf(WorkspaceInfo_struct* ws, const ValueDescriptor* v, char* buf,
                                 size_t size);
const char* value_text_first(WorkspaceInfo_struct* ws, const ValueDescriptor* v);
const char* value_text_first_checked(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int* err);

// Strings in structure members. 508 unless the member is a STRING member of
// that name (ignoring case).
// The member takes text (a malloc'd block padded to 8 bytes) as its value.
int member_set_string_by_name(StructMemberSlot* member, const char* name, char* text);
// The member receives src's text: moved from an owned STRING (src is then
// marked not owned), copied otherwise. 71 unless src is a string, 165 for a
// string array of other than one element, 30 when out of memory.
int member_set_string_value_by_name(StructMemberSlot* member, const char* name,
                                    ValueDescriptor* src);
// Moves (src owned) or copies a string array into a member's value slot; 30
// when out of memory.
int member_set_strarray(ValueDescriptor* slot, ValueDescriptor* src);
// Name of the workspace's structure definition with that id, or "(not found)".
const char* struct_def_name(WorkspaceInfo_struct* ws, uint32_t id);

// Result buffers: the data of the first listed operand that owns its data and
// holds exactly n words, else a fresh n-word block (null when out of memory).
// The caller must make sure the operand whose buffer was taken is not freed again.
double* result_buffer1(const ValueDescriptor* a, uint64_t n);
double* result_buffer2(const ValueDescriptor* a, const ValueDescriptor* b, uint64_t n);
double* result_buffer3(const ValueDescriptor* a, const ValueDescriptor* b, const ValueDescriptor* c,
                       uint64_t n);
// The operands follow n and end with a null pointer.
double* result_buffer_any(uint64_t n, ...);
// a's own buffer when it owns n words; else a fresh block with a copy of a's
// first n words (zeros past a's data).
double* owned_copy_buffer(const ValueDescriptor* a, uint64_t n);
void copy_doubles(void* dst, const void* src, uint64_t n); // overlap allowed
void* memdup(const void* p, size_t size);

// Argument lists of variable-argument intrinsics.
// The marker's code, turning the slot into a plain scalar; 0 for other slots.
uint32_t take_arg_marker(ValueDescriptor* slot);
// Number of arguments above the marker of code, looked for min .. max slots
// below top and never at or below floor; -1 when there is none.
int count_marked_args(int min, int max, uint32_t code, int floor, ValueDescriptor* stack, int top);
// Posts "'name' requires ... arguments, got n" for the intrinsic of code.
void report_arg_count_error(int min, int max, uint32_t code, WorkspaceInfo_struct* ws,
                            const ValueDescriptor* stack, int top);
// n doubles as "%.6g" texts in fresh 64-byte blocks; 30 when out of memory
// (nothing is kept, out[] all null).
int doubles_to_texts(const double* x, int64_t n, char** out);

// Shape classification of the element-wise string and comparison handlers.
int classify_operand_shape(ValueDescriptor* v, int64_t target_rows, int64_t target_cols,
                           int* rows_match, int* cols_match);

struct OperandPairShape {
    int64_t rows;
    int64_t cols;
    uint32_t flags;
    uint32_t mode;
};
static_assert(sizeof(OperandPairShape) == 24);

namespace pair_flag {
constexpr uint32_t ROWS_EQUAL = 1;
constexpr uint32_t COLS_EQUAL = 2;
constexpr uint32_t B_COLS_A_ROWS = 4;
constexpr uint32_t B_ROWS_A_COLS = 8;
constexpr uint32_t A_ONE_ROW = 16;
constexpr uint32_t A_ONE_COL = 32;
constexpr uint32_t B_ONE_ROW = 64;
constexpr uint32_t B_ONE_COL = 128;
} // namespace pair_flag

// 0 and the result shape, flags and mode, or 520 when the shapes do not combine.
int classify_operand_pair(const ValueDescriptor* a, const ValueDescriptor* b,
                          OperandPairShape* out);

inline bool flags_all(uint32_t a, uint32_t b) {
    return (a & b) == b;
}
inline uint32_t flags_any(uint32_t a, uint32_t b) {
    return a & b;
}
inline int flags_match(uint32_t a, uint32_t b) {
    if ((a & b) == b) return 2;
    return (a & b) ? 1 : 0;
}
