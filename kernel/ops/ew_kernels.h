// The seven shape kernels of the element-wise families, written once over an
// element rule. A rule is a struct of four static functions, one per pair of
// real and complex parts:
//   rr(l, r) -> real result
//   cr(l_re, l_im, r, re, im)      left complex, right real
//   rc(l, r_re, r_im, re, im)      left real, right complex
//   cc(l_re, l_im, r_re, r_im, re, im)
// Every kernel picks one of the four loops once per call and then runs a
// plain row loop with fixed column steps (0 for a broadcast element, 1 for a
// walked one), so that the inner loop has no branch and vectorises. Large
// results are cut into tiles that run on the worker threads (ew_parallel.h).
#pragma once

#include <cstdint>

#include "ops/ew_parallel.h"

namespace ew {

// out[i * out_row + j] = rule(l[i * l_row + j * LS], r[i * r_row + j * RS])
// for j < cols, with imaginary parts l_imag, r_imag and e_imag places past the
// real parts.
template <class Rule, bool LC, bool RC, int LS, int RS>
inline void rows_loop(double* out, int64_t out_row, int64_t e_imag, const double* l, int64_t l_row,
                      int64_t l_imag, const double* r, int64_t r_row, int64_t r_imag, int64_t rows,
                      int64_t cols) {
    for (int64_t i = 0; i < rows; ++i) {
        const double* lp = l + i * l_row;
        const double* rp = r + i * r_row;
        double* op = out + i * out_row;
        // A broadcast element is fetched once per row.
        const double l0 = LS ? 0.0 : lp[0];
        const double l0i = (LC && !LS) ? lp[l_imag] : 0.0;
        const double r0 = RS ? 0.0 : rp[0];
        const double r0i = (RC && !RS) ? rp[r_imag] : 0.0;
        // No iteration reads what another writes: out is either a block of its
        // own or exactly the block of an operand walked at the same position.
#pragma GCC ivdep
        for (int64_t j = 0; j < cols; ++j) {
            const double a = LS ? lp[j] : l0;
            const double b = RS ? rp[j] : r0;
            if constexpr (!LC && !RC) {
                op[j] = Rule::rr(a, b);
            } else {
                const double ai = LC ? (LS ? lp[j + l_imag] : l0i) : 0.0;
                const double bi = RC ? (RS ? rp[j + r_imag] : r0i) : 0.0;
                double re, im;
                if constexpr (LC && RC)
                    Rule::cc(a, ai, b, bi, re, im);
                else if constexpr (LC)
                    Rule::cr(a, ai, b, re, im);
                else
                    Rule::rc(a, b, bi, re, im);
                op[j] = re;
                op[j + e_imag] = im;
            }
        }
    }
}

template <class Rule, bool LC, bool RC, int LS, int RS>
inline void rows_tiled(double* out, int64_t e_imag, const double* l, int64_t l_row, int64_t l_imag,
                       const double* r, int64_t r_row, int64_t r_imag, int64_t rows, int64_t cols) {
    for_tiles(rows, cols, [&](int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
        rows_loop<Rule, LC, RC, LS, RS>(out + r0 * cols + c0, cols, e_imag,
                                        l + r0 * l_row + c0 * LS, l_row, l_imag,
                                        r + r0 * r_row + c0 * RS, r_row, r_imag, r1 - r0, c1 - c0);
    });
}

template <class Rule, int LS, int RS>
inline void rows_any(double* out, int64_t e_imag, const double* l, int64_t l_row, int64_t l_imag,
                     const double* r, int64_t r_row, int64_t r_imag, int64_t rows, int64_t cols) {
    if (l_imag == 0 && r_imag == 0)
        rows_tiled<Rule, false, false, LS, RS>(out, 0, l, l_row, 0, r, r_row, 0, rows, cols);
    else if (r_imag == 0)
        rows_tiled<Rule, true, false, LS, RS>(out, e_imag, l, l_row, l_imag, r, r_row, 0, rows,
                                              cols);
    else if (l_imag == 0)
        rows_tiled<Rule, false, true, LS, RS>(out, e_imag, l, l_row, 0, r, r_row, r_imag, rows,
                                              cols);
    else
        rows_tiled<Rule, true, true, LS, RS>(out, e_imag, l, l_row, l_imag, r, r_row, r_imag, rows,
                                             cols);
}

// The result's imaginary distance: a complex operand's offset times the number
// of result elements each of its elements takes part in.
inline int64_t result_imag(int64_t l_imag, int64_t l_share, int64_t r_imag, int64_t r_share) {
    return l_imag ? l_imag * l_share : r_imag * r_share;
}

template <class Rule>
void scalar_matrix(double* out, const double* one, const double* many, int64_t n, int64_t one_imag,
                   int64_t many_imag) {
    const int64_t e = many_imag ? many_imag : one_imag * n;
    rows_any<Rule, 0, 1>(out, e, one, 0, one_imag, many, 0, many_imag, 1, n);
}

template <class Rule>
void matrix_scalar(double* out, const double* many, const double* one, int64_t n, int64_t many_imag,
                   int64_t one_imag) {
    const int64_t e = many_imag ? many_imag : one_imag * n;
    rows_any<Rule, 1, 0>(out, e, many, 0, many_imag, one, 0, one_imag, 1, n);
}

template <class Rule>
void matrix_vector(double* out, const double* matrix, const double* vector, int64_t rows,
                   int64_t cols, int right_is_row, int64_t matrix_imag, int64_t vector_imag) {
    if (right_is_row) {
        const int64_t e = result_imag(matrix_imag, 1, vector_imag, rows);
        rows_any<Rule, 1, 1>(out, e, matrix, cols, matrix_imag, vector, 0, vector_imag, rows, cols);
    } else {
        const int64_t e = result_imag(matrix_imag, 1, vector_imag, cols);
        rows_any<Rule, 1, 0>(out, e, matrix, cols, matrix_imag, vector, 1, vector_imag, rows, cols);
    }
}

template <class Rule>
void vector_matrix(double* out, const double* vector, const double* matrix, int64_t rows,
                   int64_t cols, int left_is_row, int64_t vector_imag, int64_t matrix_imag) {
    if (left_is_row) {
        const int64_t e = result_imag(vector_imag, rows, matrix_imag, 1);
        rows_any<Rule, 1, 1>(out, e, vector, 0, vector_imag, matrix, cols, matrix_imag, rows, cols);
    } else {
        const int64_t e = result_imag(vector_imag, cols, matrix_imag, 1);
        rows_any<Rule, 0, 1>(out, e, vector, 1, vector_imag, matrix, cols, matrix_imag, rows, cols);
    }
}

template <class Rule>
void same_shape(double* out, const double* left, const double* right, int64_t n, int64_t left_imag,
                int64_t right_imag) {
    const int64_t e = left_imag ? left_imag : right_imag;
    rows_any<Rule, 1, 1>(out, e, left, 0, left_imag, right, 0, right_imag, 1, n);
}

template <class Rule>
void column_row(double* out, const double* column, const double* row, int64_t column_len,
                int64_t row_len, int64_t left_imag, int64_t right_imag) {
    const int64_t e = result_imag(left_imag, row_len, right_imag, column_len);
    rows_any<Rule, 0, 1>(out, e, column, 1, left_imag, row, 0, right_imag, column_len, row_len);
}

template <class Rule>
void row_column(double* out, const double* row, const double* column, int64_t row_len,
                int64_t column_len, int64_t left_imag, int64_t right_imag) {
    const int64_t e = result_imag(left_imag, column_len, right_imag, row_len);
    rows_any<Rule, 1, 0>(out, e, row, 0, left_imag, column, 1, right_imag, column_len, row_len);
}

} // namespace ew

