// The code-item layouts and the translation of code blocks into the
// decoded form: entries start on item boundaries, line markers fold into the
// entry they precede unless a jump lands between, common sequences become
// one entry, jumps resolve to entries, and code that cannot be read item by
// item is not translated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "executer/code_items.h"
#include "executer/decoded.h"
#include "executer/hot_words.h"
#include "executer_fixture.h"

namespace {

using decoded::Block;

// The op of a push of a global that takes an entry of kind.
decoded::Op global_then(decoded::Op kind) {
    return decoded::Op(decoded::E_GLOBAL_THEN + decoded::then_index(kind));
}

std::unique_ptr<Block> translate(const Code& code) {
    return std::unique_ptr<Block>(decoded::translate(code.data(), 0, code.size()));
}

// What every translation must hold: entries point back into the block at
// item starts, in order, each start maps to its entry and every resolved
// jump names an entry.
void expect_well_formed(const Block& b, const char* block, size_t size) {
    std::vector<CodeItem> items;
    ASSERT_TRUE(code_items(block, 0, size, &items));
    std::set<const char*> starts;
    for (const CodeItem& it : items) starts.insert(block + it.at);
    const char* last = block;
    for (size_t k = 0; k < b.entries.size(); ++k) {
        const decoded::Entry& e = b.entries[k];
        EXPECT_TRUE(starts.count(e.word)) << "entry " << k;
        EXPECT_LT(e.word, e.next);
        EXPECT_LE(e.next, block + size);
        EXPECT_GE(e.word, last);
        last = e.next;
        const decoded::Op kind = decoded::kind_of(e);
        if (kind == decoded::E_ITERATE || kind == decoded::E_GOTO || kind == decoded::E_IF ||
            kind == decoded::E_WHILE || kind == decoded::E_UNTIL ||
            kind == decoded::E_COMPARE_BRANCH || kind == decoded::E_COMPARE_K_BRANCH ||
            kind == decoded::E_MOD_K_EQ_K_BRANCH || kind == decoded::E_OPERANDS_COMPARE_BRANCH ||
            kind == decoded::E_OPERAND_MOD_K_EQ_K_BRANCH) {
            EXPECT_GE(e.target, 0);
            EXPECT_LT(size_t(e.target), b.entries.size());
            EXPECT_GE(e.alt, 0);
            EXPECT_LT(size_t(e.alt), b.entries.size());
        }
        // A loop's step and a jump hold their destination's distance too,
        // which their handlers jump by.
        if (e.op == decoded::E_ITERATE || e.op == decoded::E_GOTO) {
            EXPECT_EQ(int64_t(e.b.u),
                      (int64_t(e.target) - int64_t(k)) * int64_t(sizeof(decoded::Entry)));
        }
        if (e.op == decoded::E_CALL_ARGS) {
            EXPECT_LE(e.b.u + e.aux, b.args.size());
            // Its source is the byte offset of a slot of the site table.
            EXPECT_EQ(e.source % decoded::ENTRY_SITE_BYTES, 0u);
            EXPECT_LT(e.source, decoded::ENTRY_SITES * decoded::ENTRY_SITE_BYTES);
        }
        // An entry with markers dispatches to a handler that sets them: its
        // op's own marked form for the ops of loop bodies, calls and
        // returns, else a stub.
        const auto* file_ops = std::begin(decoded::FILE_MARKED_OPS);
        const size_t file_forms = std::size(decoded::FILE_MARKED_OPS);
        if (e.then == decoded::E_ITERATE &&
            (e.op == decoded::E_GLOBAL_ACC || e.op == decoded::E_LOCAL_ACC)) {
            // (An accumulation that runs its loop's step has a handler of
            // its own.)
            EXPECT_EQ(e.dispatch, e.op == decoded::E_GLOBAL_ACC ? decoded::STEPS_GLOBAL_ACC
                                                                : decoded::STEPS_LOCAL_ACC)
                << "entry " << k;
        } else if (const int form = decoded::return_form(e); form >= 0) {
            // (A return of a local as it is or of an operator on the stack
            // has its form's handlers, one per kind of markers.)
            const uint32_t marks = (e.has_line & decoded::MARK_FILE)   ? 2
                                   : (e.has_line & decoded::MARK_LINE) ? 1
                                                                       : 0;
            EXPECT_EQ(e.dispatch,
                      decoded::RETURN_FORMS_AT + marks * decoded::RETURN_FORMS + uint32_t(form))
                << "entry " << k;
        } else if (!e.has_line && e.op == decoded::E_GLOBAL_ACC && e.aux < decoded::ACC_FORMS &&
                   uint32_t(e.target) < uint32_t(FOR_LOOP_TABLE_ENTRIES)) {
            // (An accumulation of fixed operators takes its form that sets
            // no marker.)
            EXPECT_EQ(e.dispatch,
                      decoded::MARKED_FILE + 1 + uint32_t(decoded::DEFERRED_ACC_AT + e.aux))
                << "entry " << k;
        } else if (!e.has_line) {
            EXPECT_EQ(e.dispatch, uint32_t(e.op)) << "entry " << k;
        } else if (std::find(std::begin(decoded::CALL_MARKED_OPS),
                             std::end(decoded::CALL_MARKED_OPS),
                             e.op) != std::end(decoded::CALL_MARKED_OPS)) {
            // (The call statements' ops and the member entries: a form of
            // their own with each kind of marker.)
            const size_t n = std::size(decoded::CALL_MARKED_OPS);
            ASSERT_GE(e.dispatch, decoded::CALL_MARKED_AT) << "entry " << k;
            ASSERT_LT(e.dispatch, decoded::HANDLER_COUNT) << "entry " << k;
            const size_t at = e.dispatch - decoded::CALL_MARKED_AT;
            EXPECT_EQ(decoded::CALL_MARKED_OPS[at % n], e.op) << "entry " << k;
            EXPECT_EQ(at >= n, (e.has_line & decoded::MARK_FILE) != 0) << "entry " << k;
        } else if ((e.has_line & decoded::MARK_FILE) &&
                   std::find(file_ops, file_ops + file_forms, e.op) != file_ops + file_forms) {
            const size_t first = decoded::MARKED_FILE + 1 + std::size(decoded::MARKED_OPS);
            ASSERT_GE(e.dispatch, first) << "entry " << k;
            ASSERT_LT(e.dispatch - first, file_forms) << "entry " << k;
            EXPECT_EQ(file_ops[e.dispatch - first], e.op) << "entry " << k;
        } else if (e.has_line & decoded::MARK_FILE) {
            EXPECT_EQ(e.dispatch, decoded::MARKED_FILE) << "entry " << k;
        } else if (e.dispatch != decoded::MARKED_LINE) {
            ASSERT_GT(e.dispatch, decoded::MARKED_FILE) << "entry " << k;
            ASSERT_LT(e.dispatch - decoded::MARKED_FILE - 1, std::size(decoded::MARKED_OPS));
            EXPECT_EQ(decoded::MARKED_OPS[e.dispatch - decoded::MARKED_FILE - 1], e.op);
        }
        if (e.op == decoded::E_ITERVAL_PAIR) {
            EXPECT_LT(e.a.u, uint64_t(FOR_LOOP_TABLE_ENTRIES));
            EXPECT_LT(e.b.u, uint64_t(FOR_LOOP_TABLE_ENTRIES));
        }
        if (e.op == decoded::E_ELEMENT_LOOPS || e.op == decoded::E_UPDATE_ELEMENT_LOOPS) {
            EXPECT_LT(uint32_t(e.target), uint32_t(FOR_LOOP_TABLE_ENTRIES));
            EXPECT_LT(uint32_t(e.alt), uint32_t(FOR_LOOP_TABLE_ENTRIES));
        }
        if (e.op == decoded::E_RETURN_WITH && e.aux < decoded::RET_PLUS) {
            EXPECT_LE(e.b.u + (e.aux == decoded::RET_ARG ? 1 : 2), b.args.size());
        }
    }
    // A profiled run's facts: one per entry, the first marker at or before
    // the entry's word, and a string constant's text inside the block.
    ASSERT_EQ(b.marker_at.size(), b.entries.size());
    ASSERT_EQ(b.loop_values.size(), b.entries.size());
    // The profiled dispatch's table: per entry, runs of markers in a row
    // inside the block, the jump's from the entry's first marker on, and
    // each run ending before the entry's word (its end, for a marker entry).
    ASSERT_EQ(b.profiled.size(), b.entries.size());
    for (size_t k = 0; k < b.entries.size(); ++k) {
        const decoded::Entry& e = b.entries[k];
        const decoded::ProfiledEntry& pe = b.profiled[k];
        EXPECT_EQ(pe.loop_values, b.loop_values[k]) << "entry " << k;
        EXPECT_LT(pe.dispatch, decoded::HANDLER_COUNT) << "entry " << k;
        const char* stop = e.op == decoded::E_LINE ? e.next : e.word;
        for (const auto& [first, count] :
             {std::pair{pe.flow, pe.flow_count}, std::pair{pe.jump, pe.jump_count}}) {
            ASSERT_LE(size_t(first) + count, b.markers.size()) << "entry " << k;
            for (uint32_t i = first; i < first + count; ++i) {
                const decoded::Marker& m = b.markers[i];
                EXPECT_TRUE(m.size == 8 || m.size == 12) << "entry " << k;
                EXPECT_LE(m.word + m.size, stop) << "entry " << k;
                EXPECT_GE(m.word, block) << "entry " << k;
                if (i > first) {
                    EXPECT_EQ(m.word, b.markers[i - 1].word + b.markers[i - 1].size)
                        << "entry " << k;
                }
            }
        }
        if (pe.jump_count) {
            EXPECT_EQ(b.markers[pe.jump].word, block + b.marker_at[k]) << "entry " << k;
        }
    }
    for (size_t k = 0; k < b.entries.size(); ++k) {
        const decoded::Entry& e = b.entries[k];
        EXPECT_LE(block + b.marker_at[k], e.word) << "entry " << k;
        if (e.op != decoded::E_STRING_APPEND_ASSIGN) continue;
        const uint64_t at[4] = {e.source, e.b.u, uint32_t(e.target), uint32_t(e.alt)};
        ASSERT_LE(size_t(e.aux >> 2), std::size(at)) << "entry " << k;
        for (size_t side = 0; side < size_t(e.aux >> 2); ++side) {
            if (((e.operands >> (2 * side)) & 3) != decoded::OPERAND_CONSTANT) continue;
            ASSERT_LE(at[side] + 16, size) << "entry " << k;
            uint64_t bytes;
            std::memcpy(&bytes, block + at[side] + 8, 8);
            EXPECT_LE(bytes, size - at[side] - 16) << "entry " << k;
        }
    }
    for (size_t w = 0; w < b.starts.size(); ++w)
        if (b.starts[w] >= 0) {
            ASSERT_LT(size_t(b.starts[w]), b.entries.size());
            EXPECT_TRUE(starts.count(block + 4 * w));
        }
}

// The lengths of the items whose operands the listing used to misread, and
// of the operand forms.
TEST(CodeItems, LengthsOfWordsWithOperands) {
    struct Case {
        const char* what;
        Code code;
        size_t length;
    };
    const Case cases[] = {
        {"ITERVAL level", Code().u32(ITERVAL).u32(1), 8},
        {"OPENF two words", Code().u32(OPENF).u32(0).u32(0), 12},
        {"WINPRINT two words, as PRINT", Code().u32(WINPRINT).u32(0).u32(0), 12},
        {"T_FILE file and line", Code().u32(T_FILE).u32(2).u32(7), 12},
        {"SCAL aligned", Code().u32(SCAL).f64(0.5), 16},
        {"global operand", Code().operand(MAT, 64), 16},
        {"IF slot", Code().u32(IF).u64(16), 16},
        {"WHILE alone", Code().u32(WHILE).u32(GOTO).u64(8), 4},
        {"string constant", Code().string("ab"), 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(code_item_end(c.code.data(), 0, c.code.size()), c.length) << c.what;
    // An operand cut off by the region's end, an unknown word and the host
    // argument words have no layout.
    const Code cut = Code().u32(SCAL);
    EXPECT_EQ(code_item_end(cut.data(), 0, cut.size()), 0u);
    const Code unknown = Code().u32(4095);
    EXPECT_EQ(code_item_end(unknown.data(), 0, unknown.size()), 0u);
    const Code host = Code().u32(PUSHARGUMENT).u64(0);
    EXPECT_EQ(code_item_end(host.data(), 0, host.size()), 0u);
}

// Where the operands of an item stand: the aligned operand after the word,
// after a kind word or two, and the inline data of literals and constants.
TEST(CodeItems, OperandPositions) {
    struct Case {
        const char* what;
        Code code;
        size_t slot, data;
    };
    const Case cases[] = {
        {"SCAL constant", Code().u32(SCAL).f64(0.5), 8, 0},
        {"global operand", Code().operand(MAT, 64), 8, 0},
        {"IF slot", Code().u32(IF).u64(16), 8, 0},
        {"ITERINIT slot after its level", Code().u32(ITERINIT).u32(0).u64(16), 8, 0},
        {"SAVE slot after two words and the kind", Code().u32(SAVE).u32(1).u32(0).u32(LMAT).u64(1),
         16, 0},
        {"CONSTINDEX slot after two words", Code().u32(CONSTINDEX).u32(LMAT).u32(0).u64(1), 16, 0},
        {"string constant: counts, then text", Code().string("ab"), 8, 24},
        {"matrix literal data", Code().u32(MATRIX_LITERAL).u32(1).u32(1).u32(0).f64(2), 0, 16},
        {"ITERVAL has none", Code().u32(ITERVAL).u32(1), 0, 0},
    };
    for (const Case& c : cases) {
        ItemLayout at{};
        ASSERT_TRUE(code_item_layout(c.code.data(), 0, c.code.size(), &at)) << c.what;
        EXPECT_EQ(at.next, c.code.size()) << c.what;
        EXPECT_EQ(at.slot, c.slot) << c.what;
        EXPECT_EQ(at.data, c.data) << c.what;
    }
    const Code cut = Code().u32(SCAL);
    ItemLayout none{1, 1, 1};
    EXPECT_FALSE(code_item_layout(cut.data(), 0, cut.size(), &none));
}

// A counted loop's pass: s = s + i * 0.5 is one entry, s = s + t * 0.5 (t a
// global) three; the line markers fold in and the step's jump resolves to
// the first entry.
TEST(DecodedForm, ScalarLoopBodies) {
    for (const bool loop_variable : {true, false}) {
        Code code;
        code.line(5).operand(MAT + OP_TARGET, 64).operand(MAT, 64);
        if (loop_variable)
            code.u32(ITERVAL).u32(0);
        else
            code.operand(MAT, 128);
        code.real(0.5).u32(MULT).u32(PLUS).u32(ASSIGN).line(6);
        code.u32(ITERATE);
        code.align();
        const size_t slot = code.size();
        // The step goes back to align8(slot + d + 8): the loop's first marker.
        code.u64(uint64_t(int64_t(0) - int64_t(slot) - 8)).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        std::vector<decoded::Op> ops;
        for (const decoded::Entry& e : b->entries) ops.push_back(e.op);
        if (loop_variable) {
            const std::vector<decoded::Op> want = {decoded::E_GLOBAL_ACC, decoded::E_ITERATE,
                                                   decoded::E_GENERIC};
            EXPECT_EQ(ops, want);
            EXPECT_EQ(b->entries[0].b.d, 0.5);
            EXPECT_EQ(b->entries[0].target, 0);
        } else {
            // The push of t takes the product by the constant.
            const std::vector<decoded::Op> want = {
                decoded::E_GLOBAL_UPDATE, global_then(decoded::E_MULT_K), decoded::E_PLUS_ASSIGN,
                decoded::E_ITERATE, decoded::E_GENERIC};
            EXPECT_EQ(ops, want);
            EXPECT_EQ(b->entries[1].then, decoded::E_MULT_K);
            EXPECT_EQ(b->entries[1].source, 128u);
            EXPECT_EQ(b->entries[1].a.d, 0.5);
        }
        const decoded::Entry& step = b->entries[ops.size() - 2];
        EXPECT_EQ(b->entries[0].line, 5u);
        EXPECT_EQ(step.line, 6u);
        EXPECT_EQ(step.target, 0);
        EXPECT_EQ(step.alt, int32_t(ops.size() - 1));
        EXPECT_EQ(b->entry_at(code.data()), &b->entries[0]);
        // The folded words start no entry: the executer loop runs them
        // itself when it resumes there.
        EXPECT_EQ(b->entry_at(code.data() + 8), nullptr);
    }
}

// An accumulation (of a global or a local) that is its loop's whole body
// runs the loop's step itself (then E_ITERATE) when the step sets no line
// marker of its own: it has none, or defers it because the entries it goes
// on to have theirs. So does the last of a body of two to four
// accumulations of different variables (it runs the others' passes too),
// never the others, nor any of a body of five or of one variable twice. Not
// when the step's marker stays.
TEST(DecodedForm, AnAccumulationAloneRunsItsLoopsStep) {
    struct Case {
        bool step_line;          // a line marker before the step
        bool after_line;         // a line marker before the word after the loop
        int bodies;              // accumulations in the body
        bool body_line;          // a line marker before the body
        std::vector<bool> steps; // then E_ITERATE, per body entry
        bool local = false;      // of locals (E_LOCAL_ACC)
        bool same = false;       // every accumulation of the same variable
    };
    const Case cases[] = {
        {false, false, 1, true, {true}},
        {true, true, 1, true, {true}},
        {true, false, 1, true, {false}},
        {false, true, 2, true, {false, true}},
        {false, false, 1, false, {true}},
        {true, true, 1, true, {true}, true},
        {false, true, 2, true, {false, true}, true},
        {true, true, 4, true, {false, false, false, true}},
        {true, true, 5, true, {false, false, false, false, false}},
        {true, false, 2, true, {false, false}},
        {true, true, 2, true, {false, false}, false, true},
        {true, true, 3, true, {false, false, false}, true, true},
    };
    for (const Case& c : cases) {
        Code code;
        const int bodies = c.bodies;
        for (int k = 0; k < bodies; ++k) {
            if (c.body_line) code.line(5 + uint32_t(k));
            const uint64_t at = (c.local ? 1 : 64) * uint64_t(c.same ? 1 : k + 1);
            code.operand(c.local ? LMAT + OP_TARGET : MAT + OP_TARGET, at)
                .operand(c.local ? LMAT : MAT, at)
                .u32(ITERVAL)
                .u32(0)
                .real(0.5)
                .u32(MULT)
                .u32(k ? MINUS : PLUS)
                .u32(ASSIGN);
        }
        if (c.step_line) code.line(7);
        code.u32(ITERATE);
        code.align();
        const size_t slot = code.size();
        code.u64(uint64_t(int64_t(0) - int64_t(slot) - 8));
        if (c.after_line) code.line(8);
        code.u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        ASSERT_EQ(b->entries.size(), size_t(bodies + 2));
        for (int k = 0; k < bodies; ++k) {
            const decoded::Entry& e = b->entries[size_t(k)];
            ASSERT_EQ(e.op, c.local ? decoded::E_LOCAL_ACC : decoded::E_GLOBAL_ACC);
            EXPECT_EQ(e.then == decoded::E_ITERATE, bool(c.steps[size_t(k)]))
                << "body entry " << k << " of case " << (&c - cases);
        }
        EXPECT_EQ(b->entries[size_t(bodies)].op, decoded::E_ITERATE);
        EXPECT_EQ(b->entries[size_t(bodies)].target, 0);
    }
}

// t = a $+ b (and a $+ b $+ c ... of up to four texts) of variables and
// string constants, then the store, is one entry whose operands name the
// variables' slots and the constants' places in the block; any other operand,
// a grouping on the right or a fifth text leaves the words.
TEST(DecodedForm, StringAppendAndStore) {
    struct Case {
        bool global_target;
        std::vector<int> kinds; // 0 a global, 1 a local, 2 a constant
    };
    const Case cases[] = {{true, {0, 0}}, {true, {0, 2}},    {false, {1, 2}},      {false, {2, 1}},
                          {true, {2, 0}}, {true, {0, 2, 1}}, {false, {1, 2, 0, 2}}};
    for (const Case& c : cases) {
        Code code;
        code.line(3).operand(c.global_target ? MAT + OP_TARGET : LMAT + OP_TARGET,
                             c.global_target ? 64 : 2);
        std::vector<uint64_t> want;
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            if (c.kinds[k] == 2) {
                want.push_back((code.size() + 4 + 7) & ~size_t(7));
                code.string("text" + std::to_string(k));
            } else {
                want.push_back(c.kinds[k] == 0 ? 128 + 64 * k : 3 + k);
                code.operand(c.kinds[k] == 0 ? MAT : LMAT, want.back());
            }
            if (k > 0) code.u32(STRADD);
        }
        code.u32(ASSIGN).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        ASSERT_EQ(b->entries.size(), 2u);
        const decoded::Entry& e = b->entries[0];
        ASSERT_EQ(e.op, decoded::E_STRING_APPEND_ASSIGN);
        EXPECT_EQ(e.line, 3u);
        EXPECT_EQ(e.a.u, c.global_target ? 64u : 2u);
        EXPECT_EQ(e.aux & 3, c.global_target ? decoded::OPERAND_GLOBAL : decoded::OPERAND_LOCAL);
        EXPECT_EQ(size_t(e.aux >> 2), c.kinds.size());
        const uint64_t at[4] = {e.source, e.b.u, uint32_t(e.target), uint32_t(e.alt)};
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            EXPECT_EQ((e.operands >> (2 * k)) & 3, c.kinds[k]) << k;
            EXPECT_EQ(at[k], want[k]) << k;
        }
    }
    // A global at no record's offset, a + (b $+ c), five texts and a text
    // that is no variable or constant are left to the words.
    std::vector<Code> others(4);
    others[0].operand(MAT + OP_TARGET, 64).operand(MAT, 100).string("x").u32(STRADD);
    others[1].operand(MAT + OP_TARGET, 64).operand(MAT, 128).operand(MAT, 192);
    others[1].operand(MAT, 256).u32(STRADD).u32(STRADD);
    others[2].operand(MAT + OP_TARGET, 64).operand(MAT, 128);
    for (int k = 0; k < 4; ++k) others[2].string("y").u32(STRADD);
    others[3].operand(MAT + OP_TARGET, 64).operand(MAT, 128).real(1).u32(STRADD);
    for (Code& other : others) {
        other.u32(ASSIGN).u32(AUTOSTOP);
        auto b = translate(other);
        ASSERT_TRUE(b);
        for (const decoded::Entry& e : b->entries) EXPECT_NE(e.op, decoded::E_STRING_APPEND_ASSIGN);
    }
}

// A jump that lands on a word keeps that word out of the entry before it.
TEST(DecodedForm, JumpDestinationsAreNotFolded) {
    Code code;
    code.line(1).operand(MAT + OP_TARGET, 64);
    const size_t target = code.size();
    code.operand(MAT, 64).integer(1).u32(PLUS).u32(ASSIGN).u32(GOTO);
    code.align();
    const size_t slot = code.size();
    code.u64(uint64_t(int64_t(target) - int64_t(slot))).u32(AUTOSTOP);
    auto b = translate(code);
    ASSERT_TRUE(b);
    expect_well_formed(*b, code.data(), code.size());
    ASSERT_NE(b->entry_at(code.data() + target), nullptr);
    EXPECT_EQ(b->entry_at(code.data() + target)->op, decoded::E_GLOBAL);
    const decoded::Entry& jump = b->entries[b->entries.size() - 2];
    EXPECT_EQ(jump.op, decoded::E_GOTO);
    EXPECT_EQ(&b->entries[size_t(jump.target)], b->entry_at(code.data() + target));
}

// A do while loop: the test's compare takes the WHILE and its exit GOTO,
// the if's x % 3 == 0 takes the IF, and each reads its variables in place
// (the pushes are part of the entry); a line marker that the next one (where
// the IF lands) replaces has no entry of its own, and its place runs the
// entry of the next.
TEST(DecodedForm, ComparesTakeTheirBranches) {
    Code code;
    const size_t head = code.size();
    code.line(1).operand(MAT, 64).operand(MAT, 128).u32(LT);
    const size_t while_at = code.size();
    code.u32(WHILE).u32(GOTO);
    code.align();
    const size_t exit_slot = code.size();
    code.u64(0); // the exit's distance, set below
    const size_t body = code.size();
    code.line(2).operand(MAT, 64).integer(3).u32(MODOP).integer(0).u32(EQ).u32(IF);
    code.align();
    const size_t if_slot = code.size();
    code.u64(0);
    code.line(3).operand(MAT + OP_TARGET, 192).integer(1).u32(ASSIGN);
    const size_t endif_line = code.size();
    code.line(4);
    const size_t endo_line = code.size();
    code.line(5).u32(GOTO);
    code.align();
    const size_t back_slot = code.size();
    code.u64(uint64_t(int64_t(head) - int64_t(back_slot)));
    const size_t exit = code.size();
    code.u32(AUTOSTOP);
    std::vector<char> bytes(code.data(), code.data() + code.size());
    const int64_t to_exit = int64_t(exit) - int64_t(exit_slot);
    const int64_t to_endo = int64_t(endo_line) - int64_t(if_slot);
    std::memcpy(bytes.data() + exit_slot, &to_exit, 8);
    std::memcpy(bytes.data() + if_slot, &to_endo, 8);
    auto b = std::unique_ptr<Block>(decoded::translate(bytes.data(), 0, bytes.size()));
    ASSERT_TRUE(b);
    expect_well_formed(*b, bytes.data(), bytes.size());
    const char* at = bytes.data();
    const decoded::Entry* test = b->entry_at(at + head);
    ASSERT_EQ(test->op, decoded::E_OPERANDS_COMPARE_BRANCH);
    EXPECT_EQ(test->source, 64u);
    EXPECT_EQ(test->a.u, 128u);
    EXPECT_EQ(test->operands, decoded::OPERAND_GLOBAL | decoded::OPERAND_GLOBAL << 2);
    EXPECT_EQ(test->aux, decoded::REL_LT);
    EXPECT_EQ(test->word + test->branch_at, at + while_at);
    EXPECT_EQ(test->next, at + body);
    EXPECT_EQ(&b->entries[size_t(test->target)], b->entry_at(at + exit));
    EXPECT_EQ(&b->entries[size_t(test->alt)], b->entry_at(at + body));
    const decoded::Entry* mod = b->entry_at(at + body);
    ASSERT_EQ(mod->op, decoded::E_OPERAND_MOD_K_EQ_K_BRANCH);
    EXPECT_EQ(mod->source, 64u);
    EXPECT_EQ(mod->operands & 3, decoded::OPERAND_GLOBAL);
    EXPECT_EQ(mod->line, 2u);
    EXPECT_EQ(mod->a.d, 3.0);
    EXPECT_EQ(mod->next, at + if_slot + 8);
    EXPECT_EQ(&b->entries[size_t(mod->alt)], mod + 1);
    // The if's false way and the marker before it run one entry: the jump
    // back with the last line current.
    const decoded::Entry* back = b->entry_at(at + endo_line);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->op, decoded::E_GOTO);
    EXPECT_EQ(back->line, 5u);
    EXPECT_EQ(b->entry_at(at + endif_line), back);
    EXPECT_EQ(&b->entries[size_t(mod->target)], back);
    EXPECT_EQ(&b->entries[size_t(back->target)], b->entry_at(at + head));
}

