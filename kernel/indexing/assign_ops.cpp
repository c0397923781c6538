// The opcodes that end an assignment statement (=, pop, { a, b } =) and the
// common store entry of whole-value assignment; the texts of code words for
// the executer's diagnostics.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "name_tables.h"
#include "opcodes.h"
#include "source_files.h"
#include "strucsup.h"

using namespace ixi;

namespace {

// Both tests are range checks, so they hold only while the code values between each pair of bounds
// stay contiguous. A target of such a form has its index operands on the stack just beneath it,
// counted in its pad_.
bool is_index_path_form(uint32_t code) {
    return (code >= DRIXGSTRUCT && code <= LDRIXGSTRUCTELEM) ||
           (code >= PRDRIXGSTRUCT && code <= LPRDRIXGSTRUCTELEM);
}

} // namespace

int assign_value(WorkspaceInfo* ws, ExecContext* ctx, int call_depth, ValueDescriptor* stack,
                 tbbAddressHash* holder, const FrameBounds* fb, ValueDescriptor* target,
                 ValueDescriptor* value, int top) {
    // At least two operands must lie above the floor: with floor 4, top 5 fails and top 6 passes.
    // The sum is taken in 64 bits so that it cannot overflow.
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (!(target->type & tw::TARGET)) return raise_error(ws, stack, holder, top, ERR_TOO_MANY_ARGS);
    return assign_whole_value(ws, ctx, call_depth, stack, holder, fb, target, value, top);
}

// The lookup returns null for a lent global as well as for a bad offset. When this returns false,
// massign_assign_pair settles the index and takes the ordinary indexed path.
bool store_deferred_element(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                            int call_depth, int top) {
    // A global that a running procedure's argument may borrow takes the
    // general store, which gives it a block of its own first.
    return store_deferred_element_with(
        [ws](uint64_t offset) -> GlobalSymbolRecord* {
            GlobalSymbolRecord* rec = global_symbol_record(ws, offset);
            return rec && !global_lent(rec) ? rec : nullptr;
        },
        stack, fb, call_depth, top);
}

// Stores the pair on top of the stack: the value at top, beneath it the target, or an index with
// its target at top - 2. It returns the new top, or the error result, which op_massign recognises
// by its being negative.
int massign_assign_pair(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                        tbbAddressHash* holder, const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (is_deferred_element_index(&stack[top - 1])) {
        // Target, index and value are all consumed here, hence three entries.
        if (store_deferred_element(ws, stack, fb, ctx->call_depth, top)) return top - 3;
        // The index must be settled before the type tests below, which choose between whole-value
        // and indexed assignment.
        if (int e = settle_element_index(&stack[top - 1]))
            return raise_error(ws, stack, holder, top, e);
    }
    if (type_code(&stack[top - 1]) != IND)
        return assign_value(ws, ctx, ctx->call_depth, stack, holder, fb, &stack[top - 1],
                            &stack[top], top);
    // A second index directly beneath the first means that no target stands where assign_indexed
    // would take it.
    if (type_code(&stack[top - 2]) == IND)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    return assign_indexed(ws, ctx, stack, holder, &stack[top], &stack[top - 1], &stack[top - 2],
                          top);
}

