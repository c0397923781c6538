// The row tables' memory layout: a table's records live in its pointer
// block, each row's arrays in one block of their own. Rows grown, shrunk,
// emptied and grown again keep their entries; a row list made apart may take
// a table record's place and is freed with the table (the sanitizer builds
// catch a leak or a wrong free); copies and joins are deep;
// a stored row read back out of column order is sorted and merged, so that
// the operators' results are right, while results of rows in order skip the
// end's sort and stay the same.
#include <algorithm>
#include <bit>
#include <malloc.h>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "datafns/archive_sparse.h"
#include "mkl.h"
#include "sparse_ew.h"
#include "sparse_factor.h"
#include "sparse_ops.h"
#include "sparse_test_util.h"
#include "sparse_transform.h"

namespace {

struct Entry {
    uint64_t col;
    double re, im;
};

void expect_row(const sparseRowReal* r, const std::vector<Entry>& want, const char* what) {
    ASSERT_EQ(r->count, want.size()) << what;
    ASSERT_LE(r->count, r->capacity) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(r->columns[k], want[k].col) << what << " entry " << k;
        EXPECT_EQ(r->values[k], want[k].re) << what << " entry " << k;
    }
}

void expect_row(const sparseRowComplex* r, const std::vector<Entry>& want, const char* what) {
    ASSERT_EQ(r->count, want.size()) << what;
    ASSERT_LE(r->count, r->capacity) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(r->columns[k], want[k].col) << what << " entry " << k;
        EXPECT_EQ(r->re[k], want[k].re) << what << " entry " << k;
        EXPECT_EQ(r->im[k], want[k].im) << what << " entry " << k;
    }
}

int append(sparseRowReal* r, const Entry& e) {
    return sparse_row_append_real(r, e.col, e.re);
}
int append(sparseRowComplex* r, const Entry& e) {
    return sparse_row_append_complex(r, e.col, e.re, e.im);
}
int resize(sparseRowReal* r, uint64_t capacity) {
    return sparse_row_resize_real(r, r->length, capacity);
}
int resize(sparseRowComplex* r, uint64_t capacity) {
    return sparse_row_resize_complex(r, r->length, capacity);
}

// Appends, a shrink to the count, a shrink below it (the first entries
// stay), an emptying and a growth again, on every row of a table, both
// fields.
template <class Row> void grow_and_shrink(sparseRowTable* t, const char* what) {
    std::mt19937_64 gen(5);
    std::vector<std::vector<Entry>> model(t->rows);
    for (uint64_t i = 0; i < t->rows; ++i) {
        auto* r = static_cast<Row*>(t->row_lists[i]);
        ASSERT_EQ(resize(r, 0), 0); // from empty, whatever the row held
        const uint64_t n = i * 7;   // 0, 7, 14, ... entries: several growths
        for (uint64_t k = 0; k < n; ++k) {
            const Entry e{gen() % t->cols, double(k + 1), -double(i + 1)};
            ASSERT_EQ(append(r, e), 0);
            model[i].push_back(e);
        }
        expect_row(r, model[i], what);
        ASSERT_EQ(resize(r, r->count), 0);
        EXPECT_EQ(r->capacity, r->count);
        expect_row(r, model[i], what);
        const uint64_t half = r->count / 2;
        ASSERT_EQ(resize(r, half), 0);
        model[i].resize(half);
        expect_row(r, model[i], what);
        ASSERT_EQ(resize(r, 0), 0);
        model[i].clear();
        expect_row(r, model[i], what);
        ASSERT_EQ(resize(r, 3), 0);
        const Entry e{i % t->cols, 9.5, 0.25};
        ASSERT_EQ(append(r, e), 0);
        model[i].push_back(e);
        expect_row(r, model[i], what);
    }
}

