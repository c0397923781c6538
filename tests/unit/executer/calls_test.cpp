// Procedure calls and returns: argument and return checks, the layout of
// locals and extra arguments, ownership between call levels, the trace and
// currentprocname.
#include "executer_fixture.h"

namespace {

using Calls = ExecuterTest;

// As a double the result is a NaN, since every exponent bit is set, so it can't equal an ordinary
// number. The code sits in the low 32 bits: 2075 gives 0x7FFFFFFF0000081B.
constexpr uint64_t marker_bits(uint32_t code) {
    return 0x7FFFFFFF00000000ull | code;
}

// A malloc'd string a host hands over: the test knows its address.
struct HandedString {
    // Nothing here frees data: it comes from calloc so that whichever slot ends up owning it can.
    // The size is rounded up to whole 8-byte words, so "first" takes 6 bytes with its terminator
    // and (6 + 7) / 8 = 1 word; entry holds both counts.
    explicit HandedString(const char* text) {
        const size_t size = std::strlen(text) + 1;
        data = calloc((size + 7) / 8, 8);
        std::memcpy(data, text, size);
        entry = ArgEntry_s{STRING, 1, 0, 0, size, data, 0, (size + 7) / 8, 0, 1};
    }
    void* data;
    ArgEntry_s entry;
};

TEST_F(Calls, ReturningALocalHandsItsDataToTheCallerWithoutACopy) {
    Code body;
    // Slots number the parameters first and the locals after them, so slot 1 is the argument
    // "first" and f's own local would be slot 3.
    body.operand(LMAT, 1);
    const uint64_t f = procedure("f", 2, 1, 1, body);
    HandedString a("first"), b("second");
    Code c;
    // The code holds the addresses of the entries, so a and b must outlive the run.
    c.operand(PROC, f).operand(PUSHFREEABLEARGUMENT, uint64_t(&a.entry));
    c.operand(PUSHFREEABLEARGUMENT, uint64_t(&b.entry)).u32(CALLPROC).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << error_text();
    ASSERT_EQ(top_, 1);
    // Equal pointers show a move, which equal text alone would not; the cleared NOT_OWNED bits
    // then make the caller's slot the owner.
    EXPECT_EQ(stack_[1].data, a.data);
    EXPECT_EQ(stack_[1].type & tw::NOT_OWNED, 0u);
    EXPECT_STREQ(static_cast<char*>(stack_[1].data), "first");
    // The second argument went with its frame (the sanitizer build sees
    // any leak); the call level is left.
    EXPECT_EQ(ctx_->call_depth, 0);
    EXPECT_EQ(ctx_->frame_index, 0);
    EXPECT_EQ(ctx_->frame, &ctx_->frames[0]);
}

TEST_F(Calls, ReturningAGlobalGivesAnOwnedCopy) {
    std::vector<double> m = {1, 2, 3, 4};
    const uint64_t x = global_matrix("x", m, 2, 2);
    Code body;
    body.operand(MAT, x);
    // Without arguments and locals, and with an argument.
    const uint64_t g0 = procedure("g0", 0, 1, 0, body);
    const uint64_t g1 = procedure("g1", 1, 1, 0, body);
    for (bool with_arg : {false, true}) {
        Code c;
        c.operand(PROC, with_arg ? g1 : g0);
        if (with_arg) c.integer(5);
        c.u32(CALLPROC).u32(AUTOSTOP);
        ASSERT_EQ(run(c), EXLOOP_FINISHED) << with_arg;
        ASSERT_EQ(top_, 1);
        // The global uses the vector's own storage, as the check of value_of(x) below shows. A
        // result that shared it would have StackWhack release memory that belongs to the vector.
        EXPECT_NE(stack_[1].data, m.data());
        EXPECT_EQ(stack_[1].type, uint32_t(MAT));
        EXPECT_EQ(static_cast<double*>(stack_[1].data)[3], 4.0);
        EXPECT_EQ(value_of(x).data, m.data());
        StackWhack(&ws_, stack_.data(), hash_, top_);
        top_ = 0;
        *ctx_ = ExecContext{};
    }
}

TEST_F(Calls, ArgumentAndReturnChecks) {
    Code one_value;
    one_value.integer(1);
    Code two_values;
    two_values.integer(1).integer(2);
    // After its name a row gives the declared arguments, the declared results and the count
    // passed. Each row breaks one rule: "returns" leaves two values where one is declared, and
    // "old format" has matching counts, so only its -2 in place of -3 is refused.
    RefusedCall cases[] = {
        {"too many", 2, 1, 3, one_value, {}, -3, 159, "'p' expected 2 arguments, received 3"},
        {"too few", 1, 1, 0, one_value, {}, -3, 159, "'p' expected 1 argument, received 0"},
        {"typed",
         1,
         1,
         1,
         one_value,
         {MAT},
         -3,
         165,
         "Argument 1, found STRING   , expected MATRIX   "},
        {"returns", 0, 1, 0, two_values, {}, -3, 168, ""},
        {"old format", 0, 1, 0, one_value, {}, -2, 66, "p"},
    };
    for (RefusedCall& k : cases) {
        Code c;
        c.operand(PROC, procedure_of(k));
        for (int i = 0; i < k.passed; ++i) c.string("arg");
        c.u32(CALLPROC).u32(AUTOSTOP);
        expect_refused(c, k, k.what);
        reset();
    }
}

TEST_F(Calls, UndefinedProcedureAndOldCompiler) {
    const uint64_t u = global("undefined_proc");
    // The symbol becomes a procedure by its kind alone, with no compiled body behind it, so the
    // call has nothing to run.
    global_symbol_record(&ws_, int64_t(u))->kind = PROC;
    Code c;
    c.operand(PROC, u).u32(CALLPROC).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    EXPECT_EQ(message_numbers(), std::vector<int>{293});
    // The second half reads stack_[1] and messages()[0], so the values and messages of the failed
    // run must be gone first.
    top_ = 0;
    reset();

    Code body;
    body.integer(9);
    const uint64_t old = procedure("old", 0, 1, 0, body, {}, false, -3, 14);
    Code d;
    d.operand(PROC, old).u32(CALLPROC).u32(AUTOSTOP);
    EXPECT_EQ(run(d), EXLOOP_FINISHED);
    EXPECT_EQ(stack_[1].inl.d, 9.0);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages()[0].text, "Warning: old was compiled under version 14.1.4\n");
}

