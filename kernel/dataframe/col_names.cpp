// Column names: asdf (making dataframes), setcolnames and dfname (renaming),
// getcolnames (reading).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "error_numbers.h"
#include "errors.h"

using namespace df;

namespace {

constexpr const char* kConformColumns = "must conform with symbol column count.";
constexpr const char* kFewerIndices =
    "indices vector must have fewer elements than number of symbol columns";

// Renames the columns of x (a prepared argument) to the texts of headers,
// all of them or those that columns lists. 0, or the handler's raised result.
int rename_columns(Call& c, ValueDescriptor* x, const ValueDescriptor* headers,
                   const ValueDescriptor* columns) {
    WorkspaceInfo* ws = c.ws;
    const uint32_t ht = type_code(headers);
    if (ht != STRING && ht != STRARRAY) return c.fail(ERR_TYPE_MISMATCH);
    int64_t n = 0;
    if (int rc = selector_count(headers, &n)) return c.fail(rc);
    const int64_t cols = x->cols;
    std::vector<int64_t> listed;
    if (!columns) {
        if (n != cols) return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "%s", kConformColumns);
        for (int64_t i = 0; i < cols; ++i) listed.push_back(i);
    } else {
        int64_t k = 0;
        if (int rc = selector_count(columns, &k)) return c.fail(rc);
        if (k > cols) return c.failf(ERR_INVALID_ARGUMENT, "%s", kFewerIndices);
        if (k != n)
            return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "must conform with indices argument size.");
        if (int rc = resolve_selector(ws, x, columns, &listed)) return c.fail(rc);
    }
    for (int64_t k = 0; k < n; ++k) {
        const char* h = string_at(headers, k);
        if (!h || !*h)
            return c.failf(ERR_INVALID_ARGUMENT, "header at position %d is an empty string.",
                           int(k + 1));
    }
    metainfoRecord* m = metainfo_copy_of_value(ws, x);
    if (!m) return c.fail(ERR_NO_MEMORY);
    std::vector<bool> is_listed(size_t(cols), false);
    std::vector<uint32_t> old_ids(size_t(cols), 0);
    for (int64_t i : listed) {
        is_listed[size_t(i)] = true;
        old_ids[size_t(i)] = m->ids[i];
        m->ids[i] = 0;
    }
    int rc = attach_others(ws, m, is_listed);
    for (const auto& [col, pos] : sorted_pairs(listed)) {
        if (rc) break;
        const uint64_t i = uint64_t(col);
        if (m->ids[i]) column_release_by_id(ws, m->ids[i]); // listed twice: the later wins
        m->ids[i] = old_ids[i];
        columnMetadata* r = column_clone(ws, m, i, CLONE_TYPE | CLONE_EXTRA);
        m->ids[i] = r ? r->id : 0;
        const char* header = string_at(headers, pos);
        if (!r || (rc = column_set_given_name(ws, m, i, r, header))) {
            rc = ERR_NO_MEMORY;
            break;
        }
        if (strcmp(r->name, header) != 0) {
            std::string as_named = header;
            if (columns) {
                const char* t = string_at(columns, pos);
                as_named = t ? t : std::to_string(col + 1);
            }
            intrinsic_warningf(ws,
                               "in '%s': trying to rename '%s' to '%s', but header already "
                               "exists. Automatically renamed to '%s'.",
                               c.name(), as_named.c_str(), header, r->name);
        }
    }
    if (rc) {
        for (int64_t i : listed)
            if (m->ids[i] == old_ids[size_t(i)]) m->ids[i] = 0;
        metainfo_destroy(m);
        return c.fail(rc);
    }
    if ((rc = install_metainfo(ws, x, m))) return c.fail(rc);
    return 0;
}

} // namespace

int intrinsic_setcolnames(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 2, 3)) return rc;
    ValueDescriptor* x = c.arg(0);
    if (int rc = prepare_changing(ws, x)) return c.fail(rc);
    if (int rc = rename_columns(c, x, c.arg(1), c.n == 3 ? c.arg(2) : nullptr)) return rc;
    return finish_marked(c, 0);
}