// A finished real matrix from (row, col, value) triples.
SparsePtr finished(uint64_t m, uint64_t n,
                   const std::vector<std::tuple<uint64_t, uint64_t, double>>& e) {
    SparsePtr A = make_real(m, n);
    for (auto [i, j, v] : e) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    if (sparse_get_state(A.get()) == SPARSE_STATE_NEW) sparse_set_state(A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

TEST(SparseLayout, RowsGrowShrinkEmptyAndGrowAgain) {
    sparseRowTable* t = sparse_row_table_create_real(12, 50);
    ASSERT_NE(t, nullptr);
    grow_and_shrink<sparseRowReal>(t, "real");
    sparse_row_table_free_real(t);
    sparseRowTable* c = sparse_row_table_create_complex(12, 50);
    ASSERT_NE(c, nullptr);
    grow_and_shrink<sparseRowComplex>(c, "complex");
    sparse_row_table_free_complex(c);
    // Made with capacities, some of them zero; and without rows.
    const uint64_t capacity[] = {0, 4, 0, 1};
    sparseRowTable* s = sparse_row_table_create_sized_real(4, 9, capacity);
    ASSERT_NE(s, nullptr);
    for (uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(real_row(s, i)->capacity, capacity[i]);
        EXPECT_EQ(real_row(s, i)->length, 9u);
        EXPECT_EQ(real_row(s, i)->count, 0u);
    }
    // A row in its place shrinks there, then grows out of it.
    auto shrink_in_place = [](auto* r, const char* what) {
        std::vector<Entry> model;
        for (uint64_t k = 0; k < 3; ++k) {
            const Entry e{2 * k + 1, double(k) + 0.5, -double(k)};
            ASSERT_EQ(append(r, e), 0);
            model.push_back(e);
        }
        EXPECT_EQ(r->capacity, 4u) << what;
        ASSERT_EQ(resize(r, 2), 0);
        model.resize(2);
        expect_row(r, model, what);
        for (uint64_t k = 0; k < 5; ++k) {
            const Entry e{k, 1.0 + double(k), 2.0};
            ASSERT_EQ(append(r, e), 0);
            model.push_back(e);
        }
        expect_row(r, model, what);
    };
    shrink_in_place(real_row(s, 1), "real place");
    grow_and_shrink<sparseRowReal>(s, "sized");
    sparse_row_table_free_real(s);
    sparseRowTable* sc = sparse_row_table_create_sized_complex(4, 9, capacity);
    ASSERT_NE(sc, nullptr);
    shrink_in_place(complex_row(sc, 1), "complex place");
    grow_and_shrink<sparseRowComplex>(sc, "sized complex");
    sparse_row_table_free_complex(sc);
    sparseRowTable* none = sparse_row_table_create_real(0, 3);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->row_lists, nullptr);
    sparse_row_table_free_real(none);
}

// Reserving rows of a table some of whose rows hold entries already: those
// grow into blocks of their own and keep their entries, the others take
// places; a second reserve grows places out of them.
TEST(SparseLayout, ReserveOverRowsThatHoldEntries) {
    sparseRowTable* t = sparse_row_table_create_real(5, 8);
    ASSERT_EQ(sparse_table_append_real(t, 2, 6, 1.5), 0);
    ASSERT_EQ(sparse_table_append_real(t, 2, 1, -2.0), 0);
    const uint64_t extra[] = {1, 0, 3, 2, 0};
    ASSERT_EQ(sparse_table_reserve_real(t, extra), 0);
    for (uint64_t i = 0; i < 5; ++i) {
        EXPECT_GE(real_row(t, i)->capacity, real_row(t, i)->count + extra[i]) << i;
        EXPECT_EQ(real_row(t, i)->length, 8u) << i;
    }
    expect_row(real_row(t, 2), {{6, 1.5, 0}, {1, -2.0, 0}}, "kept");
    std::vector<std::vector<Entry>> model(5);
    model[2] = {{6, 1.5, 0}, {1, -2.0, 0}};
    for (uint64_t i = 0; i < 5; ++i)
        for (uint64_t k = 0; k < extra[i]; ++k) {
            const Entry e{k, double(10 * i + k), 0};
            ASSERT_EQ(sparse_table_append_real(t, i, e.col, e.re), 0);
            model[i].push_back(e);
        }
    const uint64_t more[] = {4, 4, 0, 1, 2};
    ASSERT_EQ(sparse_table_reserve_real(t, more), 0);
    for (uint64_t i = 0; i < 5; ++i) {
        for (uint64_t k = 0; k < more[i]; ++k) {
            const Entry e{7 - k, -double(i), 0};
            ASSERT_EQ(sparse_table_append_real(t, i, e.col, e.re), 0);
            model[i].push_back(e);
        }
        expect_row(real_row(t, i), model[i], "reserved twice");
    }
    EXPECT_EQ(t->count, 2u + 6u + 11u);
    sparse_row_table_free_real(t);
}

// The rows of a real table reserved while it holds nothing lie one after
// the other (row i's values and columns each right after row i - 1's): a
// row filled to its room, shrunk (to its count, below it, to nothing) or
// grown out of its place leaves its neighbours' entries as they were, and
// one shrunk then grown again keeps what it had.
TEST(SparseLayout, RowsReservedTogetherLieFlatAndChangeAlone) {
    const uint64_t rows = 7, cols = 40;
    const uint64_t room[rows] = {3, 0, 5, 1, 4, 0, 6};
    sparseRowTable* t = sparse_row_table_create_real(rows, cols);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(sparse_table_reserve_real(t, room), 0);
    const sparseRowReal* first = real_row(t, 0);
    uint64_t at = 0;
    for (uint64_t i = 0; i < rows; ++i) {
        const sparseRowReal* r = real_row(t, i);
        EXPECT_EQ(r->capacity, room[i]) << i;
        if (room[i]) {
            EXPECT_EQ(r->values, first->values + at) << i;
            EXPECT_EQ(r->columns, first->columns + at) << i;
        }
        at += room[i];
    }
    std::vector<std::vector<Entry>> model(rows);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t k = 0; k < room[i]; ++k) {
            const Entry e{(7 * i + 3 * k) % cols, double(10 * i + k) + 0.5, 0};
            ASSERT_EQ(sparse_table_append_real(t, i, e.col, e.re), 0);
            model[i].push_back(e);
        }
    auto expect_all = [&](const char* what) {
        for (uint64_t i = 0; i < rows; ++i) expect_row(real_row(t, i), model[i], what);
    };
    expect_all("filled");
    // Shrinks: row 2 below its count, row 4 to its count, row 3 to nothing.
    ASSERT_EQ(resize(real_row(t, 2), 3), 0);
    model[2].resize(3);
    ASSERT_EQ(resize(real_row(t, 4), 4), 0);
    ASSERT_EQ(resize(real_row(t, 3), 0), 0);
    model[3].clear();
    expect_all("shrunk");
    // Growth: row 2 again past its old room, row 0 out of a full place,
    // row 3 from nothing, row 1 that never had a place.
    for (uint64_t i : {2u, 0u, 3u, 1u})
        for (uint64_t k = 0; k < 6; ++k) {
            const Entry e{(k * 5 + i) % cols, -double(100 * i + k), 0};
            ASSERT_EQ(append(real_row(t, i), e), 0);
            model[i].push_back(e);
        }
    expect_all("grown");
    sparse_row_table_free_real(t);
}

