// fgets and fgetst: the next line of a stream, at most the maximum length less
// one characters, with its newline (fgets) or without it (fgetst). A read that
// finds no character is the end of the file, or a read error where the
// stream's error flag says so.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

namespace {

// Lines up to this size are read into a buffer that the thread keeps from one
// call to the next and then copied into a block of their own length, so that
// a line costs one allocation of its length (a larger maximum takes a block of
// its own for the read, which is then shrunk to the line).
constexpr int KEPT_LINE_BYTES = 1 << 20;

struct KeptLineBuffer {
    char* data = nullptr;
    int size = 0;
    KeptLineBuffer() = default;
    KeptLineBuffer(const KeptLineBuffer&) = delete;
    KeptLineBuffer& operator=(const KeptLineBuffer&) = delete;
    ~KeptLineBuffer() { std::free(data); }
};
thread_local KeptLineBuffer kept_line;

// The kept buffer with room for size bytes (at most KEPT_LINE_BYTES); null
// when memory runs out.
char* kept_line_buffer(int size) {
    if (size <= kept_line.size) return kept_line.data;
    const int grown = size < 4096 ? 4096 : size;
    auto* data = static_cast<char*>(std::realloc(kept_line.data, size_t(grown)));
    if (!data) return nullptr;
    kept_line.data = data;
    kept_line.size = grown;
    return data;
}

int read_line(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top, bool strip_newline) {
    FILE* stream = nullptr;
    int64_t n = 0;
    if (int e = stream_lines_args(ws, ctx, stack, top, &stream, &n))
        return raise_error(ws, stack, holder, top, e);
    // One stdio call reads at most INT_MAX - 1 characters, so a larger buffer
    // would never fill.
    const int size = n > INT_MAX ? INT_MAX : int(n);
    char* text = nullptr;
    size_t length = 0;
    if (size > 1 &&
        (text = stream_buffered_line(stream, size_t(size - 1), !strip_newline, &length, false))) {
        // (The stream's buffer held what the read takes.)
    } else if (size > 1) {
        const bool kept = size <= KEPT_LINE_BYTES;
        char* line = kept ? kept_line_buffer(size)
                          : static_cast<char*>(std::malloc(words_for_bytes(uint64_t(size)) * 8));
        if (!line) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // No character read: the end of the file, or a read error (its
        // errno kept), told apart by the stream's error flag.
        StreamErrno guard(ctx);
        if (!std::fgets(line, size, stream)) {
            const bool failed = std::ferror(stream) != 0;
            guard.done(failed);
            if (!kept) std::free(line);
            return raise_error(ws, stack, holder, top, failed ? ERR_FILE_READ : ERR_READ_PAST_END);
        }
        guard.done(false);
        length = std::strlen(line);
        if (strip_newline && length > 0 && line[length - 1] == '\n') --length;
        const uint64_t keep = words_for_bytes(length + 1) * 8;
        if (kept) {
            if (!(text = static_cast<char*>(std::malloc(keep))))
                return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            std::memcpy(text, line, length);
        } else {
            text = line;
            if (auto* shrunk = static_cast<char*>(std::realloc(text, keep))) text = shrunk;
        }
        std::memset(text + length, 0, keep - length);
    } else {
        // A maximum length of 1 reads nothing.
        if (!(text = static_cast<char*>(std::calloc(1, 8))))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    value_set_string(&stack[top - 1], text, int64_t(length + 1));
    return top - 1;
}

} // namespace

// The next line of the stream where its read buffer holds all of it (its
// newline within the first limit bytes): the line's block (its bytes up to a
// zero byte or the newline, kept where keep_newline, then zeros to a whole
// word), its length in *length, and the stream moved past the newline, as
// fgets leaves it. Null, with nothing read, where the buffer holds no whole
// line (the stream's own read then takes it) or memory runs out.
char* stream_buffered_line(FILE* stream, size_t limit, bool keep_newline, size_t* length,
                           bool whole_line) {
#ifdef __GLIBC__
    const bool lock = !stream_unshared(stream);
    if (lock) flockfile(stream);
    char* const from = stream->_IO_read_ptr;
    const size_t held = from < stream->_IO_read_end ? size_t(stream->_IO_read_end - from) : 0;
    // (A stream that has read nothing yet has no buffer at all.)
    const auto* end =
        held ? static_cast<const char*>(std::memchr(from, '\n', held < limit ? held : limit))
             : nullptr;
    // The bytes that the read takes, and those of its text.
    size_t taken = 0, bytes = 0;
    if (end) {
        taken = size_t(end - from) + 1;
        bytes = keep_newline ? taken : taken - 1;
    } else if (!whole_line && held >= limit) {
        taken = bytes = limit;
    }
    char* text = nullptr;
    if (taken) {
        // (fgets's string ends at the line's first zero byte, if any.)
        const auto* zero = static_cast<const char*>(std::memchr(from, 0, bytes));
        const size_t n = zero ? size_t(zero - from) : bytes;
        const uint64_t keep = words_for_bytes(n + 1) * 8;
        if ((text = static_cast<char*>(std::malloc(keep)))) {
            std::memcpy(text, from, n);
            std::memset(text + n, 0, keep - n);
            stream->_IO_read_ptr = from + taken;
            *length = n;
        }
    }
    if (lock) funlockfile(stream);
    return text;
#else
    (void)stream, (void)limit, (void)keep_newline, (void)length, (void)whole_line;
    return nullptr;
#endif
}

int intrinsic_fgets(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return read_line(ws, ctx, stack, holder, top, false);
}

int intrinsic_fgetst(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return read_line(ws, ctx, stack, holder, top, true);
}