// Which compares read their operands in place: a scalar global (a whole
// record's offset) or local on the left, one of those or a constant on the
// right, and only with the branch that tests the result; anything else keeps
// the pushes as entries of their own.
TEST(DecodedForm, OperandsReadInPlace) {
    using decoded::OPERAND_CONSTANT, decoded::OPERAND_GLOBAL, decoded::OPERAND_LOCAL;
    auto in_place = [](decoded::Op op) {
        return op == decoded::E_OPERANDS_COMPARE_BRANCH ||
               op == decoded::E_OPERAND_MOD_K_EQ_K_BRANCH;
    };
    struct Case {
        const char* what;
        Code test;      // the items before the IF
        decoded::Op op; // the first entry's, E_GENERIC: no in-place form
        uint8_t operands;
    };
    const Case cases[] = {
        {"global < global", Code().operand(MAT, 64).operand(MAT, 128).u32(LT),
         decoded::E_OPERANDS_COMPARE_BRANCH, OPERAND_GLOBAL | OPERAND_GLOBAL << 2},
        {"local >= constant", Code().operand(LMAT, 2).real(2.5).u32(GTE),
         decoded::E_OPERANDS_COMPARE_BRANCH, OPERAND_LOCAL | OPERAND_CONSTANT << 2},
        {"global /= local", Code().operand(MAT, 0).operand(LMAT, 1).u32(NE),
         decoded::E_OPERANDS_COMPARE_BRANCH, OPERAND_GLOBAL | OPERAND_LOCAL << 2},
        {"local % k == c", Code().operand(LMAT, 3).integer(4).u32(MODOP).integer(1).u32(EQ),
         decoded::E_OPERAND_MOD_K_EQ_K_BRANCH, OPERAND_LOCAL | OPERAND_CONSTANT << 2},
        // A record offset that is no whole record's: the pushes' own checks.
        {"misaligned global", Code().operand(MAT, 65).operand(MAT, 128).u32(LT), decoded::E_GENERIC,
         0},
        {"constant < global", Code().real(1).operand(MAT, 64).u32(LT), decoded::E_GENERIC, 0},
        {"x % k == y", Code().operand(MAT, 64).integer(3).u32(MODOP).operand(MAT, 128).u32(EQ),
         decoded::E_GENERIC, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code code;
        code.line(1).raw(c.test.data(), c.test.size()).u32(IF);
        code.align();
        const size_t slot = code.size();
        code.u64(16).line(2).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (c.op == decoded::E_GENERIC) {
            for (const decoded::Entry& other : b->entries) EXPECT_FALSE(in_place(other.op));
            continue;
        }
        ASSERT_EQ(e.op, c.op);
        EXPECT_EQ(e.operands, c.operands);
        EXPECT_EQ(e.next, code.data() + slot + 8);
        EXPECT_EQ(e.alt, 1);
        EXPECT_GT(e.dispatch, decoded::MARKED_FILE); // the op's own marked form
    }
    // Without a branch the compare's result is a value: no in-place form.
    Code code;
    code.line(1).operand(MAT + OP_TARGET, 192).operand(MAT, 64).operand(MAT, 128).u32(LT);
    code.u32(ASSIGN).u32(AUTOSTOP);
    auto b = translate(code);
    ASSERT_TRUE(b);
    for (const decoded::Entry& e : b->entries) EXPECT_FALSE(in_place(e.op));
}

// v = v + x[i, j] and v = v - x[i, j] of loop variables i and j are one
// entry for a global (a whole record's offset) or a local v; another
// statement shape keeps its entries.
TEST(DecodedForm, UpdateOfAnElement) {
    struct Case {
        const char* what;
        uint32_t target, value, x;
        uint64_t v;
        uint32_t op;
        bool fused;
    };
    const Case cases[] = {
        {"global v + global x", MAT + OP_TARGET, MAT, MAT + OP_INDEXED, 64, PLUS, true},
        {"local v - local x", LMAT + OP_TARGET, LMAT, LMAT + OP_INDEXED, 2, MINUS, true},
        {"misaligned global v", MAT + OP_TARGET, MAT, MAT + OP_INDEXED, 65, PLUS, false},
        {"another value", MAT + OP_TARGET, LMAT, MAT + OP_INDEXED, 64, PLUS, false},
        {"a product", MAT + OP_TARGET, MAT, MAT + OP_INDEXED, 64, DOTMULT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code code;
        code.line(1).operand(c.target, c.v).operand(c.value, c.v).operand(c.x, 128);
        code.u32(ITERVAL).u32(0).u32(ITERVAL).u32(1).u32(COMMAOP).u32(RBRK).u32(c.op);
        code.u32(ASSIGN).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (!c.fused) {
            EXPECT_NE(e.op, decoded::E_UPDATE_ELEMENT_LOOPS);
            continue;
        }
        ASSERT_EQ(e.op, decoded::E_UPDATE_ELEMENT_LOOPS);
        EXPECT_EQ(e.a.u, c.v);
        EXPECT_EQ(e.source, 128u);
        EXPECT_EQ(e.target, 0);
        EXPECT_EQ(e.alt, 1);
        EXPECT_EQ(e.aux, c.op == MINUS ? 1 : 0);
        EXPECT_EQ(b->entries[1].op, decoded::E_GENERIC); // AUTOSTOP
    }
}

// i op j of two loop variables is one entry, for levels the loop table
// holds.
TEST(DecodedForm, LoopVariablePairs) {
    for (const uint32_t level : {1u, uint32_t(FOR_LOOP_TABLE_ENTRIES)}) {
        Code code;
        code.line(1).u32(ITERVAL).u32(0).u32(ITERVAL).u32(level).u32(MULT).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        if (level == 1) {
            ASSERT_EQ(b->entries[0].op, decoded::E_ITERVAL_PAIR);
            EXPECT_EQ(b->entries[0].a.u, 0u);
            EXPECT_EQ(b->entries[0].b.u, 1u);
            EXPECT_EQ(b->entries[0].aux, 3);
        } else {
            EXPECT_NE(b->entries[0].op, decoded::E_ITERVAL_PAIR);
        }
    }
}

namespace {

// The rest of a loop whose test ends in its while or until word and GOTO:
// the exit slot, a body of one assignment that goes back to head, and
// AUTOSTOP behind it, the exit slot pointing there.
struct LoopCode {
    std::vector<char> bytes;
    size_t body = 0, exit = 0;
};
LoopCode finish_loop(Code& code, size_t head) {
    code.align();
    const size_t exit_slot = code.size();
    code.u64(0);
    LoopCode loop;
    loop.body = code.size();
    code.line(2).operand(MAT + OP_TARGET, 192).integer(1).u32(ASSIGN).u32(GOTO);
    code.align();
    const size_t back_slot = code.size();
    code.u64(uint64_t(int64_t(head) - int64_t(back_slot)));
    loop.exit = code.size();
    code.u32(AUTOSTOP);
    loop.bytes.assign(code.data(), code.data() + code.size());
    const int64_t to_exit = int64_t(loop.exit) - int64_t(exit_slot);
    std::memcpy(loop.bytes.data() + exit_slot, &to_exit, 8);
    return loop;
}

} // namespace

// An until's compare-branch leaves the loop on true: its alt is the exit,
// its target the body, as for the other tests' true and false ways.
TEST(DecodedForm, UntilBranchLeavesOnTrue) {
    Code code;
    const size_t head = code.size();
    code.line(1).operand(MAT, 64).operand(MAT, 128).u32(LT).u32(UNTIL).u32(GOTO);
    const LoopCode loop = finish_loop(code, head);
    const std::vector<char>& bytes = loop.bytes;
    const size_t body = loop.body, exit = loop.exit;
    auto b = std::unique_ptr<Block>(decoded::translate(bytes.data(), 0, bytes.size()));
    ASSERT_TRUE(b);
    expect_well_formed(*b, bytes.data(), bytes.size());
    const char* at = bytes.data();
    const decoded::Entry* test = b->entry_at(at + head);
    ASSERT_EQ(test->op, decoded::E_OPERANDS_COMPARE_BRANCH);
    EXPECT_EQ(&b->entries[size_t(test->alt)], b->entry_at(at + exit));
    EXPECT_EQ(&b->entries[size_t(test->target)], b->entry_at(at + body));
}

// Two compares of variables and constants joined by and or or, with the
// while that tests them: two in-place compares, the first going on to the
// second only where the second decides, the second taking the while's ways.
TEST(DecodedForm, JoinedComparesTakeTheBranchEach) {
    for (const uint32_t join : {uint32_t(AND), uint32_t(OR)}) {
        SCOPED_TRACE(join);
        Code code;
        const size_t head = code.size();
        code.line(1).operand(MAT, 64).operand(MAT, 128).u32(LT);
        const size_t second_at = code.size();
        code.operand(LMAT, 2).real(7).u32(GTE).u32(join).u32(WHILE).u32(GOTO);
        const LoopCode loop = finish_loop(code, head);
        const std::vector<char>& bytes = loop.bytes;
        const size_t body = loop.body, exit = loop.exit;
        auto b = std::unique_ptr<Block>(decoded::translate(bytes.data(), 0, bytes.size()));
        ASSERT_TRUE(b);
        expect_well_formed(*b, bytes.data(), bytes.size());
        const char* at = bytes.data();
        const decoded::Entry* first = b->entry_at(at + head);
        const decoded::Entry* second = b->entry_at(at + second_at);
        ASSERT_TRUE(first && second);
        ASSERT_EQ(first->op, decoded::E_OPERANDS_COMPARE_BRANCH);
        ASSERT_EQ(second->op, decoded::E_OPERANDS_COMPARE_BRANCH);
        EXPECT_EQ(second, first + 1);
        EXPECT_TRUE(first->operands & decoded::CHAIN_LEAD);
        EXPECT_EQ(second->operands & decoded::CHAINED,
                  join == AND ? decoded::CHAIN_AND : decoded::CHAIN_OR);
        EXPECT_EQ(second->aux, decoded::REL_GTE);
        const decoded::Entry* e = b->entries.data();
        EXPECT_EQ(&e[size_t(second->alt)], b->entry_at(at + body));
        EXPECT_EQ(&e[size_t(second->target)], b->entry_at(at + exit));
        if (join == AND) {
            EXPECT_EQ(&e[size_t(first->alt)], second);
            EXPECT_EQ(&e[size_t(first->target)], b->entry_at(at + exit));
        } else {
            EXPECT_EQ(&e[size_t(first->alt)], b->entry_at(at + body));
            EXPECT_EQ(&e[size_t(first->target)], second);
        }
        // (The first one runs the handler that looks at the second's
        // operands.)
        EXPECT_LT(decoded::compare_form(*first), 0);
    }
}

// The remainder by a constant divisor through its factor is the 32-bit
// integers' own for every kind of dividend and divisor, a zero as +0.
TEST(DecodedForm, RemainderByMultiplication) {
    std::vector<uint32_t> divisors = {2,     3,     7,     10,       100,        641,
                                      65535, 65536, 65537, 1u << 30, 2147483646, 2147483647};
    uint64_t seed = 88172645463325252ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int k = 0; k < 40; ++k) divisors.push_back(2 + uint32_t(next() % 2147483646u));
    for (const uint32_t d : divisors) {
        const uint64_t f = decoded::remainder_factor(d);
        std::vector<int32_t> xs = {0, 1, -1, INT32_MIN, INT32_MAX, INT32_MIN + 1};
        for (const int64_t near : {int64_t(d), 2 * int64_t(d), int64_t(INT32_MAX / d) * d})
            for (int64_t delta = -1; delta <= 1; ++delta)
                for (const int64_t sign : {1, -1}) {
                    const int64_t x = sign * (near + delta);
                    if (x >= INT32_MIN && x <= INT32_MAX) xs.push_back(int32_t(x));
                }
        for (int k = 0; k < 2000; ++k) xs.push_back(int32_t(uint32_t(next())));
        for (const int32_t x : xs) {
            const double want = double(x % int32_t(d)), got = decoded::remainder_by(x, f, d);
            ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << x << " % " << d;
        }
    }
}

// A call's frame, its scalar argument pushes and the call are one entry
// with its arguments in the block's list; a push the entry cannot make
// keeps the words apart. A return of one result made by one or two pushes
// and an operator, or by an operator on the stack, is one entry.
TEST(DecodedForm, CallsAndReturnsAsOneEntry) {
    Code code;
    code.line(1).operand(MAT + OP_TARGET, 64);
    const size_t call = code.size();
    code.operand(PROC, 128).operand(MAT, 64).u32(ITERVAL).u32(1);
    code.operand(LMAT, 2).real(1.5).u32(MINUS).integer(7).u32(CALLPROC);
    const size_t after = code.size();
    code.u32(T_FILE).u32(3).u32(9).u32(ASSIGN);
    const size_t general = code.size();
    code.operand(PROC, 192).operand(LMAT, 1).operand(LMAT, 2).u32(PLUS).u32(CALLPROC);
    const size_t two = code.size();
    code.operand(LMAT, 1).operand(MAT, 64).u32(MINUS).u32(PROCRET);
    const size_t one = code.size();
    code.operand(LMAT, 3).u32(PROCRET);
    const size_t stacked = code.size();
    code.u32(DOTMULT).u32(FRET).u32(AUTOSTOP);
    auto b = translate(code);
    ASSERT_TRUE(b);
    expect_well_formed(*b, code.data(), code.size());
    const char* at = code.data();
    const decoded::Entry* c = b->entry_at(at + call);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->op, decoded::E_CALL_ARGS);
    EXPECT_EQ(c->a.u, 128u);
    EXPECT_EQ(c->next, at + after);
    ASSERT_EQ(c->aux, 4);
    const decoded::ArgPush* args = &b->args[c->b.u];
    EXPECT_EQ(args[0].kind, decoded::ARG_GLOBAL);
    EXPECT_EQ(args[0].source, 64u);
    EXPECT_EQ(args[0].op, decoded::ARG_AS_IS);
    EXPECT_EQ(args[1].kind, decoded::ARG_ITERVAL);
    EXPECT_EQ(args[1].source, 1u);
    EXPECT_EQ(args[2].kind, decoded::ARG_LOCAL);
    EXPECT_EQ(args[2].op, decoded::ARG_MINUS);
    EXPECT_EQ(args[2].k, 1.5);
    EXPECT_EQ(args[3].kind, decoded::ARG_CONSTANT);
    EXPECT_EQ(args[3].k, 7.0);
    // The return of the call resumes at the entry after it, which makes
    // the caller's file and line current.
    EXPECT_EQ(c + 1, b->entry_at(at + after));
    EXPECT_EQ(c[1].op, decoded::E_ASSIGN);
    EXPECT_EQ(c[1].has_line, decoded::MARK_LINE | decoded::MARK_FILE);
    EXPECT_EQ(c[1].line, 9u);
    EXPECT_EQ(c[1].file, 3u);
    const decoded::Entry* g = b->entry_at(at + general);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->op, decoded::E_FRAME);
    const decoded::Entry* r2 = b->entry_at(at + two);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->op, decoded::E_RETURN_WITH);
    EXPECT_EQ(r2->aux, decoded::RET_ARGS_MINUS);
    EXPECT_EQ(b->args[r2->b.u].kind, decoded::ARG_LOCAL);
    EXPECT_EQ(b->args[r2->b.u + 1].kind, decoded::ARG_GLOBAL);
    const decoded::Entry* r1 = b->entry_at(at + one);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->op, decoded::E_RETURN_WITH);
    EXPECT_EQ(r1->aux, decoded::RET_ARG);
    EXPECT_EQ(b->args[r1->b.u].source, 3u);
    const decoded::Entry* rs = b->entry_at(at + stacked);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->op, decoded::E_RETURN_WITH);
    EXPECT_EQ(rs->aux, decoded::RET_DOTMULT);
}

