// indcv, indnv and findsequence: where the elements of one column lie in
// another (character elements without regard to case, or numbers by one of
// three matching ways), and the runs of one value in a column. A lookup
// that finds nothing gives the missing value written as a lone dot.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_convert.h"
#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "sets/set_intrinsics.h"
#include "sort_orders.h"

// The length is tested first, so a zero length counts as equal and memcmp is never reached with
// it. The result is only 1 or 0, without memcmp's ordering, and the signature matches
// bytes_differ_nocase so that indcv can pick either through one pointer.
int bytes_differ(const void* a, const void* b, size_t n) {
    return n != 0 && std::memcmp(a, b, n) != 0 ? 1 : 0;
}

int bytes_differ_nocase(const void* a, const void* b, size_t n) {
    const auto* x = static_cast<const signed char*>(a);
    const auto* y = static_cast<const signed char*>(b);
    // Folding goes byte by byte through toupper, so the outcome follows the C locale in force. All
    // n bytes count, including those after a zero byte, and a length of zero gives 0.
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(x[i]) != std::toupper(y[i])) return 1;
    return 0;
}

namespace {

// The value is copied as bits rather than computed, so that the exact pattern of MISSING_DOT_BITS
// reaches the results.
const double kNoMatch = [] {
    double d;
    std::memcpy(&d, &MISSING_DOT_BITS, sizeof d);
    return d;
}();

// The NaN class of the sorted walks: exponent and top mantissa bit set.
inline bool walk_nan(double x) {
    // The sign bit and the lower mantissa bits are ignored. An infinity (0x7FF0000000000000) is
    // outside the class, and so is a NaN whose top mantissa bit is clear; 0x7FFFFFFF00000000 is
    // inside.
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b & 0x7FF8000000000000ull) == 0x7FF8000000000000ull;
}

// A SCALAR or STRING made a one-element MAT; another type gives bad_type.
int to_matrix(ValueDescriptor* v, int bad_type) {
    // The conversion is done in the slot itself, so pointers into its old data must be taken after
    // this call. The caller chooses bad_type: indcv reports ERR_TYPE_OR_ARGS, indnv
    // ERR_TYPE_MISMATCH.
    switch (type_code(v)) {
    case SCALAR:
        return value_scalar_to_matrix(v);
    case STRING:
        return value_string_to_char_matrix(v);
    case MAT:
        return 0;
    default:
        return bad_type;
    }
}

// At least one row is required, so the lookups that follow never work with zero elements or take
// the logarithm of zero.
inline bool column_vector(const ValueDescriptor* v) {
    return v->cols == 1 && v->rows >= 1;
}

// The result buffer: the needle's own elements, or a new block when its
// data is borrowed.
double* result_buffer(const ValueDescriptor* needle) {
    // When the needle owns its data the result overlays its elements, so a caller must finish
    // reading element i before it writes result i. Null means the allocation failed.
    if (value_owns_data(needle)) return static_cast<double*>(needle->data);
    return static_cast<double*>(std::malloc(size_t(needle->rows) * sizeof(double)));
}

// The needle's slot takes the m results (real, one column).
int install_results(WorkspaceInfo* ws, ValueDescriptor* needle, double* out) {
    value_drop_metadata(ws, needle);
    needle->inl = ValueInline{};
    const int64_t m = needle->rows;
    // A new block was made because the needle's data was borrowed. The slot now owns that block,
    // so NOT_OWNED must go or the block would not count as the slot's to free.
    if (out != needle->data) {
        needle->data = out;
        needle->type &= ~tw::NOT_OWNED;
    } else if (value_is_complex(needle)) {
        // A complex column of m rows holds 2m doubles, real parts first. The results fill the
        // first m, so the block is cut to that half; on failure the old block stays in the slot.
        auto* shrunk = static_cast<double*>(std::realloc(out, size_t(m) * sizeof(double)));
        if (!shrunk) return ERR_NO_MEMORY;
        needle->data = shrunk;
    }
    // Cleared only now, because the branch above still needs the flag to know that the block has
    // an imaginary half.
    needle->type &= ~tw::COMPLEX;
    needle->count = uint64_t(m);
    return 0;
}

// Drops exactly-zero imaginary parts; 43 when another part remains.
int real_exactly(ExecContext* ctx, ValueDescriptor* v) {
    if (!value_is_complex(v)) return 0;
    // The tolerance belongs to the context and is shared, so it is set to zero just for this call
    // and put back before the outcome is looked at, on success and failure alike.
    const double saved = set_imag_tolerance(ctx, 0.0);
    const int real = drop_negligible_imag(ctx, v);
    set_imag_tolerance(ctx, saved);
    return real ? 0 : ERR_COMPLEX;
}

