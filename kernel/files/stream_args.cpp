// The argument readers of the stream intrinsics (handle, count, mode) and the
// read-ahead of the fgets family, which tells the end of the file and a read
// error apart before any buffer is filled.
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "error_numbers.h"
#include "files.h"
#include "files/streams.h"

// A SCALAR keeps its value in the descriptor, a MAT behind its data pointer, so a 1 x 1 matrix
// also passes as a handle. *handle is written on success alone.
int stream_handle_value(const ValueDescriptor* v, bool allow_complex, int64_t* handle) {
    const uint32_t t = type_code(v);
    double x;
    if (t == SCALAR) {
        x = v->inl.d;
    } else if (t == MAT) {
        if ((v->type & tw::EMPTY) || !v->data || v->count == 0) return ERR_EMPTY_MATRIX;
        if (v->rows != 1 || v->cols != 1) return ERR_HANDLE_NOT_SCALAR;
        if (value_is_complex(v) && !allow_complex) return ERR_MUST_BE_REAL;
        x = *static_cast<const double*>(v->data);
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    // The negated equality also refuses NaN, which equals nothing; an infinity passes and becomes
    // -1 below, which stream_of_handle then refuses.
    if (!(std::trunc(x) == x)) return ERR_HANDLE_NOT_INTEGER;
    // Integers far outside the table all fail the range check alike.
    *handle = x >= -1e18 && x <= 1e18 ? int64_t(x) : -1;
    return 0;
}

int stream_of_handle(WorkspaceInfo* ws, int64_t handle, FILE** stream) {
    if (handle < 1 || handle > LAST_FILE_HANDLE) return ERR_BAD_FILE_HANDLE;
    const fileHandleSlot* slot = file_handle_slot(ws, int(handle));
    if (!slot || slot->state == SLOT_FREE) return ERR_FILE_HANDLE_NOT_OPEN;
    // A slot in use need not hold an open stdio stream; *stream stays untouched then.
    if (slot->kind != SLOT_KIND_STREAM || slot->state != SLOT_STREAM || !slot->stream)
        return ERR_INVALID_FILE_TYPE;
    *stream = slot->stream;
    return 0;
}

int stream_handle_arg(WorkspaceInfo* ws, const ValueDescriptor* v, bool allow_complex,
                      FILE** stream) {
    int64_t handle = 0;
    const int e = stream_handle_value(v, allow_complex, &handle);
    return e ? e : stream_of_handle(ws, handle, stream);
}

// Fractions are cut: 2.7 gives 2, while 0.5 is refused. Of a larger matrix the first element alone
// counts. From 9.2e18 on the count is INT64_MAX, since converting a double beyond int64_t's range
// is undefined.
int stream_count_arg(const ValueDescriptor* v, int64_t* count) {
    const uint32_t t = type_code(v);
    double x;
    if (t == SCALAR) {
        x = v->inl.d;
    } else if (t == MAT) {
        if ((v->type & tw::EMPTY) || !v->data || v->count == 0) return ERR_EMPTY_MATRIX;
        x = *static_cast<const double*>(v->data);
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    // A missing value or NaN is no positive count.
    if (!(x >= 1)) return ERR_NOT_POSITIVE;
    *count = x >= 9.2e18 ? INT64_MAX : int64_t(x);
    return 0;
}

int stream_mode_valid(const char* mode) {
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return 0;
    const char first = mode[1];
    if (first == 0) return 1;
    if (first != 'b' && first != '+') return 0;
    const char second = mode[2];
    if (second == 0) return 1;
    // The third character must be whichever of 'b' and '+' is not yet used: "rb+" and "r+b" pass,
    // "rbb" fails.
    const char other = first == 'b' ? '+' : 'b';
    return second == other && mode[3] == 0;
}

int stream_read_ahead(ExecContext* ctx, FILE* stream) {
    StreamErrno guard(ctx);
    const int c = std::fgetc(stream);
    if (c == EOF) {
        if (std::ferror(stream)) {
            guard.done(true);
            return ERR_FILE_READ;
        }
        guard.done(false);
        return ERR_READ_PAST_END;
    }
    // Puts the character back so that the caller's next read still starts with it; stdio
    // guarantees one such pushback.
    std::ungetc(c, stream);
    guard.done(false);
    return 0;
}
