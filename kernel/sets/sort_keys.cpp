// Key orders, the index heap sort, run compaction and key-column
// preparation for the sorting-index and set intrinsics.
#include "sets/sort_keys.h"

#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "negligible_imag.h"

namespace {

inline uint32_t high16(const void* p) {
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    return uint32_t(b >> 48) & 0x7FFF;
}
inline bool indefinite(const void* p) {
    return high16(p) == 0x7FF8;
}
inline bool nan_class(const void* p) {
    return high16(p) > 0x7FF0;
}
inline bool nan_class(double x) {
    return nan_class(&x);
}

// The run equality of first_index_of_runs and unique_sorted_values.
inline bool same_run(double a, double b) {
    if (nan_class(a)) return nan_class(b);
    return a == b;
}

} // namespace

int compare_numeric_key(const void* a, const void* b) {
    if (indefinite(a)) return indefinite(b) ? 0 : -1;
    if (indefinite(b)) return 1;
    if (nan_class(a)) return nan_class(b) ? 0 : -1;
    if (nan_class(b)) return 1;
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    if (y > x) return -1;
    return x > y ? 1 : 0;
}

int compare_char_key(const void* a, const void* b) {
    if (nan_class(a)) return nan_class(b) ? 0 : -1;
    if (nan_class(b)) return 1;
    return std::memcmp(a, b, 8);
}

int heap_sort_with_index(double* keys, int64_t* positions, int64_t n, KeyComparator cmp) {
    if (n < 2) return 1;
    // 1-based views of the two arrays.
    auto key = [keys](int64_t i) -> double& { return keys[i - 1]; };
    auto pos = [positions](int64_t i) -> int64_t& { return positions[i - 1]; };
    int64_t l = n / 2 + 1, ir = n;
    for (;;) {
        double taken_key;
        int64_t taken_pos;
        if (l > 1) {
            --l;
            taken_key = key(l);
            taken_pos = pos(l);
        } else {
            taken_key = key(ir);
            taken_pos = pos(ir);
            key(ir) = key(1);
            pos(ir) = pos(1);
            if (--ir == 1) {
                key(1) = taken_key;
                pos(1) = taken_pos;
                return 1;
            }
        }
        int64_t i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && cmp(&key(j), &key(j + 1)) < 0) ++j;
            if (cmp(&taken_key, &key(j)) < 0) {
                key(i) = key(j);
                pos(i) = pos(j);
                i = j;
                j += j;
            } else {
                break;
            }
        }
        key(i) = taken_key;
        pos(i) = taken_pos;
    }
}

int64_t first_index_of_runs(double* values, const int64_t* positions, int64_t n) {
    if (n < 1) return 0;
    int64_t count = 0;
    double run_start = values[0];
    values[count++] = double(positions[0]);
    for (int64_t i = 1; i < n; ++i) {
        const double v = values[i];
        if (same_run(run_start, v)) continue;
        run_start = v;
        values[count++] = double(positions[i]);
    }
    return count;
}

int64_t unique_sorted_values(double* values, int64_t n) {
    if (n < 1) return 0;
    int64_t count = 1;
    for (int64_t i = 1; i < n; ++i)
        if (!same_run(values[count - 1], values[i])) values[count++] = values[i];
    return count;
}

bool read_order_flag(const ValueDescriptor* flag, bool* numeric) {
    double f;
    if (type_code(flag) == SCALAR)
        f = flag->inl.d;
    else if (type_code(flag) == MAT && flag->data)
        f = *static_cast<const double*>(flag->data);
    else
        return false;
    *numeric = truncate_to_int32(f) != 0;
    return true;
}

int own_real_keys(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* x, bool drop_metadata) {
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return ERR_COMPLEX;
    if (drop_metadata && value_is_dataframe(x)) {
        value_drop_metadata(ws, x);
        x->inl = ValueInline{};
    }
    if (!value_owns_data(x)) {
        const uint64_t n = uint64_t(x->rows) * uint64_t(x->cols);
        double* copy = owned_copy_buffer(x, n);
        if (!copy) return ERR_NO_MEMORY;
        x->data = copy;
        x->count = n;
        x->type &= ~tw::NOT_OWNED;
    }
    return 0;
}
