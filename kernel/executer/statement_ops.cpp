// Statements the executer carries out itself: screen, closeall, show and
// lshow, locate and printdos, and the line and file markers as the executer
// loops run them while lines are traced (the main loop stores markers
// without a call otherwise).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "errors.h"
#include "executer.h"
#include "hooks.h"
#include "print.h"
#include "reset_services.h"
#include "source_files.h"
#include "settings_word.h"

namespace {

// closeall closes the slots of files the program opened; 1-3 are the
// standard streams.
constexpr int FIRST_FILE_SLOT = 4;
constexpr int LAST_FILE_SLOT = 100;

// The bits of the trace word that choose the sinks of the line and file
// traces (TRACE_LINES asks for them).
constexpr uint32_t TRACE_SCREEN = 0x08;
constexpr uint32_t TRACE_PRINTER = 0x10;
constexpr uint32_t TRACE_OUTPUT_FILE = 0x20;
constexpr uint32_t TRACE_MESSAGES = 0x40;

// One locate operand as an integer: 0, or the error number.
int locate_operand(WorkspaceInfo* ws, ValueDescriptor* v, int64_t* out) {
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    double x;
    switch (type_code(v)) {
    case SCALAR:
        x = v->inl.d;
        break;
    case MAT:
        if (v->rows != 1 || v->cols != 1 || value_is_complex(v) || !v->data) return ERR_NOT_SCALAR;
        std::memcpy(&x, v->data, 8);
        if (value_owns_data(v)) value_release_typed(ws, v);
        break;
    default:
        return ERR_TYPE_OR_ARGS;
    }
    *out = truncate_to_int64(x);
    return 0;
}

// Trace text to the sinks the trace word names; messages go where `message`
// sends them.
void write_trace(WorkspaceInfo* ws, ExecContext* ctx, const char* text,
                 void (*message)(WorkspaceInfo*, const char*)) {
    const uint32_t flags = ctx->trace_flags;
    const int length = int(std::strlen(text));
    if (flags & TRACE_SCREEN) print_message(text);
    if (flags & TRACE_MESSAGES) message(ws, text);
    if (flags & TRACE_PRINTER) lprint_write(ws, ctx, text, 1, length);
    if ((flags & TRACE_OUTPUT_FILE) && ctx->output_handle != 0)
        output_file_write(ws, ctx, ctx->output_handle, text, 1, length);
}

void trace_to_messages(WorkspaceInfo* ws, const char* text) {
    intrinsic_errorf(ws, "%s", text);
}

void trace_to_error_log(WorkspaceInfo* ws, const char* text) {
    error_log(ws, "%s", text);
}

} // namespace

void op_screen(WorkspaceInfo* ws, const char** code) {
    const char* pc = *code;
    const uint32_t mode = code_read_u32(pc);
    *code = pc;
    if (mode == SCREEN_MODE_QUERY)
        print_message(setting_read(ws->screen_on) == SCREEN_MODE_OFF ? "Screen is off\n"
                                                                     : "Screen is on\n");
    setting_write(ws->screen_on, int32_t(mode));
}

void close_all_files(WorkspaceInfo* ws, ExecContext* ctx) {
    for (int handle = FIRST_FILE_SLOT; handle <= LAST_FILE_SLOT; ++handle) {
        const int state = file_handle_slot_kind(ws, handle);
        if (!state) continue;
        // The output file belongs to the output statement, which writes its
        // pending line when it closes it; closing it here would leave the run
        // writing through a slot that a later open may reuse.
        if (ctx && ctx->output_handle == uint32_t(handle)) continue;
        errno = 0;
        // A file of fopen is a stream, which only fclose writes out and frees.
        const int result = state == int(SLOT_STREAM) ? file_handle_fclose(ws, ctx, handle)
                                                     : file_handle_close(ws, ctx, handle);
        if (result != 0 && errno != 0 && ctx) ctx->saved_errno = errno;
    }
}

int op_show(WorkspaceInfo* ws, ExecContext* ctx, uint32_t program_bytes, const char** code,
            int top) {
    return show_symbols(ws, ctx, program_bytes, code, top, PRINT_TO_SCREEN);
}

int op_lshow(WorkspaceInfo* ws, ExecContext* ctx, uint32_t program_bytes, const char** code,
             int top) {
    return show_symbols(ws, ctx, program_bytes, code, top, PRINT_TO_PRINTER);
}

int op_locate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
              int top) {
    if (top != ctx->frame->top + 2)
        return raise_error(ws, stack, hash, top, ERR_WRONG_PARAMETER_COUNT);
    int64_t row = 0, column = 0;
    int err = locate_operand(ws, &stack[top - 1], &row);
    if (!err) err = locate_operand(ws, &stack[top], &column);
    if (err) return raise_error(ws, stack, hash, top, err);
    const char* which = row < 1 ? "ROW" : column < 1 ? "COLUMN" : nullptr;
    if (which) {
        post_runtime_error(ctx, nullptr, ERR_ARGUMENT_OUT_OF_RANGE, which, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return raise_error(ws, stack, hash, top - 2, 0);
    }
    char text[64];
    std::snprintf(text, sizeof text, "\x1b[%lld;%lldH", static_cast<long long>(row),
                  static_cast<long long>(column));
    print_message(text);
    return top - 2;
}

int op_printdos(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                const CallFrame* frame, int top) {
    if (top <= frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* v = &stack[top];
    const char* text;
    size_t length;
    char element[9] = {};
    switch (type_code(v)) {
    case SCALAR:
    case MAT: {
        // Old programs keep up to eight characters in a number's bytes.
        const void* bytes = type_code(v) == SCALAR ? static_cast<const void*>(&v->inl.d) : v->data;
        if (!bytes) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        std::memcpy(element, bytes, 8);
        text = element;
        length = std::strlen(element);
        break;
    }
    case STRING:
        text = static_cast<const char*>(v->data);
        length = text && v->cols > 0 ? size_t(v->cols - 1) : 0;
        break;
    default:
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    }
    char piece[PRINTDOS_PIECE + 1];
    for (size_t at = 0; at < length; at += PRINTDOS_PIECE) {
        const size_t n = length - at < PRINTDOS_PIECE ? length - at : PRINTDOS_PIECE;
        std::memcpy(piece, text + at, n);
        piece[n] = '\0';
        call_output_hook(piece);
    }
    return op_call(ws, stack, frame, top);
}

void op_t_line(WorkspaceInfo* ws, ExecContext* ctx, const char** code) {
    const char* pc = *code;
    ctx->line = code_read_u32(pc);
    *code = pc;
    if (ctx->line == 0 || !(ctx->trace_flags & TRACE_LINES)) return;
    char text[32];
    std::snprintf(text, sizeof text, "[%u]\n", ctx->line);
    write_trace(ws, ctx, text, trace_to_messages);
}

void op_t_file(WorkspaceInfo* ws, ExecContext* ctx, const char** code) {
    const char* pc = *code;
    ctx->file_id = code_read_u32(pc);
    ctx->line = code_read_u32(pc);
    *code = pc;
    if (ctx->file_id == 0 || !(ctx->trace_flags & TRACE_LINES)) return;
    char name[1024];
    source_file_name(ws->source_files, int(ctx->file_id), name);
    char text[1026];
    std::snprintf(text, sizeof text, "%s\n", name);
    write_trace(ws, ctx, text, trace_to_error_log);
}
