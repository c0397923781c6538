// Stdio streams held in the handle table: the argument readers that the
// stream intrinsics share, the guard that keeps errno as it was across a call
// that did not fail (a failure's errno becomes the context's last stream
// error, which fstrerror reads), and the handlers themselves.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "conc.h"
#include "exec_context.h"
#include "executer/shared_stores.h"
#include "value.h"
#include "workspace.h"

// Saves errno and clears it for the stream call; done(false) puts the saved
// value back, done(true) keeps a nonzero errno of the failed call as the last
// stream error (and leaves errno as the failure set it).
class StreamErrno {
  public:
    explicit StreamErrno(ExecContext* ctx) : ctx_(ctx), saved_(errno) { errno = 0; }
    void done(bool failed) {
        if (failed && errno) {
            ctx_->saved_errno = errno;
        } else {
            errno = saved_;
        }
    }

  private:
    ExecContext* ctx_;
    int saved_;
};

// The handle's form and value: a SCALAR or a non-empty 1 x 1 MAT (complex
// taken by its real part only when allow_complex) holding an integer. 0, or
// 165, 436, 300, 44 or 80.
int stream_handle_value(const ValueDescriptor* v, bool allow_complex, int64_t* handle);
// The stream of a handle: 1..100 (122), in use (123), a stream (85).
int stream_of_handle(WorkspaceInfo* ws, int64_t handle, FILE** stream);
// Both steps at once.
int stream_handle_arg(WorkspaceInfo* ws, const ValueDescriptor* v, bool allow_complex,
                      FILE** stream);
// The operand of the intrinsics that take a handle alone: the argument
// there and no assignment target (else 105), then its stream.
int stream_sole_handle(WorkspaceInfo* ws, const ExecContext* ctx, const ValueDescriptor* stack,
                       int top, FILE** stream);
// The operands (handle, count) of the fgets and fgetsa families: both
// arguments there and neither an assignment target (else 105), the stream
// of the handle (complex taken by its real part) and the count.
int stream_lines_args(WorkspaceInfo* ws, const ExecContext* ctx, const ValueDescriptor* stack,
                      int top, FILE** stream, int64_t* count);
// A count argument (maximum length, number of lines): a SCALAR or the first
// element of a non-empty MAT, truncated; 165, 436, or 104 below 1.
int stream_count_arg(const ValueDescriptor* v, int64_t* count);
// 1 when mode is r, w or a, then optionally b or +, then optionally the other.
int stream_mode_valid(const char* mode);
// The fgets family's read-ahead: 0 with the next character put back, 125 at
// the end of the file, 82 after a read error (its errno kept).
int stream_read_ahead(ExecContext* ctx, FILE* stream);

// Whether the stream's read buffer may be looked at and moved without the
// stream's lock: no thread task is outstanding, so that this thread alone
// runs the program's words and calls its streams, and the stream is none of
// the standard ones, which the host's own threads may use. (The lock's two
// calls cost a short read from the buffer more than the rest of it.)
inline bool stream_unshared(const FILE* f) {
    return !shared_stores::active() && f != stdin && f != stdout && f != stderr;
}

// Whether a character waits in the stream's read buffer, which a read takes
// without a call to the system: a stream that is reading and has not used its
// buffer up (a character put back counts). False where the C library's
// stream is not known.
inline bool stream_holds_input(FILE* f) {
#ifdef __GLIBC__
    if (stream_unshared(f)) return f->_IO_read_ptr < f->_IO_read_end;
    flockfile(f);
    const bool held = f->_IO_read_ptr < f->_IO_read_end;
    funlockfile(f);
    return held;
#else
    (void)f;
    return false;
#endif
}

// The next read of fgets from the stream (at most limit bytes, up to and with
// a newline) where the stream's read buffer holds all of it, and it ends in a
// newline where whole_line: the text's block (its bytes up to a zero byte or
// the newline, kept where keep_newline, then zeros to a whole word), its
// length in *length, and the stream moved past the bytes read, as fgets
// leaves it. Null, with nothing read, where the buffer does not hold that
// read (the stream's own read then makes it) or memory runs out.
char* stream_buffered_line(FILE* stream, size_t limit, bool keep_newline, size_t* length,
                           bool whole_line);

int intrinsic_fopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_fgets(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_fgetst(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_fgetsa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_fgetsat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_fputs(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_fputst(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_fseek(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_ftell(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_fflush(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_fcheckerr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_fclearerr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_fstrerror(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
