// A host of the engine: it builds argument lists and transfer records, puts
// and gets every kind of value in a workspace's globals by name, calls
// procedures with arguments and reads their returns, evaluates expressions,
// and is refused when it uses a freed handle.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "enorvik.h"
#include "enorvik_args.h"
#include "error_numbers.h"
#include "error_text.h"
#include "linalg.h"

namespace {

std::string scratch() {
    return std::string(ORVIK_TEST_BINARY_DIR);
}

// The exponent bits are all ones and the fraction is not zero, so this is a NaN with a particular
// payload. It is built from its bits because == cannot recognise a NaN and arithmetic gives no
// hold on the payload.
double missing_value() {
    const uint64_t bits = 0x7FFFFFFF0000FFFFull;
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

// Copies n doubles so that a whole block can be compared and printed in one expectation. The block
// must hold at least n of them, and a NaN among them would make the comparison fail.
std::vector<double> block(const double* d, size_t n) {
    return std::vector<double>(d, d + n);
}

// The error hook appends here, so the text builds up over a test; failed assertions print it
// beside the error number.
thread_local std::string t_err;

// Gives each test a fresh workspace in wh_, with engine errors collected in t_err and program
// output dropped. Tests store globals and procedures through run() and then reach them by name
// through the host calls.
class Host : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TMPDIR", scratch().c_str(), 1);
        set_log_stream(nullptr);
        const std::string cfg = scratch() + "/cfg";
        // The result is not checked because the directory is already there from the second test
        // on. Opening the file for writing below is what proves the directory usable, and it also
        // empties the file.
        mkdir(cfg.c_str(), 0755);
        FILE* f = fopen((cfg + "/orvik.cfg").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        setenv("ORVIK26_CFG", cfg.c_str(), 1);
        set_error_hook([](const char* t) { t_err += t; });
        set_output_hook([](const char*) {});
        wh_ = ORVIK_NewWorkspace("host");
        ASSERT_NE(wh_, nullptr);
        // Making the workspace may leave an error number or text behind; both are cleared so that
        // a test sees its own.
        set_thread_error(0);
        t_err.clear();
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_error_hook(nullptr);
        set_output_hook(nullptr);
    }
    // Compiles and runs a text in the workspace: -1 if it does not compile, otherwise the result
    // of the run, 0 for success. The program is freed at once, yet the globals and procedures it
    // defined stay in the workspace, and the tests build on that.
    int run(const char* text) {
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text, 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return r;
    }
    double number(const char* name) {
        // The starting value shows up in a later comparison if the read fails without storing
        // anything.
        double d = -1;
        EXPECT_EQ(ORVIK_GetDouble(wh_, &d, name), 0) << name;
        return d;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST(ArgLists, PositionsGrowAndShrinkTheList) {
    ArgList_s* l = ORVIK_CreateArgList();
    ASSERT_NE(l, nullptr);
    set_thread_error(0);
    // Positions count from 1, and 0 means append. The return is the place of the new, empty entry,
    // here 1 because the list had none.
    EXPECT_EQ(ORVIK_InsertArg(l, 0), 1);
    // With one entry in the list, 2 is neither an existing position nor the append value, so it is
    // refused.
    EXPECT_EQ(ORVIK_InsertArg(l, 2), ERR_INVALID_ARGUMENT_NUMBER);
    EXPECT_EQ(get_thread_error(), ERR_INVALID_ARGUMENT_NUMBER);
    set_thread_error(0);
    // The first put fills the empty entry at position 1 and the second appends, which makes the
    // list 7, 9.
    EXPECT_EQ(ORVIK_PutScalarArg(l, 7, 1), 0);
    EXPECT_EQ(ORVIK_PutScalarArg(l, 9, 0), 0);
    // Inserting at 1 moves both entries up and leaves the error alone.
    EXPECT_EQ(ORVIK_InsertArg(l, 1), 1);
    EXPECT_EQ(get_thread_error(), 0);
    EXPECT_EQ(l->count, 3);
    EXPECT_EQ(ORVIK_GetArgType(l, 1), 0);
    // The entries array counts from 0 while the calls count from 1: after the insert the list is
    // empty, 7, 9, so position 2 is entries[1].
    EXPECT_EQ(l->entries[1].value, 7);
    EXPECT_EQ(l->entries[2].value, 9);
    EXPECT_EQ(ORVIK_GetArgType(l, 4), -1);
    EXPECT_EQ(get_thread_error(), ERR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(ORVIK_DeleteArg(l, 1), 0);
    // The first deletion brought the list back to 7, 9, so there is no third position left.
    // Position 5 in the next call is refused as well; a put does not fill the gap up to it.
    EXPECT_EQ(ORVIK_DeleteArg(l, 3), ERR_INVALID_ARGUMENT_NUMBER);
    EXPECT_EQ(ORVIK_PutScalarArg(l, 1, 5), ERR_INVALID_ARGUMENT_NUMBER);
    ASSERT_EQ(l->count, 2);
    EXPECT_EQ(ORVIK_GetArgType(l, 2), SCALAR);
    // Entries are never converted between types.
    EXPECT_EQ(ORVIK_GetMatrixArg(l, 1), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_TYPE_MISMATCH);
    ORVIK_FreeArgList(l);
    // Freeing a null list is accepted.
    ORVIK_FreeArgList(nullptr);
}

TEST(ArgLists, OwnershipMovesWithTheBlock) {
    ArgList_s* a = ORVIK_CreateArgList();
    ArgList_s* b = ORVIK_CreateArgList();
    const double v[] = {1, 2, 3, 4};
    // A borrowed block stays the host's: freeing the list leaves it alone.
    double host[] = {5, 6};
    // The record is handed to the list and not freed here. The entry keeps pointing at host
    // itself, with owns at 0 to say that the block is not the list's to free.
    ASSERT_EQ(ORVIK_PutMatrixArg(a, ORVIK_WrapMatrix(1, 2, host), 0), 0);
    EXPECT_EQ(a->entries[0].owns, 0u);
    EXPECT_EQ(a->entries[0].data, host);
    // Unlike the wrapped block, this one is the engine's own, so the entry owns it; 2 x 2 reals
    // take 4 words.
    ASSERT_EQ(ORVIK_PutMatrixArg(a, ORVIK_MakeMatrix(2, 2, v), 0), 0);
    EXPECT_EQ(a->entries[1].owns, 1u);
    EXPECT_EQ(a->entries[1].words, 4u);
    // Moved: b owns it and a's entry is empty; copied: both have a block.
    EXPECT_EQ(ORVIK_MoveArg(b, 0, a, 2), 0);
    EXPECT_EQ(ORVIK_GetArgType(a, 2), 0);
    EXPECT_EQ(ORVIK_CopyArg(a, 2, b, 1), 0);
    EXPECT_NE(a->entries[1].data, b->entries[0].data);
    EXPECT_EQ(ORVIK_MoveArg(b, 5, a, 1), ERR_ARGUMENT_OUT_OF_RANGE);
    // Taking a matrix out empties the entry; the record frees the block once.
    ArgMatrix_s* m = ORVIK_TakeMatrixArg(b, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->freeable, 1u);
    EXPECT_EQ(block(m->data, 4), block(v, 4));
    EXPECT_EQ(ORVIK_GetArgType(b, 1), 0);
    ORVIK_FreeMatrix(m);
    ArgMatrix_s* c = ORVIK_GetMatrixArg(a, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->data, a->entries[1].data);
    ORVIK_FreeMatrix(c);
    ORVIK_FreeArgList(a);
    ORVIK_FreeArgList(b);
    EXPECT_EQ(host[0], 5);
}

TEST(ArgLists, RecordsHoldTheirValuesInTheEngineLayouts) {
    const double pairs[] = {1, 2, 3, 4};
    // With no imaginary pointer the input is read as pairs, 1+2i and 3+4i. The record holds them
    // split, real parts first: 1, 3, then 2, 4.
    ArgMatrix_s* z = ORVIK_MakeComplexMatrix(1, 2, pairs, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(block(z->data, 4), (std::vector<double>{1, 3, 2, 4}));
    ORVIK_FreeMatrix(z);

    const double sizes[] = {2, 3};
    const double six[] = {1, 2, 3, 4, 5, 6};
    ArgArray_s* a = ORVIK_MakeArray(2, sizes, six);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->elements, 6u);
    // An array block starts with its sizes and continues with its elements: 2 sizes and 2 x 3 = 6
    // elements make 8 words. The elements field counts the 6 alone, while the entry's words field
    // counts all 8.
    EXPECT_EQ(block(a->data, 8), (std::vector<double>{2, 3, 1, 2, 3, 4, 5, 6}));
    ArgList_s* l = ORVIK_CreateArgList();
    ASSERT_EQ(ORVIK_PutArrayArg(l, a, 0), 0);
    EXPECT_EQ(l->entries[0].words, 8u);
    ArgArray_s* back = ORVIK_GetArrayArg(l, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dims, 2u);
    EXPECT_EQ(back->elements, 6u);
    ORVIK_FreeArray(back);
    ORVIK_FreeArgList(l);

    ArgString_s* s = ORVIK_MakeString("abc");
    ASSERT_NE(s, nullptr);
    // The length includes the terminating zero: three characters and one more.
    EXPECT_EQ(s->length, 4u);
    EXPECT_STREQ(s->data, "abc");
    ORVIK_FreeString(s);

    const char* texts[] = {"a", "bcd", ""};
    ArgStringArray_s* sa = ORVIK_MakeStringArray(1, 3, texts);
    ASSERT_NE(sa, nullptr);
    // Three 16-byte entries, then "a\0bcd\0\0" padded to one word.
    EXPECT_EQ(sa->words, 7u);
    // The header is the size of the entries in bytes, 3 x 16. The texts take 2 + 4 + 1 = 7 bytes,
    // padded to 8, so the block is 56 bytes or 7 words.
    EXPECT_EQ(sa->header, 48u);
    const auto* e = static_cast<const StringArrayEntry*>(sa->data);
    // Offsets count from the end of the entries, not from the start of the block. The first text
    // fills bytes 0 and 1, so the second starts at 2, and its size of 4 includes the terminating
    // zero.
    EXPECT_EQ(e[1].offset, 2u);
    EXPECT_EQ(e[1].size, 4u);
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 3) + e[1].offset, "bcd");
    ORVIK_FreeStringArray(sa);

    char text[ERROR_TEXT_MAX + 1];
    EXPECT_STREQ(copy_error_text(text, ERR_INVALID_ARGUMENT_NUMBER), "Invalid argument number");
}

TEST_F(Host, ValuesOfEveryKindGoInAndComeBackByName) {
    // A wrapped block handed over is copied: it stays the host's.
    double m[] = {1, 2, 3, 4, 5, 6};
    // The case of a name does not matter: stored as Mx, the matrix is mx in the program, and y is
    // fetched as Y below.
    ASSERT_EQ(ORVIK_MoveMatrixToGlobal(wh_, ORVIK_WrapMatrix(2, 3, m), "Mx"), 0);
    // The rows are 1, 2, 3 and 4, 5, 6; summing the columns of the transpose gives the row sums 6
    // and 15. The assignment that follows writes to the workspace's copy, so m[0] stays 1.
    ASSERT_EQ(run("y = sumc(mx'); mx[1,1] = 10;"), 0);
    EXPECT_EQ(m[0], 1);
    ArgMatrix_s* y = ORVIK_GetMatrix(wh_, "Y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(block(y->data, 2), (std::vector<double>{6, 15}));
    ORVIK_FreeMatrix(y);

    // Complex values cross in split storage.
    const double re[] = {1, 2}, im[] = {3, 4};
    ASSERT_EQ(ORVIK_MoveMatrixToGlobal(wh_, ORVIK_MakeComplexMatrix(1, 2, re, im), "z"), 0);
    ASSERT_EQ(run("zr = real(z); zi = imag(z);"), 0);
    ArgMatrix_s* zi = ORVIK_GetMatrix(wh_, "zi");
    ASSERT_NE(zi, nullptr);
    EXPECT_EQ(block(zi->data, 2), (std::vector<double>{3, 4}));
    ORVIK_FreeMatrix(zi);
    // Returns the value and leaves a scalar 0 under the name, so the name can still be read
    // afterwards.
    ArgMatrix_s* z = ORVIK_GetMatrixAndClear(wh_, "z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->complex, 1u);
    EXPECT_EQ(block(z->data, 4), (std::vector<double>{1, 2, 3, 4}));
    ORVIK_FreeMatrix(z);
    EXPECT_EQ(number("z"), 0);

    // Empty values: a 0-row record, or a first element of the default missing value.
    ArgMatrix_s* none = ORVIK_WrapMatrix(0, 0, nullptr);
    ASSERT_EQ(ORVIK_MoveMatrixToGlobal(wh_, none, "e"), 0);
    std::vector<double> nine(9, 1.0);
    nine[0] = missing_value();
    // This record lives on the stack, so it goes in through the Copy call, which leaves the record
    // and its data with the caller. The Move calls take over the record they are given.
    ArgMatrix_s kept = {nine.data(), 3, 3, 0, 0};
    ASSERT_EQ(ORVIK_CopyMatrixToGlobal(wh_, &kept, "e9"), 0);
    ASSERT_EQ(run("n = isempty(e) + isempty(e9);"), 0);
    // Both count as empty, 1 + 1. The nine-element matrix does so on account of its first element,
    // although the other eight are ones.
    EXPECT_EQ(number("n"), 2);
    for (const char* name : {"e", "e9"}) {
        ArgMatrix_s* got = ORVIK_GetMatrix(wh_, name);
        ASSERT_NE(got, nullptr);
        // Both kinds of empty value read back alike, with no data and no rows; the 3 x 3 shape of
        // e9 is not kept.
        EXPECT_EQ(got->data, nullptr);
        EXPECT_EQ(got->rows, 0u);
        ORVIK_FreeMatrix(got);
    }
    // An array without dimensions is the empty array, so it needs neither sizes nor elements.
    ArgArray_s* no_dims = ORVIK_MakeArray(0, nullptr, nullptr);
    ASSERT_EQ(ORVIK_MoveArrayToGlobal(wh_, no_dims, "ea"), 0);
    ArgArray_s* ea = ORVIK_GetArray(wh_, "ea");
    ASSERT_NE(ea, nullptr);
    EXPECT_EQ(ea->dims, 0u);
    ORVIK_FreeArray(ea);

    // Scalars.
    ASSERT_EQ(ORVIK_PutDouble(wh_, "d", 2.5), 0);
    ASSERT_EQ(run("d2 = d * 2;"), 0);
    EXPECT_EQ(number("d2"), 5);
    ArgMatrix_s* d = ORVIK_GetMatrixAndClear(wh_, "d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data[0], 2.5);
    ORVIK_FreeMatrix(d);
    EXPECT_EQ(number("d"), 0);

    // Strings and string arrays.
    ASSERT_EQ(ORVIK_MoveStringToGlobal(wh_, ORVIK_MakeString("hello"), "s"), 0);
    const char* texts[] = {"one", "two", "three", "four"};
    ASSERT_EQ(ORVIK_MoveStringArrayToGlobal(wh_, ORVIK_MakeStringArray(2, 2, texts), "sa"), 0);
    // The texts fill the 2 x 2 array row by row, so sa[2,1] is the third one, "three". The joined
    // string has 11 characters, and its length below is 12 with the terminating zero.
    ASSERT_EQ(run("t = s $+ \" world\"; u = sa[2,1]; v = sa[1,2];"), 0);
    ArgString_s* t = ORVIK_GetString(wh_, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->data, "hello world");
    EXPECT_EQ(t->length, 12u);
    ORVIK_FreeString(t);
    ArgString_s* u = ORVIK_GetString(wh_, "u");
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->data, "three");
    ORVIK_FreeString(u);
    // A string array is not given out as a string, but the reverse works: the string s comes back
    // below as an array of one, with a header of one 16-byte entry.
    EXPECT_EQ(ORVIK_GetString(wh_, "sa"), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_TYPE_MISMATCH);
    ArgStringArray_s* sa = ORVIK_GetStringArray(wh_, "sa");
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->rows, 2u);
    const auto* e = static_cast<const StringArrayEntry*>(sa->data);
    // The texts start behind all four entries, hence e + 4; entry 3 is row 2, column 2.
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 4) + e[3].offset, "four");
    ORVIK_FreeStringArray(sa);
    ArgStringArray_s* one = ORVIK_GetStringArray(wh_, "s");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->header, 16u);
    ORVIK_FreeStringArray(one);

