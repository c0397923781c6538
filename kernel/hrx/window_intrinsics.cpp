// The old window and graphics intrinsics that remain for old programs:
// graphgpg (gone: it refuses), doswinopen, doswincloseall and showhrx (host
// requests), wingetactive, winsetactive, winrefresh and winopenhrx (the
// engine's window layer), and the plotsym statement (checks only).
#include <cmath>
#include <cstring>
#include <string>

#include "errors.h"
#include "exec_context.h"
#include "graphics/graph_host_calls.h"
#include "hrx/hrx_intrinsics.h"
#include "hrx/window_layer.h"
#include "opcodes.h"
#include "source_files.h"
#include "value.h"

namespace {

// This counts bytes without the terminator; text_of cuts a longer title here and does not refuse
// it.
constexpr size_t TITLE_MAX = 1023;

// The operands above the frame's floor; an assignment target below the
// arguments (x = winopenhrx(a, b) with an argument left out) is not one.
int operand_count(const ExecContext* ctx, const ValueDescriptor* stack, int top) {
    // Without a frame the floor is 0, and the slot at the floor itself is not counted. With floor
    // 4 and top 7, slots 7, 6 and 5 are looked at, giving 3 unless a non-scalar TARGET slot stops
    // the walk earlier.
    const int floor = ctx && ctx->frame ? ctx->frame->top : 0;
    int n = 0;
    for (int i = top; i > floor; --i, ++n)
        if (type_code(&stack[i]) != SCALAR && (stack[i].type & tw::TARGET)) break;
    return n;
}

// The caller's hash wins over the context's freed_holder. The result can be null, for example when
// both hash and ctx are null.
tbbAddressHash* holder_of(ExecContext* ctx, tbbAddressHash* hash) {
    return hash ? hash : (ctx ? ctx->freed_holder : nullptr);
}

// A scalar keeps its number inside the descriptor (inl.d), so there is nothing to give back.
void release(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) != SCALAR) value_release_typed(ws, v, 1);
}

// The value of a scalar or of a 1 x 1 matrix; false for anything else.
bool single_value(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && v->data) {
        *out = *static_cast<const double*>(v->data);
        return true;
    }
    return false;
}

// The handle of winsetactive and winrefresh: 0, or the engine error.
int handle_operand(const ValueDescriptor* v, int* handle) {
    // The order decides which error a bad operand gets. The complex test must come before
    // single_value, which reads one double and reports nothing about an imaginary part.
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (value_is_complex(v)) return ERR_MUST_BE_REAL;
    double x;
    if (!single_value(v, &x)) return ERR_NOT_SCALAR;
    // NaN and infinities fail isfinite, and the magnitude limit keeps the cast to int defined. So
    // 3.0 passes, while 3.5 and 2147483648.0 give ERR_NOT_INTEGER.
    if (!(std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 2147483648.0))
        return ERR_NOT_INTEGER;
    *handle = int(x);
    return 0;
}

// Makes a copy that outlives the descriptor. strnlen stops at limit, so the text needs no
// terminator within that many bytes; null data gives an empty string.
std::string text_of(const ValueDescriptor* v, size_t limit) {
    const char* t = static_cast<const char*>(v->data);
    return t ? std::string(t, strnlen(t, limit)) : std::string();
}

} // namespace

// Posts error 463 with a text of its own in place of the number's usual one.
void post_graph_failure_text(ExecContext* ctx, const char* text) {
    // The counter goes up even for a message that is then held back. Without a context there is no
    // such limit and the message is printed.
    if (ctx && ++ctx->error_counter > MESSAGES_PER_COUNTER) return;
    formatted_error r;
    memset(&r, 0, sizeof r);
    r.number = ERR_GRAPH_FAILURE;
    r.kind = ERROR_KIND_ERROR;
    r.name_plain = 1;
    r.line = ctx ? ctx->line : 0;
    // A nonzero result from source_file_name counts as a failure, and the name is then blanked so
    // that the message carries no partial one.
    if (ctx && ctx->ws && ctx->file_id > 0 &&
        source_file_name(ctx->ws->source_files, int(ctx->file_id), r.file) != 0)
        r.file[0] = '\0';
    // The copy stops one byte short, so the zero left by memset ends even a text that fills the
    // field.
    strncpy(r.text, text, sizeof r.text - 1);
    print_formatted_error(ctx ? ctx->ws : nullptr, &r);
}

// The top operand is a function code that fixes how many slots the call takes, the code's own
// included. Even a well-formed call ends in an error, but only after its operands are released.
int intrinsic_graphgpg(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    const int n = operand_count(ctx, stack, top);
    if (n < 1) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* c = &stack[top];
    // x stays NaN for a string, an empty matrix or null data. A larger matrix is not refused: its
    // first element is the code.
    double x = NAN;
    if (type_code(c) == SCALAR)
        x = c->inl.d;
    else if (c->data && (type_code(c) == MAT || type_code(c) == ARRAY) && !(c->type & tw::EMPTY))
        x = *static_cast<const double*>(c->data);
    const int code = truncate_to_int32(x);
    int slots;
    if (code == 1001)
        slots = 4;
    else if (code == 1002)
        slots = 5;
    else if (code == 1003)
        slots = 7;
    else
        return raise_error(ws, stack, holder, top, ERR_INVALID_FUNCTION_NUMBER);
    // This can be tested only once the code is known. Nothing has been released yet, so top is
    // passed on unchanged.
    if (n < slots) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = top - slots + 1; i <= top; ++i) release(ws, &stack[i]);
    post_graph_failure_text(ctx, "ROREZorav no longer supported");
    // The message is already out, so this number stands in for a second one. The slots were
    // released above, hence the lowered top: code 1002 with top 9 releases slots 5 to 9 and passes
    // 4.
    return raise_error(ws, stack, holder, top - slots, ERROR_ALREADY_POSTED);
}

