// The archive intrinsics as the executer calls them: the exact bytes of new
// archives and entries, the sizes of sparse records, big-endian archives made
// by the independent writer (tests/lang/datafns/make_archive.py) kept
// big-endian by the writers, packing, and archives cut short or damaged at
// every byte, which must end each reader with a status or an error.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "datafns/archive_access.h"
#include "datafns/archive_format.h"
#include "datafns/archive_sparse.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"
#include "exec_context.h"
#include "globals.h"
#include "ndarray.h"
#include "sparse_ew.h"
#include "sparse_matrix.h"
#include "sparse_ops.h"
#include "sparse_packed.h"
#include "strucsup.h"
#include "value.h"
#include "workspace.h"

namespace {

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

// The directory comes from a macro set at build time, so the script is found whatever the working
// directory of the test run is.
const std::string kScript =
    std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/datafns/make_archive.py";

// A file that cannot be opened gives an empty string rather than an error, so callers see it as a
// size of 0. Binary mode keeps the bytes exactly as they lie on disk.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncation matters because the damage tests write the same path again and again; without it a
// shorter text would keep the tail of a longer one before it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Copies the four bytes, so the offset may be unaligned, and swaps them for a big-endian archive;
// this takes the host to be little-endian. The range is not checked, so callers compare the size
// of the file first.
uint32_t u32(const std::string& b, size_t at, bool big = false) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return big ? __builtin_bswap32(v) : v;
}

uint64_t u64(const std::string& b, size_t at, bool big = false) {
    uint64_t v;
    memcpy(&v, b.data() + at, 8);
    return big ? __builtin_bswap64(v) : v;
}

// Fixture that stands in for the executer: it owns a workspace, a context and a stack of value
// slots, and calls the intrinsics directly. Arguments start at slot 1, and the result replaces
// slot 1. The slots own what is put into them, so a pointer taken from a result is good only until
// the next clear(), read() or write().
class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ASSERT_EQ(struct_defs_create(ws_.get()), 0);
        ctx_ = std::make_unique<ExecContext>();
        ctx_->frame = &ctx_->frames[0];
        ctx_->frame->top = 0;
        // The process id and the test's name keep runs apart that share the binary directory at
        // the same time.
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/archive_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(dir_.c_str(), 0700);
        file_ = dir_ + "/a.oda";
        // The size is not changed after this, so references to slots stay valid for the whole
        // test. New slots are empty descriptors, which clear() can release.
        stack_.resize(16);
    }
    void TearDown() override {
        // Values go before the definitions: the typed release is given the workspace, and
        // structure values refer to its definitions by number.
        clear();
        struct_defs_destroy(ws_.get());
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Releases every slot and then resets it, so that a second clear() finds empty descriptors and
    // frees nothing twice.
    void clear() {
        for (ValueDescriptor& v : stack_) {
            value_release_typed(ws_.get(), &v);
            v = ValueDescriptor{};
        }
    }
    void put_string(int slot, const std::string& text) {
        // The slot may still hold an argument or result of an earlier call; it is released first
        // because the set functions are handed the slot as a target only.
        value_release_typed(ws_.get(), &stack_[slot]);
        ASSERT_EQ(value_set_string_copy(&stack_[slot], text.c_str()), 0);
    }
    // The buffer comes from malloc and is not freed here: it belongs to the slot from then on. The
    // caller must give rows times cols values, row after row, since nothing compares the two.
    void put_matrix(int slot, int64_t rows, int64_t cols, std::vector<double> values) {
        value_release_typed(ws_.get(), &stack_[slot]);
        auto* data = static_cast<double*>(malloc(8 * values.size()));
        memcpy(data, values.data(), 8 * values.size());
        value_set_matrix(&stack_[slot], data, rows, cols);
    }
    // Calls handler with slots 1 .. n as its arguments; the result stands in slot 1.
    int call(Handler h, int n) { return h(ws_.get(), ctx_.get(), stack_.data(), nullptr, n); }
    // Meaningful only when slot 1 holds a scalar, as after a writer; for a matrix result use
    // matrix_values().
    double status() const { return stack_[1].inl.d; }
    // The status of a reader's scalar error code, or -1 for a delivered value.
    int error_code() const {
        // A matrix, string or structure is a delivered value, and its inline field must not be
        // read as a number.
        if (type_code(&stack_[1]) != SCALAR) return -1;
        // The code travels in a NaN: the upper 32 bits are 0x7FFFFFFF and the lower 32 hold the
        // number. The bits 0x7FFFFFFF00000008, for example, give 8. No finite number has that
        // upper half, so a scalar that was really read comes out as -1.
        const uint64_t bits = stack_[1].inl.u;
        return (bits >> 32) == 0x7FFFFFFF ? int(bits & 0xFFFFFFFF) : -1;
    }
    double create(const std::string& f) {
        clear();
        put_string(1, f);
        value_set_scalar(&stack_[2], 1);
        // A handler's return value is the number of results it leaves, starting at slot 1; a
        // negative value means it raised an error.
        EXPECT_EQ(call(intrinsic_odacreate, 2), 1);
        return status();
    }
    // odawrite of the value in slot 2 (set by the caller) under name.
    double write(const std::string& f, const std::string& name, Handler h = intrinsic_odawrite) {
        // Slots 1 and 3 are filled here, so a caller may prepare slot 2, and slot 4 when it makes
        // the call itself, but nothing in slots 1 and 3 survives.
        put_string(1, f);
        put_string(3, name);
        EXPECT_EQ(call(h, 3), 1);
        // Taken before clear(), which resets slot 1 along with the value that was written.
        const double st = status();
        clear();
        return st;
    }
    double write_matrix(const std::string& f, const std::string& name, int64_t r, int64_t c,
                        std::vector<double> v) {
        put_matrix(2, r, c, std::move(v));
        return write(f, name);
    }
    // odaread of name: the slot-1 result stays for the caller to look at.
    int read(Handler h, const std::string& f, const std::string& name) {
        // Ends the life of the previous result. Copy what is still needed before reading again.
        clear();
        put_string(1, f);
        put_string(2, name);
        return call(h, 2);
    }
    // Copies the numbers out, so the vector outlives the slot. Slot 1 must hold matrix data; count
    // is taken as the number of doubles.
    std::vector<double> matrix_values() const {
        const auto* d = static_cast<const double*>(stack_[1].data);
        return std::vector<double>(d, d + stack_[1].count);
    }
    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::vector<ValueDescriptor> stack_;
    std::string dir_, file_;
};

