// The expression compiler: one left-to-right pass over an expression text with
// an operator-precedence algorithm. Operands are emitted at once; operators
// wait on the operator stack of the record and are emitted when an operator of
// lower or equal precedence, a closing bracket, a separator or the end arrives.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/opemit.h"
#include "compiler/proctab.h"
#include "compiler/saveload_numscan.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgctran2.h"
#include "compiler/sgcanex_common.h"
#include "compiler/literals.h"
#include "error_numbers.h"
#include "flow.h"
#include "globals.h"
#include "text_util.h"
#include "library.h"
#include "name_tables.h"
#include "strucsup.h"
#include "system_services.h"

namespace {

using namespace expr_scan;

struct Expr : ExprScan {
    // The traits of the shared steps (sgcanex_common.h).
    static constexpr int struct_index_mode = EXPR_STRUCT_INDEX;
    static constexpr int arguments_mode = EXPR_ARGUMENTS;
    static constexpr bool refuses_ranges_in_struct_index = true;
    static constexpr bool checks_extra_args = true;
    static constexpr int bracket_reserve = 1;
    static constexpr bool dots_start_operand = true;

    bool multi = false;
    uint32_t targets = 0;
    int last_token = 0; // opcode of the last operator token read (for COLNAME)
};

int post(Expr& e, int number, const char* near, bool counted = true) {
    compiler_post_error(e.cp, number, near, e.file_id, e.line, counted);
    return 0;
}

int emit_failed(Expr& e) {
    e.cp->fail_mark = 1;
    return -1;
}

// Writes one operator taken from the stack through the operator emitter,
// with the words that follow a call or a loop-counter read.
int pop_emit(Expr& e, const OperatorStackEntry& op) {
    if (emit_operator(e.cp, &e.pos, op.opcode, op.precedence)) return emit_failed(e);
    if ((op.opcode == CALLPROC || op.opcode == CALLUDF) && e.cp->line_markers)
        if (emit_file_marker(e.cp, e.file_id, e.line, &e.pos)) return emit_failed(e);
    if (op.opcode == ITERVAL)
        if (emit_code_word(e.cp, &e.pos, op.extra)) return emit_failed(e);
    return GO_ON;
}

// Pops and emits every waiting operator of precedence p or more.
int reduce(Expr& e, int p) {
    cpd* cp = e.cp;
    while (cp->opstack_depth > e.op_base && cp->opstack[cp->opstack_depth].precedence >= p) {
        OperatorStackEntry op = cp->opstack[cp->opstack_depth--];
        int r = pop_emit(e, op);
        if (r != GO_ON) return r;
    }
    // Chains of a higher precedence than the arriving operator are complete.
    if (emit_operator(cp, &e.pos, 0, p + 1)) return emit_failed(e);
    return GO_ON;
}

// Writes every pending chain of the current bracket level.
int flush_chains(Expr& e) {
    if (emit_operator(e.cp, &e.pos, 0, 0)) return emit_failed(e);
    return GO_ON;
}

int push(Expr& e, int opcode, int precedence, uint32_t extra = 0) {
    if (operator_stack_push(e.cp, e.cur, opcode, precedence, extra, e.file_id, e.line)) {
        e.cp->fail_mark = 1;
        return -1;
    }
    return GO_ON;
}

// Writes an operator at once, not through the stack.
int emit_now(Expr& e, int opcode, int precedence) {
    if (emit_operator(e.cp, &e.pos, opcode, precedence)) return emit_failed(e);
    return GO_ON;
}

// An operand is about to be read: after an operand only a transpose lets it.
int before_operand(Expr& e, const char* near) {
    if (e.expect != AFTER_OPERAND) return GO_ON;
    if (e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) return implicit_multiply(e);
    return post(e, ERR_OPERATOR_EXPECTED, near);
}

// The target bookkeeping after the first operand of an assignment.
// kind: 0 a global matrix, 1 a local of no type or of type matrix, -1 any
// other target (it cannot take a structure type).
void target_done(Expr& e, int32_t kind = -1, uint64_t offset = 0) {
    cpd* cp = e.cp;
    cp->target_kind = kind;
    cp->target_offset = offset;
    if (e.multi) {
        ++e.targets;
        if (cp->multi_target_count < 16) {
            MultiTargetReport& t = cp->multi_targets[cp->multi_target_count++];
            t.scope = kind;
            t.symbol = int64_t(offset);
            t.definition = -1;
        }
    }
    e.mode = EXPR_PLAIN;
    e.expect = AFTER_OPERAND;
}

// The typed returns of a compiled procedure give the assignment's targets
// their structure types.
void typed_returns(Expr& e, const GlobalSymbolRecord* rec, bool types_target) {
    cpd* cp = e.cp;
    const auto* block = static_cast<const char*>(rec->value.data);
    if (!block || rec->value.rows < int64_t(sizeof(CompiledProcedure))) return;
    CompiledProcedure head;
    std::memcpy(&head, block, sizeof(head));
    uint64_t n = head.typed_returns, at = head.typed_return_offset;
    if (n < 1 || n > 64 || at < 64 || at + 8 * n > uint64_t(rec->value.rows)) return;
    auto entry = [&](uint64_t i, uint32_t* type, int32_t* def) {
        std::memcpy(type, block + at + 8 * i, 4);
        std::memcpy(def, block + at + 8 * i + 4, 4);
    };
    uint32_t type;
    int32_t def;
    if (!types_target) {
        // The call's value goes to another call or an index.
    } else if (cp->multi_target_count == 0 && cp->target_kind >= 0) {
        entry(0, &type, &def);
        if (type == GSTRUCT && def >= 0) {
            cp->struct_target_flag = 1;
            cp->struct_target_definition = def;
            cp->struct_target_scope = cp->target_kind;
            cp->struct_target_symbol = int64_t(cp->target_offset);
        }
    } else if (cp->multi_target_count > 0 && cp->multi_target_count <= n) {
        for (uint32_t i = 0; i < cp->multi_target_count; ++i) {
            entry(i, &type, &def);
            if (cp->multi_targets[i].scope >= 0 && type == GSTRUCT && def >= 0) {
                cp->multi_targets[i].definition = def;
                cp->multi_target_flag = 1;
            }
        }
    }
}

// ---- The return signature of a retp list.
//
// While a retp list compiles, each of its top-level items gets the
// descriptor of what it returns: a structure or structure pointer named
// alone is that structure, a call of a compiled procedure standing alone
// returns what its typed returns say (or as many matrices as it returns),
// and any other operand makes the item a matrix. Operands inside brackets
// or nested argument lists describe nothing: their compilations run with
// the recording off.

constexpr TypedReturnEntry MATRIX_ITEM = {MAT, -1};
constexpr int32_t LAST_RETURN_SLOT = RETURN_SIGNATURE_SIZE - 1;

bool recording_items(const Expr& e) {
    return e.cp->retp_recording && e.round == 1 && e.square == 0 &&
           e.cp->retp_item_count <= LAST_RETURN_SLOT;
}

// The operand about to be read opens its item.
bool opens_item(const Expr& e) {
    return e.expect != AFTER_OPERAND && e.last_op == 0;
}

// The operand that ends at after is all of its item.
bool ends_item(const char* after) {
    const char c = *skip_blanks(after);
    return c == ',' || c == ')';
}

// A data operand of the list: entry when it is the whole item, else a matrix.
void record_operand(Expr& e, bool first, const char* after, TypedReturnEntry entry) {
    if (!recording_items(e)) return;
    e.cp->retp_items[e.cp->retp_item_count] = first && ends_item(after) ? entry : MATRIX_ITEM;
}

// A call of a global procedure in the list, the cursor after the call.
void record_call(Expr& e, bool first, const GlobalSymbolRecord* rec) {
    cpd* cp = e.cp;
    if (!recording_items(e)) return;
    if (!first || !ends_item(e.cur)) {
        cp->retp_items[cp->retp_item_count] = MATRIX_ITEM;
        return;
    }
    // A procedure not compiled yet is described when the list is read.
    const auto* block = static_cast<const char*>(rec->value.data);
    if (!block || rec->value.rows < int64_t(sizeof(CompiledProcedure))) return;
    CompiledProcedure head;
    std::memcpy(&head, block, sizeof(head));
    const uint64_t n = head.typed_returns, at = head.typed_return_offset;
    int count;
    if (n >= 1 && n <= 64 && at >= 64 && at + 8 * n <= uint64_t(rec->value.rows)) {
        count = int(n);
        for (int i = 0; i < count && cp->retp_item_count + i <= LAST_RETURN_SLOT; ++i)
            std::memcpy(&cp->retp_items[cp->retp_item_count + i], block + at + 8 * i, 8);
    } else {
        // Without typed returns every value it returns is a matrix.
        count = int((rec->value.type >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK);
        for (int i = 0; i < count && cp->retp_item_count + i <= LAST_RETURN_SLOT; ++i)
            cp->retp_items[cp->retp_item_count + i] = MATRIX_ITEM;
    }
    if (count > 1)
        cp->retp_item_count = std::min(cp->retp_item_count + count - 1, LAST_RETURN_SLOT);
}

// Nested compilations (argument lists, structure indices) describe no item.
struct RecordingPause {
    cpd* cp;
    uint32_t saved;
    explicit RecordingPause(cpd* c) : cp(c), saved(c->retp_recording) { cp->retp_recording = 0; }
    ~RecordingPause() { cp->retp_recording = saved; }
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;
};

int compile_call(Expr& e, const char* name, int64_t offset, bool function);

// A structure variable or pointer followed by a member path.
int struct_reference(Expr& e, const char* name, char* after, uint64_t symbol, int definition,
                     bool local, bool pointer) {
    cpd* cp = e.cp;
    const bool target = e.mode == EXPR_TARGET;
    char* cur = after;
    int r;
    RecordingPause pause(cp);
    if (local)
        r = pointer ? compile_local_struct_ptr_ref(cp, &cur, &e.pos, symbol, definition, nullptr,
                                                   name, target, e.in_proc, e.line, e.file_id)
                    : compile_local_struct_ref(cp, &cur, &e.pos, symbol, definition, nullptr, name,
                                               target, e.in_proc, e.line, e.file_id);
    else
        r = pointer ? compile_global_struct_ptr_ref(cp, &cur, &e.pos, symbol, nullptr, name, target,
                                                    e.in_proc, e.line, e.file_id)
                    : compile_global_struct_ref(cp, &cur, &e.pos, symbol, nullptr, name, target,
                                                e.in_proc, e.line, e.file_id);
    if (r == 1) return 0;
    if (r != 0) return emit_failed(e);
    e.cur = cur;
    if (target)
        target_done(e, -1, symbol);
    else
        e.expect = AFTER_OPERAND;
    return GO_ON;
}

int local_call(Expr& e, const char* name, uint64_t slot, bool function);

// A local of the procedure being compiled.
int local_operand(Expr& e, const char* name, char* after, uint64_t slot, uint32_t kind,
                  int32_t struct_index) {
    cpd* cp = e.cp;
    bool target = e.mode == EXPR_TARGET;
    if (kind == PROC || kind == FUN) {
        if (cp->assign_state == 1) return post(e, ERR_POINTER_CALL_ON_LEFT, cp->stmt_start);
        return local_call(e, name, slot, kind == FUN);
    }
    const bool first = opens_item(e);
    if (int r = before_operand(e, name); r != GO_ON) return r;
    if (kind == GSTRUCT || kind == PGSTRUCT)
        record_operand(e, first, after, {kind, struct_index});
    else
        record_operand(e, first, after, MATRIX_ITEM);
    if (kind == GSTRUCT || kind == PGSTRUCT) {
        const bool pointer = kind == PGSTRUCT;
        if (*after == '.' || *after == '[' || (pointer && after[0] == '-' && after[1] == '>'))
            return struct_reference(e, name, after, slot, struct_index, true, pointer);
    }
    uint32_t type = kind == GSTRUCT     ? uint32_t(LGSTRUCT)
                    : kind == PGSTRUCT  ? uint32_t(LPGSTRUCT)
                    : kind == SPARSEMAT ? uint32_t(LSPARSEMAT)
                                        : uint32_t(LMAT);
    if (emit_operand(cp, &e.pos, after, name, target ? 1 : 0, slot, type, e.file_id, e.line))
        return emit_failed(e);
    if (type == LGSTRUCT || type == LPGSTRUCT)
        if (emit_code_word(cp, &e.pos, type == LPGSTRUCT ? uint32_t(struct_index) : 0))
            return emit_failed(e);
    if (target)
        target_done(e, type == LMAT && (kind == 0 || kind == MAT) ? 1 : -1, slot);
    else
        e.expect = AFTER_OPERAND;
    return GO_ON;
}

// The cross-reference flag of a global lookup: the symbol trace lists the
// globals a procedure body refers to.
int global_xref(const cpd* cp) {
    return cp->proc_open ? 1 : 0;
}

// A procedure whose body refers to a global (data or code) addresses its
// record by offset.
void uses_global(cpd* cp) {
    if (cp->proc_open) cp->proc_type_word |= tw::PROC_HAS_GLOBALS;
}

// A name that nothing defines yet. A procedure whose header the pre-scan
// found in the file being compiled is called before its text in every
// autoload mode: it becomes a procedure without code that the file's own
// definition fills, with the two marks of its header. Otherwise, with
// autoloading on and autodelete on it becomes a procedure without code that
// a later text or a source file named after it is to define; autoloading
// without autodelete loads only what the library index lists.
int undefined_name(Expr& e, const char* name, const char* after, int64_t* offset) {
    cpd* cp = e.cp;
    const int mode = cp->ws ? cp->ws->autoload : 0;
    const ProcDeclaration* declared = find_proc_declaration(cp->proc_declarations, name);
    if (*after == '[' || (mode == 0 && !declared)) return post(e, ERR_UNDEFINED_SYMBOL, name);
    if (mode == 2 && !declared && library_symbol_file(cp, name, nullptr, nullptr) == 0) {
        ++cp->unresolved_count;
        return post(e, ERR_UNDEFINED_SYMBOL, name);
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off =
        compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, global_xref(cp), e.file_id, e.line);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec) {
        if (cp->status) return emit_failed(e);
        return post(e, ERR_UNDEFINED_SYMBOL, name);
    }
    // A name an active library lists takes the listed kind (a data symbol
    // stays data) and queues its defining file.
    if (mode != 0) {
        int listed = library_fallback_symbol(cp, rec, name, e.file_id, e.line);
        if (listed < 0) return cp->status ? emit_failed(e) : 0;
        if (listed > 0) {
            *offset = off;
            return GO_ON;
        }
    }
    rec->kind = PROC;
    rec->value.type = (rec->value.type & tw::KEEP_BIT7) | PROC;
    if (declared) {
        if (declared->assignment) rec->value.type |= PROC_KEYWORD_MARK;
        if (declared->returns_struct) rec->value.type |= PROC_TYPED_RETURNS_MARK;
    }
    const int failed = mode == 1 ? register_undefined_procedure(cp, name, e.file_id, e.line)
                                 : register_declared_procedure(cp, name, e.file_id, e.line);
    if (failed) return emit_failed(e);
    *offset = off;
    return GO_ON;
}

int name_operand(Expr& e, const char* name, char* after) {
    cpd* cp = e.cp;
    bool target = e.mode == EXPR_TARGET;
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        int32_t sidx = -1;
        int flags = (cp->local_star ? LOCAL_CREATE : 0) | (target ? LOCAL_ASSIGN : 0);
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, flags, &kind, &sidx, e.file_id, e.line);
        if (slot != LOCAL_NOT_FOUND) return local_operand(e, name, after, slot, kind, sidx);
        if (cp->stmt_errors && cp->errors) return 0;
    }
    GlobalCompileState gs = compile_global_state(cp);
    // Globals are created only by assignments outside procedures.
    bool create = target && !cp->proc_open;
    int64_t off =
        compile_global_symbol(&gs, name, create ? GLOBAL_FIND_OR_CREATE : GLOBAL_FIND_ONLY,
                              global_xref(cp), e.file_id, e.line);
    if (off < 0) {
        if (cp->status) return emit_failed(e);
        if (create) return 0; // the lookup posted and counted its error
        if (target) {
            // Inside a procedure only a global that an active library lists
            // may be assigned before it exists: it is created with the
            // listed kind and its file compiled later.
            const bool listed =
                cp->ws && cp->ws->autoload && library_symbol_file(cp, name, nullptr, nullptr) > 0;
            if (!listed) return post(e, ERR_UNDEFINED_SYMBOL, name);
            off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, global_xref(cp),
                                        e.file_id, e.line);
            GlobalSymbolRecord* created = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
            if (!created) return cp->status ? emit_failed(e) : post(e, ERR_UNDEFINED_SYMBOL, name);
            if (library_fallback_symbol(cp, created, name, e.file_id, e.line) < 0)
                return cp->status ? emit_failed(e) : 0;
        } else if (int r = undefined_name(e, name, after, &off); r != GO_ON) {
            return r;
        }
    }
    GlobalSymbolRecord* rec = global_symbol_record(cp->ws, off);
    if (!rec) return post(e, ERR_UNDEFINED_SYMBOL, name);
    uint32_t kind = rec->kind;
    if (kind == KEYWORD) return post(e, ERR_KEYWORD_IN_EXPRESSION, name);
    uses_global(cp);
    const bool first = opens_item(e);
    if (kind == PROC || kind == FUN) {
        if (target)
            return post(e,
                        kind == FUN     ? ERR_FUNCTION_REDEFINITION
                        : cp->proc_open ? ERR_PROC_TARGET_IN_PROC
                                        : ERR_PROC_REDEFINITION,
                        name);
        int r = compile_call(e, name, off, kind == FUN);
        if (r == GO_ON && kind == PROC) {
            // The argument list may have moved the record table.
            rec = global_symbol_record(cp->ws, off);
            if (!rec) return post(e, ERR_UNDEFINED_SYMBOL, name);
            // Only a call that the assignment takes its value from types
            // the target: one inside another call's argument list or inside
            // an index gives that call or index its value, not the target
            // (q = mst(mkp(1)) assigns what mst returns).
            const bool types_target = e.mode != EXPR_ARGUMENTS && e.square == 0;
            if (rec->value.data)
                typed_returns(e, rec, types_target);
            else if (types_target)
                apply_scanned_return_types(cp, name);
            record_call(e, first, rec);
        }
        return r;
    }
    if (int r = before_operand(e, name); r != GO_ON) return r;
    if (kind == GSTRUCT || kind == PGSTRUCT)
        record_operand(e, first, after, {kind, int32_t(rec->value.inl.st.def_id)});
    else
        record_operand(e, first, after, MATRIX_ITEM);
    if (target && cp->no_global_assign && (kind == MAT || kind == STRING || kind == STRARRAY))
        return post(e, ERR_GLOBAL_ASSIGNMENT, name);
    if (!target && (kind == MAT || kind == SCALAR) && *after == '[' && cp->ws &&
        cp->ws->atomic_elem_single_numeric_index) {
        // x[3]: one constant-element operand instead of an index expression.
        char* q = skip_blanks(after + 1);
        if (*q >= '1' && *q <= '9') {
            uint64_t index = 0;
            while (std::isdigit(static_cast<unsigned char>(*q)) && index < 0x100000000ull)
                index = index * 10 + uint64_t(*q++ - '0');
            q = skip_blanks(q);
            if (*q == ']' && index <= 0xFFFFFFFFull) {
                if (emit_indexed_constant_operand(cp, &e.pos, name, uint64_t(off), kind,
                                                  uint32_t(index - 1), e.file_id, e.line))
                    return emit_failed(e);
                e.cur = q + 1;
                e.expect = AFTER_OPERAND;
                return GO_ON;
            }
        }
    }
    if (kind == GSTRUCT || kind == PGSTRUCT) {
        const bool pointer = kind == PGSTRUCT;
        if (*after == '.' || *after == '[' || (pointer && after[0] == '-' && after[1] == '>'))
            return struct_reference(e, name, after, uint64_t(off), -1, false, pointer);
    }
    if (emit_operand(cp, &e.pos, after, name, target ? 1 : 0, uint64_t(off), kind, e.file_id,
                     e.line))
        return emit_failed(e);
    if (kind == GSTRUCT || kind == PGSTRUCT)
        if (emit_code_word(cp, &e.pos, 0)) return emit_failed(e);
    if (target)
        target_done(e, !cp->proc_open && kind == MAT ? 0 : -1, uint64_t(off));
    else
        e.expect = AFTER_OPERAND;
    return GO_ON;
}

