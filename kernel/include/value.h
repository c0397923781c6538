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
constexpr uint32_t TYPE_MASK = 0x7F;          // the TypeCode
constexpr uint32_t KEEP_BIT7 = 0x80;          // kept by every type change; procedure: referenced
constexpr uint32_t PROC_HAS_GLOBALS = 0x100;  // procedure records: holds global references
constexpr uint32_t PROC_RETURNS_MASK = 0x7FE00;     // procedure records: number of returns
constexpr uint32_t PROC_RETURNS_SHIFT = 9;
constexpr uint32_t PROC_ARGS_MASK = 0x1FF80000;     // procedure records: number of arguments
constexpr uint32_t PROC_ARGS_SHIFT = 19;
constexpr uint32_t REFERENCED = 0x400;        // data records: referenced by this compilation
constexpr uint32_t REFERENCE = 0x800;         // reference slot: rows addresses the value
constexpr uint32_t TARGET = 0x1000;           // assignment target: rows holds the record offset
constexpr uint32_t COMPLEX = 0x2000;          // all real parts, then all imaginary parts
constexpr uint32_t EMPTY = 0x4000;            // the empty matrix
constexpr uint32_t BORROWED = 0x8000;         // data belongs to another holder
constexpr uint32_t FRAME_OWNED = 0x10000;     // data belongs to a procedure frame
constexpr uint32_t NOT_OWNED = 0x18000;       // both ownership bits: owns nothing
constexpr uint32_t FRAME_LEVEL_MASK = 0x3FFC0000;  // with FRAME_OWNED alone: the call level
constexpr uint32_t FRAME_LEVEL_SHIFT = 18;
constexpr uint32_t DATAFRAME = 0x40000000;    // a MAT described by column metadata

constexpr uint32_t SCALAR_WORD = 0x18010;     // a plain inline scalar
constexpr uint32_t MARKER_WORD = 0x1E010;     // an argument-list marker
constexpr uint32_t EMPTY_MATRIX_WORD = 0x4006;
}  // namespace tw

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
    uint32_t type;  // TypeWord
    uint32_t pad_;
    uint64_t count;  // 8-byte words of heap data
    void* data;
    int64_t rows;  // rows; 1 for a string; dimensions of an ARRAY; target offset; reference
    int64_t cols;  // columns; byte length with NUL of a STRING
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

inline uint32_t type_code(const ValueDescriptor* v) { return v->type & tw::TYPE_MASK; }
inline bool value_owns_data(const ValueDescriptor* v) {
    return (v->type & (tw::BORROWED | tw::FRAME_OWNED)) == 0;
}
inline bool value_is_complex(const ValueDescriptor* v) { return (v->type & tw::COMPLEX) != 0; }
inline bool value_is_dataframe(const ValueDescriptor* v) {
    return (v->type & tw::DATAFRAME) != 0;
}

// Missing values: NaNs whose upper 32 bits are 0x7FFFFFFF and whose lower 32
// bits carry a code.
constexpr uint64_t MISSING_DEFAULT_BITS = 0x7FFFFFFF0000FFFFull;  // the ordinary missing value
constexpr uint64_t MISSING_DOT_BITS = 0x7FFFFFFF00000000ull;      // written as a lone dot
constexpr uint64_t missing_with_code(uint32_t code) {
    return 0x7FFFFFFF00000000ull | code;
}
// A double is a NaN-coded value when its upper 16 bits, sign cleared, are at
// least 0x7FF1.
inline bool is_nan_coded_bits(uint64_t bits) { return ((bits >> 48) & 0x7FFF) >= 0x7FF1; }

// Per-element entry of StringArrayData: n entries, then the packed texts.
struct StringArrayEntry {
    uint64_t offset;  // byte offset of the text within the text area
    uint64_t size;    // bytes of the text including its NUL
};
static_assert(sizeof(StringArrayEntry) == 16);

struct WorkspaceInfo_struct;

// Release. A slot owns its data exactly when neither ownership bit is set;
// releasing sets both bits, so releasing a released slot does nothing.
void value_free_data(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata);
void value_release(WorkspaceInfo_struct* ws, ValueDescriptor* v);
void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata);
void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v);
