// The global symbol table: insert, find, remove, purge and new with its
// cleanup handlers, and the compile-time lookup with its cross-reference file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "globals.h"
#include "source_files.h"
#include "hooks.h"

namespace {

// The three hooks are plain functions with no context argument, so what they capture has to live
// at file scope. Globals::init clears these before it installs the hooks, which keeps one test's
// output out of the next.
std::string g_out;
std::string g_err;
std::vector<formatted_error> g_records;
void capture_out(const char* text) {
    g_out += text;
}
void capture_err(const char* text) {
    g_err += text;
}
// The record is copied, so a test can still read its number after the call that posted it has
// returned.
void capture_record(const formatted_error* r) {
    g_records.push_back(*r);
}

// Globals::init does not reset these two. A test that counts handler calls must reset the counter
// itself just before the calls it measures.
std::vector<void*> g_cleanup_args;
int g_cleanup_calls = 0;
void cleanup_a(void* arg) {
    ++g_cleanup_calls;
    g_cleanup_args.push_back(arg);
}
// Handlers are stored by address, so a second function is needed to get a second entry. It counts
// through cleanup_a, so both add to the same totals.
void cleanup_b(void* arg) {
    cleanup_a(arg);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Globals : public ::testing::Test {
  protected:
    void SetUp() override { init(20); }
    void TearDown() override { done(); }
    // The limit must be in ws before global_symbol_table_init runs, because the table takes its
    // maximum from there. A failed ASSERT_EQ leaves only this helper, and the hooks then stay
    // uninstalled.
    void init(int32_t maximum) {
        ws = WorkspaceInfo{};
        ws.maxglobals = maximum;
        ASSERT_EQ(global_symbol_table_init(&ws), 0);
        g_out.clear();
        g_err.clear();
        g_records.clear();
        set_output_hook(capture_out);
        set_error_hook(capture_err);
        set_fmt_error_hook(capture_record);
    }
    // Empties the workspace while the table still exists, then frees the table and the source file
    // list. The expected -1 is what workspace_new returns when it succeeds. A test may call done
    // and then init to get a table of another size; TearDown then runs done on the new one.
    void done() {
        EXPECT_EQ(workspace_new(&ws), -1);
        global_symbol_table_free(&ws);
        source_file_list_free(ws.source_files);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    GlobalSymbolTable* t() { return ws.globals; }
    // Offsets are in bytes, 64 to a record, so the first real symbol is at 64. Resolve them anew
    // after a removal: later records move down, and an old offset may then lead to another symbol.
    GlobalSymbolRecord* rec(int64_t offset) { return global_symbol_record(&ws, offset); }
    // Gives a symbol an owned matrix of n elements.
    void give_matrix(int64_t offset, int64_t n) {
        ValueDescriptor* v = &rec(offset)->value;
        v->type = MAT;
        // The block belongs to the symbol from here on; no test frees it.
        v->data = calloc(n, sizeof(double));
        v->rows = 1;
        v->cols = n;
        v->count = n;
    }
    // Lists the names in index order, leaving out the sentinel in entry 0. strnlen stops at 32, so
    // a name that fills its whole field is read without relying on a terminator.
    std::vector<std::string> index_names() {
        std::vector<std::string> names;
        for (uint32_t i = 1; i < t()->count; ++i)
            names.emplace_back(t()->names[i].name, strnlen(t()->names[i].name, 32));
        return names;
    }
    // Checks that neighbouring names ascend ignoring case, and that no entry points past the
    // records in use. With a count of 5 the offsets must stay below 320, so the last record
    // allowed is the one at 256.
    void expect_index_consistent() {
        for (uint32_t i = 1; i < t()->count; ++i) {
            EXPECT_LE(strncasecmp(t()->names[i - 1].name, t()->names[i].name, 32), 0);
            EXPECT_LT(t()->names[i].record_offset, uint64_t(t()->count) * 64);
        }
    }
    WorkspaceInfo ws;
};

TEST_F(Globals, NewTableHoldsOnlyTheSentinel) {
    EXPECT_EQ(t()->maximum, 20);
    // The count includes the sentinel, so an empty table has 1 and a table with n symbols has n +
    // 1.
    EXPECT_EQ(t()->count, 1u);
    EXPECT_EQ(t()->names[0].name[0], '\0');
    EXPECT_EQ(t()->names[0].record_offset, 0u);
    // The sentinel's empty name names no symbol, and none can be made with it.
    EXPECT_EQ(global_symbol_lookup(&ws, "", 0), -1);
    EXPECT_EQ(global_symbol_lookup(&ws, "", 1), -1);
    EXPECT_EQ(t()->count, 1u);
}

TEST_F(Globals, InsertAndFindIgnoringCaseOverThirtyTwoCharacters) {
    // The last argument selects the action for a missing name: 1 creates it, 0 returns -1. Offset
    // 0 belongs to the sentinel, which is why a real symbol must be greater than 0.
    const int64_t abc = global_symbol_lookup(&ws, "abc", 1);
    ASSERT_GT(abc, 0);
    // A new symbol starts as kind MAT with a value type of 0, which means that it has no value
    // yet.
    EXPECT_EQ(rec(abc)->kind, MAT);
    EXPECT_EQ(rec(abc)->value.type, 0u);

    // Names count only up to 32 characters. With 32 q's in front, the endings "first" and "second"
    // are both cut off and lead to the same symbol.
    const std::string long_a(32, 'q');
    const int64_t q = global_symbol_lookup(&ws, (long_a + "first").c_str(), 1);
    const int64_t zed = global_symbol_lookup(&ws, "Zed", 1);
    const int64_t m = global_symbol_lookup(&ws, "m", 1);

    struct {
        std::string name;
        int64_t offset;
    } finds[] = {
        {"ABC", abc},
        {"aBc", abc},
        {"zed", zed},
        {"M", m},
        {long_a + "second", q}, // differs only after the 32nd character
        {std::string(32, 'Q'), q},
        {"ab", -1},
        {"abcd", -1},
        {"nothere", -1},
    };
    for (const auto& f : finds)
        EXPECT_EQ(global_symbol_lookup(&ws, f.name.c_str(), 0), f.offset) << f.name;

    EXPECT_EQ(global_symbol_lookup(&ws, "ABC", 1), abc); // no second symbol
    EXPECT_EQ(t()->count, 5u);
    // The index ignores case, so Zed comes last; plain byte order would put its capital first.
    // Index order also differs from record order here: m is second by name but was created last,
    // at 256.
    EXPECT_EQ(index_names(), (std::vector<std::string>{"abc", "m", long_a, "Zed"}));
    // Records are appended in creation order.
    EXPECT_EQ(abc, 64);
    EXPECT_EQ(q, 128);
    EXPECT_EQ(zed, 192);
    EXPECT_EQ(m, 256);
    expect_index_consistent();
}

TEST_F(Globals, FullTableRefusesNewSymbols) {
    done();
    // The maximum includes the sentinel, so 3 leaves room for two symbols and the third is
    // refused.
    init(3);
    EXPECT_GT(global_symbol_lookup(&ws, "a", 1), 0);
    EXPECT_GT(global_symbol_lookup(&ws, "b", 1), 0);
    EXPECT_EQ(global_symbol_lookup(&ws, "c", 1), -1);
    EXPECT_EQ(global_symbol_lookup(&ws, "A", 1), 64); // existing names are still found
    EXPECT_EQ(t()->count, 3u);
    // The plain lookup refuses silently. Only the compile-time lookup below turns a full table
    // into a counted and posted error.
    EXPECT_TRUE(g_err.empty());

    uint32_t statement = 0, errors = 0, status = 0, stop = 0;
    // The compile state holds pointers to the caller's counters and flags, so the lookup reports
    // through these local variables, and they must outlive its use.
    GlobalCompileState cs{};
    cs.ws = &ws;
    cs.statement_errors = &statement;
    cs.error_count = &errors;
    cs.status = &status;
    cs.stop_flag = &stop;
    EXPECT_EQ(compile_global_symbol(&cs, "c", GLOBAL_FIND_OR_CREATE, 0, 0, 7), -1);
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(stop, 1u);
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0].number, 26);
    EXPECT_STREQ(g_records[0].name, "c");
}

TEST_F(Globals, RemovingASymbolMovesTheLaterRecordsDown) {
    // Creation order gives first, b and z the records 1, 2 and 3, at 64, 128 and 192. By name,
    // first sits between b and z in entry 2, so its entry and record numbers differ and a mix-up
    // of the two would show.
    const int64_t first = global_symbol_lookup(&ws, "first", 1);
    const int64_t b = global_symbol_lookup(&ws, "b", 1);
    const int64_t z = global_symbol_lookup(&ws, "z", 1);
    give_matrix(first, 4);
    give_matrix(z, 2);
    ASSERT_EQ(first, 64);
    uint32_t entry;
    ASSERT_TRUE(global_symbol_search(t(), "first", &entry));

    // The arguments are an index entry and a record number, which is the offset divided by 64.
    // Removing record 1 moves b from 128 to 64 and z from 192 to 128, and the entries of both must
    // follow.
    EXPECT_EQ(remove_global_symbol(&ws, entry, 1), 0);
    EXPECT_EQ(global_symbol_lookup(&ws, "first", 0), -1);
    EXPECT_EQ(global_symbol_lookup(&ws, "b", 0), b - 64);
    EXPECT_EQ(global_symbol_lookup(&ws, "z", 0), z - 64);
    EXPECT_EQ(rec(z - 64)->value.cols, 2); // the record moved with its value
    EXPECT_EQ(index_names(), (std::vector<std::string>{"b", "z"}));
    expect_index_consistent();

    // Entries and records that name no symbol are refused.
    EXPECT_EQ(remove_global_symbol(&ws, 0, 0), 25);
    // Only entries 0 to 2 remain, so 9 is out of range. An entry and a record that are each valid
    // but do not belong together are refused as well, as the next call shows.
    EXPECT_EQ(remove_global_symbol(&ws, 9, 9), 25);
    EXPECT_EQ(remove_global_symbol(&ws, 1, 2), 25); // entry 1 is b, record 1
    EXPECT_EQ(t()->count, 3u);
}

TEST_F(Globals, PurgeDropsUndefinedSymbols) {
    // What counts as undefined depends on the kind: a scalar is kept without data or rows, a
    // string with one row but no data is dropped, and a function marked PROC_HAS_GLOBALS is
    // dropped although it has data. The names are in alphabetical order, so the kept ones can be
    // compared directly with the index.
    struct {
        const char* name;
        SymbolKind kind;
        int64_t rows, cols;
        uint32_t type;
        bool with_data;
        bool kept;
    } cases[] = {
        {"declared", PROC, 0, 0, PROC, false, false},
        {"defined", PROC, 1, 0, PROC, true, true},
        {"globref", FUN, 1, 0, FUN | tw::PROC_HAS_GLOBALS, true, false},
        {"kw", KEYWORD, 1, 0, KEYWORD, true, true},
        {"mat0", MAT, 0, 0, MAT, false, false},
        {"mat1", MAT, 2, 2, MAT, true, true},
        {"mat2", MAT, 0, 0, MAT, false, false}, // two undefined in a row
        {"scal", SCALAR, 0, 0, tw::SCALAR_WORD, false, true},
        {"str0", STRING, 1, 0, STRING, false, false},
        {"str1", STRING, 1, 3, STRING, true, true},
    };
    for (const auto& c : cases) {
        const int64_t off = global_symbol_lookup(&ws, c.name, 1);
        GlobalSymbolRecord* r = rec(off);
        r->kind = c.kind;
        r->value.type = c.type;
        r->value.rows = c.rows;
        r->value.cols = c.cols;
        if (c.with_data) {
            r->value.data = calloc(4, sizeof(double));
            r->value.count = 4;
        }
    }
    // With 1 as the last argument the undefined symbols are removed, and the result is their
    // number: declared, globref, mat0, mat2 and str0 make 5.
    EXPECT_EQ(purge_undefined_symbols(&ws, 1), 5);
    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.kept) expected.push_back(c.name);
    EXPECT_EQ(index_names(), expected);
    expect_index_consistent();
    for (const auto& c : cases) {
        const int64_t off = global_symbol_lookup(&ws, c.name, 0);
        // A dropped name gives -1, which must not be passed to rec.
        if (c.kept) {
            EXPECT_EQ(rec(off)->kind, c.kind) << c.name; // offsets still lead to their records
        }
    }
}

