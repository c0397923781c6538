// Scanner support: whether an operand is expected after the last token, and
// the reset and release of the scanner's state around one scan.
#include <cstdlib>
#include <cstring>

#include "scanner/scan_env.h"
#include "scanner/scan_internal.h"

namespace {

// 1 when an operator with this text still needs its right operand.
int operator_expects(const char* text, bool& is_fact) {
    is_fact = false;
    int opcode = scan_operator_opcode(text);
    if (opcode < 0) return 1;
    switch (scan_operator_class(opcode)) {
    case SCAN_OP_TRANSPOSE:
        return 0;
    case SCAN_OP_ARGLESS:
        return 0;
    case SCAN_OP_FACT:
        is_fact = true;
        return 0;
    default:
        return 1;
    }
}

} // namespace

int last_token_expects_operand(const ScanResult* r) {
    if (!r || r->token_count == 0) return 0;
    const TokenEntry& last = r->tokens[r->token_count - 1];
    if (last.kind != TK_OPERATOR) return 0;
    bool fact = false;
    int e = operator_expects(last.text, fact);
    if (!fact) return e;
    // A "!" after a value is postfix: look at what stands before it.
    for (int32_t i = r->token_count - 2; i >= 0; i--) {
        const TokenEntry& t = r->tokens[i];
        if (t.kind == TK_PUNCT) return strcmp(t.text, ")") && strcmp(t.text, "]") ? 1 : 0;
        if (t.kind == TK_OPERATOR) {
            e = operator_expects(t.text, fact);
            if (fact) continue;
            return e;
        }
        switch (t.kind) {
        case TK_KEYWORD:
        case TK_PREPROC:
        case TK_LABEL:
        case TK_COMMENT:
        case TK_IMPLICIT_PRINT:
        case TK_PRINT_SEPARATOR:
        case TK_CANCELLED:
        case TK_INDEX_SEPARATOR:
            return 1;
        default:
            return 0;
        }
    }
    return 1;
}

int scan_state_reset() {
    ScanState& s = scan_state;
    free(s.brackets);
    s = ScanState{};
    s.line = s.column = 1;
    s.bracket_capacity = 256;
    s.brackets = static_cast<char*>(calloc(s.bracket_capacity, 1));
    s.library_statement_index = -1;
    s.last_match_start = -1;
    s.comment_run_start = -1;
    s.current_context_name = s.outer_context_name = "main";
    return s.brackets ? 0 : 30;
}

void scan_state_release() {
    free(scan_state.brackets);
    scan_state.brackets = nullptr;
    scan_state.bracket_capacity = scan_state.bracket_depth = 0;
}
