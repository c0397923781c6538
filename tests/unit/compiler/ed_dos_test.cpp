// The code of the dos and ed statements and of the ">" shell prefix: the
// operand, the opcode and its mode word.
#include "compiler_fixture.h"
#include "opcodes.h"

namespace {

class EdDosTest : public CompilerTest {
  protected:
    // "OPCODE mode [text]" for the first DOS or EDEX word of the program.
    std::string statement(const std::string& text) {
        if (compile_text(text) != 0) return "FAILED";
        const char* p = cp_.base;
        const char* end = cp_.base + cp_.program_size;
        std::string operand;
        for (; p + 8 <= end; p += 4) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            if (w == STRCON_ORVIK) {
                // Code word, padding to 8, word count, byte count, the text.
                const char* q = p + 4;
                while ((q - cp_.base) % 8) q += 4;
                operand = " \"" + std::string(q + 16) + "\"";
                p = q + 16 + operand.size() - 3;
                while ((p - cp_.base) % 4) ++p;
                p -= 4;
                continue;
            }
            if (w == DOS || w == EDEX) {
                uint32_t mode;
                std::memcpy(&mode, p + 4, 4);
                return std::string(w == DOS ? "DOS " : "EDEX ") + std::to_string(mode) + operand;
            }
        }
        return "none";
    }
};

TEST_F(EdDosTest, OperandOpcodeAndMode) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"dos", "DOS 0"},
        {"dos   ", "DOS 0"},
        {"dos ls -l \"a b\"", "DOS 1 \"ls -l \"a b\"\""},
        {"> ls -l", "DOS 1 \"ls -l\""},
        {">ls", "DOS 1 \"ls\""},
        {"ed = vim -n", "EDEX 3 \"vim -n\""},
        {"ed =", "EDEX 4 \"\""},
        {"ed notes.txt", "EDEX 2 \"notes.txt\""},
    };
    for (const auto& c : cases) EXPECT_EQ(statement(c.text), c.code) << c.text;
}

TEST_F(EdDosTest, ABareEdEditsTheLastFileNamedAndEdEqualsDoesNotChangeIt) {
    EXPECT_EQ(statement("ed first.src"), "EDEX 2 \"first.src\"");
    EXPECT_EQ(statement("ed"), "EDEX 2 \"first.src\"");
    EXPECT_EQ(statement("ed = nano"), "EDEX 3 \"nano\"");
    EXPECT_EQ(statement("ed"), "EDEX 2 \"first.src\"");
}

TEST_F(EdDosTest, ACaretTakesTheValueOfAnExpression) {
    define_global("cmd", STRING);
    EXPECT_EQ(statement("dos ^cmd"), "DOS 1");
    EXPECT_EQ(statement("ed ^cmd"), "EDEX 2");
}

} // namespace
