// The engine's sort orders (the three comparators), the heap sort over
// elements of any size, and the sorts of doubles and of (value, position)
// records through the concurrent layer's parallel sorts.
#include <cstdlib>
#include <cstring>

#include "enorvik.h"
#include "error_numbers.h"
#include "errors.h"
#include "exec_context.h"
#include "sort_orders.h"

namespace {

// Upper 16 bits with the sign cleared.
inline uint32_t class_bits(const void* p) {
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    return uint32_t(b >> 48) & 0x7FFF;
}

constexpr uint32_t PLAIN_NAN = 0x7FF8;

// A missing value or a NaN other than the plain one. Besides the classes by
// the upper 16 bits this takes the NaNs whose upper 16 bits are exactly
// 0x7FF0: as numbers they would compare equal to everything, which is no
// order at all and lets qsort misplace elements.
inline bool other_nan(const void* p) {
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    return (b & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull;
}

// The parallel sorts started here run with the engine's thread setting.
void use_engine_threads() {
    tbb_sort_set_max_threads(engine_max_threads());
}

void fill_records(const double* values, int64_t n, SortPositionRecord* records) {
    for (int64_t i = 0; i < n; ++i) {
        records[i].value = values[i];
        records[i].position = uint64_t(i + 1);
    }
}

// The heap sort proper over elements 1 .. n at b + k * size, the element
// being sifted held in scratch. Fixed is the element size when the compiler
// may know it (word moves), else 0.
template <size_t Fixed>
void heap_sort_elements(char* b, int64_t n, size_t size, char* scratch,
                        int (*compare)(const void*, const void*)) {
    const size_t s = Fixed ? Fixed : size;
    auto at = [&](int64_t k) { return b + size_t(k) * s; };
    int64_t l = n / 2 + 1, r = n;
    for (;;) {
        if (l > 1) {
            --l;
            std::memcpy(scratch, at(l), s);
        } else {
            std::memcpy(scratch, at(r), s);
            std::memcpy(at(r), at(1), s);
            if (--r == 1) {
                std::memcpy(at(1), scratch, s);
                return;
            }
        }
        int64_t i = l, j = 2 * l;
        while (j <= r) {
            if (j < r && compare(at(j), at(j + 1)) < 0) ++j;
            if (compare(scratch, at(j)) >= 0) break;
            std::memcpy(at(i), at(j), s);
            i = j;
            j *= 2;
        }
        std::memcpy(at(i), scratch, s);
    }
}

} // namespace

int compare_doubles_missing_first(const void* a, const void* b) {
    const uint32_t ha = class_bits(a), hb = class_bits(b);
    if (ha == PLAIN_NAN) return hb == PLAIN_NAN ? 0 : -1;
    if (hb == PLAIN_NAN) return 1;
    const bool ma = other_nan(a), mb = other_nan(b);
    if (ma) return mb ? 0 : -1;
    if (mb) return 1;
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    if (y > x) return -1;
    if (x > y) return 1;
    return 0;
}

int compare_char8_missing_first(const void* a, const void* b) {
    const bool ma = class_bits(a) > 0x7FF0, mb = class_bits(b) > 0x7FF0;
    if (ma) return mb ? 0 : -1;
    if (mb) return 1;
    return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), 8);
}

int compare_counted_strings(const void* a, const void* b) {
    const auto* x = static_cast<const CountedString*>(a);
    const auto* y = static_cast<const CountedString*>(b);
    const uint64_t common = x->length < y->length ? x->length : y->length;
    if (common) {
        if (int c = std::memcmp(x->text, y->text, common)) return c;
    }
    if (x->length == y->length) return 0;
    return x->length < y->length ? -1 : 1;
}

int sort_doubles(double* values, int64_t n) {
    int64_t flagged = 0;
    for (int64_t i = 0; i < n; ++i) flagged += (class_bits(&values[i]) & 0x7FF8) == 0x7FF8;
    use_engine_threads();
    tbb_sort(values, n, flagged != 0);
    return 0;
}

void sort_doubles_into(const double* values, double* sorted, int64_t n) {
    use_engine_threads();
    tbb_sort_into(values, sorted, n);
}

void sort_position_records(SortPositionRecord* records, int64_t n) {
    use_engine_threads();
    tbb_sort_struct(records, n, 0);
}

void sort_with_index(const double* values, int64_t n, SortPositionRecord* records) {
    fill_records(values, n, records);
    sort_position_records(records, n);
}

void sort_with_index_robust(const double* values, int64_t n, SortPositionRecord* records) {
    fill_records(values, n, records);
    tbb_sort_struct_robust(records, n, 0);
}

int sort_index_alloc(double* values, int64_t n) {
    if (n <= 0) return 0;
    auto* records =
        static_cast<SortPositionRecord*>(std::malloc(size_t(n) * sizeof(SortPositionRecord)));
    if (!records) return ERR_NO_MEMORY;
    sort_with_index(values, n, records);
    for (int64_t i = 0; i < n; ++i) values[i] = double(records[i].position);
    std::free(records);
    return 0;
}

int heap_sort(WorkspaceInfo*, ExecContext_struct* ctx, void* base, int64_t n, size_t size,
              int (*compare)(const void*, const void*)) {
    if (n < 2) return 1;
    char* const b = static_cast<char*>(base);
    if (size == sizeof(uint64_t)) {
        uint64_t word;
        heap_sort_elements<sizeof word>(b, n, size, reinterpret_cast<char*>(&word), compare);
        return 1;
    }
    char* scratch = static_cast<char*>(std::malloc(size));
    if (!scratch) {
        if (ctx)
            post_runtime_error(ctx, nullptr, ERR_NO_MEMORY, nullptr, ctx->file_id, ctx->line,
                               ctx->src_file, ctx->src_line, &ctx->error_counter);
        else
            post_runtime_error(nullptr, nullptr, ERR_NO_MEMORY, nullptr, 0, 0, nullptr, 0, nullptr);
        return 0;
    }
    heap_sort_elements<0>(b, n, size, scratch, compare);
    std::free(scratch);
    return 1;
}