TEST_F(Archive, ANewArchiveIsExactlyTheHeaderAndItsRecord) {
    ASSERT_EQ(create(file_), 0);
    const std::string b = read_file(file_);
    // An empty archive has no data and no directory entries, so the file ends where the data would
    // begin, at offset 128.
    ASSERT_EQ(b.size(), 128u);
    // The ten words are compared in little-endian order. Word 5, at offset 20, is 0 here and
    // 0xFFFFFFFF in a big-endian archive, which the test of the big-endian twin checks.
    const uint32_t words[10] = {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0xABCDEF08, 2, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(u32(b, 4 * i), words[i]) << i;
    EXPECT_EQ(u32(b, 40), 1u);
    EXPECT_EQ(u64(b, 56), 0u);   // varCount
    EXPECT_EQ(u32(b, 64), 128u); // dataBase
    EXPECT_EQ(u64(b, 96), 0u);   // dataSize
    // An archive without variables has a code of its own, different from the one for a name that
    // is missing among others.
    EXPECT_EQ(read(intrinsic_odaread, file_, "x"), 1);
    EXPECT_EQ(error_code(), ARCHIVE_NO_VARIABLES);
}

TEST_F(Archive, OneNumberUnderTheLongestNameMakesA280ByteFile) {
    ASSERT_EQ(create(file_), 0);
    // The name field is 80 bytes and holds a terminating zero, so 79 characters are the most that
    // fit.
    const std::string name(79, 'q');
    ASSERT_EQ(write_matrix(file_, name, 1, 1, {2.5}), 0);
    const std::string b = read_file(file_);
    // 280 is the 128-byte header, 8 bytes for one double and one directory entry of 144 bytes.
    ASSERT_EQ(b.size(), 280u);
    // The directory follows the data, so the first entry begins at 128 + 8 = 136. It moves
    // whenever the data grows, which is why later tests compute its place from the data size at
    // offset 96.
    const size_t e = 136;
    EXPECT_EQ(u32(b, e), 30u);
    EXPECT_EQ(u32(b, e + 4), 10u);
    EXPECT_EQ(u32(b, e + 16), 8u);
    // From here: rows, columns, the entry's place in the directory counted from 1, the offset of
    // the data counted from the end of the header, and its length in bytes. The later test of a
    // ninth variable finds 9 in the third of these.
    EXPECT_EQ(u64(b, e + 24), 1u);
    EXPECT_EQ(u64(b, e + 32), 1u);
    EXPECT_EQ(u64(b, e + 40), 1u);
    EXPECT_EQ(u64(b, e + 48), 0u);
    EXPECT_EQ(u64(b, e + 56), 8u);
    EXPECT_EQ(b.substr(e + 64, 80), name + std::string(1, '\0'));
    // One character more is refused, and the refusal must come before anything is written: the
    // file is compared whole with its earlier bytes.
    EXPECT_EQ(write_matrix(file_, name + "r", 1, 1, {1}), ARCHIVE_NAME_TOO_LONG);
    EXPECT_EQ(read_file(file_), b);
}

TEST_F(Archive, DirectoryNamesAreOnePackedStringArray) {
    ASSERT_EQ(create(file_), 0);
    ASSERT_EQ(write_matrix(file_, "a", 1, 1, {1}), 0);
    ASSERT_EQ(write_matrix(file_, "bc", 1, 1, {2}), 0);
    clear();
    put_string(1, file_);
    ASSERT_EQ(call(intrinsic_odagetnames, 1), 1);
    ASSERT_EQ(type_code(&stack_[1]), STRARRAY);
    // For a string array count is the length of the text, not the number of strings: "a" and "bc"
    // with their zeros make 2 + 3 = 5.
    ASSERT_EQ(stack_[1].count, 5u);
    // Each string has a 16-byte record of offset and length, the length including the zero: (0, 2)
    // and (2, 3). The text follows at byte 32, and the 37 bytes are padded to 40.
    const char want[40] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0,   0, 0,   0,   2, 0, 0, 0,
                           0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 'c', 0, 0, 0, 0};
    EXPECT_EQ(memcmp(stack_[1].data, want, 40), 0);
}

// A sparse matrix read from a damaged file is refused or whole: a table
// of the matrix's rows and columns, every row's entries inside its
// arrays and every column inside the matrix, as the operators take it.
void expect_sound_sparse(const ValueDescriptor& v) {
    // Other types and empty handles pass, so callers may hand in whatever a reader left. The
    // assertions are fatal only to this helper; the calling test goes on after a failure.
    if ((v.type & tw::TYPE_MASK) != SPARSEMAT || !v.data) return;
    const auto* A = static_cast<const sparseMatrix*>(v.data);
    const sparseRowTable* t = A->table;
    // A matrix without a table has no rows to check and is accepted.
    if (!t) return;
    ASSERT_EQ(t->rows, A->rows);
    ASSERT_EQ(t->cols, A->cols);
    // The row records differ in layout between real and complex, so the flag decides which
    // accessor may be used on the table.
    const bool complex = A->flags & spflag::COMPLEX;
    for (uint64_t i = 0; i < t->rows; ++i) {
        const uint64_t count = complex ? complex_row(t, i)->count : real_row(t, i)->count;
        const uint64_t cap = complex ? complex_row(t, i)->capacity : real_row(t, i)->capacity;
        const uint64_t* c = complex ? complex_row(t, i)->columns : real_row(t, i)->columns;
        // Must come before the loop: it returns when count exceeds the capacity, so the loop does
        // not run past the end of the column array.
        ASSERT_LE(count, cap);
        for (uint64_t k = 0; k < count; ++k) ASSERT_LT(c[k], A->cols);
    }
}

// A 3 x 3 matrix whose row lists have capacities 1, 0 and 1.
sparseMatrix* three_rows(bool complex) {
    // Entries are i + 1 on the diagonal of rows 0 and 2, with imaginary part -1 when complex. The
    // caller owns the matrix.
    sparseMatrix* A =
        complex ? sparse_alloc_complex(3, 3, spflag::COMPLEX) : sparse_alloc_real(3, 3, 0);
    // The matrix is filled by hand and not through the begin, insert and end calls, so its state,
    // diagonal length and entry count must be set here as well.
    A->state = SPARSE_STATE_VALID;
    A->diag_length = 3;
    sparseRowTable* t = A->table;
    for (uint64_t i = 0; i < 3; ++i) {
        // The empty middle row makes writers and readers handle a row that has no arrays at all.
        const uint64_t cap = i == 1 ? 0 : 1;
        if (complex) {
            sparseRowComplex* r = complex_row(t, i);
            sparse_row_resize_complex(r, 3, cap);
            if (cap) r->re[0] = double(i + 1), r->im[0] = -1.0, r->columns[0] = i, r->count = 1;
        } else {
            sparseRowReal* r = real_row(t, i);
            sparse_row_resize_real(r, 3, cap);
            if (cap) r->values[0] = double(i + 1), r->columns[0] = i, r->count = 1;
        }
    }
    // The entry count of the table is the sum over the rows: 1 + 0 + 1.
    t->count = 2;
    return A;
}

TEST_F(Archive, SparseRecordsHaveTheLengthsOfTheirPieces) {
    ASSERT_EQ(create(file_), 0);
    for (bool complex : {false, true}) {
        // Ownership passes to slot 2 below, and write() releases it when it clears the stack, so
        // each round needs a matrix of its own.
        sparseMatrix* A = three_rows(complex);
        stack_[2].type = SPARSEMAT | (complex ? tw::COMPLEX : 0);
        stack_[2].data = A;
        stack_[2].count = 13;
        stack_[2].rows = stack_[2].cols = 3;
        // The real size is 100 for the record, 32 for the table, 3 * 40 for the rows and 2 * 16
        // for the entries, 284 together. The size function must agree with the bytes written,
        // which are checked from the file further down.
        EXPECT_EQ(archive_sparse_bytes(&stack_[2]), complex ? 324u : 284u);
        ASSERT_EQ(write(file_, complex ? "c" : "r"), 0);
    }
    const std::string b = read_file(file_);
    // The data size in the header is the sum of both records, with no padding between them: 608.
    EXPECT_EQ(u64(b, 96), 284u + 324u);
    // The directory starts at 128 + 608, and offset 56 of an entry is the length of its data. The
    // real matrix was written first, so its entry comes first.
    EXPECT_EQ(u64(b, 128 + 608 + 56), 284u);
    EXPECT_EQ(u64(b, 128 + 608 + 144 + 56), 324u);
    EXPECT_EQ(u32(b, 128), 2u); // presence: a table with row lists
    // Read back, the handle keeps its state and capacities.
    ASSERT_EQ(read(intrinsic_odareadsparse, file_, "C"), 1);
    // The variable was stored as "c" and asked for as "C": names match without regard to case. The
    // exact type also shows that the result carries no borrowed flag.
    ASSERT_EQ(stack_[1].type, uint32_t(SPARSEMAT | tw::COMPLEX));
    const auto* A = static_cast<const sparseMatrix*>(stack_[1].data);
    EXPECT_EQ(A->state, uint32_t(SPARSE_STATE_VALID));
    EXPECT_EQ(complex_row(A->table, 0)->capacity, 1u);
    EXPECT_EQ(complex_row(A->table, 1)->capacity, 0u);
    EXPECT_EQ(complex_row(A->table, 2)->re[0], 3.0);
    EXPECT_EQ(complex_row(A->table, 2)->im[0], -1.0);
}

