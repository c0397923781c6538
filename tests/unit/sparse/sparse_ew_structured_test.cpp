// Structured complex sparse operands with dense ones: a symmetric operand's
// stored entries stand for both mirrored positions, a lower triangular one's
// for their true row and column, a hermitian one's for the entry and its
// conjugate; a column operand holding an entry outside column 0 is refused.
#include <vector>

#include <gtest/gtest.h>

#include "sparse_ew.h"
#include "sparse_test_util.h"

namespace {

int csub(double* re, double* im, double ar, double ai, double br, double bi) {
    *re = ar - br;
    *im = ai - bi;
    return 0;
}

SparsePtr ended_complex(uint64_t rows, uint64_t cols, int structure,
                        std::initializer_list<std::tuple<uint64_t, uint64_t, double, double>> at) {
    SparsePtr S = make_complex(rows, cols, structure);
    for (auto [i, j, re, im] : at) EXPECT_EQ(sp_insert_entry_complex(S.get(), i, j, re, im), 0);
    if (sparse_get_state(S.get()) == SPARSE_STATE_NEW) sparse_set_state(S.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(S.get()), 0);
    return S;
}

// D(i, j) = 10 i + j + (i - j) i, row-major, 3 x 3.
struct Dense3 {
    std::vector<double> re, im;
    Dense3() : re(9), im(9) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                re[i * 3 + j] = 10.0 * i + j;
                im[i * 3 + j] = double(i - j);
            }
    }
};

} // namespace

TEST(SparseElementwiseStructured, SymmetricAndLowerOperandsAgainstAFullDenseOne) {
    const Dense3 d;
    struct Case {
        const char* what;
        int structure;
        std::vector<std::tuple<uint64_t, uint64_t, double, double>> stored;
        // The logical matrix, row-major real and imaginary parts.
        std::vector<double> re, im;
    };
    const Case cases[] = {
        {"symmetric (0,1) and (1,2)",
         SPARSE_PROP_SYMMETRIC,
         {{0, 1, 1, 1}, {1, 2, 2, 0}},
         {0, 1, 0, 1, 0, 2, 0, 2, 0},
         {0, 1, 0, 1, 0, 0, 0, 0, 0}},
        {"lower (2,0) and (1,1)",
         SPARSE_PROP_LOWER,
         {{2, 0, 5, -1}, {1, 1, 3, 3}},
         {0, 0, 0, 0, 3, 0, 5, 0, 0},
         {0, 0, 0, 0, 3, 0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        SparsePtr S = make_complex(3, 3, c.structure);
        for (auto [i, j, re, im] : c.stored)
            ASSERT_EQ(sp_insert_entry_complex(S.get(), i, j, re, im), 0) << c.what;
        ASSERT_EQ(sp_end_construction(S.get()), 0) << c.what;
        std::vector<double> re(9, -7), im(9, -7);
        ASSERT_EQ(sparse_ew_dense_sd_cplx(S.get(), d.re.data(), d.im.data(), 3, 3, re.data(),
                                          im.data(), csub),
                  0)
            << c.what;
        std::vector<double> wre(9), wim(9);
        for (int k = 0; k < 9; ++k) {
            wre[k] = c.re[k] - d.re[k];
            wim[k] = c.im[k] - d.im[k];
        }
        EXPECT_EQ(re, wre) << c.what;
        EXPECT_EQ(im, wim) << c.what;
        // The dense operand on the left: D - S.
        ASSERT_EQ(sparse_ew_dense_ds_cplx(d.re.data(), d.im.data(), 3, 3, S.get(), re.data(),
                                          im.data(), csub),
                  0)
            << c.what;
        for (int k = 0; k < 9; ++k) {
            wre[k] = -wre[k];
            wim[k] = -wim[k];
        }
        EXPECT_EQ(re, wre) << c.what;
        EXPECT_EQ(im, wim) << c.what;
    }
}

TEST(SparseElementwiseStructured, HermitianAndMisshapenOperands) {
    const Dense3 d;
    std::vector<double> re(9), im(9);
    // A hermitian full operand with an entry off its diagonal is read by its
    // logical elements, the mirrored entry conjugated.
    SparsePtr H = make_complex(3, 3, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 1, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    ASSERT_EQ(sparse_ew_dense_sd_cplx(H.get(), d.re.data(), d.im.data(), 3, 3, re.data(), im.data(),
                                      csub),
              0);
    // (0, 1) holds 1 + i and (1, 0) its conjugate.
    EXPECT_EQ(re, (std::vector<double>{0, 0, -2, -9, -11, -12, -20, -21, -22}));
    EXPECT_EQ(im, (std::vector<double>{0, 2, 2, -2, 0, 1, -2, -1, 0}));

    // A 3 x 1 operand whose row 1 holds an entry keyed by column 1 (a list
    // written for a wider matrix) meets a dense column.
    SparsePtr C = ended_complex(3, 2, SPARSE_PROP_GENERAL, {{1, 1, 4, 0}});
    C->cols = 1;
    EXPECT_EQ(sparse_ew_dense_sd_cplx(C.get(), d.re.data(), d.im.data(), 3, 1, re.data(), im.data(),
                                      csub),
              SPARSE_ERR_DIMENSIONS);

    // A structured sparse result is refused with a full operand and a
    // scalar, also when both are symmetric.
    SparsePtr Y = ended_complex(3, 3, SPARSE_PROP_SYMMETRIC, {{0, 1, 1, 1}});
    SparsePtr T = make_complex(3, 3, SPARSE_PROP_SYMMETRIC);
    const double zero_re = 0, zero_im = 0;
    EXPECT_EQ(sparse_ew_sd_cplx(Y.get(), &zero_re, &zero_im, 1, 1, T.get(), csub),
              SPARSE_ERR_STRUCTURE_MIX);
}
