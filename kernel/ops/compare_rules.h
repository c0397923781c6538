// The element tests of the comparison families and the loops that walk the
// seven shape classes with them, once for the dot forms (a 0/1 block) and once
// for the whole forms (one truth value, found at the first failing pair).
//
// A rule is a struct with
//   Ctx                            what the test reads of the workspace
//   ctx(ws, whole)                 read once per call; whole: as a truth value
//   test<LC, RC>(c, a, ai, b, bi)  the pair's result, 1.0, 0.0 or a setting
//   uses_imag                      whether imaginary parts take part at all
// Every test works on bit patterns or ordered IEEE comparisons, so that the
// loops carry no per-element call or branch on the operands' types.
#pragma once

#include <cstdint>
#include <cstring>

#include "ops/ew_parallel.h"
#include "workspace.h"

namespace cmp {

inline uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, 8);
    return u;
}

// Exponent all ones and one of the four highest fraction bits set, either sign:
// every missing value and every NaN that arithmetic makes (==, /=, >=).
inline bool nan_class(uint64_t u) {
    return ((u >> 48) & 0x7FFF) > 0x7FF0;
}
// Exponent all ones and the highest fraction bit set, either sign (<, <=).
inline bool quiet_nan(uint64_t u) {
    return ((u >> 48) & 0x7FF8) == 0x7FF8;
}
inline bool zero_bits(uint64_t u) {
    return (u << 1) == 0;
}
// Identical patterns, or +0 against -0.
inline bool same_number(uint64_t a, uint64_t b) {
    return a == b || zero_bits(a | b);
}

// A setting as a truth value: truncated toward zero, nonzero is true.
inline double truth(double setting) {
    return static_cast<int32_t>(setting) != 0 ? 1.0 : 0.0;
}

// Equality: two NaN-class real parts give missing_equal_result and leave the
// imaginary parts unread; equal real parts then need equal imaginary parts,
// a real operand's being zero, and two NaN-class imaginary parts are equal.
struct EqRule {
    static constexpr bool uses_imag = true;
    struct Ctx {
        double both_missing;
    };
    static Ctx ctx(const WorkspaceInfo* ws, bool whole) {
        const double s = ws->missing_equal_result;
        return {whole ? (s != 0.0 ? 1.0 : 0.0) : s};
    }
    template <bool LC, bool RC>
    static double test(const Ctx& c, double a, double ai, double b, double bi) {
        const uint64_t ua = bits(a), ub = bits(b);
        if (nan_class(ua) && nan_class(ub)) return c.both_missing;
        bool equal = same_number(ua, ub);
        if constexpr (LC && RC) {
            const uint64_t ia = bits(ai), ib = bits(bi);
            equal = equal && (same_number(ia, ib) || (nan_class(ia) && nan_class(ib)));
        } else if constexpr (LC) {
            equal = equal && zero_bits(bits(ai));
        } else if constexpr (RC) {
            equal = equal && zero_bits(bits(bi));
        }
        return equal ? 1.0 : 0.0;
    }
};

// Inequality: the complement of equality, with missing_unequal_value for a
// pair of NaN-class real parts.
struct NeRule {
    static constexpr bool uses_imag = true;
    struct Ctx {
        EqRule::Ctx eq;
    };
    static Ctx ctx(const WorkspaceInfo* ws, bool) {
        // Read as a truth value in every form: the inequality has no dot form here.
        return {{truth(ws->missing_unequal_value) == 0.0 ? 1.0 : 0.0}};
    }
    template <bool LC, bool RC>
    static double test(const Ctx& c, double a, double ai, double b, double bi) {
        return 1.0 - EqRule::test<LC, RC>(c.eq, a, ai, b, bi);
    }
};

