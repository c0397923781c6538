// A workspace with the print defaults, an operand stack, and an output hook
// that captures what the printer writes to the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "df_metadata.h"
#include "hooks.h"
#include "opcodes.h"
#include "print.h"

// A static inside an inline function is one object for the whole program, so several test files
// can include this header and share it. Being thread_local, it keeps output from different threads
// apart.
inline std::string& captured_output() {
    static thread_local std::string text;
    return text;
}
// Appends because one print may reach the hook in several pieces.
inline void capture_hook(const char* text) {
    captured_output() += text;
}

class PrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Zeroed memory is part of the contract: fields not set below start as 0 or null, and
        // TearDown tests metadata and spool_file for null to decide what to free. The matching
        // release is free, not delete.
        ws_ = static_cast<WorkspaceInfo*>(calloc(1, sizeof(WorkspaceInfo)));
        ws_->matrix_format = DEFAULT_MATRIX_FORMAT;
        ws_->string_format = DEFAULT_STRING_FORMAT;
        ws_->string_array_format = DEFAULT_STRING_FORMAT;
        strcpy(ws_->missing_value_text, ".");
        strcpy(ws_->imaginary_unit, "i");
        ws_->signed_zeros = 1;
        ws_->screen_on = 1;
        ws_->printer_width = 80;
        ctx_ = static_cast<ExecContext*>(calloc(1, sizeof(ExecContext)));
        ctx_->ws = ws_;
        ctx_->output_width = 256;
        set_output_hook(capture_hook);
        captured_output().clear();
    }
    void TearDown() override {
        set_output_hook(nullptr);
        // Values a test left unprinted are released here, while ws_ still exists. Scalars are
        // skipped because they hold their number inside the descriptor.
        for (ValueDescriptor& v : stack_)
            if (type_code(&v) != SCALAR && value_owns_data(&v)) value_release_typed(ws_, &v, 1);
        // The tables and the spool file hang off the workspace, so they have to go before ws_
        // itself is freed.
        if (ws_->metadata) metadata_tables_free(ws_);
        if (ws_->spool_file) fclose(ws_->spool_file);
        free(ctx_);
        free(ws_);
    }

    // Prints the given slots as one print item with the override words; the
    // captured text is returned and the slots are consumed.
    std::string print(std::initializer_list<ValueDescriptor> values, uint32_t mask = 0,
                      uint32_t value = 0, int* result = nullptr) {
        // Slot 0 is a placeholder and the values start at slot 1. Old descriptors are overwritten
        // without a release, so the previous print must have consumed them. Two values give 1 + 2
        // + 4 = 7 slots, the last four being spare room for the printer.
        stack_.assign(1, ValueDescriptor{});
        for (const ValueDescriptor& v : values) stack_.push_back(v);
        stack_.resize(stack_.size() + 4);
        const uint32_t words[2] = {mask, value};
        // The cursor plays the part of the instruction stream: print_value must read both words
        // and leave it 8 bytes further on, which is checked after the call.
        const char* cursor = reinterpret_cast<const char*>(words);
        captured_output().clear();
        const int r =
            print_value(ws_, ctx_, stack_.data(), int(values.size()), &cursor, PRINT_TO_SCREEN);
        if (result) *result = r;
        EXPECT_EQ(cursor, reinterpret_cast<const char*>(words) + 8);
        return captured_output();
    }

    static ValueDescriptor scalar(double x) {
        ValueDescriptor v{};
        value_set_scalar(&v, x);
        return v;
    }
    // Complex data lists all real parts and then all imaginary parts, so a 1 by 3 complex matrix
    // takes six doubles.
    static ValueDescriptor matrix(int64_t rows, int64_t cols, std::initializer_list<double> data,
                                  bool complex = false) {
        ValueDescriptor v{};
        const size_t n = data.size();
        // Asks for at least one double so that an empty matrix still gets a block of its own.
        auto* d = static_cast<double*>(malloc(std::max<size_t>(n, 1) * sizeof(double)));
        std::copy(data.begin(), data.end(), d);
        value_set_matrix(&v, d, rows, cols);
        // Rows and columns do not show the doubled length of complex data, so the count is set
        // from the list: 6 for a complex 1 by 3. It comes after value_set_matrix so that the call
        // cannot overwrite it.
        v.count = n;
        if (complex) v.type |= tw::COMPLEX;
        return v;
    }
    static ValueDescriptor string(const char* text) {
        ValueDescriptor v{};
        value_set_string_copy(&v, text);
        return v;
    }
    // The texts run row by row: four texts as 2 by 2 put the first two on the first row.
    static ValueDescriptor strings(int64_t rows, int64_t cols, std::vector<const char*> texts) {
        ValueDescriptor v{};
        value_set_string_array(&v, rows, cols, texts.data());
        return v;
    }

    WorkspaceInfo* ws_ = nullptr;
    ExecContext* ctx_ = nullptr;
    std::vector<ValueDescriptor> stack_;
};

// Doubles from their bit patterns.
inline double from_bits(uint64_t bits) {
    // Copying the bytes avoids the undefined behaviour of reading an integer through a double
    // pointer, and no arithmetic touches the NaN patterns.
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}
