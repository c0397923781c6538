// savestruct(instance, file): writes one structure, with the workspace's
// structure definitions, to a structure file. The return code is 0 when the
// file was written, 1 when it could not be created and 132 when a write
// failed. A temporary instance is consumed; a variable stays as it was.
#include "error_numbers.h"
#include "errors.h"
#include "files/struct_files.h"

int intrinsic_savestruct(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 2 || (stack[top - 1].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(&stack[top - 1]) != GSTRUCT)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    std::string path;
    if (int e = struct_file_name(&stack[top], true, &path))
        return raise_error(ws, stack, holder, top, e);
    const int rc = struct_file_write(ws, &stack[top - 1], path.c_str());
    if (rc == ERR_NO_MEMORY) return raise_error(ws, stack, holder, top, rc);
    value_release(ws, &stack[top]);
    value_release_typed(ws, &stack[top - 1]);
    value_set_scalar(&stack[top - 1], double(rc));
    return top - 1;
}