TEST_F(Globals, PurgeWithoutRemovalListsProceduresWithoutCode) {
    const char* names[] = {"p1", "p2", "p3"};
    for (const char* n : names) rec(global_symbol_lookup(&ws, n, 1))->kind = PROC;
    GlobalSymbolRecord* p2 = rec(global_symbol_lookup(&ws, "p2", 0));
    // The data pointer is what makes p2 defined; the contents of the block are not looked at here.
    p2->value.data = malloc(8);
    p2->value.rows = 1;
    rec(global_symbol_lookup(&ws, "m", 1))->kind = MAT;
    // With 0 nothing is removed. Only procedures are listed and counted, so the undefined matrix m
    // does not raise the result above 2.
    EXPECT_EQ(purge_undefined_symbols(&ws, 0), 2);
    EXPECT_EQ(g_out, "Procedure has no definition: p1\nProcedure has no definition: p3\n");
    EXPECT_EQ(t()->count, 5u);
}

TEST_F(Globals, NewEmptiesTheTableAndRunsTheCleanupHandlers) {
    give_matrix(global_symbol_lookup(&ws, "x", 1), 3);
    global_symbol_lookup(&ws, "y", 1);
    tbbAddressHashInsert(ws.cleanup_handlers, reinterpret_cast<void*>(&cleanup_a));
    tbbAddressHashInsert(ws.cleanup_handlers, reinterpret_cast<void*>(&cleanup_b));
    g_cleanup_calls = 0;
    g_cleanup_args.clear();

    EXPECT_EQ(workspace_new(&ws), -1);
    EXPECT_EQ(t()->count, 1u);
    EXPECT_EQ(global_symbol_lookup(&ws, "x", 0), -1);
    EXPECT_EQ(g_cleanup_calls, 2);
    // Each handler receives a null argument. As both entries are equal, the check does not depend
    // on the order in which the handlers run.
    EXPECT_EQ(g_cleanup_args, (std::vector<void*>{nullptr, nullptr}));
    EXPECT_EQ(tbbAddressHashSize(ws.cleanup_handlers), 0);

    workspace_clear_state(&ws); // handlers run once, then are forgotten
    EXPECT_EQ(g_cleanup_calls, 2);
    EXPECT_EQ(global_symbol_lookup(&ws, "x", 1), 64); // records are reused from the start
}