int general_operator(Expr& e, int opcode, int prec);
int address_of_name(Expr& e, char* amp, const char* name);
int dereference(Expr& e, char* star);

// "&name": the address of a global (its record offset as an integer), or of
// a global structure.
int address_of(Expr& e) {
    cpd* cp = e.cp;
    char* amp = e.cur;
    e.cur = skip_blanks(e.cur + 1);
    char name[33];
    if (!compiler_read_name(cp, &e.cur, name, 32, e.file_id, e.line)) {
        if (cp->stmt_errors) return 0;
        return post(e, ERR_SYNTAX, amp);
    }
    if (*e.cur == '(' || *e.cur == '[') return post(e, ERR_SYNTAX, amp);
    if (int r = before_operand(e, amp); r != GO_ON) return r;
    return address_of_name(e, amp, name);
}

// The address of a named variable: a local structure or procedure argument,
// else a global.
int address_of_name(Expr& e, char* amp, const char* name) {
    cpd* cp = e.cp;
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        int32_t sidx = -1;
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, 0, &kind, &sidx, e.file_id, e.line);
        if (slot != LOCAL_NOT_FOUND) {
            if (kind == PROC || kind == FUN) {
                if (emit_operand(cp, &e.pos, e.cur, name, 0, slot, LMAT, e.file_id, e.line))
                    return emit_failed(e);
            } else if (kind == GSTRUCT) {
                if (emit_code_word(cp, &e.pos, AMP_LGSTRUCT) ||
                    emit_aligned_word(cp, &e.pos, slot) || emit_code_word(cp, &e.pos, 0))
                    return emit_failed(e);
            } else {
                return post(e, ERR_AMPERSAND, amp);
            }
            e.expect = AFTER_OPERAND;
            return GO_ON;
        }
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off =
        compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, global_xref(cp), e.file_id, e.line);
    // The address of a procedure not compiled yet (defined further down, or
    // by a library) is that of its placeholder, as for a call.
    if (off < 0) {
        if (cp->status) return emit_failed(e);
        if (int r = undefined_name(e, name, e.cur, &off); r != GO_ON) return r;
    }
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec) return post(e, ERR_UNDEFINED_SYMBOL, name);
    if (rec->kind == KEYWORD) return post(e, ERR_KEYWORD_IN_EXPRESSION, name);
    uses_global(cp);
    if (rec->kind == GSTRUCT) {
        if (emit_code_word(cp, &e.pos, AMP_GSTRUCT) ||
            emit_aligned_word(cp, &e.pos, uint64_t(off)) || emit_code_word(cp, &e.pos, 0))
            return emit_failed(e);
    } else if (emit_code_word(cp, &e.pos, INTSCAL) || emit_code_word(cp, &e.pos, uint32_t(off))) {
        return emit_failed(e);
    }
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

