// loopnextindex: the index vector as an assignment target, the arguments
// with their code word, and the jump slot to the label, backward or forward;
// and the cross-reference lines of labels.
#include <fstream>
#include <sstream>

#include "flow.h"
#include "../compiler/flow_fixture.h"

namespace {

class LoopNextIndex : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        cpd_release(&cp_);
        cp_.ws = &ws_;
        ASSERT_EQ(program_buffer_init(&cp_), 0);
        pos_ = cp_.base;
        define_global("ind", MAT);
        define_global("orders", MAT);
        define_global("txt", STRING);
    }

    int label(const char* name) {
        char text[] = "";
        char* cur = text;
        return compile_label(&cp_, &cur, &pos_, name, 1, 1, 1);
    }
    int step(const char* statement) {
        statement_ = statement;
        char* cur = statement_.data();
        return compile_loopnextindex(&cp_, &cur, &pos_, LOOPNEXTINDEX, 1, 1, 2);
    }
    uint32_t word_at(const char* p) const {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    int64_t long_at(const char* p) const {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    int64_t record_of(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof buffer, "%s", name);
        return global_symbol_lookup(&ws_, buffer, 0);
    }
    // The jump slot that follows the LOOPNEXTINDEX word of the last statement.
    const char* slot_after(const char* from) const {
        for (const char* p = from; p + 4 <= pos_; p += 4)
            if (word_at(p) == LOOPNEXTINDEX) {
                p += 4;
                while ((p - cp_.base) & 7) p += 4;
                return p;
            }
        return nullptr;
    }
    std::vector<int> numbers() const {
        std::vector<int> v;
        for (auto& m : captured_messages()) v.push_back(m.number);
        return v;
    }

    char* pos_ = nullptr;
    std::string statement_;
};

TEST_F(LoopNextIndex, BackwardAndForwardJumps) {
    ASSERT_EQ(label("top"), 1);
    const char* top = pos_;
    const char* start = pos_;
    ASSERT_EQ(step("top, ind, orders"), 1);
    // The index is a global array target, then its record offset.
    EXPECT_EQ(word_at(start), uint32_t(ARRAY | OP_TARGET));
    EXPECT_EQ(long_at(start + 8), record_of("ind"));
    const char* slot = slot_after(start);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(long_at(slot), top - slot);
    EXPECT_LT(long_at(slot), 0);
    EXPECT_EQ(slot + 8, pos_);

    // A label defined later fills the slots of both statements naming it.
    start = pos_;
    ASSERT_EQ(step("later,ind, orders"), 1);
    const char* first = slot_after(start);
    start = pos_;
    ASSERT_EQ(step("later ind orders"), 1);
    const char* second = slot_after(start);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(label("later"), 1);
    EXPECT_EQ(long_at(first), pos_ - first);
    EXPECT_EQ(long_at(second), pos_ - second);
    EXPECT_TRUE(captured_messages().empty());
}

TEST_F(LoopNextIndex, IndexedIndexVariable) {
    const char* start = pos_;
    step("top, ind[1], orders");
    EXPECT_EQ(word_at(start), uint32_t(ARRAY | OP_TARGET | OP_INDEXED));
    EXPECT_NE(slot_after(start), nullptr);
    for (auto& m : captured_messages()) ADD_FAILURE() << m.number << " " << m.text << " " << m.name;
}

TEST_F(LoopNextIndex, Errors) {
    const struct {
        const char* statement;
        int number;
    } cases[] = {
        {"", 8},               // no label
        {"top, 3, orders", 8}, // no index variable
        {"top, txt, orders", 71},
        {"top, ind", 34},
        {"top, ind, ", 34},
    };
    for (const auto& c : cases) {
        captured_messages().clear();
        cp_.stmt_errors = 0;
        EXPECT_EQ(step(c.statement), 0) << c.statement;
        EXPECT_EQ(numbers(), std::vector<int>{c.number}) << c.statement;
    }
}

TEST_F(LoopNextIndex, ProcedureLocalsAndUnknownGlobals) {
    // Inside a procedure a local index is an LARRAY target; a global that
    // does not exist is not created there.
    char header[] = "(0) = g(v)";
    char* cur = header;
    pos_ = cp_.base;
    ASSERT_EQ(compile_proc_header(&cp_, &cur, &pos_, CALLPROC, 1, 1), 1);
    const char* start = pos_;
    ASSERT_EQ(step("top, v, orders"), 1);
    EXPECT_EQ(word_at(start), uint32_t(LARRAY | OP_TARGET));
    EXPECT_EQ(long_at(start + 8), 1);
    captured_messages().clear();
    EXPECT_EQ(step("top, nosuch, orders"), 1);
    EXPECT_EQ(numbers(), std::vector<int>{25});
    EXPECT_EQ(record_of("nosuch"), -1);
    abandon_procedure(&cp_, 0);
}

TEST_F(LoopNextIndex, LabelCrossReferenceLines) {
    ws_.compiler_trace = 3;
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/labels_xref.txt";
    std::remove(path.c_str());
    std::snprintf(cp_.local_xref_path, sizeof cp_.local_xref_path, "%s", path.c_str());
    ASSERT_EQ(label("again"), 1);
    ASSERT_EQ(step("again, ind, orders"), 1);
    char jump[] = " again";
    char* cur = jump;
    ASSERT_EQ(compile_goto_ref(&cp_, &cur, &pos_, GOTO, 1, 1, 3), 1);
    // Without the statement's cross-reference flag nothing is written.
    char* cur2 = jump;
    ASSERT_EQ(compile_goto_ref(&cp_, &cur2, &pos_, GOTO, 0, 1, 4), 1);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    // Name, line and kind: 1 for the definition, 2 for a jump.
    auto entry = [](int line, int kind) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%-32s %5d %2d\n", "again", line, kind);
        return std::string(buffer);
    };
    EXPECT_EQ(text.str(), entry(1, 1) + entry(2, 2) + entry(3, 2));
    cp_.local_xref_path[0] = 0;
    std::remove(path.c_str());
}

} // namespace
