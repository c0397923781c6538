// Dynamic arguments: the arguments a procedure was called with beyond those
// it declares. dynargscount, dynargstypes and dynargsget read them from the
// running frame, where they follow the procedure's locals; the sysstate
// cases 9991 to 9998 are their older forms.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "errors.h"
#include "executer.h"
#include "matrix_intrinsics.h"
#include "opcodes.h"
#include "state/state_intrinsics.h"
#include "strucsup.h"

namespace {

// Arguments beyond the declared ones sit in the running frame above the procedure's own slots, and
// the code here counts, describes or copies them onto the top of the stack. in_procedure must hold
// before dynamic_base or dynamic_count is called, since both go through ctx->procedure.
// copy_dynamic does the copying for dynargsget and for the sysstate cases, which first check the
// range and clear their operands. Results land on the slots of the consumed operands, so whatever
// is still needed from those is read or set aside beforehand. The returned int is the new top, or
// what raise_error gives.
bool in_procedure(const ExecContext* ctx) {
    return ctx->call_depth > 0 && ctx->procedure;
}

// The slot just below the first dynamic argument, and their number.
int dynamic_base(const ExecContext* ctx) {
    // With base 10 and 3 table entries this is 13, so the first dynamic argument is slot 14; with
    // a frame top of 15 there are two.
    return ctx->frame->base + int(ctx->procedure->table_entries);
}
int dynamic_count(const ExecContext* ctx) {
    return ctx->frame->top - dynamic_base(ctx);
}

// Copies dynamic arguments first .. last (from 1) into the slots from dst,
// as pushing a local does: 0, or 152 for an argument never set.
int copy_dynamic(const ExecContext* ctx, ValueDescriptor* stack, int dst, int first, int last) {
    // A failure does not undo the slots already filled, so the caller chooses the top it raises
    // with.
    const int base = dynamic_base(ctx);
    for (int i = first; i <= last; ++i) {
        const ValueDescriptor* src = &stack[base + i];
        ValueDescriptor* to = &stack[dst + i - first];
        // For a scalar the inline value and the type word are all that counts; the other fields of
        // the target slot keep their old contents.
        if (type_code(src) == SCALAR) {
            to->inl = src->inl;
            to->type = src->type;
            continue;
        }
        // A rows of 0 marks an argument that was never set, as no stored value has a zero
        // dimension.
        if (src->rows == 0) return ERR_NOT_INITIALIZED;
        *to = *src;
    }
    return 0;
}

bool is_structure_code(uint32_t code) {
    return code == GSTRUCT || code == LGSTRUCT || code == PGSTRUCT || code == LPGSTRUCT;
}

// The empty missing scalar that several cases give for "nothing".
void set_empty_missing(ValueDescriptor* v) {
    // Stored as bits, not as a double, so the exact missing pattern is kept; the EMPTY flag tells
    // it from an ordinary missing number.
    v->inl.u = MISSING_DEFAULT_BITS;
    v->type = tw::SCALAR_WORD | tw::EMPTY;
}

int push_fail(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top, int e) {
    return raise_error(ws, stack, holder, top, e);
}

} // namespace

