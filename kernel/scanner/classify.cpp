// The token classifier: every token the scanner finds is stored here. It
// refines the kind the rule proposed (built-in functions, keywords, macros,
// user keywords, locals, threadfor variables), keeps the definition and local
// lists with the procedure each belongs to, turns expression statements into
// implicit prints and tells the scanner where statements start and end.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scanner/scan_env.h"
#include "scanner/scan_internal.h"
#include "error_numbers.h"

// Turns each token the scanner proposes into a stored TokenEntry. append_token settles the kind
// from built-in names, keywords and earlier macros, closes a procedure, fn statement or threadfor
// loop that the token ends, finds or makes the name record, and then stores the token, with an
// implicit print before it where a statement starts with an expression. Tokens and the records
// made for them point into the result's text pool, which must outlive them. scan_state carries
// context and statement progress between calls, so tokens must arrive in source order and two
// scans must not run at once.
ScanState scan_state;

namespace {

const char* const MAIN_CONTEXT = "main";

bool ends_statement_text(const char* t) {
    return !strcmp(t, ";") || !strcmp(t, ";;") || !strcmp(t, ":") || !strcmp(t, "EOPP");
}

// The last stored token that is neither a comment nor taken back, or null.
// The comments that end the list are passed over at once: every token asks,
// and a long run of comments would otherwise be walked again for each.
const TokenEntry* last_significant(const ScanResult* r) {
    int32_t last = r->token_count - 1;
    const int32_t run = scan_state.comment_run_start;
    // With two tokens and then three comments stored, the run starts at index 2 and last moves
    // from 4 to 1.
    if (run >= 0 && run <= last && r->tokens[last].kind == TK_COMMENT) last = run - 1;
    for (int32_t i = last; i >= 0; i--) {
        const TokenEntry& t = r->tokens[i];
        if (t.kind != TK_COMMENT && t.kind != TK_CANCELLED) return &t;
    }
    return nullptr;
}

// Judges by the tokens stored so far, so it is asked before the new one is added. An empty list
// counts as a start, and the token after threadstat starts a statement of its own.
bool at_statement_start(const ScanResult* r) {
    const TokenEntry* t = last_significant(r);
    if (!t) return true;
    if (t->kind == TK_PUNCT && ends_statement_text(t->text)) return true;
    return t->kind == TK_KEYWORD && !strcasecmp(t->text, "threadstat");
}

// Grows by half, or by 8 where half adds nothing: 10 becomes 15, 0 becomes 8 and 1 becomes 9. On
// failure the old array and capacity stay as they were.
template <typename T> bool grow_half(T*& array, int32_t& capacity) {
    int32_t cap = capacity + capacity / 2;
    if (cap <= capacity) cap = capacity + 8;
    auto* grown = static_cast<T*>(realloc(array, sizeof(T) * cap));
    if (!grown) return false;
    array = grown;
    capacity = cap;
    return true;
}

// The record keeps the name pointer without a copy, so the text must live as long as the record.
// Each record is allocated on its own, so pointers held by tokens stay good when realloc moves the
// list. Null means out of memory, with count unchanged.
ScanNameRecord* push_record(ScanNameRecord**& list, int32_t& count, int32_t& capacity,
                            const char* name, uint32_t kind, uint32_t scope, uint64_t line,
                            uint64_t column) {
    if (count >= capacity && !grow_half(list, capacity)) return nullptr;
    auto* rec = static_cast<ScanNameRecord*>(calloc(1, sizeof(ScanNameRecord)));
    if (!rec) return nullptr;
    rec->name = const_cast<char*>(name);
    rec->kind = kind;
    rec->scope = scope;
    rec->line = static_cast<uint32_t>(line);
    rec->column = static_cast<uint32_t>(column);
    rec->context = scan_state.current_context_name;
    list[count++] = rec;
    return rec;
}

// The visible list borrows records that all_locals also holds, so lowering its count hides names
// without losing their records.
bool push_visible(ScanResult* r, ScanNameRecord* rec) {
    if (r->visible_local_count >= r->visible_local_capacity &&
        !grow_half(r->visible_locals, r->visible_local_capacity))
        return false;
    r->visible_locals[r->visible_local_count++] = rec;
    return true;
}

ScanNameRecord* find_name(ScanNameRecord** list, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; i++)
        if (!strcasecmp(list[i]->name, name)) return list[i];
    return nullptr;
}