// Code that cannot be read item by item is left untranslated, and a jump
// to a place that starts no entry is left to its handler.
// x[i, j] with two loop variables as its subscripts is one entry for the
// reference (or target), the loop values and the element; a level beyond
// the loop table, or a landing place inside, keeps the words apart.
TEST(DecodedForm, ElementOfTwoLoopVariables) {
    struct Case {
        const char* what;
        uint32_t word;
        uint32_t row, col;
        bool jump_inside;
        std::vector<decoded::Op> want;
    };
    const Case cases[] = {
        {"read", MAT + OP_INDEXED, 0, 1, false, {decoded::E_ELEMENT_LOOPS, decoded::E_GENERIC}},
        {"store target",
         MAT + OP_INDEXED + OP_TARGET,
         2,
         0,
         false,
         {decoded::E_ELEMENT_LOOPS, decoded::E_GENERIC}},
        {"local", LMAT + OP_INDEXED, 1, 1, false, {decoded::E_ELEMENT_LOOPS, decoded::E_GENERIC}},
        {"level past the table",
         MAT + OP_INDEXED,
         0,
         100,
         false,
         {decoded::E_OPERAND_WORD, decoded::E_ITERVAL, decoded::E_ITERVAL, decoded::E_ELEMENT,
          decoded::E_GENERIC}},
        {"jump to the second subscript",
         MAT + OP_INDEXED,
         0,
         1,
         true,
         {decoded::E_OPERAND_WORD, decoded::E_ITERVAL, decoded::E_ITERVAL, decoded::E_ELEMENT,
          decoded::E_GOTO, decoded::E_GENERIC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code code;
        code.operand(c.word, 192).u32(ITERVAL).u32(c.row);
        const size_t second = code.size();
        code.u32(ITERVAL).u32(c.col).u32(COMMAOP).u32(RBRK);
        if (c.jump_inside) {
            code.u32(GOTO).align();
            const size_t slot = code.size();
            code.u64(uint64_t(int64_t(second) - int64_t(slot)));
        }
        code.u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        std::vector<decoded::Op> ops;
        for (const decoded::Entry& e : b->entries) ops.push_back(e.op);
        EXPECT_EQ(ops, c.want);
        if (ops[0] == decoded::E_ELEMENT_LOOPS) {
            const decoded::Entry& e = b->entries[0];
            EXPECT_EQ(e.a.u, 192u);
            EXPECT_EQ(e.target, int32_t(c.row));
            EXPECT_EQ(e.alt, int32_t(c.col));
            EXPECT_EQ(e.next, code.data() + code.size() - 4);
        }
    }
}

// A block is loop_free when none of its words touches the loop state: a
// procedure body of arithmetic, calls and returns is; one word of a counted
// loop, its loop variable or gosub anywhere in it makes it not.
TEST(DecodedForm, LoopFreeBlocks) {
    struct Case {
        const char* what;
        Code code;
        bool loop_free;
    };
    auto body = [] {
        Code c;
        c.line(1).operand(MAT + OP_TARGET, 64).operand(PROC, 128).operand(LMAT, 1).integer(1);
        c.u32(MINUS).integer(1).u32(CALLPROC).u32(ASSIGN).line(2);
        return c;
    };
    Case cases[] = {
        {"calls and returns", body(), true},
        {"a loop variable", body(), false},
        {"a counted loop's start", body(), false},
        {"gosub", body(), false},
    };
    cases[0].code.operand(LMAT, 1).u32(PROCRET);
    cases[1].code.u32(ITERVAL).u32(0).u32(PROCRET);
    cases[2].code.u32(ITERINIT).u32(0).u64(8).u32(PROCRET);
    cases[3].code.u32(GOSUB).u64(8).u32(PROCRET);
    for (Case& c : cases) {
        c.code.u32(AUTOSTOP);
        auto b = translate(c.code);
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(b->loop_free, c.loop_free) << c.what;
    }
}

TEST(DecodedForm, UnreadableCodeAndStrayJumps) {
    const Code cut = Code().line(1).u32(SCAL);
    EXPECT_FALSE(translate(cut));
    const Code unknown = Code().line(1).u32(4095);
    EXPECT_FALSE(translate(unknown));
    Code stray;
    stray.u32(GOTO).align();
    stray.u64(4); // into the middle of its own slot
    auto b = translate(stray);
    ASSERT_TRUE(b);
    expect_well_formed(*b, stray.data(), stray.size());
    EXPECT_EQ(b->entries[0].op, decoded::E_GENERIC);
    // Distances whose sum with the slot's offset (and the 8 of a loop word's
    // step) passes what an offset holds, either way: no destination, and no
    // overflow while finding that out.
    for (const uint32_t word : {ITERATE, GOTO, IF}) {
        for (const uint64_t distance : {uint64_t(INT64_MAX) - 7, uint64_t(INT64_MAX),
                                        uint64_t(INT64_MIN), uint64_t(INT64_MIN) + 8}) {
            Code far;
            far.u32(word).u64(distance).u32(AUTOSTOP);
            auto f = translate(far);
            ASSERT_TRUE(f) << word << " " << distance;
            expect_well_formed(*f, far.data(), far.size());
            EXPECT_EQ(f->entries[0].op, decoded::E_GENERIC) << word << " " << distance;
        }
    }
}

// Every cut of a real block either translates well formed or not at all.
TEST(DecodedForm, EveryPrefixOfABlock) {
    Code code;
    code.line(3).operand(LMAT + OP_TARGET, 1).operand(LMAT, 1).integer(2).u32(MULT);
    code.u32(ASSIGN).line(4).operand(MAT, 64).real(3).u32(MODOP).integer(0).u32(EQ);
    code.u32(IF).align();
    code.u64(16).string("x").u32(ITERVAL).u32(0).u32(PROCRET);
    for (size_t n = 0; n <= code.size(); n += 4) {
        auto b = std::unique_ptr<Block>(decoded::translate(code.data(), 0, n));
        if (b) expect_well_formed(*b, code.data(), n);
    }
}

// x[i, j] = v of loop variables is one entry: the matrix's kind and
// operand, the subscripts' levels and v's operator and operands; a global's
// record offset that is no whole record's, a level past the loop table, a
// jump into the statement or another value or operator leave it to the
// entries of the words.
TEST(DecodedForm, StoreOfAnElementOfLoopVariables) {
    struct Case {
        const char* what;
        uint32_t word;
        uint64_t x;
        uint32_t row, col, left;
        bool constant; // v's right operand a constant, else the loop variable of level 2
        uint32_t op;
        bool jump_inside;
        bool fused;
    };
    const Case cases[] = {
        {"global, i + j", MAT + OP_INDEXED + OP_TARGET, 192, 0, 1, 0, false, PLUS, false, true},
        {"local, i - k", LMAT + OP_INDEXED + OP_TARGET, 3, 1, 0, 1, true, MINUS, false, true},
        {"global, i .* j", MAT + OP_INDEXED + OP_TARGET, 64, 2, 1, 1, false, DOTMULT, false, true},
        {"local, i * k", LMAT + OP_INDEXED + OP_TARGET, 0, 0, 0, 2, true, MULT, false, true},
        {"misaligned global", MAT + OP_INDEXED + OP_TARGET, 65, 0, 1, 0, false, PLUS, false, false},
        {"row level past the table", MAT + OP_INDEXED + OP_TARGET, 64,
         uint32_t(FOR_LOOP_TABLE_ENTRIES), 1, 0, false, PLUS, false, false},
        {"value level past the table", LMAT + OP_INDEXED + OP_TARGET, 1, 0, 1,
         uint32_t(FOR_LOOP_TABLE_ENTRIES), false, PLUS, false, false},
        {"a remainder", MAT + OP_INDEXED + OP_TARGET, 64, 0, 1, 0, true, MODOP, false, false},
        {"jump to the value", MAT + OP_INDEXED + OP_TARGET, 64, 0, 1, 0, false, PLUS, true, false},
        {"a read", MAT + OP_INDEXED, 64, 0, 1, 0, false, PLUS, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code code;
        code.line(4).operand(c.word, c.x).u32(ITERVAL).u32(c.row).u32(ITERVAL).u32(c.col);
        code.u32(COMMAOP).u32(RBRK);
        const size_t value = code.size();
        code.u32(ITERVAL).u32(c.left);
        if (c.constant)
            code.real(0.25);
        else
            code.u32(ITERVAL).u32(2);
        code.u32(c.op).u32(ASSIGN);
        if (c.jump_inside) {
            code.u32(GOTO).align();
            const size_t slot = code.size();
            code.u64(uint64_t(int64_t(value) - int64_t(slot)));
        }
        code.u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (!c.fused) {
            for (const decoded::Entry& other : b->entries)
                EXPECT_NE(other.op, decoded::E_STORE_ELEMENT_LOOPS);
            continue;
        }
        ASSERT_EQ(e.op, decoded::E_STORE_ELEMENT_LOOPS);
        EXPECT_EQ(e.operands, c.word == MAT + OP_INDEXED + OP_TARGET ? decoded::OPERAND_GLOBAL
                                                                     : decoded::OPERAND_LOCAL);
        EXPECT_EQ(e.source, uint32_t(c.x));
        EXPECT_EQ(e.target, int32_t(c.row));
        EXPECT_EQ(e.alt, int32_t(c.col));
        EXPECT_EQ(e.a.u, c.left);
        const int kind = c.op == PLUS ? 0 : c.op == MINUS ? 1 : c.op == DOTMULT ? 2 : 3;
        EXPECT_EQ(e.aux, uint16_t(kind | (c.constant ? 4 : 0)));
        if (c.constant)
            EXPECT_EQ(e.b.d, 0.25);
        else
            EXPECT_EQ(e.b.u, 2u);
        // The line marker is folded in, and the statement is one entry.
        EXPECT_EQ(e.has_line, decoded::MARK_LINE);
        EXPECT_EQ(e.line, 4u);
        ASSERT_EQ(b->entries.size(), 2u);
        EXPECT_EQ(b->entries[1].op, decoded::E_GENERIC); // AUTOSTOP
    }
}

// v = v + x[i, j] keeps x's kind beside v's: a global x whose record offset
// is no whole record's is left to the words.
TEST(DecodedForm, UpdateOfAnElementKeepsTheMatrixKind) {
    struct Case {
        const char* what;
        uint32_t x;
        uint64_t source;
        bool fused;
        uint8_t operands;
    };
    const Case cases[] = {
        {"global x", MAT + OP_INDEXED, 128, true,
         uint8_t(decoded::OPERAND_LOCAL | decoded::OPERAND_GLOBAL << 2)},
        {"local x", LMAT + OP_INDEXED, 5, true,
         uint8_t(decoded::OPERAND_LOCAL | decoded::OPERAND_LOCAL << 2)},
        {"misaligned global x", MAT + OP_INDEXED, 129, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code code;
        code.line(1).operand(LMAT + OP_TARGET, 2).operand(LMAT, 2).operand(c.x, c.source);
        code.u32(ITERVAL).u32(0).u32(ITERVAL).u32(1).u32(COMMAOP).u32(RBRK).u32(PLUS);
        code.u32(ASSIGN).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (!c.fused) {
            EXPECT_NE(e.op, decoded::E_UPDATE_ELEMENT_LOOPS);
            continue;
        }
        ASSERT_EQ(e.op, decoded::E_UPDATE_ELEMENT_LOOPS);
        EXPECT_EQ(e.operands, c.operands);
        EXPECT_EQ(e.source, uint32_t(c.source));
    }
}

// An element store (of an operator on loop variables, or a constant) or an
// element update that is its loop's whole body runs the loop's step itself
// (then E_ITERATE) when the step sets no line marker of its own, and keeps
// its op's own handler; not when the step's marker stays, nor in a body of
// two statements (the step goes back to the first).
TEST(DecodedForm, AnElementStoreAloneRunsItsLoopsStep) {
    enum Form { STORE, CONSTANT, UPDATE };
    struct Case {
        const char* what;
        Form form;
        int bodies; // statements in the body, each of form
        bool step_line, after_line;
        bool steps;
    };
    const Case cases[] = {
        {"store, no markers", STORE, 1, false, false, true},
        {"store, step marker deferred", STORE, 1, true, true, true},
        {"store, step marker stays", STORE, 1, true, false, false},
        {"constant store", CONSTANT, 1, false, true, true},
        {"update", UPDATE, 1, true, true, true},
        {"two stores", STORE, 2, false, false, false},
        {"two updates", UPDATE, 2, true, true, false},
    };
    const decoded::Op ops[] = {decoded::E_STORE_ELEMENT_LOOPS, decoded::E_STORE_ELEMENT_LOOPS_VALUE,
                               decoded::E_UPDATE_ELEMENT_LOOPS};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code code;
        for (int k = 0; k < c.bodies; ++k) {
            code.line(5 + uint32_t(k));
            if (c.form == UPDATE)
                code.operand(MAT + OP_TARGET, 64).operand(MAT, 64).operand(MAT + OP_INDEXED, 128);
            else
                code.operand(MAT + OP_INDEXED + OP_TARGET, 128);
            code.u32(ITERVAL).u32(0).u32(ITERVAL).u32(1).u32(COMMAOP).u32(RBRK);
            if (c.form == STORE)
                code.u32(ITERVAL).u32(0).u32(ITERVAL).u32(1).u32(PLUS);
            else if (c.form == CONSTANT)
                code.real(0.25);
            else
                code.u32(PLUS);
            code.u32(ASSIGN);
        }
        if (c.step_line) code.line(7);
        code.u32(ITERATE);
        code.align();
        const size_t slot = code.size();
        code.u64(uint64_t(int64_t(0) - int64_t(slot) - 8));
        if (c.after_line) code.line(8);
        code.u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        ASSERT_EQ(b->entries.size(), size_t(c.bodies + 2));
        for (int k = 0; k < c.bodies; ++k) {
            const decoded::Entry& e = b->entries[size_t(k)];
            ASSERT_EQ(e.op, ops[c.form]);
            EXPECT_EQ(e.then == decoded::E_ITERATE, c.steps && k == c.bodies - 1)
                << "body entry " << k;
            EXPECT_EQ(e.has_line, decoded::MARK_LINE);
            EXPECT_NE(e.dispatch, decoded::MARKED_LINE); // the op's own marked form
        }
        EXPECT_EQ(b->entries[size_t(c.bodies)].op, decoded::E_ITERATE);
        EXPECT_EQ(b->entries[size_t(c.bodies)].target, 0);
    }
}

// x[i, j] of loop variables reads a global through its whole record's
// offset: a read of any other offset is left to the words, while a store's
// target form (whose store finds the record itself) still takes the entry.
TEST(DecodedForm, ElementOfTwoLoopVariablesNeedsAWholeRecord) {
    struct Case {
        uint32_t word;
        uint64_t x;
        bool fused;
    };
    for (const Case& c :
         {Case{MAT + OP_INDEXED, 200, false}, Case{MAT + OP_INDEXED, 256, true},
          Case{LMAT + OP_INDEXED, 3, true}, Case{MAT + OP_INDEXED + OP_TARGET, 200, true}}) {
        SCOPED_TRACE(c.x);
        Code code;
        code.operand(c.word, c.x).u32(ITERVAL).u32(0).u32(ITERVAL).u32(1).u32(COMMAOP).u32(RBRK);
        code.u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        EXPECT_EQ(b->entries[0].op == decoded::E_ELEMENT_LOOPS, c.fused);
    }
}

// x[i, j] = v of loop variables with v a constant or a loop variable alone
// is one entry of its own; a lone value of another kind, or a level past the
// loop table, is left to the words.
TEST(DecodedForm, StoreOfAValueIntoAnElementOfLoopVariables) {
    enum Value { REAL, INTEGER, LOOP, GLOBAL, FAR_LOOP };
    for (const Value v : {REAL, INTEGER, LOOP, GLOBAL, FAR_LOOP}) {
        SCOPED_TRACE(int(v));
        Code code;
        code.line(2).operand(LMAT + OP_INDEXED + OP_TARGET, 4).u32(ITERVAL).u32(1);
        code.u32(ITERVAL).u32(0).u32(COMMAOP).u32(RBRK);
        if (v == REAL)
            code.real(-2.5);
        else if (v == INTEGER)
            code.integer(-3);
        else if (v == GLOBAL)
            code.operand(MAT, 64);
        else
            code.u32(ITERVAL).u32(v == LOOP ? 2 : uint32_t(FOR_LOOP_TABLE_ENTRIES));
        code.u32(ASSIGN).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (v == GLOBAL || v == FAR_LOOP) {
            EXPECT_NE(e.op, decoded::E_STORE_ELEMENT_LOOPS_VALUE);
            EXPECT_NE(e.op, decoded::E_STORE_ELEMENT_LOOPS);
            continue;
        }
        ASSERT_EQ(e.op, decoded::E_STORE_ELEMENT_LOOPS_VALUE);
        EXPECT_EQ(e.operands, decoded::OPERAND_LOCAL);
        EXPECT_EQ(e.source, 4u);
        EXPECT_EQ(e.target, 1);
        EXPECT_EQ(e.alt, 0);
        if (v == LOOP) {
            EXPECT_EQ(e.aux, 0);
            EXPECT_EQ(e.a.u, 2u);
        } else {
            EXPECT_EQ(e.aux, 1);
            EXPECT_EQ(e.b.d, v == REAL ? -2.5 : -3.0);
        }
        ASSERT_EQ(b->entries.size(), 2u);
    }
}

// i op k of the loop variable and a constant is one entry for a level that
// the loop table holds; a level past it is left to the loop variable's own
// entry.
TEST(DecodedForm, LoopVariableAndConstant) {
    for (const uint32_t level : {3u, uint32_t(FOR_LOOP_TABLE_ENTRIES)}) {
        SCOPED_TRACE(level);
        Code code;
        code.line(1).u32(ITERVAL).u32(level).real(0.5).u32(MINUS).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (level == 3) {
            ASSERT_EQ(e.op, decoded::E_ITERVAL_K);
            EXPECT_EQ(e.a.u, 3u);
            EXPECT_EQ(e.aux, 1);
            EXPECT_EQ(e.b.d, 0.5);
        } else {
            EXPECT_EQ(e.op, decoded::E_ITERVAL);
        }
    }
}

} // namespace

// A marked in-place compare dispatches to the form of its operands' kinds
// and its relation's class, one form for each; an unmarked one, and one in
// a file's first line, to the op's own handler.
TEST(DecodedForm, CompareFormsByKindsAndRelation) {
    using decoded::OPERAND_CONSTANT, decoded::OPERAND_GLOBAL, decoded::OPERAND_LOCAL;
    struct Side {
        uint32_t word; // 0: a constant
        uint64_t operand;
        uint8_t kind;
    };
    const Side lefts[] = {{MAT, 64, OPERAND_GLOBAL}, {LMAT, 2, OPERAND_LOCAL}};
    const Side rights[] = {
        {MAT, 128, OPERAND_GLOBAL}, {LMAT, 3, OPERAND_LOCAL}, {0, 0, OPERAND_CONSTANT}};
    const uint32_t relations[] = {EQ, NE, LT, LTE, GT, GTE};
    std::set<uint32_t> forms;
    for (const Side& l : lefts)
        for (const Side& r : rights)
            for (const uint32_t rel : relations)
                for (const bool marked : {true, false}) {
                    Code code;
                    if (marked) code.line(7);
                    code.operand(l.word, l.operand);
                    if (r.word)
                        code.operand(r.word, r.operand);
                    else
                        code.real(2.5);
                    code.u32(rel).u32(IF);
                    code.align();
                    code.u64(16).line(8).u32(AUTOSTOP);
                    auto b = translate(code);
                    ASSERT_TRUE(b);
                    expect_well_formed(*b, code.data(), code.size());
                    const decoded::Entry& e = b->entries[0];
                    ASSERT_EQ(e.op, decoded::E_OPERANDS_COMPARE_BRANCH);
                    EXPECT_EQ(e.operands, l.kind | r.kind << 2);
                    if (!marked) {
                        EXPECT_EQ(e.dispatch, uint32_t(decoded::E_OPERANDS_COMPARE_BRANCH));
                        continue;
                    }
                    const uint32_t form = e.dispatch - decoded::MARKED_FILE - 1;
                    EXPECT_GE(form, decoded::COMPARE_FORMS_AT);
                    EXPECT_LT(form, decoded::COMPARE_FORMS_AT + decoded::COMPARE_FORMS);
                    // Equality and inequality share their class.
                    if (rel != NE) {
                        EXPECT_TRUE(forms.insert(form).second);
                    }
                }
    EXPECT_EQ(forms.size(), decoded::COMPARE_FORMS);
    // A file marker (a procedure's first statement): the compare's own form
    // that sets both markers.
    Code code;
    code.u32(T_FILE).u32(3).u32(1).operand(MAT, 64).operand(MAT, 128).u32(LT).u32(IF);
    code.align();
    code.u64(16).line(8).u32(AUTOSTOP);
    auto b = translate(code);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->entries[0].op, decoded::E_OPERANDS_COMPARE_BRANCH);
    const uint32_t file_forms = decoded::MARKED_FILE + 1 + uint32_t(std::size(decoded::MARKED_OPS));
    ASSERT_GE(b->entries[0].dispatch, file_forms);
    ASSERT_LT(b->entries[0].dispatch - file_forms, std::size(decoded::FILE_MARKED_OPS));
    EXPECT_EQ(decoded::FILE_MARKED_OPS[b->entries[0].dispatch - file_forms],
              decoded::E_OPERANDS_COMPARE_BRANCH);
    // Two globals and `<`: one of the forms, not the compare that tests both.
    EXPECT_GE(b->entries[0].dispatch - file_forms, decoded::FILE_COMPARE_AT);
}

// The remainder test's 32-bit form: a whole divisor from 1 to 2^31 - 1 and a
// whole constant of 32 bits; other divisors and constants keep the general
// rule (a whole divisor of either sign below 2^52 its integer form).
TEST(DecodedForm, RemainderFormsOfTheConstants) {
    struct Case {
        double k, c;
        uint16_t aux;
    };
    const uint16_t whole = decoded::MOD_WHOLE, both = decoded::MOD_WHOLE | decoded::MOD_INT32;
    const Case cases[] = {
        {3, 0, both},
        {1, -1, both},
        {2147483647, -2147483648.0, both},
        {3, -0.0, both},
        {2147483648.0, 0, whole},
        {-3, 0, whole},
        {3, 0.5, whole},
        {3, 2147483648.0, whole},
        {3, std::numeric_limits<double>::quiet_NaN(), whole},
        {2.5, 0, 0},
        {0, 0, 0},
        {4503599627370496.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        SCOPED_TRACE(c.c);
        Code code;
        code.line(1).operand(MAT, 64).real(c.k).u32(MODOP).real(c.c).u32(EQ).u32(IF);
        code.align();
        code.u64(16).line(2).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        ASSERT_EQ(b->entries[0].op, decoded::E_OPERAND_MOD_K_EQ_K_BRANCH);
        EXPECT_EQ(b->entries[0].aux, c.aux);
    }
}

// A loop entry's line marker is deferred when every entry it goes on to has
// a marker of its own: the step of a counted loop whose body and exit start
// with markers, the update before it; not a step whose exit has none, nor
// an entry with a file marker.
TEST(DecodedForm, DeferredLineMarkers) {
    for (const bool exit_marked : {true, false})
        for (const bool file : {false, true}) {
            SCOPED_TRACE(exit_marked);
            SCOPED_TRACE(file);
            Code code;
            const size_t head = code.size();
            code.line(5).operand(MAT + OP_TARGET, 64).operand(MAT, 64).integer(1).u32(PLUS);
            code.u32(ASSIGN);
            if (file)
                code.u32(T_FILE).u32(2).u32(6);
            else
                code.line(6);
            code.u32(ITERATE);
            code.align();
            const size_t slot = code.size();
            code.u64(uint64_t(int64_t(head) - int64_t(slot) - 8));
            if (exit_marked) code.line(7);
            code.u32(AUTOSTOP);
            auto b = translate(code);
            ASSERT_TRUE(b);
            expect_well_formed(*b, code.data(), code.size());
            ASSERT_GE(b->entries.size(), 3u);
            const decoded::Entry& update = b->entries[0];
            const decoded::Entry& step = b->entries[1];
            ASSERT_EQ(update.op, decoded::E_GLOBAL_ADD_K);
            ASSERT_EQ(step.op, decoded::E_ITERATE);
            EXPECT_EQ(update.line, 5u);
            EXPECT_EQ(step.line, 6u);
            // The update goes on to the step, which has a marker either way.
            EXPECT_TRUE(update.has_line & decoded::MARK_DEFERRED);
            EXPECT_EQ(bool(step.has_line & decoded::MARK_DEFERRED), exit_marked && !file);
            // A deferred marker dispatches to the op's handler itself.
            EXPECT_EQ(decoded::MARKED_OPS[update.dispatch - decoded::MARKED_FILE - 1],
                      decoded::E_GLOBAL_ADD_K);
            EXPECT_GE(update.dispatch - decoded::MARKED_FILE - 1, decoded::DEFERRED_AT);
        }
}

// The forms that the accumulation, the update by a constant and the 32-bit
// remainder test dispatch to by their operators and kinds; an accumulation
// over a loop level past the loop table keeps the op's own handler, which
// tests the level.
TEST(DecodedForm, FormsOfTheLoopStatements) {
    auto form_of = [](const decoded::Entry& e) { return e.dispatch - decoded::MARKED_FILE - 1; };
    auto body = [](Code& code) {
        code.u32(ITERATE);
        code.align();
        const size_t slot = code.size();
        code.u64(uint64_t(int64_t(0) - int64_t(slot) - 8)).line(9).u32(AUTOSTOP);
    };
    for (const uint32_t level : {0u, 3u, uint32_t(FOR_LOOP_TABLE_ENTRIES)})
        for (const uint32_t outer : {PLUS, MINUS}) {
            Code code;
            code.line(5).operand(MAT + OP_TARGET, 64).operand(MAT, 64).u32(ITERVAL).u32(level);
            code.real(0.5).u32(DOTMULT).u32(outer).u32(ASSIGN).line(6);
            body(code);
            auto b = translate(code);
            ASSERT_TRUE(b);
            expect_well_formed(*b, code.data(), code.size());
            const decoded::Entry& e = b->entries[0];
            ASSERT_EQ(e.op, decoded::E_GLOBAL_ACC);
            if (level == uint32_t(FOR_LOOP_TABLE_ENTRIES)) {
                EXPECT_LT(form_of(e), decoded::ACC_FORMS_AT);
            } else {
                // Deferred: the step after it has its own marker. Alone in
                // its loop, the accumulation runs the step: the handler that
                // does, which takes its operators from aux.
                EXPECT_TRUE(e.has_line & decoded::MARK_DEFERRED);
                EXPECT_EQ(e.then, decoded::E_ITERATE);
                EXPECT_EQ(e.dispatch, decoded::STEPS_GLOBAL_ACC);
                EXPECT_EQ(e.aux, (outer == MINUS) | 3 << 1);
            }
        }
    for (const uint32_t op : {PLUS, MINUS}) {
        Code code;
        code.line(5).operand(MAT + OP_TARGET, 64).operand(MAT, 64).integer(2).u32(op);
        code.u32(ASSIGN).line(6);
        body(code);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        ASSERT_EQ(b->entries[0].op, decoded::E_GLOBAL_ADD_K);
        EXPECT_EQ(form_of(b->entries[0]), decoded::DEFERRED_ADD_K_AT + (op == MINUS));
    }
    for (const bool local : {false, true})
        for (const double k : {3.0, 2.5}) {
            SCOPED_TRACE(local);
            SCOPED_TRACE(k);
            Code code;
            code.line(1).operand(local ? LMAT : MAT, 64).real(k).u32(MODOP).integer(0).u32(EQ);
            code.u32(IF);
            code.align();
            code.u64(16).line(2).u32(AUTOSTOP);
            auto b = translate(code);
            ASSERT_TRUE(b);
            expect_well_formed(*b, code.data(), code.size());
            const decoded::Entry& e = b->entries[0];
            ASSERT_EQ(e.op, decoded::E_OPERAND_MOD_K_EQ_K_BRANCH);
            // The if's way out lands past the marker: the test sets its
            // line itself.
            if (k == 3.0)
                EXPECT_EQ(form_of(e), decoded::MOD_FORMS_AT + local);
            else
                EXPECT_LT(form_of(e), decoded::COMPARE_FORMS_AT);
        }
}

// The facts that the translation finds once for the runner: a call of one
// local minus or plus a whole constant of 32 bits holds the local's byte
// offset and the constant (other arguments and constants hold none), a
// return of a local as it is holds the local's byte offset, and an in-place
// compare of a local holds its byte offset with whether its true way is the
// next entry, and its false way's distance.
TEST(DecodedForm, FactsFoundOnceForCallsReturnsAndCompares) {
    constexpr uint64_t SLOT = sizeof(ValueDescriptor);
    struct Case {
        uint32_t kind; // LMAT or MAT
        double k;
        uint32_t op;
        uint8_t operands;
    };
    const Case cases[] = {
        {LMAT, 1.0, MINUS, decoded::CALL_LOCAL_MINUS_K},
        {LMAT, 2.0, PLUS, decoded::CALL_LOCAL_PLUS_K},
        {LMAT, -2147483648.0, MINUS, decoded::CALL_LOCAL_MINUS_K},
        {LMAT, 2147483647.0, PLUS, decoded::CALL_LOCAL_PLUS_K},
        {LMAT, 0.0, PLUS, decoded::CALL_LOCAL_PLUS_K},
        {LMAT, -0.0, PLUS, 0},
        {LMAT, 0.5, MINUS, 0},
        {LMAT, 2147483648.0, MINUS, 0},
        {LMAT, 3e9, PLUS, 0},
        {LMAT, 2.0, DOTMULT, 0},
        {MAT, 1.0, MINUS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        SCOPED_TRACE(c.op);
        Code code;
        code.line(1).operand(PROC, 128).operand(c.kind, c.kind == LMAT ? 3 : 64).real(c.k);
        code.u32(c.op).u32(CALLPROC).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        ASSERT_EQ(e.op, decoded::E_CALL_ARGS);
        ASSERT_EQ(e.aux, 1);
        EXPECT_EQ(e.operands, c.operands);
        if (c.operands) {
            EXPECT_EQ(uint64_t(e.target), 3 * SLOT);
            EXPECT_EQ(double(e.alt), c.k);
        }
    }
    {
        // Two arguments and none: no one-local form.
        Code code;
        code.line(1).operand(PROC, 128).operand(LMAT, 1).integer(1).u32(MINUS);
        code.operand(LMAT, 2).u32(CALLPROC);
        code.line(2).operand(PROC, 128).u32(CALLPROC).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->entries.size(), 3u);
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(b->entries[k].op, decoded::E_CALL_ARGS);
            EXPECT_EQ(b->entries[k].operands, 0);
        }
    }
    {
        // A return of a local as it is, and of one with a constant.
        Code code;
        code.line(1).operand(LMAT, 3).u32(PROCRET);
        const size_t with_k = code.size();
        code.line(2).operand(LMAT, 3).integer(1).u32(PLUS).u32(PROCRET);
        const size_t global = code.size();
        code.line(3).operand(MAT, 64).u32(PROCRET).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b);
        const decoded::Entry* r = b->entry_at(code.data());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->op, decoded::E_RETURN_WITH);
        EXPECT_EQ(r->operands, decoded::RETURN_LOCAL);
        EXPECT_EQ(r->source, 3 * SLOT);
        for (const size_t at : {with_k, global}) {
            const decoded::Entry* o = b->entry_at(code.data() + at);
            ASSERT_NE(o, nullptr);
            ASSERT_EQ(o->op, decoded::E_RETURN_WITH);
            EXPECT_EQ(o->aux, decoded::RET_ARG);
            EXPECT_EQ(o->operands, 0);
        }
    }
    for (const bool local : {false, true}) {
        // if x < 2 with the statement after it the true way: the next entry.
        SCOPED_TRACE(local);
        Code code;
        code.line(1).operand(local ? LMAT : MAT, local ? 2 : 64).integer(2).u32(LT).u32(IF);
        code.align();
        const size_t slot = code.size();
        code.u64(0);
        code.line(2).operand(MAT + OP_TARGET, 192).integer(1).u32(ASSIGN);
        const size_t end = code.size();
        code.line(3).u32(AUTOSTOP);
        std::vector<char> bytes(code.data(), code.data() + code.size());
        const int64_t to_end = int64_t(end) - int64_t(slot);
        std::memcpy(bytes.data() + slot, &to_end, 8);
        auto b = std::unique_ptr<Block>(decoded::translate(bytes.data(), 0, bytes.size()));
        ASSERT_TRUE(b);
        const decoded::Entry& e = b->entries[0];
        ASSERT_EQ(e.op, decoded::E_OPERANDS_COMPARE_BRANCH);
        EXPECT_EQ(e.alt, 1);
        ASSERT_GT(e.target, 0);
        EXPECT_EQ(e.b.u, (local ? 2 * SLOT : 0) | decoded::COMPARE_ALT_NEXT |
                             uint64_t(e.target) * sizeof(decoded::Entry) << 32);
    }
}

