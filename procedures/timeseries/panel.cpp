// Small loops of the time-series and panel procedures: a moving average with
// a lag, filling missing values from a neighbouring row, time differences,
// lags and differences within the groups of a panel sorted by group and
// time, a test of evenly spaced time stamps, a multiply-add and the upper
// part of a matrix. Matrices are row-major; everything works in place or in
// arrays the caller sized.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "common/procedures.h"

namespace {

int64_t count_of(const void* p) {
    return procs::to_count(*static_cast<const double*>(p));
}

// A count truncated to a 32-bit integer (wrapping, as a 32-bit store would).
int32_t count32_of(double x) {
    return int32_t(uint32_t(uint64_t(procs::to_count(x))));
}

// The rows [first, end) of the group that starts at first; identifiers
// compared after truncation toward zero.
int64_t group_end(const double* id, int64_t first, int64_t n) {
    const int64_t g = procs::to_count(id[first]);
    int64_t e = first + 1;
    while (e < n && procs::to_count(id[e]) == g) ++e;
    return e;
}

// Calls f(row, lagged row) for every row of a panel that has a lagged row.
template <class F>
void each_lagged_row(const double* block, const double* t, const double* id, F&& f) {
    const int64_t n = procs::to_count(block[2]);
    const double lag = block[3], period = block[4];
    const bool by_time = block[7] != 0;
    const int64_t l = procs::to_count(lag);
    // A negative lag would name rows after the group, past the data's end.
    if (!by_time && l < 0) return;
    const double gap = period * lag;
    for (int64_t first = 0; first < n;) {
        const int64_t end = group_end(id, first, n);
        if (!by_time) {
            for (int64_t r = first + l; r < end; ++r) f(r, r - l);
        } else {
            int64_t a = first, b = first + 1;
            while (b < end && a < end) {
                const double d = t[b] - t[a];
                if (d == gap) {
                    f(b, a);
                    ++a;
                    ++b;
                } else if (d > gap) {
                    ++a;
                } else {
                    ++b;
                }
            }
        }
        first = end;
    }
}

template <class F>
void panel_columns(void* params, void* t, void* id, void* x, void* out, void* cols, F&& value) {
    const auto* block = static_cast<const double*>(params);
    const auto* xs = static_cast<const double*>(x);
    auto* o = static_cast<double*>(out);
    const auto* selected = static_cast<const double*>(cols);
    const int64_t nsel = procs::to_count(block[5]);
    const int64_t width = procs::to_count(block[6]);
    if (nsel < 1 || width < 1) return;
    each_lagged_row(block, static_cast<const double*>(t), static_cast<const double*>(id),
                    [&](int64_t r, int64_t lagged) {
                        for (int64_t s = 0; s < nsel; ++s) {
                            const int64_t j = procs::to_count(selected[s]);
                            o[r * width + j] = value(xs[r * width + j], xs[lagged * width + j]);
                        }
                    });
}

} // namespace

ORVIK_PROCEDURE int32_t simple_moving_average(void* x, void* r, void* c, void* w, void* s,
                                              void* fill) {
    const int64_t rows = count_of(r), cols = count_of(c);
    const int64_t window = count_of(w), lag = count_of(s);
    // A window below 1 would divide by zero and a negative lag read before
    // the first row: such a call changes nothing.
    if (window < 1 || lag < 0 || rows < 1 || cols < 1) return 0;
    auto* v = static_cast<double*>(x);
    if (rows >= window) {
        const double scale = 1.0 / double(window);
        for (int64_t i = rows - 1; i >= lag + window - 1; --i)
            for (int64_t j = 0; j < cols; ++j) {
                double sum = 0;
                for (int64_t k = 0; k < window; ++k) sum += v[(i - lag - k) * cols + j];
                v[i * cols + j] = scale * sum;
            }
    }
    const double value = *static_cast<const double*>(fill);
    const int64_t filled = rows < lag + window - 1 ? rows : lag + window - 1;
    for (int64_t i = 0; i < filled; ++i)
        for (int64_t j = 0; j < cols; ++j) v[i * cols + j] = value;
    return 0;
}

