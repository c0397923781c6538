// The stored records of a data archive: the record behind the common binary
// header, the 144-byte directory entry, the pieces of a sparse record and of
// a structure record, the kinds and the status numbers that the archive
// intrinsics report. Every record here is a byte-exact image of the file.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t ARCHIVE_VERSION = 2;
constexpr uint32_t ARCHIVE_VERSION_OLD = 1;
constexpr uint32_t ARCHIVE_DATA_BASE = 128;
constexpr uint32_t ARCHIVE_RECORD_OFFSET = 40;
constexpr int64_t ARCHIVE_ENTRY_SIZE = 144;
constexpr int ARCHIVE_NAME_SIZE = 80; // 79 characters and the NUL
constexpr int64_t ARCHIVE_MOVE_CHUNK = 0x100000;
constexpr uint64_t ARCHIVE_LARGE_LIMIT = 0x7FFFFFFE;

// The 88 bytes behind the common header (file offsets 40 to 127).
struct archiveRecord {
    uint32_t reserved0; // 1 at creation; carried unchanged
    uint32_t reserved4;
    uint64_t reserved8;
    int64_t varCount;
    uint32_t dataBase;
    unsigned char reserved28[28];
    uint64_t dataSize;
    uint64_t reserved64;
    unsigned char reserved72[16];
};
static_assert(sizeof(archiveRecord) == 88);
static_assert(offsetof(archiveRecord, varCount) == 16);
static_assert(offsetof(archiveRecord, dataBase) == 24);
static_assert(offsetof(archiveRecord, dataSize) == 56);
static_assert(offsetof(archiveRecord, reserved64) == 64);

// One directory entry.
struct archiveVarEntry {
    uint32_t kind;
    uint32_t elemType;
    uint32_t ndims;
    uint32_t isComplex; // structures: the number of stored definitions
    uint32_t intWidth;
    uint32_t isLarge;
    uint64_t rows;
    uint64_t cols;
    uint64_t varIndex;
    uint64_t dataOffset;
    uint64_t dataBytes;
    char varName[ARCHIVE_NAME_SIZE];
};
static_assert(sizeof(archiveVarEntry) == ARCHIVE_ENTRY_SIZE);
static_assert(offsetof(archiveVarEntry, intWidth) == 16);
static_assert(offsetof(archiveVarEntry, isLarge) == 20);
static_assert(offsetof(archiveVarEntry, rows) == 24);
static_assert(offsetof(archiveVarEntry, varIndex) == 40);
static_assert(offsetof(archiveVarEntry, dataOffset) == 48);
static_assert(offsetof(archiveVarEntry, dataBytes) == 56);
static_assert(offsetof(archiveVarEntry, varName) == 64);

enum ArchiveKind : uint32_t {
    ARCHIVE_KIND_ARRAY = 20,
    ARCHIVE_KIND_MATRIX = 30,
    ARCHIVE_KIND_STRING = 40,
    ARCHIVE_KIND_STRARRAY = 50,
    ARCHIVE_KIND_SPARSE = 60,
    ARCHIVE_KIND_STRUCT = 70,
};
constexpr uint32_t ARCHIVE_ELEM_DOUBLE = 10;

// The status numbers (archiveStatus) of the archive intrinsics.
enum ArchiveStatus : int {
    ARCHIVE_OK = 0,
    ARCHIVE_EMPTY_NAME = 1,
    ARCHIVE_CANNOT_OPEN = 2,
    ARCHIVE_SHORT_WRITE = 3,
    ARCHIVE_SHORT_READ = 4,
    ARCHIVE_NOT_ARCHIVE = 5,
    ARCHIVE_EXISTS = 6,
    ARCHIVE_CANNOT_CREATE = 7,
    ARCHIVE_NO_VARIABLE = 8,
    ARCHIVE_NAME_TOO_LONG = 9,
    ARCHIVE_NO_VARIABLES = 10,
    ARCHIVE_NAME_TAKEN = 11,
    ARCHIVE_CANNOT_CUT = 12,
    ARCHIVE_PART_TOO_LARGE = 13,
    ARCHIVE_OUTSIDE = 15,
    ARCHIVE_TOO_LARGE = 14,
    ARCHIVE_OLD_VERSION = 16,
    ARCHIVE_BAD_TYPE = 17,
    ARCHIVE_NOT_CONFORMABLE = 18,
    ARCHIVE_COMPLEX_INTO_REAL = 19,
    ARCHIVE_REAL_INTO_COMPLEX = 20,
    ARCHIVE_OFFSET_TOO_LARGE = 22,
    ARCHIVE_EMPTY_SWAPPED = 23,
    ARCHIVE_NOT_LOADED = 24,
    ARCHIVE_DEFINITION_DIFFERS = 26,
    ARCHIVE_DEFINITION_UNPLACED = 27,
};