// The decoded run's calls leave their call state unwritten (hot::enter_frame)
// and write it when the run leaves or a general path reads it
// (hot::write_call_state, oldest call first); their returns put back the
// caller's loop table and level (hot::leave_frame_to). A chain of calls made
// so, from a caller that runs a loop, must leave the context as the words'
// calls (hot::enter_target) leave it, once written; and the returns made
// without writing must leave what the words' returns leave of what is read
// later (the call state, the depths, the bounds, the loop tables kept).
namespace lazy_calls {

struct Context {
    Context() : ctx(static_cast<ExecContext*>(calloc(1, sizeof(ExecContext))), &free) {
        ExecContext* c = ctx.get();
        c->frame_index = 0;
        c->frame = &c->frames[0];
        c->frames[0].top = c->frames[0].base = 4;
        c->block = main_code;
        c->for_table = loops;
        c->for_level = 2;
        c->gosub_depth = 3;
        c->file_id = 7;
        c->line = 11;
        c->bounds = &c->frame_bounds;
        // A level that kept a loop table from an earlier call at depth 2.
        c->level_high = 2;
        c->levels[2].depth_table = kept;
    }
    ExecContext* get() const { return ctx.get(); }
    std::unique_ptr<ExecContext, decltype(&free)> ctx;
    char main_code[16] = {};
    ForLoopEntry loops[FOR_LOOP_TABLE_ENTRIES] = {};
    ForLoopEntry kept[FOR_LOOP_TABLE_ENTRIES] = {};
};

// A frame pointer of context c as its index, and a block or a loop table as
// what it is (the context's own main code or tables, or any other), for
// comparing two contexts.
long frame_at(const ExecContext* c, const CallFrame* f) {
    return f ? long(f - c->frames) : -1;
}
const void* own(const Context& c, const void* p) {
    static const char main_code = 0, loops = 0, kept = 0;
    if (p == c.main_code) return &main_code;
    if (p == c.loops) return &loops;
    if (p == c.kept) return &kept;
    return p;
}

void expect_same_calls(const Context& a, const Context& b, int depth) {
    const ExecContext* x = a.get();
    const ExecContext* y = b.get();
    EXPECT_EQ(frame_at(x, x->frame), frame_at(y, y->frame));
    EXPECT_EQ(own(a, x->block), own(b, y->block));
    EXPECT_EQ(x->procedure, y->procedure);
    EXPECT_EQ(own(a, x->for_table), own(b, y->for_table));
    EXPECT_EQ(x->for_level, y->for_level);
    EXPECT_EQ(x->gosub_depth, y->gosub_depth);
    EXPECT_EQ(x->call_depth, y->call_depth);
    EXPECT_EQ(x->frame_index, y->frame_index);
    EXPECT_EQ(x->level_high, y->level_high);
    EXPECT_EQ(std::memcmp(&x->frame_bounds, &y->frame_bounds, sizeof x->frame_bounds), 0);
    EXPECT_EQ(x->bounds == &x->frame_bounds, y->bounds == &y->frame_bounds);
    for (int d = 1; d <= depth; ++d) {
        SCOPED_TRACE(d);
        const CallLevelSave& s = x->levels[d];
        const CallLevelSave& t = y->levels[d];
        EXPECT_EQ(frame_at(x, s.caller_frame), frame_at(y, t.caller_frame));
        EXPECT_EQ(own(a, s.caller_block), own(b, t.caller_block));
        EXPECT_EQ(s.caller_procedure, t.caller_procedure);
        EXPECT_EQ(own(a, s.for_table), own(b, t.for_table));
        EXPECT_EQ(s.for_level, t.for_level);
        EXPECT_EQ(s.gosub_depth, t.gosub_depth);
        EXPECT_EQ(own(a, s.depth_table), own(b, t.depth_table));
    }
    for (int i = 0; i <= std::max(x->frame_index, y->frame_index); ++i) {
        SCOPED_TRACE(i);
        const CallFrame& f = x->frames[i];
        const CallFrame& g = y->frames[i];
        EXPECT_EQ(f.top, g.top);
        EXPECT_EQ(f.base, g.base);
        EXPECT_EQ(f.record, g.record);
        EXPECT_EQ(f.return_offset, g.return_offset);
        // A frame's call position is read only while it calls.
        if (i < x->frame_index) {
            EXPECT_EQ(f.call_file, g.call_file);
            EXPECT_EQ(f.call_line, g.call_line);
        }
    }
}

TEST(LazyCalls, WrittenLateAsTheWordsWriteThem) {
    // Three procedure blocks (only their addresses are used: no locals).
    CompiledProcedure procs[3] = {};
    ValueDescriptor stack[32] = {};
    Context a, b;
    struct Pending {
        CallFrame* caller;
        __m128i loops;
        const char* block;
        const char* pc;
        uint64_t record;
    } pending[3];
    // The caller of each call and its block, in b's run.
    CallFrame* running = b.get()->frame;
    const char* running_block = b.main_code;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        hot::CallTarget t{};
        t.block = &procs[k];
        t.args = 1;
        // Each call from its own line; the callee's markers then change the
        // line before the next call.
        for (ExecContext* c : {a.get(), b.get()}) {
            c->line = uint32_t(20 + k);
            c->file_id = uint32_t(7 + (k == 2));
        }
        const int top = 5 + 2 * k;
        // The call's word at the same place of the caller's block in both.
        const char* call_pc = running_block + 4 + 4 * k;
        CallFrame* fa = &a.get()->frames[++a.get()->frame_index];
        fa->base = top - 1;
        fa->record = uint64_t(64 * (k + 1));
        const char* pc = a.get()->block + 4 + 4 * k;
        EXPECT_EQ(hot::enter_target<true>(nullptr, a.get(), stack, pc, top, fa, t), top);
        EXPECT_EQ(pc, reinterpret_cast<const char*>(&procs[k]) + COMPILED_PROCEDURE_CODE);
        // b's calls are not counted in its depth and frame index until their
        // state is written.
        CallFrame* fb = &b.get()->frames[b.get()->frame_index + k + 1];
        fb->base = top - 1;
        pending[k] = {running, hot::loop_state(b.get()), running_block, call_pc,
                      uint64_t(64 * (k + 1))};
        EXPECT_EQ(hot::enter_frame<true>(nullptr, b.get(), stack, top, fb, t, running,
                                         pending[k].loops, b.get()->call_depth + k + 1),
                  top);
        EXPECT_EQ(b.get()->call_depth, 0);
        EXPECT_EQ(b.get()->frame_index, 0);
        running = fb;
        running_block = reinterpret_cast<const char*>(&procs[k]);
        for (ExecContext* c : {a.get(), b.get()}) c->line = uint32_t(40 + k);
    }
    // Written oldest first, each callee's frame and block being the next
    // call's caller's.
    for (int k = 0; k < 3; ++k) {
        CallFrame* callee = k + 1 < 3 ? pending[k + 1].caller : running;
        const char* code = k + 1 < 3 ? pending[k + 1].block : running_block;
        hot::write_call_state(b.get(), k + 1, callee,
                              reinterpret_cast<const CompiledProcedure*>(code), pending[k].loops,
                              pending[k].record, pending[k].pc);
    }
    hot::count_calls(b.get(), 3);
    expect_same_calls(a, b, 3);
    // The words' returns, from the written state, then leave both alike.
    for (int k = 2; k >= 0; --k) {
        int32_t ta, ba, tb, bb;
        hot::leave_to_caller(a.get(), a.get()->call_depth, ta, ba);
        hot::leave_to_caller(b.get(), b.get()->call_depth, tb, bb);
        EXPECT_EQ(ta, tb);
        EXPECT_EQ(ba, bb);
        expect_same_calls(a, b, k);
    }
    EXPECT_EQ(b.get()->frame, &b.get()->frames[0]);
    EXPECT_EQ(b.get()->for_table, b.loops);
    EXPECT_EQ(b.get()->levels[2].depth_table, b.kept);
}

