// odasave(filename, varnames, exclude, overwrite, report): the chosen global
// variables of the workspace into a new or an existing archive in one pass;
// record and directory are written once at the end, also when the loop ends
// early, so that the variables written so far stay readable.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"
#include "files.h"
#include "globals.h"
#include "replace_file.h"

namespace {

// 1 when name is to be saved: some pattern matches and exclude is 0, or none
// matches and exclude is not 0. A pattern with '*' matches the names that
// begin with the text before it; the empty pattern matches every name.
int archive_name_selected(const char* name, const std::vector<std::string>& patterns, int exclude) {
    bool match = false;
    for (const std::string& p : patterns) {
        const size_t star = p.find('*');
        if (star != std::string::npos)
            match = strncasecmp(name, p.c_str(), star) == 0;
        else
            match = p.empty() || strcasecmp(name, p.c_str()) == 0;
        if (match) break;
    }
    return match == (exclude == 0) ? 1 : 0;
}

bool savable(uint16_t kind) {
    switch (kind) {
    case MAT:
    case STRING:
    case STRARRAY:
    case SCALAR:
    case ARRAY:
    case GSTRUCT:
    case SPARSEMAT:
        return true;
    default:
        return false;
    }
}

// The entry fields of an empty value: kind, element type, no data.
void set_empty(const ValueDescriptor* x, archiveVarEntry* e) {
    e->kind = archive_empty_kind(x);
    e->elemType = (e->kind == ARCHIVE_KIND_STRING || e->kind == ARCHIVE_KIND_STRARRAY) ? 0 : 10;
    e->rows = e->cols = e->dataBytes = 0;
    e->ndims = e->isComplex = e->isLarge = 0;
}

// name followed by "_n", the first that no entry holds; the base is
// shortened so that the result keeps within 79 characters.
std::string free_name(const ArchiveFile& a, const char* name) {
    for (int n = 1;; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        std::string candidate(name, std::min(strlen(name), size_t(79) - suffix.size()));
        candidate += suffix;
        if (archive_find(a, candidate.c_str()) < 0) return candidate;
    }
}

struct Save {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ArchiveFile& a;
    int overwrite;
    int report;
    bool fresh; // a new archive: the header is written at the end too
};

int report_line(Save& s, const char* format, const char* x, const char* y = "") {
    char line[256];
    snprintf(line, sizeof line, format, x, y);
    return archive_report_line(s.ws, s.ctx, line);
}

// One symbol: added behind the data, or, with overwrite 3, replacing the
// stored variable of its name.
int save_one(Save& s, const char* name, const ValueDescriptor* x) {
    ArchiveFile& a = s.a;
    const int64_t k = archive_find(a, name);
    if (k >= 0 && s.overwrite == 3) {
        archiveVarEntry& e = a.dir[size_t(k)];
        const archiveVarEntry saved = e;
        e.intWidth = 8;
        if (archive_is_empty(x)) {
            set_empty(x, &e);
        } else {
            const int64_t needed = archive_value_bytes(s.ws, x);
            const bool last = e.dataOffset + e.dataBytes == a.record.dataSize;
            if (int64_t(e.dataBytes) < needed && !last) e.dataOffset = a.record.dataSize;
            int st = archive_seek(a.fd, a.data_at(e)) ? 0 : ARCHIVE_SHORT_WRITE;
            if (st == 0) st = archive_write_value(s.ws, a, &e, x);
            if (st) {
                e = saved;
                return st;
            }
            a.record.dataSize = std::max(a.record.dataSize, e.dataOffset + e.dataBytes);
        }
        return s.report >= 2 ? report_line(s, "Updating %s\n", e.varName) : 0;
    }
    std::string stored = name;
    if (k >= 0) {
        stored = free_name(a, name);
        if (s.report != 0)
            if (int st = report_line(s, "Renaming %s to %s\n", name, stored.c_str())) return st;
    }
    archiveVarEntry e{};
    e.intWidth = 8;
    e.varIndex = a.dir.size() + 1;
    e.dataOffset = a.record.dataSize;
    strcpy(e.varName, stored.c_str());
    if (archive_is_empty(x)) {
        set_empty(x, &e);
    } else {
        if (!archive_seek(a.fd, a.data_at(e))) return ARCHIVE_SHORT_WRITE;
        if (int st = archive_write_value(s.ws, a, &e, x)) return st;
    }
    a.dir.push_back(e);
    a.record.varCount = int64_t(a.dir.size());
    a.record.dataSize += e.dataBytes;
    return s.report >= 2 ? report_line(s, "Writing %s\n", e.varName) : 0;
}

// Directory, record and, for a new archive, the header.
int finish(Save& s) {
    ArchiveFile& a = s.a;
    if (int st = archive_write_directory_at(a, a.dir, a.dir_offset())) return st;
    if (int st = archive_write_record(a, a.record)) return st;
    if (!s.fresh) return 0;
    binaryFileHeader h;
    binary_header_init(&h, MAGIC_DATA_ARCHIVE, ARCHIVE_VERSION);
    if (!archive_seek(a.fd, 0) || !archive_write_exact(a.fd, &h, ARCHIVE_RECORD_OFFSET))
        return ARCHIVE_SHORT_WRITE;
    return 0;
}

int save(Save& s, const ValueDescriptor* file, const std::vector<std::string>& patterns,
         int exclude) {
    ArchiveFile& a = s.a;
    char path[FILE_PATH_SIZE];
    if (int st = archive_path(file, path)) return st;
    const bool exists = access(path, F_OK) == 0;
    if (exists && s.overwrite == 0) return ARCHIVE_EXISTS;
    const bool adding = exists && s.overwrite >= 2;
    if (adding) {
        if (int st = archive_open(a, file, true)) return st == ARCHIVE_CANNOT_OPEN ? 7 : st;
        if (a.record.varCount > 0)
            if (int st = archive_read_directory(a)) return st;
    }
    // A new archive is written beside the file it replaces and renamed over
    // it at the end (see below), so that a failed write leaves the old one.
    char temp[FILE_PATH_SIZE + 48];
    if (!adding) {
        a.fd = replacement_open(path, 0644, temp, sizeof temp);
        if (a.fd < 0) return ARCHIVE_CANNOT_CREATE;
        if (fd_lock(a.fd) != 0) {
            replacement_finish(a.fd, temp, path, false);
            a.fd = -1;
            return ARCHIVE_CANNOT_CREATE;
        }
        archive_thread_lock(a);
        a.writer = true;
        a.record = archiveRecord{};
        a.record.reserved0 = 1;
        a.record.dataBase = ARCHIVE_DATA_BASE;
        s.fresh = true;
    }
    GlobalSymbolTable* t = s.ws->globals;
    int st = 0;
    for (uint32_t i = 1; t && i < t->count && st == 0; ++i) {
        char name[GLOBAL_NAME_LENGTH + 1] = {};
        memcpy(name, t->names[i].name, GLOBAL_NAME_LENGTH);
        GlobalSymbolRecord* r = global_symbol_record(s.ws, int64_t(t->names[i].record_offset));
        if (!r || type_code(&r->value) == 0 || !savable(r->kind)) continue;
        if (!archive_name_selected(name, patterns, exclude)) continue;
        st = save_one(s, name, &r->value);
    }
    const int end = finish(s);
    if (!adding) {
        // A finished archive holds the variables written so far even when
        // the loop ended early; it replaces an older file only when every
        // variable is in it.
        const bool whole = end == 0 && (st == 0 || !exists);
        const int fd = a.fd;
        a.fd = -1;
        if (replacement_finish(fd, temp, path, whole) != 0 && st == 0 && end == 0)
            return ARCHIVE_SHORT_WRITE;
    }
    return st ? st : end;
}

} // namespace