int intrinsic_getcolnames(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 1, 2)) return rc;
    ValueDescriptor* x = c.arg(0);
    if (int rc = check_reading(x)) return c.fail(rc);
    const metainfoRecord* m = metainfo_of(ws, x);
    if (!m)
        return c.failf(ERR_INVALID_ARGUMENT, "in 'getcolnames': internal error. symbol marked as "
                                             "having metadata but none found");
    const int64_t cols = x->cols;
    std::vector<int64_t> listed;
    if (c.n == 2) {
        const ValueDescriptor* s = c.arg(1);
        if (type_code(s) != SCALAR && type_code(s) != MAT) return c.fail(ERR_TYPE_MISMATCH);
        int64_t k = 0;
        if (int rc = selector_count(s, &k)) return c.fail(rc);
        if (k > cols) return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "%s", kConformColumns);
        for (int64_t e = 0; e < k; ++e) {
            int err = 0;
            const double v = value_get_double_at(s, e, &err);
            const int64_t i = truncate_to_int64(v);
            if (err || i < 1 || i > cols) return c.failf(ERR_INDEX_RANGE, "%s", kConformColumns);
            listed.push_back(i - 1);
        }
    } else {
        for (int64_t i = 0; i < cols; ++i) listed.push_back(i);
    }
    std::vector<const char*> names;
    for (int64_t i : listed) {
        const columnMetadata* r = uint64_t(i) < m->columns ? column_lookup(ws, m->ids[i]) : nullptr;
        if (!r)
            return c.failf(ERR_NOT_DATAFRAME, "column '%d' does not contain metadata", int(i + 1));
        names.push_back(r->name ? r->name : "");
    }
    ValueDescriptor result{};
    if (int rc = value_set_string_array(&result, int64_t(names.size()), 1, names.data()))
        return c.fail(rc);
    value_release_typed(ws, x);
    *x = result;
    return finish_marked(c, 0);
}

int intrinsic_asdf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 1, 1000)) return rc;
    ValueDescriptor* x = c.arg(0);
    const int h = c.n - 1;
    int64_t n = 0;
    if (h == 1)
        n = value_string_count(c.arg(1)) > 1 ? value_string_count(c.arg(1)) : 1;
    else if (h >= 2)
        n = h;
    const uint32_t xt = type_code(x);
    const bool single = xt == STRING || xt == SCALAR;
    const int64_t cols = single ? 1 : x->cols;
    if (n > 0 && !(single && h == 1) && n != cols) {
        intrinsic_errorf(ws, "'%s' : number of headers must be equal to symbol column count.",
                         c.name());
        return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
    }
    if (value_has_metadata(x)) {
        if (h == 0) return finish_marked(c, 0);
        if (h == 1) {
            if (int rc = rename_columns(c, x, c.arg(1), nullptr)) return rc;
            return finish_marked(c, 0);
        }
        std::vector<const char*> names;
        for (int k = 1; k <= h; ++k) {
            int err = 0;
            const char* t = header_from_arguments(ws, c.arg(1), k - 1, &err);
            if (!t) return c.fail(err);
            names.push_back(t);
        }
        ValueDescriptor headers{};
        if (int rc = value_set_string_array(&headers, h, 1, names.data())) return c.fail(rc);
        const int rc = rename_columns(c, x, &headers, nullptr);
        value_release(ws, &headers);
        if (rc) return rc;
        return finish_marked(c, 0);
    }
    const bool each = h == n;
    int rc = value_make_dataframe(ws, x, h ? c.arg(1) : nullptr, n > 0,
                                  each ? header_from_arguments : header_from_vector);
    if (rc) {
        if (rc < 0) rc = -rc;
        if (rc == ERR_INVALID_ARGUMENT)
            intrinsic_errorf(ws, "symbol to convert to dataframe must be a string, string array, "
                                 "or matrix.");
        return c.fail(rc);
    }
    return finish_marked(c, 0);
}
