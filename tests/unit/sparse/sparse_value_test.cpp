// Sparse values inside the engine: deep copies, empty blocks, the tracked
// free, the size estimate and the mapping of statuses to engine errors.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "sparse_test_util.h"
#include "sparse_value.h"

namespace {

// A finished symmetric 3 x 3 matrix [0 0 4; 0 2 0; 4 0 0], given by its upper triangle and
// diagonal. The structure is set before the first entry. The caller owns the raw handle and must
// release it once.
sparseMatrix* sample_symmetric() {
    sparseMatrix* A = sp_begin_real(3, 3);
    sp_set_property(A, SPARSE_PROP_SYMMETRIC);
    sp_insert_entry_real(A, 0, 2, 4.0);
    sp_insert_entry_real(A, 1, 1, 2.0);
    sp_end_construction(A);
    return A;
}

} // namespace

TEST(SparseValue, CopyIsDeepAndOwned) {
    ValueDescriptor v = sparse_slot(sample_symmetric());
    // Marked as borrowed, the slot does not own the handle. The copy puts a new handle in the slot
    // and clears the ownership flags, so the original has to be remembered separately.
    v.type |= tw::BORROWED;
    sparseMatrix* original = static_cast<sparseMatrix*>(v.data);
    ASSERT_EQ(sparse_value_copy(&v), 0);
    auto* copy = static_cast<sparseMatrix*>(v.data);
    EXPECT_NE(copy, original);
    EXPECT_EQ(v.type & tw::NOT_OWNED, 0u);
    // Different addresses for the row table and the diagonal block show that the copy goes below
    // the top record.
    EXPECT_NE(copy->table, original->table);
    EXPECT_NE(copy->diag, original->diag);
    EXPECT_EQ(dense_of(copy), dense_of(original));
    sp_insert_entry_real(original, 0, 0, 0.0);
    original->diag[1] = 7.0; // the copy does not share the diagonal block
    EXPECT_EQ(copy->diag[1], 2.0);
    // This releases the copy alone. The original is no longer reachable from the slot and is
    // destroyed through its own pointer.
    EXPECT_EQ(sparse_value_free(&v), 0);
    sparse_destroy(original);
}

// With the EMPTY flag the data is not a sparse handle but a plain block of count 8-byte words,
// here 3 x 8 = 24 bytes. It is copied byte for byte, and its size estimate is 0.
TEST(SparseValue, EmptyFlaggedBlocksAndMissingData) {
    ValueDescriptor v{};
    v.type = SPARSEMAT | tw::EMPTY | tw::BORROWED;
    v.count = 3;
    auto* block = static_cast<uint64_t*>(malloc(24));
    block[0] = 1, block[1] = 2, block[2] = 3;
    v.data = block;
    ASSERT_EQ(sparse_value_copy(&v), 0);
    EXPECT_NE(v.data, block);
    EXPECT_EQ(memcmp(v.data, block, 24), 0);
    EXPECT_EQ(sparse_value_size(&v), 0);
    EXPECT_EQ(sparse_value_free(&v), 0);
    // The slot has held the copy since sparse_value_copy, so the borrowed block is still the
    // test's to free.
    free(block);

    ValueDescriptor none{};
    none.type = SPARSEMAT;
    // A null data pointer is reported with 1 by the free and the copy alike.
    EXPECT_EQ(sparse_value_free(&none), 1);
    EXPECT_EQ(sparse_value_copy(&none), 1);

    // A record without a row table is not copied and the slot stays as it was.
    auto* bare = static_cast<sparseMatrix*>(calloc(1, sizeof(sparseMatrix)));
    ValueDescriptor b{};
    b.type = SPARSEMAT | tw::BORROWED;
    b.data = bare;
    EXPECT_EQ(sparse_value_copy(&b), 1);
    EXPECT_EQ(b.data, bare);
    EXPECT_EQ(b.type & tw::BORROWED, tw::BORROWED);
    // Without a row table there is nothing to count, and the estimate is a flat 100.
    EXPECT_EQ(sparse_value_size(&b), 100);
    free(bare);
}

