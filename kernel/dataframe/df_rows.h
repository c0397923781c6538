// Row identity of joins and uniqueness tests: the row-key hash chained over
// key columns (label texts for text cells, the bytes of other cells with
// every non-finite double alike), confirmed by comparing the key cells under
// the same rules, so that two rows are equal only when their keys are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conc.h"
#include "value.h"
#include "workspace.h"

namespace df {

// The message of a key-column list longer than the operand's columns.
inline constexpr const char* FEWER_INDICES =
    "indices vector must have fewer elements than number of symbol columns";

// The name of a column type code in the messages of joins and uniqueness
// tests.
inline const char* column_type_name(uint32_t t) {
    static const char* const names[] = {"string", "number", "category", "date"};
    return t < 4 ? names[t] : "number";
}

// A 64-bit hash of a byte block under a seed; the row hash chains it.
using Hash64 = uint64_t (*)(const void* data, size_t length, uint64_t seed);
uint64_t hash64_with_seed(const void* data, size_t length, uint64_t seed);

// Label texts indexed by key.
struct DenseLabels {
    // Views into the label table's own texts, or into pool where the table
    // could only be read by copies.
    std::vector<std::string_view> text;
    std::string pool;
    std::vector<uint8_t> has; // 1 where the key has a label
    // Where assign_text_ids gave them: one number per distinct text, shared
    // by the operands of one operation, so that cells compare as numbers.
    std::vector<int64_t> id;
};

// The key columns of one operand: its row-major cells and, per key column,
// the label texts of a text column (null: the cells count by their bytes).
struct RowKeys {
    const double* data = nullptr;
    int64_t rows = 0;
    int64_t cols = 0;
    std::vector<int64_t> columns;
    std::vector<tbbIntStrHash> labels;
    // Per key column, the label texts by key 0, 1, ... when the keys are
    // dense enough (copies, shared between copies of the keys); null
    // otherwise, and the table is asked per cell.
    std::vector<std::shared_ptr<DenseLabels>> dense;
    // Set by assign_text_ids where no key cell counts by a text: every key
    // column holds numbers or dense labels with text ids.
    bool coded = false;
    // Where coded and there are several key columns, each row's key cells as
    // they count: code[row * keys + key] with code_is_id telling a text id
    // from a number's bits; empty otherwise. (A single key column is read
    // from its cells.)
    std::vector<uint64_t> code;
    std::vector<uint8_t> code_is_id;
};

// The key columns of a value: label texts where it is a dataframe whose key
// column is a string or category column.
RowKeys row_keys_of(WorkspaceInfo* ws, const ValueDescriptor* v, const std::vector<int64_t>& keys);

// Numbers the label texts of the key columns that are dense on every given
// operand (b may be null), the same text the same number on both; then keeps
// each operand's key cells as codes where none of them counts by a text.
void assign_text_ids(RowKeys& a, RowKeys* b);

uint64_t row_hash(const RowKeys& k, int64_t row, Hash64 hash);
// Key pair by key pair: equal texts, or equal bytes after non-finite
// doubles are made alike.
bool rows_equal(const RowKeys& a, int64_t ra, const RowKeys& b, int64_t rb);

// For each row, the index of the first row equal to it (itself for a first
// occurrence). With stop_early the scan ends at the first repeat and only
// *repeated is meaningful.
// A single key column kept as codes is indexed by a table over its range of
// keys where they are text ids or whole numbers close together (INDEX_ANY),
// and by a hash table of the codes otherwise or always (INDEX_HASHED); both
// give the same rows.
enum KeyIndexing { INDEX_ANY = 0, INDEX_HASHED = 1 };

std::vector<int64_t> first_occurrences(const RowKeys& k, Hash64 hash, bool stop_early,
                                       bool* repeated, KeyIndexing indexing = INDEX_ANY);

// isrowduplicate's entry for each row (duplicates), or isrowunique's, into
// out[0 .. k.rows - 1].
void row_marks(const RowKeys& k, Hash64 hash, bool duplicates, double* out,
               KeyIndexing indexing = INDEX_ANY);

enum JoinKind { JOIN_LEFT = 0, JOIN_FULL = 1, JOIN_INNER = 2 };
// One result row: the left row and the right row it is matched with, -1 for
// none. Left-driven rows come in the left's order, the matches of one left
// row in the right's order; a full join's unmatched right rows come last.
struct JoinRow {
    int64_t left;
    int64_t right;
};
// Result rows are written once, where they go, so their vector leaves its
// new elements unset instead of zeroing them first.
template <class T> struct UnsetAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using JoinRows = std::vector<JoinRow, UnsetAllocator<JoinRow>>;

JoinRows join_rows(const RowKeys& left, const RowKeys& right, JoinKind kind, Hash64 hash,
                   KeyIndexing indexing = INDEX_ANY);

// fn(begin, end) over blocks of rows 0 .. n-1, on as many threads as the
// BLAS may use; blocks are disjoint, so fn may write its rows' results.
void parallel_rows(int64_t n, const std::function<void(int64_t, int64_t)>& fn);

} // namespace df
