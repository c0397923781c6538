// The compiler of single-line function expressions. It runs the same
// left-to-right operator-precedence pass as the program's expression
// compiler, with the same operator table, stacks and chains in the record,
// but writes into the function's fixed scratch block, knows the function's
// parameters (and, for a function defined inside a procedure, that
// procedure's locals), and has no assignment targets, named arguments,
// address-of or dereference operators, nor calls through local procedures.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "compiler.h"
#include "compiler/opemit.h"
#include "compiler/proctab.h"
#include "compiler/saveload_numscan.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgcanex_common.h"
#include "compiler/literals.h"
#include "error_numbers.h"
#include "flow.h"
#include "compiler/scanexpr.h"
#include "globals.h"
#include "text_util.h"
#include "name_tables.h"
#include "strucsup.h"

namespace {

using namespace expr_scan;

// The code position stays more than this many bytes short of the end of room.
constexpr int ROOM_SLACK = 16;

// State of one pass over an expression or an argument list, handed to each token function and
// shared step. Their result drives the main loop: GO_ON continues, 2 ends the pass normally, 0
// means an error was posted and -1 that the code did not fit.
struct Fn : ExprScan {
    // The traits of the shared steps (sgcanex_common.h).
    static constexpr int struct_index_mode = FN_EXPR_INDEX;
    static constexpr int arguments_mode = FN_EXPR_ARGUMENTS;
    static constexpr bool refuses_ranges_in_struct_index = false;
    static constexpr bool checks_extra_args = false;
    static constexpr int bracket_reserve = 2;
    static constexpr bool dots_start_operand = false;