    // Arrays, real and complex.
    const double sizes[] = {2, 2};
    const double vals[] = {1, 2, 3, 4}, ims[] = {5, 6, 7, 8};
    ASSERT_EQ(ORVIK_MoveArrayToGlobal(wh_, ORVIK_MakeArray(2, sizes, vals), "a"), 0);
    ASSERT_EQ(ORVIK_MoveArrayToGlobal(wh_, ORVIK_MakeComplexArray(2, sizes, vals, ims), "ca"), 0);
    ASSERT_EQ(run("b = a + 1; k = getorders(ca)';"), 0);
    ArgArray_s* b = ORVIK_GetArray(wh_, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->elements, 4u);
    EXPECT_EQ(block(b->data, 6), (std::vector<double>{2, 2, 2, 3, 4, 5}));
    ORVIK_FreeArray(b);
    // The source is stored as ca and found as CA. The copy gets its own name so that clearing it
    // below leaves ca alone.
    ASSERT_EQ(ORVIK_CopyGlobal(wh_, "ca2", wh_, "CA"), 0);
    ArgArray_s* ca = ORVIK_GetArrayAndClear(wh_, "ca2");
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->complex, 1u);
    // Two sizes, then four real parts, then the four imaginary parts, which makes 10 words.
    EXPECT_EQ(block(ca->data, 10), (std::vector<double>{2, 2, 1, 2, 3, 4, 5, 6, 7, 8}));
    ORVIK_FreeArray(ca);
    ArgArray_s* cleared = ORVIK_GetArray(wh_, "ca2");
    ASSERT_NE(cleared, nullptr);
    // A cleared array remains an array: one dimension of size 1 holding a single 0.
    EXPECT_EQ(block(cleared->data, 2), (std::vector<double>{1, 0}));
    ORVIK_FreeArray(cleared);

    // Buffers handed over whole.
    auto* raw = static_cast<double*>(engine_malloc(2 * sizeof(double)));
    raw[0] = 8;
    raw[1] = 9;
    ASSERT_EQ(ORVIK_AssignFreeableMatrix(wh_, 2, 1, 0, raw, "raw"), 0);
    ASSERT_EQ(run("r = sumc(raw);"), 0);
    EXPECT_EQ(number("r"), 17);
    auto* rawa = static_cast<double*>(engine_malloc(4 * sizeof(double)));
    // The buffer handed over must already have the array layout: sizes 1 and 2, then the elements
    // 6 and 7. Reshaped to 2 x 1 and summed they give 13.
    const double ra[] = {1, 2, 6, 7};
    memcpy(rawa, ra, sizeof ra);
    ASSERT_EQ(ORVIK_AssignFreeableArray(wh_, 2, 0, rawa, "rawa"), 0);
    ASSERT_EQ(run("ra = sumc(vecr(areshape(rawa, 2|1)));"), 0);
    EXPECT_EQ(number("ra"), 13);
}

