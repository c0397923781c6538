// Labels, goto and gosub. Jumps may go forward: a jump to a label not yet
// defined leaves its slot in the reference list, which the label's
// definition fills. Jump distances are counted from the slot itself.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "error_numbers.h"
#include "flow.h"

namespace {

constexpr int LABEL_LIMIT = 500;

// Allocates the tables on first use; false (with the failure flag) when a
// table is full or cannot be allocated.
bool tables_ready(cpd* cp, bool reference) {
    if (!cp->labels)
        cp->labels = static_cast<CompilerLabel*>(std::calloc(LABEL_LIMIT, sizeof(CompilerLabel)));
    if (reference && !cp->label_refs)
        cp->label_refs =
            static_cast<LabelReference*>(std::calloc(LABEL_LIMIT, sizeof(LabelReference)));
    if (!cp->labels || (reference && !cp->label_refs) || cp->label_count >= LABEL_LIMIT ||
        (reference && cp->label_ref_count >= LABEL_LIMIT)) {
        cp->status = 1;
        return false;
    }
    return true;
}

int find_label(const cpd* cp, const char* name) {
    for (int i = 0; i < cp->label_count; ++i)
        if (strncasecmp(cp->labels[i].name, name, 32) == 0) return i;
    return -1;
}

int add_label(cpd* cp, const char* name, char* target) {
    CompilerLabel& l = cp->labels[cp->label_count];
    std::memset(&l, 0, sizeof l);
    std::snprintf(l.name, sizeof l.name, "%.32s", name);
    l.target = target;
    return cp->label_count++;
}

void write_distance(char* slot, const char* target) {
    const int64_t d = target - slot;
    std::memcpy(slot, &d, 8);
}

// The cross-reference line of a label: kind 1 where it is defined, 2 where
// a jump names it.
void label_xref(cpd* cp, int xref, const char* name, uint32_t kind, uint32_t file_id,
                uint32_t line) {
    if (xref && cp->ws && cp->ws->compiler_trace == 3)
        xref_write_line(cp, name, kind, file_id, line);
}

} // namespace

int label_tables_ready(cpd* cp) {
    return tables_ready(cp, true) ? 1 : 0;
}

void resolve_label_slot(cpd* cp, const char* name, char* slot, uint32_t file_id, uint32_t line) {
    int i = find_label(cp, name);
    if (i >= 0 && cp->labels[i].target != LABEL_UNDEFINED) {
        write_distance(slot, cp->labels[i].target);
        return;
    }
    if (i < 0) {
        i = add_label(cp, name, LABEL_UNDEFINED);
        cp->labels[i].file_id = file_id;
    }
    cp->label_refs[cp->label_ref_count++] = {uint64_t(i), slot, line};
}

void label_cross_reference(cpd* cp, int xref, const char* name, uint32_t file_id, uint32_t line) {
    label_xref(cp, xref, name, 2, file_id, line);
}

int compile_label(cpd* cp, char** cursor, char** pos, const char* name, int xref, uint32_t file_id,
                  uint32_t line) {
    (void)cursor;
    if (!tables_ready(cp, false)) return 0;
    int i = find_label(cp, name);
    if (i >= 0 && cp->labels[i].target != LABEL_UNDEFINED)
        return compiler_post_error(cp, ERR_REDEFINITION, name, file_id, line);
    // A jump arriving here re-establishes the source position.
    char* here = *pos;
    if (cp->line_markers && emit_file_marker(cp, file_id, line, pos)) return 0;
    here = *pos - (cp->line_markers && file_id ? 12 : 0);
    if (i < 0) {
        add_label(cp, name, here);
    } else {
        cp->labels[i].target = here;
        for (int r = 0; r < cp->label_ref_count; ++r)
            if (cp->label_refs[r].label == uint64_t(i))
                write_distance(cp->label_refs[r].position, here);
    }
    label_xref(cp, xref, name, 1, file_id, line);
    return 1;
}

int compile_goto_ref(cpd* cp, char** cursor, char** pos, int opcode, int xref, uint32_t file_id,
                     uint32_t line) {
    if (!tables_ready(cp, true)) return 0;
    char* p = skip_blanks(*cursor);
    char name[33];
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (cp->stmt_errors) return 0;
        return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    label_xref(cp, xref, name, 2, file_id, line);
    p = skip_blanks(p);
    if (*p == '(') {
        int r = compile_expression(cp, &p, pos, EXPR_ARGUMENTS, cp->proc_open, file_id, line);
        if (r != 1) return r;
        p = skip_blanks(p);
    }
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    *cursor = p;
    if (emit_code_word(cp, pos, uint32_t(opcode)) || emit_aligned_word(cp, pos, 0)) return -1;
    resolve_label_slot(cp, name, *pos - 8, file_id, line);
    return 1;
}
