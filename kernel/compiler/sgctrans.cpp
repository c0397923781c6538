// The statement dispatcher: classifies each statement by its first characters
// and first name and hands it to its statement compiler; compiles
// assignments, expression statements, emit-only commands, push, system and
// expr itself.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiled_file.h"
#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans.h"
#include "compiler/sgctrans_clear.h"
#include "compiler/sgctrans_const.h"
#include "compiler/sgctrans_declare.h"
#include "compiler/sgctrans_external.h"
#include "compiler/sgctrans_files.h"
#include "compiler/sgctrans_print.h"
#include "compiler/sgctrans_screen.h"
#include "compiler/sgctrans_thread.h"
#include "errors.h"
#include "globals.h"
#include "library.h"
#include "compiler/saveload.h"
#include "console.h"
#include "values/delete_command.h"
#include "flow.h"
#include "foreign/foreign.h"
#include "name_tables.h"
#include "scan.h"
#include "strucsup.h"

namespace {

// A keyword without a statement compiler: error 20 with the rest of the
// statement. The keyword is named before the rest, so that the message says
// which statement has no compiler; the words that never compile on their own
// (until, while, edit and the mpi statements) keep the rest alone.
int not_implemented(cpd* cp, int code, const char* rest, uint32_t file_id, uint32_t line) {
    // When a keyword name is found, it is joined directly to the rest of the statement, so the
    // message shows the statement much as it was written. The never-compiling codes skip the name
    // lookup, and a null or empty name also falls back to the rest alone. The numeric code is
    // printed as a separate message either way.
    const bool never_compiles = code == UNTIL || code == WHILE || code == EDIT ||
                                (code >= MPIBROADCASTSYM && code <= MPISPMDEND);
    const char* keyword = never_compiles ? nullptr : intrinsic_name_by_code(code);
    std::string named;
    if (keyword && *keyword) named = std::string(keyword) + (rest ? rest : "");
    compiler_post_error(cp, ERR_NOT_IMPLEMENTED, keyword && *keyword ? named.c_str() : rest,
                        file_id, line);
    char text[32];
    std::snprintf(text, sizeof(text), "Code=%d\n", code);
    print_message(text);
    return 0;
}

// The kind of value each load statement reads.
uint32_t load_kind(int code) {
    // LOAD and LOADM have no case of their own: both take the default and read a matrix. A new
    // load statement added to the dispatcher without a case here would be compiled as a matrix
    // load too.
    switch (code) {
    case LOADS:
        return STRING;
    case LOADF:
        return FUN;
    case LOADP:
        return PROC;
    case LOADK:
        return KEYWORD;
    case LOADARRAY:
        return ARRAY;
    default:
        return MAT;
    }
}

// Appends a private copy of one statement to the body being collected, so the caller's statement
// buffer may be reused or changed afterwards. The copies belong to the body and are released by
// free_threadfor_body or by compile_threadendfor.
void append_threadfor_statement(cpd* cp, const char* text, uint32_t file_id, uint32_t line) {
    // The array grows while one entry is still spare, by 10 plus a fifth of the old capacity. From
    // empty it becomes 10; with 9 statements held, 10 <= 9 + 1 is true and it becomes 10 + 10 + 2
    // = 22.
    if (cp->threadfor_capacity <= cp->threadfor_count + 1) {
        int32_t cap = cp->threadfor_capacity + 10 + cp->threadfor_capacity / 5;
        auto* n = static_cast<ThreadForStatement*>(
            std::realloc(cp->threadfor_body, size_t(cap) * sizeof(ThreadForStatement)));
        if (!n) return;
        cp->threadfor_body = n;
        cp->threadfor_capacity = cap;
    }
    char* copy = strdup(text);
    if (!copy) return;
    // The count is raised before it is copied to xref_counter, so ordinals start at 1: the
    // threadfor statement itself is 1 and the first statement of its body is 2.
    cp->threadfor_body[cp->threadfor_count++] = {copy, file_id, line};
    // The references of this statement carry its ordinal.
    cp->xref_counter = uint32_t(cp->threadfor_count);
}

// Gives an assignment target the structure type the expression compiler
// reported; returns a restorer of the previous type.
struct Retype {
    // At most one of rec and local is set, and that decides which saved fields are meaningful.
    // With both null, as for a symbol that could not be found or a slot never filled, restore()
    // does nothing.
    GlobalSymbolRecord* rec = nullptr;
    ProcTableEntry* local = nullptr;
    uint16_t kind = 0;
    uint32_t type = 0;
    ValueInline inl{};
    uint32_t local_kind = 0;
    int32_t local_def = 0;
    void restore() {
        if (rec) {
            rec->kind = kind;
            rec->value.type = type;
            rec->value.inl = inl;
        }
        if (local) {
            local->kind = local_kind;
            local->struct_def = local_def;
        }
    }
};

// Scope 0 means a global, with symbol as the offset of its record; any other scope means a local,
// with symbol counted from 1, so symbol 3 is locals[2]. The old kind, type and definition are
// saved before they are overwritten, and the caller must call restore() if the compilation that
// relied on the new type fails.
Retype retype_target(cpd* cp, int32_t scope, int64_t symbol, int32_t definition) {
    Retype r;
    if (scope == 0) {
        r.rec = global_symbol_record(cp->ws, symbol);
        if (!r.rec) return r;
        r.kind = r.rec->kind;
        r.type = r.rec->value.type;
        r.inl = r.rec->value.inl;
        r.rec->kind = GSTRUCT;
        // Only the bits under TYPE_MASK are replaced; the other flag bits in the type word stay as
        // they were. The kind is stored in the record as well as in the value, and both must
        // agree.
        r.rec->value.type = (r.rec->value.type & ~tw::TYPE_MASK) | GSTRUCT;
        r.rec->value.inl.st.def_id = uint32_t(definition);
    } else if (cp->locals && symbol > 0) {
        r.local = &cp->locals[symbol - 1];
        r.local_kind = r.local->kind;
        r.local_def = r.local->struct_def;
        r.local->kind = GSTRUCT;
        r.local->struct_def = definition;
    }
    return r;
}

// Compiles `target = expression` in one pass, or in two when the first pass finds that the value
// is a structure whose type the target does not yet carry. The expression compiler reports this
// through the struct_target fields, which is why they are reset before the call. On success the
// target keeps its new type, so later statements see a structure.
int compile_assignment(cpd* cp, char* text, char** pos, uint32_t file_id, uint32_t line) {
    char* cur = text;
    char* start = *pos;
    // The code buffer can move while the expression is compiled, so both the write position and
    // the base are remembered. For the second pass the position is rebased: if start was 40 bytes
    // past the old base, it becomes 40 bytes past the new one. Reusing start unchanged would write
    // into the old buffer.
    char* base = cp->base;
    cp->assignment_mode = 1;
    cp->assign_state = 1;
    cp->struct_target_scope = -1;
    cp->struct_target_flag = 0;
    cp->target_kind = -1;
    cp->multi_target_count = 0;
    const int32_t references = cp->xref_count;
    int r = compile_expression(cp, &cur, pos, EXPR_TARGET, cp->proc_open, file_id, line);
    if (r != 1) return r;
    if (cp->struct_target_flag && cp->struct_target_scope >= 0) {
        // The value is a structure: compile the statement again with the
        // target typed as that structure. The code of the first pass is
        // written over, and so are the variable references it recorded.
        Retype previous = retype_target(cp, cp->struct_target_scope, cp->struct_target_symbol,
                                        cp->struct_target_definition);
        *pos = start + (cp->base - base);
        // The second pass records the same references again. Without this reset each variable of
        // the statement would appear twice in the cross-reference list.
        cp->xref_count = references;
        cur = text;
        cp->assign_state = 1;
        cp->struct_target_flag = 0;
        // The expression compiler starts the second pass with the same empty operator stack,
        // bracket depth and nesting that compile_statement set up for the first. Anything left
        // over from the first pass would be taken as part of the new expression.
        cp->opstack_depth = cp->bracket_depth = cp->expr_nesting = 0;
        r = compile_expression(cp, &cur, pos, EXPR_TARGET, cp->proc_open, file_id, line);
        // The retyping was made on the assumption that the assignment compiles. When the second
        // pass fails, the target goes back to its earlier type, so that statements after it are
        // not compiled against a structure that was never assigned.
        if (r != 1) {
            previous.restore();
            return r;
        }
    }
    // The expression must use up the whole statement. Text left after it, other than blanks, is
    // reported as a syntax error starting at the first unread character.
    cur = skip_blanks(cur);
    if (*cur) return compiler_post_error(cp, ERR_SYNTAX, cur, file_id, line);
    return r;
}

// The counterpart of compile_assignment for `{ a, b } = expression`: several targets may need a
// structure type, and all of them are retyped before a single second pass. That pass covers the
// full statement, since the targets share one value expression.
int compile_multiple_assignment(cpd* cp, char* text, char** pos, uint32_t file_id, uint32_t line) {
    char* cur = text;
    cp->assignment_mode = 1;
    cp->assign_state = 1;
    cp->multi_target_flag = 0;
    cp->multi_target_count = 0;
    char* start = *pos;
    char* base = cp->base;
    const int32_t references = cp->xref_count;
    int r = compile_expression(cp, &cur, pos, EXPR_MULTI_TARGET, cp->proc_open, file_id, line);
    if (r != 1) return r;
    if (cp->multi_target_flag) {
        Retype previous[16];
        // The count is kept in a local because cp->multi_target_count is cleared before the second
        // pass, which fills it again. The restore loop has to run over the targets of the first
        // pass.
        uint32_t n = cp->multi_target_count;
        for (uint32_t i = 0; i < n; ++i) {
            // Targets that are not structures are reported with a negative scope or definition and
            // are left alone. Their entry in previous stays empty, so the restore loop can run
            // over every index without testing which ones were changed.
            const MultiTargetReport& t = cp->multi_targets[i];
            if (t.scope >= 0 && t.definition >= 0)
                previous[i] = retype_target(cp, t.scope, t.symbol, t.definition);
        }
        *pos = start + (cp->base - base);
        // As in the single assignment, the references of the first pass are dropped, because the
        // second pass records them anew.
        cp->xref_count = references;
        cur = text;
        cp->assign_state = 1;
        cp->multi_target_flag = 0;
        cp->multi_target_count = 0;
        cp->opstack_depth = cp->bracket_depth = cp->expr_nesting = 0;
        r = compile_expression(cp, &cur, pos, EXPR_MULTI_TARGET, cp->proc_open, file_id, line);
        if (r != 1) {
            for (uint32_t i = 0; i < n; ++i) previous[i].restore();
            return r;
        }
    }
    cur = skip_blanks(cur);
    if (*cur) return compiler_post_error(cp, ERR_SYNTAX, cur, file_id, line);
    return r;
}

// Emit-only commands: the code word, the rest of the statement ignored.
bool is_emit_only(int code) {
    switch (code) {
    case CLS:
    case ENDIT:
    case MASKON:
    case MASKOFF:
    case NDPCLEX:
    case CHKINTR:
        return true;
    default:
        return false;
    }
}

// Commands whose rest is an expression followed by the code word.
bool is_expression_command(int code) {
    switch (code) {
    case RESEED:
    case VPLOT:
    case CALL:
    case LOCATE:
    case LPWIDTH:
    case VPSYM:
    case PRECSET:
    case USERERR:
    case LINEQQ:
    case REMOD:
    case REMULT:
    case RECON:
    case OTWIDTH:
    case GRAPH:
    case GSCROLL:
    case PRINTDOS:
    case TRAP:
    case GTRACE:
    case USERERRAT:
    case WARNINGLOG:
    case WARNINGLOGAT:
        return true;
    default:
        return false;
    }
}

// Also ends collecting, so compile_statement stops appending. It can be called when nothing was
// collected: the count is then zero and free accepts a null array. compile_threadfor relies on
// this to begin from an empty state.
void free_threadfor_body(cpd* cp) {
    for (int32_t i = 0; i < cp->threadfor_count; ++i) std::free(cp->threadfor_body[i].text);
    std::free(cp->threadfor_body);
    cp->threadfor_body = nullptr;
    cp->threadfor_count = cp->threadfor_capacity = 0;
    cp->threadfor_collecting = 0;
}

// The collected statements as one text, each with its ";", separated as they
// stood in the source: a blank on the same line, else one newline per line.
std::string join_threadfor_body(const cpd* cp) {
    std::string text;
    for (int32_t i = 0; i < cp->threadfor_count; ++i) {
        const ThreadForStatement& st = cp->threadfor_body[i];
        if (i > 0) {
            const uint32_t previous = cp->threadfor_body[i - 1].line;
            if (st.line > previous)
                text.append(st.line - previous, '\n');
            else
                text += ' ';
        }
        text += st.text;
        text += ';';
    }
    return text;
}

// Prints the parser's threadfor findings; true when there was any.
bool report_threadfor_conflicts(const ScanResult* result) {
    // Neighbouring tokens marked with a slice error are gathered into one message, so a faulty
    // index expression is printed as a whole and not token by token. Broadcast errors are printed
    // one message per token.
    bool any = false;
    std::string slice;
    const TokenEntry* previous = nullptr;
    // Ends the current run, if there is one, and records that something was found. It is called at
    // each token without a slice error and once after the loop, because a run may reach the last
    // token.
    auto flush_slice = [&]() {
        if (slice.empty()) return;
        slice += '\n';
        print_message(slice.c_str());
        slice.clear();
        any = true;
    };
    for (int32_t i = 0; i < result->token_count; ++i) {
        const TokenEntry& t = result->tokens[i];
        const char* text = t.text ? t.text : "";
        if (t.error == ERR_THREADFOR_SLICE) {
            // Layout tokens and the parser's inserted empty tokens add no
            // text and do not break a run.
            if (t.kind == 25 || t.kind == 28 || !*text) continue;
            if (slice.empty()) {
                slice = std::string("THREADFOR: Slice indexing error: ") + text;
            } else {
                // Tokens that touched in the source are joined without a blank and others with
                // one: when the earlier token ends at column 7 and the next starts at column 7 of
                // the same line, nothing is put between them. Skipped tokens do not become
                // previous, so the distance is measured from the last token that gave text.
                if (!previous || previous->end_line != t.start_line ||
                    previous->end_column != t.start_column)
                    slice += ' ';
                slice += text;
            }
            previous = &t;
            continue;
        }
        flush_slice();
        previous = nullptr;
        if (t.error == ERR_THREADFOR_BROADCAST) {
            print_message((std::string("THREADFOR: Broadcast LHS error: ") + text + "\n").c_str());
            any = true;
        }
    }
    flush_slice();
    return any;
}

// Starts collecting the loop's statements as text while they are also compiled in the usual way.
// The text is needed at threadendfor, where the whole loop is parsed once more to check for
// conflicts between its iterations.
int compile_threadfor(cpd* cp, char* rest, char** pos, const char* statement, uint32_t file_id,
                      uint32_t line) {
    // Loops of this kind do not nest. Meeting a second one drops the body of the outer loop and
    // ends its collecting, so the matching threadendfor then takes the plain path without the
    // checks.
    if (cp->threadfor_collecting) {
        free_threadfor_body(cp);
        return compiler_post_error(cp, ERR_NESTED_THREADFOR, nullptr, file_id, line);
    }
    free_threadfor_body(cp);
    cp->threadfor_collecting = 1;
    threadfor_recording_start(cp);
    // compile_statement appends a statement before dispatching it, and at that moment collecting
    // was still off. The opening statement is therefore added here, otherwise the joined text
    // would be a loop without its head.
    append_threadfor_statement(cp, statement, file_id, line);
    const int depth = cp->mstp;
    const int r = compile_for_statement(cp, &rest, pos, THREADFOR, file_id, line);
    // A loop that opened its block (also after an earlier failed statement)
    // goes on collecting its body up to threadendfor.
    if (r != 1 && cp->mstp == depth) {
        free_threadfor_body(cp);
        threadfor_state_clear(cp);
    }
    return r;
}

int compile_threadendfor(cpd* cp, char* rest, char** pos, uint32_t file_id, uint32_t line) {
    // No body was collected, for instance after a nested threadfor ended collecting, so the
    // statement only closes its loop, without conflict checks or the extra closing step.
    if (!cp->threadfor_collecting)
        return compile_endfor_statement(cp, &rest, pos, THREADENDFOR, file_id, line);
    // The threadendfor statement is already in the list, since compile_statement appended it
    // before coming here. The joined text is thus a complete loop that can be parsed on its own.
    std::string body = join_threadfor_body(cp);
    // The texts now live in body. Setting the count to zero along with freeing them keeps the
    // later free_threadfor_body from freeing the same strings twice; the array itself is left for
    // that call.
    for (int32_t i = 0; i < cp->threadfor_count; ++i) std::free(cp->threadfor_body[i].text);
    cp->threadfor_count = 0;
    // Loop counters inside the body read "vfor($k)"; the parser's checks
    // need their names back.
    show_loop_counter_names(cp, &body);
    // A null result means there is nothing to examine, and the loop is then closed as if no
    // conflict had been found.
    if (ScanResult* result =
            scan_and_parse(cp, cp->ws, "<code>", body.c_str(), int64_t(body.size()))) {
        const bool conflicts = report_threadfor_conflicts(result);
        free_parse_result(result);
        if (conflicts) {
            free_threadfor_body(cp);
            threadfor_state_clear(cp);
            // The findings were printed directly and not posted through compiler_post_error, so
            // the failure is entered by hand: the status becomes 2 unless an earlier one is set,
            // and the error count goes up by one.
            if (!cp->status) cp->status = 2;
            ++cp->errors;
            return 0;
        }
    }
    // The block is closed: nothing more is collected.
    free_threadfor_body(cp);
    // The loop is closed in two steps: first the ordinary end of a for loop, then the part
    // particular to threads. The second step runs only when the first returned 1.
    const int r = compile_endfor_statement(cp, &rest, pos, THREADENDFOR, file_id, line);
    if (r != 1) {
        threadfor_state_clear(cp);
        return r;
    }
    return compile_threadendfor_close(cp, &rest, pos, file_id, line);
}

int compile_new(cpd* cp, char* rest, char** pos, uint32_t file_id, uint32_t line);

// Hands the statement to the compiler for its code. A case that leaves the switch with break, such
// as a code that the default does not recognise, ends in not_implemented. The result is 1 for a
// compiled statement; the branches that emit a code word themselves give -1 when that fails.
int dispatch_keyword(void* context, cpd* cp, int code, char* statement, char* rest, char** pos,
                     uint32_t file_id, uint32_t line, int origin) {
    switch (code) {
    case LET:
    case MATRIXLET:
    case STRINGLET:
    case SPARSEMATLET: {
        char* cur = rest;
        return compile_declaration(cp, &cur, pos, code, file_id, line);
    }
    case EXPR:
        // Code 0 stands for an expression without a code word: it falls into the default branch,
        // passes the same checks as the expression commands, and compile_command then emits
        // nothing after the expression.
        code = 0;
        [[fallthrough]];
    default:
        if (is_emit_only(code)) return emit_code_word(cp, pos, uint32_t(code)) ? -1 : 1;
        if (code == 0 || is_expression_command(code)) {
            // An expression command takes values and cannot assign. The check comes before
            // compile_command, so no code is emitted for a rest that contains an assignment
            // operator.
            if (find_assignment_operator(rest))
                return compiler_post_error(cp, ERR_TOO_MANY_ARGS, rest, file_id, line);
            char* cur = rest;
            return compile_command(cp, &cur, pos, code, file_id, line);
        }
        break;
    case SYSTEM: {
        char* cur = skip_blanks(rest);
        if (!*cur) {
            // The rest is empty; the statement buffer has room for the "0".
            std::strcpy(cur, "0");
        }
        // The code has a fixed order: the CALL word, the code of the expression, then the SYSTEM
        // word added by compile_command. With an empty rest the expression is the 0 filled in
        // above, so compile_command does not report a missing argument.
        if (emit_code_word(cp, pos, CALL)) return -1;
        return compile_command(cp, &cur, pos, SYSTEM, file_id, line);
    }
    case PUSH: {
        char* cur = rest;
        // Only the code of the expression is emitted; no code word of push follows it.
        cp->assign_state = 2;
        int r = compile_expression(cp, &cur, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
        return r == -1 ? -1 : 1;
    }
    case PRINT:
    case LPRINT:
    case WINPRINT: {
        char* cur = rest;
        return compile_print_statement(cp, &cur, pos, code, file_id, line);
    }
    case FORMAT: {
        char* cur = rest;
        return compile_format_statement(cp, &cur, pos, file_id, line);
    }
    case LOCAL:
        if (!cp->proc_open) {
            compiler_post_error(cp, ERR_LOCAL_OUTSIDE_PROC, statement, file_id, line, false);
            return 1;
        }
        // With a procedure open but no table of locals, the statement has nowhere to declare its
        // names and ends in not_implemented.
        if (cp->locals) {
            char* cur = rest;
            return compile_local_statement(cp, &cur, file_id, line);
        }
        break;
    case LOAD:
    case LOADM:
    case LOADS:
    case LOADF:
    case LOADP:
    case LOADK:
    case LOADARRAY: {
        char* cur = rest;
        return compile_load_statement(cp, &cur, pos, uint32_t(code), load_kind(code),
                                      cp->proc_open != 0, file_id, line);
    }
    case OUTPUT:
    case COMLOG: {
        char* cur = rest;
        return compile_output_statement(cp, &cur, pos, code, file_id, line);
    }
    case SAVE: {
        char* cur = rest;
        return compile_save_statement(cp, &cur, pos, cp->proc_open != 0, file_id, line);
    }
    case CALLEXE:
        return compiler_post_error(cp, ERR_CALLEXE_UNSUPPORTED, nullptr, file_id, line);
    case LOADEXE:
        return compiler_post_error(cp, ERR_LOADEXE_UNSUPPORTED, nullptr, file_id, line);
    case GDELETE: {
        // A typed or given command runs the deletion while it compiles and
        // leaves no code. In a program file it does nothing: its symbols may
        // be named by statements compiled before it, whose code would then
        // point at records that are gone.
        if (origin == 1) {
            char* cur = rest;
            delete_command(cp, &cur);
        }
        return 1;
    }
    case NEW:
        return compile_new(cp, rest, pos, file_id, line);
    case IF:
        return compile_if_statement(cp, &rest, pos, file_id, line);
    case ELSEIF:
        return compile_elseif_statement(cp, &rest, pos, file_id, line);
    case ELSE:
        return compile_else_statement(cp, &rest, pos, file_id, line);
    case ENDIF:
        return compile_endif_statement(cp, &rest, pos, file_id, line);
    case DO:
        return compile_do_statement(cp, &rest, pos, file_id, line);
    case ENDO:
        return compile_endo_statement(cp, &rest, pos, file_id, line);
    case ITERINIT:
        return compile_for_statement(cp, &rest, pos, code, file_id, line);
    case ITERATE:
        return compile_endfor_statement(cp, &rest, pos, code, file_id, line);
    case THREADFOR:
        return compile_threadfor(cp, rest, pos, statement, file_id, line);
    case THREADENDFOR:
        return compile_threadendfor(cp, rest, pos, file_id, line);
    case THREADBEGIN:
        return compile_threadbegin_statement(cp, &rest, pos, file_id, line);
    case THREADEND:
        return compile_threadend_statement(cp, &rest, pos, file_id, line);
    case THREADSTAT:
        return compile_threadstat_statement(context, cp, &rest, pos, file_id, line, origin);
    case THREADJOIN:
        // The open thread blocks are joined here.
        cp->thread_block_open = 0;
        return emit_code_word(cp, pos, THREADJOIN) ? -1 : 1;
    case BREAK:
        return compile_break_statement(cp, &rest, pos, file_id, line);
    case CONTINUE:
        return compile_continue_statement(cp, &rest, pos, file_id, line);
    case RET:
    case PROCRET:
        return compile_return_statement(cp, &rest, pos, code, file_id, line);
    case POP:
        return compile_pop_statement(cp, &rest, pos, file_id, line);
    case STOP:
        return compile_stop_statement(cp, &rest, pos, file_id, line);
    case CALLPROC:
    case CALLKEY:
        return compile_proc_header(cp, &rest, pos, code, file_id, line);
    case ENDPROC:
        return compile_endp(cp, pos, file_id, line);
    case CALLUDF:
        return compile_fn_statement(cp, &rest, file_id, line);
    case GOTO:
    case GOSUB:
        return compile_goto_ref(cp, &rest, pos, code, 1, file_id, line);
    case LOOPNEXTINDEX:
        return compile_loopnextindex(cp, &rest, pos, code, 1, file_id, line);
    case SCREEN:
        return compile_screen_statement(cp, &rest, pos, file_id, line);
    case MISSTRNG:
        return compile_msym_statement(cp, &rest, pos, file_id, line);
    case EDEX:
    case DOS:
        return compile_ed_dos_statement(cp, &rest, pos, code, file_id, line);
    case CLOSEA:
        return compile_closeall_statement(cp, &rest, pos, file_id, line);
    case DECLARE:
        return compile_declare(cp, &rest, pos, file_id, line);
    case EXTERNAL:
        return compile_external_statement(cp, &rest, pos, file_id, line);
    case CLEAR:
    case CLEARG:
        return compile_clear_statement(cp, &rest, pos, code == CLEARG, file_id, line);
    case CREATF:
        return compile_create_statement(cp, &rest, pos, file_id, line);
    case OPENF:
        return compile_open_statement(cp, &rest, pos, file_id, line);
    case STRUCT: {
        char* cur = rest;
        return compile_struct_statement(cp, &cur, line, file_id);
    }
    case SHOW:
    case LSHOW:
        return compile_show(cp, &rest, pos, code, file_id, line);
    case SETARRAY: {
        char* cur = skip_blanks(rest);
        return compile_setarray(cp, &cur, pos, file_id, line);
    }
    case LIBRARY:
        return compile_library_statement(context, cp, cp->ws, &rest, pos, 1, file_id, line);
    case USE:
        return compile_use_statement(cp, &rest, pos, file_id, line);
    case LIB:
        return compile_lib(cp, &rest, pos, file_id, line);
    case RUN:
    case COMPILE:
    case DEBUGKW:
        return compile_run_statement(cp, &rest, pos, code, file_id, line);
    case SAVEALL:
        return compile_saveall_statement(cp, &rest, pos, file_id, line);
    case DLIBRARY:
        return compile_dlibrary(cp, &rest, pos, file_id, line);
    case DLLCALL:
        return compile_dllcall(cp, &rest, pos, cp->proc_open, file_id, line);
    }
    return not_implemented(cp, code, rest, file_id, line);
}

// `new` as the first statement clears the workspace while compiling;
// anywhere else it compiles into the NEW code word.
int compile_new(cpd* cp, char* rest, char** pos, uint32_t file_id, uint32_t line) {
    // The workspace may be cleared now only while nothing but source markers has been compiled.
    // Code emitted earlier could refer to symbols that clearing would remove, so in that case the
    // clearing is left to run time.
    if (!only_source_markers(cp, *pos)) return emit_code_word(cp, pos, NEW) ? 0 : 1;
    WorkspaceInfo* ws = cp->ws;
    char* p = skip_blanks(rest);
    // -1 means that no size was given, and the table of globals keeps its present size. Accepted
    // sizes run from 0 to 1000000.
    long long n = -1;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        char* end;
        n = std::strtoll(p, &end, 10);
        if (n + 1 > 1000001 || n < 0)
            return compiler_post_error(cp, ERR_TOO_MANY_SYMBOLS, p, file_id, line);
    }
    workspace_new_keep_files(ws);
    // One more entry than asked for is reserved: `new 500` sets the maximum to 501. If the table
    // already has that size it is not rebuilt.
    if (n >= 0 && ws->globals && int32_t(n + 1) != ws->globals->maximum) {
        int32_t old = ws->globals->maximum;
        global_symbol_table_free(ws);
        ws->maxglobals = int32_t(n + 1);
        if (global_symbol_table_init(ws) != 0) {
            // The old table is already freed when the new one fails, so a table of the former size
            // is set up again before the error is posted; the workspace would otherwise be left
            // without one.
            ws->maxglobals = old;
            global_symbol_table_init(ws);
            return compiler_post_error(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        }
    }
    return 1;
}

int print_whole(cpd* cp, char* text, char** pos, uint32_t file_id, uint32_t line) {
    char* cur = text;
    return compile_print_statement(cp, &cur, pos, PRINT, file_id, line);
}

} // namespace

// Compiles `setarray name, arguments`. The variable goes out first as an operand, then
// compile_command adds the remaining arguments and the SETARRAY word. The variable must exist
// already, since the statement changes it in place. Locals are searched first and hide a global of
// the same name.
int compile_setarray(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char name[33];
    char* p = *cursor;
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (name_error_posted(cp)) return 0;
        return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    uint64_t reference;
    uint32_t operand;
    uint32_t kind = 0;
    uint64_t slot = cp->proc_open && cp->locals ? local_symbol_lookup(cp, cp->locals, name, 0,
                                                                      &kind, nullptr, file_id, line)
                                                : LOCAL_NOT_FOUND;
    if (slot != LOCAL_NOT_FOUND) {
        // A local may also have kind 0, which the check for a global below does not accept. The
        // two branches use different operand codes as well: LARRAY with a local slot, ARRAY with a
        // global offset.
        if (kind != 0 && kind != SCALAR && kind != ARRAY && kind != MAT)
            return compiler_post_error(cp, ERR_TYPE_MISMATCH, name, file_id, line);
        reference = slot;
        operand = LARRAY;
    } else {
        GlobalCompileState gs = compile_global_state(cp);
        int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
        GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
        if (!rec) return compiler_post_error(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
        if (rec->kind != SCALAR && rec->kind != ARRAY && rec->kind != MAT)
            return compiler_post_error(cp, ERR_TYPE_MISMATCH, name, file_id, line);
        reference = uint64_t(off);
        operand = ARRAY;
    }
    const int32_t references = cp->xref_count;
    if (emit_operand(cp, pos, p, name, 1, reference, operand, file_id, line)) return 0;
    // The statement changes part of the variable: a threadfor body must not
    // turn it into an empty temporary of the loop.
    if (cp->xref_count == references + 1) cp->xrefs[references].extra = XREF_PARTIAL_TARGET;
    p = skip_blanks_and_commas(p);
    *cursor = p;
    return compile_command(cp, cursor, pos, SETARRAY, file_id, line);
}

// Compiles one expression and then the code word that uses it, in that order, so the operands come
// before their command in the code. The cursor is left where the expression ended. An empty rest
// is an error here, so a command for which it is allowed must supply a default first, as system
// does.
int compile_command(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                    uint32_t line) {
    *cursor = skip_blanks(*cursor);
    if (!**cursor) return compiler_post_error(cp, ERR_MISSING_ARGUMENT, nullptr, file_id, line);
    cp->assign_state = 2;
    int r = compile_expression(cp, cursor, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
    if (r != 1) return r;
    if (opcode != 0 && emit_code_word(cp, pos, uint32_t(opcode))) return -1;
    return 1;
}

// Entry point for one statement. The tests run from the most specific to the most general: leading
// characters, labels, statement keywords, intrinsics, user keywords, assignments, and at last an
// expression to print. Moving a test changes the meaning of statements that also fit a later one.
int compile_statement(void* context, cpd* cp, char* statement, uint32_t file_id, uint32_t line,
                      char** pos, int origin) {
    if (cp->threadfor_collecting) append_threadfor_statement(cp, statement, file_id, line);
    // These fields describe a single statement. They are cleared even for an empty one, and again
    // for the text after a label, so that a statement that failed halfway leaves nothing behind
    // for the next.
    cp->stmt_errors = 0;
    cp->opstack_depth = 0;
    cp->chain_level = 0;
    cp->bracket_depth = 0;
    cp->expr_nesting = 0;
    cp->assign_state = 0;
    cp->assignment_mode = 0;
    cp->fail_mark = 0;
    cp->label_seen = 0;
    cp->stmt_start = statement;
    if (cp->ws && cp->ws->compiler_trace == 2) {
        compile_errorf(cp->ws->error_log_path, 3, "%d.  %.220s;\n", int(line), statement);
    }
    if (cp->nesting_errors > 1) return -1;
    char* s = skip_blanks(statement);
    if (!*s) return 1;
    // The flag is lowered before the test, so a missing thread statement is reported once and not
    // for each statement that follows. Empty statements return earlier and leave it raised. The
    // blank in "threadstat " requires a separate word, while threadbegin and threadjoin must be
    // the whole statement.
    if (cp->expect_thread_statement) {
        cp->expect_thread_statement = 0;
        if (!(strncasecmp(s, "threadstat ", 11) == 0 || strcasecmp(s, "threadbegin") == 0 ||
              strcasecmp(s, "threadjoin") == 0))
            return compiler_post_error(cp, ERR_THREAD_STATEMENT_EXPECTED, nullptr, file_id, line);
    }
    char c = s[0];
    if (c == '?' && s[1] == '?') {
        char* cur = s + 2;
        return compile_print_statement(cp, &cur, pos, LPRINT, file_id, line);
    }
    if (c == '?') {
        char* cur = s + 1;
        return compile_print_statement(cp, &cur, pos, PRINT, file_id, line);
    }
    if ((c == 'L' || c == 'l') && s[1] == '?') {
        char* cur = s + 2;
        return compile_print_statement(cp, &cur, pos, LPRINT, file_id, line);
    }
    // Only the L is skipped here, because the `$` belongs to the text to be printed. In `L?` both
    // characters are the command and both are skipped.
    if ((c == 'L' || c == 'l') && s[1] == '$') {
        char* cur = s + 1;
        return compile_print_statement(cp, &cur, pos, LPRINT, file_id, line);
    }
    if (c && std::strchr("\"$(-./", c)) return print_whole(cp, s, pos, file_id, line);
    if (std::isdigit(static_cast<unsigned char>(c))) return print_whole(cp, s, pos, file_id, line);
    if (c == '>') {
        char* cur = s + 1;
        return compile_ed_dos_statement(cp, &cur, pos, DOS, file_id, line);
    }
    // A statement that opens with `*` is accepted only as an assignment; without an assignment
    // operator it is not printed like other expressions.
    if (c == '*') {
        if (find_assignment_operator(s)) return compile_assignment(cp, s, pos, file_id, line);
        return compiler_post_error(cp, ERR_SYNTAX, s, file_id, line);
    }
    if (c == '{') return compile_multiple_assignment(cp, s, pos, file_id, line);

    char name[33];
    char* cur = s;
    // When reading the name has already posted an error, the statement ends quietly, so that one
    // bad name does not give two messages.
    if (!compiler_read_name(cp, &cur, name, 32, file_id, line)) {
        if (cp->stmt_errors) return 0;
        if (cp->label_seen && !*s) return 0;
        if (static_cast<unsigned char>(c) == 0xFF) return 0;
        return compiler_post_error(cp, ERR_SYNTAX, s, file_id, line);
    }
    // The label is compiled first and the text after it as a statement of its own. For `top: x =
    // 1` the label top is set and ` x = 1` starts again from the beginning, so several labels may
    // stand in a row.
    if (*cur == ':') {
        cp->label_seen = 1;
        char* after = cur + 1;
        if (compile_label(cp, &after, pos, name, 1, file_id, line) != 1) return 0;
        return compile_statement(context, cp, after, file_id, line, pos, origin);
    }
    int code = find_statement_keyword(name);
    if (code >= 0) return dispatch_keyword(context, cp, code, s, cur, pos, file_id, line, origin);
    int intrinsic = find_intrinsic(name);
    if (intrinsic >= 0) {
        if (strcasecmp(name, "vfor") == 0 && std::strchr(cur, '='))
            return compiler_post_error(cp, ERR_FOR_COUNTER_ASSIGNMENT, nullptr, file_id, line);
        char* q = skip_blanks(cur);
        // An intrinsic cannot be an assignment target, but a comparison may start with one. `name
        // = 2` is refused as a reserved word, while `name == 2` passes and its value is printed.
        if (*q == '=' && q[1] != '=')
            return compiler_post_error(cp, ERR_RESERVED_WORD,
                                       loop_counter_shown(cp, name, cur).c_str(), file_id, line);
        return print_whole(cp, s, pos, file_id, line);
    }
    bool is_local = false;
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        // A local hides a global of the same name. For a local the global lookup is skipped and
        // off stays -1, so the name is not taken for a user keyword, neither from the table nor
        // from a library.
        is_local = local_symbol_lookup(cp, cp->locals, name, LOCAL_NO_COUNT, &kind, nullptr,
                                       file_id, line) != LOCAL_NOT_FOUND;
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off =
        is_local ? -1 : compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
    if (off >= 0) {
        GlobalSymbolRecord* rec = global_symbol_record(cp->ws, off);
        if (rec && rec->kind == KEYWORD) {
            return compile_keyword_call(cp, &cur, pos, off, file_id, line);
        }
    } else if (!is_local && cp->ws && cp->ws->autoload && *skip_blanks(cur) != '=' &&
               library_symbol_file(cp, name, nullptr, nullptr) == KEYWORD) {
        // A keyword that an active library lists: the call is compiled now
        // and the library file that defines it later.
        off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
        GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
        if (!rec) return 0;
        if (library_fallback_symbol(cp, rec, name, file_id, line) <= 0) return 0;
        return compile_keyword_call(cp, &cur, pos, off, file_id, line);
    }
    char* eq = find_assignment_operator(s);
    if (!eq) return print_whole(cp, s, pos, file_id, line);
    // `x = { 1 2 3 }` is a list of constants and is compiled like a let statement, from the start
    // of the statement so that the declaration reads the target name itself. Other values go
    // through compile_assignment.
    if (*skip_blanks(eq + 1) == '{') {
        char* dcur = s;
        return compile_declaration(cp, &dcur, pos, LET, file_id, line);
    }
    return compile_assignment(cp, s, pos, file_id, line);
}