TEST_F(Host, NamesKindsAndTypesAreChecked) {
    ASSERT_EQ(run("proc p(x); retp(x); endp; m = { 1 2 }; c = complex(1, 2); x = 3;"), 0);
    const struct {
        const char* name;
        int type;
    } kinds[] = {{"p", 8}, {"m", 6}, {"x", 6}, {"absent", 0}, {"c", 6}};
    for (const auto& k : kinds) EXPECT_EQ(ORVIK_GetSymbolType(wh_, k.name), k.type) << k.name;
    const std::string long_name(33, 'a');
    // A name of 33 characters gives -1, which keeps a refused name apart from the 0 of an absent
    // one.
    EXPECT_EQ(ORVIK_GetSymbolType(wh_, long_name.c_str()), -1);
    EXPECT_EQ(get_thread_error(), ERR_SYMBOL_TOO_LONG);
    EXPECT_EQ(ORVIK_PutDouble(wh_, long_name.c_str(), 1), ERR_SYMBOL_TOO_LONG);
    double d;
    // The value must be a single real number: m has two elements, and c has one element but an
    // imaginary part.
    EXPECT_EQ(ORVIK_GetDouble(wh_, &d, "m"), ERR_NOT_SCALAR);
    EXPECT_EQ(ORVIK_GetDouble(wh_, &d, "c"), ERR_NOT_SCALAR);
    EXPECT_EQ(ORVIK_GetDouble(wh_, &d, "absent"), ERR_SYMBOL_NOT_FOUND);
    EXPECT_EQ(ORVIK_GetArray(wh_, "m"), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVIK_MoveMatrixToGlobal(wh_, nullptr, "n"), ERR_NULL_POINTER);
    MatrixInfo_s info{};
    // The caller provides the record, and nothing in it is freed here.
    EXPECT_EQ(ORVIK_GetMatrixInfo(wh_, &info, "m"), 0);
    EXPECT_EQ(info.cols, 2u);
    EXPECT_EQ(info.data[1], 2);
}