// Kind change by the macro names seen so far (the latest matching one counts).
void apply_macros(const ScanResult* r, const char* text, uint64_t& kind, uint64_t& error) {
    // The walk goes backward so that the newest entry decides: after a define and an undef of A,
    // the undef is met first and a plain A keeps its kind.
    for (int32_t i = r->macro_token_count - 1; i >= 0; i--) {
        const TokenEntry& m = r->macro_tokens[i];
        if (m.error) continue;
        bool exact = m.kind == TK_DEFINECS_NAME || m.kind == TK_UNDEFINEDCS;
        if (exact ? strcmp(m.text, text) != 0 : strcasecmp(m.text, text) != 0) continue;
        switch (m.kind) {
        case TK_DEFINECS_NAME:
            // A second define of the same sort passes without error; mixing the case-sensitive and
            // the plain sort is the duplicate.
            if (kind == TK_DEFINE_NAME)
                error = ERR_DUPLICATE_DEFINE;
            else if (kind == TK_UNDEF_NAME)
                kind = TK_UNDEFINEDCS;
            else if (kind != TK_DEFINECS_NAME && kind != TK_INCLUDE_FILE &&
                     kind != TK_KERNEL_VERSION)
                kind = TK_MACROCS_REF;
            return;
        case TK_DEFINE_NAME:
            if (kind == TK_DEFINECS_NAME)
                error = ERR_DUPLICATE_DEFINE;
            else if (kind == TK_UNDEF_NAME)
                kind = TK_UNDEFINED;
            else if (kind != TK_DEFINE_NAME && kind != TK_INCLUDE_FILE && kind != TK_KERNEL_VERSION)
                kind = TK_MACRO_REF;
            return;
        case TK_UNDEFINEDCS:
        case TK_UNDEFINED:
            if (kind == TK_UNDEF_NAME) {
                error = ERR_NOT_DEFINED;
                kind = m.kind;
            } else if (kind == TK_IFDEF_NAME) {
                kind = TK_MACRO_REF;
            }
            return;
        default:
            break;
        }
    }
    if (kind == TK_IFDEF_NAME)
        kind = TK_MACRO_REF;
    else if (kind == TK_UNDEF_NAME) {
        error = ERR_NOT_DEFINED;
        kind = TK_UNDEFINED;
    }
}

int redefinition_error(uint64_t kind) {
    return kind == TK_PROC_NAME ? 156 : kind == TK_FN_NAME ? 115 : 99;
}

// A name used inside a definition that is not one of its locals.
ScanNameRecord* referenced_name(ScanResult* r, const char* name, uint64_t line, uint64_t col,
                                uint64_t& error) {
    // An outside name is entered at its first use and found again afterwards. A later definition
    // changes that same record in append_token, so earlier tokens that point to it see the new
    // kind.
    ScanNameRecord* rec = find_name(r->defined_names, r->defined_name_count, name);
    if (rec) return rec;
    rec = push_record(r->defined_names, r->defined_name_count, r->defined_name_capacity, name,
                      TK_NAME, 1, line, col);
    if (!rec) error = ERR_NO_MEMORY;
    return rec;
}

// A name at a statement start may call a user keyword.
bool keyword_call(WorkspaceInfo* ws, ScanResult* r, const char* name, uint64_t& kind,
                  ScanNameRecord*& record, uint64_t& error) {
    // A name already listed is settled here even if its kind is plain TK_NAME, without asking the
    // global and library lookups.
    if (ScanNameRecord* rec = find_name(r->defined_names, r->defined_name_count, name)) {
        kind = rec->kind;
        record = rec;
        return true;
    }
    bool is_keyword = !scan_state.skip_global_lookup && scan_global_symbol_type(ws, name) == 5;
    if (!is_keyword && r->library_line_count > 0) {
        // The library lookup sees at most 32 characters and only the latest library line; the
        // record made below keeps the full name.
        char cut[33];
        snprintf(cut, sizeof cut, "%s", name);
        is_keyword =
            scan_library_has_keyword(r->library_lines[r->library_line_count - 1].libraries, cut);
    }
    if (!is_keyword) return false;
    int err = 0;
    record = add_defined_name(r, name, TK_USER_KEYWORD, &err);
    if (err) error = err;
    kind = TK_USER_KEYWORD;
    return true;
}

// statement_state is 0 when nothing is pending, 1 after an implicit print that an = may still
// cancel, 2 in a print that stays, and 3 once an = has made the statement an assignment.
void clear_trackers() {
    scan_state.statement_state = 0;
    scan_state.open_parens = scan_state.open_brackets = scan_state.open_braces = 0;
}

