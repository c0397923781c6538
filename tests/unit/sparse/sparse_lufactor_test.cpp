// The factor-only LU driver: its argument refusals with SuperLU's message, a
// compressed-row matrix factorised as its transpose, a given column order,
// and a singular matrix whose factors still come back.
#include <superlu/slu_ddefs.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

void dgssv_lufactor(superlu_options_t* options, SuperMatrix* A, int* perm_c, int* perm_r,
                    SuperMatrix* L, SuperMatrix* U, SuperLUStat_t* stat, int* info);

namespace {

// A compressed matrix over the test's own arrays (column or row storage).
struct Compressed {
    std::vector<double> values;
    std::vector<int> index, starts;
    SuperMatrix M{};
    Compressed(int rows, int cols, std::vector<double> v, std::vector<int> i, std::vector<int> p,
               Stype_t storage)
        : values(std::move(v)), index(std::move(i)), starts(std::move(p)) {
        if (storage == SLU_NC)
            dCreate_CompCol_Matrix(&M, rows, cols, int(values.size()), values.data(), index.data(),
                                   starts.data(), SLU_NC, SLU_D, SLU_GE);
        else
            dCreate_CompRow_Matrix(&M, rows, cols, int(values.size()), values.data(), index.data(),
                                   starts.data(), SLU_NR, SLU_D, SLU_GE);
    }
    ~Compressed() { Destroy_SuperMatrix_Store(&M); }
};

struct Factors {
    superlu_options_t options{};
    SuperLUStat_t stat{};
    SuperMatrix L{}, U{};
    std::vector<int> perm_c, perm_r;
    int info = -100;
    bool made = false;
    explicit Factors(int n) : perm_c(n), perm_r(n) {
        set_default_options(&options);
        StatInit(&stat);
    }
    void run(SuperMatrix* A) {
        dgssv_lufactor(&options, A, perm_c.data(), perm_r.data(), &L, &U, &stat, &info);
        made = info >= 0 && info <= A->ncol;
    }
    ~Factors() {
        if (made) {
            Destroy_SuperNode_Matrix(&L);
            Destroy_CompCol_Matrix(&U);
        }
        StatFree(&stat);
    }
    // The stored values of L, whose supernodes hold U's diagonal too.
    std::vector<double> l_values() const {
        const auto* store = static_cast<const SCformat*>(L.Store);
        const auto* v = static_cast<const double*>(store->nzval);
        return {v, v + store->nzval_colptr[store->nsuper + 1]};
    }
};

} // namespace

TEST(LuFactorDriver, RefusesANonSquareMatrixAndAFactoredOption) {
    // 3 x 2 with two entries.
    Compressed A(3, 2, {1, 2}, {0, 1}, {0, 1, 2}, SLU_NC);
    Factors f(3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f.run(&A.M);
    const std::string said =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.info, -2);
    EXPECT_NE(said.find("dgssv_lufactor"), std::string::npos) << said;
    EXPECT_NE(said.find("parameter number  2"), std::string::npos) << said;

    Compressed B(2, 2, {1, 2}, {0, 1}, {0, 1, 2}, SLU_NC);
    Factors g(2);
    g.options.Fact = FACTORED;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    g.run(&B.M);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g.info, -1);
}

TEST(LuFactorDriver, RowStorageIsFactorisedAsItsTransposeWithTheGivenColumnOrder) {
    // Rows (2 0 1; 1 4 0; 0 3 5) in row storage, and the same arrays read as
    // the columns of a column-stored matrix: the factors are those of the
    // column-stored one, the transpose. The given column order stays.
    const std::vector<double> v{2, 1, 1, 4, 3, 5};
    const std::vector<int> index{0, 2, 0, 1, 1, 2}, starts{0, 2, 4, 6};
    Compressed rows(3, 3, v, index, starts, SLU_NR);
    Compressed transposed(3, 3, v, index, starts, SLU_NC);
    Factors f(3), t(3);
    for (Factors* x : {&f, &t}) {
        x->options.ColPerm = MY_PERMC;
        x->perm_c = {2, 0, 1};
    }
    f.run(&rows.M);
    t.run(&transposed.M);
    ASSERT_EQ(f.info, 0);
    ASSERT_EQ(t.info, 0);
    EXPECT_EQ(f.perm_c, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(f.perm_r, t.perm_r);
    EXPECT_EQ(f.l_values(), t.l_values());
}

TEST(LuFactorDriver, ASingularMatrixStillGivesItsFactors) {
    // 3 x 3 whose second column holds one stored zero. (A column with no
    // entry at all is refused before the driver, by the engine's own check:
    // SuperLU's pivot search reads past such a column.)
    Compressed A(3, 3, {1, 0, 2, 3}, {0, 1, 1, 2}, {0, 1, 2, 4}, SLU_NC);
    Factors f(3);
    f.run(&A.M);
    EXPECT_GT(f.info, 0);
    EXPECT_LE(f.info, 3);
}
