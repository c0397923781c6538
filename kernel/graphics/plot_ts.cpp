// plot_draw_ts: time series against a column of dates or against dates
// generated from a start date and a frequency (plotts, plottslog, plottshf
// and their add forms), and the month-step date sequence they generate.
#include <cmath>
#include <new>
#include <string>

#include "datetime.h"
#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_ts.h"
#include "linalg.h"
#include "opcodes.h"

using namespace plot;

// Plots the columns of y as time series over one shared date column. The dates are either supplied
// as a vector or generated by date_sequence from a start date, and plot_draw_ts then fills one
// curve per column and finishes the date axes. Dates are numbers with decimal fields, the year in
// units of 1e10 and the month in units of 1e8. Dates and series share one block that the curves
// point into, so it must outlive hand_off.
int date_sequence(double* out, uint64_t n, int32_t step, double start) {
    if (n == 0) return 2;
    if (step < 1) return 3;
    double d = start;
    // The start is normalized in place first, since the split into year and month below relies on
    // the full decimal layout.
    if (!std::isfinite(d) || normalize_dt_scalar(&d)) return 1;
    const double year_unit = 1e10, month_unit = 1e8;
    double year = std::floor(d / year_unit) * year_unit;
    double month = std::floor(d / month_unit) * month_unit - year;
    // A start without a month counts as January, both in the first element and for the steps after
    // it.
    if (month == 0) {
        month = month_unit;
        d += month_unit;
    }
    out[0] = d;
    for (uint64_t i = 1; i < n; ++i) {
        month += double(step) * month_unit;
        // December stays in its own year because the test is strictly greater. From November 2020
        // with step 3, month becomes 14, so the year moves to 2021 and month to 2: 20210200000000.
        while (month > 12 * month_unit) {
            year += year_unit;
            month -= 12 * month_unit;
        }
        // Built from year and month alone; anything finer in the start date appears just in
        // out[0].
        out[i] = year + month;
    }
    return 0;
}

namespace {

// Ties an opcode to its graph type and to whether it adds to an existing graph.
struct TsForm {
    int opcode;
    int type;
    bool add;
};

constexpr TsForm kForms[] = {
    {PLOTTS, GRAPH_TIME_SERIES, false},        {PLOTADDTS, GRAPH_TIME_SERIES, true},
    {PLOTTSLOG, GRAPH_TIME_SERIES_LOG, false}, {PLOTADDTSLOG, GRAPH_TIME_SERIES_LOG, true},
    {PLOTTSHF, GRAPH_TIME_SERIES_HF, false},   {PLOTADDTSHF, GRAPH_TIME_SERIES_HF, true},
};

struct Unit {
    const char* name;
    int unit;
};

// The unit numbers are stored in the curves and select the default label format, so both uses must
// agree. The number 4 is not assigned.
constexpr Unit kUnits[] = {{"years", 1}, {"months", 2},  {"quarters", 3}, {"days", 5},
                           {"hours", 6}, {"minutes", 7}, {"seconds", 8},  {"milliseconds", 9}};

const char* default_format(int unit) {
    switch (unit) {
    case 1:
        return "YYYY";
    case 2:
        return "YYYY-MO";
    case 3:
        return "YYYY-QQ";
    case 5:
        return "MO-DD";
    case 6:
    case 7:
        return "HH:MI";
    case 8:
        return "HH:MI:SS";
    case 9:
        return "HH:MI:SS.zzz";
    default:
        return "";
    }
}

// The power of ten of a positive number, used to compare the lengths of two dates: 2020 gives 3
// and 20200101000000 gives 13.
int digits(double x) {
    return int(std::floor(std::log10(x)));
}

} // namespace