namespace {

// The value that a plain variable's target (a global's or a local's) names,
// with its global record where it is a global's; null for any other target.
ValueDescriptor* plain_target_value(WorkspaceInfo* ws, ValueDescriptor* stack,
                                    const FrameBounds* fb, const ValueDescriptor* target,
                                    GlobalSymbolRecord** rec) {
    *rec = nullptr;
    // The whole type word is compared, not just its code, so a target with any further bit set
    // goes to the general store. For a local, rows is a slot number relative to local_base; for a
    // global it is a byte offset into the record table.
    if (target->type == (tw::NOT_OWNED | tw::TARGET | LMAT))
        return &stack[fb->local_base + target->rows];
    if (target->type != (tw::NOT_OWNED | tw::TARGET | MAT)) return nullptr;
    // global_symbol_record's lookup, inline.
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    const uint64_t offset = uint64_t(target->rows); // negative: too large
    // The offset must fall exactly on a record and inside the table: twice the record size gives
    // records[2], while one byte more is rejected. A negative rows has become a huge unsigned
    // number and fails the count test.
    if (!g || offset % sizeof(GlobalSymbolRecord) != 0 ||
        offset / sizeof(GlobalSymbolRecord) >= g->count)
        return nullptr;
    *rec = &g->records[offset / sizeof(GlobalSymbolRecord)];
    return &(*rec)->value;
}

// A scalar into a plain variable that holds a scalar, the commonest store of
// a loop: no data to free, no metadata, no conversion. It is the scalar store
// of assign_whole_value without the dispatch: false, with nothing changed,
// where that store must take the pair.
bool store_scalar_into_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                              const ValueDescriptor* target, const ValueDescriptor* value) {
    if (type_code(value) != SCALAR) return false;
    GlobalSymbolRecord* rec;
    ValueDescriptor* V = plain_target_value(ws, stack, fb, target, &rec);
    // The old value must be a scalar too, since any other kind may hold a block or metadata that
    // the general store has to release.
    if (!V || type_code(V) != SCALAR) return false;
    set_scalar_result(V, value->inl.d);
    // The record keeps its own kind beside the value's type, and the two must agree after a store.
    if (rec) rec->kind = SCALAR;
    return true;
}

// { a, b, ... } = of scalars into plain variables that hold scalars (n
// targets, then n values, nothing else above the floor): each pair stored in
// place, the last first as the general store takes them. False, with nothing
// changed, where any pair needs that store: every pair is checked before the
// first store.
bool massign_scalars(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb, int64_t n,
                     int top) {
    // With floor 9, n = 2 and top 13, first is 10: targets lie at 10 and 11, values at 12 and 13,
    // and pair k joins first + k with first + n + k.
    const int64_t first = top - 2 * n + 1;
    for (int64_t k = 0; k < n; ++k) {
        GlobalSymbolRecord* rec;
        const ValueDescriptor* V = plain_target_value(ws, stack, fb, &stack[first + k], &rec);
        if (type_code(&stack[first + n + k]) != SCALAR || !V || type_code(V) != SCALAR)
            return false;
    }
    // The result can be ignored: the loop above has checked each pair, and storing a scalar leaves
    // its variable a scalar even if it is named twice. With { a, a } = of 1 and 2, the 2 is stored
    // first and a ends as 1.
    for (int64_t k = n - 1; k >= 0; --k)
        store_scalar_into_scalar(ws, stack, fb, &stack[first + k], &stack[first + n + k]);
    return true;
}

} // namespace

int op_assign(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              const FrameBounds* fb, int top) {
    // The operand count is tested before stack[top - 1] is read. If either condition fails,
    // massign_assign_pair repeats the count test and raises the error or does the full store.
    if (static_cast<int64_t>(fb->floor) + 1 < top &&
        store_scalar_into_scalar(ws, stack, fb, &stack[top - 1], &stack[top]))
        return top - 2;
    return massign_assign_pair(ctx, ws, stack, holder, fb, top);
}

// Operands come in the opposite order to op_assign: the target is on top and the value beneath it.
// With an index, the order from the top down is index, target, value.
int op_pop(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
           const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (is_deferred_element_index(&stack[top]))
        if (int e = settle_element_index(&stack[top]))
            return raise_error(ws, stack, holder, top, e);
    if (type_code(&stack[top]) != IND)
        return assign_value(ws, ctx, ctx->call_depth, stack, holder, fb, &stack[top],
                            &stack[top - 1], top);
    return assign_indexed(ws, ctx, stack, holder, &stack[top - 2], &stack[top], &stack[top - 1],
                          top);
}

