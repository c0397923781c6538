// The import intrinsics: csvguessdialect and csvguessdialectf (the CSV dialect
// of a text or a file), __sniffdata (header, data rows and column types of a
// string array) and guessdateformat (the date format of a column of texts).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "import/import_handlers.h"
#include "import_sniff.h"
#include "opcodes.h"

namespace {

// Checks arguments on the value stack, hands them to the sniffing routines and turns what those
// find into stack values. Each handler first rejects bad operands; those with several results also
// make sure there is room for them. The multi-result handlers build everything in a zeroed local
// array, so that a failure can release it while the arguments are still in place for the error
// call. Only after full success does place_results swap arguments for results. The date handler
// has one result and overwrites its argument slot directly.
constexpr int kDefaultSniffLines = 200;

bool is_target(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

// True when no slot lies above the frame's own top: with both at 7 the difference is 0, with top
// at 8 it is 1. Handlers test this before they touch stack[top], which would otherwise lie outside
// the frame's operands.
int no_operand(const ExecContext* ctx, int top) {
    return top - int(ctx->frame->top) < 1;
}

// A column vector of doubles; 30 when out of memory.
int set_column(ValueDescriptor* v, const std::vector<double>& x) {
    // Callers must not pass an empty vector: malloc(0) may return null, which would be reported as
    // out of memory. They use value_set_empty for that case.
    auto* data = static_cast<double*>(std::malloc(x.size() * sizeof(double)));
    if (!data) return ERR_NO_MEMORY;
    std::copy(x.begin(), x.end(), data);
    value_set_matrix(v, data, int64_t(x.size()), 1);
    return 0;
}

// Also receives slots that were not filled yet, so callers must zero the array before the first
// step that can fail.
void release_all(WorkspaceInfo* ws, ValueDescriptor* results, int n) {
    for (int i = 0; i < n; ++i) value_release_typed(ws, &results[i]);
}

// The four dialect results (and skippedLines when five) into results[].
int dialect_values(const CSVDialect& d, ValueDescriptor* results, int n) {
    const char delimiter[2] = {d.delimiter, 0};
    const char quote[2] = {d.quoteChar, 0};
    // An early return leaves earlier strings in results; the caller releases them.
    if (int rc = value_set_string_copy(&results[0], delimiter)) return rc;
    if (int rc = value_set_string_copy(&results[1], quote)) return rc;
    value_set_scalar(&results[2], d.doubleQuote);
    value_set_scalar(&results[3], d.skipInitialSpace);
    if (n > 4) value_set_scalar(&results[4], d.skippedLines);
    return 0;
}

// Replaces the argument slots first .. top by the n results from first on.
int place_results(WorkspaceInfo* ws, ValueDescriptor* stack, int first, int top,
                  ValueDescriptor* results, int n) {
    // The arguments go first because the results land on the same slots. The descriptors are
    // copied as they are, so the caller must not release its results array afterwards. With first
    // 10 and five results, slots 10 to 14 are filled and 14 is the new top.
    for (int i = first; i <= top; ++i) value_release_typed(ws, &stack[i]);
    for (int i = 0; i < n; ++i) stack[first + i] = results[i];
    return first + n - 1;
}

} // namespace

int intrinsic_csvguessdialect(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top) {
    if (no_operand(ctx, top) || is_target(&stack[top]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    // The four results take slots top to top + 3, the first replacing the argument. For top 10 the
    // limit must be at least 14.
    if (ws->local_slot_limit <= top + 3)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    int err = 0;
    const char* text = value_text_first_checked(ws, &stack[top], &err);
    if (err || !text) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    CSVDialect d;
    sniff_csv_text(&d, text);
    ValueDescriptor results[4] = {};
    if (int rc = dialect_values(d, results, 4)) {
        release_all(ws, results, 4);
        return raise_error(ws, stack, hash, top, rc);
    }
    return place_results(ws, stack, top, top, results, 4);
}

int intrinsic_csvguessdialectf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    if (no_operand(ctx, top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(1, 2, CSVGUESSDIALECTF, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 2, CSVGUESSDIALECTF, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    // The marker sits just below the arguments: with top 12 and two arguments it is slot 10.
    // Results start on the marker itself, which is why it is released together with the arguments.
    const int marker = top - nargs;
    for (int i = marker + 1; i <= top; ++i)
        if (is_target(&stack[i])) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (ws->local_slot_limit <= marker + 4)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    int err = 0;
    const char* path = value_text_first_checked(ws, &stack[marker + 1], &err);
    if (err || !path) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    int lines = kDefaultSniffLines;
    if (nargs == 2) {
        const double x = value_get_scalar(&stack[marker + 2], &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        const double r = std::round(x);
        // Clamps before the cast, because converting an out-of-range double to int is undefined.
        // The negated comparison also catches NaN, which becomes INT32_MIN. So 199.5 rounds to 200
        // and 3e9 becomes INT32_MAX.
        lines = !(r > -2147483648.0) ? INT32_MIN : r > 2147483647.0 ? INT32_MAX : int(r);
    }
    CSVDialect d;
    sniff_csv_file(&d, path, lines);
    ValueDescriptor results[5] = {};
    if (int rc = dialect_values(d, results, 5)) {
        release_all(ws, results, 5);
        return raise_error(ws, stack, hash, top, rc);
    }
    return place_results(ws, stack, marker, top, results, 5);
}

// Leaves seven values from the marker slot up, in this order: import kind, header flag, header
// row, first data row, column types, date columns and their formats. Without date formats the last
// two are empty values, so the count stays the same.
int intrinsic_sniffdata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    if (no_operand(ctx, top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(1, 2, SNIFFDATA, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 2, SNIFFDATA, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    for (int i = marker + 1; i <= top; ++i)
        if (is_target(&stack[i])) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (ws->local_slot_limit <= marker + 6)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    const ValueDescriptor* data = &stack[marker + 1];
    if (type_code(data) != STRING && type_code(data) != STRARRAY)
        return report_arg_error(ctx, SNIFFDATA, data, nargs, 0, stack, hash, top,
                                ERR_TYPE_MISMATCH);
    double tolerance = 1.0;
    if (nargs == 2) {
        int err = 0;
        tolerance = value_get_scalar(&stack[marker + 2], &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    ColumnSniffResult r;
    sniff_value_columns(&r, data, ws->missing_value_text, tolerance);
    ValueDescriptor results[7] = {};
    int rc = 0;
    // An allocation failure in the vectors becomes an error code here instead of leaving the
    // handler, so the sniff result is still freed below.
    try {
        value_set_scalar(&results[0], r.importKind);
        value_set_scalar(&results[1], r.hasHeader);
        // Rows are reported counting from 1, which leaves 0 free to mean no header: headerRow 0
        // gives 1.
        value_set_scalar(&results[2], r.hasHeader ? r.headerRow + 1 : 0);
        value_set_scalar(&results[3], r.firstDataRow + 1);
        if (r.columnCount > 0)
            rc = set_column(&results[4],
                            std::vector<double>(r.columnTypes, r.columnTypes + r.columnCount));
        else
            rc = value_set_empty(&results[4]);
        if (!rc && r.dateFormats && !r.dateFormats->empty()) {
            std::vector<double> columns;
            std::vector<const char*> formats;
            // The loop must bind by reference: formats keeps c_str() pointers into the strings of
            // r.dateFormats, and a copied pair would leave them dangling.
            for (const auto& [column, format] : *r.dateFormats) {
                columns.push_back(column);
                formats.push_back(format.c_str());
            }
            rc = set_column(&results[5], columns);
            if (!rc)
                rc =
                    value_set_string_array(&results[6], int64_t(formats.size()), 1, formats.data());
        } else if (!rc) {
            rc = value_set_empty(&results[5]);
            if (!rc) rc = value_set_empty(&results[6]);
        }
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    // Must come after the last use of r, since the type, column and format results are all built
    // from its memory.
    free_column_sniff_result(r);
    if (rc) {
        release_all(ws, results, 7);
        return raise_error(ws, stack, hash, top, rc);
    }
    return place_results(ws, stack, marker, top, results, 7);
}

int intrinsic_guessdateformat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top) {
    if (no_operand(ctx, top) || is_target(&stack[top]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    // A string array qualifies only as a single row or column: 1 x 4 and 4 x 1 pass, 3 x 2 is a
    // type mismatch.
    const bool vector = type_code(x) == STRARRAY && (x->rows == 1 || x->cols == 1);
    if (type_code(x) != STRING && !vector)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    char* format = nullptr;
    const int32_t length = guess_value_date_format(x, &format);
    // Two failures are told apart: a negative length is a type mismatch, while a null format with
    // any other length means memory ran out.
    if (length < 0) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    if (!format) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // The old value is released only now, after the guess has read it and both error checks have
    // passed, because the result reuses its slot.
    value_release_typed(ws, x);
    value_set_string(x, format, length);
    return top;
}