// a <= b, a pair of quiet NaNs giving missing_equal_result; one quiet NaN
// fails by the IEEE comparison itself.
struct LteRule {
    static constexpr bool uses_imag = false;
    struct Ctx {
        double both_missing;
    };
    static Ctx ctx(const WorkspaceInfo* ws, bool whole) {
        const double s = ws->missing_equal_result;
        return {whole ? truth(s) : s};
    }
    template <bool, bool> static double test(const Ctx& c, double a, double, double b, double) {
        if (quiet_nan(bits(a)) && quiet_nan(bits(b))) return c.both_missing;
        return a <= b ? 1.0 : 0.0;
    }
};

// a >= b, a pair of NaN-class elements giving missing_equal_result.
struct GteRule {
    static constexpr bool uses_imag = false;
    struct Ctx {
        double both_missing;
    };
    static Ctx ctx(const WorkspaceInfo* ws, bool whole) {
        const double s = ws->missing_equal_result;
        return {whole ? (s != 0.0 ? 1.0 : 0.0) : s};
    }
    template <bool, bool> static double test(const Ctx& c, double a, double, double b, double) {
        if (nan_class(bits(a)) && nan_class(bits(b))) return c.both_missing;
        return a >= b ? 1.0 : 0.0;
    }
};

// The strict orderings are the plain IEEE comparisons: every NaN fails.
struct LtRule {
    static constexpr bool uses_imag = false;
    struct Ctx {};
    static Ctx ctx(const WorkspaceInfo*, bool) { return {}; }
    template <bool, bool> static double test(const Ctx&, double a, double, double b, double) {
        return a < b ? 1.0 : 0.0;
    }
};

struct GtRule {
    static constexpr bool uses_imag = false;
    struct Ctx {};
    static Ctx ctx(const WorkspaceInfo*, bool) { return {}; }
    template <bool, bool> static double test(const Ctx&, double a, double, double b, double) {
        return a > b ? 1.0 : 0.0;
    }
};