ORVIK_PROCEDURE int32_t dll_ts_fill(void* x, void* r, void* c, void* direction) {
    const int64_t rows = count_of(r), cols = count_of(c);
    if (rows < 2 || cols < 1) return 0;
    auto* v = static_cast<double*>(x);
    const bool forward = *static_cast<const double*>(direction) > 0;
    for (int64_t j = 0; j < cols; ++j) {
        if (forward) {
            for (int64_t i = 1; i < rows; ++i)
                if (std::isnan(v[i * cols + j])) v[i * cols + j] = v[(i - 1) * cols + j];
        } else {
            for (int64_t i = rows - 2; i >= 0; --i)
                if (std::isnan(v[i * cols + j])) v[i * cols + j] = v[(i + 1) * cols + j];
        }
    }
    return 0;
}

ORVIK_PROCEDURE int32_t pdtimediffdll(void* t, void* id, void* n, void* out) {
    auto* ts = static_cast<double*>(t);
    const auto* ids = static_cast<const double*>(id);
    auto* count = static_cast<double*>(n);
    auto* o = static_cast<double*>(out);
    const int64_t rows = procs::to_count(*count);
    double smallest = DBL_MAX, largest = DBL_MIN;
    int64_t written = 0, groups = 0;
    for (int64_t first = 0; first < rows;) {
        const int64_t end = group_end(ids, first, rows);
        ++groups;
        // The differences are packed in front of rows still to be read:
        // written never passes first.
        for (int64_t i = first + 1; i < end; ++i) {
            const double d = ts[i] - ts[i - 1];
            if (d < smallest) smallest = d;
            if (d > largest) largest = d;
            ts[written++] = d;
        }
        first = end;
    }
    *count = double(written);
    o[0] = smallest;
    o[1] = largest;
    o[2] = double(groups);
    return 0;
}

ORVIK_PROCEDURE int32_t pddiffdll(void* params, void* t, void* id, void* x, void* out, void* cols) {
    panel_columns(params, t, id, x, out, cols,
                  [](double now, double before) { return now - before; });
    return 0;
}

ORVIK_PROCEDURE int32_t pdlagdll(void* params, void* t, void* id, void* x, void* out, void* cols) {
    panel_columns(params, t, id, x, out, cols, [](double, double before) { return before; });
    return 0;
}

ORVIK_PROCEDURE int32_t pdisconsecutivedll(void* id, void* t, void* n, void* out) {
    auto* ids = static_cast<double*>(id);
    auto* ts = static_cast<double*>(t);
    const int32_t rows = count32_of(*static_cast<const double*>(n));
    auto* o = static_cast<double*>(out);
    if (rows < 3 || ids[0] != ids[1]) {
        *o = -1;
        return 0;
    }
    double step = ts[1] - ts[0];
    ts[0] = 1.0;
    int32_t group = 0;
    for (int32_t i = 2; i < rows;) {
        if (ids[i] != ids[group]) {
            ++group;
            ids[group] = ids[i];
            ts[group] = 1.0;
            if (i + 1 < rows) {
                step = ts[i + 1] - ts[i];
                i += 2;
            } else {
                i += 1;
            }
            continue;
        }
        if (ts[i] - ts[i - 1] != step) ts[group] = 0.0;
        ++i;
    }
    *o = double(group) + 1;
    return 0;
}

ORVIK_PROCEDURE int32_t dotaxpy(void* n, void* x, void* y, void* w, void* z) {
    const int32_t count = count32_of(*static_cast<const double*>(n));
    const auto* xs = static_cast<const double*>(x);
    const auto* ys = static_cast<const double*>(y);
    const auto* ws = static_cast<const double*>(w);
    auto* zs = static_cast<double*>(z);
    for (int32_t i = 0; i < count; ++i) zs[i] = xs[i] * ys[i] + ws[i];
    return 0;
}

ORVIK_PROCEDURE int32_t upmat_dll(void* x, void* params, void* count) {
    const auto* block = static_cast<const double*>(params);
    const int64_t r = count32_of(block[0]), c = count32_of(block[1]);
    const int64_t k = count32_of(block[2]);
    const bool packed = block[3] != 0;
    auto* v = static_cast<double*>(x);
    auto* n = static_cast<double*>(count);
    *n = double(r * c);
    if (r < 1 || c < 1) return 0;
    if (!packed) {
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j)
                if (j - i < k) v[i * c + j] = 0;
        return 0;
    }
    int64_t kept = 0;
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j)
            if (j - i >= k) v[kept++] = v[i * c + j];
    *n = double(r * c - kept);
    return 0;
}
