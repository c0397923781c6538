// Comparisons with sparse operands: the element-wise forms (a dense 0/1
// matrix), the sparse-result forms ".speq", ".spne", ".splt", ".sple",
// ".spgt" and ".spge" (a real sparse matrix storing 1.0 where the relation
// holds) and the whole-matrix forms (one answer). The sparse library applies
// the relation at every position of the broadcast shape, a position that a
// sparse operand does not store reading as 0.0; its missing-value rules are
// fixed, whatever the workspace settings. Complex operands: only "==" and
// "/=" look at imaginary parts.
#include <cstdlib>

#include "ops/ops_common.h"
#include "ops/sparse_operands.h"
#include "sparse_value.h"
#include "sparse_wrappers.h"

namespace {

using ops::SparseOperand;

// The library entries of one relation; the sparse operand of a mixed pair is
// named first in the entry's name, the left operand always comes first.
struct SparseRelation {
    // Entries that fill a sparse result T. The _cplx variants take a dense operand as separate
    // real and imaginary blocks.
    int (*ss)(sparseMatrix*, sparseMatrix*, sparseMatrix*);
    int (*ss_cplx)(sparseMatrix*, sparseMatrix*, sparseMatrix*);
    int (*sd)(sparseMatrix*, const double*, uint64_t, uint64_t, sparseMatrix*);
    int (*sd_cplx)(sparseMatrix*, const double*, const double*, uint64_t, uint64_t, sparseMatrix*);
    int (*ds)(const double*, uint64_t, uint64_t, sparseMatrix*, sparseMatrix*);
    int (*ds_cplx)(const double*, const double*, uint64_t, uint64_t, sparseMatrix*, sparseMatrix*);
    // Entries that fill a dense block. Even the _cplx variants have a single output pointer, since
    // a truth value has no imaginary part.
    int (*dense_ss)(sparseMatrix*, sparseMatrix*, double*);
    int (*dense_ss_cplx)(sparseMatrix*, sparseMatrix*, double*);
    int (*dense_sd)(sparseMatrix*, const double*, uint64_t, uint64_t, double*);
    int (*dense_sd_cplx)(sparseMatrix*, const double*, const double*, uint64_t, uint64_t, double*);
    int (*dense_ds)(const double*, uint64_t, uint64_t, sparseMatrix*, double*);
    int (*dense_ds_cplx)(const double*, const double*, uint64_t, uint64_t, sparseMatrix*, double*);
    // Entries that reduce the whole comparison to one double.
    int (*all_ss)(sparseMatrix*, sparseMatrix*, double*);
    int (*all_ss_cplx)(sparseMatrix*, sparseMatrix*, double*);
    int (*all_sd)(sparseMatrix*, const double*, uint64_t, uint64_t, double*);
    int (*all_sd_cplx)(sparseMatrix*, const double*, const double*, uint64_t, uint64_t, double*);
    int (*all_ds)(const double*, uint64_t, uint64_t, sparseMatrix*, double*);
    int (*all_ds_cplx)(const double*, const double*, uint64_t, uint64_t, sparseMatrix*, double*);
};

// The initialisers are positional and must follow the field order of SparseRelation. Several
// neighbours, such as ss and ss_cplx, share one signature, so swapping them would still compile
// and call the wrong entry.
#define ORVIK_SPARSE_RELATION(op)                                                                  \
    SparseRelation {                                                                               \
        sp_ew_##op##_ss, sp_ew_##op##_ss_cplx, sp_ew_##op##_sd, sp_ew_##op##_sd_cplx,              \
            sp_ew_##op##_ds, sp_ew_##op##_ds_cplx, sp_ew_dense_##op##_ss,                          \
            sp_ew_dense_##op##_ss_cplx, sp_ew_dense_##op##_sd, sp_ew_dense_##op##_sd_cplx,         \
            sp_ew_dense_##op##_ds, sp_ew_dense_##op##_ds_cplx, sp_all_##op##_ss,                   \
            sp_all_##op##_ss_cplx, sp_all_##op##_sd, sp_all_##op##_sd_cplx, sp_all_##op##_ds,      \
            sp_all_##op##_ds_cplx                                                                  \
    }

// One table per relation serves all three result forms; the form decides which group of entries is
// used.
const SparseRelation eq_rel = ORVIK_SPARSE_RELATION(eq);
const SparseRelation ne_rel = ORVIK_SPARSE_RELATION(ne);
const SparseRelation lt_rel = ORVIK_SPARSE_RELATION(lt);
const SparseRelation le_rel = ORVIK_SPARSE_RELATION(le);
const SparseRelation gt_rel = ORVIK_SPARSE_RELATION(gt);
const SparseRelation ge_rel = ORVIK_SPARSE_RELATION(ge);

// Selects what relate leaves in the left slot: a dense matrix, a sparse matrix or a single scalar
// answer.
enum Form { DENSE_RESULT, SPARSE_RESULT, WHOLE };

// If the left operand is not sparse, the right one must be, because the last return takes its
// matrix without a test. With cx set, both operands must already have been made complex.
int run_sparse(const SparseRelation& f, const SparseOperand& l, const SparseOperand& r, bool cx,
               sparseMatrix* T) {
    if (l.sparse && r.sparse)
        return cx ? f.ss_cplx(l.matrix(), r.matrix(), T) : f.ss(l.matrix(), r.matrix(), T);
    if (l.sparse)
        return cx ? f.sd_cplx(l.matrix(), r.re, r.im, r.rows, r.cols, T)
                  : f.sd(l.matrix(), r.re, r.rows, r.cols, T);
    return cx ? f.ds_cplx(l.re, l.im, l.rows, l.cols, r.matrix(), T)
              : f.ds(l.re, l.rows, l.cols, r.matrix(), T);
}

// Chooses by operand kinds in the same way as run_sparse; out must have room for one double per
// position of the broadcast shape, whether or not cx is set.
int run_dense(const SparseRelation& f, const SparseOperand& l, const SparseOperand& r, bool cx,
              double* out) {
    if (l.sparse && r.sparse)
        return cx ? f.dense_ss_cplx(l.matrix(), r.matrix(), out)
                  : f.dense_ss(l.matrix(), r.matrix(), out);
    if (l.sparse)
        return cx ? f.dense_sd_cplx(l.matrix(), r.re, r.im, r.rows, r.cols, out)
                  : f.dense_sd(l.matrix(), r.re, r.rows, r.cols, out);
    return cx ? f.dense_ds_cplx(l.re, l.im, l.rows, l.cols, r.matrix(), out)
              : f.dense_ds(l.re, l.rows, l.cols, r.matrix(), out);
}

// Same choice again, but flag points to a single double whatever the shape.
int run_all(const SparseRelation& f, const SparseOperand& l, const SparseOperand& r, bool cx,
            double* flag) {
    if (l.sparse && r.sparse)
        return cx ? f.all_ss_cplx(l.matrix(), r.matrix(), flag)
                  : f.all_ss(l.matrix(), r.matrix(), flag);
    if (l.sparse)
        return cx ? f.all_sd_cplx(l.matrix(), r.re, r.im, r.rows, r.cols, flag)
                  : f.all_sd(l.matrix(), r.re, r.rows, r.cols, flag);
    return cx ? f.all_ds_cplx(l.re, l.im, l.rows, l.cols, r.matrix(), flag)
              : f.all_ds(l.re, l.rows, l.cols, r.matrix(), flag);
}

// The pair has at least one sparse operand, neither flagged empty; the other
// is a SCALAR, a MAT or a SPARSEMAT. On failure both slots are unchanged.
int relate(const SparseRelation& f, Form form, ValueDescriptor* left, ValueDescriptor* right) {
    SparseOperand l(left), r(right);
    if (!ops::conforms(l.rows, r.rows) || !ops::conforms(l.cols, r.cols))
        return ERR_INCOMPATIBLE_DIMENSIONS;
    // The larger size on each axis is the broadcast size: a 3 x 1 left with a 1 x 4 right gives a
    // 3 x 4 result.
    const uint64_t rows = l.rows > r.rows ? l.rows : r.rows;
    const uint64_t cols = l.cols > r.cols ? l.cols : r.cols;
    const bool cx = l.complex || r.complex;
    // One complex operand is enough to select the _cplx entries, which read both operands as
    // complex, so the real one is converted too.
    if (cx) {
        if (int rc = l.make_complex()) return rc;
        if (int rc = r.make_complex()) return rc;
    }
    // Read before the left operand is released and its type word replaced. A dense or scalar left
    // contributes no flags to a sparse result.
    const uint32_t sparse_flags = type_code(left) == SPARSEMAT
                                      ? left->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::TYPE_MASK)
                                      : 0;
    switch (form) {
    case SPARSE_RESULT: {
        // Real even for complex operands, as only 1.0 values are stored.
        sparseMatrix* T = sp_begin_real(rows, cols);
        if (!T) return ERR_NO_MEMORY;
        int st = run_sparse(f, l, r, cx, T);
        // The matrix is finished only after a successful fill. Failure of either step destroys T
        // here, while the slots still hold their operands.
        if (!st) st = sparse_end_result(T);
        if (st) {
            sp_destroy(T);
            return sparse_status_to_error(st);
        }
        // The operands are released only once T is complete, because the library reads them while
        // filling it.
        ops::release_operand(nullptr, left);
        ops::release_operand(nullptr, right);
        left->type = SPARSEMAT | sparse_flags;
        left->data = T;
        // A sparse slot has a fixed word count that does not depend on the shape or the number of
        // stored elements.
        left->count = ops::SPARSE_SLOT_WORDS;
        break;
    }
    case DENSE_RESULT: {
        const uint64_t n = rows * cols;
        // An empty shape still asks for one double, so a null pointer can only mean that memory
        // ran out.
        auto* out = static_cast<double*>(malloc((n > 0 ? n : 1) * sizeof(double)));
        if (!out) return ERR_NO_MEMORY;
        if (int st = run_dense(f, l, r, cx, out)) {
            free(out);
            return sparse_status_to_error(st);
        }
        ops::release_operand(nullptr, left);
        ops::release_operand(nullptr, right);
        // The plain type word drops every flag of the old left value; with NOT_OWNED absent, the
        // slot owns out.
        left->type = MAT;
        left->data = out;
        left->count = n;
        break;
    }
    case WHOLE: {
        double flag = 1.0;
        // The answer goes to a local first, so an error return leaves the left slot as it was.
        if (int st = run_all(f, l, r, cx, &flag)) return sparse_status_to_error(st);
        ops::release_operand(nullptr, left);
        ops::release_operand(nullptr, right);
        // Written after the release, since the inline word belongs to the slot being replaced. The
        // return below skips the shape assignment, which serves the two matrix forms.
        left->inl.d = flag;
        left->type = tw::SCALAR_WORD;
        return 0;
    }
    }
    left->rows = int64_t(rows);
    left->cols = int64_t(cols);
    return 0;
}

