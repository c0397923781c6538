// sortindmc, uniqindmc and keymatchmc: rows sorted by all of their columns at
// once, each column a numeric or a character key (case-sensitive or blind),
// one row per distinct key, and the matching row pairs of two tables sorted
// by the same keys. Each key becomes a word whose unsigned order is its
// column's order, and records of a row's words and its row number are sorted
// in parallel; ties fall back to the row number, so the order is total and
// every sort reaches the same one. Where a key has no such word (or a table
// has more than seven columns), a sort record carries its row number, its key
// row and the flags, and qsort's comparator needs no context.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "conc_sort.h"
#include "enorvik.h"
#include "error_numbers.h"
#include "errors.h"
#include "negligible_imag.h"
#include "sets/set_intrinsics.h"
#include "sets/sort_keys.h"

namespace {

constexpr double kCharFlag = 0.0;      // character element, bytes as they are
constexpr double kCharBlindFlag = 3.0; // character element, bytes upper-cased

bool nan_class(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return ((u >> 48) & 0x7FFF) > 0x7FF0;
}

// The 8 bytes of an element upper-cased by the C library's mapping.
uint64_t upper_bytes(double x) {
    unsigned char b[8];
    std::memcpy(b, &x, 8);
    for (unsigned char& c : b) c = static_cast<unsigned char>(std::toupper(c));
    uint64_t u;
    std::memcpy(&u, b, 8);
    return u;
}

int compare_blind_key(const void* a, const void* b) {
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    const bool nx = nan_class(x), ny = nan_class(y);
    if (nx || ny) return nx == ny ? 0 : nx ? -1 : 1;
    const uint64_t ux = upper_bytes(x), uy = upper_bytes(y);
    return std::memcmp(&ux, &uy, 8);
}

int compare_column(double flag, const double* x, const double* y) {
    if (flag == kCharFlag) return compare_char_key(x, y);
    if (flag == kCharBlindFlag) return compare_blind_key(x, y);
    return compare_numeric_key(x, y);
}

// Record: row number, k, then flag and element of every column.
int compare_key_records(const void* p, const void* q) {
    const auto* a = static_cast<const double*>(p);
    const auto* b = static_cast<const double*>(q);
    const int64_t k = int64_t(a[1]);
    for (int64_t j = 0; j < k; ++j)
        if (int c = compare_column(a[2 + 2 * j], &a[3 + 2 * j], &b[3 + 2 * j])) return c;
    return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
}

bool same_key(const double* a, const double* b, int64_t k) {
    for (int64_t j = 0; j < k; ++j)
        if (compare_column(a[2 + 2 * j], &a[3 + 2 * j], &b[3 + 2 * j]) != 0) return false;
    return true;
}

// The flags of k columns: a SCALAR for all, or a one-column MAT of k rows or
// of one row. 0 or the error.
int read_column_flags(const ValueDescriptor* f, int64_t k, std::vector<double>& flags) {
    if (type_code(f) == SCALAR) {
        flags.assign(size_t(k), f->inl.d);
        return 0;
    }
    if (type_code(f) != MAT) return ERR_TYPE_MISMATCH;
    if (f->cols != 1) return ERR_NOT_COLUMN;
    if (f->rows != 1 && f->rows != k) return ERR_INCOMPATIBLE_DIMENSIONS;
    const auto* d = static_cast<const double*>(f->data);
    flags.resize(size_t(k));
    for (int64_t j = 0; j < k; ++j) flags[size_t(j)] = d[f->rows == 1 ? 0 : j];
    return 0;
}

// The word whose unsigned order is compare_column's order for the flag:
// the NaN class lowest, then for a numeric column the number (negatives
// reversed, -0 as +0, indefinite NaNs below the rest of the class), for a
// character column its bytes first byte highest. False where no word can
// stand for the element: a NaN that the class test takes as a number (it
// equals every number), or upper-cased bytes all 0xFF.
bool key_word(double flag, const double* x, uint64_t* word) {
    uint64_t b;
    std::memcpy(&b, x, sizeof b);
    const uint32_t h = uint32_t(b >> 48) & 0x7FFF;
    if (flag == kCharFlag || flag == kCharBlindFlag) {
        if (h > 0x7FF0) {
            *word = 0;
            return true;
        }
        const uint64_t bytes = flag == kCharFlag ? b : upper_bytes(*x);
        *word = __builtin_bswap64(bytes) + 1;
        return *word != 0;
    }
    constexpr uint64_t sign = 0x8000000000000000ull;
    if (h == 0x7FF8) {
        *word = 0;
    } else if (h > 0x7FF0) {
        *word = 1;
    } else if ((b & ~sign) > 0x7FF0000000000000ull) {
        return false;
    } else {
        if (b == sign) b = 0;
        *word = (b & sign) ? ~b : (b | sign);
    }
    return true;
}

// The row order of sort_rows through the parallel sort of records of key
// words and the row number (which makes the order total, as the
// comparator's is). False, with nothing written, where a key has no word,
// k is over 7 or memory is short.
bool sort_rows_by_words(const double* data, int64_t n, int64_t k, const std::vector<double>& flags,
                        bool unique_rows, double* result, int64_t* count) {
    if (k < 1 || k > 7) return false;
    const int64_t width = k + 1;
    auto* records = static_cast<uint64_t*>(std::malloc(size_t(n * width) * sizeof(uint64_t)));
    if (!records) return false;
    for (int64_t i = 0; i < n; ++i) {
        uint64_t* r = records + i * width;
        for (int64_t j = 0; j < k; ++j)
            if (!key_word(flags[size_t(j)], &data[i * k + j], &r[j])) {
                std::free(records);
                return false;
            }
        r[k] = uint64_t(i + 1);
    }
    // The parallel sort runs with the engine's thread setting.
    tbb_sort_set_max_threads(engine_max_threads());
    if (!tbb_sort_words(records, n, int(width))) {
        std::free(records);
        return false;
    }
    int64_t c = 0;
    const uint64_t* last = nullptr;
    for (int64_t i = 0; i < n; ++i) {
        const uint64_t* r = records + i * width;
        if (unique_rows && last && std::memcmp(last, r, size_t(k) * sizeof(uint64_t)) == 0)
            continue;
        result[c++] = double(r[k]);
        last = r;
    }
    std::free(records);
    *count = c;
    return true;
}

// Replaces the slot by a count x 1 MAT over rows (taken over).
void set_row_numbers(WorkspaceInfo* ws, ValueDescriptor* v, double* rows, int64_t count) {
    value_release_typed(ws, v);
    value_set_matrix(v, rows, count, 1);
}

int sort_rows(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top, bool unique_rows) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* f = &stack[top];
    if (type_code(x) == SCALAR && !(x->type & tw::TARGET)) {
        if (type_code(f) != SCALAR && type_code(f) != MAT)
            return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
        value_release(ws, f);
        value_set_scalar(x, 1.0);
        return top - 1;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    std::vector<double> flags;
    if (int err = read_column_flags(f, x->cols, flags))
        return raise_error(ws, stack, holder, top, err);
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    value_release(ws, f);
    if (x->type & tw::EMPTY) return top - 1;
    const int64_t n = x->rows, k = x->cols;
    if (n == 1) {
        value_release_typed(ws, x);
        value_set_scalar(x, 1.0);
        return top - 1;
    }
    auto* result = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
    if (!result) return raise_error(ws, stack, holder, top - 1, ERR_NO_MEMORY);
    const auto* data = static_cast<const double*>(x->data);
    int64_t count = 0;
    if (!sort_rows_by_words(data, n, k, flags, unique_rows, result, &count)) {
        const int64_t width = 2 + 2 * k;
        auto* records = static_cast<double*>(std::malloc(size_t(n * width) * sizeof(double)));
        if (!records) {
            std::free(result);
            return raise_error(ws, stack, holder, top - 1, ERR_NO_MEMORY);
        }
        for (int64_t i = 0; i < n; ++i) {
            double* r = records + i * width;
            r[0] = double(i + 1);
            r[1] = double(k);
            for (int64_t j = 0; j < k; ++j) {
                r[2 + 2 * j] = flags[size_t(j)];
                r[3 + 2 * j] = data[i * k + j];
            }
        }
        std::qsort(records, size_t(n), size_t(width) * sizeof(double), compare_key_records);
        const double* last = nullptr;
        for (int64_t i = 0; i < n; ++i) {
            const double* r = records + i * width;
            if (unique_rows && last && same_key(last, r, k)) continue;
            result[count++] = r[0];
            last = r;
        }
        std::free(records);
    }
    if (count < n)
        if (auto* shrunk =
                static_cast<double*>(std::realloc(result, size_t(count) * sizeof(double))))
            result = shrunk;
    set_row_numbers(ws, x, result, count);
    return top - 1;
}

// The order of row i of a against row j of b: flag 0 columns by their bytes,
// the others as numbers, where a NaN on either side matches anything.
int compare_table_rows(const double* a, const double* b, const std::vector<double>& flags) {
    for (size_t j = 0; j < flags.size(); ++j) {
        if (flags[j] == kCharFlag) {
            if (int c = std::memcmp(&a[j], &b[j], 8)) return c;
        } else if (a[j] > b[j]) {
            return 1;
        } else if (a[j] < b[j]) {
            return -1;
        }
    }
    return 0;
}

} // namespace