int plot_draw_ts(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, int opcode) {
    const TsForm* form = nullptr;
    for (const TsForm& f : kForms)
        if (f.opcode == opcode) form = &f;
    Call c{ws, ctx, stack, hash, top, opcode};
    if (!form) return c.fail(ERR_BAD_EXPRESSION);
    const int type = form->type;
    try {
        // The add forms may omit the frequency and be called with dates and y alone; the others
        // need a third argument, either a frequency or a plotControl.
        if (int e = c.count(form->add ? 2 : 3, 4)) return c.fail(e);
        const bool first_struct = type_code(c.arg(0)) == GSTRUCT;
        const ValueDescriptor* control = nullptr;
        // Four arguments must start with a plotControl. Three are ambiguous: a leading structure
        // means control, dates, y, and anything else means dates, frequency, y.
        if (c.nargs == 4 || (c.nargs == 3 && first_struct)) {
            control = c.arg(0);
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        }
        if (int e = c.refuse_empty(control ? 1 : 0)) return e;
        const int data_args = c.nargs - (control ? 1 : 0);
        ValueDescriptor* yv = c.arg(c.nargs - 1);
        ValueDescriptor* dates = c.arg(control ? 1 : 0);
        ValueDescriptor* freq = data_args == 3 ? c.arg(c.nargs - 2) : nullptr;
        if (as_matrix(yv) != 0) return c.fail(c.nargs == 4 ? ERR_INPUT4_TYPE : ERR_INPUT3_TYPE);
        const int dates_wrong = control ? ERR_INPUT2_TYPE : ERR_INPUT1_WRONG_TYPE;
        // Without a frequency argument the data are taken as monthly, twelve per year.
        int unit = 2;
        double frequency = 12;
        bool text_frequency = false;
        if (freq && (type_code(freq) == STRING || type_code(freq) == STRARRAY)) {
            if (type_code(freq) == STRARRAY && elements(freq) != 1) return c.fail(ERR_NOT_SCALAR);
            const std::string name = lower_text(value_text_first(ws, freq));
            unit = 0;
            // Milliseconds are matched just for the high-frequency type; for the other types unit
            // stays 0 and the name is refused.
            for (const Unit& u : kUnits)
                if (name == u.name && (u.unit != 9 || type == GRAPH_TIME_SERIES_HF)) unit = u.unit;
            if (!unit) return c.fail(ERR_INVALID_ARGUMENT);
            text_frequency = true;
            // A named unit describes dates that are supplied and generates none, so a vector of at
            // least two is required.
            if (type_code(dates) != MAT || elements(dates) < 2) return c.fail(dates_wrong);
        } else if (freq) {
            const uint32_t t = type_code(freq);
            if (t != SCALAR && t != MAT)
                return c.fail(c.nargs == 4 ? ERR_INPUT3_TYPE : ERR_INPUT2_TYPE);
            if (t == MAT && elements(freq) != 1) return c.fail(ERR_NOT_SCALAR);
            frequency = t == SCALAR ? freq->inl.d : mat_data(freq)[0];
            if (frequency == 4) {
                unit = 3;
            } else if (frequency == 12) {
                unit = 2;
            } else if (frequency == 1) {
                unit = 1;
            } else {
                return c.failf(ERR_INVALID_ARGUMENT,
                               "plotTS : Invalid frequency: %d. Valid options are monthly [12], "
                               "quarterly [4], or yearly [1]",
                               to_i32(frequency));
            }
        }
        if (!text_frequency) {
            if (int e = as_matrix(dates)) return c.fail(e > 0 ? e : dates_wrong);
            if (elements(dates) == 1) {
                const double d = mat_data(dates)[0];
                // The negated comparison refuses NaN as well as small numbers. A bare year such as
                // 1999 passes.
                if (!(d > 100) || !std::isfinite(d)) return c.fail(dates_wrong);
            }
        }
        const int64_t n = yv->rows, k = yv->cols;
        const bool start_only = elements(dates) == 1;
        if (!start_only) {
            if (dates->cols != 1)
                return c.failf(ERR_INCOMPATIBLE_DIMENSIONS,
                               "plotTS : x must only have 1 column, has %d", int(dates->cols));
            if (dates->rows != n)
                return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "plotTS : x must have same rows as y");
        }
        // The dates take the first n places and each series the next n. For n = 120 and k = 2 the
        // series start at 120 and 240 of 360.
        std::vector<double> block(size_t((k + 1) * n));
        if (start_only) {
            // The frequency becomes a step in months: 12 gives 1, 4 gives 3 and 1 gives 12. The
            // test of n keeps an empty series from being reported as a bad start date, since
            // date_sequence refuses a length of zero.
            if (n > 0 && date_sequence(block.data(), uint64_t(n), int32_t(12 / frequency),
                                       mat_data(dates)[0]))
                return c.fail(ERR_START_DATE_OUT_OF_RANGE);
        } else {
            const double* d = mat_data(dates);
            for (int64_t i = 1; i < n; ++i)
                if (!(d[i] >= d[i - 1]))
                    return c.failf(ERR_INVALID_ARGUMENT,
                                   "plotTS : date vector must be sorted and increasing");
            std::copy(d, d + n, block.begin());
        }
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(size_t(k));
        if (int e = apply_control(c, *rec, control, type, form->add)) return c.fail(e);
        transpose_real(mat_data(yv), n, k, block.data() + n);
        for (int64_t j = 0; j < k; ++j) {
            qwtCurve& cu = rec->curves[size_t(j)];
            cu.groupId = int16_t(j);
            cu.tsTimeUnit = int16_t(unit);
            // The curves share the single date column, while yData below skips it with j + 1.
            cu.xData = block.data();
            cu.xLength = uint64_t(n);
            cu.yData = block.data() + n * (j + 1);
            cu.yLength = uint64_t(n);
        }
        bool axis_done[2] = {false, false};
        for (int64_t j = 0; j < k; ++j) {
            // Axes are visited through the curves that use them, so an unused axis is left alone
            // and a shared one is handled once.
            const int a = rec->curves[size_t(j)].whichXAxis ? 1 : 0;
            if (axis_done[a]) continue;
            axis_done[a] = true;
            plotAxis& axis = rec->g.xAxis[a];
            // A first label given in a shorter form than the data, such as 2020 against
            // 20200101000000, is expanded by a one-element sequence so that both are on the same
            // scale.
            if (type != GRAPH_TIME_SERIES_HF && axis.firstLabeled > 0 && n > 0 &&
                digits(axis.firstLabeled) != digits(block[0])) {
                double full;
                if (date_sequence(&full, 1, 1, axis.firstLabeled))
                    return c.fail(ERR_START_DATE_OUT_OF_RANGE);
                axis.firstLabeled = full;
            }
            // A label format already set on the axis is kept; the unit's default fills in just an
            // empty one.
            if (!axis.ticLabelFormat[0]) put_text(axis.ticLabelFormat, default_format(unit));
        }
        if (int e = hand_off(c, *rec, type, form->add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