// The sparse-result operators: one operand must be sparse, the other a
// SCALAR, a MAT or a SPARSEMAT; a non-scalar left that is an assignment
// target is refused first.
int sparse_result_driver(const SparseRelation& f, ValueDescriptor* left, ValueDescriptor* right) {
    const uint32_t lt = type_code(left), rt = type_code(right);
    // Tested before the type checks, so a matrix target paired with an unsupported right operand
    // reports ERR_BAD_EXPRESSION and not ERR_TYPE_MISMATCH.
    if (lt != SCALAR && (left->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    // A sparse left accepts any of the three numeric kinds on the right; a scalar or dense left
    // needs a sparse right. Two dense operands are therefore a type mismatch.
    if (lt == SPARSEMAT) {
        if (rt != SCALAR && rt != MAT && rt != SPARSEMAT) return ERR_TYPE_MISMATCH;
    } else if ((lt != SCALAR && lt != MAT) || rt != SPARSEMAT) {
        return ERR_TYPE_MISMATCH;
    }
    // relate requires that no sparse operand is flagged empty, so this must come before the call.
    if ((lt == SPARSEMAT && (left->type & tw::EMPTY)) ||
        (rt == SPARSEMAT && (right->type & tw::EMPTY)))
        return ERR_NOT_INITIALIZED;
    return relate(f, SPARSE_RESULT, left, right);
}

} // namespace

// The three generated functions have the same body, because relate finds the sparse side from the
// operands themselves. They do not repeat the type, TARGET and EMPTY tests of
// sparse_result_driver, so callers must meet the preconditions of relate.
#define ORVIK_DEFINE_SPARSE_COMPARE_FORMS(name, rel, form)                                         \
    int name##_sparse_dense(ValueDescriptor* l, ValueDescriptor* r) {                              \
        return relate(rel, form, l, r);                                                            \
    }                                                                                              \
    int name##_dense_sparse(ValueDescriptor* l, ValueDescriptor* r) {                              \
        return relate(rel, form, l, r);                                                            \
    }                                                                                              \
    int name##_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {                             \
        return relate(rel, form, l, r);                                                            \
    }

