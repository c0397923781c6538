// Category labels: setcollabels (new label tables), getcollabels (texts and
// keys of one column) and getcollabelvalues (the label of every cell).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "error_numbers.h"
#include "errors.h"
#include "print.h"

using namespace df;

namespace {

constexpr const char* kFewerIndices =
    "indices vector must have fewer elements than number of symbol columns";
constexpr const char* kNotText = "type must be string or category.";

} // namespace

int intrinsic_setcollabels(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 2, 4)) return rc;
    ValueDescriptor* x = c.arg(0);
    const ValueDescriptor* labels = c.arg(1);
    if (int rc = prepare_changing(ws, x)) return c.fail(rc);
    if (type_code(labels) != STRING && type_code(labels) != STRARRAY)
        return c.fail(ERR_TYPE_MISMATCH);
    int64_t n = 0;
    if (int rc = selector_count(labels, &n)) return c.fail(rc);
    std::vector<int64_t> listed;
    if (c.n < 4) {
        if (x->cols != 1)
            return c.failf(ERR_NOT_COLUMN,
                           "symbol must be a column vector if indices argument is omitted.");
        listed.push_back(0);
    }
    std::vector<int32_t> keys;
    if (c.n >= 3) {
        const ValueDescriptor* values = c.arg(2);
        if (type_code(values) != SCALAR && type_code(values) != MAT)
            return c.fail(ERR_TYPE_MISMATCH);
        int64_t k = 0;
        if (int rc = selector_count(values, &k)) return c.fail(rc);
        if (k != n)
            return c.failf(ERR_ROWS_MISMATCH, "'labels' and 'values' must be the same size.");
        for (int64_t e = 0; e < k; ++e) {
            int err = 0;
            keys.push_back(truncate_to_int32(std::round(value_get_double_at(values, e, &err))));
        }
    } else {
        for (int64_t e = 0; e < n; ++e) keys.push_back(int32_t(e));
    }
    if (c.n == 4) {
        int64_t k = 0;
        if (int rc = selector_count(c.arg(3), &k)) return c.fail(rc);
        if (k > x->cols) return c.failf(ERR_INVALID_ARGUMENT, "%s", kFewerIndices);
        if (int rc = resolve_selector(ws, x, c.arg(3), &listed)) return c.fail(rc);
    }
    // A listed column's new record: a category (or string) column with the
    // labels under their keys.
    auto label = [&](columnMetadata* r) {
        if (r->type != COLUMN_STRING) r->type = COLUMN_CATEGORY;
        if (int rc = label_table_create(r, long(n))) return rc;
        tbbIntStrHash table = column_labels(r);
        for (int64_t k = 0; k < n; ++k) {
            const char* t = string_at(labels, k);
            char* copy = strdup(t ? t : "");
            if (!copy || tbbIntStrHashInsert(table, keys[size_t(k)], copy) < 0)
                return int(ERR_NO_MEMORY);
        }
        return 0;
    };
    // A frame that only this value holds (one made by the call before, as
    // a loader labels its text columns one after another) changes in
    // place: a copy of its record would cost a pass over every column for
    // each one labelled.
    if (metainfoRecord* own = metainfo_held_alone(ws, x)) {
        std::vector<bool> done(size_t(x->cols), false);
        for (int64_t i : listed) {
            if (done[size_t(i)]) continue; // listed twice
            done[size_t(i)] = true;
            columnMetadata* r = metainfo_renew_column(ws, own, uint64_t(i));
            if (!r) return c.fail(ERR_NO_MEMORY);
            if (int rc = label(r)) return c.fail(rc);
        }
        return finish_marked(c, 0);
    }
    metainfoRecord* m = metainfo_copy_of_value(ws, x);
    if (!m) return c.fail(ERR_NO_MEMORY);
    std::vector<bool> is_listed(size_t(x->cols), false);
    std::vector<uint32_t> old_ids(size_t(x->cols), 0);
    for (int64_t i : listed) {
        if (!is_listed[size_t(i)]) old_ids[size_t(i)] = m->ids[i];
        is_listed[size_t(i)] = true;
        m->ids[i] = 0;
    }
    int rc = attach_others(ws, m, is_listed);
    for (int64_t i : listed) {
        if (rc) break;
        if (m->ids[i]) continue; // listed twice
        m->ids[i] = column_lookup(ws, old_ids[size_t(i)]) ? old_ids[size_t(i)] : 0;
        const bool had_record = m->ids[i] != 0;
        columnMetadata* r = column_clone(ws, m, uint64_t(i), CLONE_NAME | CLONE_TYPE);
        m->ids[i] = r ? r->id : 0;
        if (!r || (!had_record && !metadata_default_column_name(ws, m, uint64_t(i)))) {
            rc = ERR_NO_MEMORY;
            break;
        }
        if ((rc = label(r))) break;
    }
    if (rc) {
        metainfo_destroy(m);
        return c.fail(rc);
    }
    if ((rc = install_metainfo(ws, x, m))) return c.fail(rc);
    return finish_marked(c, 0);
}