// The word count of an array is formed in 64 bits: counts past 32 bits are
// no longer cut short (which made a short block look long, or a long one
// short), and counts past 64 bits are refused.
TEST_F(Host, ArrayWordCountsAreCheckedNotTruncated) {
    // 2^62 complex elements need 2^63 words, or 2^66 bytes, more than 64 bits can count. The block
    // behind the record is a single double, so the refusal has to come before the elements are
    // read.
    ArgArray_s huge = {nullptr, 1, uint64_t(1) << 62, 1, 0};
    double sizes[] = {1};
    huge.data = sizes;
    EXPECT_EQ(ORVIK_CopyArrayToGlobal(wh_, &huge, "h"), ERR_NO_MEMORY);
    auto* raw = static_cast<double*>(engine_malloc(3 * sizeof(double)));
    // The sizes are 2^32 each. Their product is 2^64, which wraps to 0 in 64 bits, so an unchecked
    // count would look like that of an array without elements.
    raw[0] = 4294967296.0;
    raw[1] = 4294967296.0;
    raw[2] = 0;
    EXPECT_EQ(ORVIK_AssignFreeableArray(wh_, 2, 1, raw, "h"), ERR_NO_MEMORY);
    // A refused call does not take the buffer over, so it is still the caller's to free.
    engine_free(raw);
}

