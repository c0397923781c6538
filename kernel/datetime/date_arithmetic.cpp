// Date arithmetic on DtScalar values and POSIX seconds: amounts of a unit
// added (timedeltadt, timedeltaposix), differences (timediffdt,
// timediffposix), sequences (seqadt, seqaposix) and dttoposix. The DT and
// POSIX forms share a handler and pick their conversions by opcode; the
// POSIX forms also take dates written in the default date-time pattern.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "date_text.h"
#include "datetime.h"
#include "datetime/date_intrinsics.h"
#include "df_metadata.h"
#include "errors.h"
#include "opcodes.h"

namespace {

using ToFields = int (*)(DateTimeFields*, double, double);
using FromFields = double (*)(DateTimeFields*, double);

struct Conversions {
    ToFields to_fields;
    FromFields from_fields;
    bool posix;
};

bool conversions_of(int opcode, Conversions* c) {
    switch (opcode) {
    case TIMEDELTADT:
    case SEQADT:
        *c = {dt_to_fields, fields_to_dt, false};
        return true;
    case TIMEDELTAPOSIX:
    case SEQAPOSIX:
        *c = {posix_to_fields, tm_to_posix, true};
        return true;
    case TIMEDIFFDT:
    case DTTOPOSIX:
        *c = {dt_to_fields, tm_to_posix, false};
        return true;
    case TIMEDIFFPOSIX:
        *c = {nullptr, nullptr, true};
        return true;
    default:
        return false;
    }
}

bool flagged(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

// A date operand as a MAT: a SCALAR is made a 1x1 matrix; texts of the
// POSIX forms are read under the default date-time pattern.
int read_date(WorkspaceInfo* ws, ValueDescriptor* v, bool posix, bool as_dataframe) {
    if (posix && (type_code(v) == STRING || type_code(v) == STRARRAY))
        return parse_default_datetime_strings(ws, v, as_dataframe ? 1 : 0);
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v);
    return type_code(v) == MAT ? 0 : ERR_TYPE_MISMATCH;
}

int read_number(const ValueDescriptor* v, double* x) {
    int err = 0;
    *x = value_get_scalar(v, &err);
    return err ? ERR_TYPE_MISMATCH : 0;
}

int read_unit(WorkspaceInfo* ws, const ValueDescriptor* v, int* unit) {
    int err = 0;
    const char* text = value_text_first_checked(ws, v, &err);
    if (err || !text) return ERR_TYPE_MISMATCH;
    *unit = time_unit_code(text);
    return *unit < 0 ? ERR_INVALID_ARGUMENT : 0;
}

// Gives v data of its own (a copy when it borrows); 0 or 30.
int own_data(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    double* copy = owned_copy_buffer(v, v->count);
    if (!copy) return ERR_NO_MEMORY;
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

// Adds k to the unit's field, held to +-2^30 so that the carries stay inside
// 32 bits (such dates are beyond the supported range).
void add_to_unit(DateTimeFields* f, int unit, int k) {
    int32_t* field = unit == UNIT_YEAR     ? &f->year
                     : unit == UNIT_MONTH  ? &f->month
                     : unit == UNIT_DAY    ? &f->day
                     : unit == UNIT_HOUR   ? &f->hour
                     : unit == UNIT_MINUTE ? &f->minute
                     : unit == UNIT_SECOND ? &f->second
                                           : &f->milliseconds;
    constexpr int64_t LIMIT = int64_t(1) << 30;
    const int64_t sum = int64_t(*field) + k;
    *field = static_cast<int32_t>(sum > LIMIT ? LIMIT : (sum < -LIMIT ? -LIMIT : sum));
}

// Whole seconds of a normalised record since 0001-01-01 00:00:00.
int64_t elapsed_seconds(const DateTimeFields& f) {
    return days_since_year_one(&f) * 86400 + int64_t(f.hour) * 3600 + int64_t(f.minute) * 60 +
           f.second;
}

// Adds k of the unit to a normalised record; the conversion that follows
// normalises it. Years and months step their field, so a day 3 to 13 of
// September 1752 that such a step lands on reads forward, as that day does
// when written. Days, hours, minutes and seconds count elapsed time: the
// field step gives that everywhere but on a step back from 14 September 1752
// or later into the eleven days left out before it, which the normalisation
// would read forward (14 September less a day giving 24 September); such a
// step is rebuilt from the elapsed seconds.
void step_record(DateTimeFields* f, int unit, int32_t k) {
    const DateTimeFields before = *f;
    add_to_unit(f, unit, k);
    const int64_t unit_seconds = unit == UNIT_DAY      ? 86400
                                 : unit == UNIT_HOUR   ? 3600
                                 : unit == UNIT_MINUTE ? 60
                                 : unit == UNIT_SECOND ? 1
                                                       : 0;
    if (!unit_seconds) return;
    DateTimeFields after = *f;
    normalize_fields(&after);
    if (before.year != 1752 && after.year != 1752) return;
    const int64_t wanted = elapsed_seconds(before) + int64_t(k) * unit_seconds;
    if (elapsed_seconds(after) == wanted) return;
    DateTimeFields g;
    if (posix_to_fields(&g, double(wanted - DAY_NUMBER_1970 * 86400), 0)) return;
    f->year = g.year;
    f->month = g.month;
    f->day = g.day;
    f->hour = g.hour;
    f->minute = g.minute;
    f->second = g.second;
}

int32_t round_to_int32(double x) {
    const double r = std::round(x);
    if (!(r >= -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

} // namespace

int time_unit_code(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    static constexpr struct {
        const char* prefix;
        int code;
    } UNITS[] = {{"year", UNIT_YEAR},  {"mon", UNIT_MONTH},  {"day", UNIT_DAY},
                 {"hour", UNIT_HOUR},  {"min", UNIT_MINUTE}, {"sec", UNIT_SECOND},
                 {"msec", UNIT_MILLI}, {"milli", UNIT_MILLI}};
    for (const auto& u : UNITS)
        if (strncasecmp(text, u.prefix, std::strlen(u.prefix)) == 0) return u.code;
    return -1;
}

namespace {

// The difference of the whole seconds of a and b: as 64-bit integers where
// both and their difference fit (the difference is then exact), else in
// doubles, as the unit of seconds takes it: a missing date (or another NaN)
// stays missing, an infinity stays infinite, and a number of seconds beyond
// 64 bits keeps its size.
double whole_seconds_difference(double a, double b) {
    constexpr double LIMIT = 9223372036854775808.0; // 2^63
    const double fa = std::floor(a), fb = std::floor(b);
    int64_t d;
    if (std::fabs(fa) < LIMIT && std::fabs(fb) < LIMIT &&
        !__builtin_sub_overflow(int64_t(fa), int64_t(fb), &d))
        return double(d);
    return fa - fb;
}

} // namespace

double posix_time_difference(int unit, double a, double b) {
    switch (unit) {
    case UNIT_MILLI:
        return std::round((a - b) * 1000);
    case UNIT_SECOND:
        return a - b;
    case UNIT_MINUTE:
        return whole_seconds_difference(a, b) / 60;
    case UNIT_HOUR:
        return whole_seconds_difference(a, b) / 3600;
    case UNIT_DAY:
        return whole_seconds_difference(a, b) / 86400;
    default:
        return 0;
    }
}

namespace {

// The common checks of the date intrinsics: n operands above the frame,
// none an assignment target, and the opcode one of the two forms
// (calendar or POSIX) whose conversions it selects. 0, or the error.
int check_frame(const ExecContext* ctx, const ValueDescriptor* stack, int top, int n, int opcode,
                int calendar, int posix, Conversions* conv) {
    if (top - int(ctx->frame->top) < n) return ERR_BAD_EXPRESSION;
    for (int k = top - n + 1; k <= top; ++k)
        if (flagged(&stack[k])) return ERR_BAD_EXPRESSION;
    if (!conversions_of(opcode, conv) || (opcode != calendar && opcode != posix))
        return ERR_INVALID_FUNCTION_NUMBER;
    return 0;
}

} // namespace

int intrinsic_timedeltadt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    Conversions conv;
    if (const int e = check_frame(ctx, stack, top, 3, opcode, TIMEDELTADT, TIMEDELTAPOSIX, &conv))
        return raise_error(ws, stack, hash, top, e);
    ValueDescriptor* date = &stack[top - 2];
    double increment;
    int unit;
    int rc = read_date(ws, date, conv.posix, true);
    if (!rc) rc = read_number(&stack[top - 1], &increment);
    if (!rc) rc = read_unit(ws, &stack[top], &unit);
    if (!rc) rc = own_data(date);
    // A missing, NaN or infinite increment names no number of units to add
    // (a finite one beyond the dates steps to a date beyond them).
    if (!rc && !std::isfinite(increment)) rc = ERR_ARGUMENT_OUT_OF_RANGE;
    if (rc) return raise_error(ws, stack, hash, top, rc);
    const int32_t k = round_to_int32(increment);
    auto* x = static_cast<double*>(date->data);
    const int64_t n = date->rows * date->cols;
    for (int64_t i = 0; i < n; ++i) {
        DateTimeFields f;
        if (conv.to_fields(&f, x[i], 0))
            return raise_error(ws, stack, hash, top, ERR_ARGUMENT_OUT_OF_RANGE);
        step_record(&f, unit, k);
        x[i] = conv.from_fields(&f, 0);
    }
    value_release_typed(ws, &stack[top - 1]);
    value_release_typed(ws, &stack[top]);
    return top - 2;
}

int intrinsic_timediffdt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top, int opcode) {
    Conversions conv;
    if (const int e = check_frame(ctx, stack, top, 3, opcode, TIMEDIFFDT, TIMEDIFFPOSIX, &conv))
        return raise_error(ws, stack, hash, top, e);
    ValueDescriptor* a = &stack[top - 2];
    ValueDescriptor* b = &stack[top - 1];
    int unit;
    int rc = read_date(ws, a, conv.posix, false);
    if (!rc) rc = read_date(ws, b, conv.posix, false);
    if (!rc) rc = read_unit(ws, &stack[top], &unit);
    if (rc) return raise_error(ws, stack, hash, top, rc);
    if (unit < UNIT_DAY) {
        intrinsic_errorf(ws, "Unit specified is not supported for this function\n");
        return raise_error(ws, stack, hash, top, ERR_INVALID_ARGUMENT);
    }
    const bool a_one = a->rows == 1 && a->cols == 1, b_one = b->rows == 1 && b->cols == 1;
    const bool same = a->rows == b->rows && a->cols == b->cols;
    if (!same && !a_one && !b_one) {
        const bool conformable = (a->rows == b->rows || a->rows == 1 || b->rows == 1) &&
                                 (a->cols == b->cols || a->cols == 1 || b->cols == 1);
        return raise_error(ws, stack, hash, top,
                           conformable ? ERR_INCOMPATIBLE : ERR_INCOMPATIBLE_DIMENSIONS);
    }
    const int64_t rows = a_one ? b->rows : a->rows, cols = a_one ? b->cols : a->cols;
    const int64_t n = rows * cols;
    auto* out = static_cast<double*>(malloc(sizeof(double) * (n ? n : 1)));
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const auto* x = static_cast<const double*>(a->data);
    const auto* y = static_cast<const double*>(b->data);
    for (int64_t i = 0; i < n; ++i) {
        const double u = x[a_one && !same ? 0 : i], v = y[b_one && !same ? 0 : i];
        if (!conv.posix) {
            DateTimeFields f, g;
            const int bad_a = conv.to_fields(&f, u, 0), bad_b = conv.to_fields(&g, v, 0);
            if (bad_a || bad_b) {
                free(out);
                const bool single = bad_a ? a_one && !same : b_one && !same;
                return raise_error(ws, stack, hash, top,
                                   single ? ERR_ARGUMENT_OUT_OF_RANGE : ERR_INVALID_ARGUMENT);
            }
            out[i] = posix_time_difference(unit, std::floor(tm_to_posix(&f, 0)),
                                           std::floor(tm_to_posix(&g, 0)));
        } else {
            out[i] = posix_time_difference(unit, u, v);
        }
    }
    value_release_typed(ws, a);
    value_release_typed(ws, b);
    value_release_typed(ws, &stack[top]);
    value_set_matrix(a, out, rows, cols);
    return top - 2;
}

int intrinsic_seqadt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top, int opcode) {
    Conversions conv;
    if (const int e = check_frame(ctx, stack, top, 4, opcode, SEQADT, SEQAPOSIX, &conv))
        return raise_error(ws, stack, hash, top, e);
    ValueDescriptor* start = &stack[top - 3];
    double inc, count;
    int unit;
    int rc = read_date(ws, start, conv.posix, true);
    if (!rc && (start->rows != 1 || start->cols != 1)) rc = ERR_TYPE_MISMATCH;
    if (!rc) rc = read_number(&stack[top - 2], &inc);
    if (!rc) rc = read_unit(ws, &stack[top - 1], &unit);
    if (!rc) rc = read_number(&stack[top], &count);
    if (rc) return raise_error(ws, stack, hash, top, rc);
    const double c = std::round(count);
    if (!(c >= 1)) return raise_error(ws, stack, hash, top, ERR_ARGUMENT_OUT_OF_RANGE);
    // A missing, NaN or infinite step names no number of units between dates.
    if (c > 1 && !std::isfinite(inc))
        return raise_error(ws, stack, hash, top, ERR_ARGUMENT_OUT_OF_RANGE);
    const double first = static_cast<const double*>(start->data)[0];
    if (!conv.posix) {
        double probe = first;
        if (normalize_dt_scalar(&probe))
            return raise_error(ws, stack, hash, top, ERR_START_DATE_OUT_OF_RANGE);
    }
    if (c > 1e9) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const auto n = static_cast<int64_t>(c);
    auto* out = static_cast<double*>(malloc(sizeof(double) * size_t(n)));
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    if (n == 1) {
        out[0] = first;
    } else {
        DateTimeFields f;
        if (conv.to_fields(&f, first, 0)) {
            free(out);
            return raise_error(ws, stack, hash, top, ERR_ARGUMENT_OUT_OF_RANGE);
        }
        const int32_t s = round_to_int32(inc);
        for (int64_t k = 0; k < n; ++k) {
            out[k] = conv.from_fields(&f, 0);
            step_record(&f, unit, s);
        }
    }
    if (value_owns_data(start)) free(start->data);
    start->data = out;
    start->type &= ~(tw::NOT_OWNED | tw::EMPTY);
    start->count = uint64_t(n);
    start->rows = n;
    start->cols = 1;
    for (int k = top - 2; k <= top; ++k) value_release_typed(ws, &stack[k]);
    return top - 3;
}

int intrinsic_dttoposix(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top) || flagged(&stack[top]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    int rc = read_date(ws, v, false, false);
    if (!rc) rc = own_data(v);
    if (rc) return raise_error(ws, stack, hash, top, rc);
    auto* x = static_cast<double*>(v->data);
    const int64_t n = v->rows * v->cols;
    for (int64_t i = 0; i < n; ++i) {
        DateTimeFields f;
        if (dt_to_fields(&f, x[i], 0))
            return raise_error(ws, stack, hash, top, ERR_START_DATE_OUT_OF_RANGE);
        x[i] = tm_to_posix(&f, 0);
    }
    return top;
}
