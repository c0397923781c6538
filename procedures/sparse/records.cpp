// Sparse matrices packed into ordinary matrices (the packed sparse record):
// built from dense data, triplets, pairs or the identity, queried, joined,
// cut, multiplied by dense matrices, transposed, scaled in place and
// equilibrated by powers of ten. Records, positions and output buffers are
// the caller's to size; the data are never sorted.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/procedures.h"

namespace {

// A count or position given as a double, truncated to 32 bits.
int32_t i32(double x) {
    // The unsigned steps keep the low 32 bits of a larger count: 4294967297 becomes 1.
    return int32_t(uint32_t(uint64_t(procs::to_count(x))));
}
int32_t i32_of(const void* p) {
    return i32(*static_cast<const double*>(p));
}

// A record's parts. Writing one: set the header, then the areas follow from
// its rows and stored count.
struct Record {
    // Borrowed, not owned. A const Record still writes to the buffer, because the const covers the
    // pointer and not the words behind it.
    int32_t* w;

    explicit Record(void* p) : w(static_cast<int32_t*>(p)) {}
    int32_t rows() const { return w[1]; }
    int32_t cols() const { return w[2]; }
    int32_t nnz() const { return w[3]; }
    int32_t* counts() const { return w + 4; }
    int32_t* columns() const { return w + 4 + rows(); }
    double* values() const {
        // The sum is widened to 64 bits before adding, and the 5 rounds the 4 + rows + nnz words
        // up to whole doubles, which keeps the values on a double boundary.
        return reinterpret_cast<double*>(w) + (int64_t(rows()) + nnz() + 5) / 2;
    }
    void header(int32_t r, int32_t c, int32_t n) const {
        // The marker that isSparsedll looks for before it reads the other words.
        w[0] = -1;
        w[1] = r;
        w[2] = c;
        w[3] = n;
    }
    // The first stored element of each row, by running sums.
    int64_t start(int32_t row) const {
        // With counts 2, 0, 3, row 2 starts at element 2. The cost grows with the row number, so
        // loops over many rows keep a running position or a table instead.
        int64_t s = 0;
        for (int32_t i = 0; i < row; ++i) s += counts()[i];
        return s;
    }
};

// Size of a whole record in doubles: 2 rows and 3 elements take 5 for the words and 3 for the
// values, 8 in all.
int64_t record_doubles(int64_t r, int64_t nnz) {
    return (r + nnz + 5) / 2 + nnz;
}

// 10^-floor(log10 v) for v > 0, else 1.
double power_of_ten(double v) {
    // Brings v to at least 1 and below 10, rounding aside: 250 gives 0.01 and so 2.5, 0.03 gives
    // 100 and so 3. Zero and NaN fail the test and get the neutral factor 1.
    return v > 0 ? std::pow(10.0, -std::floor(std::log10(v))) : 1.0;
}

} // namespace

// pnnz must equal the number of elements that pass the tolerance. It places the value area before
// the scan begins and is not corrected afterwards.
ORVIK_PROCEDURE int32_t sparseFDdll(void* dense, void* pr, void* pc, void* out, void* ptol,
                                    void* pnnz) {
    const int32_t r = i32_of(pr), c = i32_of(pc);
    Record o(out);
    o.header(r, c, i32_of(pnnz));
    // The scan increments these counts, and a matrix without columns returns with them at zero.
    for (int32_t i = 0; i < r; ++i) o.counts()[i] = 0;
    if (r < 1 || c < 1) return 0;
    // A negative tolerance acts by its size.
    const double t = std::fabs(*static_cast<const double*>(ptol));
    const auto* d = static_cast<const double*>(dense);
    int64_t k = 0;
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            const double v = d[i * c + j];
            // Strict on both sides: with t = 0.5, both 0.5 and -0.5 are dropped and -0.6 is kept.
            // A NaN element fails both comparisons and is dropped too.
            if (v > t || v < -t) {
                o.columns()[k] = int32_t(j);
                o.values()[k] = v;
                ++k;
                ++o.counts()[i];
            }
        }
    return 0;
}

