// Left-looking sparse Cholesky and LDL' factorisations. Column j is formed in
// a dense-indexed sparse accumulator from A's column j and the earlier factor
// columns that have an entry in row j; those columns are reached through the
// row lists without scanning. Updates are summed in extended precision and
// rounded to double on storing.
#include "csc_factor.h"

#include <cmath>
#include <cstdlib>

namespace {

using wide = long double;

// Workspace for forming one column at a time. A number in values counts for column j only while
// marker[row] == j, so a new column starts by resetting count alone and the arrays are not cleared
// between columns.
struct sparseAccumulator {
    int32_t count;
    int32_t* list;   // rows present, in order of entry
    int32_t* marker; // column in which each row last entered; -1 at creation
    double* values;
};

sparseAccumulator* spa_create(int32_t n) {
    auto* s = static_cast<sparseAccumulator*>(calloc(1, sizeof(sparseAccumulator)));
    if (!s) return nullptr;
    const size_t m = n > 0 ? size_t(n) : 1;
    s->list = static_cast<int32_t*>(malloc(m * sizeof(int32_t)));
    s->marker = static_cast<int32_t*>(malloc(m * sizeof(int32_t)));
    s->values = static_cast<double*>(calloc(m, sizeof(double)));
    if (!s->list || !s->marker || !s->values) {
        free(s->list);
        free(s->marker);
        free(s->values);
        free(s);
        return nullptr;
    }
    // Zero would not do here: it is a real column number, and column 0 would take each row as
    // already entered.
    for (int32_t i = 0; i < n; ++i) s->marker[i] = -1;
    return s;
}

void spa_free(sparseAccumulator* s) {
    if (!s) return;
    free(s->list);
    free(s->marker);
    free(s->values);
    free(s);
}

// The process-wide row lists: for each factor row the entries computed in it,
// most recent first, in one node pool with a free list.
struct factorRowLists {
    int32_t* head = nullptr;
    // Leads to the next older node of the same row or, for an unused node, to the next unused one;
    // -1 ends both chains.
    int32_t* next = nullptr;
    int32_t* column = nullptr;
    double* value = nullptr;
    int32_t free_head = -1;
    int64_t capacity = 0;
    int64_t step = 0;
};

factorRowLists g_lists;

constexpr int64_t POOL_START = 1000;

// Adds alpha times factor column k, rows at or below j, into the accumulator.
void spa_scatter(sparseAccumulator* S, int32_t j, const cscMatrix* F, int32_t k, double alpha) {
    for (int32_t p = F->colptr[k]; p < F->colptr[k + 1]; ++p) {
        const int32_t i = F->rowidx[p];
        // Column k can also have rows above j, which served columns already formed. Row j itself
        // passes and updates the pivot.
        if (i < j) continue;
        // An old marker means values[i] does not belong to this column, so it is zeroed before the
        // first sum and the row is listed once.
        if (S->marker[i] != j) {
            S->marker[i] = j;
            S->values[i] = 0.0;
            S->list[S->count++] = i;
        }
        S->values[i] = double(wide(S->values[i]) + wide(alpha) * wide(F->values[p]));
    }
}

// Makes room for needed more entries, adding the largest of needed, 8192 and 1.25 times the
// present capacity. From 1000 with 50 needed the step is 8192, giving 9192; the next step is then
// at least 11490, giving 20682.
bool factor_grow(cscMatrix* F, int64_t needed) {
    if (F->colptr[F->ncols] + needed <= F->capacity) return true;
    int64_t grow = needed;
    if (grow < 8192) grow = 8192;
    const int64_t quarter = int64_t(1.25 * double(F->capacity));
    if (grow < quarter) grow = quarter;
    const int64_t cap = F->capacity + grow;
    auto* r = static_cast<int32_t*>(realloc(F->rowidx, size_t(cap) * sizeof(int32_t)));
    if (!r) return false;
    // Stored at once, as realloc has released the old block. If the second realloc fails, capacity
    // still states what both arrays can hold.
    F->rowidx = r;
    auto* v = static_cast<double*>(realloc(F->values, size_t(cap) * sizeof(double)));
    if (!v) return false;
    F->values = v;
    F->capacity = cap;
    return true;
}

// Appends (i, v) to the factor's current column and to row i's list; the
// entry count is kept in colptr[ncols] while the columns are formed.
bool factor_store(cscMatrix* F, int32_t i, int32_t j, double v) {
    int32_t& nnz = F->colptr[F->ncols];
    F->rowidx[nnz] = i;
    F->values[nnz] = v;
    ++nnz;
    return factor_lists_push(i, j, v) == 0;
}

enum class Method { Cholesky, Ldl };

cscMatrix* factorise(const cscMatrix* A, Method method, int32_t modified, double droptol) {
    const int32_t n = A->ncols;
    cscMatrix* F = csc_create(A->nrows, n, POOL_START);
    sparseAccumulator* S = spa_create(n);
    double* w = method == Method::Cholesky
                    ? static_cast<double*>(calloc(n > 0 ? size_t(n) : 1, sizeof(double)))
                    : nullptr;
    const bool ok = F && S && (method == Method::Ldl || w) && factor_lists_init(n) == 0;
    auto fail = [&]() -> cscMatrix* {
        csc_free(F);
        spa_free(S);
        free(w);
        factor_lists_free();
        return nullptr;
    };
    if (!ok) return fail();
    F->colptr[n] = 0;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t nA = A->colptr[j + 1] - A->colptr[j];
        S->count = 0;
        // Rows are listed without a marker test, so each row must occur once in a column of A, and
        // only rows from j down belong there: nothing later filters out the upper triangle.
        for (int32_t p = A->colptr[j]; p < A->colptr[j + 1]; ++p) {
            const int32_t i = A->rowidx[p];
            S->list[S->count++] = i;
            S->values[i] = A->values[p];
            S->marker[i] = j;
        }
        S->count = nA;
        // The list holds the columns k < j with an entry in row j. Nothing is pushed until the
        // walk ends, so the links stay fixed meanwhile.
        for (int32_t node = g_lists.head[j]; node >= 0; node = g_lists.next[node]) {
            const int32_t k = g_lists.column[node];
            const double l = g_lists.value[node];
            double alpha = -l;
            if (method == Method::Ldl) {
                // factor_store is called for the pivot before the other rows of a column, so d_k
                // is found at the first place without a search.
                const int32_t first = F->colptr[k];
                const bool has_pivot = first < F->colptr[k + 1] && F->rowidx[first] == k;
                alpha = -l * (has_pivot ? F->values[first] : 0.0);
            }
            spa_scatter(S, j, F, k, alpha);
        }
        // S->count bounds what this column can store, so factor_store makes no capacity test of
        // its own.
        if (!factor_grow(F, S->count)) return fail();
        F->colptr[j] = F->colptr[n];
        const bool present = S->marker[j] == j;
        const double p = present ? S->values[j] : 0.0;
        if (method == Method::Cholesky) {
            wide sum = 0;
            for (int32_t t = 0; t < S->count; ++t) {
                const wide v = S->values[S->list[t]];
                sum += v * v;
            }
            // With pivot 4, an entry 3 of A, a fill of 0.3 and droptol 0.1, the limit is 0.1 *
            // sqrt(25.09), about 0.501, and the fill goes. Values are compared before the division
            // by d.
            const double limit = droptol * double(std::sqrt(sum));
            // Entries of A's own pattern sit in the first nA places of the list and are kept
            // whatever their size; only later ones, created by updates, can be dropped.
            for (int32_t t = nA < S->count ? nA : S->count; t < S->count; ++t) {
                const int32_t i = S->list[t];
                if (i != j && std::fabs(S->values[i]) <= limit) {
                    // The dropped entry is charged to both diagonals it touches. w[i] waits until
                    // column i is formed, while w[j] counts at once: in the example above, with
                    // nothing carried over from earlier columns, the modified pivot is sqrt(4.3)
                    // instead of sqrt(4).
                    w[i] -= S->values[i];
                    w[j] -= S->values[i];
                }
            }
            const double d = modified ? std::sqrt(p - w[j]) : std::sqrt(p);
            if (present && !factor_store(F, j, j, (modified ? p - w[j] : p) / d)) return fail();
            for (int32_t t = 0; t < S->count; ++t) {
                const int32_t i = S->list[t];
                if (i == j) continue;
                if ((std::fabs(S->values[i]) > limit || t < nA) &&
                    !factor_store(F, i, j, S->values[i] / d))
                    return fail();
            }
        } else {
            if (present && !factor_store(F, j, j, p)) return fail();
            for (int32_t t = 0; t < S->count; ++t) {
                const int32_t i = S->list[t];
                if (i != j && !factor_store(F, i, j, S->values[i] / p)) return fail();
            }
        }
        F->colptr[j + 1] = F->colptr[n];
    }
    F->kind |= CSC_KIND_FACTOR_BITS;
    spa_free(S);
    free(w);
    factor_lists_free();
    return F;
}

} // namespace