TEST_F(Globals, RegisterCleanupHandlerIntrinsic) {
    // Operands start at slot 1, and the last argument of the intrinsic is the index of the top
    // one.
    ValueDescriptor stack[4];
    memset(stack, 0, sizeof stack);
    stack[1].type = tw::SCALAR_WORD;
    // The handle is the function's address as a double, and asking for it is what makes the number
    // acceptable later. No workspace is passed, so cleanup_b stays unknown only as long as nothing
    // in this program asks for its handle.
    stack[1].inl.d = cleanup_handler_handle(&cleanup_a);
    EXPECT_EQ(stack[1].inl.d, static_cast<double>(reinterpret_cast<uintptr_t>(&cleanup_a)));
    EXPECT_EQ(intrinsic_registercleanuphandler(&ws, stack, nullptr, 1), 0);
    EXPECT_EQ(tbbAddressHashExists(ws.cleanup_handlers, reinterpret_cast<void*>(&cleanup_a)), 1);
    EXPECT_EQ(cleanup_handler_handle(nullptr), 0);

    // A number the engine did not hand out would be called as code: the
    // address of a function that was never handed out, and plain numbers.
    const double unknown_function = static_cast<double>(reinterpret_cast<uintptr_t>(&cleanup_b));
    struct {
        uint32_t type;
        bool as_string;
        int top;
        int result;
        double number;
    } errors[] = {
        {tw::SCALAR_WORD, false, 0, -105, 0},              // no operand
        {tw::SCALAR_WORD | tw::TARGET, false, 1, -105, 0}, // an assignment target
        {STRING, true, 1, -71, 0},                         // not a number
        {tw::SCALAR_WORD, false, 1, -71, unknown_function},
        {tw::SCALAR_WORD, false, 1, -71, 12345},
        {tw::SCALAR_WORD, false, 1, -71, 1},
        {tw::SCALAR_WORD, false, 1, -71, 0},
    };
    for (const auto& e : errors) {
        // Each call consumes its operand, so the stack is built again for every row.
        memset(stack, 0, sizeof stack);
        stack[1].type = e.type;
        stack[1].inl.d = e.number;
        if (e.as_string) {
            // The two columns are the letter and its terminating zero. This is the only row that
            // owns a block, so it alone tests that the refusal frees the operand.
            stack[1].data = strdup("f");
            stack[1].rows = 1;
            stack[1].cols = 2;
        }
        EXPECT_EQ(intrinsic_registercleanuphandler(&ws, stack, nullptr, e.top), e.result);
        EXPECT_EQ(stack[1].data, nullptr); // the unwinding freed the operand
    }
    // Only cleanup_a was accepted; none of the refused rows added an entry.
    EXPECT_EQ(tbbAddressHashSize(ws.cleanup_handlers), 1);
    g_cleanup_calls = 0;
    workspace_clear_state(&ws);
    EXPECT_EQ(g_cleanup_calls, 1);
}

