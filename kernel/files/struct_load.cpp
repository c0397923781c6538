// loadstruct(file, type): a structure of the named type read from a structure
// file, and a return code, 0 when the file was read and 1 when it was not (no
// such file, another kind or byte order, a short or damaged file, or a stored
// type of another shape): the structure is then a fresh instance of the type.
#include "error_numbers.h"
#include "errors.h"
#include "files/struct_files.h"

int intrinsic_loadstruct(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 2 || (stack[top - 1].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(&stack[top - 1]) != STRING || type_code(&stack[top]) != STRING)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    StructDefList* defs = struct_defs_working(ws);
    const char* type_name = stack[top].data ? static_cast<const char*>(stack[top].data) : "";
    const int type = struct_def_find(defs, type_name);
    if (type < 0) return raise_error(ws, stack, holder, top, ERR_UNDEFINED_STRUCT);
    value_release(ws, &stack[top]);
    value_set_scalar(&stack[top], 0);
    std::string path;
    if (int e = struct_file_name(&stack[top - 1], false, &path))
        return raise_error(ws, stack, holder, top, e);
    value_release(ws, &stack[top - 1]);
    value_set_scalar(&stack[top - 1], 0);

    ValueDescriptor loaded{};
    const int e = struct_file_read(ws, path.c_str(), type, &loaded);
    if (e == ERR_NO_MEMORY) return raise_error(ws, stack, holder, top, e);
    if (e) {
        ValueDescriptor& slot = stack[top - 1];
        slot = ValueDescriptor{};
        const StructDefinition& def = defs->defs[type];
        if (initialize_strucdesc(ws, &slot, &def, def.members))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        slot.type &= ~tw::NOT_OWNED;
    } else {
        stack[top - 1] = loaded;
    }
    value_set_scalar(&stack[top], e ? 1 : 0);
    return top;
}