cscMatrix* csc_create(int32_t nrows, int32_t ncols, int64_t capacity) {
    if (nrows < 0 || ncols < 0 || capacity < 0) return nullptr;
    // Zeroed, so that csc_free can run on a record whose arrays are only partly allocated.
    auto* A = static_cast<cscMatrix*>(calloc(1, sizeof(cscMatrix)));
    if (!A) return nullptr;
    A->nrows = nrows;
    A->ncols = ncols;
    A->kind = CSC_KIND;
    A->capacity = capacity;
    const size_t cap = capacity > 0 ? size_t(capacity) : 1;
    A->colptr = static_cast<int32_t*>(calloc(size_t(ncols) + 1, sizeof(int32_t)));
    A->rowidx = static_cast<int32_t*>(malloc(cap * sizeof(int32_t)));
    A->values = static_cast<double*>(malloc(cap * sizeof(double)));
    if (!A->colptr || !A->rowidx || !A->values) {
        csc_free(A);
        return nullptr;
    }
    return A;
}

void csc_free(cscMatrix* A) {
    if (!A) return;
    free(A->colptr);
    free(A->rowidx);
    free(A->values);
    free(A);
}

cscMatrix* csc_cholesky(const cscMatrix* A, int32_t modified, double droptol) {
    return A ? factorise(A, Method::Cholesky, modified, droptol) : nullptr;
}