// A view of one column for the matching ways: real parts, and the imaginary
// parts or null for a real column.
struct Column {
    const double* re;
    const double* im;
    int64_t n;
};

// The imaginary parts follow all the real parts: with 3 rows, re covers d[0] to d[2] and im starts
// at d[3]. The view borrows the slot's data and is valid only while that data stays in place.
Column column_of(const ValueDescriptor* v) {
    const auto* d = static_cast<const double*>(v->data);
    return {d, value_is_complex(v) ? d + v->rows : nullptr, v->rows};
}

// A real column reads as having zero imaginary parts, so a real and a complex column can be
// compared without a separate case.
inline double imag_at(const Column& c, int64_t i) {
    return c.im ? c.im[i] : 0.0;
}

// The sorted walk over the needle and haystack elements in the orders that
// needle_at and hay_at give (index -> original element), the result of the
// needle element at walk place i stored through store(i, hay place or -1).
template <class NeedleAt, class HayAt, class Store>
void sorted_walk(const Column& needle, const Column& hay, bool complex, NeedleAt needle_at,
                 HayAt hay_at, Store store) {
    // Both orders must be ascending with the NaN class first. The cursor then mostly moves
    // forward, and it stays on a match so that a repeated needle element finds it again: needle 2,
    // 2, 5 in haystack 1, 2, 4 gives places 1, 1 and -1.
    int64_t cursor = 0;
    for (int64_t i = 0; i < needle.n; ++i) {
        const int64_t ni = needle_at(i);
        const double x = needle.re[ni];
        const double xi = imag_at(needle, ni);
        const bool x_nan = walk_nan(x);
        // Elements with equal real parts, or within the NaN class, have no order among themselves
        // that the walk can rely on. An earlier needle element may have moved the cursor past the
        // one wanted now, so it goes back to the start of that group. Plain real numbers need no
        // such step.
        if (i > 0 && cursor > 0 && (complex || x_nan)) {
            --cursor;
            while (cursor > 0) {
                const double here = hay.re[hay_at(cursor)];
                const double before = hay.re[hay_at(cursor - 1)];
                if (before == here || (walk_nan(before) && walk_nan(here)))
                    --cursor;
                else
                    break;
            }
        }
        int64_t found = -1;
        if (x_nan) {
            for (; cursor < hay.n; ++cursor) {
                const int64_t hj = hay_at(cursor);
                const double y = hay.re[hj];
                // The NaN class comes first, so the first ordinary number ends the search and the
                // cursor is left there for the numbers that follow.
                if (!walk_nan(y)) break;
                const double yi = imag_at(hay, hj);
                // NaNs never compare equal as numbers, so their bytes are compared. Two missing
                // values match only when they carry the same bits.
                if (!bytes_differ(&x, &y, 8) && (!complex || !bytes_differ(&xi, &yi, 8))) {
                    found = cursor;
                    break;
                }
            }
        } else {
            for (; cursor < hay.n; ++cursor) {
                const int64_t hj = hay_at(cursor);
                const double y = hay.re[hj];
                // Numeric equality makes -0 and +0 match. A NaN in the haystack fails both this
                // test and the one below, so the loop steps over the leading NaN class without
                // special care.
                if (y == x && imag_at(hay, hj) == xi) {
                    found = cursor;
                    break;
                }
                // No later haystack element can match x. The cursor stays on y, since the next
                // needle element may equal it.
                if (y > x) break;
            }
        }
        store(i, found);
    }
}

} // namespace