// Adds a compile state whose pointers lead to the fixture's own counters. GoogleTest builds a new
// fixture for each test, so the counters start at 0.
class CompileLookup : public Globals {
  protected:
    void SetUp() override {
        Globals::SetUp();
        cs = GlobalCompileState{};
        cs.ws = &ws;
        cs.statement_errors = &statement;
        cs.error_count = &errors;
        cs.status = &status;
        cs.stop_flag = &stop;
    }
    GlobalCompileState cs;
    uint32_t statement = 0, errors = 0, status = 0, stop = 0;
};

TEST_F(CompileLookup, Modes) {
    const int64_t have = global_symbol_lookup(&ws, "have", 1);
    // The rows run on one table and build on each other. With index_variables at 1, jdx is refused
    // but idx is found, because an earlier row has already asked for idx; moving rows changes the
    // results. A failed find of new1 is not counted as an error, whereas creating the existing
    // have is.
    struct {
        const char* name;
        int mode;
        uint32_t index_variables;
        bool found;
        bool counted;
    } cases[] = {
        {"have", GLOBAL_FIND_OR_CREATE, 0, true, false},
        {"HAVE", GLOBAL_FIND_ONLY, 0, true, false},
        {"have", GLOBAL_CREATE_ONLY, 0, false, true},
        {"have", GLOBAL_INDEX_VARIABLE, 0, true, false},
        {"new1", GLOBAL_FIND_ONLY, 0, false, false},
        {"new2", GLOBAL_CREATE_ONLY, 0, true, false},
        {"new3", GLOBAL_FIND_OR_CREATE, 0, true, false},
        {"idx", GLOBAL_INDEX_VARIABLE, 0, false, true},
        {"jdx", GLOBAL_INDEX_VARIABLE, 1, false, true},
        {"idx", GLOBAL_INDEX_VARIABLE, 1, true, false},
    };
    for (const auto& c : cases) {
        errors = 0;
        cs.index_variables = c.index_variables;
        const int64_t off = compile_global_symbol(&cs, c.name, c.mode, 0, 1, 1);
        EXPECT_EQ(off >= 0, c.found) << c.name << " mode " << c.mode;
        EXPECT_EQ(errors, c.counted ? 1u : 0u) << c.name << " mode " << c.mode;
    }
    EXPECT_EQ(compile_global_symbol(&cs, "Have", GLOBAL_FIND_OR_CREATE, 0, 1, 1), have);
    EXPECT_TRUE(g_records.empty()); // none of these posts a message
}