ORVIK_ARCHIVE_HANDLER(intrinsic_odasave) {
    if (int err = archive_check_operands(ctx, stack, top, 5, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 4];
    const uint32_t names = type_code(&args[1]);
    bool ok[3];
    const double exclude = archive_number(&args[2], &ok[0]);
    const double overwrite = archive_number(&args[3], &ok[1]);
    const double report = archive_number(&args[4], &ok[2]);
    if (type_code(&args[0]) != STRING || (names != STRING && names != STRARRAY) || !ok[0] ||
        !ok[1] || !ok[2])
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    std::vector<std::string> patterns;
    ArchiveFile a;
    int st;
    try {
        if (names == STRING) {
            patterns.push_back(archive_text(&args[1]));
        } else {
            for (int64_t i = 0; i < args[1].rows * args[1].cols; ++i)
                patterns.push_back(value_string_ptr_at(&args[1], i));
        }
        int mode = truncate_to_int32(overwrite);
        if (mode < 0) mode = 1;
        if (mode > 3) mode = 2;
        int lines = truncate_to_int32(report);
        if (lines < 0) lines = 1;
        Save s{ws, ctx, a, mode, lines, false};
        st = save(s, &args[0], patterns, truncate_to_int32(exclude));
    } catch (const std::bad_alloc&) {
        st = -ERR_NO_MEMORY;
    }
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 5);
    archive_set_status(&args[0], st);
    return top - 4;
}