int intrinsic_indcv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    // Both arguments must lie above the frame's top: the needle at top - 1 and the haystack at
    // top.
    if (top - 1 <= ctx->frame->top || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* needle = &stack[top - 1];
    ValueDescriptor* hay = &stack[top];
    for (ValueDescriptor* v : {hay, needle})
        if (type_code(v) == MAT)
            if (int err = real_exactly(ctx, v)) return raise_error(ws, stack, holder, top, err);
    // A text sought in (or holding) a dataframe's category column is that
    // column's key of the text, as for indnv: the column holds keys, never
    // the text's bytes. Keys then compare exactly (the case-blind byte test
    // would take some different keys as equal), and a text that is no label
    // has the missing key, which finds nothing.
    const uint32_t types[2] = {type_code(needle), type_code(hay)};
    check_dataframe_string_operands(ws, needle, hay);
    // The operand check may replace a text by a key in its slot, which shows only as a changed
    // type. The types were therefore saved before the call, and this comparison must come before
    // to_matrix changes them again.
    const bool keys_made = type_code(needle) != types[0] || type_code(hay) != types[1];
    for (ValueDescriptor* v : {needle, hay})
        if (int err = to_matrix(v, ERR_TYPE_OR_ARGS))
            return raise_error(ws, stack, holder, top, err);
    if (!column_vector(needle) || !column_vector(hay))
        return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    double* out = result_buffer(needle);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* x = static_cast<const double*>(needle->data);
    const auto* y = static_cast<const double*>(hay->data);
    auto differ = keys_made ? bytes_differ : bytes_differ_nocase;
    // Each needle element is sought from the top of the haystack, so the first of several equal
    // elements wins: "AB" in "ab", "cd", "AB" gives 1. The work grows with the product of the two
    // lengths.
    for (int64_t i = 0; i < needle->rows; ++i) {
        double r = kNoMatch;
        if (!(keys_made && std::isnan(x[i])))
            for (int64_t j = 0; j < hay->rows; ++j)
                if (!differ(&x[i], &y[j], 8)) {
                    r = double(j + 1);
                    break;
                }
        // out may be the same memory as x, so the store waits until x[i] has been compared with
        // the whole haystack.
        out[i] = r;
    }
    if (int err = install_results(ws, needle, out)) return raise_error(ws, stack, holder, top, err);
    // The result is already in the needle's slot, which becomes the new top, so only the haystack
    // is left to release.
    value_release(ws, hay);
    return top - 1;
}

