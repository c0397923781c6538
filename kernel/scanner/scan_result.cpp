// Creation and release of scan results.
#include <cstdlib>
#include <cstring>

#include "scanner/scan_env.h"
#include "scanner/scan_internal.h"
#include "error_numbers.h"

namespace {

// Zeroed memory matters here: counts start at 0 and pointers at null, which lets free_parse_result
// take a half-built result. A request for 0 elements still asks for one, so null always means
// exhausted memory.
template <typename T> T* zalloc(size_t n) {
    return static_cast<T*>(calloc(n ? n : 1, sizeof(T)));
}

void free_records(ScanNameRecord** list, int32_t count) {
    if (!list) return;
    for (int32_t i = 0; i < count; i++) free(list[i]);
    free(list);
}

} // namespace

// Returns a complete result or null, never a partial one. The caller owns it and releases it with
// free_parse_result.
ScanResult* scan_result_create(const char* file_name, int64_t length, int64_t line_feeds) {
    ScanResult* r = zalloc<ScanResult>(1);
    if (!r) return nullptr;
    r->token_capacity = 1000;
    r->tokens = zalloc<TokenEntry>(r->token_capacity);
    // Every input byte yields at most four pool bytes (":" inside brackets
    // brings two empty separators; "?" at a statement start brings a blank),
    // so the pool is sized for that and never overflows.
    int64_t size = length > 0 ? 5 * length + 16 + 4 * (line_feeds + 1) : 20;
    // For 100 bytes with 2 line feeds the size is 500 + 16 + 12 = 528. A size beyond 32 bits would
    // be cut by this cast, but then the next line leaves the pool null and the creation fails
    // below.
    r->text_pool_size = static_cast<uint32_t>(size);
    r->text_pool = size <= UINT32_MAX ? zalloc<char>(static_cast<size_t>(size)) : nullptr;
    r->text_cursor = r->text_pool;
    r->defined_name_capacity = 1000;
    r->defined_names = zalloc<ScanNameRecord*>(1000);
    r->threadfor_var_capacity = 100;
    r->threadfor_vars = zalloc<ScanNameRecord*>(100);
    r->all_local_capacity = 1000;
    r->all_locals = zalloc<ScanNameRecord*>(1000);
    r->visible_local_capacity = 100;
    r->visible_locals = zalloc<ScanNameRecord*>(100);
    r->source_names = zalloc<ScanSourceName>(3);
    // One check serves all the allocations, since freeing copes with those that came out null.
    if (!r->tokens || !r->text_pool || !r->defined_names || !r->threadfor_vars || !r->all_locals ||
        !r->visible_locals || !r->source_names) {
        free_parse_result(r);
        return nullptr;
    }
    // Sources are numbered from 1: three entries are allocated, the count is 2 and entry 0 stays
    // zeroed.
    r->source_name_count = 2;
    r->source_names[1].kind = 1;
    r->source_names[1].name = strdup("SYMBOL_TABLE");
    r->source_names[2].kind = 2;
    r->source_names[2].name = strdup(file_name ? file_name : "");
    if (!r->source_names[1].name || !r->source_names[2].name) {
        free_parse_result(r);
        return nullptr;
    }
    return r;
}

// Copies the text but takes over the descriptor, and only on success. After an error the caller
// still owns libraries and must free it, as the driver does.
int scan_result_add_library_line(ScanResult* r, const char* text, pLibd* libraries,
                                 uint64_t start_line, uint64_t start_column, uint64_t end_line,
                                 uint64_t end_column) {
    char* copy = strdup(text);
    if (!copy) return ERR_NO_MEMORY;
    // The result goes to a separate pointer because a failed realloc leaves the old array valid
    // and still owned by r.
    auto* grown = static_cast<ScanLibraryLine*>(
        realloc(r->library_lines, sizeof(ScanLibraryLine) * (r->library_line_count + 1)));
    if (!grown) {
        free(copy);
        return ERR_NO_MEMORY;
    }
    r->library_lines = grown;
    ScanLibraryLine& line = grown[r->library_line_count++];
    line.text = copy;
    line.libraries = libraries;
    line.start_line = start_line;
    line.start_column = start_column;
    line.end_line = end_line;
    line.end_column = end_column;
    return 0;
}

// The copy is made before the old message is freed, so message may point into the token's own
// text. A null message clears it and returns 0; a failed copy also leaves the token without one.
int set_token_message(TokenEntry* token, const char* message) {
    char* copy = message ? strdup(message) : nullptr;
    free(token->message);
    token->message = copy;
    return message && !copy ? 30 : 0;
}

int free_parse_result(ScanResult* r) {
    if (!r) return 0;
    if (r->tokens) {
        for (int32_t i = 0; i < r->token_count; i++) free(r->tokens[i].message);
        free(r->tokens);
    }
    free(r->macro_tokens);
    free(r->text_pool);
    free_records(r->defined_names, r->defined_name_count);
    free_records(r->threadfor_vars, r->threadfor_var_count);
    free_records(r->all_locals, r->all_local_count);
    // Only the array is freed, not the records it points to, unlike the three lists above.
    free(r->visible_locals);
    if (r->source_names) {
        free(r->source_names[1].name);
        free(r->source_names[2].name);
        free(r->source_names);
    }
    // With no library lines the count is 0, so the null array is not touched.
    for (int32_t i = 0; i < r->library_line_count; i++) {
        free(r->library_lines[i].text);
        scan_library_descriptor_free(r->library_lines[i].libraries);
    }
    free(r->library_lines);
    free(r);
    return 0;
}