// Each line makes three functions, here doteq_sparse_dense, doteq_dense_sparse and
// doteq_sparse_sparse. The dot names give a 0/1 matrix, the plain names one answer.
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(doteq, eq_rel, DENSE_RESULT)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(dotne, ne_rel, DENSE_RESULT)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(dotlt, lt_rel, DENSE_RESULT)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(dotlte, le_rel, DENSE_RESULT)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(dotgt, gt_rel, DENSE_RESULT)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(dotgte, ge_rel, DENSE_RESULT)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(eq, eq_rel, WHOLE)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(ne, ne_rel, WHOLE)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(lt, lt_rel, WHOLE)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(lte, le_rel, WHOLE)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(gt, gt_rel, WHOLE)
ORVIK_DEFINE_SPARSE_COMPARE_FORMS(gte, ge_rel, WHOLE)

int op_spdoteqf(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // Positions that neither operand stores compare as 0 == 0, which holds, so the result stores
    // 1.0 there: two 1000 x 1000 matrices with nothing stored give a million stored ones.
    return sparse_result_driver(eq_rel, left, right);
}
int op_spdotnef(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // Here 0 /= 0 fails, so positions stored by neither operand stay out of the result.
    return sparse_result_driver(ne_rel, left, right);
}
int op_spdotltf(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // A stored -2 against an unstored position gives 1.0, since -2 < 0; two unstored positions
    // give nothing.
    return sparse_result_driver(lt_rel, left, right);
}
int op_spdotltef(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // Equality counts, so positions stored by neither operand hold and are stored, as with eq_rel.
    return sparse_result_driver(le_rel, left, right);
}
int op_spdotgtf(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // The operands keep their order and gt_rel is used, not lt_rel with the sides exchanged, so
    // the left slot still receives the result.
    return sparse_result_driver(gt_rel, left, right);
}
int op_spdotgtef(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // As with le_rel, 0 >= 0 holds, so a result from very sparse operands can be nearly full.
    return sparse_result_driver(ge_rel, left, right);
}
