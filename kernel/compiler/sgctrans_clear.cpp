// The clear and clearg statements: each named variable is assigned 0, or an
// empty sparse matrix when it is one, by ordinary assignment code.
#include <cstring>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans_clear.h"
#include "error_numbers.h"
#include "executer.h"
#include "globals.h"
#include "name_tables.h"

namespace {

// The value words and ASSIGN behind the target: 0, or spzeros(1, 1).
int emit_cleared_value(cpd* cp, char** pos, bool sparse) {
    // Emission stops at the first word that fails, and the nonzero result is passed up. The sparse
    // case takes six words, INTSCAL 1 INTSCAL 1 SPZEROS ASSIGN; the other takes three, INTSCAL 0
    // ASSIGN.
    if (sparse)
        return emit_code_word(cp, pos, INTSCAL) || emit_code_word(cp, pos, 1) ||
               emit_code_word(cp, pos, INTSCAL) || emit_code_word(cp, pos, 1) ||
               emit_code_word(cp, pos, SPZEROS) || emit_code_word(cp, pos, ASSIGN);
    return emit_code_word(cp, pos, INTSCAL) || emit_code_word(cp, pos, 0) ||
           emit_code_word(cp, pos, ASSIGN);
}

} // namespace

// Returns 1 once the whole list is compiled and -1 when emitting fails or the global lookup leaves
// status 1. Code is emitted name by name, so an error at a later name leaves the words of the
// earlier ones in place.
int compile_clear_statement(cpd* cp, char** cursor, char** pos, int global, uint32_t file_id,
                            uint32_t line) {
    char* p = skip_blanks(*cursor);
    while (true) {
        char name[33];
        // The loop returns here after each comma, so a list ending in one, as in "a,", finds no
        // name and is a syntax error. A name error that is already posted gets no second message.
        if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
            if (name_error_posted(cp)) return 0;
            return compiler_post_error(cp, ERR_SYNTAX, cp->stmt_start ? cp->stmt_start : p, file_id,
                                       line);
        }
        if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0)
            return compiler_post_error(cp, ERR_RESERVED_WORD,
                                       loop_counter_shown(cp, name, p).c_str(), file_id, line);

        uint32_t operand = 0;
        uint64_t reference = 0;
        bool done = false;
        // Locals are tried first, so a local hides a global of the same name; clearg skips them.
        if (!global && cp->proc_open && cp->locals) {
            uint32_t kind = 0;
            uint64_t slot = local_symbol_lookup(cp, cp->locals, name, LOCAL_ASSIGN, &kind, nullptr,
                                                file_id, line);
            if (slot != LOCAL_NOT_FOUND) {
                if (kind == GSTRUCT || kind == PGSTRUCT)
                    return compiler_post_error(cp, ERR_STRUCT_REDEFINITION, name, file_id, line);
                operand = kind == SPARSEMAT ? LSPARSEMAT : LMAT;
                reference = slot;
                done = true;
            }
        }
        if (!done) {
            GlobalCompileState gs = compile_global_state(cp);
            // Inside a procedure, clear accepts only a global that exists already; clearg, or
            // either statement outside a procedure, may create it.
            const int mode = cp->proc_open && !global ? GLOBAL_FIND_ONLY : GLOBAL_FIND_OR_CREATE;
            int64_t off = compile_global_symbol(&gs, name, mode, 0, file_id, line);
            GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
            if (!rec) {
                // An error the lookup posted itself is not reported again as an undefined symbol.
                if (cp->stmt_errors) return 0;
                if (off >= 0 || mode == GLOBAL_FIND_ONLY)
                    return compiler_post_error(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
                return cp->status == 1 ? -1 : 0;
            }
            if (rec->kind == PROC || rec->kind == FUN || rec->kind == KEYWORD)
                return compiler_post_error(cp, ERR_FUNCTION_REDEFINITION, name, file_id, line);
            if (rec->kind == GSTRUCT || rec->kind == PGSTRUCT)
                return compiler_post_error(cp, ERR_STRUCT_REDEFINITION, name, file_id, line);
            // Only the global path gets here, so locals can still be cleared while global
            // assignment is barred.
            if (cp->no_global_assign)
                return compiler_post_error(cp, ERR_GLOBAL_ASSIGNMENT, name, file_id, line);
            if (cp->proc_open) cp->proc_flags |= 1;
            operand = rec->kind == SPARSEMAT ? uint32_t(SPARSEMAT) : uint32_t(MAT);
            reference = uint64_t(off);
        }
        const bool sparse = operand == SPARSEMAT || operand == LSPARSEMAT;
        // The target operand must precede the value words, as ASSIGN closes the sequence.
        if (emit_operand(cp, pos, nullptr, name, 1, reference, operand, file_id, line) ||
            emit_cleared_value(cp, pos, sparse))
            return -1;
        p = skip_blanks(p);
        if (*p != ',') break;
        p = skip_blanks(p + 1);
    }
    *cursor = p;
    // For "a b" the loop stops at b, with the code for a already emitted and the cursor moved to
    // b.
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}
