// The format, outwidth, lpwidth and prcsn statements: their run-time
// handlers change the workspace's print format words, the run's output width
// and the printer width.
#include <cstring>

#include "errors.h"
#include "print/print_internal.h"
#include "settings_word.h"

namespace {

// Runs the statements that set the form and width of later output. op_format reads a mask and
// field values from the code stream, applies them to the selected format words and, when the mask
// asks for it, takes a width and a precision from the stack. op_otwidth and op_lpwidth share
// read_width_operand, while op_precset drops its operand without reading it. Format words are
// changed through a local copy, so a refused value leaves the stored word as it was.
tbbAddressHash* holder_of(ExecContext* ctx) {
    return ctx ? ctx->freed_holder : nullptr;
}

// The number a width operand holds: a SCALAR, or a 1x1 MAT.
bool single_number(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && v->data) {
        *out = *static_cast<const double*>(v->data);
        return true;
    }
    return false;
}

void release_operand(WorkspaceInfo* ws, ValueDescriptor* v) {
    // A scalar keeps its number inside the descriptor, so it owns nothing to release.
    if (type_code(v) != SCALAR) value_release_typed(ws, v, 1);
}

// Posts a run-time error naming FORMAT, unwinds and fails.
int format_error(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top, int number) {
    uint32_t own_counter = 0;
    if (ctx)
        post_runtime_error(ctx, nullptr, number, "FORMAT", ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, number, "FORMAT", 0, 0, nullptr, 0, &own_counter);
    // The message is already posted, so raise_error gets the marker and not the number.
    return raise_error(ws, stack, holder_of(ctx), top, ERROR_ALREADY_POSTED);
}

// Each number is cut to 8 bits, so callers must check the range first: a precision of -1 would be
// stored as 255.
void set_width_precision(PrintFormatWord* w, int width, int precision) {
    *w = (*w & ~(pf::WIDTH_MASK | pf::PRECISION_MASK)) |
         ((uint32_t(width) & 0xFF) << pf::WIDTH_SHIFT) |
         ((uint32_t(precision) & 0xFF) << pf::PRECISION_SHIFT);
}

// String and string-array targets: a negative precision shows whole texts.
bool set_text_width(PrintFormatWord* w, double width, double precision) {
    // The comparisons are negated so that NaN is refused too. Precision has no lower bound here
    // because a negative one has its own meaning.
    if (!(width >= 0.0 && width <= 255.0) || !(precision <= 255.0)) return false;
    const int wi = int(width);
    if (precision < 0.0) {
        *w = (*w & ~pf::WIDTH_MASK) | (uint32_t(wi) << pf::WIDTH_SHIFT) | pf::ZERO_OR_WHOLE;
    } else {
        *w &= ~pf::ZERO_OR_WHOLE;
        set_width_precision(w, wi, int(precision));
    }
    return true;
}

// outwidth and lpwidth: one operand, a whole number 1-256.
int read_width_operand(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
                       int* width) {
    if (top - kept_stack_depth(ctx) != 1)
        return raise_error(ws, stack, holder_of(ctx), top, ERR_WRONG_PARAMETER_COUNT);
    ValueDescriptor* v = &stack[top];
    double x;
    const bool ok = single_number(v, &x);
    // The number is already copied to x, so the operand can go before the checks and no error
    // return has to release it.
    release_operand(ws, v);
    if (!ok) return raise_error(ws, stack, holder_of(ctx), top, ERR_NOT_SCALAR);
    // Fractions are cut, not refused: 256.9 gives 256, while 0.5 and NaN are out of range.
    if (!(x >= 1.0 && x < 257.0))
        return raise_error(ws, stack, holder_of(ctx), top, ERR_ARGUMENT_OUT_OF_RANGE);
    *width = int(x);
    return top - 1;
}

// Changes one of the workspace's format words as a whole (setting_read):
// false when change refuses the new value.
template <class Change>
bool change_format_word(PrintFormatWord& word, Change change) {
    PrintFormatWord w = setting_read(word);
    if (!change(&w)) return false;
    setting_write(word, w);
    return true;
}

bool apply_fields(PrintFormatWord& word, const PrintFormatOverride& ov) {
    return change_format_word(word, [&](PrintFormatWord* w) {
        apply_format_fields(w, ov.mask, ov.value, true);
        return true;
    });
}

} // namespace

int op_format(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
              const char** cursor) {
    PrintFormatOverride ov;
    // The code stream holds a four-byte mask and then a four-byte value; memcpy reads them without
    // needing alignment.
    memcpy(&ov.mask, *cursor, 4);
    memcpy(&ov.value, *cursor + 4, 4);
    *cursor += 8;
    // These fields are stored before the operands are looked at, so they stay changed when an
    // operand is refused below.
    if (ov.mask & pfmask::STRARRAY) apply_fields(ws->string_array_format, ov);
    if (ov.mask & pfmask::STRING) apply_fields(ws->string_format, ov);
    if (ov.mask & pfmask::MATRIX) apply_fields(ws->matrix_format, ov);

    const int kept = kept_stack_depth(ctx);
    if (!(ov.mask & pfmask::OPERANDS)) return kept;
    if (top - kept != 2)
        return raise_error(ws, stack, holder_of(ctx), top, ERR_WRONG_PARAMETER_COUNT);

    double w, p;
    // The width lies below the precision. When the width is not a number, p is never set, so ok
    // must be tested before either is used.
    const bool ok = single_number(&stack[top - 1], &w) && single_number(&stack[top], &p);
    release_operand(ws, &stack[top - 1]);
    release_operand(ws, &stack[top]);
    if (!ok) return format_error(ws, ctx, stack, top, ERR_NOT_SCALAR);

    if (ov.mask & pfmask::MATRIX) {
        // A matrix takes no negative precision. These limits lie inside those of set_text_width,
        // so when a statement names both kinds of target, the text checks below cannot fail after
        // this one passes.
        if (!(w >= 0.0 && w <= 80.0 && p >= 0.0 && p <= 16.0))
            return format_error(ws, ctx, stack, top, ERR_ARGUMENT_OUT_OF_RANGE);
        change_format_word(ws->matrix_format, [&](PrintFormatWord* word) {
            set_width_precision(word, int(w), int(p));
            return true;
        });
    }
    const auto text_width = [&](PrintFormatWord* word) { return set_text_width(word, w, p); };
    if ((ov.mask & pfmask::STRARRAY) && !change_format_word(ws->string_array_format, text_width))
        return format_error(ws, ctx, stack, top, ERR_ARGUMENT_OUT_OF_RANGE);
    if ((ov.mask & pfmask::STRING) && !change_format_word(ws->string_format, text_width))
        return format_error(ws, ctx, stack, top, ERR_ARGUMENT_OUT_OF_RANGE);
    return top - 2;
}

int op_otwidth(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    int width = 0;
    const int r = read_width_operand(ws, ctx, stack, top, &width);
    // Without a context the operand is still consumed, but the width is kept nowhere.
    if (r >= 0 && ctx) ctx->output_width = width;
    return r;
}

int op_lpwidth(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    int width = 0;
    const int r = read_width_operand(ws, ctx, stack, top, &width);
    if (r >= 0) setting_write(ws->printer_width, int32_t(width));
    return r;
}

int op_precset(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    if (top - kept_stack_depth(ctx) != 1)
        return raise_error(ws, stack, holder_of(ctx), top, ERR_WRONG_PARAMETER_COUNT);
    release_operand(ws, &stack[top]);
    return top - 1;
}
