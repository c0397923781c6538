// The shared steps of the decomposition handlers (eigen_frame.h).
#include "eigen_frame.h"

#include <immintrin.h>

#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "linalg/la_frame.h"
#include "ndarray.h"

namespace {

// The word travels as bytes through memcpy, so the code in its bits reaches dest unchanged, and
// dest is never read as a double.
void write_missing(double* dest, uint32_t code) {
    const uint64_t bits = missing_with_code(code);
    std::memcpy(dest, &bits, 8);
}

// The eleven exponent bits of an IEEE double. Infinities and NaNs have them all set: negative
// infinity, 0xFFF0000000000000, masks to exactly this value, while 1.0, 0x3FF0000000000000, does
// not.
constexpr uint64_t EXPONENT_BITS = 0x7FF0000000000000ull;

bool nonfinite_word(const double* x) {
    uint64_t bits;
    std::memcpy(&bits, x, 8);
    return (bits & EXPONENT_BITS) == EXPONENT_BITS;
}

// The words of p[0 .. 3] whose exponent bits are all set, as all-ones lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i nonfinite_lanes(const double* p,
                                                                              __m256i exponent) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_cmpeq_epi64(_mm256_and_si256(v, exponent), exponent);
}

// The same test four words to a register, sixteen words a pass: the
// decompositions run it over every operand before LAPACK sees it, and the
// word-by-word loop took about as long as copying the matrix.
__attribute__((target("avx2"))) bool any_nonfinite_avx2(const double* x, uint64_t n) {
    const __m256i exponent = _mm256_set1_epi64x(int64_t(EXPONENT_BITS));
    __m256i hits = _mm256_setzero_si256();
    uint64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a =
            _mm256_or_si256(nonfinite_lanes(x + i, exponent), nonfinite_lanes(x + i + 4, exponent));
        const __m256i b = _mm256_or_si256(nonfinite_lanes(x + i + 8, exponent),
                                          nonfinite_lanes(x + i + 12, exponent));
        // Hits only accumulate and no pass exits early, so one bad word anywhere survives to the
        // test after the loops.
        hits = _mm256_or_si256(hits, _mm256_or_si256(a, b));
    }
    for (; i + 4 <= n; i += 4) hits = _mm256_or_si256(hits, nonfinite_lanes(x + i, exponent));
    // testz gives 1 when every bit of hits is zero, hence the negation. With n = 23, one pass
    // covers 16 words, one register covers 4, and the loop below takes the last 3.
    bool any = !_mm256_testz_si256(hits, hits);
    for (; i < n; ++i) any |= nonfinite_word(x + i);
    return any;
}

} // namespace

int trap_or_post_error(WorkspaceInfo*, ExecContext* ctx, int number, uint32_t code, double* dest) {
    // dest is written only on this path; when the error is posted it keeps its old contents.
    if (trap_enabled(ctx)) {
        write_missing(dest, code);
        return 1;
    }
    if (ctx)
        post_runtime_error(ctx, nullptr, number, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, number, nullptr, 0, 0, nullptr, 0, nullptr);
    return 0;
}

// Whatever the slot owned must be released beforehand, because its data pointer is overwritten
// here. The extra word is left as it was.
void store_missing_result(ValueDescriptor* slot, uint32_t code) {
    const uint64_t bits = missing_with_code(code);
    std::memcpy(&slot->inl.d, &bits, 8);
    slot->type = tw::SCALAR_WORD;
    slot->count = 0;
    slot->data = nullptr;
    slot->rows = 0;
    slot->cols = 0;
}

namespace eigen {

bool any_nonfinite(const double* x, uint64_t n) {
    // The vector version is compiled for AVX2 whatever the build's target, so it may run only
    // after this check of the processor.
    if (__builtin_cpu_supports("avx2")) return any_nonfinite_avx2(x, n);
    bool any = false;
    for (uint64_t i = 0; i < n; ++i) any |= nonfinite_word(x + i);
    return any;
}

void place_matrix(ValueDescriptor* slot, double* data, int64_t rows, int64_t cols, bool complex) {
    // The slot's extra word is carried across value_set_matrix, so it is the same after the call
    // as before.
    const uint64_t extra = slot->extra;
    value_set_matrix(slot, data, rows, cols);
    slot->extra = extra;
    if (complex) {
        slot->type |= tw::COMPLEX;
        // count is in doubles, not elements: a complex 3 x 3 matrix counts 18.
        slot->count *= 2;
    }
}

void install_matrix(WorkspaceInfo* ws, ValueDescriptor* slot, double* data, int64_t rows,
                    int64_t cols, bool complex) {
    // The release comes first because place_matrix overwrites the old pointer. data must therefore
    // not be the buffer the slot already owns.
    value_release(ws, slot);
    place_matrix(slot, data, rows, cols, complex);
}

// Only the pointer is copied, so the slot takes over result's buffer and the caller must not free
// it afterwards.
void install_array(WorkspaceInfo* ws, ValueDescriptor* slot, const ValueDescriptor& result) {
    value_release(ws, slot);
    slot->type = result.type;
    slot->data = result.data;
    slot->rows = result.rows;
    slot->cols = result.cols;
    slot->count = result.count;
}

} // namespace eigen

