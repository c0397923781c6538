// plotaddshape, plotaddarrow and plotaddtextbox: rectangles, ellipses,
// lines, arrows and text boxes added to the graph drawn last, one item per
// row of the coordinate arguments, styled by an optional plotAnnotation.
#include <new>
#include <string>
#include <vector>

#include "df_convert.h"
#include "error_numbers.h"
#include "errors.h"
#include "graphics/graph_host_calls.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_annotations.h"
#include "graphics/plot_common.h"
#include "opcodes.h"

using namespace plot;

// Turns the arguments of the three annotation commands into one plotAnnotation record and passes
// it to the graph host. Each command starts from the initial record, checks and converts its
// arguments, lays an optional style structure over the record, then fills in kind, count and
// points. The initial state has to come first, because the style step writes just the fields its
// structure supplies. Points and texts sit in local vectors that the record merely points into, so
// the host call is made while those vectors are alive. Host answers come back through map_status
// as engine error numbers, with 0 for success.
void annotation_record_init(plotAnnotation* a) {
    *a = plotAnnotation{};
    // These two follow the assignment above, which would set them back to zero.
    a->lineStyle = -1;
    a->lineWidth = -1.0;
}

// Reads the structure by member position, not by name, so the indices here must follow the member
// order of plotAnnotation; nested(0) is the text style. A member that yields no value leaves its
// field as it was, which is how the initial -1 values survive a partly filled style.
void annotation_style_from_struct(plotAnnotation* a, const ValueDescriptor* style) {
    const Members m(style);
    const Members text = m.nested(0);
    double v;
    if (text.first(0, &v)) a->textStyle.font.size = to_i32(v);
    if (const char* s = text.first_text(1)) put_text(a->textStyle.font.face, s);
    if (const char* s = text.first_text(2)) put_text(a->textStyle.color, s);
    if (text.first(4, &v)) a->textStyle.interpreter = to_i32(v);
    if (const char* s = m.first_text(1)) put_text(a->lineColor, s);
    // The width passes through to_i32 and back to double, so the record holds a whole number even
    // when the member has a fraction.
    if (m.first(2, &v)) a->lineWidth = double(to_i32(v));
    if (m.first(3, &v)) a->lineStyle = to_i32(v);
    // Both sizes are needed: a member with a single number changes neither end.
    if (m.numbers(4) >= 2) {
        a->arrowStartSize = to_i32(m.number(4, 0));
        a->arrowEndSize = to_i32(m.number(4, 1));
    }
    if (const char* s = m.first_text(6)) put_text(a->fillColor, s);
    // The structure gives opacity as a fraction and the record holds a percentage: 0.5 becomes 50.
    if (m.first(7, &v)) a->opacity = to_i32(100.0 * v);
    // Any nonzero entry selects axis 1, so {0, 2} gives x axis 0 and y axis 1. With fewer than two
    // numbers both indices stay 0.
    if (m.numbers(8) >= 2) {
        a->xAxisIndex = m.number(8, 0) != 0 ? 1 : 0;
        a->yAxisIndex = m.number(8, 1) != 0 ? 1 : 0;
    }
    if (m.first(9, &v)) a->alignmentKey = to_i32(v);
}

// Texts are compared by prefix and with case, so "lines" gives 2 while "Line" is refused. Other
// types go through value_get_int, and the number is stored without a range test here.
bool annotation_shape_code(const ValueDescriptor* v, int32_t* code) {
    const uint32_t t = type_code(v);
    if (t == STRING || t == STRARRAY) {
        const char* s = value_string_ptr(v);
        if (!s) return false;
        if (std::strncmp(s, "ellipse", 7) == 0) {
            *code = 1;
        } else if (std::strncmp(s, "rectangle", 9) == 0) {
            *code = 0;
        } else if (std::strncmp(s, "line", 4) == 0 || std::strncmp(s, "arrow", 5) == 0) {
            *code = 2;
        } else {
            return false;
        }
        return true;
    }
    return value_get_int(v, code) == 0;
}

