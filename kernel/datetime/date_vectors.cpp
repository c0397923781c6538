// Date vectors: rows of {year, month, day, hour, minute, second, weekday, day
// of year} in the local time of the process's zone, from and to POSIX seconds
// (utctodtv, dtvtoutc) and normalised (dtvnormal), over the engine's local
// calendar routines.
#include <cmath>
#include <cstdlib>

#include "datetime/date_intrinsics.h"
#include "df_metadata.h"
#include "errors.h"
#include "calendar.h"

namespace {

// Each entry point checks the operand in the top stack slot, converts it row by row through a
// CalendarFields record, puts the result back in the same slot and returns top. The two readers
// share dtv_operand for the check and field for the cells, and rows are written through write_row.
// Months run from 1 in the matrix and from 0 in the record, so write_row adds one and the readers
// subtract one. utctodtv and dtvtoutc fill a new buffer and release the operand afterwards, while
// dtvnormal works in place.
constexpr int64_t DTV_COLUMNS = 8;

bool flagged(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

// A field of a date vector, held to +-2^30 so that the carries of the
// normalisation stay inside 32 bits; NaN and missing fields read as 0.
int32_t field(double x) {
    constexpr double LIMIT = 1073741824.0;
    if (!(x == x)) return 0;
    // Converting a double outside the int32_t range is undefined, so the limits come first. The
    // cast then drops the fraction towards zero: 59.9 gives 59 and -0.5 gives 0.
    return static_cast<int32_t>(x > LIMIT ? LIMIT : (x < -LIMIT ? -LIMIT : x));
}

void write_row(double* row, int64_t stride, const CalendarFields& f) {
    const double v[DTV_COLUMNS] = {double(f.year),    double(f.month + 1), double(f.day),
                                   double(f.hour),    double(f.minute),    double(f.second),
                                   double(f.weekday), double(f.yearday)};
    for (int64_t k = 0; k < DTV_COLUMNS; ++k) row[k * stride] = v[k];
}

// The operand of the two date-vector readers: a MAT of 8 columns.
int dtv_operand(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top) {
    // The depth test must come first, as stack[top] belongs to the current frame only when top
    // lies above the frame's own top.
    if (top <= int(ctx->frame->top) || flagged(&stack[top]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* v = &stack[top];
    if (type_code(v) != MAT || v->cols != DTV_COLUMNS)
        return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE);
    return 0;
}

} // namespace

int intrinsic_utctodtv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        if (int rc = value_scalar_to_matrix(v)) return raise_error(ws, stack, hash, top, rc);
    } else if (flagged(v)) {
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    if (type_code(v) != MAT || v->cols > 1)
        return raise_error(ws, stack, hash, top, ERR_NOT_SCALAR);
    const int64_t r = v->rows;
    // An empty operand still asks for one double, because malloc(0) may return null and would then
    // be reported as lack of memory.
    auto* out = static_cast<double*>(malloc(sizeof(double) * size_t(r ? r * DTV_COLUMNS : 1)));
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const auto* t = static_cast<const double*>(v->data);
    for (int64_t i = 0; i < r; ++i) {
        CalendarFields f;
        // Rounding down keeps times before 1970 in their own second: -0.5 becomes -1, where a cast
        // would give 0. NaN and infinities turn into the row of second 0 and raise no error.
        seconds_to_datetime(&f, std::isfinite(t[i]) ? std::floor(t[i]) : 0.0);
        write_row(out + i * DTV_COLUMNS, 1, f);
    }
    // t points into the operand's data, so the release has to wait until the loop is done.
    value_release_typed(ws, v);
    value_set_matrix(v, out, r, DTV_COLUMNS);
    return top;
}

int intrinsic_dtvtoutc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    if (int rc = dtv_operand(ws, ctx, stack, hash, top)) return rc;
    ValueDescriptor* v = &stack[top];
    value_drop_metadata(ws, v);
    const int64_t r = v->rows;
    auto* out = static_cast<double*>(malloc(sizeof(double) * size_t(r ? r : 1)));
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const auto* x = static_cast<const double*>(v->data);
    for (int64_t i = 0; i < r; ++i) {
        const double* row = x + i * DTV_COLUMNS;
        CalendarFields f{};
        f.year = field(row[0]);
        // The subtraction is done on the double, so a NaN month is still NaN in field and reads as
        // 0, which is January.
        f.month = field(row[1] - 1);
        f.day = field(row[2]);
        f.hour = field(row[3]);
        f.minute = field(row[4]);
        f.second = field(row[5]);
        f.weekday = field(row[6]);
        f.yearday = field(row[7]);
        out[i] = datetime_to_seconds(&f);
    }
    value_release_typed(ws, v);
    value_set_matrix(v, out, r, 1);
    return top;
}

int intrinsic_dtvnormal(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    if (int rc = dtv_operand(ws, ctx, stack, hash, top)) return rc;
    ValueDescriptor* v = &stack[top];
    // The rows are overwritten below, so borrowed data are copied first; otherwise the change
    // would show in the value that owns them.
    if (!value_owns_data(v)) {
        double* copy = owned_copy_buffer(v, v->count);
        if (!copy) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        v->data = copy;
        v->type &= ~tw::NOT_OWNED;
    }
    auto* x = static_cast<double*>(v->data);
    for (int64_t i = 0; i < v->rows; ++i) {
        double* row = x + i * DTV_COLUMNS;
        CalendarFields f{};
        f.year = field(row[0]);
        f.month = field(row[1] - 1);
        f.day = field(row[2]);
        f.hour = field(row[3]);
        f.minute = field(row[4]);
        f.second = field(row[5]);
        // The weekday and day-of-year cells of the input are not read; those two columns are
        // rewritten from the record after this call.
        normalize_datetime(&f);
        write_row(row, 1, f);
    }
    return top;
}