// A table of as many rows as the worker threads make, place and free in
// runs: on one thread and on four, every row to be grown gets its room right
// after the row before it, rows without room keep no arrays, and each row
// holds what is appended to it.
TEST(SparseLayout, LargeTablesArePlacedFlatOnEveryThreadCount) {
    const uint64_t rows = 200000, cols = 1000;
    const int threads_before = mkl::mkl_get_max_threads();
    for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        mkl::mkl_set_num_threads(threads);
        std::vector<uint64_t> room(rows);
        for (uint64_t i = 0; i < rows; ++i) room[i] = (i * 2654435761u) % 5;
        sparseRowTable* t = sparse_row_table_create_real(rows, cols);
        ASSERT_NE(t, nullptr);
        for (uint64_t i = 0; i < rows; ++i) {
            ASSERT_EQ(real_row(t, i)->length, cols);
            ASSERT_EQ(real_row(t, i)->capacity, 0u);
        }
        ASSERT_EQ(sparse_table_reserve_real(t, room.data()), 0);
        const double* values = nullptr;
        const uint64_t* columns = nullptr;
        uint64_t at = 0, misplaced = 0;
        for (uint64_t i = 0; i < rows; ++i) {
            const sparseRowReal* r = real_row(t, i);
            if (room[i] == 0) {
                misplaced += r->capacity != 0;
                continue;
            }
            if (!values) {
                values = r->values;
                columns = r->columns;
            }
            misplaced +=
                r->capacity != room[i] || r->values != values + at || r->columns != columns + at;
            at += room[i];
        }
        EXPECT_EQ(misplaced, 0u);
        for (uint64_t i = 0; i < rows; ++i)
            for (uint64_t k = 0; k < room[i]; ++k)
                ASSERT_EQ(sparse_table_append_real(t, i, (i + k) % cols, double(i) + 0.25 * k), 0);
        uint64_t wrong = 0;
        for (uint64_t i = 0; i < rows; ++i) {
            const sparseRowReal* r = real_row(t, i);
            wrong += r->count != room[i];
            for (uint64_t k = 0; k < r->count; ++k)
                wrong += r->columns[k] != (i + k) % cols || r->values[k] != double(i) + 0.25 * k;
        }
        EXPECT_EQ(wrong, 0u);
        sparse_row_table_free_real(t);
    }
    mkl::mkl_set_num_threads(threads_before);
}