// The caller must have turned xs and ys into matrices with at least count rows, since nothing is
// checked here. Storage runs row by row, so i * cols reaches the first column: with 3 columns, row
// 2 starts at element 6.
void annotation_points_from_values(std::vector<plotPoint>* out, const ValueDescriptor* xs,
                                   const ValueDescriptor* ys, int64_t count) {
    out->resize(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        (*out)[size_t(i)] = {mat_data(xs)[i * xs->cols], mat_data(ys)[i * ys->cols]};
}

namespace {

// Gives 0 or the error number for c.fail. With no host table installed, add_annotation answers
// -726 and map_status, having no map_result to call, turns it into 726.
int hand_off_annotation(const Call& c, plotAnnotation* a) {
    return graph_host::map_status(c.ctx, graph_host::add_annotation(a));
}

// Segments from (x0, y0) to (x1, y1), the four columns of rows from argument
// first on, handed off as an annotation of the given kind.
int hand_off_segments(const Call& c, plotAnnotation* a, int32_t kind, int first, int64_t rows) {
    // These vectors own the points and die on return, so the hand-off happens inside this function
    // and the record's point pointers must not be used afterwards.
    std::vector<plotPoint> starts, ends;
    annotation_points_from_values(&starts, c.arg(first), c.arg(first + 1), rows);
    annotation_points_from_values(&ends, c.arg(first + 2), c.arg(first + 3), rows);
    a->kind = kind;
    a->count = int32_t(rows);
    a->startPoints = starts.data();
    a->endPoints = ends.data();
    return hand_off_annotation(c, a);
}

// The %d is filled with c.nargs, which each use must pass along.
const char* kStructMessage =
    "Error: With %d input parameters, expected first input to be of type 'struct plotAnnotation'\n";

// The type test comes first, so struct_named is asked about structures alone.
bool is_annotation(WorkspaceInfo* ws, const ValueDescriptor* v) {
    return type_code(v) == GSTRUCT && struct_named(ws, v, "plotAnnotation", true);
}

} // namespace

// Arguments are an optional style, the shape, then x and y of the start and x and y of the end.
// Counting back from the end finds them in both forms: 5 arguments put the shape at 0 and the
// coordinates at 1 to 4, 6 put the style at 0, the shape at 1 and the coordinates at 2 to 5.
int plot_add_shape(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTADDSHAPE};
    // The point vectors can run out of memory; the catch below turns that into an engine error
    // instead of letting the exception leave the handler.
    try {
        plotAnnotation a;
        annotation_record_init(&a);
        if (int e = c.count(5, 6)) return c.fail(e);
        const int first = c.nargs - 4;
        for (int i = first; i < c.nargs; ++i) {
            // A positive result is an engine error number and is raised unchanged; a negative one
            // means the value cannot serve as a matrix and gets a message with its position
            // counted from 1.
            const int e = as_matrix(c.arg(i));
            if (e > 0) return c.fail(e);
            if (e < 0)
                return c.failf(ERR_INCORRECT_INPUT, "in 'plotAddShape': argument %d of wrong type",
                               i + 1);
        }
        const int64_t rows = c.arg(first)->rows;
        // hand_off_segments reads this many rows from all four arguments, so a shorter one would
        // be read past its end.
        for (int i = first + 1; i < c.nargs; ++i)
            if (c.arg(i)->rows != rows)
                return c.failf(ERR_INCOMPATIBLE, "plotAddShape : all coordinate vectors must have "
                                                 "the same number of rows\n");
        const bool styled = c.nargs == 6;
        if (styled) {
            if (!is_annotation(ws, c.arg(0)))
                return c.failf(ERR_INPUT1_WRONG_TYPE, kStructMessage, c.nargs);
            annotation_style_from_struct(&a, c.arg(0));
        }
        int32_t code = 0;
        // The error number follows the shape's position: second input when a style comes first,
        // otherwise the first.
        if (!annotation_shape_code(c.arg(first - 1), &code))
            return c.failf(styled ? ERR_INPUT2_TYPE : ERR_INPUT1_WRONG_TYPE,
                           "Error: specified shape type invalid\n");
        if (code > 3) return c.fail(ERR_OUT_OF_RANGE);
        if (int e = hand_off_segments(c, &a, code, first, rows)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

// Arguments are an optional style, the four coordinate vectors, then the arrow head size. The
// coordinates start at 0 with 5 arguments and at 1 with 6, so the head size is at first + 4.
int plot_add_arrow(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTADDARROW};
    try {
        plotAnnotation a;
        annotation_record_init(&a);
        if (int e = c.count(5, 6)) return c.fail(e);
        const int first = c.nargs - 5;
        for (int i = first; i < c.nargs; ++i) {
            const int e = as_matrix(c.arg(i));
            if (e > 0) return c.fail(e);
            if (e < 0)
                return c.failf(ERR_INCORRECT_INPUT, "in 'plotAddArrow': argument %d of wrong type",
                               i + 1);
        }
        const int64_t rows = c.arg(first)->rows;
        // Stops before the head size, whose row count has nothing to do with the number of arrows.
        for (int i = first + 1; i < first + 4; ++i)
            if (c.arg(i)->rows != rows)
                return c.failf(ERR_INCOMPATIBLE,
                               "in 'plotAddArrow': arg %d is %dx1, arg %d is %dx1, arg %d is %dx1",
                               first + 1, int(rows), first + 2, int(c.arg(first + 1)->rows),
                               first + 3, int(c.arg(first + 2)->rows));
        if (c.nargs == 6) {
            if (!is_annotation(ws, c.arg(0)))
                return c.failf(ERR_INPUT1_WRONG_TYPE, kStructMessage, c.nargs);
            annotation_style_from_struct(&a, c.arg(0));
        }
        // Read after the style, so the explicit argument replaces the start size the structure
        // gave.
        const ValueDescriptor* head = c.arg(first + 4);
        a.arrowStartSize = to_i32(mat_data(head)[0]);
        // A single head size leaves the end size as the style or the initial record set it: style
        // sizes {3, 5} with a head size of 10 give 10 and 5.
        if (elements(head) >= 2) a.arrowEndSize = to_i32(mat_data(head)[1]);
        // Kind 2 is the same code that annotation_shape_code gives for "line" and "arrow".
        if (int e = hand_off_segments(c, &a, 2, first, rows)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

// Arguments are an optional style, the text, x, y and an optional anchor text. The function
// settles which of the optional ones are present, checks that text, x and y agree in rows, then
// builds one text pointer and one point per row.
int plot_add_textbox(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTADDTEXTBOX};
    try {
        plotAnnotation a;
        annotation_record_init(&a);
        if (int e = c.count(3, 5)) return c.fail(e);
        const bool first_struct = type_code(c.arg(0)) == GSTRUCT;
        // Four arguments can mean two things, and the type of the first decides: a structure means
        // style, text, x, y, anything else means text, x, y, anchor. Five leave no choice, so the
        // first must then be a style.
        const bool styled = c.nargs == 5 || (c.nargs == 4 && first_struct);
        if (styled) {
            if (!is_annotation(ws, c.arg(0)))
                return c.failf(ERR_INPUT1_WRONG_TYPE, kStructMessage, c.nargs);
            annotation_style_from_struct(&a, c.arg(0));
        }
        const int at = styled ? 1 : 0;
        ValueDescriptor* tv = c.arg(at);
        ValueDescriptor* xs = c.arg(at + 1);
        ValueDescriptor* ys = c.arg(at + 2);
        // Four arguments from the text on mean that the last is an anchor: 5 with a style, or 4
        // without.
        const ValueDescriptor* anchor = c.nargs - at == 4 ? c.arg(at + 3) : nullptr;
        for (ValueDescriptor* v : {xs, ys}) {
            const int e = as_matrix(v);
            if (e > 0) return c.fail(e);
            if (e < 0) return c.fail(ERR_TYPE_MISMATCH);
        }
        // The codes are 0 for top or left, 1 for centred and 2 for the rest. A missing anchor and
        // one with no known word both end up as 2 and 2.
        int vertical = 2, horizontal = 2;
        if (anchor) {
            if (type_code(anchor) != STRING && type_code(anchor) != STRARRAY)
                return c.fail(ERR_TYPE_MISMATCH);
            const std::string s = lower_text(value_string_ptr(anchor));
            // Needs its own case because "center" contains neither "vcenter" nor "hcenter" and
            // would otherwise fall through to 2 and 2.
            if (s == "center") {
                vertical = horizontal = 1;
            } else {
                // The words are searched for anywhere in the lowered text, each direction by
                // itself: "Top HCenter" gives vertical 0 and horizontal 1.
                vertical = s.find("vcenter") != std::string::npos ? 1
                           : s.find("top") != std::string::npos   ? 0
                                                                  : 2;
                horizontal = s.find("left") != std::string::npos      ? 0
                             : s.find("hcenter") != std::string::npos ? 1
                                                                      : 2;
            }
        }
        const uint32_t tt = type_code(tv);
        const bool frame =
            tt == MAT && value_is_dataframe(tv) && dataframe_all_text_columns(ws, tv) == 2;
        if (tt != STRING && tt != STRARRAY && !frame) return c.fail(ERR_TYPE_MISMATCH);
        // A plain string counts as one row, so it goes with exactly one point.
        const int64_t text_rows = tt == STRING ? 1 : tv->rows;
        const int64_t rows = xs->rows;
        if (ys->rows != rows || text_rows != rows) return c.fail(ERR_INCOMPATIBLE);
        // One text per row: a text argument of several columns gives its
        // first column.
        std::vector<char*> texts(static_cast<size_t>(rows));
        std::vector<std::string> copies;
        // The reserve is required: texts keeps pointers into these strings, and a growing vector
        // would move them and leave the earlier pointers dangling, short strings above all, as
        // their characters are stored inside the string object.
        copies.reserve(size_t(rows));
        for (int64_t r = 0; r < rows; ++r) {
            if (tt == STRING) {
                texts[size_t(r)] = value_string_ptr(tv);
            } else if (tt == STRARRAY) {
                texts[size_t(r)] = value_string_ptr_at(tv, r * tv->cols);
            } else {
                const char* cell = value_text_at(ws, tv, r, 0);
                // The host has not been called yet, so a cell without text ends the command with
                // nothing added to the graph.
                if (!cell) return c.fail(ERR_INVALID_ARGUMENT);
                copies.emplace_back(cell);
                texts[size_t(r)] = copies.back().data();
            }
        }
        std::vector<plotPoint> starts;
        annotation_points_from_values(&starts, xs, ys, rows);
        a.texts = texts.data();
        a.count = int32_t(rows);
        a.startPoints = starts.data();
        // Taken from the argument's first column, the same column the points come from.
        a.xType = int32_t(dataframe_column_type(ws, xs, 0));
        a.yType = int32_t(dataframe_column_type(ws, ys, 0));
        a.kind = 3;
        a.originHorizontalPosition = horizontal;
        a.originVerticalPosition = vertical;
        if (int e = hand_off_annotation(c, &a)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