    const ProcTableEntry* params;
    // Taken from type_word, and 0 when params is null, so the parameter search then finds nothing.
    uint32_t param_count;
    // May be null; then no outer references are recorded.
    GlobalSymbolRecord* function;
    const char* end;
    // Packed word holding the parameter count; it is passed on unchanged to the nested passes that
    // compile argument lists.
    uint32_t type_word;
};

// Returns 0, the error result, so that callers can post and leave in one statement.
int post(Fn& e, int number, const char* near) {
    compiler_post_error(e.cp, number, near, e.file_id, e.line);
    return 0;
}

// A word that would pass the end of room: the function is too long.
int too_long(Fn& e) {
    post(e, ERR_FUNCTION_TOO_LONG, nullptr);
    e.cp->fail_mark = 1;
    return -1;
}

// In a 256-byte block a 4-byte word is accepted up to offset 236, since 236 + 4 = 240 = 256 - 16.
// With 0 bytes it asks whether the position has already entered the slack.
bool room_for(const Fn& e, int64_t bytes) {
    return e.pos + bytes <= e.end - ROOM_SLACK;
}

// Room is checked before writing, so a failure leaves the block and the position as they were.
int put(Fn& e, uint32_t word) {
    if (!room_for(e, 4)) return too_long(e);
    std::memcpy(e.pos, &word, 4);
    e.pos += 4;
    return GO_ON;
}

// Records on the function that its expression uses something besides its parameters: a local of
// the enclosing procedure or a global name.
void mark_outer_reference(Fn& e) {
    if (e.function) e.function->value.type |= tw::PROC_HAS_GLOBALS;
}

// Some operators carry trailing words: a call is followed by T_FILE, file and line when line
// markers are on and a file is known, and ITERVAL by its extra value. They must come directly
// after the operator word, so popped operators have to go through here.
int pop_emit(Fn& e, const OperatorStackEntry& op) {
    if (emit_operator_bounded(e.cp, &e.pos, op.opcode, op.precedence, e.end - ROOM_SLACK))
        return too_long(e);
    if ((op.opcode == CALLPROC || op.opcode == CALLUDF) && e.cp->line_markers && e.file_id) {
        for (uint32_t w : {uint32_t(T_FILE), e.file_id, e.line})
            if (int r = put(e, w); r != GO_ON) return r;
    }
    if (op.opcode == ITERVAL)
        if (int r = put(e, op.extra); r != GO_ON) return r;
    return GO_ON;
}

// op_base is handed over so that the reduction concerns this pass; an argument list shares the
// stack with the expression around it.
int reduce(Fn& e, int p) {
    if (!reduce_operators_bounded(e.cp, &e.pos, p, e.end - ROOM_SLACK, e.file_id, e.line,
                                  e.op_base))
        return too_long(e);
    return GO_ON;
}

int flush_chains(Fn& e) {
    if (emit_operator_bounded(e.cp, &e.pos, 0, 0, e.end - ROOM_SLACK)) return too_long(e);
    return GO_ON;
}

// A refused push gives 0, not -1: the operator stack failed, not the function's room.
int push(Fn& e, int opcode, int precedence, uint32_t extra = 0) {
    if (operator_stack_push(e.cp, e.cur, opcode, precedence, extra, e.file_id, e.line)) {
        e.cp->fail_mark = 1;
        return 0;
    }
    return GO_ON;
}

// Writes an operator at once, not through the stack.
int emit_now(Fn& e, int opcode, int precedence) {
    if (emit_operator_bounded(e.cp, &e.pos, opcode, precedence, e.end - ROOM_SLACK))
        return too_long(e);
    return GO_ON;
}

// Two operands in a row are an error, except that an operand directly after a transpose is
// multiplied implicitly.
int before_operand(Fn& e, const char* near) {
    if (e.expect != AFTER_OPERAND) return GO_ON;
    if (e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) return implicit_multiply(e);
    return post(e, ERR_OPERATOR_EXPECTED, near);
}

// An operand word with its 64-bit value.
int operand(Fn& e, const char* after, uint32_t type, uint64_t value) {
    // The emitter can post an error and still return 0, so the count is compared with this
    // snapshot. Testing for nonzero would also catch errors posted earlier in the statement.
    const uint32_t errors = e.cp->stmt_errors;
    if (emit_operand_constant(e.cp, &e.pos, after, type, value, e.end, e.file_id, e.line)) return 0;
    if (e.cp->stmt_errors != errors) return 0; // the word did not fit (error 50)
    // The emitter is bounded by e.end and may have written into the slack; this check turns that
    // into the too-long error.
    if (!room_for(e, 0)) return too_long(e);
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

// The argument marker of a call that takes one, within the function's room.
int emit_arg_marker(Fn& e, int opcode) {
    if (int r = put(e, MARKER); r != GO_ON) return r;
    // emit_marker_constant is not told the limit, so its room has to be checked first.
    if (!room_for(e, 16)) {
        post(e, ERR_FN_TOO_LARGE, nullptr);
        return 0;
    }
    e.pos = emit_marker_constant(e.pos, uint32_t(opcode));
    return GO_ON;
}

int general_operator(Fn& e, int opcode, int prec) {
    return general_operator_step(e, opcode, prec);
}

// A function has no targets and its calls take no named arguments.
int assign_operator(Fn& e, int, int, const char* token) {
    return post(e, ERR_TOO_MANY_ARGS, token);
}

// A dereference "*p" is not part of a function's expression.
int dereference(Fn& e, char* star) {
    return post(e, ERR_SYNTAX, star);
}

int operator_token(Fn& e, int opcode, int prec, const char* token) {
    return operator_token_step(e, opcode, prec, token);
}

// Writes the STRCON_ORVIK word, a zero word where alignment needs it, two 64-bit counts, then the
// decoded bytes with a closing zero.
int string_literal(Fn& e) {
    if (int r = before_operand(e, e.cur); r != GO_ON) return r;
    const char* close = e.cur + 1;
    while (*close && *close != '"') close += (*close == '\\' && close[1]) ? 2 : 1;
    if (*close != '"') return post(e, ERR_STRING_NOT_CLOSED, nullptr);
    // The decoded text is never longer than the quoted one.
    const size_t raw = size_t(close - e.cur - 1);
    if (int r = put(e, STRCON_ORVIK); r != GO_ON) return r;
    // The 32 bytes beyond the text cover the alignment word (4), the counts (16), the closing zero
    // (1) and up to 3 bytes of final padding.
    if (!room_for(e, int64_t(raw) + 32)) {
        post(e, ERR_FN_TOO_LARGE, nullptr);
        return 0;
    }
    if (!code_aligned8(e.pos)) {
        std::memset(e.pos, 0, 4);
        e.pos += 4;
    }
    // The counts are filled in last, because escapes make the decoded length known only after the
    // copy.
    char* words = e.pos;
    e.pos += 16;
    char* out = e.pos;
    const char* s = e.cur + 1;
    while (s < close) {
        if (*s == '\\' && s + 1 < close)
            *out++ = char(decode_escape_sequence(&s));
        else
            *out++ = *s++;
    }
    *out++ = 0;
    // The byte count includes the closing zero: "abc" gives 4 bytes and 1 word, eight characters
    // give 9 bytes and 2 words. The code position itself is rounded up only to a multiple of 4.
    const uint64_t bytes = uint64_t(out - e.pos);
    const uint64_t nwords = (bytes + 7) / 8;
    std::memcpy(words, &nwords, 8);
    std::memcpy(words + 8, &bytes, 8);
    e.pos = out;
    while (reinterpret_cast<uintptr_t>(e.pos) & 3) *e.pos++ = 0;
    e.cur = const_cast<char*>(close + 1);
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

int number_literal(Fn& e) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, e.cur); r != GO_ON) return r;
    // The constant with its word and padding takes at most 24 bytes.
    if (!room_for(e, 24)) {
        post(e, ERR_FN_TOO_LARGE, nullptr);
        return 0;
    }
    // This first scan only looks for an imaginary suffix and leaves the cursor alone; a real
    // number is read again from the same place by emit_numeric_constant.
    double v;
    const char* end = scan_number_or_chars(cp->ws, e.cur, &v);
    // Only 0x, 0b and 0v open a radix form; 0i and 0e3i are imaginary literals.
    bool radix = e.cur[0] == '0' && e.cur[1] && std::strchr("xXbBvV", e.cur[1]);
    // "2i" becomes the complex constant 0 + 2i. In "2in" a word character follows the letter, so
    // it is not taken as a suffix.
    if (!radix && end && (*end == 'i' || *end == 'I') && !is_word_char(end[1])) {
        if (!room_for(e, 32)) {
            post(e, ERR_FN_TOO_LARGE, nullptr);
            return 0;
        }
        e.cur = const_cast<char*>(end + 1);
        if (emit_complex_scalar(cp, &e.pos, 0.0, v) < 0) return too_long(e);
        e.expect = AFTER_OPERAND;
        return GO_ON;
    }
    // A negative result means no room and 0 an unreadable number; the two must stay apart, because
    // only the first is reported as too long.
    int r = emit_numeric_constant(cp->ws, cp, &e.cur, &e.pos);
    if (r < 0) return too_long(e);
    if (r == 0) return post(e, ERR_SYNTAX, e.cur);
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

int matrix_literal(Fn& e) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, e.cur); r != GO_ON) return r;
    // Measured first, so that the literal is written only where it fits.
    BraceLiteral lit;
    const char* probe = e.cur;
    const int64_t capacity =
        cp->ws && cp->ws->maxdeclet > 0 ? cp->ws->maxdeclet : DEFAULT_MAXDECLET;
    // When this trial read fails nothing is measured, and compile_brace_literal below deals with
    // the bad literal.
    if (read_brace_literal(&probe, capacity, &lit, false, cp->ws) == 0) {
        // An upper estimate: 64 bytes of overhead and 8 per stored part, so four real values alone
        // reserve 64 + 32 = 96 bytes. compile_brace_literal is not given the limit, which is why
        // the check comes before it.
        int64_t bytes = 64 + int64_t(lit.re.size() + lit.im.size()) * 8;
        for (const std::string& t : lit.texts) bytes += int64_t(t.size()) + 16;
        if (!room_for(e, bytes)) {
            post(e, ERR_FN_TOO_LARGE, nullptr);
            return 0;
        }
    }
    int r = compile_brace_literal(cp, &e.cur, &e.pos, e.file_id, e.line);
    if (r < 0) return too_long(e);
    if (r == 0) return 0;
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

