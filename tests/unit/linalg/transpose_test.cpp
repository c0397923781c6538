// The transpose operators on matrices, complex matrices, string arrays and
// sparse matrices.
#include <cstring>
#include <string>
#include <vector>

#include "linalg.h"
#include "linalg_fixture.h"
#include "sparse_value.h"

using namespace la;

namespace {

using Handler = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, const uint32_t*, int);

// Copies all count words, so a complex matrix comes back as its real parts followed by its
// imaginary parts.
std::vector<double> words(const ValueDescriptor& v) {
    return std::vector<double>(data_of(v), data_of(v) + v.count);
}

} // namespace

TEST(Transpose, RealAndComplexMatrices) {
    const double z = 0.0;
    // The two zeros compare equal with ==, so the results below are compared by their bits.
    const double nz = -0.0;
    // 2 x 3 complex: real parts 1..6, imaginary parts with both zeros.
    const std::vector<double> c23 = {1, 2, 3, 4, 5, 6, 10, z, -30, nz, 50, 60};
    // Conjugation negates the nonzero imaginary parts but leaves a zero with the sign it had. In
    // the "complex '" case 10 becomes -10, while nz and z only change places through the
    // transposition. A plain negation of every imaginary word would fail here.
    const struct {
        const char* name;
        Handler op;
        ValueDescriptor in;
        std::vector<double> out;
    } cases[] = {
        {"real '", intrinsic_transpose, matrix(2, 3, {1, 2, 3, 4, 5, 6}), {1, 4, 2, 5, 3, 6}},
        {"real .'", intrinsic_dtranspose, matrix(2, 3, {1, 2, 3, 4, 5, 6}), {1, 4, 2, 5, 3, 6}},
        {"complex '",
         intrinsic_transpose,
         matrix(2, 3, c23, true),
         {1, 4, 2, 5, 3, 6, -10, nz, z, -50, 30, -60}},
        {"complex .'",
         intrinsic_dtranspose,
         matrix(2, 3, c23, true),
         {1, 4, 2, 5, 3, 6, 10, nz, z, 50, -30, 60}},
        {"complex row '", intrinsic_transpose, matrix(1, 2, {1, 2, 3, z}, true), {1, 2, -3, z}},
        {"complex row .'", intrinsic_dtranspose, matrix(1, 2, {1, 2, 3, z}, true), {1, 2, 3, z}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        s.push(c.in);
        // The operand sits in slot 1 and the result replaces it there. The return value is the new
        // top of the stack, or a negative error code.
        ASSERT_EQ(c.op(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
        EXPECT_EQ(s[1].rows, c.in.cols);
        EXPECT_EQ(s[1].cols, c.in.rows);
        auto got = words(s[1]);
        // Has to stop the test on a mismatch, since the loop below indexes c.out by the length of
        // got.
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(bits_of(got[i]), bits_of(c.out[i])) << "word " << i;
    }
}

TEST(Transpose, LargeMatrixInBands) {
    const int64_t r = 410, c = 400; // past the element count where bands begin
    auto a = random_values(r * c, 7);
    Stack s;
    s.push(matrix(r, c, a));
    ASSERT_EQ(intrinsic_dtranspose(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
    const double* t = data_of(s[1]);
    // The result has c rows of r words, so the source element (i, j) is found at j * r + i. ASSERT
    // ends the test at the first wrong word instead of reporting up to 164000 of them.
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) ASSERT_EQ(t[j * r + i], a[i * c + j]);
}

// The copy into column order that the LAPACK drivers stand on, in every
// shape of its whole tiles and the rows and columns past them: each word
// where the element-by-element definition puts it, nothing written beyond.
TEST(Transpose, ColumnOrderCopyEveryShape) {
    // The element count matters as much as the shape: 1003 x 998 is 1000994 words and stays below
    // the banded path, 1027 x 1030 is 1057810 and takes it. Keep shapes on both sides if the list
    // changes.
    const int64_t shapes[][2] = {{2, 2},
                                 {3, 5},
                                 {4, 4},
                                 {5, 4},
                                 {4, 7},
                                 {7, 9},
                                 {64, 64},
                                 {65, 67},
                                 {67, 65},
                                 {130, 4},
                                 {4, 130},
                                 {403, 401},
                                 {1000, 1000},
                                 {1003, 998},
                                 // Past the count where bands of tile rows go to the
                                 // worker threads: bands of uneven sizes, a last band
                                 // with the rows past the whole tiles, two bands only.
                                 {1027, 1030},
                                 {1001, 1049},
                                 {9, 131075},
                                 {262147, 5}};
    for (const auto& sh : shapes) {
        const int64_t r = sh[0], c = sh[1];
        SCOPED_TRACE(std::to_string(r) + " x " + std::to_string(c));
        const auto a = random_values(r * c, 11);
        // Eight words past the result are filled with -7 as a guard, and the last loop checks that
        // they survive.
        std::vector<double> t(r * c + 8, -7.0);
        transpose_real(a.data(), r, c, t.data());
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j)
                ASSERT_EQ(bits_of(t[j * r + i]), bits_of(a[i * c + j])) << i << ", " << j;
        for (int64_t k = r * c; k < r * c + 8; ++k) ASSERT_EQ(t[k], -7.0);
    }
}

TEST(Transpose, VectorsKeepTheirBufferAndBorrowedDataIsNeverWritten) {
    Stack s;
    ValueDescriptor row = matrix(1, 4, {1, 2, 3, 4});
    // Remembered before the call, because the handler works on the slot's descriptor. A row and a
    // column hold their words in the same order, so swapping the dimensions is enough and the
    // block must stay the same one.
    void* buffer = row.data;
    s.push(row);
    ASSERT_EQ(intrinsic_transpose(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
    EXPECT_EQ(s[1].data, buffer);
    EXPECT_EQ(s[1].rows, 4);
    EXPECT_EQ(s[1].cols, 1);

    // A global's complex vector pushed for reading: "'" works on a private copy.
    std::vector<double> global = {1, 2, 3, -4};
    ValueDescriptor borrowed{};
    borrowed.type = MAT | tw::COMPLEX | tw::BORROWED;
    borrowed.rows = 2;
    borrowed.cols = 1;
    // Two elements of two words each: the count covers the real and the imaginary parts.
    borrowed.count = 4;
    borrowed.data = global.data();
    Stack g;
    g.push(borrowed);
    ASSERT_EQ(intrinsic_transpose(nullptr, g.data(), nullptr, &g.frame_base, 1), 1);
    EXPECT_EQ(global, (std::vector<double>{1, 2, 3, -4}));
    // A vector needs no reordering, but "'" still changes the signs of its imaginary parts. Done
    // in the borrowed block, that would alter the global itself.
    EXPECT_NE(g[1].data, global.data());
    EXPECT_TRUE(value_owns_data(&g[1]));
    EXPECT_EQ(words(g[1]), (std::vector<double>{1, 2, -3, 4}));

    // A borrowed matrix is copied, its owner's data left as it was.
    std::vector<double> m = {1, 2, 3, 4};
    // Starts from the complex descriptor and drops the COMPLEX flag. The count of 4 stays right,
    // since a real 2 x 2 matrix also has four words.
    ValueDescriptor bm = borrowed;
    bm.type = MAT | tw::BORROWED;
    bm.rows = bm.cols = 2;
    bm.data = m.data();
    Stack h;
    h.push(bm);
    ASSERT_EQ(intrinsic_transpose(nullptr, h.data(), nullptr, &h.frame_base, 1), 1);
    EXPECT_EQ(m, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(value_owns_data(&h[1]));
    EXPECT_EQ(words(h[1]), (std::vector<double>{1, 3, 2, 4}));
}

TEST(Transpose, StringArraysPackTheirTextsInTheNewOrder) {
    // Row by row the 2 x 3 array is a, bb, ccc and d, ee, f. The texts differ in length, so stale
    // offsets would show.
    const char* texts[] = {"a", "bb", "ccc", "d", "ee", "f"};
    ValueDescriptor sa{};
    ASSERT_EQ(value_set_string_array(&sa, 2, 3, texts), 0);
    Stack s;
    s.push(sa);
    ASSERT_EQ(intrinsic_transpose(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
    ASSERT_EQ(s[1].rows, 3);
    ASSERT_EQ(s[1].cols, 2);
    const char* want[] = {"a", "d", "bb", "ee", "ccc", "f"};
    const auto* e = static_cast<const StringArrayEntry*>(s[1].data);
    // The block starts with one entry per element and the characters follow the last entry.
    // Offsets are counted from there, not from the start of the block.
    const char* area = reinterpret_cast<const char*>(e + 6);
    uint64_t at = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(value_string_ptr_at(&s[1], i), want[i]);
        EXPECT_EQ(e[i].offset, at) << "texts packed in the transposed order";
        EXPECT_STREQ(area + e[i].offset, want[i]);
        // Each text begins where the one before it ends, so the sizes have to cover the closing
        // null as well; otherwise "a" would run on into "d".
        at += e[i].size;
    }
}

TEST(Transpose, UnchangedValuesAndErrors) {
    for (Handler op : {intrinsic_transpose, intrinsic_dtranspose}) {
        Stack s;
        // The three values are pushed onto one stack without clearing it, so the expected return
        // grows from 1 to 3 along with the top.
        s.push(scalar(5));
        ASSERT_EQ(op(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
        EXPECT_EQ(s[1].inl.d, 5.0);
        ValueDescriptor str{};
        ASSERT_EQ(value_set_string_copy(&str, "text"), 0);
        s.push(str);
        ASSERT_EQ(op(nullptr, s.data(), nullptr, &s.frame_base, 2), 2);
        EXPECT_STREQ(static_cast<const char*>(s[2].data), "text");
        ValueDescriptor empty{};
        ASSERT_EQ(value_set_empty(&empty), 0);
        s.push(empty);
        ASSERT_EQ(op(nullptr, s.data(), nullptr, &s.frame_base, 3), 3);
        EXPECT_EQ(s[3].type, tw::EMPTY_MATRIX_WORD);

        // Built as an ordinary 1 x 3 matrix and then relabelled, so the type alone is what causes
        // the refusal.
        ValueDescriptor array = matrix(1, 3, {1, 2, 5});
        array.type = ARRAY;
        array.rows = 1;
        Stack e;
        e.push(array);
        EXPECT_EQ(op(nullptr, e.data(), nullptr, &e.frame_base, 1), -165);
        // The descriptor has no sparse matrix behind it. The operator must answer with an error
        // before it uses the data pointer.
        ValueDescriptor sparse_empty{};
        sparse_empty.type = SPARSEMAT | tw::EMPTY | tw::NOT_OWNED;
        Stack sp;
        sp.push(sparse_empty);
        EXPECT_EQ(op(nullptr, sp.data(), nullptr, &sp.frame_base, 1), -152);
        // With a top of 0 there is no operand in the frame.
        Stack none;
        EXPECT_EQ(op(nullptr, none.data(), nullptr, &none.frame_base, 0), -105);
    }
}

TEST(Transpose, SparseMatrices) {
    // Real 2 x 3 with entries (1,3) = 5 and (2,1) = 7; complex 2 x 2 with (1,2) = 1+2i.
    sparseMatrix* real = sparse_begin_real(2, 3);
    // Parallel arrays hold the values, rows and columns, with indices given as doubles counted
    // from 1.
    const double rv[] = {5, 7}, rr[] = {1, 2}, rc[] = {3, 1};
    ASSERT_EQ(sp_insert_entries_real(real, 2, rv, rr, rc, SPARSE_ONE_BASED), 0);
    ASSERT_EQ(sp_end_construction(real), 0);
    sparseMatrix* cplx = sparse_begin_complex(2, 2);
    // One complex entry takes two words of the value array, the real part and then the imaginary
    // part.
    const double cv[] = {1, 2}, cr[] = {1}, cc[] = {2};
    ASSERT_EQ(sp_insert_entries_complex(cplx, 1, cv, cr, cc, SPARSE_ONE_BASED), 0);
    ASSERT_EQ(sp_end_construction(cplx), 0);

    // Both operators read the same two source matrices, so the first pass must leave them intact.
    // They are lent as BORROWED and destroyed once, after the loop.
    for (Handler op : {intrinsic_transpose, intrinsic_dtranspose}) {
        ValueDescriptor v{};
        v.type = SPARSEMAT | tw::BORROWED;
        v.rows = 2;
        v.cols = 3;
        v.count = 1;
        v.data = real;
        Stack s;
        s.push(v);
        ASSERT_EQ(op(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
        EXPECT_EQ(s[1].rows, 3);
        EXPECT_EQ(s[1].cols, 2);
        EXPECT_TRUE(value_owns_data(&s[1]));
        std::vector<double> dense(6);
        // Null index lists with the counts 3 and 2 ask for the whole matrix. Entry (1,3) = 5 moves
        // to (3,1), word 4 of the row-major copy, and (2,1) = 7 moves to (1,2), word 1.
        ASSERT_EQ(sp_dense_submat_real(static_cast<sparseMatrix*>(s[1].data), SPARSE_ONE_BASED,
                                       nullptr, 3, nullptr, 2, dense.data()),
                  0);
        EXPECT_EQ(dense, (std::vector<double>{0, 7, 0, 0, 5, 0}));
        // The result belongs to the slot, which is about to be overwritten, so it is released
        // first.
        sparse_value_free(&s[1]);

        // "'" conjugates a complex sparse matrix, ".'" does not.
        v.type = SPARSEMAT | tw::COMPLEX | tw::BORROWED;
        v.rows = v.cols = 2;
        v.data = cplx;
        // Written straight into the slot instead of pushed, so the operand stays at position 1.
        s[1] = v;
        ASSERT_EQ(op(nullptr, s.data(), nullptr, &s.frame_base, 1), 1);
        std::vector<double> parts(8);
        ASSERT_EQ(sp_dense_submat_complex(static_cast<sparseMatrix*>(s[1].data), SPARSE_ONE_BASED,
                                          nullptr, 2, nullptr, 2, parts.data()),
                  0);
        // The dense copy holds four real parts and then four imaginary ones. The entry moves to
        // (2,1), so its parts are words 2 and 6.
        const double im = op == intrinsic_transpose ? -2 : 2;
        EXPECT_EQ(parts, (std::vector<double>{0, 0, 1, 0, 0, 0, im, 0}));
        sparse_value_free(&s[1]);
        // The slot's value has already been released, so the stack is emptied by hand before it
        // goes out of scope.
        s.top = 0;
    }
    sparse_destroy(real);
    sparse_destroy(cplx);
}
