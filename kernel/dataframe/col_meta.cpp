// Whole-metadata intrinsics: asmatrix (dropping it), hasmetadata (testing
// for it) and copymetadata (sharing the column records of another
// dataframe).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "error_numbers.h"
#include "errors.h"

using namespace df;

namespace {

// The one top-slot argument of asmatrix and hasmetadata: 0 or the raised
// result.
int top_argument(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top) {
    if (top <= ctx->frame->top || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    return 0;
}

constexpr const char* kFewerIndices =
    "indices vector must have fewer elements than number of symbol columns";

} // namespace

int intrinsic_asmatrix(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top, int) {
    if (int rc = top_argument(ws, ctx, stack, hash, top)) return rc;
    if (type_code(&stack[top]) == MAT) value_drop_metadata(ws, &stack[top]);
    return top;
}

int intrinsic_hasmetadata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int) {
    if (int rc = top_argument(ws, ctx, stack, hash, top)) return rc;
    const bool has = value_has_metadata(&stack[top]);
    value_release_typed(ws, &stack[top]);
    value_set_scalar(&stack[top], has ? 1.0 : 0.0);
    return top;
}

int intrinsic_copymetadata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 2, 4)) return rc;
    ValueDescriptor* dst = c.arg(0);
    ValueDescriptor* src = c.arg(1);
    if (!value_is_dataframe(src)) return finish_marked(c, 0);
    if (int rc = prepare_changing(ws, src)) return c.fail(rc);
    if (int rc = prepare_changing(ws, dst)) return c.fail(rc);
    const int64_t dcols = dst->cols, scols = src->cols;
    if (c.n == 2 && scols >= 2) {
        if (dcols != scols)
            return c.failf(ERR_INCOMPATIBLE_DIMENSIONS,
                           "source and destination column count must match");
        // dst shares src's metainfo record; src gives up its data so that
        // its release drops nothing.
        if (value_owns_data(dst)) {
            value_drop_metadata(ws, dst);
        } else if (int rc = own_data(dst)) {
            return c.fail(rc);
        }
        dst->type |= tw::DATAFRAME;
        dst->inl = src->inl;
        if (value_owns_data(src)) {
            free(src->data);
            src->data = nullptr;
        }
        src->type |= tw::NOT_OWNED;
        return finish_marked(c, 0);
    }
    std::vector<int64_t> from, to;
    if (c.n >= 3) {
        if (int rc = resolve_selector(ws, src, c.arg(2), &from)) return c.fail(rc);
        if (int64_t(from.size()) > dcols) return c.failf(ERR_INVALID_ARGUMENT, "%s", kFewerIndices);
    } else {
        for (int64_t j = 0; j < scols; ++j) from.push_back(j);
    }
    if (c.n == 4) {
        if (int rc = resolve_selector(ws, dst, c.arg(3), &to)) return c.fail(rc);
        if (int64_t(to.size()) > dcols) return c.failf(ERR_INVALID_ARGUMENT, "%s", kFewerIndices);
    } else {
        for (int64_t j = 0; j < dcols; ++j) to.push_back(j);
    }
    if (from.size() > 1 && from.size() != to.size())
        return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "must conform with symbol column count.");
    std::sort(from.begin(), from.end());
    std::sort(to.begin(), to.end());
    to.erase(std::unique(to.begin(), to.end()), to.end());
    const metainfoRecord* sm = metainfo_of(ws, src);
    metainfoRecord* m = metainfo_copy_of_value(ws, dst);
    if (!m) return c.failf(ERR_NO_MEMORY, "could not create new metainfo");
    std::vector<bool> listed(size_t(dcols), false);
    for (int64_t d : to) {
        listed[size_t(d)] = true;
        m->ids[d] = 0;
    }
    int rc = attach_others(ws, m, listed);
    for (size_t j = 0; j < to.size() && !rc; ++j) {
        const int64_t s = j < from.size() ? from[j] : from[0];
        const uint32_t id = sm && uint64_t(s) < sm->columns ? sm->ids[s] : 0;
        m->ids[to[j]] = column_lookup(ws, id) ? id : 0;
        rc = m->ids[to[j]] ? metadata_attach_column(ws, m, uint64_t(to[j]))
             : metadata_default_column_name(ws, m, uint64_t(to[j])) ? 0
                                                                    : ERR_NO_MEMORY;
    }
    if (rc) {
        metainfo_destroy(m);
        return c.fail(rc);
    }
    if ((rc = install_metainfo(ws, dst, m))) return c.fail(rc);
    return finish_marked(c, 0);
}