// The pairs of one shape class, as the arithmetic kernels walk them: result
// element (i, j) pairs l[i * l_row + j * LS] with r[i * r_row + j * RS], each
// imaginary part its offset further on. Dot walks write the result at
// i * out_row + j and return nothing of use; whole walks return 0.0 at the
// first failing pair, else 1.0. Large dot walks run in tiles on the worker
// threads (ew_parallel.h).
template <class Rule, bool Whole> struct Walk {
    using Ctx = typename Rule::Ctx;

    template <bool LC, bool RC, int LS, int RS>
    static double rows_loop(const Ctx& c, double* out, int64_t out_row, const double* l,
                            int64_t l_row, int64_t li, const double* r, int64_t r_row, int64_t ri,
                            int64_t rows, int64_t cols) {
        for (int64_t i = 0; i < rows; ++i) {
            const double* lp = l + i * l_row;
            const double* rp = r + i * r_row;
            // A broadcast element is fetched once per row.
            const double l0 = LS ? 0.0 : lp[0];
            const double l0i = (LC && !LS) ? lp[li] : 0.0;
            const double r0 = RS ? 0.0 : rp[0];
            const double r0i = (RC && !RS) ? rp[ri] : 0.0;
            if constexpr (Whole) {
                for (int64_t j = 0; j < cols; ++j) {
                    const double a = LS ? lp[j] : l0;
                    const double b = RS ? rp[j] : r0;
                    const double ai = LC ? (LS ? lp[j + li] : l0i) : 0.0;
                    const double bi = RC ? (RS ? rp[j + ri] : r0i) : 0.0;
                    if (Rule::template test<LC, RC>(c, a, ai, b, bi) == 0.0) return 0.0;
                }
            } else {
                double* op = out + i * out_row;
                // Every element is read before its own result position is
                // written, and out is either a block of its own or the block
                // of an operand walked at the result's positions.
#pragma GCC ivdep
                for (int64_t j = 0; j < cols; ++j) {
                    const double a = LS ? lp[j] : l0;
                    const double b = RS ? rp[j] : r0;
                    const double ai = LC ? (LS ? lp[j + li] : l0i) : 0.0;
                    const double bi = RC ? (RS ? rp[j + ri] : r0i) : 0.0;
                    op[j] = Rule::template test<LC, RC>(c, a, ai, b, bi);
                }
            }
        }
        return 1.0;
    }

    template <bool LC, bool RC, int LS, int RS>
    static double tiled(const Ctx& c, double* out, const double* l, int64_t l_row, int64_t li,
                        const double* r, int64_t r_row, int64_t ri, int64_t rows, int64_t cols) {
        if constexpr (Whole) {
            return rows_loop<LC, RC, LS, RS>(c, out, cols, l, l_row, li, r, r_row, ri, rows, cols);
        } else {
            ew::for_tiles(rows, cols, [&](int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
                rows_loop<LC, RC, LS, RS>(c, out + r0 * cols + c0, cols, l + r0 * l_row + c0 * LS,
                                          l_row, li, r + r0 * r_row + c0 * RS, r_row, ri, r1 - r0,
                                          c1 - c0);
            });
            return 1.0;
        }
    }

    template <int LS, int RS>
    static double any(const Ctx& c, double* out, const double* l, int64_t l_row, int64_t li,
                      const double* r, int64_t r_row, int64_t ri, int64_t rows, int64_t cols) {
        if (!Rule::uses_imag) li = ri = 0;
        if (li == 0 && ri == 0)
            return tiled<false, false, LS, RS>(c, out, l, l_row, 0, r, r_row, 0, rows, cols);
        if (ri == 0)
            return tiled<true, false, LS, RS>(c, out, l, l_row, li, r, r_row, 0, rows, cols);
        if (li == 0)
            return tiled<false, true, LS, RS>(c, out, l, l_row, 0, r, r_row, ri, rows, cols);
        return tiled<true, true, LS, RS>(c, out, l, l_row, li, r, r_row, ri, rows, cols);
    }

    static double scalar_matrix(const Ctx& c, double* out, const double* one, const double* many,
                                int64_t n, int64_t oi, int64_t mi) {
        return any<0, 1>(c, out, one, 0, oi, many, 0, mi, 1, n);
    }
    static double matrix_scalar(const Ctx& c, double* out, const double* many, const double* one,
                                int64_t n, int64_t mi, int64_t oi) {
        return any<1, 0>(c, out, many, 0, mi, one, 0, oi, 1, n);
    }
    static double matrix_vector(const Ctx& c, double* out, const double* m, const double* v,
                                int64_t rows, int64_t cols, int right_is_row, int64_t mi,
                                int64_t vi) {
        if (right_is_row) return any<1, 1>(c, out, m, cols, mi, v, 0, vi, rows, cols);
        return any<1, 0>(c, out, m, cols, mi, v, 1, vi, rows, cols);
    }
    static double vector_matrix(const Ctx& c, double* out, const double* v, const double* m,
                                int64_t rows, int64_t cols, int left_is_row, int64_t vi,
                                int64_t mi) {
        if (left_is_row) return any<1, 1>(c, out, v, 0, vi, m, cols, mi, rows, cols);
        return any<0, 1>(c, out, v, 1, vi, m, cols, mi, rows, cols);
    }
    static double same_shape(const Ctx& c, double* out, const double* l, const double* r, int64_t n,
                             int64_t li, int64_t ri) {
        return any<1, 1>(c, out, l, 0, li, r, 0, ri, 1, n);
    }
    static double column_row(const Ctx& c, double* out, const double* column, const double* row,
                             int64_t column_len, int64_t row_len, int64_t li, int64_t ri) {
        return any<0, 1>(c, out, column, 1, li, row, 0, ri, column_len, row_len);
    }
    static double row_column(const Ctx& c, double* out, const double* row, const double* column,
                             int64_t row_len, int64_t column_len, int64_t li, int64_t ri) {
        return any<1, 0>(c, out, row, 0, li, column, 1, ri, column_len, row_len);
    }
};

template <class Rule> using DotWalk = Walk<Rule, false>;
template <class Rule> using WholeWalk = Walk<Rule, true>;

} // namespace cmp