// "*name" where an operand is expected: the structure a local pointer
// designates; as an assignment target, that structure itself.
int dereference(Expr& e, char* star) {
    cpd* cp = e.cp;
    e.cur = skip_blanks(e.cur);
    char name[33];
    if (!compiler_read_name(cp, &e.cur, name, 32, e.file_id, e.line))
        return cp->stmt_errors ? 0 : post(e, ERR_SYNTAX, star);
    if (*e.cur == '(' || *e.cur == '[') return post(e, ERR_SYNTAX, star);
    if (!cp->proc_open || !cp->locals) return post(e, ERR_INVALID_STAR, name);
    uint32_t kind = 0;
    int32_t sidx = -1;
    const bool target = e.mode == EXPR_TARGET;
    uint64_t slot = local_symbol_lookup(cp, cp->locals, name, target ? LOCAL_ASSIGN : 0, &kind,
                                        &sidx, e.file_id, e.line);
    if (slot == LOCAL_NOT_FOUND) {
        if (int r = before_operand(e, star); r != GO_ON) return r;
        return address_of_name(e, star, name);
    }
    if (kind != PGSTRUCT) return post(e, ERR_INVALID_STAR, star);
    if (int r = before_operand(e, star); r != GO_ON) return r;
    if (target && cp->assign_state == 1) {
        if (*e.cur == '.' || (e.cur[0] == '-' && e.cur[1] == '>'))
            return post(e, ERR_INVALID_STAR, name);
        if (emit_operand(cp, &e.pos, e.cur, name, 1, slot, SLPGSTRUCT, e.file_id, e.line) ||
            emit_code_word(cp, &e.pos, uint32_t(sidx)))
            return emit_failed(e);
        target_done(e, -1, slot);
        return GO_ON;
    }
    if (emit_code_word(cp, &e.pos, STAR_LGSTRUCT) || emit_aligned_word(cp, &e.pos, slot) ||
        emit_code_word(cp, &e.pos, uint32_t(sidx)))
        return emit_failed(e);
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

// After a call's arguments: the call word waits on the operator stack. The
// call belongs to its own argument list: operators waiting below it (a
// function name before the call) apply to its result, so nothing is reduced
// first.
int push_call(Expr& e, const char* name, bool function) {
    std::snprintf(e.last_name, sizeof(e.last_name), "%s", name);
    const int opcode = function ? CALLUDF : CALLPROC;
    if (int r = push(e, opcode, PREC_FUNCTION); r != GO_ON) return r;
    e.last_op = opcode;
    e.expect = AFTER_OPERATOR;
    e.operand_start = false;
    return GO_ON;
}

int compile_call(Expr& e, const char* name, int64_t offset, bool function) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, name); r != GO_ON) return r;
    if (emit_code_word(cp, &e.pos, function ? FUN : PROC) ||
        emit_aligned_word(cp, &e.pos, uint64_t(offset)))
        return emit_failed(e);
    e.operand_start = true;
    char* q = skip_blanks(e.cur);
    if (*q == '(') {
        e.cur = q;
        RecordingPause pause(cp);
        int bound = function ? 2
                             : compile_bound_arguments(cp, offset, &e.cur, &e.pos, e.in_proc,
                                                       e.file_id, e.line);
        if (bound == 2 && !function) {
            // Not compiled yet: its source header may still give the defaults.
            const GlobalSymbolRecord* rec = global_symbol_record(cp->ws, offset);
            if (rec && !rec->value.data &&
                ((rec->value.type & PROC_KEYWORD_MARK) || has_named_argument(e.cur)))
                bound = scan_keyword_defaults(cp, name, rec->value.type, &e.cur, &e.pos, e.in_proc,
                                              e.file_id, e.line);
        }
        if (bound == 0) return 0;
        if (bound == -1) return emit_failed(e);
        int r = bound == 1 ? 1
                           : compile_expression(cp, &e.cur, &e.pos, EXPR_ARGUMENTS, e.in_proc,
                                                e.file_id, e.line);
        if (r == 0) return 0;
        if (!e.pos) return emit_failed(e);
    }
    return push_call(e, name, function);
}