bool starts_explicit_statement(uint64_t kind, const char* text) {
    switch (kind) {
    case TK_KEYWORD:
    case TK_PREPROC:
    case TK_BAD:
    case TK_DEFINE_NAME:
    case TK_DEFINECS_NAME:
    case TK_DEFINE_TEXT:
    case TK_STRING_LITERAL:
    case TK_IFDEF_NAME:
    case TK_UNDEF_NAME:
    case TK_UNDEFINED:
    case TK_UNDEFINEDCS:
    case TK_INCLUDE_FILE:
    case TK_KERNEL_VERSION:
    case TK_LABEL:
    case TK_COMMENT:
    case TK_IMPLICIT_PRINT:
    case TK_CANCELLED:
    case TK_USER_KEYWORD:
    case TK_FILE_LITERAL:
        return true;
    case TK_OPERATOR:
        return !strcmp(text, "=");
    case TK_PUNCT:
        return !strcmp(text, "}") || !strcmp(text, "[") || !strcmp(text, "]") ||
               !strcmp(text, ")") || !strcmp(text, ".") || !strcmp(text, ",");
    default:
        return false;
    }
}

// There is no capacity check, as append_token keeps slots free for these tokens. The text is not
// copied, so callers pass string literals. Start and end are the same place, that of the token
// which starts the statement.
void insert_token(ScanResult* r, const char* text, uint64_t kind, uint64_t line, uint64_t col) {
    scan_state.comment_run_start = -1;
    TokenEntry& t = r->tokens[r->token_count++];
    t = TokenEntry{};
    t.text = const_cast<char*>(text);
    t.kind = kind;
    t.name_record = &r->no_name;
    t.start_line = t.end_line = line;
    t.start_column = t.end_column = col;
}

} // namespace

ScanNameRecord* add_defined_name(ScanResult* r, const char* name, uint32_t kind, int* error) {
    ScanNameRecord* rec = push_record(r->defined_names, r->defined_name_count,
                                      r->defined_name_capacity, name, kind, 1, 0, 0);
    if (!rec && error) *error = ERR_NO_MEMORY;
    return rec;
}

