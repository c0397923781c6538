// A workspace with global symbols and metadata tables, an operand stack whose
// slot 0 holds the statement's floor, and builders of operands and values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "globals.h"
#include "hooks.h"
#include "indexing.h"
#include "opcodes.h"
#include "strucsup.h"

// Being a static inside an inline function, the string is one object for all source files that
// include this header.
inline std::string& captured_errors() {
    static std::string text;
    return text;
}
// The hook receives nothing but the text, with no pointer to the fixture, so the text has to be
// collected outside the class. It is appended, so several messages of one test end up joined.
inline void capture_error_text(const char* text) {
    captured_errors() += text;
}

class IndexingTest : public ::testing::Test {
  protected:
    // Also given to the workspace as its slot limit, so the tests can reach the stack-full error
    // at slot 63.
    static constexpr int STACK_SLOTS = 64;

    // Some tests call this again after TearDown on the same object, so it must restore what a case
    // changes. It resets the stack, the floor and the error text; other fields of fb, such as
    // local_base, keep their values.
    void SetUp() override {
        ws.maxglobals = 64;
        ws.local_slot_limit = STACK_SLOTS;
        ASSERT_EQ(global_symbol_table_init(&ws), 0);
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        ASSERT_EQ(create_address_hash(&holder), 0);
        // The array has no initializer, and TearDown inspects the slots from 1 on, so unused ones
        // must be zero.
        memset(stack, 0, sizeof stack);
        set_floor(0);
        captured_errors().clear();
        set_error_hook(capture_error_text);
        ctx.ws = &ws;
        ctx.bounds = &fb;
    }
    void TearDown() override {
        // The values go first, while the symbol table that holds them and the metadata tables
        // still exist.
        for (uint32_t i = 1; i < ws.globals->count; ++i)
            release_owned(&ws.globals->records[i].value);
        // Slot 0 is skipped because it carries the floor and no value.
        for (int i = 1; i < STACK_SLOTS; ++i)
            if (type_code(&stack[i]) != SCALAR) value_release_typed(&ws, &stack[i]);
        for (ValueDescriptor& v : locals_owned) release_owned(&v);
        set_error_hook(nullptr);
        free_address_hash(&holder);
        metadata_tables_free(&ws);
        if (ws.structs) struct_defs_destroy(&ws);
        global_symbol_table_free(&ws);
    }

    // Frees the data a variable holds whatever its ownership bits say.
    void release_owned(ValueDescriptor* v) {
        // A scalar keeps its number inside the descriptor, so there is nothing to free.
        if (type_code(v) == SCALAR || !v->data) return;
        v->type &= ~tw::NOT_OWNED;
        value_release_typed(&ws, v);
    }

    void set_floor(uint32_t floor) {
        // The floor is kept in two places, the frame bounds and slot 0, and both must agree.
        fb.floor = floor;
        stack[0].count = floor;
    }

    static double* doubles(const std::vector<double>& x) {
        // At least one double is allocated, since malloc(0) may return null and an empty value
        // would then look like one without data.
        double* d = static_cast<double*>(malloc((x.empty() ? 1 : x.size()) * sizeof(double)));
        for (size_t i = 0; i < x.size(); ++i) d[i] = x[i];
        return d;
    }
    // An owned MAT (complex: values holds the real block, then the imaginary one).
    static ValueDescriptor matrix(int64_t rows, int64_t cols, const std::vector<double>& values,
                                  bool complex = false) {
        ValueDescriptor v{};
        v.type = MAT | (complex ? tw::COMPLEX : 0);
        v.rows = rows;
        v.cols = cols;
        // The count is that of the numbers passed, so a complex 2x2 matrix needs 8 of them.
        // Nothing checks it against rows and cols.
        v.count = values.size();
        v.data = doubles(values);
        return v;
    }
    static ValueDescriptor scalar(double x) {
        ValueDescriptor v{};
        v.type = tw::SCALAR_WORD;
        v.inl.d = x;
        v.rows = v.cols = 1;
        return v;
    }
    static ValueDescriptor string(const char* text) {
        ValueDescriptor v{};
        // The length includes the closing zero and is rounded up to whole 8-byte words: "ab" has n
        // = 3 and count (3 + 7) / 8 = 1, while cols is 3. calloc leaves the padding zero.
        const size_t n = strlen(text) + 1;
        v.count = (n + 7) / 8;
        v.data = calloc(v.count, 8);
        memcpy(v.data, text, n);
        v.type = STRING;
        v.rows = 1;
        v.cols = static_cast<int64_t>(n);
        return v;
    }

    // A global holding value (its data now belongs to the symbol): the offset.
    int64_t global(const char* name, ValueDescriptor value) {
        const int64_t off = global_symbol_lookup(&ws, name, 1);
        GlobalSymbolRecord* rec = global_symbol_record(&ws, off);
        rec->value = value;
        // Marked as borrowed because the symbol now holds the data; release_owned clears the mark
        // at the end. A scalar has no data and keeps its exact type word.
        if (type_code(&value) != SCALAR) rec->value.type |= tw::BORROWED;
        rec->kind = static_cast<SymbolKind>(type_code(&value));
        return off;
    }
    ValueDescriptor* global_value(int64_t off) { return &global_symbol_record(&ws, off)->value; }

    // Operands pushed by the executer.
    void push_reference(int slot, uint32_t kind, int64_t where) {
        stack[slot] = ValueDescriptor{};
        stack[slot].type = kind | tw::REFERENCE | tw::NOT_OWNED;
        // For operands that only name a variable, rows carries its location: the symbol offset of
        // a global, or a stack position for locals and arguments.
        stack[slot].rows = where;
    }
    void push_target(int slot, uint32_t kind, int64_t where) {
        stack[slot] = ValueDescriptor{};
        stack[slot].type = kind | tw::TARGET | tw::NOT_OWNED;
        stack[slot].rows = where;
    }
    void push_indexed_target(int slot, uint32_t kind, int64_t where) {
        push_target(slot, kind, where);
        // Both bits together mark x in x[...] = value, which tells "]" to keep the index instead
        // of reading.
        stack[slot].type |= tw::REFERENCE;
    }

    std::vector<double> values_of(const ValueDescriptor* v) const {
        if (type_code(v) == SCALAR) return {v->inl.d};
        const double* d = static_cast<const double*>(v->data);
        // Takes count doubles from the start, so for an array the dimensions come first, and for a
        // complex value the imaginary block comes last.
        return std::vector<double>(d, d + v->count);
    }

    WorkspaceInfo ws{};
    tbbAddressHash* holder = nullptr;
    ValueDescriptor stack[STACK_SLOTS];
    FrameBounds fb{};
    ExecContext ctx{};
    std::vector<ValueDescriptor> locals_owned;
};