namespace {

// Builds a record from n tuples of stride doubles whose last two fields are the row and column,
// counted from 1. The tuples must come grouped by ascending row: elements are stored in input
// order, and the counts alone tell which row they belong to. A position given twice is stored
// twice.
template <class Value>
void from_pairs(const double* rows, int32_t n, int stride, void* out, int32_t r, int32_t c,
                Value&& value) {
    Record o(out);
    o.header(r, c, n);
    for (int32_t i = 0; i < r; ++i) o.counts()[i] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double* t = rows + int64_t(i) * stride;
        o.values()[i] = value(t);
        // The triplet (7, 2, 3) stores the value 7 with column 2 and raises the count of row 1,
        // both from 0.
        ++o.counts()[i32(t[stride - 2]) - 1];
        o.columns()[i] = i32(t[stride - 1]) - 1;
    }
}

} // namespace

// Tuples are value, row, column, so the value is the first of three doubles.
ORVIK_PROCEDURE int32_t sparseFPdll(void* triplets, void* pn, void* out, void* pr, void* pc) {
    from_pairs(static_cast<const double*>(triplets), i32_of(pn), 3, out, i32_of(pr), i32_of(pc),
               [](const double* t) { return t[0]; });
    return 0;
}

// Tuples are row, column, with no value field; the stored value is 1 throughout.
ORVIK_PROCEDURE int32_t sparseOnesdll(void* pairs, void* pn, void* out, void* pr, void* pc) {
    from_pairs(static_cast<const double*>(pairs), i32_of(pn), 2, out, i32_of(pr), i32_of(pc),
               [](const double*) { return 1.0; });
    return 0;
}

// Reports the record's size in doubles, the same sum as record_doubles, or 0 when the marker is
// absent.
ORVIK_PROCEDURE int32_t isSparsedll(void* record, void* size) {
    const auto* w = static_cast<const int32_t*>(record);
    // The header is read only behind the marker: an ordinary 1 x 1 matrix
    // has no words past the second. Unsigned 32-bit arithmetic wraps where
    // the signed form would overflow.
    uint32_t n = 0;
    if (w[0] == -1) n = (uint32_t(w[1]) + uint32_t(w[3]) + 5u) / 2u + uint32_t(w[3]);
    procs::set_double(size, int32_t(n));
    return 0;
}

// Reads the header word without testing the marker, as do the next two procedures, so the argument
// must already be known to be a record.
ORVIK_PROCEDURE int32_t sparseRowsdll(void* record, void* r) {
    procs::set_double(r, Record(record).rows());
    return 0;
}

ORVIK_PROCEDURE int32_t sparseColsdll(void* record, void* c) {
    procs::set_double(c, Record(record).cols());
    return 0;
}

ORVIK_PROCEDURE int32_t sparseNZEdll(void* record, void* nnz) {
    procs::set_double(nnz, Record(record).nnz());
    return 0;
}

// Puts b below a. Rows are stored one after another, so each area of b is appended unchanged to
// that of a. The column count comes from a, and b is expected to have the same.
ORVIK_PROCEDURE int32_t sparseVConcatdll(void* out, void* pa, void* pb) {
    const Record a(pa), b(pb), o(out);
    o.header(a.rows() + b.rows(), a.cols(), a.nnz() + b.nnz());
    for (int32_t i = 0; i < a.rows(); ++i) o.counts()[i] = a.counts()[i];
    for (int32_t i = 0; i < b.rows(); ++i) o.counts()[a.rows() + i] = b.counts()[i];
    for (int32_t k = 0; k < a.nnz(); ++k) {
        o.columns()[k] = a.columns()[k];
        o.values()[k] = a.values()[k];
    }
    for (int32_t k = 0; k < b.nnz(); ++k) {
        o.columns()[a.nnz() + k] = b.columns()[k];
        o.values()[a.nnz() + k] = b.values()[k];
    }
    return 0;
}

// Puts b to the right of a, which must have as many rows. Rows of the two alternate in the output,
// so a, b and the result each need their own running position.
ORVIK_PROCEDURE int32_t sparseHConcatdll(void* out, void* pa, void* pb) {
    const Record a(pa), b(pb), o(out);
    o.header(a.rows(), a.cols() + b.cols(), a.nnz() + b.nnz());
    if (a.rows() < 1) return 0;
    int64_t ka = 0, kb = 0, k = 0;
    for (int32_t i = 0; i < a.rows(); ++i) {
        o.counts()[i] = a.counts()[i] + b.counts()[i];
        for (int32_t e = 0; e < a.counts()[i]; ++e, ++ka, ++k) {
            o.columns()[k] = a.columns()[ka];
            o.values()[k] = a.values()[ka];
        }
        for (int32_t e = 0; e < b.counts()[i]; ++e, ++kb, ++k) {
            // With 4 columns in a, column 1 of b becomes column 5.
            o.columns()[k] = b.columns()[kb] + a.cols();
            o.values()[k] = b.values()[kb];
        }
    }
    return 0;
}

