// Whole-row intrinsics: isunique, isrowunique and isrowduplicate (repeated
// rows), normalizecollabels (equal label texts sharing one key) and dfappend
// (rows of one dataframe after another's, labels merged by text).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "dataframe/df_rows.h"
#include "error_numbers.h"
#include "errors.h"
#include "opcodes.h"

using namespace df;

namespace {

// The rows of x over the selection (all columns without one): 0, or the
// raised result. x a scalar sets *scalar.
int selected_keys(Call& c, ValueDescriptor* x, RowKeys* keys, bool* scalar) {
    *scalar = type_code(x) == SCALAR;
    // A scalar leaves *keys untouched; the callers answer for it themselves, as for a single row
    // that repeats nothing.
    if (*scalar) return 0;
    if (type_code(x) != MAT) return c.fail(ERR_TYPE_MISMATCH);
    if (x->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    if (value_is_complex(x)) return c.fail(ERR_INVALID_ARGUMENT);
    std::vector<int64_t> cols;
    // The selector is the optional second argument. Its length is tested after resolving, and
    // repeated columns count towards it.
    if (c.n == 2) {
        if (int rc = resolve_selector(c.ws, x, c.arg(1), &cols)) return c.fail(rc);
        if (int64_t(cols.size()) > x->cols)
            return c.failf(ERR_INVALID_ARGUMENT, "%s", df::FEWER_INDICES);
    } else {
        for (int64_t j = 0; j < x->cols; ++j) cols.push_back(j);
    }
    // Only a dataframe needs a record for each selected column; the cells of a plain matrix are
    // compared as numbers.
    if (metainfo_of(c.ws, x))
        for (int64_t j : cols)
            if (!column_of(c.ws, x, uint64_t(j)))
                return c.failf(ERR_NOT_DATAFRAME, "column '%d' does not contain metadata",
                               int(j + 1));
    // With no second operand the text ids need to agree only within x. Running out of memory is
    // turned into an error result here, so the exception does not reach the callers.
    try {
        *keys = row_keys_of(c.ws, x, cols);
        assign_text_ids(*keys, nullptr);
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
    return 0;
}

} // namespace

// The index list that first_occurrences returns is dropped: with stop_early set, just the repeated
// flag counts, and the scan can end at the first repeat. A scalar skips the scan and counts as
// unique.
int intrinsic_isunique(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 1, 2)) return rc;
    ValueDescriptor* x = c.arg(0);
    RowKeys keys;
    bool scalar = false;
    if (int rc = selected_keys(c, x, &keys, &scalar)) return rc;
    bool repeated = false;
    if (!scalar) {
        try {
            first_occurrences(keys, hash64_with_seed, true, &repeated);
        } catch (const std::bad_alloc&) {
            return c.fail(ERR_NO_MEMORY);
        }
    }
    // The keys refer to x's cells, so x is released after the scan, and its slot then takes the
    // answer.
    value_release_typed(ws, x);
    value_set_scalar(x, repeated ? 0.0 : 1.0);
    return finish_marked(c, 0);
}

// One handler serves two opcodes: ISROWDUPLICATE marks repeated rows, and otherwise unique rows
// are marked. The result is a column with one entry per row of x.
int intrinsic_isrowunique(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 1, 2)) return rc;
    ValueDescriptor* x = c.arg(0);
    const bool duplicates = opcode == ISROWDUPLICATE;
    RowKeys keys;
    bool scalar = false;
    if (int rc = selected_keys(c, x, &keys, &scalar)) return rc;
    if (scalar) {
        value_set_scalar(x, duplicates ? 0.0 : 1.0);
        return finish_marked(c, 0);
    }
    // For zero rows one double is requested, since malloc(0) may return null and would be taken
    // for a lack of memory.
    double* out = static_cast<double*>(malloc(size_t(keys.rows ? keys.rows : 1) * sizeof(double)));
    if (!out) return c.fail(ERR_NO_MEMORY);

    try {
        row_marks(keys, hash64_with_seed, duplicates, out);
    } catch (const std::bad_alloc&) {
        // The buffer belongs to this function until value_set_matrix hands it to x, so a failure
        // in between has to free it.
        free(out);
        return c.fail(ERR_NO_MEMORY);
    }
    const int64_t rows = keys.rows;
    value_release_typed(ws, x);
    value_set_matrix(x, out, rows, 1);
    return finish_marked(c, 0);
}