TEST(LazyCalls, ReturnedUnwrittenAsTheWordsReturn) {
    CompiledProcedure procs[3] = {};
    ValueDescriptor stack[32] = {};
    Context a, b;
    struct Kept {
        CallFrame* caller;
        __m128i loops;
    } kept[3];
    CallFrame* running = b.get()->frame;
    for (int k = 0; k < 3; ++k) {
        hot::CallTarget t{};
        t.block = &procs[k];
        t.args = 1;
        const int top = 5 + 2 * k;
        CallFrame* fa = &a.get()->frames[++a.get()->frame_index];
        fa->base = top - 1;
        const char* pc = a.get()->block + 4;
        hot::enter_target<true>(nullptr, a.get(), stack, pc, top, fa, t);
        // (b's calls uncounted: its depth and frame index stay 0, the
        // run adds the calls it made.)
        CallFrame* fb = &b.get()->frames[b.get()->frame_index + k + 1];
        fb->base = top - 1;
        kept[k] = {running, hot::loop_state(b.get())};
        hot::enter_frame<true>(nullptr, b.get(), stack, top, fb, t, running, kept[k].loops,
                               b.get()->call_depth + k + 1);
        running = fb;
        // What the callee's entries read of the call state while it runs.
        EXPECT_EQ(own(a, a.get()->for_table), own(b, b.get()->for_table));
        EXPECT_EQ(b.get()->for_level, a.get()->for_level);
        EXPECT_EQ(b.get()->call_depth + k + 1, a.get()->call_depth);
        EXPECT_EQ(b.get()->frame_index + k + 1, a.get()->frame_index);
        EXPECT_EQ(b.get()->level_high, a.get()->level_high);
        EXPECT_EQ(std::memcmp(&a.get()->frame_bounds, &b.get()->frame_bounds, sizeof(FrameBounds)),
                  0);
    }
    for (int k = 2; k >= 0; --k) {
        SCOPED_TRACE(k);
        int32_t ta, ba, tb, bb;
        hot::leave_to_caller(a.get(), a.get()->call_depth, ta, ba);
        hot::leave_frame_to(b.get(), kept[k].caller, kept[k].loops, tb, bb);
        running = kept[k].caller;
        EXPECT_EQ(ta, tb);
        EXPECT_EQ(ba, bb);
        EXPECT_EQ(frame_at(a.get(), a.get()->frame), frame_at(b.get(), running));
        EXPECT_EQ(own(a, a.get()->for_table), own(b, b.get()->for_table));
        EXPECT_EQ(b.get()->for_level, a.get()->for_level);
        EXPECT_EQ(b.get()->call_depth + k, a.get()->call_depth);
        EXPECT_EQ(b.get()->frame_index + k, a.get()->frame_index);
        EXPECT_EQ(std::memcmp(&a.get()->frame_bounds, &b.get()->frame_bounds, sizeof(FrameBounds)),
                  0);
        // The loop tables that the next calls at the depths left take.
        for (int d = k + 1; d <= 3; ++d)
            EXPECT_EQ(own(a, a.get()->levels[d].depth_table),
                      own(b, b.get()->levels[d].depth_table))
                << d;
    }
    // The context's frame, block and procedure were never changed.
    EXPECT_EQ(b.get()->frame, &b.get()->frames[0]);
    EXPECT_EQ(b.get()->block, b.main_code);
    EXPECT_EQ(b.get()->procedure, nullptr);
}

} // namespace lazy_calls