// Defines the seven kernels of a family (declared in operators.h) over its rule.
#define ORVIK_DEFINE_ELEMENTWISE_KERNELS(name, Rule)                                               \
    void name##_kernel_scalar_matrix(double* out, const double* one, const double* many,           \
                                     int64_t n, int64_t one_imag, int64_t many_imag) {             \
        ew::scalar_matrix<Rule>(out, one, many, n, one_imag, many_imag);                           \
    }                                                                                              \
    void name##_kernel_matrix_scalar(double* out, const double* many, const double* one,           \
                                     int64_t n, int64_t many_imag, int64_t one_imag) {             \
        ew::matrix_scalar<Rule>(out, many, one, n, many_imag, one_imag);                           \
    }                                                                                              \
    void name##_kernel_matrix_vector(double* out, const double* matrix, const double* vector,      \
                                     int64_t rows, int64_t cols, int right_is_row,                 \
                                     int64_t matrix_imag, int64_t vector_imag) {                   \
        ew::matrix_vector<Rule>(out, matrix, vector, rows, cols, right_is_row, matrix_imag,        \
                                vector_imag);                                                      \
    }                                                                                              \
    void name##_kernel_vector_matrix(double* out, const double* vector, const double* matrix,      \
                                     int64_t rows, int64_t cols, int left_is_row,                  \
                                     int64_t vector_imag, int64_t matrix_imag) {                   \
        ew::vector_matrix<Rule>(out, vector, matrix, rows, cols, left_is_row, vector_imag,         \
                                matrix_imag);                                                      \
    }                                                                                              \
    void name##_kernel_same_shape(double* out, const double* left, const double* right, int64_t n, \
                                  int64_t left_imag, int64_t right_imag) {                         \
        ew::same_shape<Rule>(out, left, right, n, left_imag, right_imag);                          \
    }                                                                                              \
    void name##_kernel_column_row(double* out, const double* column, const double* row,            \
                                  int64_t column_len, int64_t row_len, int64_t left_imag,          \
                                  int64_t right_imag) {                                            \
        ew::column_row<Rule>(out, column, row, column_len, row_len, left_imag, right_imag);        \
    }                                                                                              \
    void name##_kernel_row_column(double* out, const double* row, const double* column,            \
                                  int64_t row_len, int64_t column_len, int64_t left_imag,          \
                                  int64_t right_imag) {                                            \
        ew::row_column<Rule>(out, row, column, row_len, column_len, left_imag, right_imag);        \
    }