// Takes the title and a value and leaves one number in the title's slot, so the stack shrinks by
// one.
int intrinsic_doswinopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    if (operand_count(ctx, stack, top) < 2)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* title = &stack[top - 1];
    ValueDescriptor* value = &stack[top];
    // The host call wants a pointer to doubles, so a scalar is first turned into a matrix that has
    // one in data.
    if (type_code(value) == SCALAR)
        if (int e = value_scalar_to_matrix(value)) return raise_error(ws, stack, holder, top, e);
    if (type_code(title) != STRING || type_code(value) != MAT || !title->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const int answer = graph_host::dos_win_open(static_cast<const char*>(title->data),
                                                static_cast<const double*>(value->data));
    // The operands are released only after the host call, which reads their data directly. The
    // title must go before value_set_scalar, because that call reuses its slot.
    release(ws, value);
    release(ws, title);
    value_set_scalar(title, answer);
    return top - 1;
}

// Looks at no operand and leaves no result, so the stack top comes back unchanged.
int intrinsic_doswincloseall(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*,
                             int top) {
    graph_host::dos_win_close_all();
    return top;
}

int intrinsic_showhrx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    if (operand_count(ctx, stack, top) < 2)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* file = &stack[top - 1];
    ValueDescriptor* viewer = &stack[top];
    if (type_code(file) != STRING || type_code(viewer) != STRING || !file->data || !viewer->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // Both pointers lead into the operands' own data, so the releases have to follow this call. No
    // outcome of the request is handed to the program.
    graph_host::show_old_graphic(static_cast<const char*>(file->data),
                                 static_cast<const char*>(viewer->data));
    release(ws, viewer);
    release(ws, file);
    return top - 2;
}

// Takes no operand and pushes one result, so unlike its neighbours it needs a free slot above top.
int intrinsic_wingetactive(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    // The check must come before the write to stack[top + 1]. With local_slot_limit 100, top 110
    // still passes and slot 111 is written; top 111 is refused.
    if (top + 1 >= ws->local_slot_limit + 12)
        return raise_error(ws, stack, holder_of(ctx, hash), top, ERR_EXEC_STACK_TOO_DEEP);
    value_set_scalar(&stack[top + 1], win_get_active());
    return top + 1;
}

int intrinsic_winsetactive(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    if (operand_count(ctx, stack, top) < 1)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int handle = 0;
    // On failure the operand is not yet released and top is unchanged; handle_operand's number is
    // raised as it is.
    if (int e = handle_operand(&stack[top], &handle)) return raise_error(ws, stack, holder, top, e);
    win_handle_check(handle);
    // The slot is reused for the answer, so its old contents are released first.
    release(ws, &stack[top]);
    value_set_scalar(&stack[top], win_set_active(handle));
    return top;
}

// Takes the handle and leaves no result. The handle must be a valid integer, although win_refresh
// itself receives none.
int intrinsic_winrefresh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    if (operand_count(ctx, stack, top) < 1)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int handle = 0;
    if (int e = handle_operand(&stack[top], &handle)) return raise_error(ws, stack, holder, top, e);
    win_handle_check(handle);
    win_refresh();
    release(ws, &stack[top]);
    return top - 1;
}

int intrinsic_winopenhrx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    if (operand_count(ctx, stack, top) < 3)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* attributes = &stack[top - 2];
    ValueDescriptor* title = &stack[top - 1];
    ValueDescriptor* icon = &stack[top];
    // The type is tested before the shape, and both before data is read: the loop below takes 13
    // doubles with no further check. Any failure up to that point leaves all three operands
    // unreleased.
    if (type_code(attributes) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (attributes->rows != 13 || attributes->cols != 1 || !attributes->data)
        return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    if (value_is_complex(attributes)) return raise_error(ws, stack, holder, top, ERR_MUST_BE_REAL);
    if (type_code(title) != STRING || type_code(icon) != STRING)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // A NaN attribute takes the default at the same index: NaN in a[2] gives 640, while a 0 there
    // stays 0.
    static const int defaults[13] = {0, 0, 640, 480, 0, 0, 1, 6, 15, 0, 1, 0, 2};
    int values[13];
    const double* a = static_cast<const double*>(attributes->data);
    for (int i = 0; i < 13; ++i)
        values[i] = std::isnan(a[i]) ? defaults[i] : truncate_to_int32(a[i]);
    // The attributes and both titles are copied before the releases, because win_open is called
    // after the operands' data is gone.
    const std::string window_title = text_of(title, TITLE_MAX);
    const std::string icon_title = text_of(icon, TITLE_MAX);
    release(ws, icon);
    release(ws, title);
    release(ws, attributes);
    // The result takes the slot of the lowest operand, so three arguments become one value and top
    // falls by two.
    value_set_scalar(attributes, win_open(values, window_title.c_str(), icon_title.c_str()));
    return top - 2;
}

// Checks its one operand and drops it; the value is stored nowhere. The range test works on the
// untruncated number, so -0.5 and 255.9 pass while -1 and 256 fail. Its negated form also turns
// NaN away.
int statement_plotsym(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    tbbAddressHash* holder = holder_of(ctx, nullptr);
    // Exactly one operand is wanted here; the intrinsics above accept extra ones below their own.
    if (operand_count(ctx, stack, top) != 1)
        return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    double x;
    if (!single_value(&stack[top], &x)) return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    // The value is taken as an unsigned number: negative ones are out of range.
    if (!(x > -1.0 && x < 256.0))
        return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    release(ws, &stack[top]);
    return top - 1;
}
