// unique of string arrays over generated texts: the distinct texts, each
// once, in the order of their bytes taken unsigned (a text before the longer
// ones it begins), as one column whatever the array's shape.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "exec_context.h"
#include "opcodes.h"
#include "sets/set_intrinsics.h"

namespace {

// Drives the unique intrinsic through a hand-built value stack and compares its output with a
// std::set of the same texts. SetUp gives the context one blank frame and the stack four blank
// slots. run puts the marker in slot 1 and the array in slot 2, reads the result back from slot 1
// and leaves both slots blank, so a test can call it repeatedly. The set can serve as reference
// because std::string compares its chars as unsigned bytes.
class UniqueStrings : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx = std::make_unique<ExecContext>();
        ctx->frames[0] = CallFrame{};
        ctx->frame = &ctx->frames[0];
        stack.assign(4, ValueDescriptor{});
    }
    void TearDown() override {
        for (ValueDescriptor& v : stack) value_release_typed(&ws, &v);
    }
    // unique(x) of a rows x cols array of the texts; the result's texts.
    std::vector<std::string> run(const std::vector<std::string>& texts, int64_t rows,
                                 int64_t cols) {
        std::vector<const char*> ptrs;
        for (const std::string& t : texts) ptrs.push_back(t.c_str());
        value_set_marker(&stack[1], UNIQUE);
        EXPECT_EQ(value_set_string_array(&stack[2], rows, cols, ptrs.data()), 0);
        EXPECT_EQ(intrinsic_unique(&ws, ctx.get(), stack.data(), nullptr, 2), 1);
        std::vector<std::string> out;
        const ValueDescriptor* r = &stack[1];
        if (type_code(r) == STRING) {
            out.emplace_back(value_string_ptr_at(r, 0));
        } else {
            EXPECT_EQ(type_code(r), STRARRAY);
            EXPECT_EQ(r->cols, 1);
            for (int64_t i = 0; i < r->rows; ++i) out.emplace_back(value_string_ptr_at(r, i));
        }
        // The texts are already copied into out, so both slots can be released; blanking them
        // keeps TearDown from releasing the same values again.
        for (int i = 1; i <= 2; ++i) {
            value_release_typed(&ws, &stack[i]);
            stack[i] = ValueDescriptor{};
        }
        return out;
    }
    WorkspaceInfo ws{};
    std::unique_ptr<ExecContext> ctx;
    std::vector<ValueDescriptor> stack;
};

TEST_F(UniqueStrings, DistinctTextsInByteOrder) {
    const std::string alphabet = std::string("aAbB z0\x7F\x80\xE9\xFF");
    std::mt19937_64 gen(1781);
    for (int64_t n : {2, 3, 17, 1000, 60000, 300000})
        for (int spread : {2, 6, 12}) {
            std::vector<std::string> texts;
            for (int64_t i = 0; i < n; ++i) {
                std::string t;
                // With spread 2 the texts use just a, A and b at lengths 0 to 2, so at most 1 + 3
                // + 9 = 13 are distinct and the large arrays are nearly all duplicates.
                const int length = int(gen() % uint64_t(spread + 1));
                for (int c = 0; c < length; ++c)
                    t += alphabet[gen() % (spread < 6 ? 3 : alphabet.size())];
                texts.push_back(t);
            }
            const std::set<std::string> distinct(texts.begin(), texts.end());
            const std::vector<std::string> want(distinct.begin(), distinct.end());
            ASSERT_EQ(run(texts, n, 1), want) << n << " " << spread;
            // Of the sizes, 3, 60000 and 300000 qualify; 3 becomes a single row of three.
            if (n % 3 == 0) {
                ASSERT_EQ(run(texts, n / 3, 3), want) << n << " " << spread << " in three columns";
            }
        }
}

} // namespace
