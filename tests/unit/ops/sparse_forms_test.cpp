// The sparse operator forms: result kinds and slots, complex promotion that
// leaves the real operand as it was, and refused pairs that change nothing.
#include <cstring>

#include "elementwise.h"
#include "ops/operators.h"
#include "ops/sparse_product.h"
#include "ops_fixture.h"
#include "sparse_value.h"
#include "workspace.h"

using namespace opt;

namespace {

// An owned real sparse matrix of rows x cols with the given zero-based
// entries.
struct Entry {
    uint64_t i, j;
    double v;
};
ValueDescriptor sparse_of(uint64_t rows, uint64_t cols, std::initializer_list<Entry> entries) {
    sparseMatrix* A = sp_begin_real(rows, cols);
    for (const Entry& e : entries) EXPECT_EQ(sp_insert_entry_real(A, e.i, e.j, e.v), 0);
    EXPECT_EQ(sp_end_construction(A), 0);
    ValueDescriptor v{};
    v.type = SPARSEMAT;
    v.data = A;
    v.count = sizeof(sparseMatrix) / 8;
    v.rows = int64_t(rows);
    v.cols = int64_t(cols);
    return v;
}

// The dense image of a sparse value: real parts, then imaginary parts.
std::vector<double> dense_of(const ValueDescriptor& v) {
    const uint64_t n = uint64_t(v.rows * v.cols);
    std::vector<double> out(value_is_complex(&v) ? 2 * n : n);
    auto* A = static_cast<sparseMatrix*>(v.data);
    if (value_is_complex(&v))
        EXPECT_EQ(sp_dense_submat_complex(A, 222, nullptr, 0, nullptr, 0, out.data()), 0);
    else
        EXPECT_EQ(sp_dense_submat_real(A, 222, nullptr, 0, nullptr, 0, out.data()), 0);
    return out;
}

void free_slot(ValueDescriptor* v) {
    if (type_code(v) == SPARSEMAT) {
        if (value_owns_data(v)) sparse_value_free(v);
        v->type |= tw::NOT_OWNED;
    } else {
        release(v);
    }
}

class SparseForms : public ::testing::Test {
  protected:
    WorkspaceInfo ws{};
};

} // namespace

