// Block statements and the short statements that end or unwind execution:
// if/elseif/else/endif, do while/until ... endo, for ... endfor, break,
// continue, return, retp, pop and stop.
//
// An opening statement leaves an entry on the control stack with the address
// of the 8-byte jump slot that its closing statement fills; every jump
// distance is counted from its own slot.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_pre.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans.h"
#include "errors.h"
#include "executer.h"
#include "flow.h"
#include "globals.h"

namespace {

// Writes the distance from slot to target into slot.
void patch(char* slot, const char* target) {
    const int64_t d = target - slot;
    std::memcpy(slot, &d, 8);
}

// Emits word, then reserves the aligned slot behind it; *slot is its
// address (valid until the buffer next grows). 0, or -1.
int emit_with_slot(cpd* cp, char** pos, uint32_t word, char** slot) {
    if (emit_code_word(cp, pos, word) || emit_aligned_word(cp, pos, 0)) return -1;
    *slot = *pos - 8;
    return 0;
}

// Emits word and the distance from its slot to target (an address in the
// buffer, given as an offset from the base so that growth cannot stale it).
int emit_jump_to(cpd* cp, char** pos, uint32_t word, int64_t target_offset) {
    char* slot;
    if (emit_with_slot(cp, pos, word, &slot)) return -1;
    patch(slot, cp->base + target_offset);
    return 0;
}

int count_error(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    compiler_post_error(cp, number, near, file_id, line);
    return 0;
}

int mismatch(cpd* cp, int found, uint32_t file_id, uint32_t line) {
    report_block_mismatch(cp, found, 1, file_id, line, nullptr);
    ++cp->errors;
    return 0;
}

// Text after a statement that takes none: error 8.
int rest_must_be_empty(cpd* cp, char* rest, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(rest);
    if (*p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}

// A block's condition or loop header compiled without a message of its own.
// compile_expression gives 0 also when an earlier statement failed; the block
// is opened all the same, so that its closing statement, break and continue
// find it instead of reporting a mismatch that is not there.
bool header_compiled(const cpd* cp, int r, uint32_t messages_before) {
    return r == 1 || (r == 0 && cp->stmt_errors == messages_before && cp->errors > 0);
}

int push_entry(cpd* cp, uint32_t kind, char* position, uint32_t line, const char* text,
               uint32_t file_id) {
    if (control_stack_push(cp, kind, position, file_id, line)) {
        count_error(cp, ERR_COMPILER_STACK_OVERFLOW, text, file_id, line);
        return 1;
    }
    return 0;
}
} // namespace

// ---- if, elseif, else, endif.

int compile_if_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    cp->assign_state = 2;
    const uint32_t messages = cp->stmt_errors;
    int r = compile_expression(cp, cursor, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
    if (!header_compiled(cp, r, messages)) return r;
    char* slot;
    if (emit_with_slot(cp, pos, IF, &slot)) return -1;
    if (push_entry(cp, IF, slot, line, *cursor, file_id)) return 0;
    return r;
}

namespace {

// The common step of elseif and else: the branch before them ends with a
// jump to the end of the chain, and the false condition continues behind it.
int close_branch(cpd* cp, char** pos, int found, uint32_t file_id, uint32_t line) {
    if (!control_stack_top_is(cp, {IF, ELSEIF})) return mismatch(cp, found, file_id, line);
    char* slot;
    if (emit_with_slot(cp, pos, GOTO, &slot)) return -1;
    ControlStackEntry& e = cp->ctl[cp->mstp];
    patch(e.position, slot + 8);
    e.position = slot;
    return 1;
}

} // namespace

int compile_elseif_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    int r = close_branch(cp, pos, ELSEIF, file_id, line);
    if (r != 1) return r;
    char* p = skip_blanks(*cursor);
    if (!*p) return count_error(cp, ERR_END_OF_STATEMENT, nullptr, file_id, line);
    if (cp->line_markers && emit_line_marker(cp, line, pos)) return 0;
    cp->assign_state = 2;
    *cursor = p;
    const uint32_t messages = cp->stmt_errors;
    r = compile_expression(cp, cursor, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
    if (!header_compiled(cp, r, messages)) return r;
    char* slot;
    if (emit_with_slot(cp, pos, IF, &slot)) return -1;
    if (push_entry(cp, ELSEIF, slot, line, *cursor, file_id)) return 0;
    return r;
}

int compile_else_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    int r = close_branch(cp, pos, ELSE, file_id, line);
    if (r != 1) return r;
    if (cp->line_markers && emit_line_marker(cp, line, pos)) return 0;
    return rest_must_be_empty(cp, *cursor, file_id, line);
}