TEST_F(Calls, LocalsStartEmptyAndExtraArgumentsSitAboveThem) {
    // e(a, ...) with two locals: the extras are forwarded by "..."; a local
    // read before it is set fails.
    Code forward;
    forward.u32(1952);
    // One parameter, two results and two locals, with the last flag admitting extra arguments. Of
    // the three values passed, 1 fills the parameter, while "x" and "y" lie past the unset locals
    // and become the two results; extras counted from too low a slot would forward a local
    // instead.
    const uint64_t e = procedure("e", 1, 2, 2, forward, {}, true);
    HandedString x("x"), y("y");
    Code c;
    c.operand(PROC, e).integer(1).operand(PUSHFREEABLEARGUMENT, uint64_t(&x.entry));
    c.operand(PUSHFREEABLEARGUMENT, uint64_t(&y.entry)).u32(CALLPROC).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << error_text();
    ASSERT_EQ(top_, 2);
    EXPECT_STREQ(static_cast<char*>(stack_[1].data), "x");
    EXPECT_STREQ(static_cast<char*>(stack_[2].data), "y");
    for (int i : {1, 2}) EXPECT_EQ(stack_[i].type & tw::NOT_OWNED, 0u) << i;
    StackWhack(&ws_, stack_.data(), hash_, top_);
    top_ = 0;
    reset();

    // With exactly the declared arguments "..." pushes nothing.
    const uint64_t h = procedure("h", 1, 0, 0, forward, {}, true);
    Code exact;
    exact.operand(PROC, h).integer(1).u32(CALLPROC).u32(AUTOSTOP);
    EXPECT_EQ(run(exact), EXLOOP_FINISHED);
    EXPECT_EQ(top_, 0);
    reset();

    Code read_local;
    read_local.operand(LMAT, 1);
    const uint64_t l = procedure("l", 0, 1, 1, read_local);
    Code r;
    r.operand(PROC, l).u32(CALLPROC).u32(AUTOSTOP);
    EXPECT_EQ(run(r), EXLOOP_FAILED);
    EXPECT_EQ(message_numbers(), std::vector<int>{152});
}