// The work is done on a copy of the cells and on a new metainfo, and x is changed only once all
// columns have succeeded. Without a selection, columns that hold no text are passed over; with
// one, naming such a column is an error.
int intrinsic_normalizecollabels(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 1, 2)) return rc;
    ValueDescriptor* x = c.arg(0);
    if (int rc = check_reading(x)) return c.fail(rc);
    const int64_t cols = x->cols;
    std::vector<int64_t> selected;
    if (c.n == 2) {
        if (int rc = resolve_selector(ws, x, c.arg(1), &selected)) return c.fail(rc);
        if (int64_t(selected.size()) > cols)
            return c.failf(ERR_INVALID_ARGUMENT, "%s", df::FEWER_INDICES);
        // A column named twice is handled once: {3, 1, 3} becomes {1, 3}. The length test above
        // still counts repeats, so {0, 0, 0} fails on a dataframe of two columns.
        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    }
    double* cells = static_cast<double*>(malloc((x->count ? x->count : 1) * sizeof(double)));
    // The metainfo is tried only if the cells were allocated, so one null test covers both
    // failures; free accepts a null pointer.
    metainfoRecord* m = cells ? metainfo_copy_of_value(ws, x) : nullptr;
    if (!m) {
        free(cells);
        return c.fail(ERR_NO_MEMORY);
    }
    memcpy(cells, x->data, x->count * sizeof(double));
    std::vector<bool> chosen(size_t(cols), c.n != 2);
    for (int64_t j : selected) chosen[size_t(j)] = true;
    // The ids are saved because those in m are set to 0 below, and the loop still has to find the
    // old records.
    std::vector<uint32_t> old_ids(m->ids, m->ids + cols);
    // The columns to normalise wait with id 0 until their turn, so that a
    // failure never releases a reference the new metainfo does not hold.
    std::vector<bool> pending(size_t(cols), false), skip(size_t(cols), false);
    for (int64_t j = 0; j < cols; ++j) {
        const columnMetadata* r = column_lookup(ws, old_ids[size_t(j)]);
        pending[size_t(j)] = chosen[size_t(j)] && r && is_text_type(r->type);
    }
    // The explicitly selected columns are added even if they hold no text or have no record, so
    // that the loop reaches them and reports the error. With a text column 0, a number column 2
    // and the selection {0, 2}, pending marks 0 alone and skip marks 0 and 2.
    skip = pending;
    for (int64_t j : selected) skip[size_t(j)] = true;
    for (int64_t j = 0; j < cols; ++j)
        if (skip[size_t(j)]) m->ids[j] = 0;
    // The columns left alone get their references first; a failure here keeps the loop from
    // starting.
    int rc = attach_others(ws, m, skip);
    std::string message;
    for (int64_t j = 0; j < cols && !rc; ++j) {
        if (!skip[size_t(j)]) continue;
        const columnMetadata* r = column_lookup(ws, old_ids[size_t(j)]);
        if (!r) {
            rc = ERR_DATAFRAME_COLUMN_TYPE;
            message = "Column does not contain metadata: " + std::to_string(j + 1);
            break;
        }
        if (!is_text_type(r->type)) {
            rc = ERR_DATAFRAME_COLUMN_TYPE;
            message = std::string("Explicit column reference must be a string or category "
                                  "column: ") +
                      (r->name ? r->name : "");
            break;
        }
        // The id goes back in for the call, which finds the column through m and its number. On
        // failure it returns to 0, as no reference was taken. If the same record comes back, it is
        // attached like an untouched column; a different record replaces the id.
        m->ids[j] = old_ids[size_t(j)];
        int err = 0;
        columnMetadata* nr = category_column_normalize(ws, m, x, cells, uint64_t(j), &err);
        if (!nr) {
            m->ids[j] = 0;
            rc = err;
        } else if (nr == r) {
            rc = metadata_attach_column(ws, m, uint64_t(j));
        } else {
            m->ids[j] = nr->id;
        }
    }
    // Only the two column checks set a message; other failures are raised by their code alone. Up
    // to here x still has its own cells and metadata.
    if (rc) {
        metainfo_destroy(m);
        free(cells);
        return message.empty() ? c.fail(rc) : c.failf(rc, "%s", message.c_str());
    }
    // An owned value gives up its metadata before inl.d is overwritten with the new key. A value
    // that does not own its data leaves both to the owner and simply points elsewhere.
    if (value_owns_data(x)) {
        value_drop_metadata(ws, x);
        free(x->data);
    }
    x->data = cells;
    // The new cells were allocated here, so the value now owns them. Its shape is unchanged, so
    // rows, cols and count stay as they are.
    x->type = (x->type & ~tw::NOT_OWNED) | tw::DATAFRAME;
    x->inl.d = double(m->key);
    return finish_marked(c, 0);
}