int compile_endif_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    while (control_stack_top_is(cp, {ELSEIF})) {
        patch(cp->ctl[cp->mstp].position, *pos);
        --cp->mstp;
        if (cp->mstp <= cp->proc_base) {
            // An elseif entry always stands on its if entry.
            return count_error(cp, ERR_NESTED_PROC, nullptr, file_id, line);
        }
    }
    if (!control_stack_top_is(cp, {IF})) return mismatch(cp, ENDIF, file_id, line);
    patch(cp->ctl[cp->mstp].position, *pos);
    --cp->mstp;
    return rest_must_be_empty(cp, *cursor, file_id, line);
}

// ---- do while / do until ... endo.

int compile_do_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char word[8];
    char* p = skip_blanks(*cursor);
    if (!compiler_read_name(cp, &p, word, 5, file_id, line) ||
        (strcasecmp(word, "while") != 0 && strcasecmp(word, "until") != 0))
        return count_error(cp, ERR_SYNTAX, word[0] ? word : *cursor, file_id, line);
    const uint32_t kind = strcasecmp(word, "while") == 0 ? WHILE : UNTIL;
    // The head is where the condition's code begins (after the line marker
    // emitted below, which a continue need not pass again).
    if (push_entry(cp, DO, *pos, line, p, file_id)) return 0;
    if (cp->line_markers && emit_line_marker(cp, line, pos)) return 0;
    *cursor = p;
    const uint32_t messages = cp->stmt_errors;
    int r = compile_expression(cp, cursor, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
    if (!header_compiled(cp, r, messages)) return r;
    // Room for the test word, the exit GOTO and the aligned exit slot.
    const int64_t reserve = code_aligned8(*pos) ? 16 : 20;
    char* grown = program_buffer_grow(cp, *pos, reserve + 8);
    if (!grown) {
        *pos = nullptr;
        return -1;
    }
    *pos = grown;
    if (push_entry(cp, kind, *pos, line, *cursor, file_id)) return 0;
    *pos += reserve;
    return r;
}

int compile_endo_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* grown = program_buffer_grow(cp, *pos, 24);
    if (!grown) {
        *pos = nullptr;
        return -1;
    }
    *pos = grown;
    if (!control_stack_top_is(cp, {WHILE, UNTIL}) || cp->mstp - 1 <= cp->proc_base ||
        cp->ctl[cp->mstp - 1].kind != DO)
        return mismatch(cp, ENDO, file_id, line);
    char* p = cp->ctl[cp->mstp].position;
    const uint32_t kind = cp->ctl[cp->mstp].kind;
    const int64_t head = cp->ctl[cp->mstp - 1].position - cp->base;
    const int64_t test = p - cp->base;
    cp->mstp -= 2;
    std::memcpy(p, &kind, 4);
    const uint32_t go = GOTO;
    std::memcpy(p + 4, &go, 4);
    if (emit_jump_to(cp, pos, GOTO, head)) return -1;
    char* t = cp->base + test;
    char* exit_slot = code_aligned8(t) ? t + 8 : t + 12;
    patch(exit_slot, *pos);
    return rest_must_be_empty(cp, *cursor, file_id, line);
}

// ---- for ... endfor.