// A call through a procedure passed as an argument.
int local_call(Expr& e, const char* name, uint64_t slot, bool function) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, name); r != GO_ON) return r;
    if (emit_code_word(cp, &e.pos, CALL_LOC) || emit_code_word(cp, &e.pos, uint32_t(slot)))
        return emit_failed(e);
    e.operand_start = true;
    char* q = skip_blanks(e.cur);
    if (*q == '(') {
        e.cur = q;
        RecordingPause pause(cp);
        int r =
            compile_expression(cp, &e.cur, &e.pos, EXPR_ARGUMENTS, e.in_proc, e.file_id, e.line);
        if (r == 0) return 0;
        if (!e.pos) return emit_failed(e);
    }
    return push_call(e, name, function);
}

// The argument marker of a call that takes one: MARKER and its constant.
int emit_arg_marker(Expr& e, int opcode) {
    cpd* cp = e.cp;
    if (emit_code_word(cp, &e.pos, MARKER)) return emit_failed(e);
    char* room = program_buffer_grow(cp, e.pos, 32);
    if (!room) return emit_failed(e);
    e.pos = emit_marker_constant(room, uint32_t(opcode));
    return GO_ON;
}

int general_operator(Expr& e, int opcode, int prec) {
    return general_operator_step(e, opcode, prec);
}