// Rows taken flat at once with their counts: every row where its offsets
// put it; and a table one of whose rows holds an entry already (or is too
// short) is refused with 2 and left as it was, on one thread and on four
// (where the other runs of rows gave back what they had placed).
TEST(SparseLayout, RowsTakenFlatOrLeftAsTheyWere) {
    const uint64_t rows = 150000, cols = 64;
    std::vector<uint64_t> off(rows + 1, 0);
    for (uint64_t i = 0; i < rows; ++i) off[i + 1] = off[i] + (i * 40503u) % 4;
    const int threads_before = mkl::mkl_get_max_threads();
    for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        mkl::mkl_set_num_threads(threads);
        double* values = nullptr;
        uint64_t* columns = nullptr;
        sparseRowTable* t = sparse_row_table_create_real(rows, cols);
        ASSERT_EQ(sparse_table_take_flat_real(t, off.data(), rows, cols, &values, &columns), 0);
        uint64_t wrong = 0;
        for (uint64_t i = 0; i < rows; ++i) {
            const sparseRowReal* r = real_row(t, i);
            const uint64_t m = off[i + 1] - off[i];
            wrong += r->count != m || r->capacity != m ||
                     (m && (r->values != values + off[i] || r->columns != columns + off[i]));
        }
        EXPECT_EQ(wrong, 0u);
        sparse_row_table_free_real(t);

        // A row near the end already holds an entry; then a bound past the
        // rows' length.
        for (int refusal = 0; refusal < 2; ++refusal) {
            t = sparse_row_table_create_real(rows, cols);
            const uint64_t held = rows - 7;
            ASSERT_GT(off[held + 1], off[held]);
            if (refusal == 0) {
                ASSERT_EQ(sparse_table_append_real(t, held, 5, 2.5), 0);
            }
            const uint64_t bound = refusal == 0 ? cols : cols + 1;
            EXPECT_EQ(sparse_table_take_flat_real(t, off.data(), rows, bound, &values, &columns),
                      2);
            uint64_t changed = 0;
            for (uint64_t i = 0; i < rows; ++i) {
                const sparseRowReal* r = real_row(t, i);
                if (refusal == 0 && i == held)
                    expect_row(r, {{5, 2.5, 0}}, "held");
                else
                    changed += r->count != 0 || r->capacity != 0 || r->values != nullptr;
            }
            EXPECT_EQ(changed, 0u);
            // The rows take a reservation as any table's do.
            std::vector<uint64_t> room(rows, 1);
            ASSERT_EQ(sparse_table_reserve_real(t, room.data()), 0);
            for (uint64_t i = 0; i < rows; i += 997)
                ASSERT_EQ(sparse_table_append_real(t, i, 3, -1.0), 0);
            sparse_row_table_free_real(t);
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif

// A table whose rows were all taken flat is freed without reading their
// records while no row has taken a block of its own since; a row of it that
// grows afterwards (into a block of 48 MB, which the heap maps apart) or a
// row list made apart that takes a record's place is still freed with it.
TEST(SparseLayout, RowsTakenFlatThatGrowOrAreReplacedAreFreedWithTheTable) {
    const uint64_t rows = 70000, cols = 64, big = uint64_t(3) << 20;
    std::vector<uint64_t> off(rows + 1, 0);
    for (uint64_t i = 0; i < rows; ++i) off[i + 1] = off[i] + i % 3;
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change == 0 ? "unchanged" : change == 1 ? "a row grown" : "a row made apart");
        double* values = nullptr;
        uint64_t* columns = nullptr;
        sparseRowTable* t = sparse_row_table_create_real(rows, cols);
        ASSERT_EQ(sparse_table_take_flat_real(t, off.data(), rows, cols, &values, &columns), 0);
        for (uint64_t e = 0; e < off[rows]; ++e) {
            values[e] = 1.0;
            columns[e] = e % 3;
        }
        const uint64_t made = sparse_row_blocks_made();
        size_t mapped_before = mallinfo2().hblkhd;
        if (change == 1) {
            ASSERT_EQ(sparse_row_resize_real(real_row(t, 5), cols, big), 0);
            ASSERT_EQ(real_row(t, 5)->count, 2u);
        } else if (change == 2) {
            sparseRowReal* apart = sparse_row_create_real(cols, big);
            ASSERT_NE(apart, nullptr);
            sparse_row_release_real(real_row(t, 7));
            t->row_lists[7] = apart;
        }
        const size_t mapped_grown = mallinfo2().hblkhd;
        sparse_row_table_free_real(t);
        if (change) {
            EXPECT_GT(sparse_row_blocks_made(), made);
            // The sanitizer's allocator maps nothing that glibc counts; its
            // leak check at the end finds a block the free did not give back.
            if (!under_address_sanitizer) {
                EXPECT_GE(mapped_grown - mapped_before, big * 16);
                EXPECT_GE(mapped_grown - mallinfo2().hblkhd, big * 16);
            }
        }
    }
}

