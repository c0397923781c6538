// Whole statements as the compiler lays them out: builders of the words it
// emits for constants and print items, over the executer fixture.
#pragma once

#include <utility>

#include "executer_fixture.h"
#include "print.h"

// Statement builders over Code: the words the compiler emits for them.
struct Statements : ExecuterTest {
    void SetUp() override {
        ExecuterTest::SetUp();
        ws_.screen_on = 1;
        ws_.matrix_format = DEFAULT_MATRIX_FORMAT;
        ws_.string_format = DEFAULT_STRING_FORMAT;
        ws_.string_array_format = DEFAULT_STRING_FORMAT;
        ctx_->interrupt_flag = &interrupt_word_;
    }
    void TearDown() override {
        // What the statements stored in globals goes as a reset drops it
        // (the sanitizer build sees every value freed once).
        workspace_new(&ws_);
        interrupt_word_ = 0;
        ExecuterTest::TearDown();
    }

    // An inline matrix constant (LET), stored row by row.
    static Code& constant(Code& c, uint64_t rows, uint64_t cols, std::vector<double> values) {
        c.u32(LET).u64(rows).u64(cols).u32(0).u32(0).u32(MAT).u32(0).u64(values.size());
        for (double x : values) c.f64(x);
        return c;
    }
    // print item: the item's code, then PRINT and its two override words;
    // the statement ends with the "\n" item in the string format.
    static Code& print_item(Code& c) { return c.u32(PRINT).u32(0).u32(0); }
    static Code& print_end(Code& c) {
        c.string("\n");
        return c.u32(PRINT).u32(pfmask::ON | pfmask::STRING | pfmask::FLUSH).u32(0);
    }

    // The value of global name as the doubles it holds (a SCALAR as one).
    std::vector<double> values_of(const char* name) {
        const ValueDescriptor& v = value_of(global(name));
        if (type_code(&v) == SCALAR) return {v.inl.d};
        EXPECT_EQ(type_code(&v), uint32_t(MAT)) << name;
        const double* d = static_cast<const double*>(v.data);
        return d ? std::vector<double>(d, d + v.rows * v.cols) : std::vector<double>{};
    }

    // Rows and columns of global name (a SCALAR is 1 x 1).
    std::pair<int64_t, int64_t> shape_of(const char* name) {
        const ValueDescriptor& v = value_of(global(name));
        if (type_code(&v) == SCALAR) return {1, 1};
        return {v.rows, v.cols};
    }

    int32_t interrupt_word_ = 0;
};
