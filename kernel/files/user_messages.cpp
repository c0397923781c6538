// errorlog, errorlogat, warninglog and warninglogat: a user's message posted
// through the engine's error channel (the workspace's error log and the
// host's error hooks) as an error or warning entry; the program goes on.
#include <cstring>

#include "errors.h"
#include "files/files_intrinsics.h"
#include "source_files.h"

namespace {

// The longest piece of a message in one entry; the entry adds a newline.
constexpr size_t MESSAGE_PIECE = 2045;

int post_user_message(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, bool with_position, uint32_t kind) {
    if (top - 1 != ctx->frame->top)
        return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    ValueDescriptor* arg = &stack[top];
    const char* text = nullptr;
    if (type_code(arg) == STRING ||
        (type_code(arg) == STRARRAY && arg->rows == 1 && arg->cols == 1))
        text = value_string_ptr(arg);
    if (!text) return raise_error(ws, stack, holder, top, ERR_EXPECTED_STRING);
    formatted_error record;
    std::memset(&record, 0, sizeof record);
    record.kind = kind;
    if (with_position) {
        source_file_name(ws->source_files, int(ctx->file_id), record.file);
        record.line = ctx->line;
    }
    for (size_t length = std::strlen(text); length > 0;) {
        const size_t n = length < MESSAGE_PIECE ? length : MESSAGE_PIECE;
        std::memcpy(record.text, text, n);
        record.text[n] = '\n';
        record.text[n + 1] = '\0';
        print_formatted_error(ws, &record);
        text += n;
        length -= n;
    }
    value_release(ws, arg);
    return top - 1;
}

} // namespace

int intrinsic_errorlog(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return post_user_message(ws, ctx, stack, holder, top, false, ERROR_KIND_ERROR);
}
int intrinsic_errorlogat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    return post_user_message(ws, ctx, stack, holder, top, true, ERROR_KIND_ERROR);
}
int intrinsic_warninglog(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    return post_user_message(ws, ctx, stack, holder, top, false, ERROR_KIND_WARNING);
}
int intrinsic_warninglogat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top) {
    return post_user_message(ws, ctx, stack, holder, top, true, ERROR_KIND_WARNING);
}