TEST_F(CompileLookup, ForbiddenCreationAndReferenceMarks) {
    cs.no_new_globals = 1;
    // The same mode on a missing name goes uncounted in the Modes test. With no_new_globals set it
    // becomes error 474.
    EXPECT_EQ(compile_global_symbol(&cs, "fresh", GLOBAL_FIND_ONLY, 0, 0, 3), -1);
    EXPECT_EQ(errors, 1u);
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0].number, 474);
    EXPECT_EQ(global_symbol_lookup(&ws, "fresh", 0), -1);

    cs.no_new_globals = 0;
    const int64_t proc = global_symbol_lookup(&ws, "proc", 1);
    rec(proc)->kind = PROC;
    const int64_t data = global_symbol_lookup(&ws, "data", 1);
    ws.autoload = 1;
    compile_global_symbol(&cs, "proc", GLOBAL_FIND_OR_CREATE, 0, 0, 3);
    EXPECT_EQ(rec(proc)->value.type, 0u); // the resolver has not started
    cs.collects_references = 1;
    compile_global_symbol(&cs, "proc", GLOBAL_FIND_OR_CREATE, 0, 0, 3);
    compile_global_symbol(&cs, "data", GLOBAL_FIND_OR_CREATE, 0, 0, 3);
    // The mark depends on the kind: the procedure gets KEEP_BIT7, while data, still a MAT, gets
    // REFERENCED. Comparing the whole type word also shows that no other bit was set.
    EXPECT_EQ(rec(proc)->value.type, tw::KEEP_BIT7);
    EXPECT_EQ(rec(data)->value.type, tw::REFERENCED);
}