// One code word.
int put(Expr& e, uint32_t word) {
    if (emit_code_word(e.cp, &e.pos, word)) return emit_failed(e);
    return GO_ON;
}

// "=" ends the targets of an assignment: what follows is a plain expression;
// after a list of targets it is the multiple assignment.
int assign_operator(Expr& e, int opcode, int prec, const char*) {
    cpd* cp = e.cp;
    if (cp->assign_state == 1) cp->assign_state = 2;
    e.mode = EXPR_PLAIN;
    if (e.multi) {
        opcode = MASSIGN;
        e.multi = false;
    }
    return general_operator(e, opcode, prec);
}

int operator_token(Expr& e, int opcode, int prec, const char* token) {
    return operator_token_step(e, opcode, prec, token);
}

// A string names a column only when it is a whole element of the index: the
// next token ends the element (',', ']', the ':' of a range, the end of the
// text, or blanks that read as the SPACE separator). A string that an operator
// follows ("c" $+ x) is an operand of that operator, and the index operators
// look the resulting names up when they run.
static bool string_is_whole_element(const char* after) {
    const char* p = skip_blanks(const_cast<char*>(after));
    if (*p == ',' || *p == ']' || *p == ':' || !*p) return true;
    if (p == after || truth_valued_word_at(p)) return false;
    return std::isalpha(static_cast<unsigned char>(*p)) || !is_binary_operator_start(p);
}

