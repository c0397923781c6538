// File, directory and environment intrinsics: renamefile, deletefile, getf,
// files, envget, cdir and changedir. System failures come back as errno
// values or empty strings, not as engine errors. Names, patterns and paths
// longer than the 1023 bytes the system calls are given are refused before
// any copy (ENAMETOOLONG, or the empty string where the result is a text).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "files.h"
#include "paths.h"
#include "strings/strings_handlers.h"
#include "files/source_reader.h"
#include "system/directory_scan.h"
#include "system/system_intrinsics.h"
#include "system_services.h"

namespace {

constexpr size_t NAME_MAX_BYTES = 1023;
constexpr unsigned char EOF_MARK = 26;

bool flagged(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

// The text of an argument: a STRING's text, a string array's first
// element, else the 8 bytes of a SCALAR or of a matrix's first element.
// 0; ENAMETOOLONG for a text above the limit; -1 when there is none.
int argument_text(const ValueDescriptor* v, std::string* out) {
    const char* text = nullptr;
    char eight[9] = {};
    switch (type_code(v)) {
    case STRING:
        text = static_cast<const char*>(v->data);
        break;
    case STRARRAY:
        text = value_string_ptr_at(v, 0);
        break;
    case SCALAR:
        std::memcpy(eight, &v->inl, 8);
        text = eight;
        break;
    case MAT:
        if (!v->data) return -1;
        std::memcpy(eight, v->data, 8);
        text = eight;
        break;
    default:
        return -1;
    }
    if (!text) return -1;
    const size_t n = bounded_strlen(text, NAME_MAX_BYTES + 1);
    if (n > NAME_MAX_BYTES) return ENAMETOOLONG;
    out->assign(text, n);
    return 0;
}

void slashes(std::string* name) {
    for (char& c : *name)
        if (c == '\\') c = '/';
}

// A STRING result; 30 when memory is short.
int set_text(WorkspaceInfo* ws, ValueDescriptor* v, const std::string& text) {
    ValueDescriptor r{};
    if (value_set_string_copy(&r, text.c_str())) return ERR_NO_MEMORY;
    value_release_typed(ws, v);
    *v = r;
    return 0;
}

double remove_file(const char* text) {
    std::string name;
    if (const size_t n = bounded_strlen(text, NAME_MAX_BYTES + 1); n > NAME_MAX_BYTES)
        return ENAMETOOLONG;
    name = text;
    slashes(&name);
    return unlink(name.c_str()) == 0 ? 0.0 : double(errno);
}

double first_number(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return v->inl.d;
    if (v->data && v->count) return static_cast<const double*>(v->data)[0];
    return 0.0;
}

// Whether a stat mode is kept under the files attribute number.
bool kept_by_attribute(uint64_t attr, mode_t mode) {
    const bool file = S_ISREG(mode), dir = S_ISDIR(mode);
    if (attr == 0) return file;
    const bool b16 = attr & 16, b32 = attr & 32;
    if (b16) return file || dir;
    if (b32) return dir;
    return false;
}

// The 8.3 parts of a name; false when it does not fit.
bool short_name_parts(const std::string& name, std::string* base, std::string* ext) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        if (name.size() > 8) return false;
        *base = name;
        ext->clear();
        return true;
    }
    if (dot > 8 || name.size() - dot > 4) return false;
    *base = name.substr(0, dot);
    *ext = name.substr(dot);
    return true;
}

} // namespace

int intrinsic_renamefile(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2 || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* old_name = &stack[top - 1];
    ValueDescriptor* new_name = &stack[top];
    if (type_code(old_name) != STRING || type_code(new_name) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    std::string from, to;
    int rc = argument_text(old_name, &from);
    if (!rc) rc = argument_text(new_name, &to);
    double result = rc;
    if (!rc) {
        slashes(&from);
        slashes(&to);
        result = std::rename(from.c_str(), to.c_str()) == 0 ? 0.0 : double(errno);
    }
    value_release_typed(ws, old_name);
    value_release_typed(ws, new_name);
    value_set_scalar(old_name, result);
    return top - 1;
}

int intrinsic_deletefile(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == STRING) {
        const double r = remove_file(static_cast<const char*>(v->data));
        value_release_typed(ws, v);
        value_set_scalar(v, r);
        return top;
    }
    if (type_code(v) != STRARRAY) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int64_t rows = v->rows, cols = v->cols, n = rows * cols;
    auto* out = static_cast<double*>(malloc(sizeof(double) * size_t(n ? n : 1)));
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < n; ++i) {
        const char* name = value_string_ptr_at(v, i);
        out[i] = name ? remove_file(name) : double(ENOENT);
    }
    value_release_typed(ws, v);
    value_set_matrix(v, out, rows, cols);
    return top;
}