int compile_for_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                          uint32_t line) {
    char name[33] = "";
    char* p = skip_blanks(*cursor);
    if (*p != '(') {
        if (!compiler_read_name(cp, &p, name, 32, file_id, line))
            return count_error(cp, ERR_SYNTAX, p, file_id, line);
        if (strncasecmp(name, "vfor", 4) == 0)
            return count_error(cp, ERR_DUPLICATE_FOR_COUNTER, nullptr, file_id, line);
        undefine(cp, name);
        p = skip_blanks(p);
        if (*p != '(') return count_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    *cursor = p;
    const uint32_t messages = cp->stmt_errors;
    int r = compile_expression(cp, cursor, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
    if (!header_compiled(cp, r, messages)) return r;
    // Loops are numbered by their static nesting level, 1 for an outermost
    // loop of the procedure or program: the entry of the executer's loop
    // table that the loop uses, and the number vfor reads the counter by.
    const int level = count_open_for_loops(cp) + 1;
    char* slot;
    if (emit_code_word(cp, pos, uint32_t(opcode)) || emit_code_word(cp, pos, uint32_t(level)) ||
        emit_aligned_word(cp, pos, 0))
        return -1;
    slot = *pos - 8;
    if (push_entry(cp, uint32_t(opcode), slot, line, *cursor, file_id)) return 0;
    if (name[0]) {
        char value[32];
        std::snprintf(value, sizeof value, "vfor($%d)", level);
        if (int e = define_add(cp, name, value, false)) {
            compiler_post_error(cp, e, name, file_id, line);
            return 0;
        }
        std::snprintf(cp->ctl[cp->mstp].counter, sizeof cp->ctl[cp->mstp].counter, "%s", name);
    } else {
        cp->ctl[cp->mstp].counter[0] = 0;
    }
    if (cp->line_markers && emit_line_marker(cp, line, pos)) return 0;
    return r;
}

int compile_endfor_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line) {
    const uint32_t want = opcode == ITERATE ? uint32_t(ITERINIT) : 1942u;
    if (!control_stack_top_is(cp, {want})) return mismatch(cp, opcode, file_id, line);
    ControlStackEntry& e = cp->ctl[cp->mstp];
    if (e.counter[0]) undefine(cp, e.counter);
    const int64_t head = e.position - cp->base;
    if (emit_jump_to(cp, pos, ITERATE, head)) return -1;
    if (opcode != ITERATE) return 1;
    patch(cp->base + head, *pos);
    --cp->mstp;
    return rest_must_be_empty(cp, *cursor, file_id, line);
}

// ---- break and continue.

namespace {

// A thread block or threadfor body runs on its own threads: a break or
// continue inside it cannot leave it for a loop around it.
bool is_thread_block(uint32_t kind) {
    return kind == THREADFOR || kind == THREADBEGIN;
}

} // namespace

int compile_break_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    for (int i = cp->mstp; i > cp->proc_base; --i) {
        const ControlStackEntry& e = cp->ctl[i];
        if (is_thread_block(e.kind)) break;
        if (e.kind == ITERINIT) {
            if (emit_jump_to(cp, pos, ITERBREAK, cp->ctl[i].position - cp->base)) return -1;
            return rest_must_be_empty(cp, *cursor, file_id, line);
        }
        if (e.kind == WHILE || e.kind == UNTIL) {
            // Onto the loop's exit GOTO, which leaves through the exit slot.
            if (emit_jump_to(cp, pos, GOTO, cp->ctl[i].position + 4 - cp->base)) return -1;
            return rest_must_be_empty(cp, *cursor, file_id, line);
        }
    }
    return count_error(cp, ERR_BREAK_OUTSIDE_LOOP, nullptr, file_id, line);
}

int compile_continue_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                               uint32_t line) {
    char* grown = program_buffer_grow(cp, *pos, 96);
    if (!grown) {
        *pos = nullptr;
        return -1;
    }
    *pos = grown;
    for (int i = cp->mstp; i > cp->proc_base; --i) {
        const ControlStackEntry& e = cp->ctl[i];
        if (is_thread_block(e.kind)) break;
        if (e.kind == ITERINIT || e.kind == DO) {
            if (emit_jump_to(cp, pos, e.kind == ITERINIT ? ENDITER : GOTO,
                             cp->ctl[i].position - cp->base))
                return -1;
            return rest_must_be_empty(cp, *cursor, file_id, line);
        }
    }
    return count_error(cp, ERR_CONTINUE_OUTSIDE_LOOP, nullptr, file_id, line);
}

int read_vfor_level(cpd* cp, char** cursor, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (*p == '(') {
        p = skip_blanks(p + 1);
        if (*p == '$') p = skip_blanks(p + 1);
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            int n = 0;
            while (std::isdigit(static_cast<unsigned char>(*p)) && n < 100000)
                n = n * 10 + (*p++ - '0');
            p = skip_blanks(p);
            if (*p == ')') {
                *cursor = p + 1;
                return n;
            }
        }
    }
    return count_error(cp, ERR_SYNTAX, p, file_id, line);
}

