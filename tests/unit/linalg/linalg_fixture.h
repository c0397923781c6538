// Random operands, a reference product and operand stacks for the linear
// algebra tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "../ops/ops_fixture.h"
#include "value.h"

namespace la {

inline std::vector<double> random_values(size_t n, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (auto& x : v) x = d(gen);
    return v;
}

// R = A B, row-major, accumulated in long double.
inline std::vector<double> reference_product(const std::vector<double>& a,
                                             const std::vector<double>& b, uint64_t m, uint64_t k,
                                             uint64_t n) {
    std::vector<double> r(m * n);
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            long double s = 0;
            for (uint64_t p = 0; p < k; ++p) s += (long double)a[i * k + p] * b[p * n + j];
            r[i * n + j] = static_cast<double>(s);
        }
    return r;
}

// The complex reference over split operands (real block, then imaginary
// block; an empty imaginary vector is zeros). Result split the same way.
inline std::vector<double> reference_complex_product(const std::vector<double>& a,
                                                     const std::vector<double>& b, bool a_complex,
                                                     bool b_complex, uint64_t m, uint64_t k,
                                                     uint64_t n) {
    std::vector<double> r(2 * m * n);
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            std::complex<long double> s = 0;
            for (uint64_t p = 0; p < k; ++p) {
                std::complex<long double> x(a[i * k + p], a_complex ? a[m * k + i * k + p] : 0.0);
                std::complex<long double> y(b[p * n + j], b_complex ? b[k * n + p * n + j] : 0.0);
                s += x * y;
            }
            r[i * n + j] = static_cast<double>(s.real());
            r[m * n + i * n + j] = static_cast<double>(s.imag());
        }
    return r;
}

inline void expect_close(const double* got, const std::vector<double>& want, double tol) {
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], tol) << "element " << i;
}

using opt::bits_of;
using opt::matrix;
using opt::scalar;

inline const double* data_of(const ValueDescriptor& v) {
    return static_cast<const double*>(v.data);
}

// An operand stack: slot 0 holds the floor (0), operands from slot 1 up.
// Tests set top to a handler's result; the slots up to it are freed at the end.
struct Stack {
    std::vector<ValueDescriptor> slots = std::vector<ValueDescriptor>(16);
    int top = 0;
    uint32_t frame_base = 0;

    int push(const ValueDescriptor& v) {
        slots[++top] = v;
        return top;
    }
    ValueDescriptor* data() { return slots.data(); }
    ValueDescriptor& operator[](int i) { return slots[i]; }
    ~Stack() {
        for (int i = 1; i <= top; ++i) {
            ValueDescriptor& v = slots[i];
            if (type_code(&v) != SCALAR && value_owns_data(&v) && type_code(&v) != SPARSEMAT &&
                type_code(&v) != GSTRUCT)
                free(v.data);
        }
    }
};

} // namespace la