TEST_F(CompileLookup, CrossReferenceFileStaysSortedWithoutDuplicates) {
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/xref.txt";
    // Lookups add to an existing file, so lines left by an earlier run would spoil the comparison.
    remove(path.c_str());
    cs.xref_path = path.c_str();
    ws.compiler_trace = 3;
    global_symbol_lookup(&ws, "beta", 1);
    compile_global_symbol(&cs, "Mid", GLOBAL_FIND_OR_CREATE, 1, 0, 12);
    compile_global_symbol(&cs, "beta", GLOBAL_FIND_OR_CREATE, 1, 0, 3);
    compile_global_symbol(&cs, "zeta", GLOBAL_FIND_OR_CREATE, 1, 0, 40);
    compile_global_symbol(&cs, "Mid", GLOBAL_FIND_OR_CREATE, 1, 0, 12);  // the same line again
    compile_global_symbol(&cs, "alpha", GLOBAL_FIND_OR_CREATE, 0, 0, 1); // not traced
    const std::string pad(28, ' ');
    // A line is 39 bytes: the name padded to 32, the line number right-aligned in 6, and a
    // newline. The calls came as Mid, beta, zeta; sorting ignores case, so beta goes before Mid.
    EXPECT_EQ(read_file(path),
              "beta" + pad + "     3\n" + "Mid " + pad + "    12\n" + "zeta" + pad + "    40\n");

    ws.compiler_trace = 0;
    compile_global_symbol(&cs, "gamma", GLOBAL_FIND_OR_CREATE, 1, 0, 2);
    // With compiler_trace at 0 the request to trace gamma is ignored, and the file keeps its three
    // lines, 117 bytes.
    EXPECT_EQ(read_file(path).size(), 3u * 39u);
    EXPECT_TRUE(g_records.empty());

    // A file that cannot be written reports error 295.
    cs.xref_path = "/nonexistent-dir/xref.txt";
    EXPECT_EQ(xref_add(&cs, "x", 0, 1, nullptr), 295);
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0].number, 295);
}

} // namespace
