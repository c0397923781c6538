// outerjoin: the hash join of two dataframes (or plain matrices) on key
// columns, left, full or inner, keys compared by value or by label text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "dataframe/df_rows.h"
#include "error_numbers.h"
#include "errors.h"

using namespace df;

namespace {

// A join operand: a scalar becomes a 1 x 1 matrix that has no columns to
// join on. 0 or the error.
int prepare_operand(ValueDescriptor* v, int64_t* cols) {
    // The scalar is turned into a matrix in place, but *cols is reported as 0, so a selector that
    // names even one column fails the caller's length test with the FEWER_INDICES message.
    if (type_code(v) == SCALAR) {
        if (value_scalar_to_matrix(v)) return ERR_NO_MEMORY;
        *cols = 0;
        return 0;
    }
    if (type_code(v) != MAT) return ERR_TYPE_MISMATCH;
    if (v->type & tw::EMPTY) return ERR_EMPTY_MATRIX;
    if (value_is_complex(v)) return ERR_INVALID_ARGUMENT;
    *cols = v->cols;
    return 0;
}

} // namespace

// The left operand's slot receives the result, so the left value is released last, after its cells
// and metadata have been read. The steps run from arguments to key checks, then the matching of
// rows, the result's metadata and its cells. Errors before that final replacement leave through
// c.fail or c.failf, and whatever was built by then has to be given back first.
int intrinsic_outerjoin(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 3, 5)) return rc;
    ValueDescriptor* left = c.arg(0);
    ValueDescriptor* right = c.arg(2);
    int64_t lc = 0, rc_cols = 0;
    if (int rc = prepare_operand(left, &lc)) return c.fail(rc);
    if (int rc = prepare_operand(right, &rc_cols)) return c.fail(rc);
    std::vector<int64_t> lkeys, rkeys;
    int64_t nk = 0;
    // The selector is counted before it is resolved, so a list that is too long gets its own
    // message. A list as long as the operand is wide passes; three keys on two columns fail.
    if (int rc = selector_count(c.arg(1), &nk)) return c.fail(rc);
    if (nk > lc) return c.failf(ERR_INVALID_ARGUMENT, "%s", df::FEWER_INDICES);
    if (int rc = resolve_selector(ws, left, c.arg(1), &lkeys)) return c.fail(rc);
    JoinKind kind = JOIN_LEFT;
    // The join kind is the fifth argument and is matched without regard to case. With fewer
    // arguments the join stays a left join.
    if (c.n == 5) {
        const char* how = string_at(c.arg(4), 0);
        if (!how) return c.fail(ERR_TYPE_MISMATCH);
        if (strcasecmp(how, "left") == 0)
            kind = JOIN_LEFT;
        else if (strcasecmp(how, "full") == 0)
            kind = JOIN_FULL;
        else if (strcasecmp(how, "inner") == 0)
            kind = JOIN_INNER;
        else
            return c.fail(ERR_INVALID_ARGUMENT);
    }
    // With three arguments the left selector serves the right operand too, but it is resolved
    // again against the right operand, whose width sets the limit for it.
    const ValueDescriptor* rsel = c.n >= 4 ? c.arg(3) : c.arg(1);
    int64_t nr = 0;
    if (int rc = selector_count(rsel, &nr)) return c.fail(rc);
    if (nr > rc_cols) return c.failf(ERR_INVALID_ARGUMENT, "%s", df::FEWER_INDICES);
    if (int rc = resolve_selector(ws, right, rsel, &rkeys)) return c.fail(rc);
    // Keys pair by position, lkeys[k] with rkeys[k]; the loops below index both lists with one k
    // and rely on equal lengths.
    if (rkeys.size() != lkeys.size()) return c.fail(ERR_INVALID_ARGUMENT);

    const metainfoRecord* lm = metainfo_of(ws, left);
    const metainfoRecord* rm = metainfo_of(ws, right);
    // Two plain matrices have no column types to compare. If one side is a dataframe, the plain
    // side's keys count as number columns, so they cannot meet a text column.
    if (lm || rm) {
        for (size_t k = 0; k < lkeys.size(); ++k) {
            const columnMetadata* a = lm ? column_of(ws, left, uint64_t(lkeys[k])) : nullptr;
            const columnMetadata* b = rm ? column_of(ws, right, uint64_t(rkeys[k])) : nullptr;
            // A dataframe's key column must have a record of its own. Messages count columns from
            // 1, so key index 2 is reported as column '3'.
            if (lm && !a)
                return c.failf(ERR_NOT_DATAFRAME, "column '%d' does not contain metadata",
                               int(lkeys[k] + 1));
            if (rm && !b)
                return c.failf(ERR_NOT_DATAFRAME, "column '%d' does not contain metadata",
                               int(rkeys[k] + 1));
            const uint32_t ta = a ? a->type : COLUMN_NUMBER, tb = b ? b->type : COLUMN_NUMBER;
            if (is_text_type(ta) != is_text_type(tb))
                return c.failf(ERR_INVALID_ARGUMENT,
                               "column '%d', a %s, cannot merge with column '%d', a %s.",
                               int(lkeys[k] + 1), df::column_type_name(ta), int(rkeys[k] + 1),
                               df::column_type_name(tb));
        }
    }

    int rc = 0;
    JoinRows rows;
    try {
        RowKeys lk = row_keys_of(ws, left, lkeys), rk = row_keys_of(ws, right, rkeys);
        // Both operands go in together because the same text may have different label keys on the
        // two sides; numbering the texts across both lets cells be compared as numbers. This has
        // to happen before join_rows reads the keys.
        assign_text_ids(lk, &rk);
        rows = join_rows(lk, rk, kind, hash64_with_seed);
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
    // The right columns that the result keeps: all but its keys.
    std::vector<int32_t> sorted_rkeys(rkeys.begin(), rkeys.end());
    // A copy is sorted for the binary search, because sorting rkeys itself would break its pairing
    // with lkeys. With four right columns and keys {2, 0}, rkeep becomes {1, 3}; a left operand of
    // three columns then gives out_cols = 5.
    qsort(sorted_rkeys.data(), sorted_rkeys.size(), sizeof(int32_t), int32_compare);
    std::vector<int64_t> rkeep;
    for (int64_t j = 0; j < right->cols; ++j)
        if (!std::binary_search(sorted_rkeys.begin(), sorted_rkeys.end(), int32_t(j)))
            rkeep.push_back(j);
    const int64_t lcols = left->cols, out_cols = lcols + int64_t(rkeep.size());

    // A join without result rows gives a scalar NaN, written by its bits, instead of a matrix with
    // zero rows. No metainfo or cell buffer has been made yet, so there is nothing else to give
    // back.
    if (rows.empty()) {
        ValueDescriptor result{};
        value_set_scalar(&result, 0.0);
        result.inl.u = 0x7FFFFFFFFFFFFFFFull;
        value_release_typed(ws, left);
        *left = result;
        return finish_marked(c, 0);
    }

    metainfoRecord* m = nullptr;
    std::vector<columnMetadata*> translated(lkeys.size(), nullptr); // per key pair
    std::vector<tbbGenericStrIntHash> texts(lkeys.size(), nullptr);
    auto cleanup = [&]() {
        for (tbbGenericStrIntHash t : texts) tbbGenericStrIntHashFree(t);
    };
    // The left operand decides the kind of result: if it is a plain matrix, m stays null and the
    // result is a plain matrix, even when the right one is a dataframe.
    if (lm) {
        m = metainfo_create(ws, uint64_t(out_cols));
        if (!m) return c.fail(ERR_NO_MEMORY);
        for (int64_t i = 0; i < out_cols && !rc; ++i) {
            // Result columns are the left's in order, then the right's kept ones. With lcols = 3
            // and rkeep = {1, 3}, result column 4 takes the id of right column 3. An id without a
            // record becomes 0 and the column gets a default name.
            uint32_t id = i < lcols ? (uint64_t(i) < lm->columns ? lm->ids[i] : 0)
                                    : (rm && uint64_t(rkeep[size_t(i - lcols)]) < rm->columns
                                           ? rm->ids[rkeep[size_t(i - lcols)]]
                                           : 0);
            m->ids[i] = column_lookup(ws, id) ? id : 0;
            if (m->ids[i])
                rc = metadata_attach_column(ws, m, uint64_t(i));
            else if (!metadata_default_column_name(ws, m, uint64_t(i)))
                rc = ERR_NO_MEMORY;
        }
        // A full join's right-only keys are translated into a private copy
        // of the left key column's labels.
        for (size_t k = 0; k < lkeys.size() && !rc && kind == JOIN_FULL; ++k) {
            const columnMetadata* a = column_lookup(ws, m->ids[lkeys[k]]);
            const columnMetadata* b = rm ? column_of(ws, right, uint64_t(rkeys[k])) : nullptr;
            // Translation is needed where both key columns have labels in different tables. With a
            // shared table a key already means the same text on both sides.
            if (!a || !b || !column_labels(a) || !column_labels(b) || a->extra == b->extra)
                continue;
            const uint32_t old = m->ids[lkeys[k]];
            // The old record is released after its labels have been copied, since a points into
            // it. Until the clone is complete m keeps the old id, so a failure here releases just
            // the clone and leaves m consistent for metainfo_destroy.
            columnMetadata* r = column_clone(ws, m, uint64_t(lkeys[k]), CLONE_NAME | CLONE_TYPE);
            if (!r || (rc = label_table_adopt(r, tbbIntStrHashClone(column_labels(a))))) {
                if (r) column_release_by_id(ws, r->id);
                rc = ERR_NO_MEMORY;
                break;
            }
            column_release_by_id(ws, old);
            m->ids[lkeys[k]] = r->id;
            translated[k] = r;
            if (!(texts[k] = tbbIntStrHashReverseMapShallow(column_labels(r)))) rc = ERR_NO_MEMORY;
        }
        if (rc) {
            cleanup();
            metainfo_destroy(m);
            return c.fail(rc);
        }
    }

    const double* ld = static_cast<const double*>(left->data);
    const double* rd = static_cast<const double*>(right->data);
    const int64_t rcols = right->cols;
    double* out = static_cast<double*>(malloc(rows.size() * size_t(out_cols) * sizeof(double)));
    if (!out) {
        cleanup();
        metainfo_destroy(m);
        return c.fail(ERR_NO_MEMORY);
    }
    const double missing = missing_cell();
    // A block writes just its own rows of out and has its own text buffers, so without translation
    // blocks can run side by side.
    auto fill = [&](int64_t begin, int64_t end) {
        char ba[64], bb[64];
        for (int64_t n = begin; n < end; ++n) {
            double* row = out + size_t(n) * size_t(out_cols);
            const JoinRow& jr = rows[size_t(n)];
            // A matched row takes its key cells from the left. A right-only row of a full join
            // starts as missing cells and then gets its keys from the right: left columns (key, v)
            // and right columns (key, w) with key 7 and w 3 give 7, missing, 3.
            if (jr.left >= 0) {
                memcpy(row, ld + jr.left * lcols, size_t(lcols) * sizeof(double));
            } else {
                for (int64_t i = 0; i < lcols; ++i) row[i] = missing;
                for (size_t k = 0; k < lkeys.size(); ++k) {
                    double x = rd[jr.right * rcols + rkeys[k]];
                    // A cell that is not finite has no label key to translate and is copied as it
                    // is.
                    if (translated[k] && finite_cell(x))
                        x = category_key_translate(texts[k], translated[k],
                                                   column_of(ws, right, uint64_t(rkeys[k])), ba, bb,
                                                   x);
                    row[lkeys[k]] = x;
                }
            }
            for (size_t j = 0; j < rkeep.size(); ++j)
                row[lcols + int64_t(j)] = jr.right >= 0 ? rd[jr.right * rcols + rkeep[j]] : missing;
        }
    };
    // Translating a right-only key may add labels: that part runs alone.
    const bool translating = std::any_of(translated.begin(), translated.end(),
                                         [](const columnMetadata* t) { return t != nullptr; });
    if (translating)
        fill(0, int64_t(rows.size()));
    else
        parallel_rows(int64_t(rows.size()), fill);
    cleanup();
    ValueDescriptor result{};
    if (m)
        value_set_dataframe(&result, out, int64_t(rows.size()), out_cols, m->key);
    else
        value_set_matrix(&result, out, int64_t(rows.size()), out_cols);
    // The left value goes after the fill because ld points into its cells and lm into its
    // metadata.
    value_release_typed(ws, left);
    *left = result;
    return finish_marked(c, 0);
}
