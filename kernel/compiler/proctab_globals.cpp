// The compiler's lookup of global symbols and the cross-reference file that
// the symbol trace (`compiler_trace` = symbol) writes.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "errors.h"
#include "globals.h"
#include "paths.h"
#include "reset_services.h"

namespace {

// The counter is optional: a caller that passes none still gets the -1 result.
void count_error(GlobalCompileState* cs) {
    if (cs->error_count) ++*cs->error_count;
}

void post_error(GlobalCompileState* cs, int number, const char* name, uint32_t file_id,
                uint32_t line) {
    post_compile_error(cs->ws ? cs->ws->source_files : nullptr, cs->log_path, number, name, file_id,
                       line, cs->src_file, cs->src_line, cs->statement_errors,
                       static_cast<int>(cs->use_src));
}

bool symbol_trace_on(const GlobalCompileState* cs) {
    return cs->ws && cs->ws->compiler_trace == 3 && cs->xref_path && cs->xref_path[0];
}

// The directory part of a path, with its slash; "./" for a bare name.
void directory_of(const char* path, char* out, size_t size) {
    const char* slash = strrchr(path, '/');
    if (!slash) {
        snprintf(out, size, "./");
        return;
    }
    // The precision includes the slash itself: for "/a/b" the last slash is at index 2, so three
    // characters, "/a/", are copied.
    snprintf(out, size, "%.*s", static_cast<int>(slash - path + 1), path);
}

} // namespace

// Returns the byte offset of the symbol's record, or -1. A name that is found and one that is
// missing take separate paths, and `mode` decides which of the two is acceptable.
int64_t compile_global_symbol(GlobalCompileState* cs, const char* name, int mode, int xref,
                              uint32_t file_id, uint32_t line) {
    WorkspaceInfo* ws = cs->ws;
    GlobalSymbolTable* t = ws ? ws->globals : nullptr;
    if (!t || !name || !name[0]) {
        count_error(cs);
        return -1;
    }
    // The key is a zero-filled field of fixed length, so a short name is padded and a longer one
    // is cut at that length before the search.
    char key[GLOBAL_NAME_LENGTH] = {};
    memcpy(key, name, strnlen(name, GLOBAL_NAME_LENGTH));
    uint32_t position;
    if (!global_symbol_search(t, key, &position)) {
        if (cs->no_new_globals) {
            post_error(cs, ERR_GLOBAL_CREATION, name, file_id, line);
            count_error(cs);
            return -1;
        }
        // A plain miss is not counted as an error, so the caller can go on to ask a library for
        // the name.
        if (mode == GLOBAL_FIND_ONLY) return -1;
        if (mode == GLOBAL_INDEX_VARIABLE &&
            !(cs->index_variables && toupper(static_cast<unsigned char>(key[0])) == 'I')) {
            count_error(cs);
            return -1;
        }
        int64_t offset = global_symbol_lookup(ws, key, 1);
        // Failing to add the record is more serious than a bad name: the status and stop flag are
        // set as well, where the caller supplied them.
        if (offset < 0) {
            if (cs->status) *cs->status = 2;
            if (cs->stop_flag) *cs->stop_flag = 1;
            post_error(cs, ERR_TOO_MANY_SYMBOLS, name, file_id, line);
            count_error(cs);
            return -1;
        }
        if (xref && symbol_trace_on(cs)) xref_add(cs, name, file_id, line, cs->temp_dir);
        return offset;
    }
    if (mode == GLOBAL_CREATE_ONLY) {
        count_error(cs);
        return -1;
    }
    // The result is ignored on purpose of the lookup: a trace file that cannot be written is
    // reported by `xref_add` but does not make the symbol unresolved.
    if (xref && symbol_trace_on(cs)) xref_add(cs, name, file_id, line, cs->temp_dir);
    const uint64_t offset = t->names[position].record_offset;
    // `record_offset` counts bytes while `records` is indexed by element, hence the division; an
    // offset of three record sizes selects element 3.
    GlobalSymbolRecord* rec = &t->records[offset / sizeof(GlobalSymbolRecord)];
    if (ws->autoload && cs->collects_references) {
        // Only symbols that existed before this call get here, since a new one has already
        // returned. Procedures, functions and keywords carry a different mark from data, so the
        // two can be told apart later.
        const bool code = rec->kind == PROC || rec->kind == FUN || rec->kind == KEYWORD;
        rec->value.type |= code ? tw::KEEP_BIT7 : tw::REFERENCED;
    }
    return static_cast<int64_t>(offset);
}

// Returns 0 when the entry was merged or no cross-reference file is in use, and otherwise the
// error number it has just posted.
int xref_add(GlobalCompileState* cs, const char* name, uint32_t file_id, uint32_t line,
             const char* temp_dir) {
    if (!cs->xref_path || !cs->xref_path[0]) return 0;
    char entry[GLOBAL_NAME_LENGTH + 16];
    snprintf(entry, sizeof entry, "%-*.*s %5d\n", GLOBAL_NAME_LENGTH, GLOBAL_NAME_LENGTH,
             name ? name : "", static_cast<int>(line));

    // Without a given directory the temporary file is put beside the cross-reference file, which
    // keeps the final rename within one directory.
    char dir[1024];
    if (temp_dir && temp_dir[0])
        snprintf(dir, sizeof dir, "%s", temp_dir);
    else
        directory_of(cs->xref_path, dir, sizeof dir);
    char temp[1024];
    FILE* out = nullptr;
    if (make_temp_file_name(temp, dir, "glob2_") == 0) out = fopen(temp, "w");
    if (!out) {
        post_error(cs, ERR_TEMP_FILE_WRITE, name, file_id, line);
        return ERR_TEMP_FILE_WRITE;
    }

    bool failed = false;
    auto put = [&](const char* text) {
        if (fputs(text, out) < 0) failed = true;
    };
    bool written = false;
    if (FILE* old = fopen(cs->xref_path, "r")) {
        char buffer[80];
        while (fgets(buffer, sizeof buffer, old)) {
            if (!written) {
                // The old file is sorted, so the first line not below the new entry marks its
                // place. An equal line is replaced by the entry, which keeps the list free of
                // repeats.
                const int c = strcasecmp(buffer, entry);
                if (c >= 0) {
                    put(entry);
                    written = true;
                    if (c == 0) continue;
                }
            }
            put(buffer);
        }
        fclose(old);
    }
    if (!written) put(entry);
    if (fclose(out) != 0) failed = true;
    if (rename(temp, cs->xref_path) != 0) {
        remove(temp);
        failed = true;
    }
    if (failed) {
        post_error(cs, ERR_TEMP_FILE_WRITE, name, file_id, line);
        return ERR_TEMP_FILE_WRITE;
    }
    return 0;
}
