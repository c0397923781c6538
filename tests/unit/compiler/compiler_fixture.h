// A workspace with a global symbol table, a source-file list and captured
// compile messages, and helpers that compile text and list its code.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/sgctrans.h"
#include "errors.h"
#include "globals.h"
#include "hooks.h"
#include "source_files.h"

struct CapturedMessage {
    int number;
    uint32_t kind;
    uint32_t line;
    std::string file;
    std::string text;
    std::string name;
};

inline std::vector<CapturedMessage>& captured_messages() {
    static std::vector<CapturedMessage> messages;
    return messages;
}

class CompilerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&ws_, 0, sizeof(ws_));
        ws_.maxglobals = 1501;
        ASSERT_EQ(global_symbol_table_init(&ws_), 0);
        ws_.source_files = source_file_list_new();
        std::snprintf(ws_.error_log_path, sizeof(ws_.error_log_path), "%s/compile_errors.log",
                      ORVIK_TEST_BINARY_DIR);
        captured_messages().clear();
        set_fmt_error_hook([](const formatted_error* r) {
            captured_messages().push_back({r->number, r->kind, r->line, r->file, r->text, r->name});
        });
        set_error_hook([](const char*) {});
        set_output_hook([](const char*) {});
    }
    void TearDown() override {
        cpd_release(&cp_);
        set_fmt_error_hook(nullptr);
        set_error_hook(nullptr);
        set_output_hook(nullptr);
        source_file_list_free(ws_.source_files);
        global_symbol_table_free(&ws_);
    }

    // A global of the given kind (a procedure, a function, a string ...).
    void define_global(const char* name, uint16_t kind) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof(buffer), "%s", name);
        int64_t off = global_symbol_lookup(&ws_, buffer, 1);
        ASSERT_GE(off, 0);
        GlobalSymbolRecord* rec = global_symbol_record(&ws_, off);
        rec->kind = kind;
        rec->value.type = kind;
    }

    // Compiles text as a program string; returns the compile result.
    int compile_text(const std::string& text) {
        cpd_release(&cp_);
        cp_.ws = &ws_;
        captured_messages().clear();
        int interrupted = 0;
        return compile_program(&cp_, 1, text.c_str(), nullptr, 0, 0, &interrupted);
    }
    int compile_file(const std::string& path) {
        cpd_release(&cp_);
        cp_.ws = &ws_;
        captured_messages().clear();
        int interrupted = 0;
        return compile_program(&cp_, 2, nullptr, path.c_str(), 0, 0, &interrupted);
    }
    // The listing of the compiled program without its AUTOSTOP line and
    // without byte offsets.
    std::string listing() const {
        std::string full = list_program(&cp_, cp_.base, cp_.base + cp_.program_size);
        std::string out;
        size_t start = 0;
        while (start < full.size()) {
            size_t end = full.find('\n', start);
            std::string line = full.substr(start + 8, end - start - 8);
            start = end + 1;
            if (line == "AUTOSTOP") continue;
            out += (out.empty() ? "" : "; ") + line;
        }
        return out;
    }
    std::string listing_of(const std::string& text) {
        int r = compile_text(text);
        if (r != 0) {
            std::string errors = "FAILED";
            for (auto& m : captured_messages())
                errors += " [" + std::to_string(m.number) + " " + m.text + " '" + m.name + "']";
            return errors;
        }
        return listing();
    }
    // "number text" of every error posted.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& m : captured_messages())
            if (m.kind == 0) out.push_back(std::to_string(m.number) + " " + m.text);
        return out;
    }

    WorkspaceInfo ws_;
    cpd cp_{};
};

// A procedure body being compiled: statements compile one by one into the
// local table table_ of an open procedure.
class ProcedureBodyFixture : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        cp_.ws = &ws_;
        ASSERT_EQ(program_buffer_init(&cp_), 0);
        table_.assign(DEFAULT_MAX_PROC_LOCALS, ProcTableEntry{});
        cp_.locals = table_.data();
        cp_.proc_open = 1;
    }
    void TearDown() override {
        cp_.locals = nullptr;
        CompilerTest::TearDown();
    }
    // Compiles one statement of the body and lists its code, items
    // separated by "; ".
    std::string body(const char* statement) {
        char text[256];
        std::snprintf(text, sizeof(text), "%s", statement);
        char* start = cp_.base + 1024;
        char* pos = start;
        captured_messages().clear();
        cp_.errors = 0;
        int r = compile_statement(nullptr, &cp_, text, 0, 1, &pos, 1);
        if (r != 1 || cp_.errors) return "FAILED " + (errors().empty() ? "" : errors()[0]);
        std::istringstream lines(list_program(&cp_, start, pos));
        std::string out;
        for (std::string l; std::getline(lines, l);) out += (out.empty() ? "" : "; ") + l.substr(8);
        return out;
    }
    std::vector<ProcTableEntry> table_;
};