// ---- loopnextindex label, index, arguments.

int compile_loopnextindex(cpd* cp, char** cursor, char** pos, int opcode, int xref,
                          uint32_t file_id, uint32_t line) {
    if (!label_tables_ready(cp)) return 0;
    char* p = skip_blanks(*cursor);
    char label[33];
    if (!compiler_read_name(cp, &p, label, 32, file_id, line)) {
        if (cp->stmt_errors) return 0;
        return count_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    p = skip_blanks_and_commas(p);
    label_cross_reference(cp, xref, label, file_id, line);
    char name[33];
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (cp->stmt_errors) return 0;
        return count_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    // The index vector is written in place: a matrix, a scalar or an array.
    auto steppable = [](uint32_t kind) {
        return kind == 0 || kind == MAT || kind == SCALAR || kind == ARRAY;
    };
    uint32_t code = ARRAY;
    uint64_t offset = ~uint64_t(0);
    bool found = false;
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        int32_t definition = -1;
        const uint64_t slot = local_symbol_lookup(cp, cp->locals, name, LOCAL_ASSIGN, &kind,
                                                  &definition, file_id, line);
        if (slot != LOCAL_NOT_FOUND) {
            if (!steppable(kind)) return count_error(cp, ERR_TYPE_MISMATCH, name, file_id, line);
            code = LARRAY;
            offset = slot;
            found = true;
        }
    }
    if (!found) {
        GlobalCompileState gs = compile_global_state(cp);
        const int64_t off = compile_global_symbol(
            &gs, name, cp->proc_open ? GLOBAL_FIND_ONLY : GLOBAL_FIND_OR_CREATE, 1, file_id, line);
        const GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
        if (rec) {
            if (!steppable(rec->kind))
                return count_error(cp, ERR_TYPE_MISMATCH, name, file_id, line);
            if (cp->proc_open) cp->proc_type_word |= tw::PROC_HAS_GLOBALS;
            offset = uint64_t(off);
        } else {
            // Neither found nor created: the failed lookup is counted already,
            // and an undefined name inside a procedure is reported here.
            if (!cp->stmt_errors) count_error(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
            code = 0;
        }
    }
    if (emit_operand(cp, pos, p, name, 1, offset, code, file_id, line)) {
        cp->status = 1;
        return 0;
    }
    if (*p == '[') {
        // An indexed index variable: its index expression follows the operand.
        int r = compile_expression(cp, &p, pos, EXPR_STRUCT_INDEX, cp->proc_open, file_id, line);
        if (r != 1) return r;
    }
    p = skip_blanks_and_commas(p);
    if (!*p) return count_error(cp, ERR_MISSING_ARGUMENT, nullptr, file_id, line);
    compile_command(cp, &p, pos, opcode, file_id, line);
    *cursor = p;
    if (emit_aligned_word(cp, pos, 0)) return -1;
    resolve_label_slot(cp, label, *pos - 8, file_id, line);
    return 1;
}

// ---- return, retp, pop, stop.

namespace {

constexpr TypedReturnEntry MATRIX_RETURN = {MAT, -1};

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The end of the bracketed text that opens at p (on "(", "[" or "{"),
// passing over quoted strings; the end of the text when it never closes.
const char* skip_bracketed(const char* p) {
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p)
                if (*p == '\\' && p[1]) ++p;
            if (!*p) return p;
            continue;
        }
        if (*p == '(' || *p == '[' || *p == '{') ++depth;
        if ((*p == ')' || *p == ']' || *p == '}') && --depth == 0) return p + 1;
    }
    return p;
}

