// fgetsa and fgetsat: up to n next lines of a stream, with their newlines
// (fgetsa) or without them (fgetsat), as a string array n x 1 or, for one
// line, a string. The lines are read straight into the result's own layout:
// n 16-byte entries, then a text area that grows by 16 KB whenever less than
// that is free, so a line longer than the free space is refused (error 30)
// with the stream set back to its start.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

namespace {

constexpr uint64_t TEXT_STEP = 16384;

// Holds the stream's lock for a read of many lines, so that each line's
// read takes none of its own.
class StreamLock {
  public:
    explicit StreamLock(FILE* f) : f_(f) { flockfile(f_); }
    ~StreamLock() { funlockfile(f_); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

  private:
    FILE* f_;
};

int read_lines(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
               int top, bool strip_newline) {
    FILE* stream = nullptr;
    int64_t n = 0;
    int e = stream_lines_args(ws, ctx, stack, top, &stream, &n);
    // One line that the stream's buffer holds whole: a string, as below.
    size_t one = 0;
    if (!e && n == 1)
        if (char* text = stream_buffered_line(stream, TEXT_STEP - 1, !strip_newline, &one, true)) {
            value_release(ws, &stack[top]);
            value_release(ws, &stack[top - 1]);
            value_set_string(&stack[top - 1], text, int64_t(one + 1));
            return top - 1;
        }
    if (!e) e = stream_read_ahead(ctx, stream);
    if (e) return raise_error(ws, stack, holder, top, e);
    if (uint64_t(n) > (UINT64_MAX - 2 * TEXT_STEP) / sizeof(StringArrayEntry))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const uint64_t head = uint64_t(n) * sizeof(StringArrayEntry);
    uint64_t capacity = TEXT_STEP; // of the text area
    uint64_t used = 0;
    auto* block = static_cast<char*>(std::malloc(head + capacity));
    if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    int64_t count = 0;
    // The position of the first line; a line's own start is that plus the
    // bytes of the lines before it (every line taken but the file's last
    // ends in its newline, so its length is the bytes read), which spares a
    // system call for each line. The stream is locked once for all lines.
    const long origin = std::ftell(stream);
    uint64_t consumed = 0;
    StreamLock lock(stream);
    while (count < n) {
        if (capacity - used < TEXT_STEP) {
            auto* grown = static_cast<char*>(std::realloc(block, head + capacity + TEXT_STEP));
            if (!grown) {
                std::free(block);
                return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            }
            block = grown;
            capacity += TEXT_STEP;
        }
        char* line = block + head + used;
        const uint64_t room = capacity - used;
        StreamErrno guard(ctx);
        if (!fgets_unlocked(line, room > INT_MAX ? INT_MAX : int(room), stream)) {
            if (ferror_unlocked(stream)) {
                guard.done(true);
                std::free(block);
                return raise_error(ws, stack, holder, top, ERR_FILE_READ);
            }
            guard.done(false);
            break;
        }
        size_t length = std::strlen(line);
        bool ended = length > 0 && line[length - 1] == '\n';
        size_t bytes = length;
        if (!ended && !feof_unlocked(stream) && origin >= 0) {
            // A zero byte inside the line ends its text, as fgets leaves
            // it, but not the read: the position tells the bytes read,
            // which end in the line's newline unless the room ran out.
            const long at = std::ftell(stream) - (origin + long(consumed));
            if (at > long(length) && line[at - 1] == '\n') {
                ended = true;
                bytes = size_t(at);
            }
        }
        if (!ended && !feof_unlocked(stream)) {
            if (origin >= 0) std::fseek(stream, origin + long(consumed), SEEK_SET);
            guard.done(false);
            std::free(block);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        guard.done(false);
        consumed += bytes;
        if (strip_newline && ended && bytes == length) line[--length] = 0;
        auto* entries = reinterpret_cast<StringArrayEntry*>(block);
        entries[count] = {used, length + 1};
        used += length + 1;
        ++count;
    }
    // The read-ahead found a character, so at least one line was read.
    ValueDescriptor* result = &stack[top - 1];
    value_release(ws, &stack[top]);
    value_release(ws, result);
    if (count == 1) {
        std::memmove(block, block + head, used);
        const uint64_t keep = words_for_bytes(used) * 8;
        if (auto* shrunk = static_cast<char*>(std::realloc(block, keep))) block = shrunk;
        std::memset(block + used, 0, keep - used);
        value_set_string(result, block, int64_t(used));
        return top - 1;
    }
    const uint64_t entries_used = uint64_t(count) * sizeof(StringArrayEntry);
    std::memmove(block + entries_used, block + head, used);
    const uint64_t words = words_for_bytes(entries_used + used);
    if (auto* shrunk = static_cast<char*>(std::realloc(block, words * 8))) block = shrunk;
    std::memset(block + entries_used + used, 0, words * 8 - entries_used - used);
    result->type = STRARRAY;
    result->data = block;
    result->count = words;
    result->rows = count;
    result->cols = 1;
    return top - 1;
}

} // namespace

int intrinsic_fgetsa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return read_lines(ws, ctx, stack, holder, top, false);
}

int intrinsic_fgetsat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return read_lines(ws, ctx, stack, holder, top, true);
}