int intrinsic_sortindmc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return sort_rows(ws, ctx, stack, holder, top, false);
}

int intrinsic_uniqindmc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return sort_rows(ws, ctx, stack, holder, top, true);
}

int intrinsic_keymatchmc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 2];
    ValueDescriptor* b = &stack[top - 1];
    ValueDescriptor* f = &stack[top];
    if (a->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (ValueDescriptor* v : {a, b})
        if (type_code(v) == SCALAR && value_scalar_to_matrix(v))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (type_code(a) != MAT || type_code(b) != MAT)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (a->cols != b->cols) return raise_error(ws, stack, holder, top, ERR_KEYS_DIFFERENT_SIZE);
    std::vector<double> flags;
    if (int err = read_column_flags(f, a->cols, flags))
        return raise_error(ws, stack, holder, top, err);
    const int64_t ra = (a->type & tw::EMPTY) ? 0 : a->rows;
    const int64_t rb = (b->type & tw::EMPTY) ? 0 : b->rows;
    const int64_t most = ra < rb ? ra : rb;
    auto* in_a = static_cast<double*>(std::malloc(size_t(most > 0 ? most : 1) * sizeof(double)));
    auto* in_b = static_cast<double*>(std::malloc(size_t(most > 0 ? most : 1) * sizeof(double)));
    if (!in_a || !in_b) {
        std::free(in_a);
        std::free(in_b);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    const int64_t k = a->cols;
    const auto* da = static_cast<const double*>(a->data);
    const auto* db = static_cast<const double*>(b->data);
    int64_t count = 0;
    for (int64_t i = 0, j = 0; i < ra && j < rb;) {
        const int c = compare_table_rows(da + i * k, db + j * k, flags);
        if (c < 0) {
            ++i;
        } else if (c > 0) {
            ++j;
        } else {
            in_a[count] = double(i + 1);
            in_b[count++] = double(j + 1);
            ++i;
            ++j;
        }
    }
    if (count == 0) {
        uint64_t bits = 0x7FFFFFFF00000000ull;
        std::memcpy(&in_a[0], &bits, 8);
        std::memcpy(&in_b[0], &bits, 8);
        count = 1;
    }
    value_release(ws, f);
    set_row_numbers(ws, a, in_a, count);
    set_row_numbers(ws, b, in_b, count);
    return top - 1;
}