TEST_F(Host, ProceduresTakeArgumentListsAndGiveTheirReturns) {
    // Running this text just defines the procedures. They return three kinds of value, nothing at
    // all, and nothing because the run ends before the return.
    ASSERT_EQ(run("proc (3) = f(a, s, sa); retp(a * 2, s $+ \"!\", rows(sa) + cols(sa)); endp;"
                  "proc (0) = nothing(); endp;"
                  "proc (1) = quit(); end; retp(1); endp;"),
              0);
    // Calls need a program to run in. This one has no code of its own; the procedures are found by
    // name in its workspace.
    ProgramHandle_struct* carrier = ORVIK_CompileEmpty(wh_, 0);
    ASSERT_NE(carrier, nullptr);
    ArgList_s* args = ORVIK_CreateArgList();
    const double v[] = {1, 2};
    ASSERT_EQ(ORVIK_PutMatrixArg(args, ORVIK_MakeMatrix(1, 2, v), 0), 0);
    ASSERT_EQ(ORVIK_PutStringArg(args, ORVIK_MakeString("hi"), 0), 0);
    const char* texts[] = {"a", "b", "c"};
    ASSERT_EQ(ORVIK_PutStringArrayArg(args, ORVIK_MakeStringArray(3, 1, texts), 0), 0);
    // The same list is passed twice, so a call that used up or changed its arguments would show in
    // the second round. The name F finds f.
    for (int round = 0; round < 2; ++round) {
        ArgList_s* out = ORVIK_CallProc(carrier, "F", args);
        ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
        ASSERT_EQ(out->count, 3);
        ArgMatrix_s* twice = ORVIK_GetMatrixArg(out, 1);
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(block(twice->data, 2), (std::vector<double>{2, 4}));
        ORVIK_FreeMatrix(twice);
        // The string leaves the list here, so it is freed on its own and the list is later freed
        // without it.
        ArgString_s* s = ORVIK_TakeStringArg(out, 2);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->data, "hi!");
        ORVIK_FreeString(s);
        // A scalar return comes back as a 1 x 1 matrix.
        EXPECT_EQ(ORVIK_GetArgType(out, 3), MAT);
        // Three rows plus one column.
        EXPECT_EQ(*static_cast<double*>(out->entries[2].data), 4);
        ORVIK_FreeArgList(out);
    }
    // Lent arguments stay the host's.
    EXPECT_EQ(args->entries[0].owns, 1u);

    ArgList_s* none = ORVIK_CallProc(carrier, "nothing", nullptr);
    // A procedure without returns gives an empty list, not null. That is how the caller tells
    // success from failure, for which null is returned and the thread error is set.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    ORVIK_FreeArgList(none);

    // The procedure ends the run before it reaches its return, so there is no list to hand back
    // and the reason is left as the thread error.
    EXPECT_EQ(ORVIK_CallProc(carrier, "quit", nullptr), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_END);
    EXPECT_EQ(ORVIK_CallProc(carrier, nullptr, args), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_NULL_PROCEDURE_NAME);
    EXPECT_EQ(ORVIK_CallProc(carrier, "nosuch", args), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_SYMBOL_NOT_FOUND);
    // An entry whose block cannot hold its shape is refused before anything runs.
    ArgList_s* bad = ORVIK_CreateArgList();
    ASSERT_EQ(ORVIK_InsertArg(bad, 0), 1);
    // The entry is written by hand, past the calls that would fill it consistently: it claims 100
    // x 100 elements and 10000 words, but its data pointer is null.
    bad->entries[0] = {MAT, 100, 100, 0, 0, nullptr, 0, 10000, 0, 0};
    EXPECT_EQ(ORVIK_CallProc(carrier, "f", bad), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_BAD_ARGLIST);
    ORVIK_FreeArgList(bad);

    // Handed over: the list goes with the call.
    ArgList_s* out = ORVIK_CallProcFreeArgs(carrier, "f", args);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->count, 3);
    ORVIK_FreeArgList(out);

    // The carrier stops at once when it is run afterwards.
    EXPECT_EQ(ORVIK_Execute(carrier), 0);
    ORVIK_FreeProgram(carrier);
}

TEST_F(Host, ProcedureArgumentsOfEveryKindStayTheHosts) {
    // The procedure writes into each argument; what the host lent or kept
    // stays as it was, and the returns carry the kinds and layouts back.
    ASSERT_EQ(run("proc (5) = g(m, z, a, e, s);"
                  "m[1, 1] = 99; z = z * 2; a = a + 1; s[1, 1] = \"zz\";"
                  "retp(m, z, a, isempty(e) + 2 * rows(e), s); endp;"),
              0);
    ProgramHandle_struct* carrier = ORVIK_CompileEmpty(wh_, 0);
    ASSERT_NE(carrier, nullptr);
    ArgList_s* args = ORVIK_CreateArgList();
    double lent[] = {1, 2, 3, 4};
    ASSERT_EQ(ORVIK_PutMatrixArg(args, ORVIK_WrapMatrix(2, 2, lent), 0), 0);
    const double re[] = {1, 2}, im[] = {3, 4};
    ASSERT_EQ(ORVIK_PutMatrixArg(args, ORVIK_MakeComplexMatrix(2, 1, re, im), 0), 0);
    const double sizes[] = {2, 1, 2};
    const double vals[] = {1, 2, 3, 4};
    ASSERT_EQ(ORVIK_PutArrayArg(args, ORVIK_MakeArray(3, sizes, vals), 0), 0);
    ASSERT_EQ(ORVIK_PutMatrixArg(args, ORVIK_WrapMatrix(0, 0, nullptr), 0), 0);
    const char* texts[] = {"a", "b"};
    ASSERT_EQ(ORVIK_PutStringArrayArg(args, ORVIK_MakeStringArray(1, 2, texts), 0), 0);
    ArgList_s* out = ORVIK_CallProc(carrier, "g", args);
    ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
    ASSERT_EQ(out->count, 5);
    // The entry pointed straight at this block, so an assignment to m[1, 1] without a copy would
    // have changed the first element to 99.
    EXPECT_EQ(block(lent, 4), (std::vector<double>{1, 2, 3, 4}));
    ArgMatrix_s* m = ORVIK_GetMatrixArg(out, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(block(m->data, 4), (std::vector<double>{99, 2, 3, 4}));
    ORVIK_FreeMatrix(m);
    ArgMatrix_s* z = ORVIK_GetMatrixArg(out, 2);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->complex, 1u);
    // The value went in as real parts 1, 2 and imaginary parts 3, 4; the doubled one comes back in
    // the same split order.
    EXPECT_EQ(block(z->data, 4), (std::vector<double>{2, 4, 6, 8}));
    ORVIK_FreeMatrix(z);
    ArgArray_s* a = ORVIK_GetArrayArg(out, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dims, 3u);
    EXPECT_EQ(a->elements, 4u);
    // Three sizes, 2, 1, 2, come before the four elements, which are one more than those passed
    // in.
    EXPECT_EQ(block(a->data, 7), (std::vector<double>{2, 1, 2, 2, 3, 4, 5}));
    ORVIK_FreeArray(a);
    // isempty gives 1 and rows gives 0, so 1 + 2 * 0 = 1: the empty matrix arrived empty and with
    // no rows.
    EXPECT_EQ(*static_cast<double*>(out->entries[3].data), 1);
    ArgStringArray_s* sa = ORVIK_GetStringArrayArg(out, 5);
    ASSERT_NE(sa, nullptr);
    const auto* e = static_cast<const StringArrayEntry*>(sa->data);
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 2) + e[0].offset, "zz");
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 2) + e[1].offset, "b");
    ORVIK_FreeStringArray(sa);
    ORVIK_FreeArgList(out);
    // The host's own list is as it was.
    ArgMatrix_s* zin = ORVIK_GetMatrixArg(args, 2);
    ASSERT_NE(zin, nullptr);
    // The argument still holds its first values, so the doubling inside the procedure worked on a
    // value of its own.
    EXPECT_EQ(block(zin->data, 4), (std::vector<double>{1, 2, 3, 4}));
    ORVIK_FreeMatrix(zin);
    ArgArray_s* ain = ORVIK_GetArrayArg(args, 3);
    ASSERT_NE(ain, nullptr);
    EXPECT_EQ(block(ain->data, 7), (std::vector<double>{2, 1, 2, 1, 2, 3, 4}));
    ORVIK_FreeArray(ain);
    ArgStringArray_s* sin = ORVIK_GetStringArrayArg(args, 5);
    ASSERT_NE(sin, nullptr);
    const auto* ei = static_cast<const StringArrayEntry*>(sin->data);
    EXPECT_STREQ(reinterpret_cast<const char*>(ei + 2) + ei[0].offset, "a");
    ORVIK_FreeStringArray(sin);
    ORVIK_FreeArgList(args);
    ORVIK_FreeProgram(carrier);
}