int op_massign(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const FrameBounds* fb, const CodeWord** pc, int top) {
    const int64_t n = **pc;
    // The count word is skipped before any return, so pc stands past it on error paths too.
    ++*pc;
    const int64_t floor = fb->floor;
    int64_t avail = top - floor;
    // The count comes from the code: it must fit the operands before any is read.
    if (2 * n > avail) return raise_error(ws, stack, holder, top, ERR_FEWER_RETURNS);
    // Exactly 2 * n operands means that no index or path operands are present, which
    // massign_scalars relies on when it computes positions.
    if (n >= 1 && avail == 2 * n && massign_scalars(ws, stack, fb, n, top)) return int(floor);

    // Values that share a borrowed block with a value above them get a
    // private copy, so that storing one cannot disturb the other.
    if (n >= 2) {
        // The n values are the topmost entries. Each is compared only with those above it, which
        // are stored earlier; the topmost needs no copy.
        for (int64_t i = top - n + 1; i < top; ++i) {
            ValueDescriptor* v = &stack[i];
            const uint32_t own = v->type & tw::NOT_OWNED;
            if (type_code(v) == SCALAR || (own != tw::BORROWED && own != tw::FRAME_OWNED)) continue;
            for (int64_t j = i + 1; j <= top; ++j) {
                if (type_code(&stack[j]) == SCALAR || stack[j].data != v->data) continue;
                if (unshare(ws, v)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
                // One copy separates v from all the values above, and v->data has changed, so
                // further comparison would serve nothing.
                break;
            }
        }
    }
    // Never asks for zero bytes, for which malloc may return null and look like a lack of memory.
    ValueDescriptor* scratch =
        static_cast<ValueDescriptor*>(malloc((avail ? avail : 1) * sizeof(ValueDescriptor)));
    if (!scratch) return raise_error(ws, stack, holder, top, ERR_MULTIPLE_ASSIGN_MEMORY);
    if (n <= 0) {
        free(scratch);
        if (avail != n) return raise_error(ws, stack, holder, top, ERR_WRONG_RETURN_COUNT);
        return static_cast<int>(floor);
    }

    // The operands arrive as all targets, then all values, and are regrouped so that each value
    // lies directly above its own target. Scratch is filled from its end downwards: a, b, index,
    // x, y becomes a, x, b, index, y, the layout massign_assign_pair expects.
    int64_t w = avail;
    int64_t vp = top, tp = top - n;
    for (int64_t k = 0; k < n; ++k) {
        scratch[--w] = stack[vp--];
        if (tp > floor && type_code(&stack[tp]) == IND) {
            scratch[--w] = stack[tp--];
            --avail;
        }
        // Tells surplus values from a malformed stack. For one target a with values x and y, n is
        // 1 and avail 3: y is taken, x is found where a target should be, and 2 < 3 gives
        // ERR_MORE_RETURNS.
        if (tp <= floor || !(stack[tp].type & tw::TARGET)) {
            free(scratch);
            if (2 * n < avail) return raise_error(ws, stack, holder, top, ERR_MORE_RETURNS);
            internal_executer_error(ws, 299);
            return raise_error(ws, stack, holder, top, 0);
        }
        // A path target moves together with its index operands: a pad_ of 2 makes a group of three
        // entries, copied in their order with the target last.
        const int64_t group = is_index_path_form(type_code(&stack[tp])) ? stack[tp].pad_ + 1 : 1;
        if (tp - group < floor || w - group < 0) {
            free(scratch);
            return raise_error(ws, stack, holder, top, ERR_WRONG_RETURN_COUNT);
        }
        w -= group;
        memcpy(&scratch[w], &stack[tp - group + 1], group * sizeof(ValueDescriptor));
        tp -= group;
        avail -= group;
    }
    // avail has dropped by each index and target entry claimed, so only the n values may remain.
    // Equality also means that w has reached 0, which the copy below needs in order to stay inside
    // scratch.
    if (avail != n) {
        free(scratch);
        return raise_error(ws, stack, holder, top, ERR_WRONG_RETURN_COUNT);
    }
    // This only permutes the descriptors, so each ownership mark still exists once and no block
    // gains a second owner.
    memcpy(&stack[floor + 1], &scratch[w], (top - floor) * sizeof(ValueDescriptor));
    free(scratch);

    int t = top;
    for (int64_t k = 0; k < n; ++k) {
        t = massign_assign_pair(ctx, ws, stack, holder, fb, t);
        // A failure stops the remaining pairs, but those already stored keep their new values.
        if (t < 0) return t;
    }
    return static_cast<int>(floor);
}

// pc points at the words that follow the code and may be null; only the record codes read it. A
// code above 127 that nothing here recognises leaves an empty text.
char* opcode_text(WorkspaceInfo* ws, uint32_t code, char* text, size_t size, const CodeWord* pc) {
    static const struct {
        uint32_t code;
        const char* text;
    } named[] = {
        {3, "push real"},
        {4, "push integer"},
        {6, "push global matrix"},
        {7, "push local matrix"},
        {8, "procedure frame setup"},
        {9, "function frame setup"},
        {10, "push local string"},
        {12, "push string constant"},
        {13, "push global string"},
        {14, "push fn argument"},
        {19, "push global structure"},
        {20, "push local structure"},
        {21, "push global structure element"},
        {22, "push local structure element"},
        {23, "push global structure pointer"},
        {24, "push local structure pointer"},
        {25, "push structure element using global pointer"},
        {26, "push structure element using local pointer"},
        {27, "push structure using local pointer"},
        {30, "push dereferenced indexed global structure element"},
        {31, "push dereferenced indexed local structure element"},
        {32, "push structure using global structure pointer"},
        {36, "push dereferenced indexed global structure element using global structure pointer"},
        {FRET, "fn return"},
        {NEGATE, "unary -"},
        {CALL_LOC, "call using pointer"},
        {MASSIGN, "{ a, b , ... } ="},
        {ITERINIT, "for loop init"},
        {ITERBREAK, "for loop break"},
        {SIRBRK, "structure ]"},
        {SICOMMAOP, "structure comma"},
        {AMP_LGSTRUCT, "push address of local structure"},
        {AMP_GSTRUCT, "push address of global structure"},
        {STAR_LGSTRUCT, "push structure using local structure pointer"},
    };
    if (!size) return text;
    text[0] = '\0';
    for (const auto& e : named)
        if (e.code == code) {
            snprintf(text, size, "%s", e.text);
            return text;
        }
    // This must come after the table search, since many of the table's codes lie in this range.
    if (code <= 127) {
        snprintf(text, size, "unknown");
        return text;
    }
    switch (code) {
    case T_SRCLINE:
    case T_LINE:
        snprintf(text, size, "line number record(%u)", pc ? pc[0] : 0u);
        return text;
    case T_SRCFILE: {
        const uint32_t n = pc ? pc[0] : 0;
        // The name's bytes start in the word after their count. The precision limits the read to n
        // bytes, so no terminating NUL is needed.
        snprintf(text, size, "filename record('%.*s')", static_cast<int>(n),
                 pc ? reinterpret_cast<const char*>(pc + 1) : "");
        return text;
    }
    case T_FILE: {
        char name[1024] = "";
        if (pc && ws) source_file_name(ws->source_files, static_cast<int>(pc[0]), name);
        snprintf(text, size, "filename record('%s', %u)", name, pc ? pc[1] : 0u);
        return text;
    }
    default:
        break;
    }
    if (const char* name = intrinsic_name_by_code(static_cast<int>(code)))
        snprintf(text, size, "%s", name);
    return text;
}

void print_exec_position(ExecContext* ctx, int level) {
    char name[1024] = "";
    if (ctx->ws) source_file_name(ctx->ws->source_files, static_cast<int>(ctx->file_id), name);
    printf("%d %5d  %s", level, ctx->line, name);
    if (level == 2) printf(" : ");
}
