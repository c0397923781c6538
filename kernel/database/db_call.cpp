// The database intrinsics' shared steps: status codes as engine errors,
// argument reading, the ends of a call and the library's error messages.
#include "database/db_call.h"

#include <cmath>
#include <cstdlib>

#include "error_numbers.h"

namespace db {

// Carries a handler's call from the operand stack to the library and back. One of the three _call
// functions finds the arguments and fills a Call, then handle, integer and text read single
// arguments, and last one of Call's ending methods settles the result slot and gives the handler's
// return value. Library statuses pass through the table here before they reach fail or trap. The
// order matters: a text read from an argument must be used before an ending method releases the
// slot it came from.
int status_to_error(int status) {
    static const int kErrors[] = {
        ERR_DB_INVALID_DRIVER,     // -1
        ERR_DB_NOT_FOUND,          // -2
        ERR_DB_CLOSED,             // -3
        ERR_DB_NO_TABLE,           // -4
        ERR_DB_QUERY_INVALID,      // -5
        ERR_DB_QUERY_INACTIVE,     // -6
        ERR_DB_QUERY_ACTIVE,       // -7
        ERR_DB_NOT_SELECT,         // -8
        ERR_DB_MIXED_RESULT_TYPES, // -9
        ERR_DB_UNSPECIFIED,        // -10: never an error of its own
        ERR_DB_INVALID_COLUMN,     // -11
        ERR_DB_RESULT_INCOMPLETE,  // -12
        ERR_DB_NO_QUERY,           // -13
        ERR_DB_FIELD_INVALID,      // -14
        ERR_DB_FIELD_TYPE,         // -15
        ERR_DB_UNSPECIFIED,        // -16
        ERR_DB_UNSPECIFIED,        // -17
        ERR_DB_SETTING_INVALID,    // -18
        ERR_DB_STUBS,              // -19
        ERR_NO_MEMORY,             // -20
    };
    // The entry for a status stands at -status - 1: -3 reads element 2, ERR_DB_CLOSED, and -20
    // reads element 19, the last. The range test must match the table's length.
    if (status >= -20 && status <= -1) return kErrors[-status - 1];
    return ERR_DB_UNSPECIFIED;
}

namespace {

// Reads a scalar or a real 1 x 1 matrix with data; for anything else x is not written.
bool scalar_of(const ValueDescriptor* v, double* x) {
    const uint32_t t = type_code(v);
    if (t == SCALAR) {
        *x = v->inl.d;
        return true;
    }
    if (t == MAT && v->data && v->rows == 1 && v->cols == 1 && !value_is_complex(v)) {
        *x = static_cast<const double*>(v->data)[0];
        return true;
    }
    return false;
}

bool no_targets(const ValueDescriptor* stack, int first, int top) {
    for (int i = first; i <= top; ++i)
        if (type_code(&stack[i]) != SCALAR && (stack[i].type & tw::TARGET)) return false;
    return true;
}

} // namespace

// Halves round to even in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
bool handle(const ValueDescriptor* v, int64_t* out) {
    double x;
    if (!scalar_of(v, &x)) return false;
    *out = truncate_to_int64(std::nearbyint(x));
    return true;
}

bool integer(const ValueDescriptor* v, int* out) {
    double x;
    if (!scalar_of(v, &x)) return false;
    *out = truncate_to_int32(std::nearbyint(x));
    return true;
}

const char* text(const ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    if (t != STRING && t != STRARRAY) return nullptr;
    return value_string_ptr(v);
}

int Call::trap(int number) const {
    const int r =
        raise_or_trap_error(ctx, stack, hash, top, &stack[result], uint32_t(number), number);
    // A negative return goes straight up with the arguments not released here.
    if (r < 0) return r;
    release_args();
    return result;
}

void Call::release_args() const {
    for (int i = first; i <= top; ++i)
        if (i != result) value_release(ws, &stack[i]);
}

int Call::scalar(double x) const {
    release_args();
    // After empty_call result is top + 1, which holds no argument.
    if (result <= top) value_release(ws, &stack[result]);
    value_set_scalar(&stack[result], x);
    return result;
}

int Call::adopt_text(char* text) const {
    // Built in a local first, so that a failed copy raises its error while the arguments still
    // stand on the stack.
    ValueDescriptor v{};
    const int err = value_set_string_copy(&v, text);
    free(text);
    if (err) return fail(err);
    release_args();
    if (result <= top) value_release(ws, &stack[result]);
    stack[result] = v;
    return result;
}

int Call::adopt_texts(char** texts, int64_t rows, int64_t cols) const {
    ValueDescriptor v{};
    const int err = value_set_string_array(&v, rows, cols, texts);
    // Freed whether or not the array was built: the caller gives up the list and its texts in
    // either case.
    for (int64_t i = 0; i < rows * cols; ++i) free(texts[i]);
    free(texts);
    if (err) return fail(err);
    release_args();
    if (result <= top) value_release(ws, &stack[result]);
    stack[result] = v;
    return result;
}

int Call::none() const {
    for (int i = first; i <= top; ++i) value_release(ws, &stack[i]);
    return result - 1;
}

int Call::keep() const {
    release_args();
    return result;
}

bool fixed_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, int n, Call* call, int* r) {
    // With top 9 and n 2 the arguments are slots 8 and 9, the result goes to 8, and none would
    // return 7.
    const int first = top - n + 1;
    if (first <= ctx->frame->top || !no_targets(stack, first, top)) {
        *r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        return false;
    }
    *call = Call{ws, ctx, stack, hash, top, first, first};
    return true;
}

bool marked_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, int min, int max, int opcode, Call* call, int* r) {
    const int k = count_marked_args(min, max, uint32_t(opcode), ctx->frame->top, stack, top);
    if (k < 0) {
        report_arg_count_error(min, max, uint32_t(opcode), ws, stack, top);
        *r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        return false;
    }
    // With top 9 and two arguments the marker is slot 7, which takes the result, and the arguments
    // start at 8.
    const int marker = top - k;
    if (!no_targets(stack, marker + 1, top)) {
        *r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        return false;
    }
    *call = Call{ws, ctx, stack, hash, top, marker, marker + 1};
    return true;
}

bool empty_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, Call* call, int* r) {
    if (top + 1 >= ws->local_slot_limit) {
        *r = raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
        return false;
    }
    // The result slot lies above the top: a trapped error releases it first.
    value_set_scalar(&stack[top + 1], 0.0);
    *call = Call{ws, ctx, stack, hash, top, top + 1, top + 1};
    return true;
}

void free_error(sqlError* error) {
    free(error->databaseText);
    free(error->driverText);
    // Cleared so that a second call on the record frees nothing; the record's other fields keep
    // their values.
    error->databaseText = error->driverText = nullptr;
}

void post_error_texts(WorkspaceInfo* ws, const char* format, sqlError* error) {
    intrinsic_errorf(ws, format, error->databaseText ? error->databaseText : "",
                     error->driverText ? error->driverText : "");
    free_error(error);
}

} // namespace db