TEST_F(Host, ReturnsOfOtherKindsAndEndingRuns) {
    ASSERT_EQ(run("struct pt { scalar x; };"
                  "proc (3) = odd(); struct pt p; p.x = 1;"
                  "retp(p, packedToSp(2, 2, {1 1 1}), asdf(\"a\" $| \"b\", \"fruit\")); endp;"
                  "proc (1) = halt(); stop; retp(1); endp;"),
              0);
    EXPECT_EQ(ORVIK_GetSymbolType(wh_, "odd"), 8);
    ProgramHandle_struct* carrier = ORVIK_CompileEmpty(wh_, 0);
    ASSERT_NE(carrier, nullptr);
    ArgList_s* out = ORVIK_CallProc(carrier, "odd", nullptr);
    ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
    ASSERT_EQ(out->count, 3);
    // Structures and sparse matrices have no entry form: they come back empty.
    EXPECT_EQ(ORVIK_GetArgType(out, 1), 0);
    EXPECT_EQ(ORVIK_GetArgType(out, 2), 0);
    EXPECT_EQ(ORVIK_GetArgType(out, 3), MAT);
    // A dataframe travels as a matrix with a flag set; its two rows come from the two strings.
    EXPECT_EQ(out->entries[2].dataframe, 1u);
    EXPECT_EQ(out->entries[2].rows, 2u);
    ORVIK_FreeArgList(out);
    EXPECT_EQ(ORVIK_CallProc(carrier, "halt", nullptr), nullptr);
    // A stop inside a procedure also gives no list, but its error number is separate from the one
    // end leaves.
    EXPECT_EQ(get_thread_error(), ERR_STOP);
    ORVIK_FreeProgram(carrier);
}

TEST_F(Host, GlobalsCopyBetweenWorkspaces) {
    WorkspaceHandle_struct* other = ORVIK_NewWorkspace("other");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(run("z = complex(1 ~ 2, 3 ~ 4); sa = \"x\" $| \"yy\"; s = \"text\"; k = 7;"
                  "struct pt { scalar x; }; struct pt p;"),
              0);
    // One name for each kind that can be copied: a complex matrix, a string array, a string and a
    // scalar.
    for (const char* name : {"z", "sa", "s", "k"})
        EXPECT_EQ(ORVIK_CopyGlobal(other, name, wh_, name), 0) << name;
    EXPECT_EQ(ORVIK_CopyGlobal(other, "p", wh_, "p"), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVIK_CopyGlobal(other, "q", wh_, "absent"), ERR_SYMBOL_NOT_FOUND);
    // Onto itself nothing happens; onto another name of one workspace it copies.
    EXPECT_EQ(ORVIK_CopyGlobal(wh_, "K", wh_, "k"), 0);
    EXPECT_EQ(ORVIK_CopyGlobal(wh_, "k2", wh_, "k"), 0);
    EXPECT_EQ(number("k2"), 7);
    ArgMatrix_s* z = ORVIK_GetMatrix(other, "z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->complex, 1u);
    EXPECT_EQ(block(z->data, 4), (std::vector<double>{1, 2, 3, 4}));
    ORVIK_FreeMatrix(z);
    ArgStringArray_s* sa = ORVIK_GetStringArray(other, "sa");
    ASSERT_NE(sa, nullptr);
    const auto* e = static_cast<const StringArrayEntry*>(sa->data);
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 2) + e[1].offset, "yy");
    ORVIK_FreeStringArray(sa);
    ArgString_s* s = ORVIK_GetString(other, "s");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->data, "text");
    ORVIK_FreeString(s);
    double k = 0;
    EXPECT_EQ(ORVIK_GetDouble(other, &k, "k"), 0);
    EXPECT_EQ(k, 7);
    ORVIK_FreeWorkspace(other);
}

// The output hook is a lambda without captures, so it reaches the test's locals through this
// function. Being per thread, it is set on the thread that makes the call and stays empty on the
// reader thread.
thread_local std::function<void()> t_on_output;

// A host's read of the workspace waits while a call runs in it: the call may
// store globals.
TEST_F(Host, ACallKeepsReadersOutOfItsWorkspace) {
    ASSERT_EQ(run("x = 1; proc (1) = g(); print \"in\"; retp(x + 1); endp;"), 0);
    ProgramHandle_struct* carrier = ORVIK_CompileEmpty(wh_, 0);
    ASSERT_NE(carrier, nullptr);
    std::atomic<bool> read{false};
    std::thread reader;
    // Starts as true so that the test passes only if the hook ran and saw the read still waiting.
    bool read_during_call = true;
    t_on_output = [&] {
        // A print may reach the hook more than once. Assigning to a std::thread that is still
        // joinable ends the program, so the reader is started on the first call alone.
        if (reader.joinable()) return;
        reader = std::thread([&] {
            double d;
            ORVIK_GetDouble(wh_, &d, "x");
            read = true;
        });
        // Gives the reader time to finish if nothing holds it back. Joining it here instead would
        // deadlock: the call would wait for the reader, and the reader for the end of the call.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        read_during_call = read;
    };
    set_output_hook([](const char*) {
        if (t_on_output) t_on_output();
    });
    ArgList_s* out = ORVIK_CallProc(carrier, "g", nullptr);
    // Fails if the hook did not run, before join is called on a thread that was not started, which
    // would throw.
    ASSERT_TRUE(reader.joinable());
    reader.join();
    // The function refers to locals of this test, so it is emptied before they go out of scope.
    t_on_output = nullptr;
    EXPECT_FALSE(read_during_call);
    EXPECT_TRUE(read);
    ASSERT_NE(out, nullptr);
    ORVIK_FreeArgList(out);
    ORVIK_FreeProgram(carrier);
}