// ---- Sparse record ----

// Bits of the presence word.
namespace sparse_presence {
constexpr uint32_t TABLE_MASK = 3;
constexpr uint32_t TABLE = 1;
constexpr uint32_t ROWS = 2;
constexpr uint32_t DIAGONAL = 4;
constexpr uint32_t BLOCKS = 8;
} // namespace sparse_presence

struct sparseRecordHeader {
    uint32_t state;
    uint32_t flag0;
    uint32_t flag1;
    uint32_t flag2;
    uint32_t structure;
    uint32_t complex;
    uint32_t flags7;
    uint32_t zero;
    uint64_t rows;
    uint64_t cols;
    uint64_t blockRows;
    uint64_t blockCols;
    uint64_t blockRowSize;
    uint64_t blockColSize;
    uint64_t diagLength;
    uint64_t diagNonzeros;
};
static_assert(sizeof(sparseRecordHeader) == 96);
static_assert(offsetof(sparseRecordHeader, rows) == 32);
static_assert(offsetof(sparseRecordHeader, diagNonzeros) == 88);

// The 32-bit layout of older writers: the same fields, sizes as u32.
struct sparseRecordHeader32 {
    uint32_t words[8];
    uint32_t rows;
    uint32_t cols;
    uint32_t blockRows;
    uint32_t blockCols;
    uint32_t blockRowSize;
    uint32_t blockColSize;
    uint32_t diagLength;
    uint32_t diagNonzeros;
};
static_assert(sizeof(sparseRecordHeader32) == 64);

struct rowTableHeader {
    uint64_t rows;
    uint64_t cols;
    uint64_t count;
    uint64_t placeholder;
};
static_assert(sizeof(rowTableHeader) == 32);

// A row record is length, capacity, count and two (real) or three (complex)
// placeholder words, u64 in the 64-bit layout and u32 in the 32-bit one.
constexpr int SPARSE_ROW_WORDS_REAL = 5;
constexpr int SPARSE_ROW_WORDS_COMPLEX = 6;

// ---- Structure record ----

struct archiveStructDef {
    uint32_t memberCount;
    uint32_t defId;
    char name[36];
};
static_assert(sizeof(archiveStructDef) == 44);

struct archiveMemberDef {
    uint32_t memberType;
    int32_t nestedDef;
    char name[36];
};
static_assert(sizeof(archiveMemberDef) == 44);

struct archiveValueRecord {
    double scalar;
    uint32_t typeCode;
    uint32_t isEmpty;
    uint32_t defId; // structures: definition position; others: complex flag
    uint32_t memberCount;
    uint64_t wordCount;
    uint64_t memberOffset;
    uint64_t rows;
    uint64_t cols;
};
static_assert(sizeof(archiveValueRecord) == 56);
static_assert(offsetof(archiveValueRecord, typeCode) == 8);
static_assert(offsetof(archiveValueRecord, wordCount) == 24);
static_assert(offsetof(archiveValueRecord, memberOffset) == 32);
static_assert(offsetof(archiveValueRecord, cols) == 48);

struct archiveMemberRecord {
    char name[36];
    uint32_t memberType;
    archiveValueRecord value;
};
static_assert(sizeof(archiveMemberRecord) == 96);
static_assert(offsetof(archiveMemberRecord, memberType) == 36);
static_assert(offsetof(archiveMemberRecord, value) == 40);
