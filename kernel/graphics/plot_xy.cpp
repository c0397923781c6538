// plot_draw_xy: the drawer of the xy family (xy, scatter, log, bar,
// horizontal bar, box, frequency histogram and the spanning bars and
// lines). Two data arguments, an optional plotControl first; one curve per
// plotted column, all pointing into one data block (x half, then y half,
// each column contiguous) or into label lists.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "df_convert.h"
#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_data.h"
#include "linalg.h"
#include "opcodes.h"

using namespace plot;

namespace {

struct XyForm {
    int opcode;
    int type;
    bool add;
};

constexpr XyForm kForms[] = {
    {PLOTXY, GRAPH_XY, false},
    {PLOTADDXY, GRAPH_XY, true},
    {PLOTSCATTER, GRAPH_SCATTER, false},
    {PLOTADDSCATTER, GRAPH_SCATTER, true},
    {PLOTLOGLOG, GRAPH_LOG_LOG, false},
    {PLOTLOGX, GRAPH_LOG_X, false},
    {PLOTLOGY, GRAPH_LOG_Y, false},
    {PLOTBAR, GRAPH_BAR, false},
    {PLOTADDBAR, GRAPH_BAR, true},
    {PLOTBARH, GRAPH_HORIZONTAL_BAR, false},
    {PLOTADDBARH, GRAPH_HORIZONTAL_BAR, true},
    {PLOTBOX, GRAPH_BOX, false},
    {PLOTADDBOX, GRAPH_BOX, true},
    {PLOTHISTF, GRAPH_HIST_FREQUENCY, false},
    {PLOTADDHISTF, GRAPH_HIST_FREQUENCY, true},
    {PLOTADDVBAR, GRAPH_VERTICAL_SPAN_BAR, true},
    {PLOTADDHBAR, GRAPH_HORIZONTAL_SPAN_BAR, true},
    {PLOTADDVLINE, GRAPH_VERTICAL_SPAN_LINE, true},
    {PLOTADDHLINE, GRAPH_HORIZONTAL_SPAN_LINE, true},
};

bool text_x_allowed(int type) {
    switch (type) {
    case 1:
    case 2:
    case 8:
    case 13:
    case 14:
    case 15:
    case 16:
    case 27:
    case 28:
    case 29:
    case 30:
        return true;
    default:
        return false;
    }
}

// One data argument as the drawer sees it.
struct Data {
    ValueDescriptor* v = nullptr;
    int64_t rows = 0;
    int64_t cols = 0;     // plotted columns (1 for texts)
    int64_t elements = 0; // values or texts
    int textual = 0;      // 0 numbers, 1 strings, 2 text columns of a dataframe
    bool is_string = false;
};

// 0, or -1 when the value is of a wrong type for its role, or 30.
int classify(WorkspaceInfo* ws, ValueDescriptor* v, bool texts_allowed, Data* d) {
    d->v = v;
    const uint32_t t = type_code(v);
    if (t == STRING || t == STRARRAY) {
        if (!texts_allowed) return -1;
        d->textual = 1;
        d->is_string = t == STRING;
        // A row of texts is a list of labels, as a column of them is.
        d->rows = t == STRING ? 1 : label_rows(v);
        d->cols = 1;
        d->elements = t == STRING ? 1 : v->rows * v->cols;
        return 0;
    }
    if (int e = as_matrix(v)) return e;
    d->rows = v->rows;
    d->cols = v->cols;
    d->elements = v->rows * v->cols;
    if (value_is_dataframe(v) && dataframe_all_text_columns(ws, v) == 2) d->textual = 2;
    return 0;
}

// A one-element numeric argument that is NaN, infinite or missing.
bool single_not_finite(const Data& d) {
    if (d.textual || d.elements != 1) return false;
    return !std::isfinite(mat_data(d.v)[0]);
}

} // namespace