TEST(SparseLayout, ARowMadeApartTakesARecordsPlace) {
    sparseRowTable* t = sparse_row_table_create_real(3, 4);
    ASSERT_EQ(sparse_row_append_real(real_row(t, 1), 2, 1.5), 0);
    // The table's own record gives up its arrays; a row list of its own
    // takes its place and goes with the table.
    ASSERT_EQ(sparse_row_resize_real(real_row(t, 1), 4, 0), 0);
    sparseRowReal* apart = sparse_row_create_real(4, 2);
    ASSERT_NE(apart, nullptr);
    ASSERT_EQ(sparse_row_append_real(apart, 3, -2.0), 0);
    t->row_lists[1] = apart;
    // Two records of the table exchanged stay the table's.
    std::swap(t->row_lists[0], t->row_lists[2]);
    expect_row(real_row(t, 1), {{3, -2.0, 0.0}}, "apart");
    sparse_row_table_free_real(t);
}

TEST(SparseLayout, CopiesAndJoinsAreDeep) {
    SparsePtr A = finished(5, 6, {{0, 1, 1.0}, {0, 4, 2.0}, {3, 0, -1.0}, {4, 5, 7.0}});
    SparsePtr B = finished(2, 6, {{1, 2, 3.0}});
    SparsePtr C(sparse_duplicate(A.get()));
    ASSERT_NE(C, nullptr);
    // The copy grows and changes apart from the original.
    ASSERT_EQ(sparse_row_append_real(real_row(C->table, 0), 5, 9.0), 0);
    real_row(C->table, 3)->values[0] = 4.0;
    expect_row(real_row(A->table, 0), {{1, 1.0, 0}, {4, 2.0, 0}}, "original");
    expect_row(real_row(A->table, 3), {{0, -1.0, 0}}, "original");
    expect_row(real_row(C->table, 0), {{1, 1.0, 0}, {4, 2.0, 0}, {5, 9.0, 0}}, "copy");
    SparsePtr J = make_real(1, 1);
    ASSERT_EQ(sparse_join_vertical_real(A.get(), B.get(), J.get()), 0);
    ASSERT_EQ(J->rows, 7u);
    ASSERT_EQ(J->table->rows, 7u);
    EXPECT_EQ(J->table->count, 5u);
    std::vector<double> want(7 * 6, 0.0);
    want[0 * 6 + 1] = 1.0, want[0 * 6 + 4] = 2.0, want[3 * 6 + 0] = -1.0, want[4 * 6 + 5] = 7.0;
    want[6 * 6 + 2] = 3.0;
    EXPECT_EQ(dense_of(J.get()), want);
    ASSERT_EQ(sparse_row_append_real(real_row(J->table, 6), 0, 1.0), 0);
    expect_row(real_row(B->table, 1), {{2, 3.0, 0}}, "joined operand");
}

