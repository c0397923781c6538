// value_type_code reports the type number `type` gives, reading the value only.
#include <gtest/gtest.h>

#include "matrix_intrinsics.h"
#include "value.h"

namespace {

// The EMPTY flag turns the code of a matrix, array or GSTRUCT into 0, but a sparse matrix keeps
// 38. NOT_OWNED changes nothing.
TEST(ValueTypeCode, LanguageTypeNumbers) {
    const struct {
        uint32_t type;
        int code;
    } cases[] = {
        {SCALAR, 6},
        {MAT, 6},
        {MAT | tw::EMPTY, 0},
        {STRING, 13},
        {STRARRAY, 15},
        {ARRAY, 21},
        {ARRAY | tw::EMPTY, 0},
        {GSTRUCT, 17},
        {GSTRUCT | tw::EMPTY, 0},
        {SPARSEMAT, 38},
        {SPARSEMAT | tw::EMPTY, 38},
        {PGSTRUCT, 23},
        {MAT | tw::NOT_OWNED, 6},
    };
    for (const auto& c : cases) {
        // Everything but the type stays zero, so the code has to come from the type word alone.
        ValueDescriptor v{};
        v.type = c.type;
        const ValueDescriptor before = v;
        EXPECT_EQ(value_type_code(&v), c.code) << c.type;
        EXPECT_EQ(v.type, before.type);
    }
}

} // namespace
