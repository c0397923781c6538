// filesa and fileinfo: the names in a directory that match a wildcard
// pattern, in the directory's own order ("." and ".." are entries like any
// other), and for fileinfo each file's status (stat, which follows symbolic
// links) as one row of 13 numbers. The name patterns "." and ".." say
// whether the directory exists.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "files/source_reader.h"
#include "paths.h"
#include "system/directory_scan.h"
#include "system/system_intrinsics.h"

namespace {

// The longest pattern text taken; a longer one matches nothing rather than
// being cut into another pattern.
constexpr size_t PATTERN_MAX_BYTES = 1023;
constexpr int64_t STATUS_COLUMNS = 13;

// The pattern's text: a STRING's text or the 8 characters of a SCALAR's or a
// MAT's first element, with backslashes made slashes. 0, or 165, 436 or 44.
int pattern_text(const ValueDescriptor* v, std::string* out) {
    const uint32_t t = type_code(v);
    if (t == STRING) {
        const char* s = static_cast<const char*>(v->data);
        out->assign(s ? s : "");
    } else if (t == SCALAR || t == MAT) {
        if (t == MAT && ((v->type & tw::EMPTY) || !v->data || v->count == 0))
            return ERR_EMPTY_MATRIX;
        if (value_is_complex(v)) return ERR_MUST_BE_REAL;
        char chars[9] = {};
        std::memcpy(chars, t == SCALAR ? static_cast<const void*>(&v->inl.d) : v->data, 8);
        out->assign(chars);
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    for (char& c : *out)
        if (c == '\\') c = '/';
    return 0;
}

struct Listing {
    std::vector<std::string> names;
    std::vector<std::string> paths; // what stat is given for each name
};

// The matching entries of the pattern's directory; none when the directory
// cannot be opened.
Listing list_matches(const std::string& pattern) {
    Listing out;
    if (pattern.size() > PATTERN_MAX_BYTES) return out;
    const size_t slash = pattern.rfind('/');
    // A pattern without a directory lists the current one; its names are
    // then stat'ed as they are, relative to it.
    const std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? "" : dir;
    const std::string wanted = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> entries;
    if (!directory_entry_names(dir.c_str(), &entries)) return out;
    if (wanted == "." || wanted == "..") {
        if (!entries.empty()) {
            out.names.push_back(wanted);
            out.paths.push_back(pattern);
        }
        return out;
    }
    for (std::string& e : entries) {
        if (!wildcard_match(wanted.c_str(), e.c_str())) continue;
        out.paths.push_back(prefix + e);
        out.names.push_back(std::move(e));
    }
    return out;
}

// The names as the empty STRING, a STRING, or a STRARRAY n x 1. 0 or 30.
int set_names(WorkspaceInfo* ws, ValueDescriptor* v, const std::vector<std::string>& names) {
    value_release(ws, v);
    if (names.empty()) return value_set_string_copy(v, "");
    if (names.size() == 1) return value_set_string_copy(v, names[0].c_str());
    std::vector<const char*> texts;
    texts.reserve(names.size());
    for (const std::string& n : names) texts.push_back(n.c_str());
    return value_set_string_array(v, int64_t(names.size()), 1, texts.data());
}

void status_row(const struct stat& st, double* row) {
    const double fields[STATUS_COLUMNS] = {
        double(st.st_dev),   double(st.st_ino),   double(st.st_mode),  double(st.st_nlink),
        double(st.st_uid),   double(st.st_gid),   double(st.st_rdev),  double(st.st_size),
        double(st.st_atime), double(st.st_mtime), double(st.st_ctime), double(st.st_blksize),
        double(st.st_blocks)};
    std::memcpy(row, fields, sizeof fields);
}

} // namespace

int intrinsic_filesa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    std::string pattern;
    if (int e = pattern_text(&stack[top], &pattern)) return raise_error(ws, stack, hash, top, e);
    try {
        const Listing found = list_matches(pattern);
        if (set_names(ws, &stack[top], found.names))
            return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    return top;
}

int intrinsic_fileinfo(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (ws->local_slot_limit <= top)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    std::string pattern;
    if (int e = pattern_text(&stack[top], &pattern)) return raise_error(ws, stack, hash, top, e);
    try {
        const Listing found = list_matches(pattern);
        std::vector<std::string> names;
        std::vector<double> rows;
        for (size_t i = 0; i < found.names.size(); ++i) {
            struct stat st;
            if (stat(found.paths[i].c_str(), &st) != 0) continue;
            names.push_back(found.names[i]);
            rows.resize(rows.size() + STATUS_COLUMNS);
            status_row(st, &rows[rows.size() - STATUS_COLUMNS]);
        }
        ValueDescriptor* info = &stack[top + 1];
        if (names.empty()) {
            value_set_scalar(info, 0);
        } else {
            auto* data = static_cast<double*>(std::malloc(rows.size() * sizeof(double)));
            if (!data) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
            std::memcpy(data, rows.data(), rows.size() * sizeof(double));
            value_set_matrix(info, data, int64_t(names.size()), STATUS_COLUMNS);
        }
        if (set_names(ws, &stack[top], names)) {
            value_release(ws, info);
            return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        }
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    return top + 1;
}
