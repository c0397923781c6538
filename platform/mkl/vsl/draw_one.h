// Single numbers for the rejection and inversion methods: each call takes
// exactly the numbers it uses from the stream, so no method holds numbers
// back and a saved stream is the generator's position alone.
#pragma once

#include <cmath>

#include "generator.h"
#include "mkl_vml.h"
#include "mkl_vsl.h"

namespace mkl::vsl {

// One stream's draws; the first failing status sticks and is returned by
// the method once its loop sees it.
struct OneAtATime {
    VslStream* stream;
    int status = VSL_STATUS_OK;

    // On (0, 1): logarithms and the inverse normal stay finite.
    double open() {
        double u = 0.5;
        if (int st = stream->gen->open_uniform(&u, 1)) status = st;
        return u;
    }
    // On [0, 1).
    double closed_open() {
        double u = 0.0;
        if (int st = stream->gen->uniform(&u, 1)) status = st;
        return u;
    }
    // A standard normal number by inversion of one uniform.
    double normal() {
        const double u = open();
        double z;
        vdCdfNormInv(1, &u, &z);
        return z;
    }
};

// A standard gamma number of shape alpha > 0 by Marsaglia and Tsang's
// squeeze on a normal number (alpha >= 1), and for alpha < 1 a gamma number
// of shape alpha + 1 times u^(1/alpha).
inline double standard_gamma(OneAtATime& src, double alpha) {
    if (alpha < 1.0) {
        const double g = standard_gamma(src, alpha + 1.0);
        return g * std::pow(src.open(), 1.0 / alpha);
    }
    const double d = alpha - 1.0 / 3.0;
    const double c = 1.0 / std::sqrt(9.0 * d);
    while (src.status == VSL_STATUS_OK) {
        const double z = src.normal();
        double v = 1.0 + c * z;
        if (v <= 0.0) continue;
        v = v * v * v;
        const double u = src.open();
        const double z2 = z * z;
        if (u < 1.0 - 0.0331 * z2 * z2) return d * v;
        if (std::log(u) < 0.5 * z2 + d * (1.0 - v + std::log(v))) return d * v;
    }
    return 0.0;
}

} // namespace mkl::vsl