// Several temporaries can hold one address. The tracked free records each address it frees in the
// hash table and answers 1, without freeing again, when the address is already there.
TEST(SparseValue, TrackedFreeFreesEachAddressOnce) {
    tbbAddressHash table = tbbAddressHashCreate();
    ValueDescriptor v = sparse_slot(sample_symmetric());
    // The alias is taken before the free, so both slots carry the same address.
    ValueDescriptor alias = v; // a second temporary holding the same handle
    EXPECT_EQ(sparse_value_free_tracked(nullptr, &table, &table, &v), 0);
    EXPECT_EQ(tbbAddressHashExists(table, v.data), 1);
    EXPECT_EQ(sparse_value_free_tracked(nullptr, &table, &table, &alias), 1);

    ValueDescriptor empty{};
    empty.type = SPARSEMAT | tw::EMPTY;
    empty.count = 1;
    empty.data = malloc(8);
    ValueDescriptor empty_alias = empty;
    // Blocks with the EMPTY flag are tracked in the same way as matrices.
    EXPECT_EQ(sparse_value_free_tracked(nullptr, &table, &table, &empty), 0);
    EXPECT_EQ(sparse_value_free_tracked(nullptr, &table, &table, &empty_alias), 1);

    ValueDescriptor none{};
    none.type = SPARSEMAT;
    EXPECT_EQ(sparse_value_free_tracked(nullptr, &table, &table, &none), 1);
    tbbAddressHashFree(table);
}

TEST(SparseValue, SizeEstimate) {
    SparsePtr R = make_real(3, 4);
    sp_insert_entry_real(R.get(), 0, 1, 1.0);
    sp_insert_entry_real(R.get(), 2, 3, 1.0);
    sp_end_construction(R.get());
    // The slot only lends out R's handle here. R still destroys the matrix, so the slot must not
    // be freed as well.
    ValueDescriptor v = sparse_slot(R.get());
    // Three rows and two entries: 132 + 120 + 32 = 284. The 16 per entry matches a 64-bit column
    // and a double.
    EXPECT_EQ(sparse_value_size(&v), 132 + 3 * 40 + 2 * 16);

    SparsePtr C = make_complex(2, 2);
    sp_insert_entry_complex(C.get(), 0, 0, 1.0, 1.0);
    sp_end_construction(C.get());
    ValueDescriptor c = sparse_slot(C.get());
    // Two rows and one entry: 132 + 96 + 24 = 252, where the entry has a second double for its
    // imaginary part.
    EXPECT_EQ(sparse_value_size(&c), 132 + 2 * 48 + 24);
}

// The table pins the mapping status by status, since it follows no single formula: 478 to 484 give
// 580 to 586, but 485 gives 590 and 486 gives 518. The last row holds 3 and 18, left out of the
// run from 0 to 25, and two values far outside; they all give 554.
TEST(SparseValue, StatusesMapToEngineErrors) {
    struct Case {
        int status, error;
    } cases[] = {{0, 0},     {1, 567},   {2, 58},    {4, 521},   {5, 554},   {6, 554},
                 {7, 520},   {8, 568},   {9, 574},   {10, 569},  {11, 554},  {12, 554},
                 {13, 554},  {14, 568},  {15, 568},  {16, 570},  {17, 571},  {19, 554},
                 {20, 117},  {21, 572},  {22, 554},  {23, 573},  {24, 554},  {25, 30},
                 {31, 554},  {41, 48},   {96, 554},  {131, 554}, {477, 554}, {478, 580},
                 {479, 581}, {480, 582}, {481, 583}, {482, 584}, {483, 585}, {484, 586},
                 {485, 590}, {486, 518}, {3, 554},   {18, 554},  {-1, 554},  {9999, 554}};
    for (const Case& c : cases) EXPECT_EQ(sparse_status_to_error(c.status), c.error) << c.status;
}