// What the values of one retp item are, written into out (room for room
// entries); their count. A local or global structure named alone is that
// structure; a call of a compiled procedure returns what its typed returns
// say (or as many matrices as it returns); anything else is one matrix.
int describe_return_item(cpd* cp, const char* item, size_t length, TypedReturnEntry* out, int room,
                         uint32_t file_id, uint32_t line) {
    std::string text(item, length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t n = 0;
    while (n < text.size() && is_name_char(text[n])) ++n;
    out[0] = MATRIX_RETURN;
    if (n == 0 || n > 32 || std::isdigit(static_cast<unsigned char>(text[0]))) return 1;
    const std::string name = text.substr(0, n);
    std::string rest = text.substr(n);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    const bool alone = rest.empty();
    const bool call = !rest.empty() && rest.front() == '(' &&
                      skip_bracketed(rest.c_str()) == rest.c_str() + rest.size();
    if (!alone && !call) return 1;
    if (alone && cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        int32_t definition = -1;
        if (local_symbol_lookup(cp, cp->locals, name.c_str(), LOCAL_NO_COUNT, &kind, &definition,
                                file_id, line) != LOCAL_NOT_FOUND) {
            if (kind == GSTRUCT && definition >= 0) out[0] = {GSTRUCT, definition};
            return 1;
        }
    }
    if (!cp->ws) return 1;
    char key[33] = {};
    std::memcpy(key, name.data(), name.size());
    const int64_t off = global_symbol_lookup(cp->ws, key, 0);
    const GlobalSymbolRecord* rec = off > 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec) return 1;
    if (alone) {
        if (rec->kind == GSTRUCT) out[0] = {GSTRUCT, int32_t(rec->value.inl.st.def_id)};
        return 1;
    }
    if (rec->kind != PROC || !rec->value.data ||
        rec->value.rows < int64_t(sizeof(CompiledProcedure)))
        return 1;
    CompiledProcedure head;
    std::memcpy(&head, rec->value.data, sizeof head);
    const auto* block = static_cast<const char*>(rec->value.data);
    const uint64_t count = head.typed_returns, at = head.typed_return_offset;
    if (count >= 1 && count <= uint64_t(room) && at >= sizeof head &&
        at + 8 * count <= uint64_t(rec->value.rows)) {
        std::memcpy(out, block + at, size_t(8 * count));
        return int(count);
    }
    const int returns = int((rec->value.type >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK);
    const int k = std::min(returns, room);
    for (int i = 0; i < k; ++i) out[i] = MATRIX_RETURN;
    return k;
}

// Fills the item table from the list text between its brackets: the items
// the expression compiler did not describe itself. The count of items,
// at most the table's size.
void record_return_items(cpd* cp, const char* open, const char* close, uint32_t file_id,
                         uint32_t line) {
    const char* p = open + 1;
    int items = 0;
    const bool described =
        !(cp->retp_items[0].type == 0xFFFFFFFFu && cp->retp_items[0].definition == -1);
    TypedReturnEntry found[RETURN_SIGNATURE_SIZE];
    while (p < close && items < RETURN_SIGNATURE_SIZE) {
        while (p < close && (*p == ' ' || *p == '\t')) ++p;
        const char* start = p;
        while (p < close && *p != ',') {
            if (*p == '(' || *p == '[' || *p == '{' || *p == '"') {
                if (*p == '"') {
                    for (++p; p < close && *p != '"'; ++p)
                        if (*p == '\\' && p + 1 < close) ++p;
                    if (p < close) ++p;
                } else {
                    p = std::min(skip_bracketed(p), close);
                }
            } else {
                ++p;
            }
        }
        if (p == start && p >= close) break; // "()" holds no item
        const int n = describe_return_item(cp, start, size_t(p - start), found,
                                           RETURN_SIGNATURE_SIZE - items, file_id, line);
        for (int i = 0; i < n; ++i, ++items) {
            TypedReturnEntry& slot = cp->retp_items[items];
            // An item the expression compiler described keeps its entry.
            if (slot.type == 0xFFFFFFFFu && slot.definition == -1) slot = found[i];
        }
        if (p < close) ++p; // the comma
    }
    cp->retp_item_count = described ? std::max(cp->retp_item_count, items - 1) : items - 1;
}

// Compares the list just compiled with the procedure's first one: the
// first list becomes the signature, a later one that differs sets the
// mismatch flag.
void update_return_signature(cpd* cp) {
    const int n = std::min(cp->retp_item_count + 1, RETURN_SIGNATURE_SIZE);
    if (cp->retp_signature_count == 0) {
        cp->retp_signature_count = uint32_t(std::max(n, 0));
        if (cp->retp_item_count >= 0)
            std::memcpy(cp->retp_signature, cp->retp_items, size_t(n) * sizeof(TypedReturnEntry));
        return;
    }
    if (cp->retp_mismatch || cp->retp_item_count < 0) return;
    if (uint32_t(n) != cp->retp_signature_count ||
        std::memcmp(cp->retp_signature, cp->retp_items, size_t(n) * sizeof(TypedReturnEntry)))
        cp->retp_mismatch = 1;
}

} // namespace

