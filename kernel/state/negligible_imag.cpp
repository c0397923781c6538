// Dropping negligible imaginary parts: one pass over the imaginary block,
// stopping at the first part above the run's tolerance, then the real block
// kept in place (owned data) or copied (borrowed data).
#include "negligible_imag.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

std::atomic<double> g_eigen_select_tolerance{IMAG_TOLERANCE_DEFAULT};

// True when no part of imag[0 .. n-1] is above t. The IEEE comparison lets
// NaN and missing parts (and a NaN tolerance) through as negligible.
bool all_negligible(const double* imag, uint64_t n, double t) {
    for (uint64_t i = 0; i < n; ++i)
        if (std::fabs(imag[i]) > t) return false;
    return true;
}

// Keeps the first `keep` words of the slot's data as its whole data: a
// shrunk owned block, or an owned copy of borrowed data. False when memory
// runs out (the slot unchanged).
bool keep_leading_words(ValueDescriptor* v, uint64_t keep) {
    const size_t bytes = (keep ? keep : 1) * sizeof(double);
    if (value_owns_data(v)) {
        void* shrunk = realloc(v->data, bytes);
        if (!shrunk) return false;
        v->data = shrunk;
    } else {
        auto* copy = static_cast<double*>(malloc(bytes));
        if (!copy) return false;
        if (keep) copy_doubles(copy, v->data, keep);
        v->data = copy;
        v->type &= ~tw::NOT_OWNED;
    }
    v->type &= ~tw::COMPLEX;
    v->count = keep;
    return true;
}

double tolerance_of(const ExecContext* ctx) {
    return ctx ? ctx->imag_tolerance : IMAG_TOLERANCE_DEFAULT;
}

} // namespace

double set_imag_tolerance(ExecContext* ctx, double tolerance) {
    const double old = ctx->imag_tolerance;
    ctx->imag_tolerance = tolerance;
    return old;
}

int drop_negligible_imag(ExecContext* ctx, ValueDescriptor* v) {
    if (!value_is_complex(v)) return 1;
    const int64_t n = v->rows * v->cols;
    const uint64_t h = v->count / 2;
    if (n > 0 && !all_negligible(static_cast<const double*>(v->data) + h, static_cast<uint64_t>(n),
                                 tolerance_of(ctx)))
        return 0;
    return keep_leading_words(v, h) ? 1 : 0;
}

int drop_negligible_imag_array(ExecContext* ctx, ValueDescriptor* v) {
    if (!value_is_complex(v)) return 1;
    const uint64_t d = static_cast<uint64_t>(v->rows);
    const uint64_t elements = v->count > d ? v->count - d : 0;
    const uint64_t n = elements / 2;
    if (elements > 1 &&
        !all_negligible(static_cast<const double*>(v->data) + d + n, n, tolerance_of(ctx)))
        return 0;
    return keep_leading_words(v, d + n) ? 1 : 0;
}

double eigen_select_tolerance() {
    return g_eigen_select_tolerance.load(std::memory_order_relaxed);
}

void set_eigen_select_tolerance(double tolerance) {
    g_eigen_select_tolerance.store(tolerance, std::memory_order_relaxed);
}
