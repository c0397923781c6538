// Value slots for the array tests: argument slots laid out as on the operand
// stack, released at the end of the test.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ndarray.h"
#include "value.h"
#include "workspace.h"

inline ValueDescriptor scalar(double x) {
    ValueDescriptor v{};
    v.type = tw::SCALAR_WORD;
    v.inl.d = x;
    return v;
}

// An owned MAT; with imaginary parts given, a complex one.
inline ValueDescriptor matrix(int64_t rows, int64_t cols, std::vector<double> re,
                              std::vector<double> im = {}) {
    ValueDescriptor v{};
    v.type = MAT | (im.empty() ? 0 : tw::COMPLEX);
    v.rows = rows;
    v.cols = cols;
    re.insert(re.end(), im.begin(), im.end());
    v.count = re.size();
    v.data = malloc(std::max<size_t>(re.size(), 1) * sizeof(double));
    memcpy(v.data, re.data(), re.size() * sizeof(double));
    return v;
}

inline ValueDescriptor column(std::vector<double> xs) {
    int64_t n = static_cast<int64_t>(xs.size());
    return matrix(n, 1, std::move(xs));
}

inline ValueDescriptor string_value(const char* s) {
    ValueDescriptor v{};
    size_t n = strlen(s) + 1;
    v.type = STRING;
    v.rows = 1;
    v.cols = static_cast<int64_t>(n);
    v.count = (n + 7) / 8;
    v.data = calloc(v.count, 8);
    memcpy(v.data, s, n);
    return v;
}

// An array of the given orders whose element k holds k (and, when complex,
// imaginary part 100 + k).
inline ValueDescriptor counting_array(std::vector<double> orders, bool complex = false) {
    ValueDescriptor v{};
    EXPECT_EQ(array_value_alloc(&v, static_cast<int64_t>(orders.size()), orders.data(), complex),
              0);
    uint64_t n = array_element_count(&v);
    for (uint64_t k = 0; k < n; ++k) {
        array_elements(&v)[k] = static_cast<double>(k);
        if (complex) array_elements(&v)[n + k] = 100.0 + static_cast<double>(k);
    }
    return v;
}

inline std::vector<double> words_of(const ValueDescriptor& v) {
    const double* p = static_cast<const double*>(v.data);
    return std::vector<double>(p, p + v.count);
}

inline std::vector<double> iota(double from, double to) {
    std::vector<double> xs;
    for (double x = from; x <= to; x += 1.0) xs.push_back(x);
    return xs;
}

// The argument slots of one call, released (whatever they became) at the end.
struct Args {
    explicit Args(std::initializer_list<ValueDescriptor> vs) : slots(vs) {}
    ~Args() {
        for (auto& v : slots) value_release(&ws, &v);
    }
    ValueDescriptor* data() { return slots.data(); }
    ValueDescriptor& operator[](size_t i) { return slots[i]; }
    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> slots;
};
