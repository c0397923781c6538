// tempname(path, prefix, suffix): a file name that does not exist yet, made
// of the directory, the prefix, a unique middle part and the suffix.
#include <cstring>
#include <string>

#include "errors.h"
#include "matrix_intrinsics.h"
#include "state/state_intrinsics.h"
#include "temp_names.h"

namespace {

// A string's text, or "" for the number 0: 0, or 117 for another number,
// 165 for another type.
int name_part(const ValueDescriptor* v, std::string* out) {
    switch (type_code(v)) {
    case SCALAR:
        if (!(v->inl.d == 0.0)) return ERR_INVALID_ARGUMENT;
        out->clear();
        return 0;
    case MAT:
        if (!(static_cast<const double*>(v->data)[0] == 0.0)) return ERR_INVALID_ARGUMENT;
        out->clear();
        return 0;
    case STRING: {
        const char* s = value_string_ptr(v);
        *out = s ? s : "";
        return 0;
    }
    default:
        return ERR_TYPE_OR_ARGS;
    }
}

} // namespace

int intrinsic_tempname(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    // With fewer arguments than three, an assignment's target slot may stand
    // where the first one belongs: it holds no value to read.
    if (top - 3 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int k = top - 2; k <= top; ++k)
        if (stack[k].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    std::string dir, prefix, suffix;
    if (int e = name_part(&stack[top - 2], &dir)) return raise_error(ws, stack, holder, top, e);
    if (int e = name_part(&stack[top - 1], &prefix)) return raise_error(ws, stack, holder, top, e);
    if (int e = name_part(&stack[top], &suffix)) return raise_error(ws, stack, holder, top, e);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    char name[TEMP_NAME_MAX + 1];
    if (int err = make_unique_temp_name(name, dir.c_str(), prefix.c_str(), suffix.c_str())) {
        post_runtime_error(ctx, nullptr, ERR_TEMP_NAME, std::strerror(err), ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return raise_error(ws, stack, holder, top, 0);
    }
    ValueDescriptor result{};
    if (value_set_string_copy(&result, name))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int k = top - 2; k <= top; ++k) value_release(ws, &stack[k]);
    stack[top - 2] = result;
    return top - 2;
}
