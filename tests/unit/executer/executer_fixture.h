// A workspace, a run context, an operand stack and a small builder of code
// words, so that the executer tests can write programs word by word, run
// them with exloop and look at the stack, the globals and the messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codeword.h"
#include "errors.h"
#include "engine_global.h"
#include "enorvik.h"
#include "executer.h"
#include "flow.h"
#include "globals.h"
#include "hooks.h"
#include "opcodes.h"
#include "source_files.h"
#include "strucsup.h"

// Code words as the compiler lays them out: 32-bit words, 64-bit items at the
// next 8-byte boundary (padding zero), in an 8-byte aligned buffer.
class Code {
  public:
    Code& u32(uint32_t w) {
        put(&w, 4);
        return *this;
    }
    Code& align() {
        while (bytes_ % 8) u32(0);
        return *this;
    }
    Code& u64(uint64_t w) {
        align();
        put(&w, 8);
        return *this;
    }
    Code& f64(double x) {
        uint64_t w;
        std::memcpy(&w, &x, 8);
        return u64(w);
    }
    Code& raw(const void* p, size_t n) {
        put(p, n);
        return *this;
    }
    // An operand word followed by its aligned 64-bit operand.
    Code& operand(uint32_t code, uint64_t value) { return u32(code).u64(value); }
    Code& integer(int32_t v) { return u32(INTSCAL).u32(uint32_t(v)); }
    Code& real(double x) { return u32(SCAL).f64(x); }
    Code& string(const std::string& text) {
        const uint64_t size = text.size() + 1;
        u32(STRCON_ORVIK).u64((size + 7) / 8).u64(size);
        put(text.c_str(), size);
        while (bytes_ % 4) put("", 1);
        return *this;
    }
    Code& line(uint32_t n) { return u32(T_LINE).u32(n); }
    size_t size() const { return bytes_; }
    const char* data() const { return reinterpret_cast<const char*>(words_.data()); }
    // Appends the code to a procedure block (its first word lands at an
    // 8-byte boundary).
    const std::vector<uint64_t>& words() const { return words_; }

  private:
    void put(const void* p, size_t n) {
        const size_t need = (bytes_ + n + 7) / 8;
        if (words_.size() < need) words_.resize(need, 0);
        std::memcpy(reinterpret_cast<char*>(words_.data()) + bytes_, p, n);
        bytes_ += n;
    }
    std::vector<uint64_t> words_;
    size_t bytes_ = 0;
};

struct Message {
    int number;
    uint32_t kind;
    uint32_t line;
    std::string text;
    std::string name;
};

inline std::vector<Message>& messages() {
    static std::vector<Message> m;
    return m;
}
inline std::string& error_text() {
    static std::string t;
    return t;
}
inline std::string& output_text() {
    static std::string t;
    return t;
}

// A procedure's compiled block: header, body code, local table.
struct Procedure {
    std::vector<uint64_t> block;
};

// A call the executer refuses: what the procedure "p" declares (parameters,
// returns, its body, the parameters' types, the block's magic), how many
// arguments are passed, and the first message the run must post.
struct RefusedCall {
    const char* what;
    int declared, returns, passed;
    Code body;
    std::vector<uint32_t> types;
    int32_t magic;
    int error;
    std::string detail;
};

class ExecuterTest : public ::testing::Test {
  protected:
    static constexpr int CAPACITY = 64;

    void SetUp() override {
        std::memset(&ws_, 0, sizeof ws_);
        ws_.maxglobals = 200;
        ASSERT_EQ(global_symbol_table_init(&ws_), 0);
        ws_.source_files = source_file_list_new();
        ws_.local_slot_limit = CAPACITY;
        std::snprintf(ws_.error_log_path, sizeof ws_.error_log_path, "%s/executer_errors.log",
                      ORVIK_TEST_BINARY_DIR);
        handle_.info = &ws_;
        handle_.magic = WORKSPACE_MAGIC;
        ctx_.reset(static_cast<ExecContext*>(calloc(1, sizeof(ExecContext))));
        stack_.assign(CAPACITY + 12, ValueDescriptor{});
        ASSERT_EQ(create_address_hash(&hash_), 0);
        messages().clear();
        error_text().clear();
        output_text().clear();
        set_fmt_error_hook([](const formatted_error* r) {
            messages().push_back({r->number, r->kind, r->line, r->text, r->name});
        });
        set_error_hook([](const char* t) { error_text() += t; });
        set_output_hook([](const char* t) { output_text() += t; });
        set_log_stream(nullptr);
    }
    void TearDown() override {
        // Whatever a test left on the stack is released as unwinding would.
        if (top_ > 0) StackWhack(&ws_, stack_.data(), hash_, top_);
        release_loop_tables(ctx_.get());
        free_address_hash(&hash_);
        set_fmt_error_hook(nullptr);
        set_error_hook(nullptr);
        set_output_hook(nullptr);
        source_file_list_free(ws_.source_files);
        global_symbol_table_free(&ws_);
    }