// Writes an nr x nc dense block by rows. Row and column positions count from 1, and may repeat or
// come in any order.
ORVIK_PROCEDURE int32_t denseSubmatdll(void* record, void* out, void* rows, void* pnr, void* cols,
                                       void* pnc) {
    const int32_t nr = i32_of(pnr), nc = i32_of(pnc);
    if (nr < 1 || nc < 1) return 0;
    const Record a(record);
    const auto* rs = static_cast<const double*>(rows);
    const auto* cs = static_cast<const double*>(cols);
    auto* o = static_cast<double*>(out);
    for (int32_t i = 0; i < nr; ++i) {
        const int32_t row = i32(rs[i]) - 1;
        const int64_t first = a.start(row), count = a.counts()[row];
        for (int32_t j = 0; j < nc; ++j) {
            const int32_t col = i32(cs[j]) - 1;
            // A position without a stored element reads as 0. If one is stored twice, the first is
            // taken, whereas the products below add both.
            double v = 0;
            for (int64_t e = first; e < first + count; ++e)
                if (a.columns()[e] == col) {
                    v = a.values()[e];
                    break;
                }
            o[int64_t(i) * nc + j] = v;
        }
    }
    return 0;
}

ORVIK_PROCEDURE int32_t sparseEyedll(void* out, void* pn) {
    const int32_t n = i32_of(pn);
    const Record o(out);
    o.header(n, n, n);
    for (int32_t i = 0; i < n; ++i) {
        o.counts()[i] = 1;
        o.columns()[i] = i;
        o.values()[i] = 1.0;
    }
    return 0;
}

// Copies the listed rows, counted from 1, in list order; a repeated row is copied again. out must
// be a separate buffer, since the source is still read after the new header is written.
ORVIK_PROCEDURE int32_t sparseSubmatRowsdll(void* record, void* out, void* rows, void* pnr,
                                            void* psize) {
    const int32_t nr = i32_of(pnr);
    const Record a(record), o(out);
    const auto* rs = static_cast<const double*>(rows);
    if (nr <= 0) {
        o.header(nr, a.cols(), 0);
        // For nr = 0 this is 2 doubles, the four header words.
        procs::set_double(psize, double((int64_t(nr) + 5) / 2));
        return 0;
    }
    int64_t nnz = 0;
    // Counted ahead of the copy because the total decides where the values go.
    for (int32_t i = 0; i < nr; ++i) nnz += a.counts()[i32(rs[i]) - 1];
    o.header(nr, a.cols(), int32_t(nnz));
    int64_t k = 0;
    for (int32_t i = 0; i < nr; ++i) {
        const int32_t row = i32(rs[i]) - 1;
        const int64_t first = a.start(row);
        o.counts()[i] = a.counts()[row];
        for (int64_t e = first; e < first + a.counts()[row]; ++e, ++k) {
            o.columns()[k] = a.columns()[e];
            o.values()[k] = a.values()[e];
        }
    }
    procs::set_double(psize, double(record_doubles(nr, nnz)));
    return 0;
}