// A procedure's first compares whose ways set its local r (slot 4, past the
// three parameters) from a parameter or a constant and jump on to r's
// return: each way's outcome is that parameter or constant with the
// return's markers, and the plan keeps the entries that each way runs. A
// second assignment leaves its way to the body; a compare of the local
// before it is set counts it among the parameters read.
TEST(DecodedForm, GuardedWaysThroughALocal) {
    struct Case {
        bool second;  // r set twice on the first compare's true way
        bool reads_r; // the second compare reads r (unset there), not v
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        Code code;
        std::vector<std::pair<size_t, size_t>> jumps; // (slot, destination label)
        size_t labels[3] = {};
        auto jump = [&](uint32_t word, int label) {
            code.u32(word);
            code.align();
            jumps.push_back({code.size(), size_t(label)});
            code.u64(0);
        };
        // if v < lo; r = lo; (r = 2.5;) elseif v > hi (r > hi); r = -5;
        // else; r = v; endif; retp(r);
        code.u32(T_FILE).u32(3).u32(1).operand(LMAT, 1).operand(LMAT, 2).u32(LT);
        jump(IF, 0);
        code.line(2).operand(LMAT + OP_TARGET, 4).operand(LMAT, 2).u32(ASSIGN);
        if (c.second) code.line(2).operand(LMAT + OP_TARGET, 4).real(2.5).u32(ASSIGN);
        code.line(3);
        jump(GOTO, 2);
        labels[0] = code.size();
        code.line(3).operand(LMAT, c.reads_r ? 4 : 1).operand(LMAT, 3).u32(GT);
        jump(IF, 1);
        code.line(4).operand(LMAT + OP_TARGET, 4).integer(5).u32(NEGATE).u32(ASSIGN);
        code.line(5);
        jump(GOTO, 2);
        labels[1] = code.size();
        code.line(6).operand(LMAT + OP_TARGET, 4).operand(LMAT, 1).u32(ASSIGN);
        labels[2] = code.size();
        code.line(7).operand(LMAT, 4).u32(PROCRET);
        code.u32(AUTOSTOP);
        std::vector<char> bytes(code.data(), code.data() + code.size());
        for (const auto& [slot, label] : jumps) {
            const int64_t by = int64_t(labels[label]) - int64_t(slot);
            std::memcpy(bytes.data() + slot, &by, 8);
        }
        auto b = std::unique_ptr<Block>(decoded::translate(bytes.data(), 0, bytes.size()));
        ASSERT_TRUE(b);
        expect_well_formed(*b, bytes.data(), bytes.size());
        const decoded::GuardedLeaf& g = b->guarded;
        const auto index = [&](size_t at) {
            const decoded::Entry* e = b->entry_at(bytes.data() + at);
            return e ? int(e - b->entries.data()) : -1;
        };
        const int ret = index(labels[2]);
        ASSERT_GE(ret, 0);
        ASSERT_EQ(g.tests, 2);
        EXPECT_EQ(g.test_at[0], 0);
        EXPECT_EQ(g.set_low, 4);
        EXPECT_EQ(g.set_high, 4);
        // The outcome of way w of test t, or -1 for the body.
        const auto outcome = [&](int t, int w) {
            const uint8_t to = g.test[t].ways[w];
            return to == decoded::LEAF_BODY ? -1 : int(to) - decoded::LEAF_TESTS;
        };
        // The first test's true way: lo, past its assignment and the jump.
        const int lo = outcome(0, 1);
        if (c.second) {
            EXPECT_EQ(lo, -1);
        } else {
            ASSERT_GE(lo, 0);
            EXPECT_EQ(g.out[lo].param, 2u);
            EXPECT_EQ(g.out[lo].line, 7u);
            EXPECT_EQ(g.out[lo].file, 3u);
            EXPECT_EQ(g.out_at[lo], ret);
            // The way runs the copy and the jump, then the return.
            ASSERT_EQ(g.passes[0][1].count, 3);
            EXPECT_EQ(b->entries[g.passes[0][1].entry[0]].op, decoded::E_LOCAL_COPY);
            EXPECT_EQ(b->entries[g.passes[0][1].entry[1]].op, decoded::E_GOTO);
            EXPECT_EQ(g.passes[0][1].entry[2], ret);
        }
        if (c.reads_r) {
            // r read unset as if it were a parameter: the call's fit finds
            // slot 4 read and leaves every call to the body.
            EXPECT_EQ(g.params, 4);
            continue;
        }
        // The false way reaches the second test with nothing passed: it
        // runs that test's entry alone.
        ASSERT_EQ(g.test[0].ways[0], 1);
        ASSERT_EQ(g.passes[0][0].count, 1);
        EXPECT_EQ(g.test_at[1], index(labels[0]));
        EXPECT_EQ(g.passes[0][0].entry[0], g.test_at[1]);
        // Its true way: -5 past the target, the constant, the negation, the
        // store and the jump; its false way v past the one assignment.
        const int k = outcome(1, 1), v = outcome(1, 0);
        ASSERT_GE(k, 0);
        ASSERT_GE(v, 0);
        EXPECT_EQ(g.out[k].param, 0u);
        EXPECT_EQ(g.out[k].k, -5.0);
        ASSERT_EQ(g.passes[1][1].count, 6);
        EXPECT_EQ(b->entries[g.passes[1][1].entry[4]].op, decoded::E_GOTO);
        EXPECT_EQ(g.passes[1][1].entry[5], ret);
        EXPECT_EQ(g.out[v].param, 1u);
        ASSERT_EQ(g.passes[1][0].count, 2);
        EXPECT_EQ(g.passes[1][0].entry[0], index(labels[1]));
        EXPECT_EQ(g.passes[1][0].entry[1], ret);
        EXPECT_EQ(g.out_at[k], ret);
        EXPECT_EQ(g.out_at[v], ret);
        EXPECT_EQ(g.params, 3);
    }
}

