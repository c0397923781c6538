// The save statement and datasave: a variable's value is written as a matrix,
// array, string, string-array or saved procedure file under the save
// directory, replacing any file of the same name.
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "files.h"
#include "files/files_intrinsics.h"
#include "files/matrix_files.h"
#include "globals.h"

namespace {

bool local_operand(uint32_t kind) {
    return kind == LSTRARRAY || kind == LMAT || kind == LSTR;
}

// What is written of a value: a scalar becomes an owned 1 x 1 matrix, so
// that the empty matrix is stored as 1 x 1 holding the default missing value.
// 0 or 30.
int saved_form(ValueDescriptor* v) {
    if (type_code(v) != SCALAR) return 0;
    return value_scalar_to_matrix(v);
}

// Writes v (in its saved form) to name at level: 0 or an error number;
// *file receives the name as written, for the messages.
int save_value(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* v, const char* name, int level,
               char* file, size_t size) {
    if (type_code(v) == STRARRAY) {
        std::snprintf(file, size, "%s.fst", name);
        ValueDescriptor copy = *v;
        // The writer releases what it is given; a variable's own value is only lent.
        copy.type |= tw::BORROWED;
        return write_string_array_file(ws, ctx, name, &copy);
    }
    SaveImage image;
    if (int e = build_save_image(v, level, &image)) {
        std::snprintf(file, size, "%s", name);
        return e;
    }
    std::snprintf(file, size, "%s%s", name, image.extension);
    return write_save_image(ws, ctx, file, image);
}

} // namespace

int op_save(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            const char** pc, int top) {
    const char* p = *pc;
    const uint32_t flag = code_read_u32(p);
    const int level = int(code_read_u32(p));
    uint32_t operand_kind = 0;
    uint64_t place = 0;
    if (flag) {
        operand_kind = code_read_u32(p);
        place = code_read_aligned_u64(p);
    }
    *pc = p;
    if (top - 1 != ctx->frame->top)
        return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    if (stack[top].type & tw::TARGET)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const char* text = value_string_ptr(&stack[top]);
    if (!text) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (flag == 0) {
        set_directory(ws->save_path, sizeof ws->save_path, text);
        value_release(ws, &stack[top]);
        return top - 1;
    }
    ValueDescriptor* variable;
    if (local_operand(operand_kind)) {
        variable = &stack[int64_t(ctx->frame->base) + int64_t(place)];
    } else {
        GlobalSymbolRecord* r = global_symbol_record(ws, int64_t(place));
        if (!r) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
        variable = &r->value;
    }
    char name[FILE_PATH_SIZE];
    if (!save_file_name(text, ws->save_path, name, sizeof name)) {
        post_runtime_error(ctx, nullptr, ERR_PATH_TOO_LONG, text, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return raise_error(ws, stack, holder, top, 0);
    }
    value_release(ws, &stack[top]);
    // The writers only read the variable's value, so it is handed over as
    // it is: no ownership bit is set on the copy, since in a procedure's type
    // word those bits count its returns, which the file stores. A scalar's
    // matrix form is the save's own and released at the end.
    ValueDescriptor v = *variable;
    const bool own_form = type_code(&v) == SCALAR;
    if (own_form && saved_form(&v)) return raise_error(ws, stack, holder, top - 1, ERR_NO_MEMORY);
    char file[FILE_PATH_SIZE + 8];
    const int e = save_value(ws, ctx, &v, name, level, file, sizeof file);
    if (own_form) value_release(ws, &v);
    if (e) {
        post_runtime_error(ctx, nullptr, e, file, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
        return raise_error(ws, stack, holder, top - 1, 0);
    }
    return top - 1;
}

int intrinsic_datasave(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top - 1 <= ctx->frame->top || (stack[top - 1].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* value = &stack[top];
    value_drop_metadata(ws, value);
    const char* text = value_string_ptr(&stack[top - 1]);
    if (!text) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const uint32_t type = type_code(value);
    if (type != SCALAR && type != MAT && type != STRING && type != ARRAY && type != STRARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (saved_form(value)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    char name[FILE_PATH_SIZE];
    char file[FILE_PATH_SIZE + 8];
    const int e = save_file_name(text, ws->save_path, name, sizeof name)
                      ? save_value(ws, ctx, value, name, SAVE_LEVEL_CURRENT, file, sizeof file)
                      : ERR_PATH_TOO_LONG;
    if (e == ERR_NO_MEMORY) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    value_release(ws, value);
    value_release(ws, &stack[top - 1]);
    value_set_scalar(&stack[top - 1], e ? -1.0 : 0.0);
    return top - 1;
}