// A stored record whose row is out of column order and holds a column twice
// (a file made by hand): the reader sorts the row and sums the repeated
// column, so the element-wise operators, which walk finished rows by
// ascending column, give the right values, and so does the transpose.
TEST(SparseLayout, RecordRowsOutOfOrderAreSortedWhenRead) {
    SparsePtr A = finished(3, 5, {{0, 1, 1.0}, {0, 3, 2.0}, {0, 4, 3.0}, {2, 0, 4.0}, {2, 2, 5.0}});
    SparsePtr B =
        finished(3, 5, {{0, 0, 10.0}, {0, 1, -1.5}, {0, 3, 20.0}, {1, 4, 30.0}, {2, 2, 5.0}});
    // Row 0 stored as (4, 3) (3, 2) (1, 1) (1, 0.5); row 2 as (2, 5) (0, 4).
    sparseRowReal* r = real_row(A->table, 0);
    std::swap(r->columns[0], r->columns[2]);
    std::swap(r->values[0], r->values[2]);
    ASSERT_EQ(sparse_row_append_real(r, 1, 0.5), 0);
    ++A->table->count;
    sparseRowReal* r2 = real_row(A->table, 2);
    std::swap(r2->columns[0], r2->columns[1]);
    std::swap(r2->values[0], r2->values[1]);
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    uint64_t written = 0;
    ASSERT_EQ(sparse_record_fwrite(f, A.get(), &written, 0), 0);
    rewind(f);
    sparseMatrix* read = nullptr;
    ASSERT_EQ(sparse_record_fread(f, &read, 0, written), 0);
    fclose(f);
    SparsePtr R(read);
    EXPECT_EQ(row_of(R.get(), 0), (RowView{{1, 3, 4}, {1.5, 2.0, 3.0}}));
    EXPECT_EQ(row_of(R.get(), 2), (RowView{{0, 2}, {4.0, 5.0}}));
    EXPECT_EQ(R->table->count, 5u);
    const std::vector<double> da = {0, 1.5, 0, 2, 3, 0, 0, 0, 0, 0, 4, 0, 5, 0, 0};
    EXPECT_EQ(dense_of(R.get()), da);

    auto expect_sorted = [](sparseMatrix* T, const std::vector<double>& want, const char* what) {
        for (uint64_t i = 0; i < T->table->rows; ++i) {
            const RowView v = row_of(T, i);
            EXPECT_TRUE(std::is_sorted(v.cols.begin(), v.cols.end()) &&
                        std::adjacent_find(v.cols.begin(), v.cols.end()) == v.cols.end())
                << what << " row " << i;
        }
        EXPECT_EQ(dense_of(T), want) << what;
        EXPECT_EQ(T->flags & spflag::ROWS_IN_ORDER, 0u) << what;
    };
    struct Case {
        const char* what;
        EwRealFn f;
        std::vector<double> want;
    };
    // Worked by hand from the two matrices above (B: row 0 is
    // 10 -1.5 0 20 0, row 1 is 0 0 0 0 30, row 2 is 0 0 5 0 0).
    const std::vector<Case> sparse_cases = {
        {".*", sp_op_mul, {0, -2.25, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0, 0}},
        {"+", sp_op_add, {10, 0, 0, 22, 3, 0, 0, 0, 0, 30, 4, 0, 10, 0, 0}},
        {"-", sp_op_sub, {-10, 3, 0, -18, 3, 0, 0, 0, 0, -30, 4, 0, 0, 0, 0}},
    };
    for (const Case& c : sparse_cases) {
        SparsePtr T = make_real(3, 5);
        ASSERT_EQ(sparse_ew_ss(R.get(), B.get(), T.get(), c.f), 0) << c.what;
        ASSERT_EQ(sp_end_construction(T.get()), 0) << c.what;
        expect_sorted(T.get(), c.want, c.what);
    }
    const std::vector<Case> compare_cases = {
        {".<", sp_op_lt, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {".>", sp_op_gt, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {".==", sp_op_eq, {0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1}},
        {".!=", sp_op_ne, {1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : compare_cases) {
        std::vector<double> out(15, -1.0);
        ASSERT_EQ(sparse_ew_dense_ss(R.get(), B.get(), out.data(), c.f), 0) << c.what;
        EXPECT_EQ(out, c.want) << c.what;
    }
    // The whole-matrix tests: the two differ at some position; a matrix
    // equals itself read back.
    double flag = 1.0;
    ASSERT_EQ(sparse_all_ss(R.get(), B.get(), &flag, sp_op_eq), 0);
    EXPECT_EQ(flag, 0.0);
    SparsePtr Same =
        finished(3, 5, {{0, 1, 1.5}, {0, 3, 2.0}, {0, 4, 3.0}, {2, 0, 4.0}, {2, 2, 5.0}});
    flag = 1.0;
    ASSERT_EQ(sparse_all_ss(R.get(), Same.get(), &flag, sp_op_eq), 0);
    EXPECT_EQ(flag, 1.0);

    const double scale = 2.0;
    SparsePtr S = make_real(3, 5);
    ASSERT_EQ(sparse_ew_sd(R.get(), &scale, 1, 1, S.get(), sp_op_mul), 0);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    expect_sorted(S.get(), {0, 3, 0, 4, 6, 0, 0, 0, 0, 0, 8, 0, 10, 0, 0}, "scaled");
    sparseMatrix* Tr = nullptr;
    ASSERT_EQ(sparse_transpose_copy_real(R.get(), &Tr), 0);
    SparsePtr TrP(Tr);
    ASSERT_EQ(sp_end_construction(Tr), 0);
    expect_sorted(Tr, {0, 0, 4, 1.5, 0, 0, 0, 0, 5, 2, 0, 0, 3, 0, 0}, "transpose");
}

// A factor's rows handed over in the order the factorization found them,
// with a column twice and an explicit zero: the matrix made of them is
// finished as the end of construction leaves one.
TEST(SparseLayout, RowsHandedOverOutOfOrderAreSortedAndMerged) {
    const uint64_t ptr[] = {0, 4, 4, 6};
    const uint64_t col[] = {3, 0, 2, 0, 1, 0};
    const double val[] = {1.0, 2.0, 0.0, 0.5, 7.0, -4.0};
    SparsePtr R(sparse_from_rows_real(3, 4, ptr, col, val));
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(row_of(R.get(), 0), (RowView{{0, 3}, {2.5, 1.0}}));
    EXPECT_EQ(row_of(R.get(), 2), (RowView{{0, 1}, {-4.0, 7.0}}));
    EXPECT_EQ(R->table->count, 4u);
    SparsePtr B = finished(3, 4, {{0, 0, 1.0}, {0, 2, 3.0}, {2, 1, 2.0}});
    SparsePtr T = make_real(3, 4);
    ASSERT_EQ(sparse_ew_ss(R.get(), B.get(), T.get(), sp_op_mul), 0);
    ASSERT_EQ(sp_end_construction(T.get()), 0);
    EXPECT_EQ(dense_of(T.get()), (std::vector<double>{2.5, 0, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0}));
}

// Rows in order: the sum's producer marks its result so that the end skips
// its sort and merge, and the end leaves no mark behind.
TEST(SparseLayout, ResultOfRowsInOrderSkipsTheEndsSort) {
    SparsePtr A = finished(3, 5, {{0, 1, 1.0}, {0, 3, 2.0}, {0, 4, 3.0}, {2, 0, 4.0}, {2, 2, 5.0}});
    SparsePtr B = finished(3, 5, {{0, 0, 10.0}, {0, 3, 20.0}, {1, 4, 30.0}});
    SparsePtr U = make_real(3, 5);
    ASSERT_EQ(sparse_ew_ss(A.get(), B.get(), U.get(), sp_op_add), 0);
    EXPECT_NE(U->flags & spflag::ROWS_IN_ORDER, 0u);
    ASSERT_EQ(sp_end_construction(U.get()), 0);
    EXPECT_EQ(U->flags & spflag::ROWS_IN_ORDER, 0u);
    const std::vector<double> sum = {10, 1, 0, 22, 3, 0, 0, 0, 0, 30, 4, 0, 5, 0, 0};
    EXPECT_EQ(dense_of(U.get()), sum);
    EXPECT_EQ(row_of(U.get(), 0), (RowView{{0, 1, 3, 4}, {10.0, 1.0, 22.0, 3.0}}));
}

// Triplets with repeated positions, summed at the end of construction
// (rows 0 and 2 lose an entry each, row 2's two entries summing to a zero
// that stays): the record keeps each row's capacity at its triplets'
// count, its summed entries first and zeros in the slots past them, as the
// rows are moved when their gaps are closed up.
TEST(SparseLayout, TheRecordOfRepeatedTripletsKeepsTheirCapacities) {
    SparsePtr A = make_real(3, 4);
    const std::vector<double> v = {1.5, 4.0, 2.0, 1.0, 0.25, -1.0};
    const std::vector<uint64_t> r = {0, 1, 0, 2, 0, 2}, c = {1, 0, 3, 2, 1, 2};
    ASSERT_EQ(sp_insert_entries_index_real(A.get(), v.size(), v.data(), r.data(), c.data(),
                                           SPARSE_ZERO_BASED),
              0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
    // Per row: length, capacity, count, two placeholders, then the values
    // and the columns, each of capacity slots.
    const std::vector<uint64_t> rows = {
        4, 3, 2, 0, 0, bits(1.75), bits(2.0), 0, 1, 3, 0, // row 0
        4, 1, 1, 0, 0, bits(4.0), 0,                      // row 1
        4, 2, 1, 0, 0, bits(0.0), 0, 2, 0,                // row 2
    };
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    uint64_t written = 0;
    ASSERT_EQ(sparse_record_fwrite(f, A.get(), &written, 0), 0);
    // The presence word and the header, then the table's rows, columns,
    // count and a placeholder.
    constexpr uint64_t ROWS_AT = 4 + 96 + 32;
    ASSERT_EQ(written, ROWS_AT + rows.size() * 8);
    EXPECT_EQ(archive_sparse_record_bytes(A.get(), 0), written);
    std::vector<uint64_t> table(4), got(rows.size());
    ASSERT_EQ(fseek(f, 100, SEEK_SET), 0);
    ASSERT_EQ(fread(table.data(), 8, 4, f), 4u);
    ASSERT_EQ(fread(got.data(), 8, got.size(), f), got.size());
    EXPECT_EQ(table, (std::vector<uint64_t>{3, 4, 4, 0}));
    EXPECT_EQ(got, rows);
    rewind(f);
    sparseMatrix* read = nullptr;
    ASSERT_EQ(sparse_record_fread(f, &read, 0, written), 0);
    fclose(f);
    SparsePtr R(read);
    for (uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(row_of(R.get(), i), row_of(A.get(), i)) << i;
        EXPECT_EQ(real_row(R->table, i)->capacity, real_row(A->table, i)->capacity) << i;
    }
}