int intrinsic_getf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2 || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* file = &stack[top - 1];
    const ValueDescriptor* mode_arg = &stack[top];
    const int ft = type_code(file);
    if (!(ft == SCALAR || ((ft == MAT || ft == STRING) && !flagged(file))))
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    if (type_code(mode_arg) != SCALAR && type_code(mode_arg) != MAT)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    const double m = std::trunc(first_number(mode_arg));
    if (m != 0 && m != 1) return raise_error(ws, stack, hash, top, ERR_INVALID_GETF_MODE);
    // A name past the limit is refused, never read as no text: the file it
    // names may exist.
    std::string name;
    const int named = argument_text(file, &name);
    if (named == ENAMETOOLONG) {
        const std::string shown(static_cast<const char*>(file->data),
                                bounded_strlen(static_cast<const char*>(file->data), 4096));
        post_runtime_error(ctx, nullptr, ERR_PATH_TOO_LONG, shown.c_str(), ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        raise_error(ws, stack, hash, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    // The file is read through the workspace's handle table, whole: its size
    // from a seek to the end, then one read from the start.
    const int h = named ? -1 : file_handle_open(ws, ctx, name.c_str(), 0);
    if (h < 0) {
        post_runtime_error(ctx, nullptr, ERR_FILE_NOT_FOUND, name.c_str(), ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        raise_error(ws, stack, hash, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    const int64_t size = file_handle_seek(ws, h, 0, SEEK_END);
    std::string text;
    try {
        text.resize(size > 0 ? size_t(size) : 0);
    } catch (const std::bad_alloc&) {
        file_handle_close(ws, ctx, h);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    int64_t got = 0;
    if (size > 0 && file_handle_seek(ws, h, 0, SEEK_SET) == 0)
        got = file_handle_read(ws, h, text.data(), size);
    file_handle_close(ws, ctx, h);
    text.resize(got > 0 ? size_t(got) : 0);
    size_t length = text.size();
    if (m == 0) {
        const size_t mark = text.find(char(EOF_MARK));
        if (mark != std::string::npos) length = mark;
    }
    const size_t words = (length + 1 + 7) / 8;
    auto* data = static_cast<char*>(calloc(words ? words : 1, 8));
    if (!data) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    std::memcpy(data, text.data(), length);
    value_release_typed(ws, file);
    value_set_string(file, data, int64_t(length + 1));
    value_release_typed(ws, &stack[top]);
    return top - 1;
}

int intrinsic_files(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2 || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* pattern_arg = &stack[top - 1];
    const double a = std::trunc(first_number(&stack[top]));
    const uint64_t attr = a >= 0 && a < 1.8e19 ? uint64_t(a) : 0;
    if (type_code(pattern_arg) != SCALAR && flagged(pattern_arg))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    std::string pattern;
    const bool have = argument_text(pattern_arg, &pattern) == 0;
    std::string dir = ".", wanted = pattern;
    if (const size_t slash = pattern.rfind('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : pattern.substr(0, slash);
        wanted = pattern.substr(slash + 1);
    }
    std::vector<std::string> entries, base, ext;
    if (have && directory_entry_names(dir.c_str(), &entries)) {
        for (const std::string& e : entries) {
            if (!wildcard_match(wanted.c_str(), e.c_str())) continue;
            struct stat st;
            if (stat((dir + "/" + e).c_str(), &st) != 0 || !kept_by_attribute(attr, st.st_mode))
                continue;
            std::string b, x;
            if (!short_name_parts(e, &b, &x)) continue;
            base.push_back(b);
            ext.push_back(x);
        }
    }
    const int64_t n = int64_t(base.size());
    value_release_typed(ws, pattern_arg);
    value_release_typed(ws, &stack[top]);
    if (n == 0) {
        value_set_scalar(pattern_arg, 0.0);
        return top - 1;
    }
    auto* cells = static_cast<double*>(calloc(size_t(2 * n), sizeof(double)));
    if (!cells) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < n; ++i) {
        std::memcpy(&cells[2 * i], base[size_t(i)].data(), base[size_t(i)].size());
        std::memcpy(&cells[2 * i + 1], ext[size_t(i)].data(), ext[size_t(i)].size());
    }
    value_set_matrix(pattern_arg, cells, n, 2);
    return top - 1;
}

int intrinsic_envget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) != SCALAR && flagged(v))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    std::string name;
    char value[1024] = {};
    if (argument_text(v, &name) == 0) copy_env_value(value, sizeof value, name.c_str());
    if (int rc = set_text(ws, v, value)) return raise_error(ws, stack, hash, top, rc);
    return top;
}

int intrinsic_cdir(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top) || flagged(&stack[top]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    char cwd[1024];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    if (int rc = set_text(ws, &stack[top], cwd)) return raise_error(ws, stack, hash, top, rc);
    return top;
}

int intrinsic_changedir(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top) || flagged(&stack[top]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    std::string path;
    std::string result;
    if (argument_text(&stack[top], &path) == 0) {
        char buf[KPATH_BUFFER] = {};
        std::memcpy(buf, path.data(), path.size());
        char cwd[1024];
        if (normalize_path(buf) == 0 && chdir(buf) == 0 && getcwd(cwd, sizeof cwd)) result = cwd;
    }
    if (int rc = set_text(ws, &stack[top], result)) return raise_error(ws, stack, hash, top, rc);
    return top;
}
