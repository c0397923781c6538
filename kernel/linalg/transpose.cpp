// The transpose operators "'" (conjugating) and ".'" on matrices, string
// arrays and sparse matrices, with the copy helpers they stand on.

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "df_metadata.h"
#include "errors.h"
#include "huge_pages.h"
#include "linalg.h"
#include "mkl.h"
#include "mkl_blas.h"
#include "moment_routines.h"
#include "sparse_value.h"

namespace {

// Large matrices are walked in bands of this many source rows, so that the
// band's rows stay in cache while every column of it is written.
constexpr int64_t BAND_ROWS = 50;
constexpr int64_t BAND_FROM_ELEMENTS = 160000;

// The tiled form's bands: 64 source rows of 4 columns at a time stay in the
// first-level cache while the four target rows take them.
constexpr int64_t TILE_BAND_ROWS = 64;

// The transpose in 4 x 4 tiles, each four loads, a shuffle in registers
// and four stores, band by band of source rows; the rows and columns past
// the last whole tile one element at a time. About three times the banded
// loop's speed on a 1000 x 1000 matrix; the same words in the same places.
// This call writes the source rows r_begin .. r_end - 1 (r_begin a multiple
// of 4) into their target columns.
__attribute__((target("avx"))) void transpose_tiles_avx(const double* s, int64_t rows, int64_t cols,
                                                        double* t, int64_t r_begin, int64_t r_end) {
    const int64_t r4 = r_begin + ((r_end - r_begin) & ~int64_t{3}), c4 = cols & ~int64_t{3};
    for (int64_t r0 = r_begin; r0 < r4; r0 += TILE_BAND_ROWS) {
        const int64_t r1 = r0 + TILE_BAND_ROWS < r4 ? r0 + TILE_BAND_ROWS : r4;
        for (int64_t j = 0; j < c4; j += 4)
            for (int64_t i = r0; i < r1; i += 4) {
                const double* p = s + i * cols + j;
                const __m256d a0 = _mm256_loadu_pd(p), a1 = _mm256_loadu_pd(p + cols),
                              a2 = _mm256_loadu_pd(p + 2 * cols),
                              a3 = _mm256_loadu_pd(p + 3 * cols);
                const __m256d lo01 = _mm256_unpacklo_pd(a0, a1), hi01 = _mm256_unpackhi_pd(a0, a1);
                const __m256d lo23 = _mm256_unpacklo_pd(a2, a3), hi23 = _mm256_unpackhi_pd(a2, a3);
                double* q = t + j * rows + i;
                _mm256_storeu_pd(q, _mm256_permute2f128_pd(lo01, lo23, 0x20));
                _mm256_storeu_pd(q + rows, _mm256_permute2f128_pd(hi01, hi23, 0x20));
                _mm256_storeu_pd(q + 2 * rows, _mm256_permute2f128_pd(lo01, lo23, 0x31));
                _mm256_storeu_pd(q + 3 * rows, _mm256_permute2f128_pd(hi01, hi23, 0x31));
            }
        for (int64_t j = c4; j < cols; ++j)
            for (int64_t i = r0; i < r1; ++i) t[j * rows + i] = s[i * cols + j];
    }
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = r4; i < r_end; ++i) t[j * rows + i] = s[i * cols + j];
}

// From this many elements on, the tiles are shared out over the worker
// threads (as many as the BLAS uses) in bands of whole tile rows: each band
// writes its own pieces of the target's rows, and the first writes of a fresh
// target's pages fault on all of them at once.
constexpr int64_t PARALLEL_FROM_ELEMENTS = int64_t(1) << 20;

