// What every family of the run-time procedure library shares: the export
// marker, count conversion, the missing value, the string and string-array
// block builders, the packed sparse record accessors and the hand-over of
// blocks to the engine.
//
// Procedures take one pointer per argument and return a 32-bit status; counts
// and flags arrive as doubles. The library never calls the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// An exported procedure: C linkage, visible. The version script (liborvik.map)
// decides which of these the library finally exports.
#define ORVIK_PROCEDURE extern "C" __attribute__((visibility("default")))

namespace procs {

// The missing value that a procedure writes where a result does not exist.
constexpr uint64_t MISSING_BITS = 0x7FFFFFFF00000000ULL;

inline uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
inline double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
inline double missing_value() {
    return from_bits(MISSING_BITS);
}

// A count given as a double, truncated toward zero. A NaN or a value outside
// the 64-bit integer range reads as 0 (a plain cast is undefined there).
int64_t to_count(double x);

// True when a cell holds a value: its high 16 bits, sign cleared, are below
// 0x7FF1, so the missing value and other NaNs count as not given, the
// infinities as given.
inline bool cell_given(const void* cell) {
    uint64_t b;
    std::memcpy(&b, cell, sizeof b);
    return ((b >> 48) & 0x7FFF) < 0x7FF1;
}

// Writes a block's address into an output cell (zero for none).
inline void set_address(void* cell, const void* block) {
    const uint64_t b = reinterpret_cast<uintptr_t>(block);
    std::memcpy(cell, &b, sizeof b);
}
inline void set_double(void* cell, double x) {
    std::memcpy(cell, &x, sizeof x);
}

// The string-array data layout: per element {offset of its text from the
// start of the text area, size with NUL}, then the texts.
struct SaEntry {
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(SaEntry) == 16);

// Bytes of a string-array block of n elements with text_bytes of texts,
// rounded up to whole 8-byte words; 0 when the size does not fit.
uint64_t sa_block_bytes(uint64_t n, uint64_t text_bytes);

// A string block ({0, size with NUL}, the text, NUL, zeros to a whole word)
// made with malloc; its byte size in *bytes. Null when memory runs out.
void* make_string_block(const char* text, size_t length, uint64_t* bytes);

// A string-array block of n texts (texts[i] of lengths[i] bytes) made with
// malloc; null when memory runs out.
void* make_string_array_block(const char* const* texts, const size_t* lengths, uint64_t n,
                              uint64_t* bytes);

// Hands a block over to whoever adopts it: the engine asks the library
// (orvik_block_claim) whether an address that Orvik code gives it came from
// here, so that no other number becomes a buffer it frees. Returns block.
void* hand_out(void* block, uint64_t bytes);

// The packed sparse record: 32-bit words {-1, rows, cols, nnz}, the stored
// count of each row, the 0-based column index of each stored element, then
// the values as doubles from double (rows + nnz + 5) / 2.
struct PackedSparseView {
    const int32_t* words;

    int32_t marker() const { return words[0]; }
    int32_t rows() const { return words[1]; }
    int32_t cols() const { return words[2]; }
    int32_t nnz() const { return words[3]; }
    const int32_t* row_counts() const { return words + 4; }
    const int32_t* column_indices() const { return words + 4 + rows(); }
    const double* values() const {
        return reinterpret_cast<const double*>(words) + values_start(rows(), nnz());
    }
    bool is_record() const { return marker() == -1 && rows() >= 0 && cols() >= 0 && nnz() >= 0; }

    // The first double of the values, and the doubles a record occupies.
    static int64_t values_start(int64_t rows, int64_t nnz) { return (rows + nnz + 5) / 2; }
    static int64_t record_doubles(int64_t rows, int64_t nnz) {
        return values_start(rows, nnz) + nnz;
    }
};

} // namespace procs