// Takes rows and columns by position from 1, in two passes with the same match test: the first
// counts, the second stores. Within a row, elements keep their stored order rather than the order
// of the column list.
ORVIK_PROCEDURE int32_t sparseSubmatdll(void* record, void* out, void* rows, void* pnr, void* cols,
                                        void* pnc, void* psize) {
    const int32_t nr = i32_of(pnr), nc = i32_of(pnc);
    const Record a(record), o(out);
    const auto* rs = static_cast<const double*>(rows);
    const auto* cs = static_cast<const double*>(cols);
    // The header's stored count places the value area: count first.
    o.w[0] = -1;
    o.w[1] = nr;
    o.w[2] = nc;
    if (nr <= 0) {
        o.w[3] = 0;
        procs::set_double(psize, double((int64_t(nr) + 5) / 2));
        return 0;
    }
    int64_t nnz = 0;
    for (int32_t i = 0; i < nr; ++i) {
        const int32_t row = i32(rs[i]) - 1;
        const int64_t first = a.start(row);
        int32_t count = 0;
        for (int64_t e = first; e < first + a.counts()[row]; ++e)
            for (int32_t q = 0; q < nc; ++q)
                if (cs[q] - 1 == double(a.columns()[e])) ++count;
        // Can be written before the stored count is known, since the counts start right after the
        // header.
        o.counts()[i] = count;
        nnz += count;
    }
    o.w[3] = int32_t(nnz);
    int64_t k = 0;
    for (int32_t i = 0; i < nr; ++i) {
        const int32_t row = i32(rs[i]) - 1;
        const int64_t first = a.start(row);
        // This walk must match the counting one exactly, or k would end away from the stored count
        // in the header.
        for (int64_t e = first; e < first + a.counts()[row]; ++e)
            for (int32_t q = 0; q < nc; ++q)
                if (cs[q] - 1 == double(a.columns()[e])) {
                    // The new column is the place in the list: with columns 3, 1 listed, stored
                    // column 2 becomes 0 and stored column 0 becomes 1.
                    o.columns()[k] = q;
                    o.values()[k] = a.values()[e];
                    ++k;
                }
    }
    procs::set_double(psize, double(record_doubles(nr, nnz)));
    return 0;
}

// Record times dense: d has a row of k doubles for each column of the record, and out gets rows x
// k, by rows. Nothing is written when k or the row count is below 1.
ORVIK_PROCEDURE int32_t sparseTDdll(void* record, void* pd, void* out, void* pk) {
    const int32_t k = i32_of(pk);
    const Record a(record);
    if (k < 1 || a.rows() < 1) return 0;
    const auto* d = static_cast<const double*>(pd);
    auto* o = static_cast<double*>(out);
    for (int32_t j = 0; j < k; ++j) {
        // Each column of d takes a fresh walk over the stored elements, so the position restarts
        // here.
        int64_t e = 0;
        for (int32_t i = 0; i < a.rows(); ++i) {
            double s = 0;
            for (int32_t n = 0; n < a.counts()[i]; ++n, ++e)
                s += a.values()[e] * d[int64_t(a.columns()[e]) * k + j];
            o[int64_t(i) * k + j] = s;
        }
    }
    return 0;
}

// Transposed record times dense, without forming the transpose. d has a row of k doubles for each
// row of the record, and out gets cols x k.
ORVIK_PROCEDURE int32_t sparseTrTDdll(void* record, void* pd, void* out, void* pk) {
    const int32_t k = i32_of(pk);
    const Record a(record);
    auto* o = static_cast<double*>(out);
    const int64_t ck = int64_t(a.cols()) * k;
    // The products are added in, so out must start at zero. Doing this ahead of the row test gives
    // a record without rows a zero result.
    for (int64_t i = 0; i < ck; ++i) o[i] = 0;
    if (a.rows() < 1) return 0;
    const auto* d = static_cast<const double*>(pd);
    int64_t e = 0;
    for (int32_t i = 0; i < a.rows(); ++i)
        for (int32_t n = 0; n < a.counts()[i]; ++n, ++e) {
            const int64_t q = a.columns()[e];
            const double v = a.values()[e];
            // A value 2 at row 0, column 3, with k = 2 and 5, 6 in row 0 of d, adds 10 to o[6] and
            // 12 to o[7].
            for (int32_t j = 0; j < k; ++j) o[q * k + j] += v * d[int64_t(i) * k + j];
        }
    return 0;
}