int intrinsic_getcollabels(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top, int opcode) {
    if (top - 1 <= ctx->frame->top || (stack[top].type & tw::TARGET) ||
        (stack[top - 1].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    Call c{ws, ctx, stack, hash, top, opcode, top - 2, 2};
    ValueDescriptor* x = c.arg(0);
    ValueDescriptor* sel = c.arg(1);
    if (int rc = check_reading(x)) return c.fail(rc);
    if (!metainfo_of(ws, x))
        return c.failf(ERR_INVALID_ARGUMENT,
                       "internal error. symbol marked as having metadata but none found.");
    const int64_t j = column_index_from_value(ws, x, sel, 0);
    if (j < 0) return c.fail(int(-j));
    const columnMetadata* r = column_of(ws, x, uint64_t(j));
    if (!r) return c.fail(ERR_INDEX_RANGE);
    tbbIntStrHash labels = column_labels(r);
    if (!labels) return c.failf(ERR_DATAFRAME_COLUMN_TYPE, "%s", kNotText);
    int32_t* keys = nullptr;
    char** texts = nullptr;
    long n = 0;
    if (int rc = tbbIntStrHashPairs(labels, &keys, &texts, &n, 1)) return c.fail(rc);
    ValueDescriptor names{}, values{};
    int rc = 0;
    double* kd = nullptr;
    if (n == 0) {
        // A table without labels gives two empty matrices.
        rc = value_set_empty(&names) | value_set_empty(&values);
    } else {
        rc = value_set_string_array(&names, n, 1, texts);
        kd = rc ? nullptr : static_cast<double*>(malloc(size_t(n) * sizeof(double)));
        if (!rc && !kd) {
            value_release(ws, &names);
            rc = ERR_NO_MEMORY;
        }
    }
    for (long k = 0; k < n; ++k) {
        if (kd) kd[k] = keys[k];
        free(texts[k]);
    }
    free(texts);
    free(keys);
    if (rc) return c.fail(ERR_NO_MEMORY);
    if (kd) value_set_matrix(&values, kd, n, 1);
    value_release_typed(ws, x);
    value_release_typed(ws, sel);
    *x = names;
    *sel = values;
    return top;
}

int intrinsic_getcollabelvalues(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    std::vector<int64_t> listed;
    if (int rc = begin_reading(
            c, "in '%s': internal error. symbol marked as having metadata but none found.",
            &listed))
        return rc;
    ValueDescriptor* x = c.arg(0);
    std::vector<const columnMetadata*> meta;
    for (int64_t i : listed) {
        const columnMetadata* r = column_of(ws, x, uint64_t(i));
        if (!r || !column_labels(r)) return c.failf(ERR_DATAFRAME_COLUMN_TYPE, "%s", kNotText);
        meta.push_back(r);
    }
    const int64_t rows = x->rows, k = int64_t(listed.size());
    const double* data = static_cast<const double*>(x->data);
    ValueDescriptor result{};
    int rc;
    try {
        std::vector<std::string> texts;
        char buf[1024];
        for (int64_t r = 0; r < rows; ++r) {
            for (int64_t e = 0; e < k; ++e) {
                const double v = data[r * x->cols + listed[size_t(e)]];
                double out;
                if (format_special_value(ws, v, &out, buf, int(sizeof buf - 1), "%.*s")) {
                    texts.emplace_back(buf);
                } else {
                    const char* t = column_value_text(meta[size_t(e)], v, buf, sizeof buf);
                    texts.emplace_back(t ? t : "");
                }
            }
        }
        if (texts.size() == 1) {
            rc = value_set_string_copy(&result, texts[0].c_str());
        } else {
            std::vector<const char*> ptrs;
            for (const auto& s : texts) ptrs.push_back(s.c_str());
            rc = value_set_string_array(&result, rows, k, ptrs.data());
        }
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return c.fail(rc);
    value_release_typed(ws, x);
    *x = result;
    return finish_marked(c, 0);
}