TEST_F(Calls, FailureInsideAProcedureReleasesItsArguments) {
    // The callee fails with a wrong return count while its owned argument
    // and a temporary (a join) are on the stack, beside a constant; the
    // traceback names it.
    Code body;
    // STRADD leaves one owned temporary, and "another" makes a second value where one result is
    // declared, which is what fails. Slots 1 to 3 then hold the argument, the join and the
    // constant.
    body.string("tempo").string("rary").u32(STRADD).string("another");
    const uint64_t p = procedure("broken", 1, 1, 0, body);
    Code c;
    c.line(4).operand(PROC, p).string("argument").u32(CALLPROC).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    EXPECT_EQ(message_numbers(), std::vector<int>{168});
    // What the slots owned is freed. (A constant that the callee's decoded
    // form pushes is a view of that form's own copy of its text, which
    // nothing frees.)
    for (int i = 1; i <= 3; ++i) {
        // Only slot 3, the constant, may keep its pointer, and only as a BORROWED view; the
        // argument and the join must be cleared.
        if (i < 3 || (stack_[i].type & tw::NOT_OWNED) != tw::BORROWED) {
            EXPECT_EQ(stack_[i].data, nullptr) << i;
        }
    }
    // The active-call note, then the call-stack line of the running procedure.
    bool active = false;
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list; the two
    // messages must be neighbours.
    for (size_t i = 0; i + 1 < messages().size(); ++i)
        active |= messages()[i].text == "Currently active call:" &&
                  messages()[i + 1].kind == ERROR_KIND_CALL_STACK &&
                  messages()[i + 1].text == "broken" && messages()[i + 1].line == 4;
    EXPECT_TRUE(active);
}

TEST_F(Calls, TraceShowsNestedCallsIndented) {
    Code inner;
    const uint64_t g = procedure("g", 0, 0, 0, inner);
    Code outer;
    outer.operand(PROC, g).u32(CALLPROC);
    const uint64_t f = procedure("f", 0, 0, 0, outer);
    ctx_->trace_flags = 1 | 0x08;
    Code c;
    c.operand(PROC, f).u32(CALLPROC).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << error_text();
    EXPECT_EQ(output_text(), "(+f)\n\t(+g)\n\t(-g)\n(-f)\n");
}

TEST_F(Calls, CurrentProcName) {
    Code name_here;
    name_here.u32(MARKER).u64(marker_bits(2075)).u32(2075);
    Code name_up;
    // The marker stands before the arguments and the word after them. The 1 asks for one level up,
    // so from "up" called by the main code the answer is the main code's empty name, not "up".
    name_up.u32(MARKER).u64(marker_bits(2075)).integer(1).u32(2075);
    const uint64_t own = procedure("own", 0, 1, 0, name_here);
    const uint64_t up = procedure("up", 0, 1, 0, name_up);
    struct Case {
        Code code;
        const char* expected;
    } cases[] = {
        {name_here, ""},
        {Code().operand(PROC, own).u32(CALLPROC), "own"},
        {Code().operand(PROC, up).u32(CALLPROC), ""},
    };
    for (Case& k : cases) {
        k.code.u32(AUTOSTOP);
        ASSERT_EQ(run(k.code), EXLOOP_FINISHED) << k.expected << error_text();
        ASSERT_EQ(top_, 1);
        EXPECT_EQ(stack_[1].type, uint32_t(STRING));
        EXPECT_STREQ(static_cast<char*>(stack_[1].data), k.expected);
        StackWhack(&ws_, stack_.data(), hash_, top_);
        top_ = 0;
        *ctx_ = ExecContext{};
    }
}

TEST_F(Calls, FrameSetupDepthLimit) {
    ctx_->frame = &ctx_->frames[0];
    ctx_->frame_index = MAX_FRAME_INDEX;
    Code c;
    c.operand(PROC, 64).u32(0);
    const char* pos = c.data() + 4;
    EXPECT_EQ(op_frame_setup(&ws_, ctx_.get(), stack_.data(), hash_, &pos, 0), 0);
    // The last frame allowed has index MAX_FRAME_INDEX + 1, so frames needs an element there; from
    // that index the next setup is refused with -70 and pos stays on the operand.
    EXPECT_EQ(ctx_->frame_index, MAX_FRAME_INDEX + 1);
    EXPECT_EQ(ctx_->frames[MAX_FRAME_INDEX + 1].record, 64u);
    pos = c.data() + 4;
    EXPECT_EQ(op_frame_setup(&ws_, ctx_.get(), stack_.data(), hash_, &pos, 0), -70);
    EXPECT_EQ(pos, c.data() + 4);
}

} // namespace