// Fills out with the transpose by searching the elements for each column in turn. That takes time
// in proportion to columns times stored elements, but needs no sorting. out must not overlap the
// record.
ORVIK_PROCEDURE int32_t sparseTransposedll(void* out, void* record) {
    const Record a(record);
    const int32_t r = a.rows(), c = a.cols();
    // One entry more than there are rows, so that row i spans starts[i] up to starts[i + 1], the
    // last row included.
    auto* starts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (size_t(r) + 1)));
    // At least one entry is requested, because malloc may return null for zero bytes and that
    // would pass for a failure.
    auto* counts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (c > 0 ? size_t(c) : 1)));
    // Without the tables nothing is written and the status says so.
    if (!starts || !counts) {
        std::free(starts);
        std::free(counts);
        return 1;
    }
    starts[0] = 0;
    for (int32_t i = 0; i < r; ++i) starts[i + 1] = starts[i] + a.counts()[i];
    const Record o(out);
    o.header(c, r, a.nnz());
    for (int32_t j = 0; j < c; ++j) {
        int32_t n = 0;
        // Adds 1 for each match, the comparison being used as a number.
        for (int32_t e = 0; e < a.nnz(); ++e) n += a.columns()[e] == j;
        counts[j] = n;
        o.counts()[j] = n;
    }
    if (c > 0) {
        int64_t k = 0;
        for (int32_t j = 0; j < c; ++j)
            for (int32_t i = 0; i < r; ++i)
                for (int32_t e = starts[i]; e < starts[i + 1]; ++e)
                    if (a.columns()[e] == j) {
                        o.columns()[k] = i;
                        o.values()[k] = a.values()[e];
                        ++k;
                    }
    }
    std::free(starts);
    std::free(counts);
    return 0;
}

// Multiplies the chosen elements in place. Positions count from 0 here, unlike in the submatrix
// procedures: the row indexes the table directly and the column is compared with the stored one.
// Positions without a stored element are passed over.
ORVIK_PROCEDURE int32_t sparseTscalardll(void* record, void* ps, void* rows, void* pnr, void* cols,
                                         void* pnc) {
    const int32_t nr = i32_of(pnr), nc = i32_of(pnc);
    if (nr <= 0 || nc <= 0) return 0;
    const Record a(record);
    const int32_t r = a.rows();
    auto* starts = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * (r > 0 ? size_t(r) : 1)));
    if (!starts) return 1;
    int64_t s = 0;
    for (int32_t i = 0; i < r; ++i) {
        // Row starts are tabled once, so that a long row list does not sum the counts again for
        // each entry.
        starts[i] = s;
        s += a.counts()[i];
    }
    const double factor = *static_cast<const double*>(ps);
    const auto* rs = static_cast<const double*>(rows);
    const auto* cs = static_cast<const double*>(cols);
    for (int32_t p = 0; p < nr; ++p) {
        const int32_t row = i32(rs[p]);
        for (int32_t q = 0; q < nc; ++q)
            for (int64_t e = starts[row]; e < starts[row] + a.counts()[row]; ++e)
                if (double(a.columns()[e]) == cs[q]) a.values()[e] *= factor;
    }
    std::free(starts);
    return 0;
}

// Scales rows first, then columns, in place, and leaves the factors used in rowf and colf. What
// the caller puts there on entry is the starting maximum, so zeros let the data alone decide.
ORVIK_PROCEDURE int32_t sparseScaledll(void* record, void* prowf, void* pcolf) {
    const Record a(record);
    auto* rowf = static_cast<double*>(prowf);
    auto* colf = static_cast<double*>(pcolf);
    const int32_t r = a.rows(), c = a.cols();
    int64_t e = 0;
    for (int32_t i = 0; i < r; ++i)
        for (int32_t n = 0; n < a.counts()[i]; ++n, ++e) {
            const double v = std::fabs(a.values()[e]);
            if (v > rowf[i]) rowf[i] = v;
        }
    for (int32_t i = 0; i < r; ++i) rowf[i] = power_of_ten(rowf[i]);
    e = 0;
    for (int32_t i = 0; i < r; ++i)
        for (int32_t n = 0; n < a.counts()[i]; ++n, ++e) a.values()[e] *= rowf[i];
    // The column maxima are taken from values already scaled by row. A single row 250, 4 gets the
    // factor 0.01 and becomes 2.5, 0.04; the second column then gets 100 and ends at 4.
    for (int32_t k = 0; k < a.nnz(); ++k) {
        const double v = std::fabs(a.values()[k]);
        if (v > colf[a.columns()[k]]) colf[a.columns()[k]] = v;
    }
    for (int32_t j = 0; j < c; ++j) colf[j] = power_of_ten(colf[j]);
    // The stored column picks the factor, so no row walk is needed.
    for (int32_t k = 0; k < a.nnz(); ++k) a.values()[k] *= colf[a.columns()[k]];
    return 0;
}
