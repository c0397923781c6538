// The diagnostic cases of sysstate: reference counts of dataframe column
// metadata (8881 to 8884), the short and full call listings (92341) and the current
// source position (92344, 92345).
// They change no setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "call_stack.h"
#include "console.h"
#include "df_metadata.h"
#include "executer.h"
#include "globals.h"
#include "errors.h"
#include "source_files.h"
#include "state/state_intrinsics.h"

namespace {

// Answers one diagnostic query per call, with the case value in slot top - 1 and the argument in
// slot top. An inline scalar argument is first widened to a matrix, then the number picks a case
// that builds its answer in a local descriptor. Success leaves through finish, which drops both
// operands and stores the answer. Errors leave through fail while both operands are still in their
// slots.
void set_empty_missing(ValueDescriptor* v) {
    v->inl.u = MISSING_DEFAULT_BITS;
    v->type = tw::SCALAR_WORD | tw::EMPTY;
}

// The bits are copied with memcpy because reading an integer through a double pointer would break
// the aliasing rules.
double missing_dot() {
    double x;
    const uint64_t bits = MISSING_DOT_BITS;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

} // namespace

int sysstate_diagnostics(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top, int number) {
    ValueDescriptor* res = &stack[top - 1];
    ValueDescriptor* arg = &stack[top];
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    // The result goes into the case slot once both operands are let go.
    auto finish = [&](const ValueDescriptor& r) {
        // Both slots are released before the result overwrites the lower one. Two operands become
        // one value, so the new top is top - 1.
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        *res = r;
        return top - 1;
    };
    // sysstate reads an inline scalar argument as a 1 x 1 matrix.
    if (type_code(arg) == SCALAR && value_scalar_to_matrix(arg)) return fail(ERR_NO_MEMORY);
    ValueDescriptor r{};
    const bool frame = type_code(arg) == MAT && value_is_dataframe(arg);
    switch (number) {
    case 8881:
    case 8882: {
        if (!frame) return fail(ERR_TYPE_MISMATCH);
        const metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(arg));
        if (!m) {
            // An unknown key is not an error: the caller gets an empty missing value.
            set_empty_missing(&r);
        } else if (number == 8881) {
            value_set_scalar(&r, m->key);
        } else {
            // Room for at least one element is requested, because malloc(0) may return null and
            // would then pass for a lack of memory. On success the block belongs to r.
            auto* ids =
                static_cast<double*>(malloc((m->columns ? m->columns : 1) * sizeof(double)));
            if (!ids) return fail(ERR_NO_MEMORY);
            for (uint64_t i = 0; i < m->columns; ++i) ids[i] = m->ids[i];
            value_set_matrix(&r, ids, static_cast<int64_t>(m->columns), 1);
        }
        return finish(r);
    }
    case 8883: {
        if (type_code(arg) != MAT) return fail(ERR_TYPE_MISMATCH);
        // A dataframe supplies its own key, while a plain matrix names one in its first element,
        // with the fraction dropped: 3.7 looks up key 3.
        const uint32_t key = frame
                                 ? value_metainfo_key(arg)
                                 : static_cast<uint32_t>(static_cast<const double*>(arg->data)[0]);
        const metainfoRecord* m = metainfo_lookup(ws, key);
        if (m)
            value_set_scalar(&r, m->ref.count.load());
        else
            set_empty_missing(&r);
        return finish(r);
    }
    case 8884: {
        if (type_code(arg) != MAT || frame) return fail(ERR_TYPE_MISMATCH);
        // Elements are taken in storage order whatever the shape, so a 2 x 3 matrix of ids gives a
        // 6 x 1 result.
        const int64_t n = arg->rows * arg->cols;
        auto* counts = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
        if (!counts) return fail(ERR_NO_MEMORY);
        const auto* ids = static_cast<const double*>(arg->data);
        for (int64_t i = 0; i < n; ++i) {
            const columnMetadata* c = column_lookup(ws, static_cast<uint32_t>(ids[i]));
            // An unknown id gets a missing value in its own row, so rows still line up with the
            // ids.
            counts[i] = c ? double(c->ref.count.load()) : missing_dot();
        }
        value_set_matrix(&r, counts, n, 1);
        return finish(r);
    }
    case 92344: {
        char name[1024] = "";
        if (ws->source_files) source_file_name(ws->source_files, int(ctx->file_id), name);
        // Only the part after the last slash is returned: "src/run/a.e" gives "a.e". Without a
        // source table the name stays empty.
        const char* slash = std::strrchr(name, '/');
        if (value_set_string_copy(&r, slash ? slash + 1 : name)) return fail(ERR_NO_MEMORY);
        return finish(r);
    }
    case 92345:
        value_set_scalar(&r, ctx->line);
        return finish(r);
    case 92341: {
        if (type_code(arg) != MAT || !arg->data) return fail(ERR_TYPE_MISMATCH);
        // Only the first element counts. The listing is printed before finish releases the
        // operands, and the result is the call depth.
        const double flag = static_cast<const double*>(arg->data)[0];
        if (flag == 0.0)
            print_call_stack(ws, ctx, stack);
        else
            print_active_calls(ws, ctx);
        value_set_scalar(&r, ctx->call_depth);
        return finish(r);
    }
    default:
        // The call-stack dump and the scanner and parser probes belong to a
        // later part of the engine.
        return fail(ERR_NOT_IMPLEMENTED);
    }
}