int intrinsic_indnv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(2, 3, INDNV, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 3, INDNV, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    // The marker slot lies just below the first argument, and the result will end up in it.
    const int marker = top - nargs;
    for (int i = marker; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* needle = &stack[marker + 1];
    ValueDescriptor* hay = &stack[marker + 2];
    const uint32_t needle_type = type_code(needle);
    check_dataframe_string_operands(ws, needle, hay);
    // Tested before to_matrix, which also changes a type and would make an ordinary text look like
    // a key.
    const bool keys_made = type_code(needle) != needle_type;
    for (ValueDescriptor* v : {needle, hay})
        if (int err = to_matrix(v, ERR_TYPE_MISMATCH))
            return raise_error(ws, stack, holder, top, err);
    bool sorted = false;
    if (nargs == 3) {
        int bad = 0;
        const double s = value_get_scalar(&stack[top], &bad);
        if (bad) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
        // The flag is rounded before it is tested: 0.4 becomes 0 and means unsorted, while 0.5
        // becomes 1 and means sorted.
        sorted = truncate_to_int32(std::round(s)) != 0;
    }
    if (!column_vector(needle) || !column_vector(hay))
        return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    double* out = result_buffer(needle);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const Column nc = column_of(needle), hc = column_of(hay);
    const bool complex = nc.im || hc.im;
    const int64_t m = nc.n, n = hc.n;
    auto identity = [](int64_t i) { return i; };
    if (sorted) {
        // The caller's promise of sorted columns is not verified here. Writing straight to out is
        // possible even when it overlays the needle, because the walk has read element i before it
        // stores result i, and the imaginary parts lie beyond the m results.
        sorted_walk(nc, hc, complex, identity, identity,
                    [&](int64_t i, int64_t j) { out[i] = j < 0 ? kNoMatch : double(j + 1); });
    } else if (m <= int64_t(std::log2(double(n)))) {
        // A short needle is cheaper to scan for directly than to sort the haystack: with 1000
        // haystack rows, log2 is about 9.97, so up to 9 needle elements come this way.
        for (int64_t i = 0; i < m; ++i) {
            const double x = nc.re[i], xi = imag_at(nc, i);
            double r = kNoMatch;
            if (!(keys_made && truncate_to_int32(x) == INT32_MIN)) {
                for (int64_t j = 0; j < n; ++j) {
                    const double yi = imag_at(hc, j);
                    // Comparing bytes lets a missing value be found, which == would not do.
                    // Imaginary parts count only if at least one side is complex.
                    if (!bytes_differ(&x, &hc.re[j], 8) &&
                        (!complex || !bytes_differ(&xi, &yi, 8))) {
                        r = double(j + 1);
                        break;
                    }
                }
            }
            out[i] = r;
        }
    } else {
        auto* nr =
            static_cast<SortPositionRecord*>(std::malloc(size_t(m) * sizeof(SortPositionRecord)));
        auto* hr =
            static_cast<SortPositionRecord*>(std::malloc(size_t(n) * sizeof(SortPositionRecord)));
        if (!nr || !hr) {
            // Either allocation may have succeeded, and free accepts null. out is freed only if it
            // is a separate block, since otherwise it is still the needle's data.
            std::free(nr);
            std::free(hr);
            if (out != needle->data) std::free(out);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        sort_with_index_robust(nc.re, m, nr);
        sort_with_index_robust(hc.re, n, hr);
        // Records hold 1-based positions; the walk reads elements through them.
        // The needle's elements are read before any result overwrites them.
        Column ns = nc, hs = hc;
        sorted_walk(
            ns, hs, complex, [&](int64_t i) { return int64_t(nr[i].position) - 1; },
            [&](int64_t j) { return int64_t(hr[j].position) - 1; },
            [&](int64_t i, int64_t j) { nr[i].value = j < 0 ? kNoMatch : double(hr[j].position); });
        // Results were kept in the sorted records and now go back to the original rows. For needle
        // 5, 2 and haystack 2, 9, 5 the records run 2 (row 2), 5 (row 1) with results 1 and 3, so
        // out becomes 3, 1.
        for (int64_t i = 0; i < m; ++i) out[nr[i].position - 1] = nr[i].value;
        std::free(nr);
        std::free(hr);
    }
    if (int err = install_results(ws, needle, out)) return raise_error(ws, stack, holder, top, err);
    value_release(ws, hay);
    if (nargs == 3) value_release(ws, &stack[top]);
    // The descriptor moves down to the marker slot, and the two old slots become plain scalars so
    // that the result's block is not held by two slots.
    stack[marker] = *needle;
    needle->type = tw::SCALAR_WORD;
    hay->type = tw::SCALAR_WORD;
    return marker;
}

int intrinsic_findsequence(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(1, 2, FINDSEQUENCE, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 2, FINDSEQUENCE, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    for (int i = marker; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[marker + 1];
    if (type_code(x) == SCALAR)
        if (int err = value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, err);
    // A matrix without columns passes this test, so the code below must cope with zero rows.
    if (type_code(x) != MAT || x->cols > 1)
        return report_arg_error(ctx, FINDSEQUENCE, x, nargs, 0, stack, holder, top,
                                ERR_INVALID_ARGUMENT);
    // With one argument the runs of ones are sought, which suits a column of true and false
    // values.
    double value = 1.0;
    if (nargs == 2) {
        int bad = 0;
        value = value_get_scalar(&stack[top], &bad);
        if (bad) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    }
    const int64_t r = x->rows;
    value_drop_metadata(ws, x);
    x->inl = ValueInline{};
    const auto* elements = static_cast<const double*>(x->data);
    // The run starts may overlay x's own elements, whereas the ends always need a block of their
    // own.
    auto* starts = value_owns_data(x)
                       ? static_cast<double*>(x->data)
                       : static_cast<double*>(std::malloc(size_t(r) * sizeof(double)));
    auto* ends = static_cast<double*>(std::malloc(size_t(r > 0 ? r : 1) * sizeof(double)));
    if (!starts || !ends) {
        if (starts != x->data) std::free(starts);
        std::free(ends);
        return report_arg_error(ctx, FINDSEQUENCE, x, nargs, 0, stack, holder, top, ERR_NO_MEMORY);
    }
    int64_t k = 0;
    for (int64_t i = 0; i < r;) {
        // A NaN equals nothing, so NaN elements never belong to a run, and a NaN as the sought
        // value finds none.
        if (!(elements[i] == value)) {
            ++i;
            continue;
        }
        const int64_t first = i;
        while (i < r && elements[i] == value) ++i;
        // Written after the run's elements were read: k <= first.
        starts[k] = double(first + 1);
        ends[k++] = double(i + 1);
        // The element at i has just ended the run, or i has reached r, so it can be passed over
        // without another test.
        ++i;
    }
    if (nargs == 2) value_release(ws, &stack[top]);
    // This is the same slot as x: it gives up its argument and then takes the second result.
    ValueDescriptor* second = &stack[marker + 1];
    if (k == 0) {
        // starts is freed here only when it is a separate block; otherwise releasing x disposes of
        // it.
        if (starts != x->data) std::free(starts);
        std::free(ends);
        value_release(ws, x);
        value_set_missing(&stack[marker]);
        value_set_missing(second);
        return marker + 1;
    }
    if (starts == x->data) {
        // The block now belongs to starts, which realloc may move, so the slot must stop counting
        // as its owner.
        x->type |= tw::NOT_OWNED;
    } else {
        value_release(ws, x);
    }
    auto* s = static_cast<double*>(std::realloc(starts, size_t(k) * sizeof(double)));
    auto* e = static_cast<double*>(std::realloc(ends, size_t(k) * sizeof(double)));
    // If shrinking fails, realloc leaves the old block valid, and it is used at its full size.
    value_set_matrix(&stack[marker], s ? s : starts, k, 1);
    value_set_matrix(second, e ? e : ends, k, 1);
    return marker + 1;
}