    // A fresh workspace, context and stack for the next case of a table.
    void reset() {
        TearDown();
        procedures_.clear();
        // A failed run leaves -1 here; the next case starts from an empty
        // stack, not below slot 0.
        top_ = 0;
        SetUp();
    }

    // Runs code (AUTOSTOP is not added) from an empty stack unless top is set.
    int run(const Code& code) {
        return exloop(&handle_, nullptr, ctx_.get(), nullptr, code.data(), uint32_t(code.size()),
                      code.data(), stack_.data(), hash_, &top_);
    }

    uint64_t global(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof buffer, "%s", name);
        int64_t off = global_symbol_lookup(&ws_, buffer, 1);
        EXPECT_GT(off, 0);
        return uint64_t(off);
    }
    ValueDescriptor& value_of(uint64_t off) {
        return global_symbol_record(&ws_, int64_t(off))->value;
    }
    // A global matrix whose data the workspace holds (the data belongs to
    // the test and outlives the run, so a test using it never resets the
    // workspace: the reset frees what globals hold).
    uint64_t global_matrix(const char* name, std::vector<double>& data, int64_t rows,
                           int64_t cols) {
        uint64_t off = global(name);
        ValueDescriptor& v = value_of(off);
        v.type = MAT | tw::BORROWED;
        v.data = data.data();
        v.rows = rows;
        v.cols = cols;
        v.count = uint64_t(rows * cols);
        global_symbol_record(&ws_, int64_t(off))->kind = MAT;
        return off;
    }

    // A procedure record with its compiled block: n parameters, r returns,
    // the given other locals, the body code (PROCRET is added) and the
    // parameter entries' declared types (0: untyped).
    uint64_t procedure(const char* name, int n, int r, int locals, const Code& body,
                       std::vector<uint32_t> param_types = {}, bool extra_args = false,
                       int32_t magic = COMPILED_PROCEDURE_MAGIC, uint32_t major = 26) {
        Code code = body;
        code.u32(PROCRET);
        auto& p = procedures_.emplace_back(std::make_unique<Procedure>());
        const size_t code_bytes = (code.size() + 7) / 8 * 8;
        const size_t entries = size_t(n + locals);
        const size_t total = 64 + code_bytes + entries * sizeof(ProcTableEntry);
        p->block.assign((total + 7) / 8, 0);
        auto* h = reinterpret_cast<CompiledProcedure*>(p->block.data());
        h->magic = magic;
        h->version_major = major;
        h->version_minor = 1;
        h->version_revision = 4;
        h->other_locals = uint32_t(locals);
        h->table_entries = uint32_t(entries);
        h->table_offset = 64 + code_bytes;
        char* base = reinterpret_cast<char*>(p->block.data());
        std::memcpy(base + 64, code.data(), code.size());
        auto* table = reinterpret_cast<ProcTableEntry*>(base + h->table_offset);
        for (size_t i = 0; i < param_types.size(); ++i) {
            table[i].kind = param_types[i];
            table[i].type_declared = param_types[i] != 0;
        }
        uint64_t off = global(name);
        GlobalSymbolRecord* rec = global_symbol_record(&ws_, int64_t(off));
        rec->kind = PROC;
        rec->value.type = PROC | uint32_t(n) << proctw::ARGS_SHIFT |
                          uint32_t(r) << proctw::RETURNS_SHIFT |
                          (extra_args ? proctw::EXTRA_ARGS : 0);
        rec->value.data = p->block.data();
        rec->value.rows = int64_t(total);
        return off;
    }

    // The procedure "p" of a refused call.
    uint64_t procedure_of(const RefusedCall& k) {
        return procedure("p", k.declared, k.returns, 0, k.body, k.types, false, k.magic);
    }
    // Runs c, which must fail with k's message and leave no stack; what
    // names the case in the failures.
    void expect_refused(const Code& c, const RefusedCall& k, const std::string& what) {
        EXPECT_EQ(run(c), EXLOOP_FAILED) << what;
        EXPECT_EQ(top_, -1) << what;
        ASSERT_FALSE(messages().empty()) << what;
        EXPECT_EQ(messages()[0].number, k.error) << what;
        EXPECT_EQ(messages()[0].name, k.detail) << what;
    }

    std::vector<int> message_numbers() const {
        std::vector<int> out;
        for (auto& m : messages())
            if (m.number) out.push_back(m.number);
        return out;
    }

    WorkspaceInfo ws_;
    WorkspaceHandle_struct handle_{};
    std::unique_ptr<ExecContext, decltype(&free)> ctx_{nullptr, &free};
    std::vector<ValueDescriptor> stack_;
    tbbAddressHash* hash_ = nullptr;
    int32_t top_ = 0;
    std::vector<std::unique_ptr<Procedure>> procedures_;
};