int string_literal(Expr& e) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, e.cur); r != GO_ON) return r;
    const char* end = std::strchr(e.cur + 1, '"');
    size_t room = (end ? size_t(end - e.cur) : std::strlen(e.cur)) + 32;
    if (emit_code_word(cp, &e.pos, STRCON_ORVIK)) return emit_failed(e);
    char* p = program_buffer_grow(cp, e.pos, int64_t(room) + 24);
    if (!p) return emit_failed(e);
    e.pos = p;
    if (!code_aligned8(e.pos)) {
        std::memset(e.pos, 0, 4);
        e.pos += 4;
    }
    char* words = e.pos;
    e.pos += 16;
    char* out = e.pos;
    const char* s = e.cur + 1;
    while (*s && *s != '"') {
        if (*s == '\\' && s[1]) {
            *out++ = char(decode_escape_sequence(&s));
        } else {
            *out++ = *s++;
        }
    }
    if (*s != '"') return post(e, ERR_STRING_NOT_CLOSED, nullptr);
    *out++ = 0;
    uint64_t bytes = uint64_t(out - e.pos);
    uint64_t nwords = (bytes + 7) / 8;
    std::memcpy(words, &nwords, 8);
    std::memcpy(words + 8, &bytes, 8);
    e.pos = out;
    while (reinterpret_cast<uintptr_t>(e.pos) & 3) *e.pos++ = 0;
    e.cur = const_cast<char*>(s + 1);
    if (e.square > 0 && in_index(e) && innermost(e).commas > 0 &&
        (e.last_token == COMMAOP || e.last_token == COLONOP || e.last_token == SPACE) &&
        string_is_whole_element(e.cur))
        if (emit_code_word(cp, &e.pos, COLNAME)) return emit_failed(e);
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

