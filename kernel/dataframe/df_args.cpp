// The argument frame of the dataframe intrinsics: marker, argument checks,
// preparation of the dataframe argument and column selectors.
#include "dataframe/df_args.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "dataframe/df_internal.h"
#include "error_numbers.h"
#include "errors.h"
#include "name_tables.h"

namespace df {

// Usable only after begin_marked has set n, since the reporter is told how many arguments lie
// below top. Handlers return the result directly.
int Call::fail(int number) const {
    return report_arg_error(ctx, opcode, nullptr, n, 0, stack, hash, top, number);
}

int Call::failf(int number, const char* format, ...) const {
    // The message is formatted here and cut at 1023 characters. It goes on behind a "%s", so that
    // a percent sign from a column name or argument is not read as a format a second time.
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return report_arg_errorf(ctx, opcode, nullptr, n, 0, stack, hash, top, number, "%s", text);
}

const char* Call::name() const {
    const char* s = intrinsic_name_by_code(opcode);
    // An opcode without a name gives an empty text, never null, because callers print it through
    // "%s".
    return s ? s : "";
}

int begin_marked(Call& c, int min, int max) {
    // A negative count means the number of arguments is wrong. No frame exists then, so the error
    // is raised directly and not through fail.
    c.n = count_marked_args(min, max, uint32_t(c.opcode), c.ctx->frame->top, c.stack, c.top);
    if (c.n < 0) {
        report_arg_count_error(min, max, uint32_t(c.opcode), c.ws, c.stack, c.top);
        return raise_error(c.ws, c.stack, c.hash, c.top, ERR_BAD_EXPRESSION);
    }
    // With top 9 and three arguments the marker is slot 6, and arg(0) to arg(2) are slots 7 to 9.
    c.marker = c.top - c.n;
    for (int i = c.marker + 1; i <= c.top; ++i)
        if (c.stack[i].type & tw::TARGET)
            return raise_error(c.ws, c.stack, c.hash, c.top, ERR_BAD_EXPRESSION);
    return 0;
}

int finish_marked(Call& c, int result_arg) {
    for (int k = 0; k < c.n; ++k)
        if (k != result_arg) value_release_typed(c.ws, c.arg(k));
    // The descriptor is copied whole, so its data passes to the marker slot. That is why the
    // result argument must be left out of the releases above.
    c.stack[c.marker] = *c.arg(result_arg);
    return c.marker;
}

int prepare_changing(WorkspaceInfo* ws, ValueDescriptor* x) {
    if (type_code(x) == MAT) {
        if (x->type & tw::EMPTY) return ERR_EMPTY_MATRIX;
        if (value_is_complex(x)) return ERR_INVALID_ARGUMENT;
        // A matrix passes without being made a dataframe; the caller installs the record itself.
        return 0;
    }
    const int rc = value_make_dataframe(ws, x, nullptr, false, nullptr);
    // value_make_dataframe reports some errors as negative numbers and others as positive ones;
    // both leave here positive.
    return rc < 0 ? -rc : rc;
}

int check_reading(const ValueDescriptor* x) {
    if (!value_has_metadata(x)) return ERR_NOT_DATAFRAME;
    if (x->type & tw::EMPTY) return ERR_EMPTY_MATRIX;
    if (value_is_complex(x)) return ERR_INVALID_ARGUMENT;
    return 0;
}

int selector_count(const ValueDescriptor* s, int64_t* count) {
    switch (type_code(s)) {
    case SCALAR:
    case STRING:
        *count = 1;
        return 0;
    case MAT:
    case STRARRAY:
        if (s->rows != 1 && s->cols != 1) return ERR_NOT_VECTOR;
        *count = s->rows * s->cols;
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}

int resolve_selector(WorkspaceInfo* ws, const ValueDescriptor* df, const ValueDescriptor* s,
                     std::vector<int64_t>* out) {
    int64_t n = 0;
    if (int rc = selector_count(s, &n)) return rc;
    out->clear();
    for (int64_t i = 0; i < n; ++i) {
        // Column 0 is a valid answer, so errors come back negative and are turned round here. The
        // list keeps the selector's order and its repeats.
        const int64_t c = column_index_from_value(ws, df, s, i);
        if (c < 0) return static_cast<int>(-c);
        out->push_back(c);
    }
    return 0;
}

int begin_reading(Call& c, const char* missing, std::vector<int64_t>* listed) {
    if (int rc = begin_marked(c, 1, 2)) return rc;
    ValueDescriptor* x = c.arg(0);
    if (int rc = check_reading(x)) return c.fail(rc);
    if (!metainfo_of(c.ws, x)) return c.failf(ERR_INVALID_ARGUMENT, missing, c.name());
    listed->clear();
    if (c.n == 2) {
        if (int rc = resolve_selector(c.ws, x, c.arg(1), listed)) return c.fail(rc);
    } else {
        for (int64_t i = 0; i < x->cols; ++i) listed->push_back(i);
    }
    return 0;
}

std::vector<std::pair<int32_t, int32_t>> sorted_pairs(const std::vector<int64_t>& columns) {
    std::vector<int32_t> flat;
    flat.reserve(columns.size() * 2);
    for (size_t k = 0; k < columns.size(); ++k) {
        // Each pair is the column and its place in the list: {3, 0, 3} gives (0,1), (3,0), (3,2),
        // so a caller can still find the type that belongs to a column.
        flat.push_back(static_cast<int32_t>(columns[k]));
        flat.push_back(static_cast<int32_t>(k));
    }
    if (columns.size() > 1) tbb_sort_struct_ints(flat.data(), static_cast<long>(columns.size()), 1);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t k = 0; k < columns.size(); ++k) out.emplace_back(flat[2 * k], flat[2 * k + 1]);
    return out;
}

} // namespace df