bool plot_check_dims(int type, int64_t xr, int64_t xc, int64_t yr, int64_t yc, bool x_string) {
    if (type == GRAPH_BAR && xr * xc == 1) return true;
    if (type == GRAPH_HORIZONTAL_BAR && yr * yc == 1) return true;
    if (!(xc == 1 || yc == 1 || xc == yc)) return false;
    const bool grouped = type == GRAPH_BOX || (type >= 10 && type <= 12);
    if (xr == yr) return true;
    if (!grouped) return false;
    if (type != GRAPH_BOX && yr * yc == 1) return true;
    if (xr * xc == 1) return true;
    if (xc == 1 && xr == yc) return true;
    // Box groups as a row: one group value over each column of y.
    if (type == GRAPH_BOX && xr == 1 && xc == yc) return true;
    return x_string && yc == 1;
}

int plot_draw_xy(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, int opcode) {
    const XyForm* form = nullptr;
    for (const XyForm& f : kForms)
        if (f.opcode == opcode) form = &f;
    Call c{ws, ctx, stack, hash, top, opcode};
    if (!form) return c.fail(ERR_BAD_EXPRESSION);
    const int type = form->type;
    try {
        if (int e = c.count(2, 3)) return c.fail(e);
        const ValueDescriptor* control = c.nargs == 3 ? c.arg(0) : nullptr;
        if (control)
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        const int wrong = control ? ERR_INPUT2_TYPE : ERR_INPUT1_WRONG_TYPE;

        ValueDescriptor* first = c.arg(c.nargs - 2);
        ValueDescriptor* second = c.arg(c.nargs - 1);
        const bool swapped = type == GRAPH_HORIZONTAL_BAR;
        Data x, y;
        int e = classify(ws, swapped ? second : first, text_x_allowed(type) && !swapped, &x);
        if (e > 0) return c.fail(e);
        if (e < 0) return c.fail(wrong);
        e = classify(ws, swapped ? first : second, swapped && !x.textual, &y);
        if (e > 0) return c.fail(e);
        if (e < 0) return c.fail(wrong);
        // An empty argument is refused as empty before its placeholder
        // element could be taken for a missing value.
        if (int err = c.refuse_empty(c.nargs - 2)) return err;
        if (single_not_finite(x))
            return report_arg_error(ctx, opcode, x.v, c.nargs, 0, stack, hash, top,
                                    ERR_NAN_INF_MISSING);
        if (single_not_finite(y))
            return report_arg_error(ctx, opcode, y.v, c.nargs, 0, stack, hash, top,
                                    ERR_NAN_INF_MISSING);
        if (!plot_check_dims(type, x.rows, x.cols, y.rows, y.cols, x.is_string))
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);

        const int64_t curves = std::max(x.cols, y.cols);
        const int64_t n = std::max(x.rows, y.rows);
        rec->set_curves(size_t(curves));
        if (int err = apply_control(c, *rec, control, type, form->add)) return c.fail(err);

        // One block, x part then y part, each as long as the curves read
        // into it: column k starts k rows of its argument in and runs n
        // values (a box curve reads element k). It is filled where the
        // arguments go; what the curves read beyond that is zeroed once the
        // wiring is known.
        const bool box_values = type == GRAPH_BOX;
        const int64_t x_part =
            std::max({x.elements, (x.cols - 1) * x.rows + n, box_values ? curves : int64_t(0)});
        const int64_t y_part = std::max({y.elements, x.elements, (y.cols - 1) * y.rows + n});
        std::unique_ptr<double[]> block(new double[size_t(x_part + y_part)]);
        double* xh = block.get();
        double* yh = xh + x_part;
        int64_t x_written = 0, y_written = 0;
        LabelList xl, yl;
        std::vector<double> positions;
        auto position_list = [&]() -> double* {
            if (positions.empty()) {
                positions.resize(size_t(n));
                for (int64_t i = 0; i < n; ++i) positions[size_t(i)] = double(i + 1);
            }
            return positions.data();
        };
        bool y_done = false;
        if (opcode == PLOTHISTF && y.elements == 1) {
            for (int64_t i = 0; i < x.elements; ++i) yh[i] = double(i + 1);
            transpose_real(mat_data(x.v), x.rows, x.cols, xh);
            x_written = y_written = x.elements;
            y_done = true;
        } else if (x.textual) {
            xl.build(ws, x.v, std::max(n, curves));
        } else if (!form->add && x.elements == 1 && (type == GRAPH_BAR || opcode == PLOTBOX)) {
            for (int64_t i = 0; i < n; ++i) xh[i] = double(i + 1);
            x_written = n;
        } else {
            transpose_real(mat_data(x.v), x.rows, x.cols, xh);
            x_written = x.elements;
        }
        if (!y_done) {
            if (y.textual) {
                yl.build(ws, y.v, std::max(n, curves));
            } else if (type == GRAPH_HORIZONTAL_BAR && y.elements == 1) {
                for (int64_t i = 0; i < n; ++i) yh[i] = double(i + 1);
                y_written = n;
            } else {
                transpose_real(mat_data(y.v), y.rows, y.cols, yh);
                y_written = y.elements;
            }
        }
        // Column k of x and of y: label lists have a column stride of their
        // own; numbers keep the argument's row count as stride.
        auto x_column = [&](int64_t k) -> void* {
            return x.textual ? static_cast<void*>(xl.column(k)) : xh + k * x.rows;
        };
        auto y_column = [&](int64_t k) -> void* {
            return y.textual ? static_cast<void*>(yl.column(k)) : yh + k * y.rows;
        };
        qwtCurve* cv = rec->curves.data();
        const bool box = type == GRAPH_BOX;
        if (x.cols == 1 && y.cols > 1) {
            for (int64_t k = 0; k < y.cols; ++k) {
                qwtCurve& cu = cv[k];
                if (opcode == PLOTBAR && !x.textual && k > 0)
                    cu.xData = position_list();
                else if (box)
                    cu.xData = x.textual ? static_cast<void*>(xl.entry(k)) : xh + k;
                else
                    cu.xData = x_column(0);
                cu.xLength = box ? 1 : uint64_t(n);
                cu.groupId = box ? 0 : int16_t(k);
                cu.yData = y_column(k);
                cu.yLength = uint64_t(n);
            }
        } else {
            for (int64_t k = 0; k < x.cols; ++k) {
                cv[k].xData = x_column(k);
                cv[k].xLength = box ? 1 : uint64_t(n);
            }
            if (y.cols == 1 && x.cols > 1) {
                for (int64_t k = 0; k < x.cols; ++k) {
                    cv[k].yData = opcode == PLOTBARH && !y.textual && k > 0
                                      ? static_cast<void*>(position_list())
                                      : y_column(0);
                    cv[k].yLength = uint64_t(n);
                    cv[k].groupId = int16_t(k);
                }
            } else {
                for (int64_t k = 0; k < y.cols; ++k) {
                    cv[k].yData = y_column(k);
                    cv[k].yLength = uint64_t(n);
                    cv[k].groupId = box ? 0 : int16_t(k);
                }
            }
        }
        // A column read past the argument's own values (a one-element x
        // against several rows) meets zeros.
        auto zero_gap = [&](double* part, int64_t size, int64_t written) {
            int64_t extent = written;
            for (int64_t k = 0; k < curves; ++k)
                for (auto [p, len] : {std::pair{cv[k].xData, cv[k].xLength},
                                      std::pair{cv[k].yData, cv[k].yLength}}) {
                    const double* d = static_cast<const double*>(p);
                    if (d >= part && d < part + size)
                        extent = std::max(extent, int64_t(d - part) + int64_t(len));
                }
            std::fill(part + written, part + std::min(extent, size), 0.0);
        };
        zero_gap(xh, x_part, x_written);
        zero_gap(yh, y_part, y_written);
        for (int64_t k = 0; k < curves; ++k) {
            qwtCurve& cu = cv[k];
            if (type == GRAPH_VERTICAL_SPAN_BAR || type == GRAPH_VERTICAL_SPAN_LINE) {
                cu.zData = static_cast<double*>(cu.yData);
                cu.zLength = cu.yLength;
                cu.yData = nullptr;
                cu.yLength = 0;
            } else if (type == GRAPH_HORIZONTAL_SPAN_BAR || type == GRAPH_HORIZONTAL_SPAN_LINE) {
                cu.zData = static_cast<double*>(cu.xData);
                cu.zLength = cu.xLength;
                cu.xData = nullptr;
                cu.xLength = 0;
            }
            cu.useStringLabelsX = int16_t(x.textual);
            cu.useStringLabelsY = int16_t(y.textual);
        }
        if (int err = hand_off(c, *rec, type, form->add)) return c.fail(err);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