int number_literal(Expr& e) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, e.cur); r != GO_ON) return r;
    if (e.mode == EXPR_STRUCT_INDEX && e.square == 1 && numeric_literal_is_zero(cp->ws, e.cur))
        return post(e, ERR_STRUCT_DEREF_INDEX, e.cur);
    // A number directly followed by the complex letter is an imaginary literal.
    double v;
    const char* end = scan_number_or_chars(cp->ws, e.cur, &v);
    // Only 0x, 0b and 0v open a radix form; 0i and 0e3i are imaginary literals.
    bool radix = e.cur[0] == '0' && e.cur[1] && std::strchr("xXbBvV", e.cur[1]);
    if (!radix && end && (*end == 'i' || *end == 'I') && !is_word_char(end[1])) {
        e.cur = const_cast<char*>(end + 1);
        if (emit_complex_scalar(cp, &e.pos, 0.0, v) < 0) return emit_failed(e);
        e.expect = AFTER_OPERAND;
        return GO_ON;
    }
    int r = emit_numeric_constant(cp->ws, cp, &e.cur, &e.pos);
    if (r < 0) return emit_failed(e);
    if (r == 0) return post(e, ERR_SYNTAX, e.cur);
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

int matrix_literal(Expr& e) {
    cpd* cp = e.cp;
    if (int r = before_operand(e, e.cur); r != GO_ON) return r;
    int r = compile_brace_literal(cp, &e.cur, &e.pos, e.file_id, e.line);
    if (r < 0) return emit_failed(e);
    if (r == 0) return 0;
    e.expect = AFTER_OPERAND;
    return GO_ON;
}

int name_token(Expr& e) {
    cpd* cp = e.cp;
    char name[33];
    char* start = e.cur;
    if (!compiler_read_name(cp, &e.cur, name, 32, e.file_id, e.line)) return 0;
    int i = find_intrinsic(name);
    if (i >= 0) {
        int opcode = intrinsic_opcode(IntrinsicTable[i]);
        int prec = intrinsic_strength(IntrinsicTable[i]);
        // A loop counter (vfor($k) in the body) is named as the user wrote it.
        const std::string shown = loop_counter_shown(cp, name, e.cur);
        if (e.mode == EXPR_TARGET) return post(e, ERR_RESERVED_WORD, shown.c_str());
        if (opcode == PI) {
            const bool first = opens_item(e);
            if (int r = before_operand(e, name); r != GO_ON) return r;
            record_operand(e, first, e.cur, MATRIX_ITEM);
            if (emit_code_word(cp, &e.pos, SCAL)) return emit_failed(e);
            char* room = program_buffer_grow(cp, e.pos, 32);
            if (!room) return emit_failed(e);
            e.pos = emit_pi_constant(room);
            e.expect = AFTER_OPERAND;
            return GO_ON;
        }
        copy_string_bounded(e.last_name, shown.c_str(), int64_t(sizeof(e.last_name)) - 1);
        copy_string_bounded(e.token_text, name, int64_t(sizeof(e.token_text)) - 1);
        if (prec >= PREC_FUNCTION || opcode == NOT || opcode == DOTNOT) e.operand_start = true;
        e.last_token = opcode;
        return operator_token(e, opcode, prec, start);
    }
    if (find_statement_keyword(name) >= 0)
        return post(e, e.mode == EXPR_TARGET ? ERR_RESERVED_WORD : ERR_SYNTAX, name);
    char* after = e.cur;
    if (*after == ' ' && *skip_blanks(after) == '[') return post(e, ERR_SYNTAX, after);
    return name_operand(e, name, after);
}

