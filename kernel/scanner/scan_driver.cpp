// The scan-and-parse driver: one entry through which every consumer of the
// token and syntax analysis scans a whole text and, when the scan found no
// error, checks it against the statement grammar.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine_global.h"
#include "hooks.h"
#include "scanner/scan_env.h"
#include "scanner/scan_internal.h"

// The generated scanner's instance interface.
typedef void* yyscan_t;
int orvik_yylex_init_extra(ScanContext* extra, yyscan_t* scanner);
int orvik_yylex_destroy(yyscan_t scanner);
struct yy_buffer_state;
yy_buffer_state* orvik_yy_scan_bytes(const char* bytes, int length, yyscan_t scanner);
void orvik_yy_delete_buffer(yy_buffer_state* buffer, yyscan_t scanner);

namespace {

ScanResult* scan_text_unchecked(WorkspaceInfo* ws, const char* file_name, const char* text,
                                int64_t length) {
    if (length < 0 || !text) length = 0;
    // The generated scanner counts in int; longer texts are refused.
    if (length > INT32_MAX - 2) return nullptr;
    int64_t line_feeds = 0;
    for (int64_t i = 0; i < length; i++)
        if (text[i] == '\n') line_feeds++;
    ScanResult* r = scan_result_create(file_name, length, line_feeds);
    if (!r) return nullptr;

    pLibd* libraries = scan_library_snapshot(ws);
    char* line = scan_library_line_text(libraries);
    if (!line || scan_result_add_library_line(r, line, libraries, 0, 0, 0, 0)) {
        free(line);
        scan_library_descriptor_free(libraries);
        free_parse_result(r);
        return nullptr;
    }
    free(line);

    if (scan_state_reset()) {
        free_parse_result(r);
        return nullptr;
    }
    ScanContext ctx{ws, r, length};
    yyscan_t scanner = nullptr;
    if (orvik_yylex_init_extra(&ctx, &scanner)) {
        scan_state_release();
        free_parse_result(r);
        return nullptr;
    }
    if (scan_reserve_states(scanner, length)) {
        orvik_yylex_destroy(scanner);
        scan_state_release();
        free_parse_result(r);
        return nullptr;
    }
    yy_buffer_state* buffer = orvik_yy_scan_bytes(text, static_cast<int>(length), scanner);
    scan_tokens(ws, r, scanner);
    orvik_yy_delete_buffer(buffer, scanner);
    orvik_yylex_destroy(scanner);
    bool out_of_memory = scan_state.out_of_memory;
    scan_state_release();
    if (out_of_memory) {
        free_parse_result(r);
        return nullptr;
    }
    return r;
}

} // namespace

ScanResult* scan_text(WorkspaceInfo* ws, const char* file_name, const char* text, int64_t length) {
    try {
        return scan_text_unchecked(ws, file_name, text, length);
    } catch (const std::bad_alloc&) {
        scan_state_release();
        return nullptr;
    }
}

namespace {

// The scan and parse proper; the caller holds the parser mutex.
ScanResult* scan_and_parse_locked(void* compile_state, WorkspaceInfo* ws, const char* file_name,
                                  const char* text, int64_t length) {
    ScanResult* r = scan_text(ws, file_name, text, length);
    // The notes go to the program's standard output through the thread's
    // output hook, as all program output does: a host without a console
    // (the IDE) shows them in order with the rest.
    if (!r) {
        call_output_hook("\nOut Of Memory during SCAN\n");
        return nullptr;
    }
    if (r->error_count != 0) {
        call_output_hook("\nErrors during SCAN; skipping PARSE\n");
        return r;
    }
    if (parse_tokens(r, compile_state) == 2) call_output_hook("\nOut Of Memory during PARSE\n");
    return r;
}

} // namespace

ScanResult* scan_and_parse(void* compile_state, WorkspaceInfo* ws, const char* file_name,
                           const char* text, int64_t length) {
    EngineLock lock(parser_mutex());
    return scan_and_parse_locked(compile_state, ws, file_name, text, length);
}

ScanResult* scan_and_parse_nowait(void* compile_state, WorkspaceInfo* ws, const char* file_name,
                                  const char* text, int64_t length, int* busy) {
    if (pthread_mutex_trylock(parser_mutex()) != 0) {
        if (busy) *busy = 1;
        return nullptr;
    }
    if (busy) *busy = 0;
    ScanResult* r = scan_and_parse_locked(compile_state, ws, file_name, text, length);
    pthread_mutex_unlock(parser_mutex());
    return r;
}
