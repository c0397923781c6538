// Variables reached through names computed at run time: varget and varput
// for globals, vargetl and varputl for the locals of the running procedure.
#include "values/var_by_name.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "errors.h"
#include "error_numbers.h"
#include "executer.h"
#include "globals.h"
#include "indexing.h"
#include "value.h"

namespace {

// The name an argument slot holds: a string, or the first element of a
// string array, at most 1023 characters.
std::string name_text(const ValueDescriptor* v) {
    const char* s = value_string_ptr(v);
    if (!s) return {};
    return std::string(s, strnlen(s, 1023));
}

int stop_with(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              int top, int number, const char* name) {
    post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return raise_error(ws, stack, holder, top, 0);
}

// Slot takes a copy of the value: a varput, a call or the variable's own
// assignment later in the expression leaves what was read untouched. A
// value never set stops the run with error 152.
int take_value(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               int top, const ValueDescriptor* v, const std::string& name) {
    ValueDescriptor* slot = &stack[top];
    if (type_code(v) == SCALAR) {
        value_release(ws, slot);
        *slot = ValueDescriptor{};
        slot->type = tw::SCALAR_WORD;
        slot->inl = v->inl;
        slot->rows = slot->cols = 1;
        return top;
    }
    if (v->rows == 0)
        return stop_with(ctx, ws, stack, holder, top, ERR_NOT_INITIALIZED, name.c_str());
    value_release(ws, slot);
    *slot = *v;
    // Whatever marks the variable's slot has, the copy is read as borrowed.
    if (borrows_variable_data(slot) || value_owns_data(slot))
        slot->type = (slot->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | tw::BORROWED;
    if (!own_pending_operands(ws, slot, slot)) {
        *slot = ValueDescriptor{};
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    return top;
}

// The slot of the running procedure's local called name (1-based position
// in its local table), or 0.
int local_position(const ExecContext* ctx, const std::string& name) {
    const CompiledProcedure* p = ctx->procedure;
    if (!p) return 0;
    const ProcTableEntry* table = procedure_local_table(p);
    for (uint32_t i = 0; i < p->table_entries; ++i) {
        char entry[33] = {};
        std::memcpy(entry, table[i].name, 32);
        if (strncasecmp(entry, name.c_str(), 32) == 0) return int(i) + 1;
    }
    return 0;
}

// The local form of a value's type code for an assignment target.
uint32_t local_target_code(uint32_t code) {
    switch (code) {
    case SCALAR:
    case MAT:
    case LMAT:
        return LMAT;
    case STRARRAY:
    case LSTRARRAY:
        return LSTRARRAY;
    case STRING:
    case LSTR:
        return LSTR;
    default:
        return code;
    }
}

void set_scalar(ValueDescriptor* v, double x) {
    *v = ValueDescriptor{};
    v->type = tw::SCALAR_WORD;
    v->inl.d = x;
    v->rows = v->cols = 1;
}

} // namespace

int intrinsic_varget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    std::string name = name_text(&stack[top]);
    if (!name.empty() && name[0] == '&') {
        // "&name": the symbol's record offset, the value a pointer to it holds.
        const std::string rest = name.substr(1);
        char key[33] = {};
        std::snprintf(key, sizeof key, "%s", rest.c_str());
        const int64_t off = global_symbol_lookup(ws, key, 0);
        if (off < 0)
            return stop_with(ctx, ws, stack, holder, top, ERR_UNDEFINED_SYMBOL, rest.c_str());
        value_release(ws, &stack[top]);
        set_scalar(&stack[top], double(off));
        return top;
    }
    char key[33] = {};
    std::snprintf(key, sizeof key, "%s", name.c_str());
    const int64_t off = global_symbol_lookup(ws, key, 0);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(ws, off) : nullptr;
    if (!rec) return stop_with(ctx, ws, stack, holder, top, ERR_UNDEFINED_SYMBOL, name.c_str());
    return take_value(ctx, ws, stack, holder, top, &rec->value, name);
}

int intrinsic_varput(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                     tbbAddressHash* holder, const FrameBounds* fb, int top) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* value = &stack[top - 1];
    ValueDescriptor* name_slot = &stack[top];
    const std::string name = name_text(name_slot);
    value_release(ws, name_slot);
    *name_slot = ValueDescriptor{};
    if (type_code(value) == SCALAR && value_scalar_to_matrix(value))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    char key[33] = {};
    std::snprintf(key, sizeof key, "%s", name.c_str());
    // A symbol is named by its first 32 characters; an empty name names none.
    const int64_t off = !name.empty() ? global_symbol_lookup(ws, key, 1) : -1;
    if (off < 0) {
        value_release(ws, value);
        set_scalar(value, 0);
        return top - 1;
    }
    // The name slot becomes the assignment target of the record.
    name_slot->type = tw::NOT_OWNED | tw::TARGET | type_code(value);
    name_slot->rows = off;
    ValueDescriptor target = *name_slot;
    ValueDescriptor v = *value;
    if (!keep_pending_operands(ws, stack + ctx->frame->top + 1, stack + top - 2))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    stack[top - 1] = target;
    stack[top] = v;
    const int r = assign_value(ws, ctx, ctx->call_depth, stack, holder, fb, &stack[top - 1],
                               &stack[top], top);
    if (r < 0) return r;
    set_scalar(&stack[top - 1], 1);
    return top - 1;
}

int intrinsic_vargetl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (ctx->call_depth == 0)
        return stop_with(ctx, ws, stack, holder, top, ERR_VARGETL_OUTSIDE_PROC, nullptr);
    const std::string name = name_text(&stack[top]);
    const int i = local_position(ctx, name);
    if (!i) return stop_with(ctx, ws, stack, holder, top, ERR_UNDEFINED_SYMBOL, name.c_str());
    const ValueDescriptor local = stack[ctx->frame->base + i];
    return take_value(ctx, ws, stack, holder, top, &local, name);
}

int intrinsic_varputl(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                      tbbAddressHash* holder, const FrameBounds* fb, int top) {
    if (top - 1 <= ctx->frame->top || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (ctx->call_depth == 0)
        return stop_with(ctx, ws, stack, holder, top, ERR_VARPUTL_OUTSIDE_PROC, nullptr);
    ValueDescriptor* value = &stack[top - 1];
    ValueDescriptor* name_slot = &stack[top];
    const std::string name = name_text(name_slot);
    value_release(ws, name_slot);
    *name_slot = ValueDescriptor{};
    const int i = local_position(ctx, name);
    if (!i) {
        value_release(ws, value);
        set_scalar(value, 1);
        return top - 1;
    }
    ValueDescriptor target{};
    target.type = tw::NOT_OWNED | tw::TARGET | local_target_code(type_code(value));
    target.rows = i;
    ValueDescriptor v = *value;
    if (!keep_pending_operands(ws, stack + ctx->frame->top + 1, stack + top - 2))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    stack[top - 1] = target;
    stack[top] = v;
    const int r = assign_value(ws, ctx, ctx->call_depth, stack, holder, fb, &stack[top - 1],
                               &stack[top], top);
    if (r < 0) return r;
    set_scalar(&stack[top - 1], 1);
    return top - 1;
}