// A call of a procedure or function: the record as an operand, its argument
// list compiled by this compiler, then the call as an operator.
int call(Fn& e, const char* name, int64_t offset, bool function) {
    if (e.expect == AFTER_OPERAND) {
        if (e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) {
            if (int r = implicit_multiply(e); r != GO_ON) return r;
        } else {
            return post(e, ERR_OPERATOR_EXPECTED, name);
        }
    }
    if (int r = operand(e, "", function ? FUN : PROC, uint64_t(offset)); r != GO_ON) return r;
    e.operand_start = true;
    char* q = skip_blanks(e.cur);
    // The parentheses are optional; without them the call is pushed with no argument code.
    if (*q == '(') {
        e.cur = q;
        // The nested pass starts at the "(" and advances this pass's cursor and position directly,
        // so the argument code lands between the record operand and the call operator.
        int r = compile_fn_expression(e.cp, &e.pos, &e.cur, e.params, FN_EXPR_ARGUMENTS, e.function,
                                      e.end, e.type_word, e.in_proc, e.file_id, e.line);
        if (r <= 0) return r;
    }
    std::snprintf(e.last_name, sizeof(e.last_name), "%s", name);
    const int opcode = function ? CALLUDF : CALLPROC;
    if (int r = push(e, opcode, PREC_FUNCTION); r != GO_ON) return r;
    e.last_op = opcode;
    // The state is AFTER_OPERATOR although the call is complete, so last_op must hold the call's
    // opcode: blanks and separator consult it in this state.
    e.expect = AFTER_OPERATOR;
    e.operand_start = false;
    return GO_ON;
}