// The two operands are the top stack entries. The result takes the place of a, the slot of b is
// emptied, and the stack is one entry shorter on return.
int intrinsic_dfappend(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top, int opcode) {
    // Both entries must lie above the frame's top and neither may be a TARGET; this is tested
    // before they are used as operands.
    if (top - 1 <= ctx->frame->top || (stack[top].type & tw::TARGET) ||
        (stack[top - 1].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    Call c{ws, ctx, stack, hash, top, opcode, top - 2, 2};
    ValueDescriptor* a = c.arg(0);
    ValueDescriptor* b = c.arg(1);
    if (int rc = check_reading(a)) return c.fail(rc);
    if (int rc = check_reading(b)) return c.fail(rc);
    // Columns are matched by position, so the widths must agree; column names are not compared.
    if (a->cols != b->cols) return c.fail(ERR_COLUMNS_MISMATCH);
    const int64_t cols = a->cols;
    const metainfoRecord* am = metainfo_of(ws, a);
    const metainfoRecord* bm = metainfo_of(ws, b);
    if (!am || !bm) return c.fail(ERR_NOT_DATAFRAME);
    // New metadata is needed only if some column has labels on both sides in different tables.
    // Where the tables are shared, the keys of b already fit and its cells can be appended
    // unchanged.
    bool rebuild = false;
    for (int64_t i = 0; i < cols && !rebuild; ++i) {
        tbbIntStrHash la = column_labels(column_of(ws, a, uint64_t(i)));
        tbbIntStrHash lb = column_labels(column_of(ws, b, uint64_t(i)));
        rebuild = la && lb && la != lb;
    }
    metainfoRecord* m = nullptr;
    std::vector<int64_t> noted;
    std::vector<columnMetadata*> records(size_t(cols), nullptr);
    if (rebuild) {
        // The merge is prepared in a new metainfo, so the metadata of a stays in place if a later
        // step fails.
        m = metainfo_copy_of_value(ws, a);
        if (!m) return c.fail(ERR_NO_MEMORY);
        int rc = attach_others(ws, m, {});
        for (int64_t i = 0; i < cols && !rc; ++i) {
            const columnMetadata* ra = column_lookup(ws, m->ids[i]);
            const columnMetadata* rb = column_of(ws, b, uint64_t(i));
            const uint32_t ta = ra ? ra->type : COLUMN_NUMBER, tb = rb ? rb->type : COLUMN_NUMBER;
            if (is_text_type(ta) != is_text_type(tb)) {
                metainfo_destroy(m);
                return c.failf(ERR_DATAFRAME_COLUMN_TYPE,
                               "column '%d' must be a 'string' or 'category' column to match "
                               "left-dataframe column type. Found '%s' instead.",
                               int(i + 1), df::column_type_name(tb));
            }
            // Columns without labels on both sides, or with one shared table, need no translation
            // and keep the record of a.
            if (!column_labels(ra) || !column_labels(rb) || column_labels(ra) == column_labels(rb))
                continue;
            const uint32_t old = m->ids[i];
            // Labels from b may be added to this table, so it must be a private copy; other
            // dataframes that share the old record would otherwise see them. The old record is
            // released after the copy, because ra points into it.
            columnMetadata* r = column_clone(ws, m, uint64_t(i), CLONE_NAME | CLONE_TYPE);
            if (!r || label_table_adopt(r, tbbIntStrHashClone(column_labels(ra)))) {
                if (r) column_release_by_id(ws, r->id);
                rc = ERR_NO_MEMORY;
                break;
            }
            column_release_by_id(ws, old);
            m->ids[i] = r->id;
            // records is indexed by column, while noted lists the columns to translate; tables is
            // filled in the order of noted, so tables[n] belongs to column noted[n].
            records[size_t(i)] = r;
            noted.push_back(i);
        }
        if (rc) {
            metainfo_destroy(m);
            return c.fail(rc);
        }
    }
    // The text-to-key tables of the merged label tables, made before a's data
    // change so that a failure leaves them as they were.
    std::vector<tbbGenericStrIntHash> tables;
    for (int64_t i : noted) {
        tables.push_back(tbbIntStrHashReverseMapShallow(column_labels(records[size_t(i)])));
        if (!tables.back()) {
            for (tbbGenericStrIntHash t : tables) tbbGenericStrIntHashFree(t);
            metainfo_destroy(m);
            return c.fail(ERR_NO_MEMORY);
        }
    }
    const int64_t ar = a->rows, br = b->rows, rows = ar + br;
    const bool owned = value_owns_data(a);
    // An owned block is grown with realloc, which keeps the rows of a and, on failure, leaves the
    // old block valid for a. A block that a does not own must not be resized, so a new one is made
    // and the rows are copied.
    double* data =
        static_cast<double*>(owned ? realloc(a->data, size_t(rows * cols) * sizeof(double))
                                   : malloc(size_t(rows * cols) * sizeof(double)));
    if (!data) {
        for (tbbGenericStrIntHash t : tables) tbbGenericStrIntHashFree(t);
        metainfo_destroy(m);
        return c.fail(ERR_NO_MEMORY);
    }
    if (!owned) memcpy(data, a->data, size_t(ar * cols) * sizeof(double));
    // The pointer is stored at once because realloc may have moved the block and ended the old
    // one.
    a->data = data;
    a->type &= ~tw::NOT_OWNED;
    // Cells are row-major, so the rows of b follow directly: with three rows of two columns in a,
    // they start at data[6].
    memcpy(data + ar * cols, b->data, size_t(br * cols) * sizeof(double));
    char ba[64], bb[64];
    for (size_t n = 0; n < noted.size(); ++n) {
        const int64_t i = noted[n];
        const columnMetadata* rb = column_of(ws, b, uint64_t(i));
        // Translation starts at row ar, since the merged table began as a copy of a's labels and
        // a's keys still hold. If "x" is 1 in a and 2 in b, an appended 2 becomes 1. Cells that
        // are not finite stay as they are.
        for (int64_t r = ar; r < rows; ++r) {
            double& x = data[r * cols + i];
            if (finite_cell(x))
                x = category_key_translate(tables[n], records[size_t(i)], rb, ba, bb, x);
        }
        tbbGenericStrIntHashFree(tables[n]);
    }
    // Without a rebuild a keeps its metadata key. Otherwise the old metadata is dropped, if a
    // owned it, before the new key overwrites inl.d.
    if (m) {
        if (owned) value_drop_metadata(ws, a);
        a->type |= tw::DATAFRAME;
        a->inl.d = double(m->key);
    }
    a->rows = rows;
    a->count = uint64_t(rows * cols);
    // b is released last because its cells and its label records were read above; its slot is then
    // set to a plain 0.
    value_release_typed(ws, b);
    value_set_scalar(b, 0.0);
    return top - 1;
}