// Records that a file made by hand may hold and no matrix has: a table
// without the matrix's rows, a table of other columns, an entry in a column
// past the matrix's own (inside its row's length). Each is refused, as a
// matrix whose table the operators would read past.
TEST_F(Archive, SparseRecordsThatNoMatrixHasAreRefused) {
    ASSERT_EQ(create(file_), 0);
    // 3 x 3 with a table of no rows.
    sparseMatrix* rowless = sparse_alloc_real(3, 3, 0);
    rowless->state = SPARSE_STATE_VALID;
    // The table made by the allocation is freed before it is replaced, as the matrix holds only
    // one pointer to it.
    sparse_row_table_free_real(rowless->table);
    rowless->table = sparse_row_table_create_real(0, 3);
    // 3 x 3 with a table of 3 x 5.
    sparseMatrix* wide = sparse_alloc_real(3, 3, 0);
    wide->state = SPARSE_STATE_VALID;
    // Only the number in the table changes; the three rows themselves stay as they were allocated.
    wide->table->cols = 5;
    // 3 x 2 whose first row has length 3 and an entry in column 2.
    sparseMatrix* past = sparse_alloc_real(3, 2, 0);
    past->state = SPARSE_STATE_VALID;
    sparseRowReal* r = real_row(past->table, 0);
    // The row's own length is 3 although the matrix has 2 columns. Column 2 therefore passes a
    // check against the row and fails only one against the matrix.
    ASSERT_EQ(sparse_row_resize_real(r, 3, 1), SPARSE_OK);
    r->values[0] = 1.5, r->columns[0] = 2, r->count = 1;
    past->table->count = 1;
    const std::pair<const char*, sparseMatrix*> bad[] = {{"a", rowless}, {"b", wide}, {"c", past}};
    for (const auto& [name, A] : bad) {
        stack_[2].type = SPARSEMAT;
        stack_[2].data = A;
        stack_[2].count = 13;
        stack_[2].rows = A->rows;
        stack_[2].cols = A->cols;
        // The writer stores all three with status 0, so it is the reader alone that has to
        // recognise them.
        ASSERT_EQ(write(file_, name), 0) << name;
    }
    for (const char* name : {"a", "b", "c"}) {
        clear();
        // A refusal is a 1 x 1 matrix holding the reader's error code.
        ASSERT_EQ(read(intrinsic_odareadsparse, file_, name), 1) << name;
        expect_sound_sparse(stack_[1]);
        const auto* R = static_cast<const sparseMatrix*>(stack_[1].data);
        // The 1 x 1 shape is what tells a refusal from the matrices written above, whose shapes
        // are 3 x 3 and 3 x 2.
        ASSERT_EQ(R->rows * R->cols, 1u) << name;
        ASSERT_EQ(real_row(R->table, 0)->count, 1u) << name;
        // The same NaN pattern that error_code() takes apart, but here it is the single entry of a
        // sparse matrix, so the helper, which accepts only a scalar, cannot be used.
        const uint64_t bits = std::bit_cast<uint64_t>(real_row(R->table, 0)->values[0]);
        EXPECT_EQ(bits >> 32, 0x7FFFFFFFu) << name;
    }
    // The sound matrix beside them still reads.
    stack_[2].type = SPARSEMAT;
    stack_[2].data = three_rows(false);
    stack_[2].count = 13;
    stack_[2].rows = stack_[2].cols = 3;
    ASSERT_EQ(write(file_, "ok"), 0);
    clear();
    ASSERT_EQ(read(intrinsic_odareadsparse, file_, "ok"), 1);
    expect_sound_sparse(stack_[1]);
}

TEST_F(Archive, StreamRecordsAreTheArchiveRecordByteForByte) {
    ASSERT_EQ(create(file_), 0);
    sparseMatrix* A = three_rows(false);
    const std::string stream_path = dir_ + "/s.bin";
    FILE* f = fopen(stream_path.c_str(), "wb");
    uint64_t written = 0;
    // Writing to a stream leaves the matrix with the caller; the same A goes into slot 2
    // afterwards and is written a second time, which also shows that the first writing did not
    // change it.
    ASSERT_EQ(sparse_record_fwrite(f, A, &written, 0), 0);
    fclose(f);
    EXPECT_EQ(written, 284u);
    stack_[2].type = SPARSEMAT;
    stack_[2].data = A;
    stack_[2].count = 13;
    stack_[2].rows = stack_[2].cols = 3;
    ASSERT_EQ(write(file_, "r"), 0);
    const std::string record = read_file(stream_path);
    // The first variable lies directly behind the 128-byte header, so its record is the 284 bytes
    // from there.
    EXPECT_EQ(read_file(file_).substr(128, 284), record);
    // Cut inside the row records: 4, and nothing left allocated.
    write_file(stream_path, record.substr(0, 150));
    // The record and the table take 100 + 32 = 132 bytes, so a cut at 150 falls 18 bytes into the
    // first row record, when the table has been read but no row is complete.
    f = fopen(stream_path.c_str(), "rb");
    sparseMatrix* B = nullptr;
    EXPECT_EQ(sparse_record_fread(f, &B, 0), ARCHIVE_SHORT_READ);
    // On failure the output stays null, so the caller has nothing to destroy.
    EXPECT_EQ(B, nullptr);
    fclose(f);
}

// A matrix times a scalar made from its operand's packed rows keeps them
// as its only entries until its rows are read: its record is the one of the
// same product with its rows made at once, byte for byte (every row's
// capacity its count), and it reads back as that product.
TEST_F(Archive, AScalarProductKeptPackedWritesTheRecordOfItsRows) {
    // Builds a 3 x 4 matrix with entries (0,1) = 1.5, (0,3) = -2, (2,0) = 4 and (2,2) = 0.25. Row
    // 1 is empty.
    auto operand = [] {
        sparseMatrix* A = sparse_begin_real(3, 4);
        const double v[] = {1.5, -2.0, 4.0, 0.25};
        const uint64_t r[] = {0, 0, 2, 2}, c[] = {1, 3, 0, 2};
        EXPECT_EQ(sparse_insert_entries_index_real(A, 4, v, r, c, SPARSE_ZERO_BASED), 0);
        EXPECT_EQ(sparse_end_real(A), 0);
        sparse_packed_real(A);
        // The product can only stay packed if its operand has packed rows, so the operand is not
        // handed out without them. Only this second request is checked.
        EXPECT_NE(sparse_packed_real(A), nullptr);
        return A;
    };
    const double d = 2.5;
    sparseMatrix* A = operand();
    sparseMatrix* Y = nullptr;
    // This call makes the result itself and may leave its rows unbuilt, while sparse_ew_sd below
    // fills a matrix that was begun by the caller.
    ASSERT_EQ(sparse_ew_scalar_new(A, &d, 1, 1, sp_op_mul, 0, &Y), 0);
    ASSERT_NE(Y, nullptr);
    ASSERT_EQ(sparse_end_real(Y), 0);
    // A second operand keeps the two products independent: nothing done to B can touch the rows Y
    // was made from.
    sparseMatrix* B = operand();
    sparseMatrix* X = sparse_begin_real(3, 4);
    ASSERT_EQ(sparse_ew_sd(B, &d, 1, 1, X, sp_op_mul), 0);
    ASSERT_EQ(sparse_end_real(X), 0);
    // Checked just before writing. If the rows of Y had been built by now, both files would come
    // from ordinary rows and their equality would show nothing about packed ones.
    ASSERT_TRUE(sparse_table_pending(Y->table));
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        const std::string path = dir_ + (k ? "/x.bin" : "/y.bin");
        FILE* f = fopen(path.c_str(), "wb");
        uint64_t written = 0;
        ASSERT_EQ(sparse_record_fwrite(f, k ? X : Y, &written, 0), 0);
        fclose(f);
        // The record, its table and three rows of 40 bytes, four entries of 16.
        EXPECT_EQ(written, 100u + 32u + 3 * 40u + 4 * 16u);
        bytes[k] = read_file(path);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    // The size function is held to the same rule as the writer: the form in which the entries are
    // kept must not change the result.
    EXPECT_EQ(archive_sparse_record_bytes(Y, 0), archive_sparse_record_bytes(X, 0));
    FILE* f = fopen((dir_ + "/y.bin").c_str(), "rb");
    sparseMatrix* R = nullptr;
    ASSERT_EQ(sparse_record_fread(f, &R, 0), 0);
    fclose(f);
    ASSERT_NE(R, nullptr);
    // The -1 fill makes zeros that were not written visible; the expected result has none left.
    std::vector<double> dense(12, -1.0);
    ASSERT_EQ(sparse_dense_submat_real(R, SPARSE_ZERO_BASED, nullptr, 0, nullptr, 0, dense.data()),
              0);
    // Row after row, the four products: 1.5 * 2.5 = 3.75 at index 1, -2 * 2.5 = -5 at 3, 4 * 2.5 =
    // 10 at 8 and 0.25 * 2.5 = 0.625 at 10.
    EXPECT_EQ(dense, (std::vector<double>{0, 3.75, 0, -5, 0, 0, 0, 0, 10, 0, 0.625, 0}));
    // None of these matrices was put on the value stack, so clear() does not reach them.
    for (sparseMatrix* M : {A, B, X, Y, R}) sparse_destroy(M);
}

