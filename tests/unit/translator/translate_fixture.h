// Runs the data-loop translator over a source text in a scratch directory and
// hands back the translated text and the error records.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "translator/translator.h"

namespace dl_test {

struct Translation {
    int result = 0;
    std::string output;
    std::vector<dataloop::TranslatorErrorRecord> errors;
};

inline std::filesystem::path scratch_dir() {
    static const std::filesystem::path dir = [] {
        char name[] = "/tmp/dltestXXXXXX";
        return std::filesystem::path(mkdtemp(name));
    }();
    return dir;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// srcline 0 keeps the directives out, as most golden texts do.
inline Translation translate(const std::string& source, int srcline = 0,
                             const char* users[4] = nullptr) {
    const auto dir = scratch_dir();
    const auto in = dir / "in.ov";
    const auto out = dir / "out.ov";
    std::ofstream(in, std::ios::binary) << source;
    dataloop::TranslatorState st;
    Translation t;
    static const char* none[4] = {"", "", "", ""};
    const char** u = users ? users : none;
    t.result = dataloop::dataloop_translate(&st, in.c_str(), out.c_str(), srcline, u[0], u[1],
                                            u[2], u[3]);
    t.output = read_file(out);
    for (int i = 0; i < st.error_records; ++i) t.errors.push_back(st.errors[i]);
    std::free(st.errors);
    dataloop::translator_free(&st);
    return t;
}

} // namespace dl_test
