// Code of the load and save statements, word by word: the target operand,
// the file name as a string constant, the opcode with its words, and ASSIGN.
#include <sstream>

#include "compiler_fixture.h"
#include "opcodes.h"

namespace {

class LoadSaveTest : public CompilerTest {
  protected:
    // The words of the compiled text: operand and string words decoded as
    // "518:x", "STR:x", and every other word as its number; AUTOSTOP left out.
    std::string words(const std::string& text) {
        if (compile_text(text) != 0) {
            std::string failed = "FAILED";
            for (const auto& e : errors()) failed += " [" + e + "]";
            return failed;
        }
        const char* base = cp_.base;
        const char* end = base + cp_.program_size;
        auto u32 = [](const char* p) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            return w;
        };
        auto u64_at = [&](const char*& p) {
            if ((p - base) % 8) p += 4;
            uint64_t v;
            std::memcpy(&v, p, 8);
            p += 8;
            return v;
        };
        std::ostringstream out;
        for (const char* p = base; p + 4 <= end;) {
            const uint32_t w = u32(p);
            p += 4;
            if (w == AUTOSTOP) continue;
            if (!out.str().empty()) out << ' ';
            if (w == STRCON_ORVIK) {
                u64_at(p);
                const uint64_t bytes = u64_at(p);
                out << "STR:" << std::string(p, bytes - 1);
                p += bytes;
                while ((p - base) % 4) ++p;
            } else if ((w & 0xFF) == MAT || (w & 0xFF) == STRING || (w & 0xFF) == ARRAY) {
                const uint64_t off = u64_at(p);
                std::string name = "?";
                for (uint32_t i = 1; i < ws_.globals->count; ++i)
                    if (ws_.globals->names[i].record_offset == off)
                        name = std::string(ws_.globals->names[i].name,
                                           strnlen(ws_.globals->names[i].name, 32));
                out << w << ':' << name;
            } else {
                out << w;
            }
        }
        return out.str();
    }
};

TEST_F(LoadSaveTest, LoadForms) {
    ws_.dat_fmt_version = 96;
    define_global("s", STRING);
    const std::pair<const char*, std::string> cases[] = {
        // A missing global is created at the top level; the file is named
        // after it.
        {"load x;", "518:x STR:x 1188 1 0 1155"},
        {"load x = data;", "518:x STR:data 1188 1 0 1155"},
        {"load x = \"a dir/f.fmt\";", "518:x STR:a dir/f.fmt 1188 1 0 1155"},
        {"loadm x, y z;", "518:x STR:x 1405 1 0 1155 518:y STR:y 1405 1 0 1155 518:z STR:z 1405 1 0 1155"},
        {"loads s = names;", "525:s STR:names 1407 1 0 1155"},
        {"load path = /tmp/d x;", "STR:/tmp/d 1188 0 518:x STR:x 1188 1 0 1155"},
        // A "^" file name is the variable, as an operand of its record.
        {"load x = ^s;", "518:x 6:s 1188 1 0 1155"},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(words(text), code) << text;
}

TEST_F(LoadSaveTest, LoadWithAShapeReshapesTheValue) {
    const std::string code = words("load x[3,4] = data;");
    EXPECT_EQ(code.rfind("518:x STR:data 1188 1 1 ", 0), 0u) << code;
    EXPECT_EQ(code.substr(code.size() - 10), " 2083 1155") << code;
}

TEST_F(LoadSaveTest, SaveForms) {
    ws_.dat_fmt_version = 96;
    define_global("x", MAT);
    define_global("y", MAT);
    define_global("z", MAT);
    define_global("f", PROC);
    const std::pair<const char*, std::string> cases[] = {
        {"save x;", "STR:x 1209 1 96 6:x"},
        {"save -v92 x;", "STR:x 1209 1 92 6:x"},
        {"save results = x;", "STR:results 1209 1 96 6:x"},
        {"save x, y = z;", "STR:x 1209 1 96 6:x STR:y 1209 1 96 6:z"},
        {"save path = outdir x;", "STR:outdir 1209 0 96 STR:x 1209 1 96 6:x"},
        // The check is off: a procedure saves as its record.
        {"save f;", "STR:f 1209 1 96 6:f"},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(words(text), code) << text;
}

TEST_F(LoadSaveTest, Errors) {
    define_global("x", MAT);
    define_global("st", GSTRUCT);
    const std::pair<const char*, std::string> cases[] = {
        {"load x[3] = data;", "8 Syntax error"},
        {"loads s[1,2] = data;", "8 Syntax error"},
        {"save -v92x;", "8 Syntax error"},
        {"save st;", "514 Not supported for structures"},
        {"loadp nowhere;", "25 Undefined symbol"},
        {"save nowhere;", "25 Undefined symbol"},
        {"load print;", "276 Illegal use of reserved word"},
        {"load x = \"open;", "97 String not closed"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_NE(compile_text(text), 0) << text;
        ASSERT_FALSE(errors().empty()) << text;
        EXPECT_EQ(errors()[0], error) << text;
    }
}

// A name that starts with "path" is an ordinary item.
TEST_F(LoadSaveTest, PathIsAFormOnlyBeforeAnEqualSign) {
    EXPECT_EQ(words("load pathology;"), "518:pathology STR:pathology 1188 1 0 1155");
}

} // namespace

namespace {

// output and comlog: one opcode word per option, the option's value after it.
TEST_F(LoadSaveTest, OutputAndComlogOptions) {
    define_global("fname", STRING);
    const std::pair<const char*, std::string> cases[] = {
        {"output;", "1331 4"},
        {"output off;", "1331 1"},
        {"output file = out.txt on;", "1331 5 STR:out.txt 1331 2"},
        {"output file = ^fname reset;", "1331 5 13:fname 1331 3"},
        {"output file;", "1331 4"},
        {"comlog file = cmds on;", "1434 5 STR:cmds 1434 2"},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(words(text), code) << text;
    EXPECT_NE(compile_text("output onward;"), 0);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0], "8 Syntax error");
}

} // namespace