TEST_F(Archive, BigEndianArchivesReadAsTheirTwinsAndStayBigEndian) {
    const std::string big = dir_ + "/big.oda", little = dir_ + "/little.oda";
    ASSERT_EQ(std::system(("python3 '" + kScript + "' '" + big + "' --big").c_str()), 0);
    ASSERT_EQ(std::system(("python3 '" + kScript + "' '" + little + "'").c_str()), 0);
    for (const std::string& f : {big, little}) {
        ASSERT_EQ(read(intrinsic_odaread, f, "z"), 1);
        EXPECT_EQ(matrix_values(), (std::vector<double>{1, 3, 4, 5, 2, 0, 0, -1}));
        EXPECT_EQ(stack_[1].type, uint32_t(MAT | tw::COMPLEX));
        // A borrowed value written into a big-endian archive stays as it was.
        double kept[2] = {1.5, -2.25};
        // The data is an array on the C++ stack. The borrowed flag keeps the release in write()
        // from freeing it.
        stack_[2].type = MAT | tw::BORROWED;
        stack_[2].data = kept;
        stack_[2].count = 2;
        stack_[2].rows = 1;
        stack_[2].cols = 2;
        ASSERT_EQ(write(f, "w"), 0);
        // A big-endian archive needs the bytes swapped. Had the writer swapped them in the
        // caller's buffer instead of a copy, 1.5 would be gone here.
        EXPECT_EQ(kept[0], 1.5);
        ASSERT_EQ(read(intrinsic_odaread, f, "w"), 1);
        EXPECT_EQ(matrix_values(), (std::vector<double>{1.5, -2.25}));
        clear();
        put_string(2, "replaced and longer than before");
        // The update replaces an entry that exists, so the directory does not grow; only "w" adds
        // a variable.
        ASSERT_EQ(write(f, "s", intrinsic_odaupdate), 0);
        ASSERT_EQ(read(intrinsic_odaread, f, "s"), 1);
        EXPECT_STREQ(static_cast<const char*>(stack_[1].data), "replaced and longer than before");
    }
    const std::string b = read_file(big);
    // All bits are set, so this word reads the same in either byte order and can be tested before
    // the order is known.
    EXPECT_EQ(u32(b, 20), 0xFFFFFFFFu);
    const uint64_t count = u64(b, 56, true), data_size = u64(b, 96, true);
    // Eight variables from the script and "w" as the ninth. The count itself must have been
    // written big-endian by the update of the header.
    ASSERT_EQ(count, 9u);
    EXPECT_EQ(b.size(), 128 + data_size + 9 * 144);
    // New entries go to the end of the directory, so "w" is entry 8 counted from 0, behind the
    // whole data area.
    const size_t entry = 128 + data_size + 8 * 144;
    EXPECT_EQ(u32(b, entry, true), 30u);
    EXPECT_EQ(u64(b, entry + 24, true), 1u);
    EXPECT_EQ(u64(b, entry + 32, true), 2u);
    EXPECT_EQ(u64(b, entry + 40, true), 9u);
    const uint64_t at = 128 + u64(b, entry + 48, true);
    double d;
    // The eight bytes are swapped as an integer and only then taken as a double; loading the
    // unswapped bytes as a double would give another number.
    const uint64_t w = u64(b, at, true);
    memcpy(&d, &w, 8);
    EXPECT_EQ(d, 1.5);
    // The big-endian archive and its little-endian twin hold the same bytes
    // of text.
    EXPECT_NE(b.find("replaced and longer than before"), std::string::npos);
}

