// Element-wise products of two sparse matrices and row and column extremes.
// Structured operands are read through general copies of their logical
// elements, so mirrored and diagonal positions count like any other.
#include "sparse_extremes.h"
#include "sparse_packed.h"

#include <vector>

#include "sparse_products.h"
#include "sparse_vector.h"

namespace {

// A general operand as it is, or a general copy of a structured one; its rows
// finished (sorted and merged) either way.
struct GeneralView {
    // The matrix to read: the caller's A when it is general, otherwise the copy owned here. Use it
    // only after checking that status is SPARSE_OK.
    sparseMatrix* M;
    sparseMatrix* copy = nullptr;
    int status = SPARSE_OK;
    // A is not const because finishing its rows rewrites the caller's own matrix in place. Rows
    // are sorted only when A is flagged unsorted or is not yet valid, so a finished matrix skips
    // that cost.
    explicit GeneralView(sparseMatrix* A) : M(A) {
        if (sparse_is_structured(A)) {
            // The copy lists the nonzeros, which needs a row table in order.
            if ((A->flags & spflag::UNSORTED) || A->state != SPARSE_STATE_VALID)
                sparse_is_complex(A) ? sparse_sort_rows_complex(A) : sparse_sort_rows_real(A);
            status = sparse_general_copy(A, &copy);
            M = copy;
        } else if ((A->flags & spflag::UNSORTED) || A->state != SPARSE_STATE_VALID) {
            sparse_is_complex(A) ? sparse_sort_rows_complex(A) : sparse_sort_rows_real(A);
        }
    }
    ~GeneralView() {
        // copy stays null for a general operand, so the caller's own matrix is not destroyed here.
        if (copy) sparse_destroy(copy);
    }
    // A copied view would hold the same copy pointer, and both destructors would destroy it.
    GeneralView(const GeneralView&) = delete;
    GeneralView& operator=(const GeneralView&) = delete;
};

// Shared precondition of both products, tested before C is touched: A and B have equal sizes and C
// is at least as large as B in both directions.
int check_product(const sparseMatrix* A, const sparseMatrix* B, const sparseMatrix* C) {
    if (!A || !B || !C) return SPARSE_ERR_NULL;
    if (A->rows != B->rows) return SPARSE_ERR_DIMENSIONS;
    if (A->cols != B->cols || B->rows > C->rows || B->cols > C->cols) return SPARSE_ERR_DIMENSIONS;
    return SPARSE_OK;
}

// C's entries multiplied by A's at the same columns, 0 where A holds none.
// A structured destination would need the product folded into its storage
// rule, so only a general C is multiplied.
template <bool Complex> int multiply_in_place(sparseMatrix* A, sparseMatrix* C) {
    if (!A || !C) return SPARSE_ERR_NULL;
    if (A->rows != C->rows || A->cols != C->cols) return SPARSE_ERR_DIMENSIONS;
    if (sparse_is_structured(C)) return SPARSE_ERR_FIELD_MIX;
    // The view lives until the function returns, so a general copy of A outlasts the loops that
    // read its rows.
    GeneralView a(A);
    if (a.status) return a.status;
    // Without a table C has no stored entries, so there is nothing to multiply.
    if (!C->table) return SPARSE_OK;
    // The walk below moves forward through both rows at once, so C's columns must ascend as A's
    // already do.
    if constexpr (Complex)
        sparse_sort_rows_complex(C);
    else
        sparse_sort_rows_real(C);
    sparse_packed_drop(C);
    for (uint64_t i = 0; i < C->table->rows; ++i) {
        if constexpr (Complex) {
            const sparseRowComplex* p = complex_row(a.M->table, i);
            sparseRowComplex* q = complex_row(C->table, i);
            // k is the position in A's row and never moves back, so one pass serves the whole row.
            // With C's columns 1, 4, 7 and A's 4, 9, column 1 finds 4 and becomes 0, column 4
            // matches and is multiplied, and column 7 moves k on to 9 and becomes 0.
            uint64_t k = 0;
            for (uint64_t e = 0; e < q->count; ++e) {
                while (k < p->count && p->columns[k] < q->columns[e]) ++k;
                if (k < p->count && p->columns[k] == q->columns[e])
                    sparse_complex_mul_into(&q->re[e], &q->im[e], p->re[k], p->im[k]);
                else
                    q->re[e] = q->im[e] = 0.0;
            }
        } else {
            const sparseRowReal* p = real_row(a.M->table, i);
            sparseRowReal* q = real_row(C->table, i);
            uint64_t k = 0;
            for (uint64_t e = 0; e < q->count; ++e) {
                while (k < p->count && p->columns[k] < q->columns[e]) ++k;
                // k stops at the first entry of a column, which is enough because A's rows are
                // merged. An entry without a partner stays stored as an explicit zero, so C's
                // pattern does not shrink.
                if (k < p->count && p->columns[k] == q->columns[e])
                    q->values[e] *= p->values[k];
                else
                    q->values[e] = 0.0;
            }
        }
    }
    return SPARSE_OK;
}

// Running extremes of every line: starts from an implicit zero when the
// line's stored entries do not fill it, else from its first entry.
template <bool Complex, bool ByColumn, bool Max>
int extremes(sparseMatrix* A, double* out_re, double* out_im) {
    if (!A || !out_re || (Complex && !out_im)) return SPARSE_ERR_NULL;
    // The arithmetic must match the matrix in both directions: a real matrix passed to a complex
    // form is refused with this status too.
    if (sparse_is_complex(A) != Complex) return SPARSE_ERR_NOT_REAL;
    // An open matrix is accepted because GeneralView finishes its rows before they are read.
    if (A->state != SPARSE_STATE_VALID && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    GeneralView v(A);
    if (v.status) return v.status;
    const sparseMatrix* M = v.M;
    const uint64_t lines = ByColumn ? M->cols : M->rows, length = ByColumn ? M->rows : M->cols;
    std::vector<uint64_t> count;
    std::vector<char> started;
    try {
        count.assign(lines, 0);
        started.assign(lines, 0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_NULL;
    }
    // Calls visit(line, re, im) for every stored entry in row order, with im 0 for real matrices.
    // A missing table gives no calls, which leaves every line at its initial zero.
    auto each = [&](auto visit) {
        for (uint64_t i = 0; M->table && i < M->table->rows; ++i) {
            if constexpr (Complex) {
                const sparseRowComplex* r = complex_row(M->table, i);
                for (uint64_t e = 0; e < r->count; ++e)
                    visit(ByColumn ? r->columns[e] : i, r->re[e], r->im[e]);
            } else {
                const sparseRowReal* r = real_row(M->table, i);
                for (uint64_t e = 0; e < r->count; ++e)
                    visit(ByColumn ? r->columns[e] : i, r->values[e], 0.0);
            }
        }
    };
    // The counts must be complete before the extremes pass, since only they tell whether a line
    // holds an implicit zero. Merged rows make each position count once.
    each([&](uint64_t line, double, double) { ++count[line]; });
    for (uint64_t l = 0; l < lines; ++l) {
        out_re[l] = 0.0;
        if (Complex) out_im[l] = 0.0;
        // A started line already holds the 0 written above as its candidate. In a column of length
        // 3, stored entries 4 and 5 give count 2 < 3 and a minimum of 0, while 4, 5 and 6 fill it
        // and give 4.
        started[l] = count[l] < length;
    }
    auto key = [](double re, double im) { return Complex ? sparse_complex_modulus(re, im) : re; };
    each([&](uint64_t line, double re, double im) {
        bool better = false;
        // Only a line filled by stored entries gets here; taking its first entry keeps the
        // placeholder 0 from winning, as it would for the maximum of -3 and -2.
        if (!started[line]) {
            better = true;
            started[line] = 1;
        } else {
            // The comparison is strict, so the first visited of equal keys stays. For complex
            // values that decides which of several entries of equal modulus is returned.
            double now = key(re, im), best = key(out_re[line], Complex ? out_im[line] : 0.0);
            better = Max ? now > best : now < best;
        }
        if (better) {
            out_re[line] = re;
            if (Complex) out_im[line] = im;
        }
    });
    return SPARSE_OK;
}

} // namespace

int sparse_elementwise_product_real(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    // The size check comes first so that a mismatch leaves C unchanged. A failure after B has been
    // added does not undo that addition.
    if (int s = check_product(A, B, C)) return s;
    if (int s = sparse_add_op_into_real(SPARSE_NO_TRANSPOSE, B, C, 0, 0, 1.0)) return s;
    return multiply_in_place<false>(A, C);
}

int sparse_elementwise_product_complex(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    if (int s = check_product(A, B, C)) return s;
    if (int s = sparse_add_op_into_complex(SPARSE_NO_TRANSPOSE, B, C, 0, 0, 1.0, 0.0)) return s;
    return multiply_in_place<true>(A, C);
}

// The template arguments read complex, by column, maximum, so this is the real column minimum. out
// needs room for one value per column, or per row in the row forms.
int sparse_col_min_real(sparseMatrix* A, double* out) {
    return extremes<false, true, false>(A, out, nullptr);
}
int sparse_col_max_real(sparseMatrix* A, double* out) {
    return extremes<false, true, true>(A, out, nullptr);
}
int sparse_row_min_real(sparseMatrix* A, double* out) {
    return extremes<false, false, false>(A, out, nullptr);
}
int sparse_row_max_real(sparseMatrix* A, double* out) {
    return extremes<false, false, true>(A, out, nullptr);
}
// Both output arrays are required here; the chosen entry's real and imaginary parts are returned,
// not its modulus.
int sparse_col_min_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return extremes<true, true, false>(A, out_re, out_im);
}
int sparse_col_max_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return extremes<true, true, true>(A, out_re, out_im);
}
int sparse_row_min_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return extremes<true, false, false>(A, out_re, out_im);
}
int sparse_row_max_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return extremes<true, false, true>(A, out_re, out_im);
}

int sp_elementwise_product_real(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    return sparse_elementwise_product_real(A, B, C);
}
int sp_elementwise_product_complex(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    return sparse_elementwise_product_complex(A, B, C);
}
int sp_col_min_real(sparseMatrix* A, double* out) {
    return sparse_col_min_real(A, out);
}
int sp_col_max_real(sparseMatrix* A, double* out) {
    return sparse_col_max_real(A, out);
}
int sp_row_min_real(sparseMatrix* A, double* out) {
    return sparse_row_min_real(A, out);
}
int sp_row_max_real(sparseMatrix* A, double* out) {
    return sparse_row_max_real(A, out);
}
int sp_col_min_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return sparse_col_min_complex(A, out_re, out_im);
}
int sp_col_max_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return sparse_col_max_complex(A, out_re, out_im);
}
int sp_row_min_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return sparse_row_min_complex(A, out_re, out_im);
}
int sp_row_max_complex(sparseMatrix* A, double* out_re, double* out_im) {
    return sparse_row_max_complex(A, out_re, out_im);
}