TEST_F(Host, ExpressionsGiveTheirValues) {
    ASSERT_EQ(ORVIK_PutDouble(wh_, "x", 4), 0);
    // The comma separates two expressions, and each one gives its own entry in the list. The
    // scalar 4 + 1 comes back as a matrix entry, as a procedure's scalar return does.
    ProgramHandle_struct* ph = ORVIK_CompileExpression(wh_, "x + 1, \"t\"", 0, 0);
    ASSERT_NE(ph, nullptr) << t_err;
    ArgList_s* out = ORVIK_ExecuteExpression(ph);
    ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
    ASSERT_EQ(out->count, 2);
    EXPECT_EQ(out->entries[0].type, uint32_t(MAT));
    EXPECT_EQ(*static_cast<double*>(out->entries[0].data), 5);
    EXPECT_EQ(out->entries[1].type, uint32_t(STRING));
    ORVIK_FreeArgList(out);
    ORVIK_FreeProgram(ph);
}

TEST_F(Host, FreedHandlesAreRefused) {
    ProgramHandle_struct* ph = ORVIK_CompileEmpty(wh_, 0);
    ASSERT_NE(ph, nullptr);
    ORVIK_FreeProgram(ph);
    set_thread_error(0);
    // The second free has no result to return, so the refusal is seen in the thread error, which
    // is cleared just before for that reason.
    ORVIK_FreeProgram(ph);
    EXPECT_EQ(get_thread_error(), ERR_PROGRAM_INACTIVE);
    EXPECT_EQ(ORVIK_CallProc(ph, "f", nullptr), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_PROGRAM_INACTIVE);
    EXPECT_EQ(ORVIK_ExecuteExpression(ph), nullptr);
    // A call that returns a number gives the error directly; those that return a pointer give null
    // and leave the number as the thread error.
    EXPECT_EQ(ORVIK_Execute(ph), ERR_PROGRAM_INACTIVE);

    // A program whose workspace was freed is refused through its workspace.
    WorkspaceHandle_struct* other = ORVIK_NewWorkspace("other");
    ASSERT_NE(other, nullptr);
    ProgramHandle_struct* orphan = ORVIK_CompileEmpty(other, 0);
    ASSERT_NE(orphan, nullptr);
    ASSERT_EQ(ORVIK_PutDouble(other, "x", 1), 0);
    ORVIK_FreeWorkspace(other);
    // The program itself has not been freed, and x is a number, not a procedure. The workspace is
    // still what the error names, so it is checked before the name is looked up.
    EXPECT_EQ(ORVIK_CallProc(orphan, "x", nullptr), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_WORKSPACE_INACTIVE);
    EXPECT_EQ(ORVIK_PutDouble(other, "x", 2), ERR_WORKSPACE_INACTIVE);
    double d;
    EXPECT_EQ(ORVIK_GetDouble(other, &d, "x"), ERR_WORKSPACE_INACTIVE);
    EXPECT_EQ(ORVIK_GetMatrix(other, "x"), nullptr);
    // The destination is live here; the freed source alone is enough to refuse the copy.
    EXPECT_EQ(ORVIK_CopyGlobal(wh_, "y", other, "x"), ERR_WORKSPACE_INACTIVE);
    set_thread_error(0);
    ORVIK_FreeWorkspace(other);
    EXPECT_EQ(get_thread_error(), ERR_WORKSPACE_INACTIVE);
    // Freeing a workspace does not free the handles of its programs for the host, so this one is
    // still released on its own.
    ORVIK_FreeProgram(orphan);
}

// The blocked transpose of a large matrix and the plain one of a matrix just
// below the size where blocking starts give the same exact result; a vector
// is copied as it stands.
TEST(Transposes, LargeAndSmallMatricesAndVectors) {
    for (const auto& [rows, cols] :
         {std::pair<int64_t, int64_t>{400, 400}, {399, 400}, {1, 7}, {7, 1}, {123, 457}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
        std::vector<double> m(size_t(rows * cols)), t(m.size(), -1);
        // The values differ by steps of one half, which a double holds exactly, so a misplaced
        // element is noticed and == is a sound comparison.
        for (size_t i = 0; i < m.size(); ++i) m[i] = double(i) * 0.5 - 7;
        transpose_real(m.data(), rows, cols, t.data());
        bool exact = true;
        // The flag gathers the outcome into one expectation for the whole matrix. The element at
        // row r, column c moves from r * cols + c to c * rows + r.
        for (int64_t r = 0; r < rows && exact; ++r)
            for (int64_t c = 0; c < cols; ++c)
                if (t[size_t(c * rows + r)] != m[size_t(r * cols + c)]) exact = false;
        EXPECT_TRUE(exact);
    }
}

TEST(Transposes, RowsBecomeColumns) {
    const double m[] = {1, -1, 2, std::nan(""), 3, 0};
    double t[6];
    double max = -100;
    transpose_with_max(m, 2, 3, t, &max);
    // The NaN opens the second row and does not disturb the maximum of the others, 3. When the NaN
    // is the very first element, as further down, the maximum is NaN.
    EXPECT_EQ(max, 3);
    EXPECT_EQ(t[0], 1);
    // The rows are 1, -1, 2 and NaN, 3, 0, so the result runs 1, NaN, -1, 3, 2, 0.
    EXPECT_TRUE(std::isnan(t[1]));
    EXPECT_EQ(t[2], -1);
    EXPECT_EQ(t[3], 3);
    transpose_scaled(m, 1, 3, t, 2);
    // The last argument is a factor applied to each element on the way: 1, -1, 2 become 2, -2, 4.
    EXPECT_EQ(block(t, 3), (std::vector<double>{2, -2, 4}));
    const double pairs[] = {1, 2, 3, 4, 5, 6, 7, 8}; // 2 x 2 of pairs
    double tp[8];
    transpose_pairs(pairs, 2, 2, tp);
    // A pair moves as a unit: (3, 4) and (5, 6) change places while the order inside them stays.
    EXPECT_EQ(block(tp, 8), (std::vector<double>{1, 2, 5, 6, 3, 4, 7, 8}));
    const double nan_first[] = {std::nan(""), 5};
    transpose_with_max(nan_first, 1, 2, t, &max);
    EXPECT_TRUE(std::isnan(max));
    ArgMatrix_s* rec = alloc_arg_matrix();
    ASSERT_NE(rec, nullptr);
    *rec = {nullptr, 0, 0, 0, 0};
    // The record was filled with nulls and zeros first, because freeing it looks at its fields;
    // without a data block just the record goes.
    ORVIK_FreeMatrix(rec);
    // Blocks from the fixed-size allocators can be resized and freed by the general calls, so they
    // share one allocator.
    engine_free(engine_realloc(alloc_block24(), 100));
    engine_free(alloc_block48());
}

} // namespace