TEST_F(Archive, VersionOneIsReadAndRefusedByWriters) {
    const std::string old = dir_ + "/v1.oda";
    ASSERT_EQ(std::system(("python3 '" + kScript + "' '" + old + "' --version 1").c_str()), 0);
    // Kept so that the end of the test can show that the refused writers changed not a single
    // byte.
    const std::string before = read_file(old);
    ASSERT_EQ(read(intrinsic_odaread, old, "m"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(write_matrix(old, "n", 1, 1, {1}), ARCHIVE_OLD_VERSION);
    put_matrix(2, 1, 1, {1});
    // Updating a variable that exists is refused just like adding a new one: the version decides,
    // not the name.
    EXPECT_EQ(write(old, "m", intrinsic_odaupdate), ARCHIVE_OLD_VERSION);
    clear();
    put_string(1, old);
    ASSERT_EQ(call(intrinsic_odapack, 1), 1);
    EXPECT_EQ(status(), ARCHIVE_OLD_VERSION);
    EXPECT_EQ(read_file(old), before);
}

TEST_F(Archive, PackingGivesBackTheSpaceOfAMovedVariable) {
    ASSERT_EQ(create(file_), 0);
    ASSERT_EQ(write_matrix(file_, "a", 1, 2, {1, 2}), 0);
    ASSERT_EQ(write_matrix(file_, "b", 1, 3, {3, 4, 5}), 0);
    ASSERT_EQ(write_matrix(file_, "c", 1, 1, {6}), 0);
    // There is no gap between the three variables yet, so packing must give back identical bytes.
    const std::string untouched = read_file(file_);
    clear();
    put_string(1, file_);
    ASSERT_EQ(call(intrinsic_odapack, 1), 1);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(read_file(file_), untouched);
    // a grows and moves behind c; its old 16 bytes become a gap.
    put_matrix(2, 1, 4, {7, 8, 9, 10});
    ASSERT_EQ(write(file_, "A", intrinsic_odaupdate), 0);
    // The gap of 16, then b with 24, c with 8 and a with 32 bytes. Moving a variable leaves its
    // entry in place, so there are still three.
    EXPECT_EQ(read_file(file_).size(), 128u + 16 + 24 + 8 + 32 + 3 * 144);
    clear();
    put_string(1, file_);
    ASSERT_EQ(call(intrinsic_odapack, 1), 1);
    EXPECT_EQ(status(), 0);
    const std::string b = read_file(file_);
    EXPECT_EQ(b.size(), 128u + 24 + 8 + 32 + 3 * 144);
    // Packed, the data is 24 + 8 + 32 = 64 bytes, with b at 0, c at 24 and a at 32. The directory
    // keeps the order a, b, c, so the order of entries and the order of data now differ, and each
    // value is read back to check its offset.
    EXPECT_EQ(u64(b, 96), 64u);
    ASSERT_EQ(read(intrinsic_odaread, file_, "a"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{7, 8, 9, 10}));
    ASSERT_EQ(read(intrinsic_odaread, file_, "b"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{3, 4, 5}));
    ASSERT_EQ(read(intrinsic_odaread, file_, "c"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{6}));
    // Shrinking b with odaupdateandpack moves c and a down and cuts the file.
    put_matrix(2, 1, 1, {11});
    // b shrinks from 24 to 8 bytes, which puts c at 8 and a at 16. A move down can overlap its own
    // source, as a's 32 bytes do here when they shift by 16.
    ASSERT_EQ(write(file_, "b", intrinsic_odaupdateandpack), 0);
    EXPECT_EQ(read_file(file_).size(), 128u + 8 + 8 + 32 + 3 * 144);
    ASSERT_EQ(read(intrinsic_odaread, file_, "a"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{7, 8, 9, 10}));
    // Growing c in the middle makes it the last variable, nothing lost.
    put_matrix(2, 1, 5, {1, 2, 3, 4, 5});
    // c needs 40 bytes and has a behind it, so it is moved to the end and the 8 bytes it left are
    // closed up in the same call.
    ASSERT_EQ(write(file_, "c", intrinsic_odaupdateandpack), 0);
    ASSERT_EQ(read(intrinsic_odaread, file_, "c"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{1, 2, 3, 4, 5}));
    ASSERT_EQ(read(intrinsic_odaread, file_, "a"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{7, 8, 9, 10}));
    ASSERT_EQ(read(intrinsic_odaread, file_, "b"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{11}));
    const std::string after = read_file(file_);
    // c is still the third entry of the directory, and its data begins behind b with 8 bytes and a
    // with 32.
    EXPECT_EQ(u64(after, 128 + u64(after, 96) + 2 * 144 + 48), 8u + 32);
}

TEST_F(Archive, UpdatesRewriteInPlaceGrowAtTheEndOrMoveBehindTheData) {
    ASSERT_EQ(create(file_), 0);
    ASSERT_EQ(write_matrix(file_, "a", 1, 2, {1, 2}), 0);
    ASSERT_EQ(write_matrix(file_, "b", 1, 2, {3, 4}), 0);
    // Reads the file anew on each call, because the directory moves with the data size and an
    // offset kept from an earlier step would point into the data.
    auto field = [&](int k, size_t at) {
        const std::string b = read_file(file_);
        return u64(b, 128 + u64(b, 96) + 144 * k + at);
    };
    const size_t size = read_file(file_).size();
    put_matrix(2, 2, 1, {5, 6}); // the same size: in place, nothing moves
    ASSERT_EQ(write(file_, "A", intrinsic_odaupdate), 0);
    EXPECT_EQ(read_file(file_).size(), size);
    put_matrix(2, 1, 1, {7}); // smaller: in place, the file keeps its length
    ASSERT_EQ(write(file_, "a", intrinsic_odaupdate), 0);
    EXPECT_EQ(read_file(file_).size(), size);
    // The entry takes the new length of 8 although 16 bytes lie there; the other 8 are a gap until
    // the archive is packed.
    EXPECT_EQ(field(0, 56), 8u);
    put_matrix(2, 1, 3, {8, 9, 10}); // larger and last: grows where it lies
    ASSERT_EQ(write(file_, "b", intrinsic_odaupdate), 0);
    // The offset of b is unchanged, so only the 8 additional bytes lengthen the file.
    EXPECT_EQ(field(1, 48), 16u);
    EXPECT_EQ(read_file(file_).size(), 128u + 16 + 24 + 2 * 144);
    put_matrix(2, 1, 3, {11, 12, 13}); // larger, not last: behind the data
    ASSERT_EQ(write(file_, "a", intrinsic_odaupdate), 0);
    // The data ended at 16 + 24 = 40, and that is where a goes. Its old 16 bytes at the front stay
    // in the file.
    EXPECT_EQ(field(0, 48), 40u);
    EXPECT_EQ(read_file(file_).size(), 128u + 40 + 24 + 2 * 144);
    put_string(2, "now a string");
    // The text takes 13 bytes with its zero and b had 24, so it fits where b lies. Reading a
    // afterwards shows that its neighbour was not touched.
    ASSERT_EQ(write(file_, "b", intrinsic_odaupdate), 0);
    ASSERT_EQ(read(intrinsic_odaread, file_, "b"), 1);
    EXPECT_STREQ(static_cast<const char*>(stack_[1].data), "now a string");
    ASSERT_EQ(read(intrinsic_odaread, file_, "a"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{11, 12, 13}));
    ASSERT_EQ(value_set_empty(&stack_[2]), 0);
    ASSERT_EQ(write(file_, "a", intrinsic_odaupdate), 0);
    // The field is read as 64 bits, and the lower half is the type word. An empty value keeps the
    // matrix type 30 and has a length of 0.
    EXPECT_EQ(field(0, 0) & 0xFFFFFFFF, 30u);
    EXPECT_EQ(field(0, 56), 0u);
}

TEST_F(Archive, AppendingGrowsTheLastVariableInPlaceAndMovesAnyOther) {
    ASSERT_EQ(create(file_), 0);
    ASSERT_EQ(write_matrix(file_, "m", 2, 3, {1, 2, 3, 4, 5, 6}), 0);
    const size_t before = read_file(file_).size();
    put_matrix(2, 1, 3, {7, 8, 9});
    ASSERT_EQ(write(file_, "m", intrinsic_odaappend), 0);
    // m is the last variable, so one row of three doubles adds only 24 bytes.
    EXPECT_EQ(read_file(file_).size(), before + 24);
    ASSERT_EQ(write_matrix(file_, "n", 1, 1, {0}), 0);
    const size_t middle = read_file(file_).size();
    put_matrix(2, 1, 3, {10, 11, 12});
    ASSERT_EQ(write(file_, "m", intrinsic_odaappend), 0);
    const std::string b = read_file(file_);
    // With n behind it, m is copied whole to the end: 4 rows of 3 make 96 bytes. Its old 72 bytes
    // remain as a gap, giving a data size of 72 + 8 + 96 = 176.
    EXPECT_EQ(b.size(), middle + 96);
    EXPECT_EQ(u64(b, 96), 176u);
    EXPECT_EQ(u64(b, 128 + 176 + 48), 80u); // dataOffset: the old dataSize
    EXPECT_EQ(u64(b, 128 + 176 + 56), 96u);
    ASSERT_EQ(read(intrinsic_odaread, file_, "m"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(Archive, AppendingToABigEndianArchiveKeepsItsOrder) {
    const std::string big = dir_ + "/big.oda";
    ASSERT_EQ(std::system(("python3 '" + kScript + "' '" + big + "' --big").c_str()), 0);
    // A name no stored name can match: 9 from the writers of a big-endian
    // archive, 8 from its readers.
    const std::string long_name(80, 'n');
    for (Handler h : {intrinsic_odaappend, intrinsic_odaupdate}) {
        put_matrix(2, 1, 1, {1});
        EXPECT_EQ(write(big, long_name, h), ARCHIVE_NAME_TOO_LONG);
    }
    // A reader has nothing to store, so a name that is too long is simply a name that is not
    // there.
    ASSERT_EQ(read(intrinsic_odaread, big, long_name), 1);
    EXPECT_EQ(error_code(), ARCHIVE_NO_VARIABLE);
    // The stored rows are big-endian and the new one comes in host order. Rows of mixed order
    // would show up as wrong numbers in the comparison below.
    put_matrix(2, 1, 3, {7, 8, 9});
    ASSERT_EQ(write(big, "m", intrinsic_odaappend), 0);
    ASSERT_EQ(read(intrinsic_odaread, big, "m"), 1);
    EXPECT_EQ(matrix_values(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const char* texts[] = {"xyz"};
    ASSERT_EQ(value_set_string_array(&stack_[2], 1, 1, texts), 0);
    ASSERT_EQ(write(big, "sa", intrinsic_odaappend), 0);
    // Built a second time because write() released the first array when it cleared the stack.
    ASSERT_EQ(value_set_string_array(&stack_[2], 1, 1, texts), 0);
    ASSERT_EQ(write(big, "sa4", intrinsic_odaappend), 0);
    for (const char* n : {"sa", "sa4"}) {
        ASSERT_EQ(read(intrinsic_odaread, big, n), 1);
        // Two stored rows and the appended one. The check of row 1 shows that the old text still
        // belongs to its record after the text was extended.
        ASSERT_EQ(stack_[1].rows, 3);
        EXPECT_STREQ(value_string_ptr_at(&stack_[1], 2), "xyz");
        EXPECT_STREQ(value_string_ptr_at(&stack_[1], 1), "bc");
    }
    // The orders come first, 1 x 3 x 4, then the elements: positions 3 to 14 hold 100 to 111. The
    // rest of the buffer is not used.
    double orders_and_values[27] = {1, 3, 4};
    for (int i = 0; i < 12; ++i) orders_and_values[3 + i] = 100 + i;
    ASSERT_EQ(array_value_alloc(&stack_[2], 3, orders_and_values, 0), 0);
    memcpy(array_elements(&stack_[2]), orders_and_values + 3, 12 * 8);
    ASSERT_EQ(write(big, "arr", intrinsic_odaappend), 0);
    ASSERT_EQ(read(intrinsic_odaread, big, "arr"), 1);
    const auto* d = static_cast<const double*>(stack_[1].data);
    // The appended slab extends the first order from 2 to 3. The 24 stored elements stay in front,
    // ending at d[3 + 23], and the 12 new ones follow from d[3 + 24].
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[3 + 23], 24);
    EXPECT_EQ(d[3 + 24], 100);
    EXPECT_EQ(d[3 + 35], 111);
    stack_[2].type = SPARSEMAT;
    stack_[2].data = three_rows(false);
    stack_[2].count = 13;
    stack_[2].rows = stack_[2].cols = 3;
    ASSERT_EQ(write(big, "sp", intrinsic_odaappend), 0);
    ASSERT_EQ(read(intrinsic_odareadsparse, big, "sp"), 1);
    const auto* A = static_cast<const sparseMatrix*>(stack_[1].data);
    // Three rows stacked on three, and two entries added to two. Row 5 is the last row of the
    // appended matrix; row 2 is still that of the stored one.
    EXPECT_EQ(A->rows, 6u);
    EXPECT_EQ(A->table->count, 4u);
    EXPECT_EQ(real_row(A->table, 5)->values[0], 3.0);
    EXPECT_EQ(real_row(A->table, 2)->values[0], 4.0);
}

TEST_F(Archive, PartialWritesShrinkOrRebuildAStringArray) {
    ASSERT_EQ(create(file_), 0);
    const char* texts[] = {"a", "bb", "ccc"};
    ASSERT_EQ(value_set_string_array(&stack_[2], 1, 3, texts), 0);
    ASSERT_EQ(write(file_, "sa"), 0);
    ASSERT_EQ(write_matrix(file_, "after", 1, 1, {1}), 0);
    // Looks up a 64-bit field of entry k through the current data size, since the rebuild below
    // moves the directory.
    auto entry = [&](int k, size_t field) {
        const std::string b = read_file(file_);
        return u64(b, 128 + u64(b, 96) + 144 * k + field);
    };
    // Three records of 16 bytes make 48, the text "a", "bb", "ccc" with its zeros makes 9, and 57
    // is rounded up to 64.
    EXPECT_EQ(entry(0, 56), 64u);
    // Replaces one string by its index, counted from 1: index 2 is the string that reads back at
    // position 1. The status is copied before the stack is cleared.
    auto put = [&](const char* text, double index) {
        put_string(2, text);
        put_string(1, file_);
        put_string(3, "sa");
        value_set_scalar(&stack_[4], index);
        EXPECT_EQ(call(intrinsic_odawritesome, 4), 1);
        const double st = status();
        clear();
        return st;
    };
    ASSERT_EQ(put("dd", 2), 0);
    EXPECT_EQ(entry(0, 56), 64u);
    ASSERT_EQ(put("d", 2), 0);
    // The text shrinks to 2 + 2 + 4 = 8 bytes, so 48 + 8 = 56 are needed. The offset stays 0,
    // because a shorter array is rewritten where it lies.
    EXPECT_EQ(entry(0, 56), 56u);
    EXPECT_EQ(entry(0, 48), 0u);
    ASSERT_EQ(put("dddd", 2), 0);
    EXPECT_EQ(entry(0, 48), 72u); // rebuilt behind "after"
    // The text is 2 + 5 + 4 = 11 bytes, rounded up to 16. The new place, 72, is the old data size:
    // 64 bytes of the first array and 8 of "after".
    EXPECT_EQ(entry(0, 56), 48u + 16);
    const std::string b = read_file(file_);
    EXPECT_EQ(b.size(), 128 + u64(b, 96) + 2 * 144);
    ASSERT_EQ(read(intrinsic_odaread, file_, "sa"), 1);
    EXPECT_STREQ(value_string_ptr_at(&stack_[1], 0), "a");
    EXPECT_STREQ(value_string_ptr_at(&stack_[1], 1), "dddd");
    EXPECT_STREQ(value_string_ptr_at(&stack_[1], 2), "ccc");
}

// Every reader and query over one archive; each must deliver a value or a
// status, or raise an engine error, and never read outside its buffers.
class Damaged : public Archive {
  protected:
    void run_readers(const std::string& f) {
        // The names of the eight variables made by the script, then the two that sample() adds. In
        // a damaged archive any of them may be missing or have become another type.
        const char* names[] = {"m", "z", "s", "sa", "sa4", "arr", "sp", "e", "o", "r"};
        for (const char* n : names) {
            for (Handler h :
                 {intrinsic_odaread, intrinsic_odareadsparse, intrinsic_odagetorders,
                  intrinsic_odagettype, intrinsic_odaiscplx, intrinsic_odagetstructtype}) {
                // Needed before each call, since the last one left its result in slot 1 and may
                // have left its arguments too.
                clear();
                put_string(1, f);
                put_string(2, n);
                const int r = call(h, 2);
                EXPECT_TRUE(r == 1 || r < 0);
                // A sparse result has to be more than delivered: its rows are walked, so that a
                // damaged count or column that got through is noticed here.
                if (r == 1 && h == intrinsic_odareadsparse) expect_sound_sparse(stack_[1]);
            }
            clear();
            put_string(1, f);
            put_string(2, n);
            put_string(3, "outer");
            const int r = call(intrinsic_odareadstruct, 3);
            // The structure reader leaves two results, the value in slot 1 and a status in slot 2.
            EXPECT_TRUE(r == 2 || r < 0);
        }
        for (Handler h : {intrinsic_odagetnames, intrinsic_odagettypes}) {
            clear();
            put_string(1, f);
            const int r = call(h, 1);
            EXPECT_TRUE(r == 1 || r < 0);
        }
        // The sample has ten variables, so all three numbers lie inside it; in an archive cut
        // short they may lie beyond what is left.
        for (double k : {1.0, 5.0, 9.0}) {
            for (Handler h : {intrinsic_odareadbyindex, intrinsic_odagetname}) {
                clear();
                put_string(1, f);
                value_set_scalar(&stack_[2], k);
                const int r = call(h, 2);
                EXPECT_TRUE(r == 1 || r < 0);
            }
        }
        clear();
    }
    // The writers over a damaged archive: a status or an error, nothing else.
    void run_writers(const std::string& f) {
        for (const char* n : {"m", "sa", "arr", "s", "sp", "o"}) {
            // The file is not restored between calls, so each writer works on whatever the one
            // before it left behind.
            for (Handler h : {intrinsic_odawritesome, intrinsic_odaappend, intrinsic_odaupdate}) {
                clear();
                put_string(1, f);
                put_matrix(2, 1, 1, {1});
                // The names "s" and "sa" get a text, the others a number. For the sparse matrix
                // and the structure the number is of the wrong type, which the writers must also
                // end with a status or an error.
                if (n[0] == 's' && n[1] != 'p') put_string(2, "xyzzy");
                put_string(3, n);
                value_set_scalar(&stack_[4], 2);
                // Only the partial write takes the index in slot 4; the other two have three
                // arguments.
                const int r = call(h, h == intrinsic_odawritesome ? 4 : 3);
                EXPECT_TRUE(r == 1 || r < 0);
            }
        }
        clear();
        put_string(1, f);
        const int r = call(intrinsic_odapack, 1);
        EXPECT_TRUE(r == 1 || r < 0);
        clear();
    }
    // The twin archive of the independent writer with a structure (sparse,
    // string-array and nested members) and a complex sparse matrix added.
    std::string sample(bool big = false) {
        const std::string f = dir_ + "/sample.oda";
        EXPECT_EQ(
            std::system(("python3 '" + kScript + "' '" + f + "'" + (big ? " --big" : "")).c_str()),
            0);
        // The definitions go into the workspace of the fixture, so a test that calls this twice
        // has to empty the table in between.
        StructDefList* table = struct_defs_working(ws_.get());
        StructMemberDef inner[2] = {{STRARRAY, 0, "tags"}, {SPARSEMAT, 0, "sm"}};
        EXPECT_EQ(struct_def_define_quiet(table, "inner", 2, inner), 0);
        // The second field of a nested member is the number of its definition: 0 is "inner", which
        // holds only because it was defined first in an empty table.
        StructMemberDef outer[3] = {{GSTRUCT, 0, "in"}, {MAT, 0, "m"}, {SCALAR, 0, "k"}};
        EXPECT_EQ(struct_def_define_quiet(table, "outer", 3, outer), 0);
        const int def = struct_def_find(table, "outer");
        EXPECT_EQ(initialize_strucdesc(ws_.get(), &stack_[2], &table->defs[def],
                                       table->defs[def].members),
                  0);
        // The initialised structure is marked as not owned. Without that flag removed, releasing
        // slot 2 would not free it.
        stack_[2].type &= ~tw::NOT_OWNED;
        auto* slots = static_cast<StructMemberSlot*>(stack_[2].data);
        ValueDescriptor& in = slots[0].value;
        auto* inner_slots = static_cast<StructMemberSlot*>(in.data);
        ValueDescriptor& sm = inner_slots[1].value;
        // The default matrix of the member is freed before its pointer is overwritten.
        free(sm.data);
        sm.type = SPARSEMAT | tw::BORROWED;
        sm.data = three_rows(false);
        sm.count = 13;
        sm.rows = sm.cols = 3;
        slots[2].value.inl.d = 42;
        // Has to be computed before write(), which releases the structure in slot 2.
        struct_bytes_ = uint64_t(archive_value_bytes(ws_.get(), &stack_[2]));
        EXPECT_EQ(write(f, "o"), 0);
        stack_[2].type = SPARSEMAT | tw::COMPLEX;
        stack_[2].data = three_rows(true);
        stack_[2].count = 13;
        stack_[2].rows = stack_[2].cols = 3;
        EXPECT_EQ(write(f, "r"), 0);
        return f;
    }
    uint64_t struct_bytes_ = 0; // what the size function gave for o
};

TEST_F(Damaged, TheSampleReadsWholeInEitherByteOrder) {
    for (bool big : {false, true}) {
        clear();
        const std::string f = sample(big);
        // The size function agrees with the writer, so that updates in place
        // never reach into the next variable.
        const std::string b = read_file(f);
        const bool swapped = big;
        // The script writes eight variables, so the structure is the ninth entry, at 8 * 144 from
        // the start of the directory.
        const uint64_t at = 128 + u64(b, 96, swapped) + 8 * 144;
        // The length is given explicitly because a string made from the literal alone would stop
        // at the zero, and the terminator of the stored name is part of the check.
        EXPECT_EQ(b.substr(at + 64, 2), std::string("o\0", 2));
        EXPECT_EQ(u64(b, at + 56, swapped), struct_bytes_);
        ASSERT_EQ(read(intrinsic_odagetstructtype, f, "o"), 1);
        EXPECT_STREQ(static_cast<const char*>(stack_[1].data), "outer");
        clear();
        put_string(1, f);
        put_string(2, "o");
        put_string(3, "outer");
        ASSERT_EQ(call(intrinsic_odareadstruct, 3), 2);
        EXPECT_EQ(stack_[2].inl.d, 0);
        const auto* slots = static_cast<const StructMemberSlot*>(stack_[1].data);
        EXPECT_EQ(slots[2].value.inl.d, 42);
        // A nested structure holds its own array of slots, so the sparse matrix is reached through
        // slot 0 of the outer and slot 1 of the inner one.
        const auto* inner = static_cast<const StructMemberSlot*>(slots[0].value.data);
        const auto* A = static_cast<const sparseMatrix*>(inner[1].value.data);
        EXPECT_EQ(real_row(A->table, 2)->values[0], 3.0);
        ASSERT_EQ(read(intrinsic_odareadsparse, f, "r"), 1);
        const auto* R = static_cast<const sparseMatrix*>(stack_[1].data);
        EXPECT_EQ(complex_row(R->table, 2)->im[0], -1.0);
        // The next round defines both structures again and refers to "inner" as number 0, so it
        // must begin with an empty table.
        struct_def_table_free(struct_defs_working(ws_.get()));
    }
}

TEST_F(Damaged, EveryCutOfTheBigEndianTwinEndsWithAStatus) {
    const std::string f = sample(true);
    const std::string whole = read_file(f);
    const std::string cut = dir_ + "/cut.oda";
    // Takes every third length, starting with an empty file: 0, 3, 6 and so on. The little-endian
    // sample is cut at every length.
    for (size_t n = 0; n < whole.size(); n += 3) {
        write_file(cut, whole.substr(0, n));
        run_readers(cut);
    }
}

TEST_F(Damaged, EveryCutEndsWithAStatus) {
    const std::string f = sample();
    const std::string whole = read_file(f);
    const std::string cut = dir_ + "/cut.oda";
    // The loop stops one short of the whole file, so each cut lacks at least the last byte of the
    // directory.
    for (size_t n = 0; n < whole.size(); ++n) {
        write_file(cut, whole.substr(0, n));
        run_readers(cut);
    }
}

TEST_F(Damaged, EveryFlippedByteEndsWithAStatus) {
    const std::string f = sample();
    const std::string whole = read_file(f);
    const std::string bad = dir_ + "/flip.oda";
    for (size_t i = 0; i < whole.size(); ++i) {
        std::string b = whole;
        // Inverts all eight bits, so the byte is certain to differ from the original, whatever it
        // was. Each round starts from the whole sample and has exactly one damaged byte.
        b[i] = char(b[i] ^ 0xFF);
        write_file(bad, b);
        run_readers(bad);
    }
}

TEST_F(Damaged, RandomMutationsEndWithAStatus) {
    const std::string f = sample();
    const std::string whole = read_file(f);
    const std::string bad = dir_ + "/mutated.oda";
    // A fixed seed gives the same mutations on every run with the same standard library, so a
    // failing round can be repeated.
    std::mt19937 rng(20261227);
    std::uniform_int_distribution<size_t> at(0, whole.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 8);
    for (int round = 0; round < 400; ++round) {
        std::string b = whole;
        // One to eight bytes are replaced. The same position may be drawn twice and a byte may get
        // its old value, so some rounds damage less than the count says.
        for (int k = count(rng); k > 0; --k) b[at(rng)] = char(byte(rng));
        write_file(bad, b);
        // The readers come first because the writers change the file, and the readers are meant to
        // see the mutation itself.
        run_readers(bad);
        run_writers(bad);
    }
}

TEST_F(Archive, TwoThreadsWritingOneArchiveLoseNothing) {
    ASSERT_EQ(create(file_), 0);
    // Each thread has its own context and stack, while the workspace and the archive are shared.
    // What is tested is therefore the order in which the writers take hold of the file.
    auto worker = [&](char prefix) {
        auto owned = std::make_unique<ExecContext>();
        ExecContext& ctx = *owned;
        ctx.frame = &ctx.frames[0];
        std::vector<ValueDescriptor> stack(8);
        for (int i = 0; i < 40; ++i) {
            for (Handler h : {intrinsic_odawrite, intrinsic_odaappend}) {
                value_set_string_copy(&stack[1], file_.c_str());
                auto* d = static_cast<double*>(malloc(8));
                *d = i;
                value_set_matrix(&stack[2], d, 1, 1);
                // Each round writes a new variable such as "a7" and appends a row to the one
                // called "a", which the first append creates.
                const std::string name =
                    h == intrinsic_odawrite ? prefix + std::to_string(i) : std::string(1, prefix);
                value_set_string_copy(&stack[3], name.c_str());
                h(ws_.get(), &ctx, stack.data(), nullptr, 3);
                EXPECT_EQ(stack[1].inl.d, 0);
            }
        }
    };
    std::thread a(worker, 'a'), b(worker, 'b');
    a.join();
    b.join();
    clear();
    put_string(1, file_);
    ASSERT_EQ(call(intrinsic_odagetnames, 1), 1);
    // Each thread leaves 40 numbered variables and the one it appended to, so 2 * 41 names. An
    // update of the directory lost to the other thread would make it fewer.
    EXPECT_EQ(stack_[1].rows, 82);
    std::vector<double> rows;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(read(intrinsic_odaread, file_, "b" + std::to_string(i)), 1);
        EXPECT_EQ(matrix_values(), (std::vector<double>{double(i)}));
        rows.push_back(i);
    }
    // One thread appends its own rows in sequence, so they must stand as 0 to 39 however the two
    // threads were interleaved.
    for (const char* n : {"a", "b"}) {
        ASSERT_EQ(read(intrinsic_odaread, file_, n), 1);
        EXPECT_EQ(matrix_values(), rows);
    }
}

// A fresh workspace with a symbol table and the given definitions loads the
// archive with create and rename on.
TEST_F(Archive, LoadingAddsDefinitionsNestedFirstAndRenamesClashes) {
    ASSERT_EQ(create(file_), 0);
    StructDefList* table = struct_defs_working(ws_.get());
    StructMemberDef leaf[1] = {{SCALAR, 0, "v"}};
    StructMemberDef node[2] = {{GSTRUCT, 0, "leaf"}, {MAT, 0, "m"}};
    ASSERT_EQ(struct_def_define_quiet(table, "leaf", 1, leaf), 0);
    ASSERT_EQ(struct_def_define_quiet(table, "node", 2, node), 0);
    // Definition 1 is "node", whose first member is of definition 0, "leaf".
    ASSERT_EQ(initialize_strucdesc(ws_.get(), &stack_[2], &table->defs[1], table->defs[1].members),
              0);
    stack_[2].type &= ~tw::NOT_OWNED;
    auto* slots = static_cast<StructMemberSlot*>(stack_[2].data);
    static_cast<StructMemberSlot*>(slots[0].value.data)[0].value.inl.d = 6.5;
    ASSERT_EQ(write(file_, "n"), 0);

    auto owned = std::make_unique<WorkspaceInfo>();
    WorkspaceInfo& other = *owned;
    ASSERT_EQ(struct_defs_create(&other), 0);
    ASSERT_EQ(global_symbol_table_init(&other), 0);
    // Same name but other members, so the stored "leaf" cannot use this definition and has to come
    // in under a new name.
    StructMemberDef clash[1] = {{MAT, 0, "different"}};
    ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&other), "leaf", 1, clash), 0);
    put_string(1, file_);
    // Sets slots 2 to 7; slots 5 and 6 get 0 and the others 1.
    for (int i = 0; i < 6; ++i) value_set_scalar(&stack_[2 + i], i == 3 || i == 4 ? 0 : 1);
    ASSERT_EQ(intrinsic_odaload(&other, ctx_.get(), stack_.data(), nullptr, 7), 1);
    EXPECT_EQ(stack_[1].inl.d, 0);
    const StructDefList* mine = struct_defs_working(&other);
    // The definition that was there and the two from the archive.
    ASSERT_EQ(mine->count, 3);
    EXPECT_STREQ(mine->defs[1].name, "leaf_1");
    EXPECT_STREQ(mine->defs[2].name, "node");
    // The nested one has to be added first, because the outer one refers to it by number. In the
    // archive's workspace that number was 0; here 0 is the clashing definition, so the reference
    // must become 1.
    EXPECT_EQ(mine->defs[2].members[0].nested, 1);
    GlobalSymbolRecord* r = global_symbol_record(&other, global_symbol_lookup(&other, "n", 0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, GSTRUCT);
    // The loaded value is renumbered along with the definitions: "node" was 1 where it was written
    // and is 2 here, and the nested value below goes from 0 to 1.
    EXPECT_EQ(r->value.inl.st.def_id, 2u);
    const auto* loaded = static_cast<const StructMemberSlot*>(r->value.data);
    EXPECT_EQ(loaded[0].value.inl.st.def_id, 1u);
    EXPECT_EQ(static_cast<const StructMemberSlot*>(loaded[0].value.data)[0].value.inl.d, 6.5);
    clear();
    // The symbol's value is marked as not owned, so the flag is removed to let the release free
    // it. This has to happen while the symbol table and the definitions still exist.
    r->value.type &= ~tw::NOT_OWNED;
    value_release_typed(&other, &r->value);
    global_symbol_table_free(&other);
    struct_defs_destroy(&other);
}

TEST_F(Archive, TwoProcessesAppendingToOneArchiveLoseNothing) {
    ASSERT_EQ(create(file_), 0);
    auto append = [&](const char* name) {
        auto owned = std::make_unique<ExecContext>();
        owned->frame = &owned->frames[0];
        std::vector<ValueDescriptor> stack(8);
        int failures = 0;
        for (int i = 0; i < 60; ++i) {
            value_set_string_copy(&stack[1], file_.c_str());
            auto* d = static_cast<double*>(malloc(8));
            *d = i;
            value_set_matrix(&stack[2], d, 1, 1);
            value_set_string_copy(&stack[3], name);
            intrinsic_odaappend(ws_.get(), owned.get(), stack.data(), nullptr, 3);
            // Failures are counted and returned instead of expected in place: the child is a copy
            // of the process, and an expectation that failed there would not be seen by the
            // parent.
            failures += stack[1].inl.d != 0;
        }
        return failures;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Leaves the child at once with its result as the exit code. A normal return would run the
    // rest of the test and TearDown in the child too, and remove the directory while the parent is
    // still appending.
    if (child == 0) _exit(append("p") == 0 ? 0 : 1);
    // Runs in the parent while the child appends, so the two compete for the file through separate
    // processes and not only through threads.
    EXPECT_EQ(append("q"), 0);
    int status = 0;
    // The archive is read only after the child has ended, when all its rows must be in the file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Both parts are needed: a child killed by a signal has no exit code and must count as a
    // failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<double> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(i);
    for (const char* n : {"p", "q"}) {
        ASSERT_EQ(read(intrinsic_odaread, file_, n), 1);
        EXPECT_EQ(matrix_values(), rows);
    }
}

} // namespace
