// The load statements (one handler for every requested kind) and dataload:
// the file name is completed from the kind's directory and extension, the
// file is opened through the handle table and its value read in whichever
// generation and byte order it was written.
#include <cstring>
#include <string>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "executer/code_items.h"
#include "opcodes.h"
#include "files.h"
#include "files/files_intrinsics.h"
#include "files/matrix_files.h"
#include "files/text_numbers.h"
#include "source_files.h"

namespace {

const char* extension_of(int kind) {
    if (kind == MAT || kind == ARRAY) return ".fmt";
    if (kind == STRING) return ".fst";
    return ".fco";
}

char* directory_of(WorkspaceInfo* ws, int kind) {
    if (kind == MAT || kind == ARRAY) return ws->loadm_path;
    if (kind == STRING) return ws->loads_path;
    return ws->loadp_path;
}

// The text of a name operand, backslashes turned into slashes, at most 1023
// characters; false when the operand holds no text.
bool name_text(const ValueDescriptor* v, char* out) {
    const char* s = value_string_ptr(v);
    if (!s) return false;
    size_t n = 0;
    for (; s[n] && n + 1 < FILE_PATH_SIZE; ++n) out[n] = s[n] == '\\' ? '/' : s[n];
    out[n] = '\0';
    return true;
}

// Whether a name operand's text fits in room bytes with its terminator: a
// name cut short would be another file's.
bool name_fits(const ValueDescriptor* v, size_t room) {
    const char* s = value_string_ptr(v);
    return !s || std::strlen(s) < room;
}

int post_with_name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, int number, const char* name) {
    post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return raise_error(ws, stack, holder, top, 0);
}

// Opens, reads and closes: 0 with the value in *out, or an error number.
int read_named_file(WorkspaceInfo* ws, ExecContext* ctx, const char* path, const LoadRequest& q,
                    ValueDescriptor* out) {
    const int h = file_handle_open(ws, ctx, path, 0);
    if (h < 0) return ERR_FILE_NOT_FOUND;
    const int e = read_value_file(ws, h, q, out);
    file_handle_close(ws, ctx, h);
    return e;
}

// A loaded procedure, function or keyword: its file markers give the ids of
// the source files of the workspace that saved it, which name other files
// here (or none). They are made to name the file it was loaded from, so that
// its errors and the calls it makes point there and not at whatever file
// has that id in this workspace; the lines stay those of its source.
void mark_loaded_code_file(WorkspaceInfo* ws, const char* path, ValueDescriptor* v) {
    const uint32_t type = type_code(v);
    if ((type != PROC && type != FUN && type != KEYWORD) || !v->data) return;
    char* block = static_cast<char*>(v->data);
    const uint64_t bytes = v->count * 8;
    CompiledProcedure header;
    if (bytes < sizeof header) return;
    std::memcpy(&header, block, sizeof header);
    if (header.magic != COMPILED_PROCEDURE_MAGIC || header.table_offset < COMPILED_PROCEDURE_CODE ||
        header.table_offset > bytes)
        return;
    std::vector<CodeItem> items;
    if (!code_items(block, COMPILED_PROCEDURE_CODE, size_t(header.table_offset), &items)) return;
    uint32_t id = 0;
    for (const CodeItem& item : items) {
        if (item.word != T_FILE || item.next < item.at + 12) continue;
        if (id == 0) id = uint32_t(source_file_id(ws->source_files, path));
        if (id == 0) return;
        std::memcpy(block + item.at + 4, &id, 4);
    }
}

} // namespace

int load_symbol_value(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, const char** pc, int kind) {
    if (kind != KEYWORD && kind != MAT && kind != PROC && kind != FUN && kind != STRING &&
        kind != ARRAY) {
        internal_executer_error(ws, 999);
        return raise_error(ws, stack, holder, top, 0);
    }
    const char* p = *pc;
    const uint32_t flag = code_read_u32(p);
    const uint32_t text_flag = flag ? code_read_u32(p) : 0;
    *pc = p;
    char name[FILE_PATH_SIZE];
    if (flag == 0) {
        if (top <= ctx->frame->top || !name_text(&stack[top], name))
            return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
        set_directory(directory_of(ws, kind), FILE_PATH_SIZE, name);
        value_release(ws, &stack[top]);
        return top - 1;
    }
    if (top - 2 != ctx->frame->top)
        return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    value_drop_metadata(ws, &stack[top]);
    if (!name_text(&stack[top], name)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const char* dir = directory_of(ws, kind);
    std::string full = name;
    if (!std::strchr(name, '/') && dir[0])
        full = std::string(dir) + (dir[std::strlen(dir) - 1] == '/' ? "" : "/") + name;
    if (!name_fits(&stack[top], FILE_PATH_SIZE) || full.size() >= FILE_PATH_SIZE)
        return post_with_name(ws, ctx, stack, holder, top, ERR_PATH_TOO_LONG, name);
    char path[FILE_PATH_SIZE + 8];
    std::memcpy(path, full.c_str(), full.size() + 1);
    if (text_flag) {
        ValueDescriptor result{};
        if (int e = read_text_numbers(ws, path, &result))
            return post_with_name(ws, ctx, stack, holder, top, e, path);
        value_release(ws, &stack[top]);
        stack[top] = result;
        return top;
    }
    const char* slash = std::strrchr(path, '/');
    const bool explicit_extension = std::strchr(slash ? slash + 1 : path, '.') != nullptr;
    if (!explicit_extension) std::strcat(path, extension_of(kind));
    ValueDescriptor result{};
    const LoadRequest q{kind, explicit_extension, false};
    if (int e = read_named_file(ws, ctx, path, q, &result))
        return post_with_name(ws, ctx, stack, holder, top, e, path);
    mark_loaded_code_file(ws, path, &result);
    value_release(ws, &stack[top]);
    stack[top] = result;
    return top;
}

int op_load(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, MAT);
}
int op_loadm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, MAT);
}
int op_loadarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, ARRAY);
}
int op_loads(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, STRING);
}
int op_loadf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, FUN);
}
int op_loadp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, PROC);
}
int op_loadk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top) {
    return load_symbol_value(ws, ctx, stack, holder, top, pc, KEYWORD);
}

int intrinsic_dataload(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    char name[FILE_PATH_SIZE];
    if (!name_text(&stack[top], name)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (!name_fits(&stack[top], FILE_PATH_SIZE))
        return raise_error(ws, stack, holder, top, ERR_PATH_TOO_LONG);
    // The extension names the kind: f?t with m (matrix) or s (string), any case.
    const char* dot = std::strrchr(name, '.');
    int kind = 0;
    if (dot && (dot[1] | 0x20) == 'f' && dot[2] && (dot[3] | 0x20) == 't') {
        if ((dot[2] | 0x20) == 'm') kind = MAT;
        if ((dot[2] | 0x20) == 's') kind = STRING;
    }
    if (!kind) return raise_error(ws, stack, holder, top, ERR_INVALID_FILE_TYPE);
    ValueDescriptor result{};
    const LoadRequest q{kind, true, true};
    if (int e = read_named_file(ws, ctx, name, q, &result))
        return raise_error(ws, stack, holder, top, e);
    value_release(ws, &stack[top]);
    stack[top] = result;
    return top;
}