// Plain arithmetic of one member into a variable, and a member updated by
// itself, are one entry each with their operands and operators in the
// entry's fields; other shapes keep their words apart.
TEST(DecodedForm, MemberArithmeticAsOneEntry) {
    using decoded::MEMBER_OP_DOTMULT;
    using decoded::MEMBER_OP_MINUS;
    using decoded::MEMBER_OP_MOD;
    using decoded::MEMBER_OP_MULT;
    using decoded::MEMBER_OP_PLUS;
    // The push of member m of a structure at place, one member deep (or
    // `depth` members), and its target form.
    auto member = [](Code& c, uint32_t word, uint64_t place, uint32_t m, uint32_t depth = 1) {
        c.u32(word).u64(place).u32(depth).u32(m);
        for (uint32_t k = 1; k < depth; ++k) c.u32(0).u32(0);
    };
    struct Case {
        const char* what;
        std::function<void(Code&)> words;
        decoded::Op op; // E_GENERIC: no fused entry first
        uint16_t aux;
        uint32_t source;
        int32_t alt;
        double k;
    };
    const uint16_t local = decoded::MEMBER_OP_LOCAL, global_v = decoded::MEMBER_OP_GLOBAL;
    auto op_aux = [](uint16_t kinds, int form, int first, int second) {
        return uint16_t(kinds | form << decoded::MEMBER_OP_FORM_SHIFT |
                        first << decoded::MEMBER_OP_FIRST_SHIFT |
                        second << decoded::MEMBER_OP_SECOND_SHIFT);
    };
    auto update_aux = [](uint16_t kinds, int form, int op, int op2) {
        return uint16_t(kinds | form << decoded::MEMBER_UPDATE_FORM_SHIFT |
                        op << decoded::MEMBER_UPDATE_OP_SHIFT |
                        op2 << decoded::MEMBER_UPDATE_OP2_SHIFT);
    };
    const std::vector<Case> cases = {
        {"s = s + w.x (locals)",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 3).operand(LMAT, 3);
             member(c, LGSTRUCTELEM, 5, 2);
             c.u32(PLUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_OP, op_aux(local, decoded::MEMBER_OP_UPDATE, MEMBER_OP_PLUS, 0), 3, 2,
         0},
        {"s = s - w.x * 2",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 3).operand(LMAT, 3);
             member(c, LGSTRUCTELEM, 5, 0);
             c.real(2).u32(MULT).u32(MINUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_OP,
         op_aux(local, decoded::MEMBER_OP_UPDATE_K, MEMBER_OP_MINUS, MEMBER_OP_MULT), 3, 0, 2},
        {"s = (s .* g.x) + 1.5 of a global structure",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 1).operand(LMAT, 1);
             member(c, GSTRUCTELEM, 128, 4);
             c.u32(DOTMULT).real(1.5).u32(PLUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_OP,
         op_aux(0, decoded::MEMBER_OP_UPDATE_THEN, MEMBER_OP_DOTMULT, MEMBER_OP_PLUS), 1, 4, 1.5},
        {"v = w.x * 3",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 2);
             member(c, LGSTRUCTELEM, 0, 1);
             c.integer(3).u32(MULT).u32(ASSIGN);
         },
         decoded::E_MEMBER_OP, op_aux(local, decoded::MEMBER_OP_SET_K, MEMBER_OP_MULT, 0), 2, 1, 3},
        {"s = s + p.x of globals",
         [&](Code& c) {
             c.operand(MAT + OP_TARGET, 192).operand(MAT, 192);
             member(c, GSTRUCTELEM, 64, 0);
             c.u32(PLUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_OP, op_aux(global_v, decoded::MEMBER_OP_UPDATE, MEMBER_OP_PLUS, 0), 192,
         0, 0},
        {"w.x = w.x + i * 0.5",
         [&](Code& c) {
             member(c, LGSTRUCTELEM + OP_TARGET, 4, 1);
             member(c, LGSTRUCTELEM, 4, 1);
             c.u32(ITERVAL).u32(2).real(0.5).u32(MULT).u32(PLUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_UPDATE,
         update_aux(local, decoded::MEMBER_UPDATE_LOOP_K, MEMBER_OP_PLUS, MEMBER_OP_MULT), 4, 1,
         0.5},
        {"p.y = p.y - i % 7",
         [&](Code& c) {
             member(c, GSTRUCTELEM + OP_TARGET, 64, 2);
             member(c, GSTRUCTELEM, 64, 2);
             c.u32(ITERVAL).u32(0).integer(7).u32(MODOP).u32(MINUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_UPDATE,
         uint16_t(update_aux(0, decoded::MEMBER_UPDATE_LOOP_K, MEMBER_OP_MINUS, MEMBER_OP_MOD) |
                  decoded::MEMBER_UPDATE_WHOLE),
         64, 2, 7},
        {"w.n = w.n * i",
         [&](Code& c) {
             member(c, LGSTRUCTELEM + OP_TARGET, 4, 0);
             member(c, LGSTRUCTELEM, 4, 0);
             c.u32(ITERVAL).u32(1).u32(MULT).u32(ASSIGN);
         },
         decoded::E_MEMBER_UPDATE,
         update_aux(local, decoded::MEMBER_UPDATE_LOOP, MEMBER_OP_MULT, 0), 4, 0, 0},
        {"w.n = w.n + 1",
         [&](Code& c) {
             member(c, LGSTRUCTELEM + OP_TARGET, 4, 0);
             member(c, LGSTRUCTELEM, 4, 0);
             c.integer(1).u32(PLUS).u32(ASSIGN);
         },
         decoded::E_MEMBER_UPDATE, update_aux(local, decoded::MEMBER_UPDATE_K, MEMBER_OP_PLUS, 0),
         4, 0, 1},
        // Shapes that keep their words apart.
        {"s = s / w.x",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 3).operand(LMAT, 3);
             member(c, LGSTRUCTELEM, 5, 2);
             c.u32(DIV).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
        {"s = t + w.x (another variable)",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 3).operand(LMAT, 4);
             member(c, LGSTRUCTELEM, 5, 2);
             c.u32(PLUS).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
        {"s = s + w.q.x (two members deep)",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 3).operand(LMAT, 3);
             member(c, LGSTRUCTELEM, 5, 2, 2);
             c.u32(PLUS).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
        {"s = s + g.x of a global not at a record's start",
         [&](Code& c) {
             c.operand(LMAT + OP_TARGET, 3).operand(LMAT, 3);
             member(c, GSTRUCTELEM, 72, 2);
             c.u32(PLUS).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
        {"w.x = w.y + 1 (another member)",
         [&](Code& c) {
             member(c, LGSTRUCTELEM + OP_TARGET, 4, 0);
             member(c, LGSTRUCTELEM, 4, 1);
             c.integer(1).u32(PLUS).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
        {"w.x = w.x % 2",
         [&](Code& c) {
             member(c, LGSTRUCTELEM + OP_TARGET, 4, 0);
             member(c, LGSTRUCTELEM, 4, 0);
             c.integer(2).u32(MODOP).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
        {"w.x = w.x + i of a loop level past the table",
         [&](Code& c) {
             member(c, LGSTRUCTELEM + OP_TARGET, 4, 0);
             member(c, LGSTRUCTELEM, 4, 0);
             c.u32(ITERVAL).u32(uint32_t(FOR_LOOP_TABLE_ENTRIES)).u32(PLUS).u32(ASSIGN);
         },
         decoded::E_GENERIC, 0, 0, 0, 0},
    };
    for (const Case& t : cases) {
        Code code;
        code.line(3);
        t.words(code);
        code.line(4).u32(AUTOSTOP);
        auto b = translate(code);
        ASSERT_TRUE(b) << t.what;
        expect_well_formed(*b, code.data(), code.size());
        const decoded::Entry& e = b->entries[0];
        if (t.op == decoded::E_GENERIC) {
            EXPECT_NE(e.op, decoded::E_MEMBER_OP) << t.what;
            EXPECT_NE(e.op, decoded::E_MEMBER_UPDATE) << t.what;
            continue;
        }
        ASSERT_EQ(e.op, t.op) << t.what;
        EXPECT_EQ(e.aux, t.aux) << t.what;
        EXPECT_EQ(e.source, t.source) << t.what;
        EXPECT_EQ(e.alt, t.alt) << t.what;
        EXPECT_EQ(e.b.d, t.k) << t.what;
        // The whole statement, up to the next line's marker.
        EXPECT_EQ(b->entries[1].op, decoded::E_GENERIC) << t.what;
        EXPECT_TRUE(e.has_line & decoded::MARK_LINE) << t.what;
        EXPECT_EQ(e.dispatch, decoded::dispatch_of(e)) << t.what;
        const bool remainder = t.op == decoded::E_MEMBER_UPDATE &&
                               ((t.aux >> decoded::MEMBER_UPDATE_OP2_SHIFT) & 7) == MEMBER_OP_MOD;
        if (remainder) {
            EXPECT_EQ(e.a.u, decoded::remainder_factor(7)) << t.what;
        }
    }
}