// Blanks: an operand may have ended; inside an index they can be the SPACE
// operator (x[1 3 5]).
int blanks(Expr& e) {
    char* first = e.cur;
    char* p = skip_blanks(e.cur);
    e.cur = p;
    if (e.expect == START) return GO_ON;
    if (e.expect == AFTER_OPERATOR && !is_argless_function_opcode(e.last_op)) return GO_ON;
    if (truth_valued_word_at(p)) return GO_ON;
    // A binary operator after the blanks continues the expression, as the
    // scanner reads it: "a % b" and "a - b" are one print item or index, while
    // "a -b" starts a new operand.
    if (!std::isalpha(static_cast<unsigned char>(*p)) && is_binary_operator_start(p)) return GO_ON;
    if (in_index(e) && e.square > 0) {
        char before = first > e.cp->stmt_start ? first[-1] : 0;
        if (before == ',' || before == '.' || before == '[' || *p == ',' || *p == ']' || !*p)
            return GO_ON;
        if (e.mode == EXPR_STRUCT_INDEX && e.square == 1) return post(e, ERR_STRUCT_DEREF_INDEX, p);
        // The last blank is read as the SPACE operator.
        e.last_token = SPACE;
        return general_operator(e, SPACE, 35);
    }
    if (e.mode == EXPR_LIST_ITEM && e.round == 0) return 1;
    return GO_ON;
}

int separator(Expr& e) {
    cpd* cp = e.cp;
    ++innermost(e).commas;
    if (in_index(e) && e.square > 0) {
        e.operand_start = true;
        char* token = e.cur++;
        e.last_token = COMMAOP;
        return operator_token(e, COMMAOP, 30, token);
    }
    if (e.expect != AFTER_OPERAND && !is_argless_function_opcode(e.last_op)) {
        cp->fail_mark = 2;
        return post(e, ERR_OPERAND_MISSING, nullptr);
    }
    if (e.mode == EXPR_LIST_ITEM && e.round == 0) return 1;
    while (cp->opstack_depth > e.op_base && top(e)->opcode != LPRN) {
        OperatorStackEntry op = cp->opstack[cp->opstack_depth--];
        if (int r = pop_emit(e, op); r != GO_ON) return r;
    }
    if (int r = flush_chains(e); r != GO_ON) return r;
    while (*e.cur == ',' || *e.cur == ' ') ++e.cur;
    // The next item of a retp list.
    if (cp->retp_recording && e.round == 1 && cp->retp_item_count < LAST_RETURN_SLOT)
        ++cp->retp_item_count;
    e.last_op = 0;
    e.expect = AFTER_OPERATOR;
    if (e.multi && e.round == 0 && e.square == 0) e.mode = EXPR_TARGET;
    return GO_ON;
}

int finish(Expr& e, bool final_reduction, char** cursor, char** pos) {
    cpd* cp = e.cp;
    // A target list that never reached its "=" assigns nothing.
    if (final_reduction && e.multi) return post(e, ERR_SYNTAX, cp->stmt_start);
    if (final_reduction && operand_missing(e)) {
        cp->fail_mark = 2;
        return post(e, ERR_OPERAND_MISSING, nullptr);
    }
    if (final_reduction) {
        if (int r = reduce(e, 1); r != GO_ON) return r;
        if (e.targets && e.mode != EXPR_TARGET && !e.multi)
            if (emit_code_word(cp, &e.pos, e.targets)) return emit_failed(e);
    }
    while (cp->bracket_depth > e.br_base) {
        char b = cp->brackets[cp->bracket_depth--].bracket;
        post(e, b == '(' ? ERR_UNCLOSED_PAREN : ERR_UNCLOSED_BRACKET, nullptr);
    }
    --cp->expr_nesting;
    *cursor = e.cur;
    *pos = e.pos;
    return cp->errors == 0 ? 1 : 0;
}

} // namespace

int compile_expression(cpd* cp, char** cursor, char** pos, int mode, uint32_t in_proc,
                       uint32_t file_id, uint32_t line) {
    Expr e;
    e.cp = cp;
    e.cur = *cursor;
    e.pos = *pos;
    e.mode = mode;
    e.in_proc = in_proc;
    e.file_id = file_id;
    e.line = line;
    begin_pass(e, cursor);
    if (mode == EXPR_MULTI_TARGET) {
        e.cur = skip_blanks(e.cur + 1);
        e.multi = true;
        e.mode = EXPR_TARGET;
    }
    auto stop = [&](int r) {
        // An error or failure: the cursor and position show where it happened.
        *cursor = e.cur;
        if (e.pos) *pos = e.pos;
        return r;
    };
    while (true) {
        char c = *e.cur;
        int r;
        if (c == 0) {
            return finish(e, cp->expr_nesting == 1, cursor, pos);
        } else if (c == '}') {
            e.cur = skip_blanks(e.cur + 1);
            continue;
        } else if (c == ' ') {
            r = blanks(e);
        } else if (c == '&') {
            r = address_of(e);
        } else if (c == '(' || c == '[') {
            r = open_bracket_step(e, c);
        } else if (c == ')' || c == ']') {
            r = close_bracket_step(e, c);
        } else if (c == ',') {
            r = separator(e);
        } else if (c == ';' && e.mode == EXPR_LIST_ITEM) {
            r = 1;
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
        if (r == 1) return finish(e, true, cursor, pos);  // the list item ended
        if (r == 2) return finish(e, false, cursor, pos); // the closing bracket ended it
        return stop(r);
    }
}