namespace eigen {

// *ret is written only when the answer is DONE; for the other two answers the handler sets its own
// result.
Operand square_operand(const Call& c, bool want_vectors, int* ret) {
    if (la::operands_missing(c.ctx, c.top, 1)) {
        *ret = c.fail(ERR_BAD_EXPRESSION);
        return Operand::DONE;
    }
    ValueDescriptor* x = c.x();
    // A promoted scalar goes on through the type tests below, which read the type afresh.
    if (type_code(x) == SCALAR && la::promote_operand(x)) {
        *ret = c.fail(ERR_NO_MEMORY);
        return Operand::DONE;
    }
    if (x->type & tw::TARGET) {
        *ret = c.fail(ERR_BAD_EXPRESSION);
        return Operand::DONE;
    }
    // Arrays leave here, before the metadata drop, the shape test and the non-finite screen, so
    // their handlers cannot count on any of these.
    if (type_code(x) == ARRAY) return Operand::ARRAY;
    if (type_code(x) != MAT) {
        *ret = c.fail(ERR_TYPE_OR_ARGS);
        return Operand::DONE;
    }
    value_drop_metadata(c.ws, x);
    if (x->rows != x->cols) {
        *ret = c.fail(ERR_NOT_SQUARE);
        return Operand::DONE;
    }
    // The imaginary block is screened along with the real one: a complex 3 x 3 operand gives n =
    // 18.
    const uint64_t n = uint64_t(x->rows) * uint64_t(x->cols) * (value_is_complex(x) ? 2 : 1);
    if (!any_nonfinite(static_cast<const double*>(x->data), n)) return Operand::SQUARE_MATRIX;
    if (!trap_enabled(c.ctx)) {
        *ret = c.fail(ERR_NAN_INF_MISSING);
        return Operand::DONE;
    }
    // The matrix is freed before the marker replaces its descriptor, which would otherwise lose
    // the pointer.
    value_release(c.ws, x);
    store_missing_result(x, CODE_NONFINITE);
    *ret = c.top;
    if (want_vectors) {
        if (!c.room(1)) {
            *ret = c.fail(ERR_EXEC_STACK_TOO_DEEP);
            return Operand::DONE;
        }
        store_missing_result(c.above(), CODE_NONFINITE);
        *ret = c.top + 1;
    }
    return Operand::DONE;
}

int deliver_arrays(const Call& c, const ValueDescriptor& values, const ValueDescriptor& vectors,
                   bool want_vectors) {
    ValueDescriptor* x = c.x();
    // The descriptor is saved before install_array releases and overwrites x. The vectors have the
    // operand's shape, so the copy supplies it, and the stale data pointer in it is replaced
    // below.
    const ValueDescriptor operand = *x;
    install_array(c.ws, x, values);
    if (!want_vectors) return c.top;
    ValueDescriptor* up = c.above();
    *up = operand;
    up->data = vectors.data;
    up->count = vectors.count;
    up->type = vectors.type;
    return c.top + 1;
}

int array_slices(const Call& c, bool want_vectors, ArraySlices* out) {
    ValueDescriptor* x = c.x();
    la::SquareSlices s{};
    if (const int layout = la::square_slice_layout(x, &s)) return layout;
    const int64_t d = x->rows;
    if (s.n < 1) return d >= 3 ? ERR_TRAILING_DIMS_SAME : ERR_BOTH_DIMS_SAME;
    // The stack slot is checked before the operand is made owned, so a full stack fails without
    // that work.
    if (want_vectors && !c.room(1)) return ERR_EXEC_STACK_TOO_DEEP;
    out->d = d;
    out->n = s.n;
    out->nn = uint64_t(s.n) * uint64_t(s.n);
    out->slices = uint64_t(s.slices);
    // For two complex 3 x 3 slices, d = 3, n = 3, nn = 9, slices = 2 and total = 18, with the
    // imaginary part starting at e + 18.
    out->total = array_element_count(x);
    out->complex = value_is_complex(x);
    if (la::make_operand_owned(x)) return ERR_NO_MEMORY;
    // The element pointer is taken last, since making the operand owned may change its buffer. It
    // holds only until x is released, as deliver_arrays does.
    out->e = array_elements(x);
    return 0;
}

} // namespace eigen
