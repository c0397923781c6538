// move(x): the result takes over the data of the variable x without a copy
// and x is emptied (a global becomes the lone-dot missing value, a local a
// 0 x 0 matrix). Anything that is not a plain variable able to give up its
// data is returned as it is, which reads like the variable itself.
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "exec_context.h"
#include "executer.h"
#include "globals.h"
#include "ops/ops_common.h"

namespace {

constexpr uint64_t LONE_DOT = 0x7FFFFFFF00000000ULL;

// The variable whose push stands right before the move word: its type code
// and its 8-byte operand (a global's record offset, a local's frame index).
// False when the code before the word is too short to hold a push.
bool pushing_operand(const ExecContext* ctx, const char* pc, uint32_t* code, uint64_t* operand) {
    const auto* w = reinterpret_cast<const uint32_t*>(pc);
    if (!ctx->block || pc - ctx->block < 5 * 4) return false;
    std::memcpy(operand, w - 3, sizeof(*operand));
    *code = w[-4] != 0 ? w[-4] : w[-5];
    return true;
}

// Whether a variable's slot may hand its block on: it owns it, or it holds
// data of the running call level.
bool can_give_up(uint32_t type, int32_t call_depth) {
    const uint32_t bits = type & tw::NOT_OWNED;
    if (bits == 0) return true;
    if (bits != tw::FRAME_OWNED) return false;
    return ((type & tw::FRAME_LEVEL_MASK) >> tw::FRAME_LEVEL_SHIFT) ==
           (static_cast<uint32_t>(call_depth) & 0xFFF);
}

} // namespace

int intrinsic_move(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, const char** cursor) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* arg = &stack[top];
    if (value_owns_data(arg) || type_code(arg) == SCALAR) return top;
    uint32_t code = 0;
    uint64_t operand = 0;
    if (!pushing_operand(ctx, *cursor, &code, &operand)) return top;

    ValueDescriptor* var = nullptr;
    bool lent = false;
    switch (code) {
    case LMAT:
    case LSTR:
    case LSTRARRAY:
    case LARRAY: {
        // Words before the move that name no slot of the frame pushed no
        // local: a text constant that the decoded runner lends without a
        // copy stands there, and is returned as it is.
        const int64_t slot = static_cast<int64_t>(ctx->frame->base) + static_cast<int64_t>(operand);
        if (operand == 0 || operand > uint64_t(ctx->frame->top) ||
            slot > static_cast<int64_t>(ctx->frame->top))
            return top;
        var = &stack[slot];
        // Only the variable whose block the argument shares gives it up.
        if (var->data != arg->data || !can_give_up(var->type, ctx->call_depth)) return top;
        lent = hand_block_to_borrower(ws, ctx, stack, top - 1, var);
        value_metainfo_decrement(ws, var);
        var->type = tw::NOT_OWNED | MAT;
        // The emptied slot keeps no pointer to the block it gave up: an
        // assignment of the moved value back into the same variable would
        // take the two for one and drop the block.
        var->data = nullptr;
        var->count = 0;
        var->rows = 0;
        var->cols = 0;
        std::memcpy(&var->inl, &LONE_DOT, sizeof(LONE_DOT));
        break;
    }
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY: {
        GlobalSymbolTable* g = ws->globals;
        // Likewise words that name no global record pushed no global.
        if (!g || operand == 0 || (operand & 63) || operand / 64 >= uint64_t(g->count))
            return top;
        GlobalSymbolRecord* rec = &g->records[operand / 64];
        var = &rec->value;
        // A global that owns its block carries the owner bits 0x8000 alone.
        if (var->data != arg->data || (var->type & tw::NOT_OWNED) != tw::BORROWED) return top;
        lent = hand_block_to_borrower(ws, ctx, stack, top - 1, var);
        rec->kind = SCALAR;
        value_metainfo_decrement(ws, var);
        var->type = tw::SCALAR_WORD;
        std::memcpy(&var->inl, &LONE_DOT, sizeof(LONE_DOT));
        break;
    }
    default:
        return top;
    }
    // A block that another slot holds too (the variable pushed before in the
    // same expression, `p(x, move(x))`, or an argument of a running
    // procedure that borrows it) has passed to that slot, as when the
    // variable is assigned: the result goes on in a copy.
    if (lent && value_take_own_copy(ws, arg))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    arg->type &= ~tw::NOT_OWNED;
    return top;
}
