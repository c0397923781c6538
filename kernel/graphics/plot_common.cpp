// The shared steps of the plot commands.
#include "graphics/plot_common.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graph_host_calls.h"

namespace plot {

// Carries a plot command from its stack arguments to the host and back. count() or fixed() has to
// succeed first, because they set marker and nargs, on which arg(), refuse_empty(), done() and
// done_with() rely. Members reads a structure by slot position and checks types and counts on the
// way, apply_control() converts a plotControl into the GraphRecord, and hand_off() passes that
// record to the host. Errors travel as numbers, 0 for none, until fail() raises them at the call's
// top.
int Call::count(int min, int max) {
    nargs = count_marked_args(min, max, uint32_t(code), ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(min, max, uint32_t(code), ws, stack, top);
        return ERR_BAD_EXPRESSION;
    }
    marker = top - nargs;
    has_marker = true;
    for (int i = marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET) return ERR_BAD_EXPRESSION;
    return 0;
}

// Needs at least n slots above the frame's top. With top = 5 and n = 1, marker becomes 4 and
// arg(0) is stack[5]; slot 4 is no marker here, so has_marker stays false and done() leaves that
// slot alone.
int Call::fixed(int n) {
    if (top - int(ctx->frame->top) < n) return ERR_BAD_EXPRESSION;
    nargs = n;
    // No marker below: done() pops exactly the arguments.
    marker = top - n;
    for (int i = marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET) return ERR_BAD_EXPRESSION;
    return 0;
}

int Call::fail(int number) const {
    return raise_error(ws, stack, hash, top, number);
}

int Call::refuse_empty(int from) const {
    for (int i = from; i < nargs; ++i)
        if (arg(i)->type & tw::EMPTY)
            return report_arg_error(ctx, code, arg(i), nargs, 0, stack, hash, top,
                                    ERR_EMPTY_MATRIX);
    return 0;
}

int Call::failf(int number, const char* format, ...) const {
    char text[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // The text is already formatted, and cut to 2047 characters if longer. Passing it through "%s"
    // keeps a percent sign inside it from being read as a conversion.
    intrinsic_errorf(ws, "%s", text);
    return fail(number);
}

void Call::warn(int number, const char* text) const {
    formatted_error r{};
    r.number = number;
    r.kind = ERROR_KIND_WARNING;
    r.line = ctx ? ctx->line : 0;
    put_text(r.text, text);
    print_formatted_error(ws, &r);
}

// After count() with top = 12 and nargs = 3, marker is 9: slots 10 to 12 are released and the new
// top is 8. After fixed(1) with top = 5, slot 5 is released and the new top is 4.
int Call::done() const {
    for (int i = marker + 1; i <= top; ++i) value_release_typed(ws, &stack[i]);
    // With a marker its slot goes too; the fixed forms have none.
    return has_marker ? marker - 1 : marker;
}

int Call::done_with(const ValueDescriptor& result) const {
    // The arguments go before result is stored, so result must neither refer to one of their slots
    // nor depend on data they own.
    for (int i = marker + 1; i <= top; ++i) value_release_typed(ws, &stack[i]);
    const int at = has_marker ? marker : marker + 1;
    stack[at] = result;
    return at;
}

bool struct_named(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, bool exact) {
    const char* def = struct_def_name(ws, v->inl.st.def_id);
    return exact ? std::strcmp(def, name) == 0 : strcasecmp(def, name) == 0;
}

int check_plotcontrol(WorkspaceInfo* ws, const ValueDescriptor* v) {
    // The type test has to come first: struct_named() reads a definition id that means something
    // only in a structure value.
    if (type_code(v) != GSTRUCT) return ERR_INPUT1_WRONG_TYPE;
    if (!struct_named(ws, v, "plotControl", true)) return ERR_STRUCT_ARGUMENT;
    return 0;
}

void put_text(char* dst, size_t size, const char* src) {
    if (!src) src = "";
    // size must be at least 1, since size - 1 would wrap round for 0. The scan stops at size - 1
    // bytes, so src is not read further than can be copied, and the terminator still fits.
    const size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

std::string lower_text(const char* s) {
    std::string out = s ? s : "";
    for (char& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

int16_t to_i16(double x) {
    if (!(x == x)) return 0;
    // The range tests precede the cast because converting a double outside the target's range is
    // undefined in C++. 40000.0 gives 32767, and -2.7 gives -2.
    if (x >= 32767.0) return 32767;
    if (x <= -32768.0) return -32768;
    return int16_t(x);
}

int32_t to_i32(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}

Members::Members(const ValueDescriptor* v) {
    if (!v || type_code(v) != GSTRUCT || !v->data || v->rows < 1 || v->cols < 1) return;
    if (v->inl.st.members <= 0) return;
    slots = static_cast<const StructMemberSlot*>(v->data);
    n = v->inl.st.members;
}

int64_t Members::numbers(int k) const {
    const StructMemberSlot* m = at(k);
    if (!m) return 0;
    const ValueDescriptor& v = m->value;
    // Two types are looked at: the one the slot declares and the one its value has now. A slot
    // declared MAT may hold a scalar, which counts as one number, while an empty matrix counts as
    // none even though it may have a placeholder element.
    if (m->type == SCALAR) return 1;
    if (m->type != MAT) return 0;
    if (v.type & tw::EMPTY) return 0;
    if (type_code(&v) == SCALAR) return 1;
    if (type_code(&v) != MAT || !v.data || v.rows < 0 || v.cols < 0) return 0;
    return v.rows * v.cols;
}

// Does no checking of its own: k and i must have passed numbers(k), otherwise at(k) may be null or
// the index may leave the matrix.
double Members::number(int k, int64_t i) const {
    const StructMemberSlot* m = at(k);
    if (m->type == SCALAR || type_code(&m->value) == SCALAR) return m->value.inl.d;
    return static_cast<const double*>(m->value.data)[i];
}

bool Members::first(int k, double* out) const {
    if (numbers(k) < 1) return false;
    *out = number(k, 0);
    return true;
}

// s must not be negative, as the remainder would be too. With 3 numbers, s = 5 reads element 2.
bool Members::cycled(int k, int64_t s, double* out) const {
    const int64_t n = numbers(k);
    if (n < 1) return false;
    *out = number(k, s % n);
    return true;
}

int64_t Members::texts(int k) const {
    const StructMemberSlot* m = at(k);
    if (!m || (m->type != STRING && m->type != STRARRAY)) return 0;
    const ValueDescriptor& v = m->value;
    if (!v.data) return 0;
    if (type_code(&v) == STRING) return 1;
    if (type_code(&v) != STRARRAY || v.rows < 0 || v.cols < 0) return 0;
    return v.rows * v.cols;
}

const char* Members::text(int k, int64_t i) const {
    return value_string_ptr_at(&at(k)->value, i);
}

const char* Members::first_text(int k) const {
    return texts(k) > 0 ? text(k, 0) : nullptr;
}

const char* Members::cycled_text(int k, int64_t s) const {
    const int64_t n = texts(k);
    return n > 0 ? text(k, s % n) : nullptr;
}

Members Members::nested(int k) const {
    const StructMemberSlot* m = at(k);
    if (!m || m->type != GSTRUCT) return Members();
    return Members(&m->value);
}

GraphRecord::~GraphRecord() {
    graph_release_attributes(&g);
}

// Replaces any earlier curves with zeroed ones and points the record at them. Resizing the vector
// in another way could move the curves and leave g.curves dangling.
void GraphRecord::set_curves(size_t n) {
    curves.assign(n, qwtCurve{});
    g.curves = curves.data();
    g.curveCount = int32_t(n);
}

int apply_control(const Call& c, GraphRecord& r, const ValueDescriptor* control, int type,
                  bool add) {
    if (!control) {
        r.g.usePreferences = 1;
        return 0;
    }
    // The conversion looks at curve 0's type to choose the style slots, so it is set here already;
    // hand_off() later sets it on all curves.
    if (!r.curves.empty()) r.curves[0].graphType = type;
    if (add) {
        const int n = graph_host::similar_curve_count(&r.g);
        // A negative count is a host status. If it maps to 0, the conversion goes ahead all the
        // same.
        if (n < 0) {
            if (int e = graph_host::map_status(c.ctx, n)) return e;
        }
    }
    // The conversion also converts the axes.
    if (int e = plotcontrol_to_graph(control, &r.g, r.g.curves, r.g.curveCount)) return e;
    plotcontrol_text_styles(&r.g, control);
    return 0;
}

int hand_off(const Call& c, GraphRecord& r, int type, bool add) {
    for (qwtCurve& curve : r.curves) curve.graphType = type;
    const int status = add ? graph_host::add_curves(&r.g) : graph_host::show_graph(&r.g);
    // The host made nothing of the graph: the program is told and goes on,
    // as with a graph that has no screen to go to.
    if (status == 1 && c.ctx) {
        ExecContext* ctx = c.ctx;
        post_runtime_error_kind2(ctx, nullptr, ERR_GRAPH_FAILURE, nullptr, ctx->file_id, ctx->line,
                                 ctx->src_file, ctx->src_line, &ctx->error_counter);
        return 0;
    }
    return graph_host::map_status(c.ctx, status);
}

int as_matrix(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) {
        // The EMPTY flag is saved and put back round the conversion, so that an empty scalar is
        // still recognised as empty once it is a matrix.
        const uint32_t keep = v->type & tw::EMPTY;
        if (value_scalar_to_matrix(v)) return ERR_NO_MEMORY;
        v->type |= keep;
    }
    return type_code(v) == MAT ? 0 : -1;
}

} // namespace plot