// A name that nothing defines: by the autoload mode, an error, or a global
// that a library file or a later text is to define. A procedure that the
// file being compiled declares further down is called in every mode.
int undefined_name(Fn& e, const char* name, int64_t* offset) {
    // offset is written only on success. Mode 0 accepts only names declared further down and
    // searches no library, mode 2 needs a library entry or a declaration, and mode 1 takes an
    // unlisted name as a procedure still to be defined.
    cpd* cp = e.cp;
    const int mode = cp->ws ? cp->ws->autoload : 0;
    const ProcDeclaration* declared = find_proc_declaration(cp->proc_declarations, name);
    if (mode == 0 && !declared) return post(e, ERR_UNDEFINED_SYMBOL, name);
    char file[1024] = "";
    char type_name[40] = "";
    const int listed = mode == 0 ? 0 : library_symbol_file(cp, name, file, type_name);
    if (listed == 0 && mode == 2 && !declared) {
        ++cp->unresolved_count;
        return post(e, ERR_UNDEFINED_SYMBOL, name);
    }
    GlobalCompileState gs = compile_global_state(cp);
    const int64_t off =
        compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, e.file_id, e.line);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec) return cp->status ? too_long(e) : post(e, ERR_UNDEFINED_SYMBOL, name);
    // Results 0 and 1 of the library search both stand for a procedure; any other value is itself
    // the symbol kind.
    uint32_t kind = listed == 0 || listed == 1 ? uint32_t(PROC) : uint32_t(listed);
    if (kind == GSTRUCT || kind == PGSTRUCT) {
        // A structure needs its definition already known, because the record stores the
        // definition's index; otherwise the name is an error.
        StructDefList* table = cp->ws ? struct_defs_working(cp->ws) : nullptr;
        const int definition = table ? struct_def_find(table, type_name) : -1;
        if (definition < 0) return post(e, ERR_UNDEFINED_STRUCT, name);
        rec->value.inl.st.def_id = uint32_t(definition);
    }
    rec->kind = SymbolKind(kind);
    rec->value.type = (rec->value.type & tw::KEEP_BIT7) | kind;
    // A listed name is tied to its library file. An unlisted one is registered as an undefined
    // procedure in mode 1, even when it is also declared, and otherwise as a declared one.
    if (listed) {
        if (add_undefined_reference(cp, name, file, e.file_id, e.line)) return too_long(e);
    } else {
        if (declared) {
            if (declared->assignment) rec->value.type |= PROC_KEYWORD_MARK;
            if (declared->returns_struct) rec->value.type |= PROC_TYPED_RETURNS_MARK;
        }
        const int failed = mode == 1 ? register_undefined_procedure(cp, name, e.file_id, e.line)
                                     : register_declared_procedure(cp, name, e.file_id, e.line);
        if (failed) return too_long(e);
    }
    *offset = off;
    return GO_ON;
}

