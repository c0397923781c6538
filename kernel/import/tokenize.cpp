// tokenizeinstruction: the scanner's tokens of a source text, as their texts
// and a table of kind, columns, lines and error code per token.
#include <cstdlib>
#include <cstring>

#include "dynarray.h"
#include "error_numbers.h"
#include "errors.h"
#include "import/import_handlers.h"
#include "scan.h"

namespace {

// Both results of a text without tokens: missing values.
int no_tokens(WorkspaceInfo* ws, ValueDescriptor* stack, int top) {
    value_release_typed(ws, &stack[top]);
    value_set_missing(&stack[top]);
    value_set_missing(&stack[top + 1]);
    return top + 1;
}

} // namespace

int intrinsic_tokenizeinstruction(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                  tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (ws->local_slot_limit <= top + 1)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    int err = 0;
    const char* text = value_text_first_checked(ws, &stack[top], &err);
    if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    if (!text || !*text) return no_tokens(ws, stack, top);
    ScanResult* scan = scan_and_parse(nullptr, ws, "<buffer>", text, int64_t(strlen(text)));
    if (!scan) return raise_error(ws, stack, hash, top, ERR_INVALID_ARGUMENT);
    const int64_t n = scan->token_count > 0 ? scan->token_count : 0;
    // A text of blanks and line ends holds no token, like the empty text
    // (a string array of no rows does not exist).
    if (n == 0) {
        free_parse_result(scan);
        return no_tokens(ws, stack, top);
    }
    auto* table = static_cast<double*>(std::malloc(size_t(n) * 6 * sizeof(double)));
    if (!table) {
        free_parse_result(scan);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    DynamicStringArray texts{};
    int rc = dynamic_sa_init_n(&texts, uint64_t(n));
    for (int64_t i = 0; i < n && !rc; ++i) {
        const TokenEntry& t = scan->tokens[i];
        rc = dynamic_sa_add(&texts, t.text ? t.text : "");
        double* row = table + i * 6;
        row[0] = double(t.kind);
        row[1] = double(t.start_column);
        row[2] = double(t.end_column);
        row[3] = double(t.start_line);
        row[4] = double(t.end_line);
        row[5] = double(t.error);
    }
    ValueDescriptor words{};
    if (!rc) rc = dynamic_sa_squeeze(&texts, &words);
    free_parse_result(scan);
    if (rc) {
        dynamic_sa_free(&texts);
        std::free(table);
        return raise_error(ws, stack, hash, top, rc);
    }
    value_release_typed(ws, &stack[top]);
    stack[top] = words;
    value_set_matrix(&stack[top + 1], table, n, 6);
    return top + 1;
}