// Procedures that reach their values by other roads: recursion, a threadfor
// body, an argument grown in place, and names that are no procedure.
TEST_F(Host, CalledProceduresRecurseRunThreadsAndGrowTheirArguments) {
    // fact calls itself, squares writes a different element of r in each pass of its threadfor,
    // and grow assigns longer values to its own parameters. The last two names are defined but are
    // not procedures.
    ASSERT_EQ(run("proc (1) = fact(n); if n <= 1; retp(1); endif; retp(n * fact(n - 1)); endp;"
                  "proc (1) = squares(n); local r; r = zeros(n, 1);"
                  "threadfor i (1, n, 1); r[i] = i * i; threadendfor; retp(r); endp;"
                  "proc (2) = grow(a, s); a = a | 9; s = s $+ \"!\"; retp(a, s); endp;"
                  "fn twice(x) = 2 * x;"
                  "keyword kw(s); print s; endp;"),
              0)
        << t_err;
    ProgramHandle_struct* carrier = ORVIK_CompileEmpty(wh_, 0);
    ASSERT_NE(carrier, nullptr);

    ArgList_s* args = ORVIK_CreateArgList();
    const double five[] = {5};
    ASSERT_EQ(ORVIK_PutMatrixArg(args, ORVIK_MakeMatrix(1, 1, five), 0), 0);
    ArgList_s* out = ORVIK_CallProc(carrier, "fact", args);
    ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
    ASSERT_EQ(out->count, 1);
    // 5 * 4 * 3 * 2 * 1: each level of the recursion has to keep its own n until the inner call
    // returns.
    EXPECT_EQ(*static_cast<double*>(out->entries[0].data), 120);
    ORVIK_FreeArgList(out);

    out = ORVIK_CallProc(carrier, "squares", args);
    ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
    ASSERT_EQ(out->count, 1);
    // The same argument list serves this call too; n is 5, so r has 5 rows.
    EXPECT_EQ(out->entries[0].rows, 5u);
    EXPECT_EQ(block(static_cast<const double*>(out->entries[0].data), 5),
              (std::vector<double>{1, 4, 9, 16, 25}));
    ORVIK_FreeArgList(out);
    ORVIK_FreeArgList(args);

    // The procedure's grown copies come back; the host's values stay as lent.
    ArgList_s* lent = ORVIK_CreateArgList();
    const double v[] = {1, 2};
    ASSERT_EQ(ORVIK_PutMatrixArg(lent, ORVIK_MakeMatrix(2, 1, v), 0), 0);
    ASSERT_EQ(ORVIK_PutStringArg(lent, ORVIK_MakeString("hi"), 0), 0);
    // If the first call had grown the lent values, the second round would return 4 rows and
    // "hi!!".
    for (int round = 0; round < 2; ++round) {
        out = ORVIK_CallProc(carrier, "grow", lent);
        ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
        ASSERT_EQ(out->count, 2);
        EXPECT_EQ(out->entries[0].rows, 3u);
        EXPECT_EQ(block(static_cast<const double*>(out->entries[0].data), 3),
                  (std::vector<double>{1, 2, 9}));
        ArgString_s* s = ORVIK_TakeStringArg(out, 2);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->data, "hi!");
        ORVIK_FreeString(s);
        ORVIK_FreeArgList(out);
        EXPECT_EQ(lent->entries[0].rows, 2u);
        // The entries are read in place here, not through a Get copy, so it is the lent blocks
        // themselves that are shown unchanged.
        EXPECT_EQ(block(static_cast<const double*>(lent->entries[0].data), 2),
                  (std::vector<double>{1, 2}));
        EXPECT_STREQ(static_cast<const char*>(lent->entries[1].data), "hi");
    }
    ORVIK_FreeArgList(lent);

    // A function and a keyword are no procedures to call: the run of the
    // call fails.
    EXPECT_EQ(ORVIK_CallProc(carrier, "twice", nullptr), nullptr);
    EXPECT_EQ(get_thread_error(), 493);
    EXPECT_EQ(ORVIK_CallProc(carrier, "kw", nullptr), nullptr);
    EXPECT_EQ(get_thread_error(), 493);
    // So does a call without the argument the procedure takes; the carrier
    // still calls a procedure afterwards.
    EXPECT_EQ(ORVIK_CallProc(carrier, "squares", nullptr), nullptr);
    ArgList_s* one = ORVIK_CreateArgList();
    ASSERT_EQ(ORVIK_PutMatrixArg(one, ORVIK_MakeMatrix(1, 1, five), 0), 0);
    // The carrier has just been through three failed calls, so a right answer here shows that they
    // left nothing behind that spoils the next one.
    out = ORVIK_CallProc(carrier, "fact", one);
    ASSERT_NE(out, nullptr) << get_thread_error() << t_err;
    EXPECT_EQ(*static_cast<double*>(out->entries[0].data), 120);
    ORVIK_FreeArgList(out);
    ORVIK_FreeArgList(one);
    ORVIK_FreeProgram(carrier);
}