void transpose_tiles(const double* s, int64_t rows, int64_t cols, double* t) {
    const int threads = rows * cols < PARALLEL_FROM_ELEMENTS ? 1 : mkl::mkl_get_max_threads();
    const int64_t tile_rows = rows / 4;
    const int64_t bands = std::min<int64_t>(threads, tile_rows);
    if (bands <= 1) {
        transpose_tiles_avx(s, rows, cols, t, 0, rows);
        return;
    }
    auto band = [&](int64_t b) {
        const int64_t from = tile_rows * b / bands * 4;
        const int64_t to = b + 1 == bands ? rows : tile_rows * (b + 1) / bands * 4;
        transpose_tiles_avx(s, rows, cols, t, from, to);
    };
    tbb::task_arena arena{int(bands)};
    arena.execute([&] { tbb::parallel_for(int64_t(0), bands, band, tbb::static_partitioner()); });
}

} // namespace

void transpose_real(const double* source, int64_t rows, int64_t cols, double* target) {
    if (rows < 1 || cols < 1) return;
    if (rows == 1 || cols == 1) {
        memcpy(target, source, static_cast<size_t>(rows * cols) * sizeof(double));
        return;
    }
    if (rows >= 4 && cols >= 4 && __builtin_cpu_supports("avx")) {
        transpose_tiles(source, rows, cols, target);
        return;
    }
    if (rows * cols < BAND_FROM_ELEMENTS) {
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j) target[j * rows + i] = source[i * cols + j];
        return;
    }
    for (int64_t r0 = 0; r0 < rows; r0 += BAND_ROWS) {
        const int64_t r1 = r0 + BAND_ROWS < rows ? r0 + BAND_ROWS : rows;
        for (int64_t j = 0; j < cols; ++j)
            for (int64_t i = r0; i < r1; ++i) target[j * rows + i] = source[i * cols + j];
    }
}

void transpose_entries(const StringArrayEntry* source, int64_t rows, int64_t cols,
                       StringArrayEntry* target) {
    if (rows < 1 || cols < 1) return;
    if (rows == 1 || cols == 1) {
        memmove(target, source, static_cast<size_t>(rows * cols) * sizeof(StringArrayEntry));
        return;
    }
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) target[j * rows + i] = source[i * cols + j];
}

void negate_nonzero(double* data, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t bits;
        memcpy(&bits, &data[i], 8);
        if (bits << 1) bits ^= uint64_t{1} << 63;
        memcpy(&data[i], &bits, 8);
    }
}

namespace {

// A complex sparse matrix transposed through its stored entries: each
// (i, j, z) becomes (j, i, conj z) of a new cols x rows matrix, or (j, i, z)
// when conjugate is clear.
int sparse_complex_transpose(const sparseMatrix* a, bool conjugate, sparseMatrix** out) {
    const uint64_t rows = sparse_get_property(a, 251), cols = sparse_get_property(a, 252);
    const uint64_t n = sparse_get_property(a, 253);
    std::vector<double> values(2 * n), ri(n), ci(n);
    int st = sparse_entries(a, true, SPARSE_ONE_BASED, n, values.data(), ri.data(), ci.data());
    if (st) return sparse_status_to_error(st);
    if (conjugate)
        for (uint64_t e = 0; e < n; ++e) values[n + e] = -values[n + e];
    sparseMatrix* t = sparse_begin_complex(cols, rows);
    if (!t) return ERR_NO_MEMORY;
    st = n ? sp_insert_entries_complex(t, n, values.data(), ci.data(), ri.data(), SPARSE_ONE_BASED)
           : 0;
    if (!st) st = sparse_end_result(t);
    if (st) {
        sparse_destroy(t);
        return sparse_status_to_error(st);
    }
    *out = t;
    return 0;
}

} // namespace