// The order of the lookups decides which meaning wins: intrinsic, statement keyword (refused),
// parameter, local of the enclosing procedure, global. A parameter thus hides a global of the same
// name but not an intrinsic.
int name_token(Fn& e) {
    cpd* cp = e.cp;
    char name[33];
    char* start = e.cur;
    // The buffer holds 32 characters and the closing zero; a result of 2 means that the name is
    // longer.
    const int scanned = scan_identifier(&e.cur, name);
    if (scanned == 2) return post(e, ERR_SYMBOL_TOO_LONG, start);
    const int i = find_intrinsic(name);
    if (i >= 0) {
        const int opcode = intrinsic_opcode(IntrinsicTable[i]);
        const int prec = intrinsic_strength(IntrinsicTable[i]);
        // PI is written at once as a constant operand; the other intrinsics go through the
        // operator stack.
        if (opcode == PI) {
            if (int r = before_operand(e, name); r != GO_ON) return r;
            if (int r = put(e, SCAL); r != GO_ON) return r;
            if (!room_for(e, 16)) {
                post(e, ERR_FN_TOO_LARGE, nullptr);
                return 0;
            }
            e.pos = emit_pi_constant(e.pos);
            e.expect = AFTER_OPERAND;
            return GO_ON;
        }
        // A loop counter (vfor($k) in the body) is named as the user wrote it.
        const std::string shown = loop_counter_shown(cp, name, e.cur);
        // Loop counters are accepted only when bit 0 of the workspace's policy word is set.
        if (opcode == ITERVAL && !(cp->ws && (cp->ws->policy_word & 1u)))
            return post(e, ERR_LOOP_COUNTER_IN_FN, shown.c_str());
        std::snprintf(e.last_name, sizeof(e.last_name), "%s", shown.c_str());
        std::snprintf(e.token_text, sizeof(e.token_text), "%s", name);
        if (prec >= PREC_FUNCTION || opcode == NOT || opcode == DOTNOT) e.operand_start = true;
        return operator_token(e, opcode, prec, start);
    }
    if (find_statement_keyword(name) >= 0) return post(e, ERR_SYNTAX, name);
    char* after = e.cur;
    // A blank between a name and its index is refused: "x [1]" is an error, "x[1]" is not.
    if (*after == ' ' && *skip_blanks(after) == '[') return post(e, ERR_SYNTAX, after);
    // A parameter of the function.
    for (uint32_t k = 0; k < e.param_count; ++k)
        if (strncasecmp(e.params[k].name, name, 32) == 0) {
            // Names match without regard to case, and the slot counts from 1: the second parameter
            // is emitted as LMAT with value 2.
            if (int r = before_operand(e, name); r != GO_ON) return r;
            return operand(e, after, LMAT, k + 1);
        }
    // A local of the procedure the function is defined in.
    if (e.in_proc && cp->locals) {
        // Locals of the enclosing procedure use FARG instead of LMAT, which keeps their slots
        // apart from the function's own parameters.
        uint32_t kind = 0;
        int32_t definition = -1;
        const uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, 0, &kind, &definition, e.file_id, e.line);
        if (slot != LOCAL_NOT_FOUND) {
            if (int r = before_operand(e, name); r != GO_ON) return r;
            mark_outer_reference(e);
            return operand(e, after, FARG, slot);
        }
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, e.file_id, e.line);
    if (off < 0) {
        if (cp->status) return too_long(e);
        if (int r = undefined_name(e, name, &off); r != GO_ON) return r;
    }
    // Fetched only now because undefined_name may just have created the record and set its kind.
    GlobalSymbolRecord* rec = global_symbol_record(cp->ws, off);
    if (!rec) return post(e, ERR_UNDEFINED_SYMBOL, name);
    const uint32_t kind = rec->kind;
    if (kind == KEYWORD) return post(e, ERR_KEYWORD_IN_EXPRESSION, name);
    mark_outer_reference(e);
    // This comes before before_operand because call makes the same check itself.
    if (kind == PROC || kind == FUN) return call(e, name, off, kind == FUN);
    if (int r = before_operand(e, name); r != GO_ON) return r;
    if (kind == GSTRUCT) {
        // Member and element references of structures are compiled by the
        // program's expression compiler only.
        if (*after == '.' || *after == '[') return post(e, ERR_SYNTAX, after);
        // A whole structure takes one additional zero word behind its operand.
        if (int r = operand(e, "", GSTRUCT, uint64_t(off)); r != GO_ON) return r;
        return put(e, 0);
    }
    return operand(e, after, kind, uint64_t(off));
}