int intrinsic_dynargscount(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top) {
    // This test comes first because dynamic_count reads ctx->procedure.
    if (!in_procedure(ctx)) return push_fail(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (top + 1 >= ws->local_slot_limit) return push_fail(ws, stack, holder, top, ERR_STACK_FULL);
    value_set_scalar(&stack[top + 1], dynamic_count(ctx));
    return top + 1;
}

int intrinsic_dynargstypes(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top) {
    if (!in_procedure(ctx)) return push_fail(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (top + 1 >= ws->local_slot_limit) return push_fail(ws, stack, holder, top, ERR_STACK_FULL);
    const int d = dynamic_count(ctx);
    ValueDescriptor* r = &stack[top + 1];
    // No dynamic arguments give the empty value, not a matrix without rows.
    if (d <= 0) {
        if (value_set_empty(r)) return push_fail(ws, stack, holder, top, ERR_NO_MEMORY);
        return top + 1;
    }
    auto* codes = static_cast<double*>(malloc(size_t(d) * sizeof(double)));
    if (!codes) return push_fail(ws, stack, holder, top, ERR_NO_MEMORY);
    const int base = dynamic_base(ctx);
    // Arguments are numbered from 1 above base, while the codes fill the column from 0.
    for (int i = 1; i <= d; ++i) codes[i - 1] = value_type_code(&stack[base + i]);
    value_set_matrix(r, codes, d, 1);
    return top + 1;
}

int intrinsic_dynargsget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    // n counts input 1 and any defaults above a marker slot. With top 20 and n 3 the marker is
    // slot 17, input 1 is slot 18 and the defaults are slots 19 and 20.
    const int n = count_marked_args(1, 100, DYNARGSGET, ctx->frame->top, stack, top);
    if (n < 0) {
        intrinsic_errorf(ws, "Error in %s: Less than 1 or more than 100 inputs passed in\n",
                         "dynargsGet");
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    if (!in_procedure(ctx)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const int marker = top - n;
    ValueDescriptor* in = &stack[marker + 1];
    int64_t first, last;
    // A scalar asks for one argument, a two-element matrix for the range first to last, both ends
    // included; fractions are cut off.
    if (type_code(in) == SCALAR) {
        first = last = truncate_to_int64(in->inl.d);
    } else if (type_code(in) == MAT) {
        const int64_t elements = in->rows * in->cols;
        if (value_is_complex(in) || elements > 2 || elements < 1) {
            intrinsic_errorf(ws, "Error in 'dynargsGet': input 1 must be a scalar or real 2x1 "
                                 "vector\n");
            return raise_error(ws, stack, holder, top, ERR_COMPLEX);
        }
        const auto* x = static_cast<const double*>(in->data);
        first = truncate_to_int64(x[0]);
        last = elements == 2 ? truncate_to_int64(x[1]) : first;
    } else {
        return raise_error(ws, stack, holder, top, ERR_INPUT1_WRONG_TYPE);
    }
    const int d = dynamic_count(ctx);
    // Asking for more arguments than exist is no error, since the shortfall is filled further
    // down; only a negative count stops here.
    if (d < 0) {
        intrinsic_errorf(ws,
                         "Error in 'dynargsGet': requested dynamic argument number '%d', only "
                         "'%d' dynamic arguments found\n",
                         int(last), d);
        return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
    }
    const int64_t count = last - first + 1;
    // Defaults come all or not at all: one for each requested argument, even for those that turn
    // out to exist.
    if (n > 1 && n - 1 != count) {
        intrinsic_errorf(ws,
                         "Error in 'dynargsGet': '%d' dynamic arguments requested, but '%d' "
                         "default values provided\n",
                         int(count), n - 1);
        return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
    }
    // A reversed range such as 5, 3 gives a count of -1 and ends here when no defaults were
    // passed; with defaults the count test above has already refused it.
    if (count < 1 || first < 1) {
        intrinsic_errorf(ws, "Error in 'dynargsGet': input 1 must be a scalar > 0, or a 2x1 "
                             "matrix in ascending order\n");
        return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    }
    // A stricter bound than the results need: they end at marker + count - 1, which is never above
    // top + last.
    if (top + last >= ws->local_slot_limit)
        return raise_error(ws, stack, holder, top, ERR_STACK_FULL);
    // With 3 dynamic arguments, a request for 2 to 5 has count 4, missing 2 and present 2. A
    // request for 5 to 6 starts past the end, so both are missing; last - d alone would give 3.
    const int64_t missing = first > d ? count : (last - d > 0 ? last - d : 0);
    const int64_t present = count - missing;
    // Input 1 and the defaults of the arguments that exist are not needed;
    // the defaults of the missing ones are kept aside while the copies land.
    value_release_typed(ws, in);
    for (int64_t k = 0; k < present && n > 1; ++k) value_release_typed(ws, &stack[marker + 2 + k]);
    // Results start on the marker, two slots below the first default, so filling them in place
    // could overwrite a default before it is used.
    std::vector<ValueDescriptor> defaults;
    if (n > 1)
        for (int64_t k = present; k < count; ++k) defaults.push_back(stack[marker + 2 + k]);
    if (present > 0)
        if (int e = copy_dynamic(ctx, stack, marker, int(first), int(first + present - 1))) {
            // The defaults set aside are no longer reached through the stack below the new top, so
            // they are released here before the error is raised.
            for (ValueDescriptor& v : defaults) value_release_typed(ws, &v);
            return raise_error(ws, stack, holder, marker - 1, e);
        }
    // The missing ones follow the copies directly. With marker 17, count 4 and present 2, slots 17
    // and 18 hold copies, and slots 19 and 20 take the last two defaults or empty values.
    for (int64_t k = 0; k < missing; ++k) {
        ValueDescriptor* slot = &stack[marker + present + k];
        if (n > 1) {
            *slot = defaults[size_t(k)];
        } else if (value_set_empty(slot)) {
            return raise_error(ws, stack, holder, int(marker + present + k - 1), ERR_NO_MEMORY);
        }
    }
    // The marker's own slot holds the first result, hence the - 1: marker 17 and count 4 end at
    // 20.
    return int(marker + count - 1);
}

// On entry the slot at top - 1 is where results begin and top holds the argument; case 9998 has
// one more operand below them. Each case validates before it releases, so an early error is raised
// with the operands still in place.
int sysstate_dynamic_args(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, int number) {
    ValueDescriptor* res = &stack[top - 1];
    ValueDescriptor* arg = &stack[top];
    // sysstate reads an inline scalar argument as a 1 x 1 matrix.
    if (type_code(arg) == SCALAR && number != 9998)
        if (value_scalar_to_matrix(arg)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const bool inside = in_procedure(ctx);
    // Outside a procedure d is 0 and the frame is not read, so the cases can test d without
    // touching ctx->procedure.
    const int d = inside ? dynamic_count(ctx) : 0;
    // x arrives by value, so a caller may compute it from arg in the call itself; it is fixed
    // before arg is released.
    auto finish_scalar = [&](double x, bool empty_missing) {
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        if (empty_missing)
            set_empty_missing(res);
        else
            value_set_scalar(res, x);
        return top - 1;
    };
    // Dynamic arguments first .. last (from 1) into the slots from top - 1.
    auto push_range = [&](int first, int last) {
        // There are no defaults here: a range that reaches past the last argument is an error,
        // unlike in dynargsget.
        if (d == 0 || last > d) return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        if (int e = copy_dynamic(ctx, stack, top - 1, first, last))
            return raise_error(ws, stack, holder, top - 2, e);
        // With top 20, arguments 2 to 4 land in slots 19, 20 and 21, and 21 is the new top.
        return top - 1 + (last - first);
    };
    switch (number) {
    case 9991:
        // -1 tells a call outside any procedure from one whose procedure got no extra arguments.
        return finish_scalar(inside ? d : -1, false);
    case 9992: {
        if (!inside || type_code(arg) != MAT)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        const int64_t k = arg->rows * arg->cols;
        // The k results end at top - 2 + k: with top 20 and three picks they fill slots 19 to 21.
        if (top - 2 + k >= ws->local_slot_limit)
            return raise_error(ws, stack, holder, top, ERR_STACK_FULL);
        if (d == 0) return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
        // The picks are checked and copied out first because x points into arg, which is released
        // before the copies, and the second copy lands on arg's slot. Repeats and any order are
        // allowed.
        std::vector<int> picks;
        const auto* x = static_cast<const double*>(arg->data);
        for (int64_t i = 0; i < k; ++i) {
            const int64_t p = truncate_to_int64(x[i]);
            if (p < 1 || p > d) return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
            picks.push_back(int(p));
        }
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        // Each pick is copied as a range of one. If one fails, the error is raised with a top that
        // covers the copies made before it.
        for (size_t i = 0; i < picks.size(); ++i)
            if (int e = copy_dynamic(ctx, stack, top - 1 + int(i), picks[i], picks[i]))
                return raise_error(ws, stack, holder, top - 2 + int(i), e);
        return top - 2 + int(k);
    }
    case 9993: {
        if (!inside || d == 0) return finish_scalar(0, true);
        const int base = dynamic_base(ctx);
        // A single argument gives a plain scalar here, where dynargstypes gives a 1 x 1 matrix.
        if (d == 1) return finish_scalar(value_type_code(&stack[base + 1]), false);
        auto* codes = static_cast<double*>(malloc(size_t(d) * sizeof(double)));
        if (!codes) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        for (int i = 1; i <= d; ++i) codes[i - 1] = value_type_code(&stack[base + i]);
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        value_set_matrix(res, codes, d, 1);
        return top - 1;
    }
    case 9994:
        return finish_scalar(is_structure_code(type_code(arg)) ? double(arg->inl.st.def_id) : -1.0,
                             false);
    case 9995: {
        double x;
        if (!inside || type_code(arg) != MAT)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        x = static_cast<const double*>(arg->data)[0];
        const int64_t want = truncate_to_int64(x);
        // A request for fewer than one argument is no error: both operands go and nothing is
        // pushed, so the stack ends at top - 2.
        if (want < 1) {
            value_release_typed(ws, res);
            value_release_typed(ws, arg);
            return top - 2;
        }
        if (top - 2 + want - 1 >= ws->local_slot_limit)
            return raise_error(ws, stack, holder, top, ERR_STACK_FULL);
        return push_range(1, int(want));
    }
    case 9996: {
        if (!inside || d == 0) return finish_scalar(0, true);
        const int base = dynamic_base(ctx);
        auto def_of = [&](int i) {
            const ValueDescriptor* v = &stack[base + i];
            const uint32_t code = type_code(v);
            // Only these two codes yield a definition number; the pointer codes that
            // is_structure_code also takes count as -1 here.
            return code == GSTRUCT || code == LGSTRUCT ? double(v->inl.st.def_id) : -1.0;
        };
        // A lone argument that is no such structure gives the empty missing scalar, whereas in the
        // column for several arguments it stays -1.
        if (d == 1) {
            const double id = def_of(1);
            return finish_scalar(id, id < 0);
        }
        auto* ids = static_cast<double*>(malloc(size_t(d) * sizeof(double)));
        if (!ids) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        for (int i = 1; i <= d; ++i) ids[i - 1] = def_of(i);
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        value_set_matrix(res, ids, d, 1);
        return top - 1;
    }
    case 9997: {
        if (!inside || type_code(arg) != MAT || arg->rows * arg->cols != 2)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        const auto* x = static_cast<const double*>(arg->data);
        const int64_t first = truncate_to_int64(x[0]), last = truncate_to_int64(x[1]);
        // A reversed range or a start below 1 pushes nothing and is no error, as in case 9995.
        if (first > last || first < 1) {
            value_release_typed(ws, res);
            value_release_typed(ws, arg);
            return top - 2;
        }
        if (top - 2 + last - 1 >= ws->local_slot_limit)
            return raise_error(ws, stack, holder, top, ERR_STACK_FULL);
        return push_range(int(first), int(last));
    }
    default: {
        // 9998: a value, the case, a name.
        if (top - 2 <= ctx->frame->top)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        if (type_code(arg) != STRING) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
        ValueDescriptor* v = &stack[top - 2];
        const char* name = value_string_ptr(arg);
        // The order of the tests matters: def_id is read only from a structure, and a null name
        // ends the chain before strcasecmp. Upper and lower case compare equal.
        const bool match = is_structure_code(type_code(v)) && name &&
                           strcasecmp(struct_def_name(ws, v->inl.st.def_id), name) == 0;
        value_release_typed(ws, v);
        value_release_typed(ws, res);
        value_release_typed(ws, arg);
        // The answer goes to the lowest of the three operands, so the stack shrinks by two.
        value_set_scalar(v, match ? 1.0 : 0.0);
        return top - 2;
    }
    }
}