int sparse_transpose(ValueDescriptor* slot, bool conjugate) {
    try {
        const sparseMatrix* a = static_cast<const sparseMatrix*>(slot->data);
        sparseMatrix* t = nullptr;
        if (value_is_complex(slot)) {
            int err = sparse_complex_transpose(a, conjugate, &t);
            if (err) return err;
        } else {
            // A general matrix is transposed straight from its rows; any
            // other is copied entry by entry into a new matrix, which is
            // then transposed in place.
            int st = sparse_transpose_copy_real(a, &t);
            if (st == SPARSE_ERR_NOT_GENERAL) {
                t = sparse_begin_real(slot->rows, slot->cols);
                if (!t) return ERR_NO_MEMORY;
                st = sp_copy_op_real(SPARSE_TRANSPOSE, a, t);
            }
            if (st && !t) return sparse_status_to_error(st);
            if (!st) st = sparse_end_result(t);
            if (st) {
                sparse_destroy(t);
                return sparse_status_to_error(st);
            }
        }
        if (value_owns_data(slot))
            sparse_value_free(slot);
        else
            slot->type &= ~tw::NOT_OWNED;
        slot->data = t;
        std::swap(slot->rows, slot->cols);
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

namespace {

// The common body of both operators; conjugate is set for "'".
int transpose_handler(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top, bool conjugate) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    switch (type_code(v)) {
    case SCALAR:
    case STRING:
        return top;
    case SPARSEMAT: {
        if (v->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
        int err = sparse_transpose(v, conjugate);
        return err ? raise_error(ws, stack, holder, top, err) : top;
    }
    case MAT:
    case STRARRAY:
        break;
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }

    const int64_t rows = v->rows, cols = v->cols;
    const bool complex = type_code(v) == MAT && value_is_complex(v);
    const uint64_t half = v->count / 2;

    if (rows == 1 || cols == 1) {
        if (complex && conjugate) {
            if (!value_owns_data(v)) {
                void* copy = memdup(v->data, v->count * 8);
                if (!copy) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
                v->data = copy;
                v->type &= ~tw::NOT_OWNED;
            }
            negate_nonzero(static_cast<double*>(v->data) + half, rows * cols);
        }
    } else {
        void* fresh = malloc(v->count * 8);
        if (!fresh) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        advise_huge_pages(fresh, v->count * 8);
        if (type_code(v) == MAT) {
            const double* src = static_cast<const double*>(v->data);
            double* dst = static_cast<double*>(fresh);
            transpose_real(src, rows, cols, dst);
            if (complex) {
                transpose_real(src + half, rows, cols, dst + half);
                if (conjugate) negate_nonzero(dst + half, rows * cols);
            }
        } else {
            const int64_t n = rows * cols;
            const auto* old_entries = static_cast<const StringArrayEntry*>(v->data);
            auto* entries = static_cast<StringArrayEntry*>(fresh);
            const char* old_text = reinterpret_cast<const char*>(old_entries + n);
            char* text = reinterpret_cast<char*>(entries + n);
            transpose_entries(old_entries, rows, cols, entries);
            uint64_t at = 0;
            for (int64_t e = 0; e < n; ++e) {
                memcpy(text + at, old_text + entries[e].offset, entries[e].size);
                entries[e].offset = at;
                at += entries[e].size;
            }
        }
        // The old columns are gone: so are the column names of a dataframe.
        value_drop_metadata(ws, v);
        if (value_owns_data(v))
            free(v->data);
        else
            v->type &= ~tw::NOT_OWNED;
        v->data = fresh;
    }
    value_drop_metadata(ws, v);
    v->rows = cols;
    v->cols = rows;
    return top;
}

} // namespace

int intrinsic_transpose(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top) {
    return transpose_handler(ws, stack, holder, frame_base, top, true);
}

int intrinsic_dtranspose(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top) {
    return transpose_handler(ws, stack, holder, frame_base, top, false);
}

namespace {

// A real MAT whose words are its rows x cols elements.
bool real_matrix(const ValueDescriptor* v) {
    return type_code(v) == MAT && !value_is_complex(v) && v->data &&
           v->count == uint64_t(v->rows * v->cols);
}

// The slot x takes the fresh m x n result P; both operands' data go.
void install_product(WorkspaceInfo* ws, ValueDescriptor* x, ValueDescriptor* y, double* p,
                     int64_t m, int64_t n) {
    value_release(ws, x);
    value_release(ws, y);
    x->data = p;
    x->rows = m;
    x->cols = n;
    x->count = uint64_t(m * n);
    x->type = (x->type & ~(tw::TYPE_MASK | tw::NOT_OWNED)) | MAT;
}

// x'y where it is cheaper than forming x': the dot product of two real
// columns, and the cross product of a real matrix with a real matrix or
// column of as many rows. 1 when done (*result is the new top or an
// error), 0 when the general path must take the pair.
int xprimey_direct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                   int* result) {
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* y = &stack[top];
    if (!real_matrix(x) || !real_matrix(y) || (x->type & tw::TARGET)) return 0;
    const int64_t k = x->rows, m = x->cols, n = y->cols;
    const auto* xd = static_cast<const double*>(x->data);
    const auto* yd = static_cast<const double*>(y->data);
    if (m == 1 && k > 1 && y->rows == k && n == 1) {
        // Two columns: a dot product, summed in order when short.
        double sum = 0.0;
        if (k > 24) {
            const mkl::MKL_INT nk = k, one = 1;
            mkl::ddot(&nk, xd, &one, yd, &one, &sum);
        } else {
            for (int64_t i = 0; i < k; ++i) sum += xd[i] * yd[i];
        }
        value_drop_metadata(ws, x);
        value_drop_metadata(ws, y);
        value_release(ws, x);
        value_release(ws, y);
        value_set_scalar(x, sum);
        *result = top - 1;
        return 1;
    }
    if (k == 1 || m == 1 || y->rows == 1) return 0;
    if (y->rows != k) {
        *result = raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
        return 1;
    }
    auto* p = static_cast<double*>(std::calloc(size_t(m * n), sizeof(double)));
    if (!p) {
        *result = raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        return 1;
    }
    value_drop_metadata(ws, x);
    value_drop_metadata(ws, y);
    if (n == 1) {
        matrix_vector_product(x, y, p);
    } else if (k * m >= 101) {
        const double one = 1.0, zero = 0.0;
        const mkl::MKL_INT mm = m, nn = n, kk = k;
        if (xd == yd && k > 299 && n > 19) {
            // x'x: one triangle, mirrored.
            const char uplo = 'U', ta = 'n', tb = 't';
            mkl::dgemmt(&uplo, &ta, &tb, &nn, &kk, &one, yd, &mm, xd, &nn, &zero, p, &mm);
            symmetrize_from_lower(p, n);
        } else {
            const char ta = 'n', tb = 't';
            mkl::dgemm(&ta, &tb, &nn, &mm, &kk, &one, yd, &nn, xd, &mm, &zero, p, &nn);
        }
    } else if (k <= 9) {
        matmul_at_b_rank1(xd, yd, p, k, m, n);
    } else {
        matmul_at_b_dot(xd, yd, p, k, m, n);
    }
    install_product(ws, x, y, p, m, n);
    *result = top - 1;
    return 1;
}

} // namespace

int op_xprimey(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
               int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int direct = 0;
    if (xprimey_direct(ws, stack, holder, top, &direct)) return direct;
    // A left operand that has no transpose of its own here (an N-dimensional
    // array, a string array, a structure) is multiplied as it stands.
    const uint32_t kind = type_code(&stack[top - 1]);
    if (kind != MAT && kind != SCALAR && kind != STRING && kind != SPARSEMAT) {
        if (stack[top - 1].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        return op_mult(ws, ctx, stack, holder, top);
    }
    // Otherwise the left operand is transposed in its slot with the right
    // kept out of the transpose's reach, then multiplied by the right.
    const ValueDescriptor right = stack[top];
    stack[top] = ValueDescriptor{};
    const int r = intrinsic_transpose(ws, stack, holder,
                                      reinterpret_cast<const uint32_t*>(&ctx->frame->top), top - 1);
    stack[top] = right;
    if (r < 0) {
        // The transpose released the left and everything below it.
        raise_error(ws, stack, holder, top, 0);
        return r;
    }
    return op_mult(ws, ctx, stack, holder, top);
}
