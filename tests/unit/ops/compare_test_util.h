// A workspace with the comparison settings of a new one, and the special
// doubles the comparison tests use.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "df_metadata.h"
#include "error_text.h"
#include "ops/operators.h"
#include "ops_fixture.h"

namespace cmpt {

using Driver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);

const double inf = std::numeric_limits<double>::infinity();
const double qnan = opt::from_bits(0x7FF8000000000000ull);  // what arithmetic makes
const double nqnan = opt::from_bits(0xFFF8000000000000ull); // negative quiet NaN
const double snan4 = opt::from_bits(0x7FF4000000000001ull); // signalling, high bits 0x7FF4
const double snan0 = opt::from_bits(0x7FF0000000000001ull); // high bits exactly 0x7FF0
const double m1 = opt::missing(1), m2 = opt::missing(2);

class CompareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        set_mode(1);
    }
    void TearDown() override { metadata_tables_free(&ws); }

    // The missing-pair modes: 0 unequal to everything, 1 equal to one
    // another (a new workspace), 2 neither equal nor unequal.
    void set_mode(int mode) {
        ws.missing_equal_result = mode == 1 ? 1.0 : 0.0;
        ws.missing_unequal_value = mode == 0 ? 1.0 : 0.0;
    }

    ValueDescriptor dataframe(int64_t rows, int64_t cols, double fill) {
        metainfoRecord* m = metainfo_create(&ws, uint64_t(cols));
        for (int64_t i = 0; i < cols; ++i) metadata_default_column_name(&ws, m, uint64_t(i));
        ValueDescriptor v = opt::matrix(rows, cols, std::vector<double>(size_t(rows * cols), fill));
        v.type |= tw::DATAFRAME;
        v.inl.d = m->key;
        return v;
    }

    WorkspaceInfo ws{};
};

// A 1 x 1 operand {real, imaginary}; a real one has no imaginary part.
struct Side {
    double re, im;
    bool complex;
};
inline ValueDescriptor cell(const Side& s) {
    return s.complex ? opt::matrix(1, 1, {s.re, s.im}, true) : opt::matrix(1, 1, {s.re});
}

// A one-dimensional N-dimensional array of the two elements 1, 1.
inline ValueDescriptor nd_operand() {
    ValueDescriptor v = opt::matrix(1, 3, {2, 1, 1});
    v.type = (v.type & ~tw::TYPE_MASK) | ARRAY;
    return v;
}

inline std::string shape_text(int64_t r1, int64_t c1, int64_t r2, int64_t c2) {
    return std::to_string(r1) + "x" + std::to_string(c1) + " with " + std::to_string(r2) + "x" +
           std::to_string(c2);
}

// The nonconformable errors as users see them.
inline void expect_error_text(int number, const char* text) {
    EXPECT_STREQ(error_text(number), text);
}

} // namespace cmpt