// Returns the final kind, or 0 when the token is not stored. *statement_flag becomes 1 for a token
// that ends a statement or starts an explicit one, and stays 0 for a start that gets an implicit
// print. The returns of 0 come before the trackers and name lists change, so a refused token
// leaves them untouched.
uint64_t append_token(WorkspaceInfo* ws, ScanResult* r, const char* text, uint64_t kind,
                      uint64_t error, uint64_t start_line, uint64_t start_column, uint64_t end_line,
                      uint64_t end_column, int* statement_flag, void* scanner) {
    ScanState& s = scan_state;
    if (statement_flag) *statement_flag = 0;
    bool ends = false;
    if (s.preprocessor_only) {
        if (kind != TK_PREPROC && !(kind == TK_PUNCT && !strcmp(text, "EOPP"))) return 0;
        ends = kind == TK_PUNCT;
    } else {
        // "..." declared as a parameter (a procedure taking extra arguments)
        // stays a name, so that the parameter list parses and "..." becomes
        // one of the procedure's locals; elsewhere it is the built-in that
        // passes those arguments on.
        const bool extra_args = s.declaring_names && !strcmp(text, "...");
        if ((kind == TK_NAME || kind == TK_USER_KEYWORD || kind == TK_PROC_NAME ||
             kind == TK_FN_NAME) &&
            !extra_args && scan_is_builtin_function(text))
            kind = TK_FUNCTION;
        else if ((kind == TK_NAME || kind == TK_USER_KEYWORD || kind == TK_PROC_NAME ||
                  kind == TK_FN_NAME) &&
                 scan_is_statement_keyword(text))
            kind = TK_KEYWORD;
        ends = kind == TK_PUNCT && ends_statement_text(text);
    }
    // Must be taken before anything is inserted or stored, since it reads the tail of the token
    // list.
    bool starts = !ends && at_statement_start(r);
    apply_macros(r, text, kind, error);

    // One call can store three tokens, two inserted ones and the token itself, and the margin
    // covers them. With capacity 100, the array grows to 150 once 91 tokens are stored.
    if (r->token_capacity <= r->token_count + 9) {
        int32_t cap = r->token_capacity + r->token_capacity / 2;
        auto* grown = static_cast<TokenEntry*>(realloc(r->tokens, sizeof(TokenEntry) * cap));
        if (!grown) return 0;
        memset(grown + r->token_capacity, 0, sizeof(TokenEntry) * (cap - r->token_capacity));
        r->tokens = grown;
        r->token_capacity = cap;
    }
    size_t len = strlen(text);
    // The pool is not enlarged here: tokens and records point into it, and moving it would leave
    // them dangling.
    if (static_cast<size_t>(r->text_pool + r->text_pool_size - r->text_cursor) < len + 1) return 0;
    char* pooled = r->text_cursor;
    memcpy(pooled, text, len + 1);

    ScanNameRecord* record = nullptr;
    // Definitions are closed before names are looked up, so endp already belongs to the main
    // context. The locals' records stay in all_locals.
    if (kind == TK_KEYWORD && !strcasecmp(text, "endp")) {
        s.in_procedure = s.in_fn_statement = s.declaring_names = 0;
        r->visible_local_count = 0;
        r->fn_param_count = 0;
        s.current_context_name = s.outer_context_name = MAIN_CONTEXT;
        record = &r->no_name;
    } else if (kind == TK_KEYWORD && !strcasecmp(text, "threadendfor") && s.in_threadfor) {
        s.in_threadfor = 0;
        r->current_threadfor_var = nullptr;
        record = &r->no_name;
    } else if (kind == TK_PUNCT && text[0] == ';' && s.in_fn_statement) {
        s.declaring_names = 0;
        // Parameters were added last, so lowering the count removes just them: with 3 procedure
        // locals and 2 parameters it goes from 5 back to 3.
        r->visible_local_count -= r->fn_param_count;
        if (r->visible_local_count < 0) r->visible_local_count = 0;
        s.in_fn_statement = 0;
        r->fn_param_count = 0;
        s.current_context_name = s.outer_context_name;
        record = &r->no_name;
    }

    if (!error) {
        bool in_def = s.in_procedure || s.in_fn_statement;
        if (kind == TK_PROC_NAME || kind == TK_FN_NAME || kind == TK_USER_KEYWORD) {
            ScanNameRecord* rec = find_name(r->defined_names, r->defined_name_count, pooled);
            bool made = false;
            if (rec) {
                if (rec->kind == TK_NAME || rec->kind == TK_USER_KEYWORD ||
                    rec->kind == TK_PROC_NAME || rec->kind == TK_FN_NAME) {
                    rec->kind = static_cast<uint32_t>(kind);
                    rec->scope = 1;
                    rec->line = static_cast<uint32_t>(start_line);
                    rec->column = static_cast<uint32_t>(start_column);
                    rec->context = s.current_context_name;
                    record = rec;
                    made = true;
                } else {
                    error = redefinition_error(kind);
                }
            } else {
                // -1 stands for a skipped lookup and passes the test like 0. Type 5, which
                // keyword_call reads as a keyword, may be defined anew, as may 8 and 9; any other
                // positive type is an error.
                int type = s.skip_global_lookup ? -1 : scan_global_symbol_type(ws, pooled);
                if (type > 0 && type != 5 && type != 8 && type != 9) {
                    error = redefinition_error(kind);
                } else {
                    record = push_record(r->defined_names, r->defined_name_count,
                                         r->defined_name_capacity, pooled,
                                         static_cast<uint32_t>(kind), 1, start_line, start_column);
                    if (record)
                        made = true;
                    else
                        error = ERR_NO_MEMORY;
                }
            }
            if (made) {
                // The switch comes after the record is filled, so the record keeps the enclosing
                // context while parameters and locals get the new one. An fn name leaves the outer
                // context alone, so that its ; can return to it.
                s.current_context_name = pooled;
                if (kind != TK_FN_NAME) s.outer_context_name = pooled;
            }
        } else if (kind == TK_THREADFOR_VAR) {
            record =
                push_record(r->threadfor_vars, r->threadfor_var_count, r->threadfor_var_capacity,
                            pooled, TK_THREADFOR_VAR, in_def ? 2 : 1, start_line, start_column);
            if (record)
                r->current_threadfor_var = record;
            else
                error = ERR_NO_MEMORY;
        } else if (kind == TK_NAME) {
            // The loop variable is tested first, so inside its loop it hides a local of the same
            // name.
            if (s.in_threadfor && r->current_threadfor_var &&
                !strcasecmp(r->current_threadfor_var->name, pooled)) {
                kind = TK_THREADFOR_VAR;
                record = r->current_threadfor_var;
            } else if (in_def && s.declaring_names) {
                record = push_record(r->all_locals, r->all_local_count, r->all_local_capacity,
                                     pooled, TK_NAME, 2, start_line, start_column);
                if (!record || !push_visible(r, record))
                    error = ERR_NO_MEMORY;
                else if (s.in_fn_statement)
                    r->fn_param_count++;
            } else if (in_def) {
                // Locals come before user keywords, so a local at a statement start is not taken
                // for a call. What neither test claims is entered as an outside name.
                if (ScanNameRecord* loc =
                        find_name(r->visible_locals, r->visible_local_count, pooled)) {
                    kind = loc->kind;
                    record = loc;
                } else if (!(starts && keyword_call(ws, r, pooled, kind, record, error))) {
                    record = referenced_name(r, pooled, start_line, start_column, error);
                }
            } else if (starts) {
                keyword_call(ws, r, pooled, kind, record, error);
            }
        }
    }

    int flag = ends;
    if (ends) {
        clear_trackers();
    } else if (starts) {
        clear_trackers();
        if (starts_explicit_statement(kind, pooled)) {
            flag = 1;
            if (kind == TK_KEYWORD)
                s.statement_state = (!strcasecmp(pooled, "print") || !strcmp(pooled, "?")) ? 2 : 0;
        } else {
            // For a statement x; the list becomes P, space, x. A number, string, function or other
            // value sets state 2, so a later = does not cancel the print; other starts set state
            // 1.
            insert_token(r, "P", TK_IMPLICIT_PRINT, start_line, start_column);
            insert_token(r, " ", TK_PRINT_SEPARATOR, start_line, start_column);
            bool print_value = kind == TK_FUNCTION || kind == TK_OPERATOR || kind == TK_NUMBER ||
                               kind == TK_STRING || kind == TK_INTEGER ||
                               kind == TK_STRING_LEADER || kind == TK_THREADFOR_VAR ||
                               (kind == TK_PUNCT && (!strcmp(pooled, "$") || !strcmp(pooled, "(")));
            s.statement_state = print_value ? 2 : 1;
        }
    } else if (s.statement_state == 1 && kind == TK_OPERATOR && !strcmp(pooled, "=") &&
               s.open_parens == 0 && s.open_brackets == 0) {
        // In x = 5 the = finds state 1 outside parentheses and brackets, and the P and space
        // before x become cancelled. They are marked rather than removed, so later tokens keep
        // their index, and last_significant passes over them. The separator is met first; the
        // break at the print keeps earlier statements untouched.
        for (int32_t i = r->token_count - 1; i >= 0; i--) {
            TokenEntry& t = r->tokens[i];
            if (t.kind == TK_PRINT_SEPARATOR) {
                t.kind = TK_CANCELLED;
                t.text = const_cast<char*>("`");
            } else if (t.kind == TK_IMPLICIT_PRINT) {
                t.kind = TK_CANCELLED;
                t.text = const_cast<char*>("N");
                break;
            }
        }
        s.statement_state = 3;
        scanner_return_to_initial(scanner);
    }

    TokenEntry& t = r->tokens[r->token_count];
    t = TokenEntry{};
    t.text = pooled;
    t.kind = kind;
    t.error = error;
    t.name_record = record;
    t.start_line = start_line;
    t.start_column = start_column;
    t.end_line = end_line;
    t.end_column = end_column;
    // Recorded after apply_macros has run, so a definition does not meet its own entry. Names with
    // an error are left out, so a rejected define does not hide the valid one.
    if (!error && (kind == TK_DEFINE_NAME || kind == TK_DEFINECS_NAME || kind == TK_UNDEFINED ||
                   kind == TK_UNDEFINEDCS)) {
        auto* grown = static_cast<TokenEntry*>(
            realloc(r->macro_tokens, sizeof(TokenEntry) * (r->macro_token_count + 1)));
        if (grown) {
            r->macro_tokens = grown;
            grown[r->macro_token_count] = t;
            grown[r->macro_token_count].message = nullptr;
            r->macro_token_count++;
        }
    }
    if (error) r->error_count++;
    r->text_cursor = pooled + len + 1;
    // Holds the index of the first comment in the run that ends the list, and -1 once another kind
    // follows; last_significant relies on this.
    if (kind != TK_COMMENT)
        s.comment_run_start = -1;
    else if (s.comment_run_start < 0)
        s.comment_run_start = r->token_count;
    r->token_count++;
    // A comment leaves the expectations standing, so one may sit between a keyword and the name it
    // announces.
    if (kind != TK_COMMENT)
        s.expect_threadfor_var = s.expect_struct_type = s.expect_struct_member = 0;
    if (statement_flag) *statement_flag = flag;
    return kind;
}
