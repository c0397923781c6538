// The CSV loader's line reader (csv_lines.h).
#include "csv/csv_lines.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/procedures.h"

namespace {
// The line end of the input, from the bytes read so far: a line feed as
// soon as one is there, a carriage return where they hold carriage returns
// and no line feed; undecided while they hold neither (a first line longer
// than the block).
void find_line_end(LineBuffer* b) {
    const char* const from = b->data + b->begin;
    const size_t n = size_t(b->end - b->begin);
    if (std::memchr(from, '\n', n)) {
        b->line_end_known = true;
    } else if (std::memchr(from, '\r', n)) {
        b->line_end = '\r';
        b->line_end_known = true;
    }
}

// Reads the next block after the unread bytes; false at the end of input
// (or on a read error, which ferror tells).
int refill(LineBuffer* b, FILE* stream) {
    if (b->at_end) return CSV_ERR_UNEXPECTED_EOF;
    if (b->begin > 0) {
        std::memmove(b->data, b->data + b->begin, b->end - b->begin);
        b->end -= b->begin;
        b->begin = 0;
    }
    ssize_t got = 0;
    if (b->by_line) {
        errno = 0;
        got = getline(&b->piece, &b->piece_capacity, stream);
        if (got < 0) {
            if (std::ferror(stream)) return CSV_ERR_FGETS_FAILED;
            if (errno == ENOMEM) return CSV_ERR_MALLOC_FAILED;
            b->at_end = true;
            return CSV_ERR_UNEXPECTED_EOF;
        }
    }
    while (b->end == b->capacity || b->capacity - b->end < uint64_t(got)) {
        uint64_t bigger = b->capacity / 5 * 6 + (b->capacity % 5) * 6 / 5;
        if (bigger <= b->capacity) bigger = b->capacity + 1;
        char* d = static_cast<char*>(std::realloc(b->data, bigger + 1));
        if (!d) return CSV_ERR_MALLOC_FAILED;
        b->data = d;
        b->capacity = bigger;
    }
    if (b->by_line) {
        std::memcpy(b->data + b->end, b->piece, size_t(got));
        b->end += uint64_t(got);
    } else {
        const size_t n =
            std::fread(b->data + b->end, 1, std::min(b->capacity - b->end, b->limit), stream);
        b->end += n;
        b->limit -= n;
        if (n == 0) {
            if (std::ferror(stream)) return CSV_ERR_FGETS_FAILED;
            b->at_end = true;
            return CSV_ERR_UNEXPECTED_EOF;
        }
    }
    if (!b->line_end_known) find_line_end(b);
    return CSV_OK;
}
} // namespace

// Whether input follows what the buffer holds: 0, or 10 at its end (9, 3
// when reading fails). Standard input is asked for one character, which goes
// back.
int csv_input_follows(LineBuffer* b, FILE* stream) {
    if (b->begin < b->end) return CSV_OK;
    if (!b->by_line) return refill(b, stream);
    const int c = std::getc(stream);
    if (c == EOF) return std::ferror(stream) ? CSV_ERR_FGETS_FAILED : CSV_ERR_UNEXPECTED_EOF;
    std::ungetc(c, stream);
    return CSV_OK;
}
// Reads the next line, counts it, and removes every carriage return and
// line feed at its end; *line points into the buffer, terminated by a NUL.
// A line ends at the buffer's line end; a last line without one is a line
// like the others, and an empty line right before the end of the input is
// the end. 0, 3 (allocation failed), 9 (read failed) or 10 (end of input).
int csv_read_line(int64_t* line_counter, LineBuffer* b, FILE* stream, char** line,
                  uint64_t* length) {
    ++*line_counter;
    uint64_t scanned = b->begin;
    for (;;) {
        const void* eol = std::memchr(b->data + scanned, b->line_end, b->end - scanned);
        if (eol) {
            const uint64_t at = uint64_t(static_cast<const char*>(eol) - b->data);
            *line = b->data + b->begin;
            *length = at - b->begin;
            b->begin = at + 1;
            break;
        }
        const uint64_t moved = b->begin;
        scanned = b->end - moved;
        const int r = refill(b, stream);
        if (r == CSV_ERR_UNEXPECTED_EOF) {
            if (b->begin == b->end) return r;
            *line = b->data + b->begin;
            *length = b->end - b->begin;
            b->begin = b->end;
            break;
        }
        if (r != CSV_OK) return r;
    }
    char* text = *line;
    uint64_t len = *length;
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r')) --len;
    text[len] = '\0';
    *length = len;
    return len == 0 ? csv_input_follows(b, stream) : CSV_OK;
}