TEST_F(SparseForms, ResultKindsByFamilyAndPair) {
    struct Case {
        const char* name;
        int (*op)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
        bool sparse_left, sparse_right;
        uint32_t result;
        std::vector<double> expected; // dense image, row-major
    } cases[] = {
        {"sparse + sparse", op_plus, true, true, SPARSEMAT, {2, 0, 0, 4}},
        {"sparse + dense", op_plus, true, false, MAT, {3, 2, 2, 4}},
        {"dense - sparse", op_minus, false, true, MAT, {1, 2, 2, 0}},
        {"sparse .* dense", op_dotmult, true, false, SPARSEMAT, {2, 0, 0, 4}},
        {"dense .* sparse", op_dotmult, false, true, SPARSEMAT, {2, 0, 0, 4}},
        {"sparse ./ dense", op_dotdiv, true, false, SPARSEMAT, {0.5, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sparse operand holds 1 and 2 on its diagonal, the dense one is 2.
        ValueDescriptor s = sparse_of(2, 2, {{0, 0, 1}, {1, 1, 2}});
        ValueDescriptor d = matrix(2, 2, {2, 2, 2, 2});
        ValueDescriptor l = c.sparse_left ? s : d;
        ValueDescriptor r =
            c.sparse_right ? (c.sparse_left ? sparse_of(2, 2, {{0, 0, 1}, {1, 1, 2}}) : s) : d;
        if (c.sparse_left && c.sparse_right) release(&d);
        ASSERT_EQ(c.op(&ws, &l, &r), 0);
        EXPECT_EQ(type_code(&l), c.result);
        if (c.result == SPARSEMAT) {
            EXPECT_EQ(l.count, sizeof(sparseMatrix) / 8);
            EXPECT_EQ(dense_of(l), c.expected);
        } else {
            expect_words(l, c.expected);
        }
        free_slot(&l);
    }
}

TEST_F(SparseForms, ComplexPartnersLeaveTheRealOperandAlone) {
    // A real sparse matrix meets a complex dense one: the result is complex,
    // and the sparse matrix of a borrowed slot is still there, unchanged.
    ValueDescriptor owner = sparse_of(1, 2, {{0, 1, 3}});
    ValueDescriptor l = owner;
    l.type |= tw::BORROWED;
    ValueDescriptor r = matrix(1, 2, {1, 1, 2, -2}, true);
    ASSERT_EQ(op_plus(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(MAT | tw::COMPLEX));
    expect_words(l, {1, 4, 2, -2});
    EXPECT_EQ(dense_of(owner), (std::vector<double>{0, 3}));
    release(&l);
    sparse_value_free(&owner);
}

TEST_F(SparseForms, RefusedPairsChangeNothing) {
    ValueDescriptor l = sparse_of(2, 3, {{0, 0, 1}}), r = matrix(2, 2, {1, 2, 3, 4});
    const ValueDescriptor l0 = l, r0 = r;
    EXPECT_EQ(op_minus(&ws, &l, &r), 520);
    EXPECT_EQ(memcmp(&l, &l0, sizeof l), 0);
    EXPECT_EQ(memcmp(&r, &r0, sizeof r), 0);
    // The sparse-result relations take no pair without a sparse operand.
    ValueDescriptor s = scalar(1);
    EXPECT_EQ(op_spdotgtf(&ws, &s, &r), 71);
    // Inner orders of a product.
    EXPECT_EQ(sparse_matrix_product(&ws, &l, &r), 520);
    EXPECT_EQ(memcmp(&l, &l0, sizeof l), 0);
    free_slot(&l);
    release(&r);
}

TEST_F(SparseForms, SparseResultRelationsStoreOnlyWhereTheyHold) {
    ValueDescriptor l = sparse_of(2, 2, {{0, 0, 1}, {1, 0, -1}}), r = scalar(0);
    ASSERT_EQ(op_spdotgtf(&ws, &l, &r), 0);
    EXPECT_EQ(type_code(&l), uint32_t(SPARSEMAT));
    EXPECT_EQ(sp_get_property(static_cast<sparseMatrix*>(l.data), 253), 1u);
    EXPECT_EQ(dense_of(l), (std::vector<double>{1, 0, 0, 0}));
    free_slot(&l);
}

TEST_F(SparseForms, UninitialisedSparseLeftAgainstOtherTypes) {
    // A sparse variable that holds no matrix yet, on the left: the ordered
    // comparisons refuse a right that no sparse form takes as 71, as their
    // sparse-result forms do; the other operators report it as 152 first.
    using Driver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
    const struct {
        Driver driver;
        const char* name;
        int against_text, against_array, against_matrix;
    } cases[] = {
        {op_dotgte, ".>=", 71, 71, 152},         {op_dotgt, ".>", 71, 71, 152},
        {op_dotlte, ".<=", 71, 71, 152},         {op_dotlt, ".<", 71, 71, 152},
        {op_spdotgtef, ".spge", 71, 71, 152},    {op_spdotltf, ".splt", 71, 71, 152},
        {op_dotne, "./=", 152, 152, 152},        {op_dotmult, ".*", 152, 152, 152},
        {op_doteq, ".==", 152, 152, 152},        {op_eq, "==", 152, 152, 152},
        {op_gte, ">=", 152, 152, 152},           {op_lt, "<", 152, 152, 152},
        {intrinsic_maxv, "maxv", 152, 152, 152},
    };
    ValueDescriptor unset{};
    unset.type = SPARSEMAT | tw::EMPTY | tw::NOT_OWNED;
    ValueDescriptor text{};
    text.type = STRING | tw::NOT_OWNED;
    ValueDescriptor array{};
    array.type = ARRAY | tw::NOT_OWNED;
    ValueDescriptor dense = matrix(2, 2, {1, 2, 3, 4});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValueDescriptor l = unset, r = text;
        EXPECT_EQ(c.driver(&ws, &l, &r), c.against_text);
        l = unset, r = array;
        EXPECT_EQ(c.driver(&ws, &l, &r), c.against_array);
        l = unset;
        EXPECT_EQ(c.driver(&ws, &l, &dense), c.against_matrix);
        EXPECT_EQ(type_code(&dense), uint32_t(MAT));
    }
    release(&dense);
}