cscMatrix* csc_ldl(const cscMatrix* A) {
    return A ? factorise(A, Method::Ldl, 0, 0.0) : nullptr;
}

int factor_lists_init(int32_t n) {
    factor_lists_free();
    const size_t rows = n > 0 ? size_t(n) : 1;
    g_lists.head = static_cast<int32_t*>(malloc(rows * sizeof(int32_t)));
    g_lists.next = static_cast<int32_t*>(malloc(POOL_START * sizeof(int32_t)));
    g_lists.column = static_cast<int32_t*>(malloc(POOL_START * sizeof(int32_t)));
    g_lists.value = static_cast<double*>(malloc(POOL_START * sizeof(double)));
    if (!g_lists.head || !g_lists.next || !g_lists.column || !g_lists.value) {
        factor_lists_free();
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) g_lists.head[i] = -1;
    for (int64_t k = 0; k < POOL_START; ++k) g_lists.next[k] = int32_t(k + 1);
    g_lists.next[POOL_START - 1] = -1;
    g_lists.free_head = 0;
    g_lists.capacity = POOL_START;
    g_lists.step = POOL_START;
    return 0;
}

void factor_lists_free() {
    free(g_lists.head);
    free(g_lists.next);
    free(g_lists.column);
    free(g_lists.value);
    g_lists = factorRowLists{};
}

int64_t factor_lists_capacity() {
    return g_lists.capacity;
}

// Takes a node from the free list and makes it row r's head. factor_lists_init must have run for
// more than r rows, as r is not checked. Returns -1 when the pool cannot grow, with the existing
// lists intact.
int factor_lists_push(int32_t r, int32_t k, double value) {
    if (g_lists.free_head < 0) {
        const int64_t cap = g_lists.capacity + g_lists.step;
        // Nodes are numbered with int32_t, so the pool cannot outgrow that type.
        if (cap > INT32_MAX) return -1;
        auto* nx = static_cast<int32_t*>(realloc(g_lists.next, size_t(cap) * sizeof(int32_t)));
        if (!nx) return -1;
        g_lists.next = nx;
        auto* col = static_cast<int32_t*>(realloc(g_lists.column, size_t(cap) * sizeof(int32_t)));
        if (!col) return -1;
        g_lists.column = col;
        auto* val = static_cast<double*>(realloc(g_lists.value, size_t(cap) * sizeof(double)));
        if (!val) return -1;
        g_lists.value = val;
        for (int64_t p = g_lists.capacity; p < cap; ++p) g_lists.next[p] = int32_t(p + 1);
        g_lists.next[cap - 1] = -1;
        g_lists.free_head = int32_t(g_lists.capacity);
        g_lists.capacity = cap;
        // The steps run 1000, 1250, 1562, so the capacity goes 1000, 2000, 3250, 4812.
        g_lists.step = int64_t(double(g_lists.step) * 1.25);
    }
    const int32_t node = g_lists.free_head;
    // The free link must be read before next[node] is reused as the row link.
    g_lists.free_head = g_lists.next[node];
    g_lists.column[node] = k;
    g_lists.value[node] = value;
    g_lists.next[node] = g_lists.head[r];
    g_lists.head[r] = node;
    return 0;
}