// Blanks matter only inside an index, where one between two elements acts as an operator: "x[1 2]"
// gets a SPACE, "x[1, 2]" only the comma.
int blanks(Fn& e) {
    char* first = e.cur;
    char* p = skip_blanks(e.cur);
    e.cur = p;
    if (e.expect == START) return GO_ON;
    // After an operator a blank separates nothing, unless that operator is a function without
    // arguments, which already forms a complete element.
    if (e.expect == AFTER_OPERATOR && !is_argless_function_opcode(e.last_op)) return GO_ON;
    if (truth_valued_word_at(p)) return GO_ON;
    if (in_index(e) && e.square > 0) {
        // The bound keeps the look back from reading before the start of the statement.
        char before = first > e.cp->stmt_start ? first[-1] : 0;
        if (before == ',' || before == '.' || before == '[' || *p == ',' || *p == ']' || !*p)
            return GO_ON;
        return general_operator(e, SPACE, 35);
    }
    return GO_ON;
}

int separator(Fn& e) {
    cpd* cp = e.cp;
    ++innermost(e).commas;
    // In an index the comma is an operator with precedence 30, below the 35 of SPACE, so in "x[1
    // 2,3]" the elements 1 and 2 are joined before the comma applies.
    if (in_index(e) && e.square > 0) {
        e.operand_start = true;
        char* token = e.cur++;
        return operator_token(e, COMMAOP, 30, token);
    }
    // Outside an index a comma ends an argument, so a complete operand must precede it.
    if (e.expect != AFTER_OPERAND && !is_argless_function_opcode(e.last_op)) {
        cp->fail_mark = 2;
        return post(e, ERR_OPERAND_MISSING, nullptr);
    }
    // The finished argument's operators are all written out, but the "(" stays for the closing
    // bracket. The top entry sits at index opstack_depth itself, so it is read before the
    // decrement.
    while (cp->opstack_depth > e.op_base && top(e)->opcode != LPRN) {
        OperatorStackEntry op = cp->opstack[cp->opstack_depth--];
        if (int r = pop_emit(e, op); r != GO_ON) return r;
    }
    if (int r = flush_chains(e); r != GO_ON) return r;
    while (*e.cur == ',' || *e.cur == ' ') ++e.cur;
    // Clearing last_op keeps the previous argument's last operator from influencing the first
    // token of the next one.
    e.last_op = 0;
    e.expect = AFTER_OPERATOR;
    return GO_ON;
}

