// Programs compiled from text and run on the executer, with their printed
// output and their compile and run-time messages captured.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "enorvik.h"
#include "executer.h"
#include "print.h"

inline std::string& captured_output() {
    static std::string text;
    return text;
}

class FlowTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        ws_.screen_on = 1;
        ws_.matrix_format = DEFAULT_MATRIX_FORMAT;
        ws_.string_format = DEFAULT_STRING_FORMAT;
        ws_.string_array_format = DEFAULT_STRING_FORMAT;
        ws_.local_slot_limit = 4000;
        wh_.info = &ws_;
        info_.cpd = reinterpret_cast<CompiledProgram*>(&cp_);
        info_.workspace = &wh_;
        ph_.info = &info_;
        stack_.assign(size_t(ws_.local_slot_limit) + 12, ValueDescriptor{});
        ASSERT_EQ(create_address_hash(&hash_), 0);
        captured_output().clear();
        set_output_hook([](const char* t) { captured_output() += t; });
    }
    void TearDown() override {
        if (top_ > 0) StackWhack(&ws_, stack_.data(), hash_, int(top_));
        free_address_hash(&hash_);
        workspace_new(&ws_);
        CompilerTest::TearDown();
    }

    // Compiles and runs text; the printed output, or "COMPILE ERROR" with the
    // posted errors when the text did not compile.
  public:
    std::string run_text(const std::string& text) {
        captured_output().clear();
        if (compile_text(text) != 0) {
            std::string out = "COMPILE ERROR";
            for (auto& e : errors()) out += " [" + e + "]";
            return out;
        }
        if (top_ > 0) StackWhack(&ws_, stack_.data(), hash_, int(top_));
        top_ = 0;
        result_ = run_program(&ph_, stack_.data(), hash_, &top_);
        return captured_output();
    }

  protected:
    // The value of a global scalar or 1x1 matrix.
    double scalar(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof buffer, "%s", name);
        int64_t off = global_symbol_lookup(&ws_, buffer, 0);
        if (off < 0) return NAN;
        const ValueDescriptor& v = global_symbol_record(&ws_, off)->value;
        if (type_code(&v) == SCALAR) return v.inl.d;
        if (type_code(&v) == MAT && v.data && v.rows * v.cols >= 1)
            return static_cast<const double*>(v.data)[0];
        return NAN;
    }
    // The numbers of the run-time errors posted.
    std::vector<int> error_numbers() const {
        std::vector<int> out;
        for (auto& m : captured_messages())
            if (m.kind == 0) out.push_back(m.number);
        return out;
    }

    WorkspaceHandle_struct wh_{};
    ProgramInfo_struct info_{};
    ProgramHandle_struct ph_{};
    std::vector<ValueDescriptor> stack_;
    tbbAddressHash* hash_ = nullptr;
    uint32_t top_ = 0;
    int result_ = -1;
};

// The numbers of a printed output, in order; a word that is no number
// stays as text.
inline std::string printed_words(const std::string& out) {
    std::string words;
    size_t i = 0;
    while (i < out.size()) {
        while (i < out.size() && std::isspace(static_cast<unsigned char>(out[i]))) ++i;
        size_t j = i;
        while (j < out.size() && !std::isspace(static_cast<unsigned char>(out[j]))) ++j;
        if (j > i) {
            std::string w = out.substr(i, j - i);
            char* end = nullptr;
            double d = std::strtod(w.c_str(), &end);
            if (end && *end == 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.15g", d);
                w = buf;
            }
            words += (words.empty() ? "" : " ") + w;
        }
        i = j;
    }
    return words;
}
