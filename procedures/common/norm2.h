// The Euclidean norm of the 1978 level-1 BLAS, shared by the QR routines and
// the sparse least-squares solver, each with its own range limits.
#pragma once

#include <cmath>
#include <cstdint>

namespace procs {

// The Euclidean norm of x[0..n) (Lawson, Hanson, Kincaid and Krogh's 1978
// algorithm): values up to cutlo summed scaled by the largest so far, values
// between summed directly, from cuthi / n up scaled by the largest again.
inline double norm2(int64_t n, const double* x, double cutlo, double cuthi) {
    if (n <= 0) return 0;
    enum { START, ZEROS, SMALL, LARGE } next = START;
    double sum = 0, xmax = 0;
    int64_t i = 0;
    for (;;) {
        const double a = std::fabs(x[i]);
        bool mid = false;
        switch (next) {
        case START:
            if (a > cutlo) {
                mid = true;
                break;
            }
            next = ZEROS;
            xmax = 0;
            [[fallthrough]];
        case ZEROS:
            if (x[i] == 0) break;
            if (a > cutlo) {
                mid = true;
                break;
            }
            next = SMALL;
            xmax = a;
            sum += (x[i] / xmax) * (x[i] / xmax);
            break;
        case SMALL:
            if (a > cutlo) {
                sum = (sum * xmax) * xmax;
                mid = true;
                break;
            }
            [[fallthrough]];
        case LARGE:
            if (a <= xmax) {
                sum += (x[i] / xmax) * (x[i] / xmax);
            } else {
                sum = 1 + sum * ((xmax / x[i]) * (xmax / x[i]));
                xmax = a;
            }
            break;
        }
        if (mid) {
            const double hitest = cuthi / double(float(n));
            int64_t j = i;
            for (; j < n; ++j) {
                if (std::fabs(x[j]) >= hitest) break;
                sum += x[j] * x[j];
            }
            if (j == n) return std::sqrt(sum);
            // A large value: continue scaled by it.
            i = j;
            next = LARGE;
            sum = (sum / x[i]) / x[i];
            xmax = std::fabs(x[i]);
            sum += (x[i] / xmax) * (x[i] / xmax);
        }
        if (++i >= n) return xmax * std::sqrt(sum);
    }
}

} // namespace procs