// Ends a pass; final_reduction is true only at the end of the text of a whole expression. The
// result is 0 if the statement has any error, including one posted before this pass.
int finish(Fn& e, bool final_reduction, char** cursor, char** pos) {
    cpd* cp = e.cp;
    if (final_reduction && operand_missing(e)) {
        cp->fail_mark = 2;
        post(e, ERR_OPERAND_MISSING, nullptr);
    } else if (final_reduction) {
        if (int r = reduce(e, 1); r != GO_ON) {
            // This early return bypasses the decrement below, so the nesting count is taken back
            // here; each exit must lower it exactly once.
            --cp->expr_nesting;
            *pos = e.pos;
            return r;
        }
    }
    // Each bracket left open gets its own error. Stopping at br_base leaves the brackets of an
    // enclosing pass in place.
    while (cp->bracket_depth > e.br_base) {
        char b = cp->brackets[cp->bracket_depth--].bracket;
        post(e, b == '(' ? ERR_UNCLOSED_PAREN : ERR_UNCLOSED_BRACKET, nullptr);
    }
    --cp->expr_nesting;
    *cursor = e.cur;
    *pos = e.pos;
    return cp->stmt_errors == 0 ? 1 : 0;
}

} // namespace

// Compiles one token per turn until the text ends, a step returns 2 or something fails. Returns 1
// on success, 0 after an error and -1 when the code does not fit. It calls itself through call for
// argument lists, sharing the stacks in cp, so each pass must keep to the entries above its own
// bases.
int compile_fn_expression(cpd* cp, char** pos, char** cursor, const ProcTableEntry* params,
                          int mode, GlobalSymbolRecord* function, const char* end_of_room,
                          uint32_t type_word, uint32_t in_proc, uint32_t file_id, uint32_t line) {
    Fn e;
    e.cp = cp;
    e.cur = *cursor;
    e.pos = *pos;
    e.mode = mode;
    e.params = params;
    e.param_count = params ? (type_word >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK : 0;
    e.function = function;
    e.end = end_of_room;
    e.type_word = type_word;
    e.in_proc = in_proc;
    e.file_id = file_id;
    e.line = line;
    begin_pass(e, cursor);
    // The failure exit: the nesting is taken back, and the caller gets the cursor and position
    // where the pass stopped.
    auto stop = [&](int r) {
        --cp->expr_nesting;
        *cursor = e.cur;
        *pos = e.pos;
        return r;
    };
    while (true) {
        // Checked before each token, so a step that ended inside the slack is caught before more
        // code is written.
        if (!room_for(e, 0)) return stop(too_long(e));
        char c = *e.cur;
        int r;
        if (c == 0) {
            // An argument list that meets the end of the text gets no final reduction; finish
            // reports the brackets it still has open.
            return finish(e, mode == FN_EXPR_WHOLE, cursor, pos);
        } else if (c == ' ') {
            r = blanks(e);
        } else if (c == '&') {
            r = post(e, ERR_SYNTAX, e.cur);
        } else if (c == '(' || c == '[') {
            r = open_bracket_step(e, c);
        } else if (c == ')' || c == ']') {
            r = close_bracket_step(e, c);
        } else if (c == ',') {
            r = separator(e);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            r = name_token(e);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && std::isdigit(static_cast<unsigned char>(e.cur[1])))) {
            r = number_literal(e);
        } else if (c == '"') {
            r = string_literal(e);
        } else if (c == '{') {
            r = matrix_literal(e);
        } else {
            r = other_token_step(e);
        }
        if (r == GO_ON) continue;
        // The pass has reached its own end within the text, so finish runs without the final
        // reduction.
        if (r == 2) return finish(e, false, cursor, pos);
        return stop(r);
    }
}