void return_signature_reset(cpd* cp) {
    cp->retp_recording = 0;
    cp->retp_item_count = 0;
    std::memset(cp->retp_items, 0xFF, sizeof cp->retp_items);
    cp->retp_signature_count = 0;
    std::memset(cp->retp_signature, 0xFF, sizeof cp->retp_signature);
    cp->retp_mismatch = 0;
}

int compile_return_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line) {
    if (opcode == PROCRET && !cp->proc_open)
        return count_error(cp, ERR_RETP_OUTSIDE_PROC, nullptr, file_id, line);
    char* p = skip_blanks(*cursor);
    if (*p) {
        if (*p != '(') return count_error(cp, ERR_SYNTAX, p, file_id, line);
        *cursor = p;
        const bool record = opcode == PROCRET;
        if (record) {
            std::memset(cp->retp_items, 0xFF, sizeof cp->retp_items);
            cp->retp_item_count = 0;
            cp->retp_recording = 1;
        }
        char* open = p;
        int r = compile_expression(cp, cursor, pos, EXPR_ARGUMENTS, cp->proc_open, file_id, line);
        if (record) {
            cp->retp_recording = 0;
            if (r == 1) {
                const char* close = *cursor;
                while (close > open && close[-1] != ')') --close;
                if (close > open) record_return_items(cp, open, close - 1, file_id, line);
                update_return_signature(cp);
            }
        }
        p = skip_blanks(*cursor);
        if (r == 1 && *p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
        if (r != 1) return r;
    }
    *cursor = p;
    return emit_code_word(cp, pos, uint32_t(opcode)) ? -1 : 1;
}

int compile_pop_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* start = skip_blanks(*cursor);
    char* p = start;
    char name[33];
    if (!compiler_read_name(cp, &p, name, 32, file_id, line))
        return count_error(cp, ERR_SYNTAX, start, file_id, line);
    bool found = false;
    if (cp->proc_open && cp->locals)
        found = local_symbol_lookup(cp, cp->locals, name, LOCAL_NO_COUNT, nullptr, nullptr, file_id,
                                    line) != LOCAL_NOT_FOUND;
    if (!found) {
        GlobalCompileState gs{};
        gs.ws = cp->ws;
        gs.log_path = cp->ws ? cp->ws->error_log_path : "";
        gs.statement_errors = &cp->stmt_errors;
        gs.error_count = &cp->errors;
        gs.status = &cp->status;
        gs.stop_flag = &cp->stop_compile;
        const int64_t off = compile_global_symbol(
            &gs, name, cp->proc_open ? GLOBAL_FIND_ONLY : GLOBAL_FIND_OR_CREATE, 0, file_id, line);
        if (off < 0) {
            if (cp->stmt_errors) return 0;
            return count_error(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
        }
        if (cp->proc_open) cp->proc_type_word |= tw::PROC_HAS_GLOBALS;
    }
    *cursor = start;
    cp->assign_state = 1;
    int r = compile_expression(cp, cursor, pos, EXPR_TARGET, cp->proc_open, file_id, line);
    if (r != 1) return r;
    p = skip_blanks(*cursor);
    if (*p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
    return emit_code_word(cp, pos, POP) ? -1 : 1;
}

int compile_stop_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    if (emit_code_word(cp, pos, STOP) || emit_code_word(cp, pos, 0)) return -1;
    uint32_t mask = 3;
    char* p = skip_blanks(*cursor);
    while (*p == '-' || *p == '/') {
        if (p[1] == 'L')
            mask &= ~1u;
        else if (p[1] == 'C')
            mask &= ~2u;
        else
            return count_error(cp, ERR_SYNTAX, p, file_id, line);
        p = skip_blanks(p + 2);
    }
    if (emit_code_word(cp, pos, mask)) return -1;
    *cursor = p;
    return rest_must_be_empty(cp, p, file_id, line);
}
