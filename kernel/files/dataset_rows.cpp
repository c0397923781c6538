// readr, writer and eof: the rows of an open data set (or of a matrix file
// opened as one) read into doubles and written from them, in the file's
// element size and byte order, the end-of-file test of every handle, and
// lpos, the printer output's next column.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "error_numbers.h"
#include "errors.h"
#include "files/datasets.h"
#include "files/h5_files.h"
#include "files/streams.h"
#include "huge_pages.h"
#include "mkl.h"

namespace {

bool is_matrix_file_kind(uint32_t kind) {
    return !is_dataset_kind(kind);
}

// Reads count bytes at the slot's position (the descriptor is moved there
// first): the bytes read, or -1.
int64_t read_rows_at(WorkspaceInfo* ws, int handle, uint64_t position, void* buffer,
                     uint64_t count) {
    if (file_handle_seek(ws, handle, int64_t(position), SEEK_SET) < 0) return -1;
    return file_handle_read(ws, handle, buffer, int64_t(count));
}

// The rows of a complex matrix file: the real parts of every row first, the
// imaginary parts in the second half of the data area. The position counts
// both parts of the rows read so far (so that reading every row leaves it at
// the end of the file); the next row's real part lies at half that distance
// from the first row, so that consecutive reads go on with the next rows.
int read_complex_matrix_rows(WorkspaceInfo* ws, int handle, fileHandleSlot* slot, uint64_t n,
                             double* data, uint64_t* rows_read) {
    const uint64_t row_bytes = 8 * slot->columns;
    const uint64_t half = (slot->file_size - slot->header_length) / 2;
    const uint64_t done = (slot->position - slot->header_length) / (2 * row_bytes);
    const uint64_t at = slot->header_length + done * row_bytes;
    int64_t got = read_rows_at(ws, handle, at, data, n * row_bytes);
    if (got < int64_t(row_bytes)) return ERR_READ_PAST_END;
    uint64_t real_rows = uint64_t(got) / row_bytes;
    // The real half ends where the imaginary parts begin.
    const uint64_t real_left = (half - done * row_bytes) / row_bytes;
    if (real_rows > real_left) real_rows = real_left;
    if (real_rows == 0) return ERR_READ_PAST_END;
    double* imag = data + real_rows * slot->columns;
    got = read_rows_at(ws, handle, at + half, imag, real_rows * row_bytes);
    if (got < int64_t(row_bytes)) return ERR_READ_PAST_END;
    const uint64_t rows = uint64_t(got) / row_bytes;
    if (rows < real_rows) std::memmove(data + rows * slot->columns, imag, rows * row_bytes);
    slot->position += 2 * rows * row_bytes;
    file_handle_seek(ws, handle, int64_t(slot->position), SEEK_SET);
    if (slot->byte_swapped) dataset_swap_elements(data, 2 * rows, slot->columns, 8, nullptr);
    *rows_read = rows;
    return 0;
}

// The rows of a complex data set, stored as (real, imaginary) pairs.
int read_complex_dataset_rows(WorkspaceInfo* ws, ExecContext* ctx, int handle, fileHandleSlot* slot,
                              uint64_t n, double* data, uint64_t* rows_read) {
    const uint32_t es = slot->element_size;
    const uint64_t row_bytes = 2 * uint64_t(es) * slot->columns;
    std::vector<unsigned char> raw;
    try {
        raw.resize(n * row_bytes);
    } catch (...) {
        return ERR_NO_MEMORY;
    }
    const int64_t got = read_rows_at(ws, handle, slot->position, raw.data(), raw.size());
    if (got <= 0) return ERR_READ_PAST_END;
    slot->position += uint64_t(got);
    const uint64_t rows = uint64_t(got) / row_bytes;
    if (rows == 0) return ERR_READ_PAST_END;
    if (slot->byte_swapped)
        dataset_swap_complex(ctx, raw.data(), rows, slot->columns, es, slot->character_flags);
    const uint64_t count = rows * slot->columns;
    double* imag = data + count;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* pair = raw.data() + 2 * es * i;
        if (es == 8) {
            std::memcpy(&data[i], pair, 8);
            std::memcpy(&imag[i], pair + 8, 8);
        } else {
            dataset_widen_elements(pair, &data[i], 1, es);
            dataset_widen_elements(pair + es, &imag[i], 1, es);
        }
    }
    *rows_read = rows;
    return 0;
}

// Reads and converts rows [first, first + count) of a real file at file
// offset at into data (the rows' place in the result), narrower elements
// through a buffer that stays in the cache a block at a time: the bytes
// read, fewer than all when the file ended first.
uint64_t read_part(int fd, const fileHandleSlot* slot, uint64_t at, uint64_t first, uint64_t count,
                   double* data) {
    const uint32_t es = slot->element_size;
    const uint64_t columns = slot->columns;
    const uint64_t row_bytes = uint64_t(es) * columns;
    const unsigned char* flags = is_matrix_file_kind(slot->kind) ? nullptr : slot->character_flags;
    // bytes from offset into p, in as many reads as one call cannot move at
    // once: the bytes that arrived before the end of the file.
    const auto fill = [fd](void* p, uint64_t bytes, uint64_t offset) {
        uint64_t done = 0;
        while (done < bytes) {
            const ssize_t got =
                pread(fd, static_cast<char*>(p) + done, bytes - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += uint64_t(got);
        }
        return done;
    };
    double* to = data + first * columns;
    if (es == 8) {
        // Doubles go straight to their place.
        const uint64_t done = fill(to, count * row_bytes, at);
        if (slot->byte_swapped) dataset_swap_elements(to, done / row_bytes, columns, es, flags);
        return done;
    }
    constexpr uint64_t BUFFER_BYTES = 64 * 1024;
    const uint64_t block_rows = row_bytes < BUFFER_BYTES ? BUFFER_BYTES / row_bytes : 1;
    unsigned char local[BUFFER_BYTES];
    std::vector<unsigned char> wide_rows;
    unsigned char* buffer = local;
    if (row_bytes > BUFFER_BYTES) {
        try {
            wide_rows.resize(row_bytes);
        } catch (...) {
            return 0;
        }
        buffer = wide_rows.data();
    }
    uint64_t done = 0;
    for (uint64_t r = 0; r < count;) {
        const uint64_t want = std::min(block_rows, count - r) * row_bytes;
        const uint64_t got = fill(buffer, want, at + done);
        done += got;
        const uint64_t whole = got / row_bytes;
        if (slot->byte_swapped) dataset_swap_elements(buffer, whole, columns, es, flags);
        dataset_widen_elements(buffer, to + r * columns, whole * columns, es);
        r += whole;
        if (got < want) break;
    }
    return done;
}

// The rows of a real file. A read of many megabytes is split over the
// worker threads, each reading and converting its share of the rows, so
// that the page faults of the fresh result and the copies from the page
// cache run side by side.
int read_real_rows(fileHandleSlot* slot, uint64_t n, double* data, uint64_t* rows_read) {
    const uint64_t row_bytes = uint64_t(slot->element_size) * slot->columns;
    constexpr uint64_t PARALLEL_BYTES = uint64_t(8) << 20;
    const uint64_t result_bytes = 8 * n * slot->columns;
    const int threads = result_bytes >= PARALLEL_BYTES ? mkl::mkl_get_max_threads() : 1;
    const uint64_t parts = std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(threads), n));
    std::vector<uint64_t> got;
    try {
        got.assign(parts, 0);
    } catch (...) {
        return ERR_NO_MEMORY;
    }
    const auto part = [&](uint64_t k) {
        const uint64_t first = n * k / parts, last = n * (k + 1) / parts;
        got[k] = read_part(slot->descriptor, slot, slot->position + first * row_bytes, first,
                           last - first, data);
    };
    if (parts == 1) {
        part(0);
    } else {
        tbb::task_arena arena(static_cast<int>(parts));
        arena.execute([&] { tbb::parallel_for(uint64_t(0), parts, [&](uint64_t k) { part(k); }); });
    }
    // The rows count up to the first share that came short.
    uint64_t bytes = 0;
    for (uint64_t k = 0; k < parts; ++k) {
        bytes += got[k];
        if (got[k] < (n * (k + 1) / parts - n * k / parts) * row_bytes) break;
    }
    slot->position += bytes;
    const uint64_t rows = bytes / row_bytes;
    if (rows == 0) return ERR_READ_PAST_END;
    *rows_read = rows;
    return 0;
}

// Where a whole block of converted rows waits for one write, the time of
// its page faults passes the conversion's: rows are converted and written a
// block of about this many bytes at a time.
constexpr uint64_t WRITE_BLOCK_BYTES = 64 * 1024;

// Writes the rows of a real matrix at the descriptor's offset, doubles as
// they are, narrower elements (or reversed bytes) a block at a time. The
// bytes written into *written (fewer than all when a write stopped short):
// 0, or 30.
int write_real_rows(WorkspaceInfo* ws, int handle, const fileHandleSlot* slot,
                    const ValueDescriptor* x, int64_t* written) {
    const uint32_t es = slot->element_size;
    const uint64_t columns = slot->columns;
    const uint64_t rows = uint64_t(x->rows);
    const auto* values = static_cast<const double*>(x->data);
    if (es == 8 && !slot->byte_swapped) {
        *written = std::max<int64_t>(
            0, file_handle_write(ws, handle, values, int64_t(8 * rows * columns)));
        return 0;
    }
    const uint64_t row_bytes = uint64_t(es) * columns;
    const uint64_t block_rows = row_bytes < WRITE_BLOCK_BYTES ? WRITE_BLOCK_BYTES / row_bytes : 1;
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(std::min(block_rows, rows) * row_bytes);
    } catch (...) {
        return ERR_NO_MEMORY;
    }
    *written = 0;
    for (uint64_t r = 0; r < rows; r += block_rows) {
        const uint64_t n = std::min(block_rows, rows - r);
        const double* from = values + r * columns;
        if (es == 8)
            std::memcpy(buffer.data(), from, n * row_bytes);
        else
            dataset_narrow_elements(from, buffer.data(), n * columns, es);
        if (slot->byte_swapped)
            dataset_swap_elements(buffer.data(), n, columns, es, slot->character_flags, true);
        const int64_t got = file_handle_write(ws, handle, buffer.data(), int64_t(n * row_bytes));
        if (got > 0) *written += got;
        if (got != int64_t(n * row_bytes)) break;
    }
    return 0;
}

// The same for a complex data set: (real, imaginary) pairs, a real matrix
// with imaginary parts 0.
int write_complex_rows(WorkspaceInfo* ws, ExecContext* ctx, int handle, fileHandleSlot* slot,
                       const ValueDescriptor* x, int64_t* written) {
    const uint32_t es = slot->element_size;
    const uint64_t count = uint64_t(x->rows) * slot->columns;
    const auto* values = static_cast<const double*>(x->data);
    std::vector<unsigned char> own;
    try {
        own.resize(2 * count * es);
    } catch (...) {
        return ERR_NO_MEMORY;
    }
    const double* imag = value_is_complex(x) ? values + count : nullptr;
    for (uint64_t i = 0; i < count; ++i) {
        const double parts[2] = {values[i], imag ? imag[i] : 0.0};
        unsigned char* pair = own.data() + 2 * es * i;
        if (es == 8) {
            std::memcpy(pair, parts, 16);
        } else {
            dataset_narrow_elements(&parts[0], pair, 1, es);
            dataset_narrow_elements(&parts[1], pair + es, 1, es);
        }
    }
    if (slot->byte_swapped)
        dataset_swap_complex(ctx, own.data(), uint64_t(x->rows), slot->columns, es,
                             slot->character_flags, true);
    *written = std::max<int64_t>(0, file_handle_write(ws, handle, own.data(), int64_t(own.size())));
    return 0;
}

} // namespace

int intrinsic_readr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 2 || (stack[top - 1].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* hv = &stack[top - 1];
    ValueDescriptor* nv = &stack[top];
    int bad = 0;
    const uint32_t nt = type_code(nv);
    if (nt != SCALAR && nt != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const double requested = value_get_double_at(nv, 0, &bad);
    if (bad) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    int64_t handle = 0;
    int e = handle_from_value(hv, 0, &handle);
    if (e) return raise_error(ws, stack, holder, top, e);
    if (handle < 1 || handle > LAST_FILE_HANDLE)
        return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    fileHandleSlot* slot = file_handle_slot(ws, int(handle));
    if (slot->kind == 0) return raise_error(ws, stack, holder, top, ERR_FILE_HANDLE_NOT_OPEN);
    if (slot->kind == SLOT_KIND_HDF5) {
        uint64_t n = requested >= double(slot->rows) ? slot->rows : uint64_t(requested);
        if (!(requested >= 1)) n = 0;
        double* rows = nullptr;
        e = hdf5_read_rows(slot, &n, &rows);
        if (e) return raise_error(ws, stack, holder, top, e);
        value_release(ws, nv);
        value_release(ws, hv);
        value_set_matrix(hv, rows, int64_t(n), int64_t(slot->columns));
        return top - 1;
    }
    if (slot->kind == SLOT_KIND_STREAM || slot->kind == SLOT_KIND_STATS_FILE)
        return raise_error(ws, stack, holder, top, ERR_INVALID_FILE_TYPE);
    if (!(slot->flags & SLOT_READABLE))
        return raise_error(ws, stack, holder, top, ERR_FILE_NOT_OPEN_FOR_READ);
    if (slot->position >= slot->file_size)
        return raise_error(ws, stack, holder, top, ERR_READ_PAST_END);
    // A count below one reads nothing: refused as a read past the end.
    if (!(requested >= 1)) return raise_error(ws, stack, holder, top, ERR_READ_PAST_END);

    const bool complex = (slot->flags & SLOT_COMPLEX) != 0;
    const uint64_t row_bytes = uint64_t(slot->element_size) * slot->columns * (complex ? 2 : 1);
    uint64_t n = requested >= double(slot->rows) ? slot->rows : uint64_t(requested);
    // No more rows than the bytes left could hold: a header's row count
    // never sizes the buffer beyond the file.
    const uint64_t left = (slot->file_size - slot->position + row_bytes - 1) / row_bytes;
    if (n > left) n = left;
    if (n == 0) return raise_error(ws, stack, holder, top, ERR_READ_PAST_END);
    const uint64_t words = n * slot->columns * (complex ? 2 : 1);
    auto* data = static_cast<double*>(std::malloc(words * 8));
    if (!data) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // The read touches the block first: on huge pages that is one page fault
    // per 2 MiB.
    advise_huge_pages(data, words * 8);
    uint64_t rows = 0;
    if (!complex)
        e = read_real_rows(slot, n, data, &rows);
    else if (is_matrix_file_kind(slot->kind))
        e = read_complex_matrix_rows(ws, int(handle), slot, n, data, &rows);
    else
        e = read_complex_dataset_rows(ws, ctx, int(handle), slot, n, data, &rows);
    if (e) {
        std::free(data);
        return raise_error(ws, stack, holder, top, e);
    }
    if (rows < n) {
        // The readers leave the imaginary parts right behind the real parts
        // of the rows that arrived.
        void* smaller = std::realloc(data, rows * slot->columns * (complex ? 16 : 8));
        if (smaller) data = static_cast<double*>(smaller);
    }
    value_release(ws, nv);
    value_release(ws, hv);
    value_set_matrix(hv, data, int64_t(rows), int64_t(slot->columns));
    if (complex) {
        hv->type |= tw::COMPLEX;
        hv->count = 2 * rows * slot->columns;
    }
    return top - 1;
}

int intrinsic_writer(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 2 || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* hv = &stack[top - 1];
    ValueDescriptor* x = &stack[top];
    int64_t handle = 0;
    int e = handle_from_value(hv, ERR_HANDLE_NOT_SCALAR, &handle);
    if (e) return raise_error(ws, stack, holder, top, e);
    if (handle < 1 || handle > LAST_FILE_HANDLE)
        return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    if (type_code(x) == SCALAR && value_scalar_to_matrix(x))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    fileHandleSlot* slot = file_handle_slot(ws, int(handle));
    if (uint64_t(x->cols) != slot->columns)
        return raise_error(ws, stack, holder, top, ERR_COLUMNS_MISMATCH);
    if (!(slot->flags & SLOT_WRITABLE))
        return raise_error(ws, stack, holder, top, ERR_FILE_NOT_OPEN_FOR_WRITE);
    if (slot->kind == SLOT_KIND_HDF5) {
        // An HDF5 data set holds real numbers: complex rows would lose their
        // imaginary parts.
        if (value_is_complex(x))
            return raise_error(ws, stack, holder, top, ERR_COMPLEX_TO_REAL_DATA_SET);
        e = hdf5_write_rows(ws, slot, x);
        if (e) return raise_error(ws, stack, holder, top, e);
        const int64_t rows = x->rows;
        value_release(ws, x);
        value_release(ws, hv);
        value_set_scalar(hv, double(rows));
        return top - 1;
    }
    const bool file_complex = (slot->flags & SLOT_COMPLEX) != 0;
    if (value_is_complex(x) && !file_complex)
        return raise_error(ws, stack, holder, top, ERR_COMPLEX_TO_REAL_DATA_SET);

    const uint32_t es = slot->element_size;
    const uint64_t bytes = uint64_t(x->rows) * slot->columns * es * (file_complex ? 2 : 1);
    int64_t written = 0;
    if (bytes > 0 && file_handle_seek(ws, int(handle), int64_t(slot->position), SEEK_SET) >= 0) {
        e = file_complex ? write_complex_rows(ws, ctx, int(handle), slot, x, &written)
                         : write_real_rows(ws, int(handle), slot, x, &written);
        if (e) return raise_error(ws, stack, holder, top, e);
    }
    const int write_errno = errno;
    const uint64_t row_bytes = uint64_t(es) * slot->columns * (file_complex ? 2 : 1);
    // Only whole rows count: the next write starts where the last whole row
    // ended, so a torn row never sits between two others.
    const uint64_t start = slot->position;
    const uint64_t whole = uint64_t(written) / row_bytes * row_bytes;
    slot->position = start + whole;
    if (slot->position > slot->file_size) {
        slot->rows += (slot->position - slot->file_size) / row_bytes;
        slot->file_size = slot->position;
    }
    if (uint64_t(written) < bytes) {
        // A full disk (or any write that stops short) is an error here, with
        // the file cut back to its whole rows and its header's count made
        // current, so that every row written so far reads back.
        if (start + uint64_t(written) > slot->file_size)
            (void)!ftruncate(slot->descriptor, off_t(slot->file_size));
        dataset_write_row_count(slot);
        if (write_errno) ctx->saved_errno = write_errno;
        return raise_error(ws, stack, holder, top, ERR_WRITE_FAILED);
    }
    value_release(ws, x);
    value_release(ws, hv);
    value_set_scalar(hv, double(uint64_t(written) / row_bytes));
    return top - 1;
}

int intrinsic_eof(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 1) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* hv = &stack[top];
    int64_t handle = 0;
    int e = handle_from_value(hv, ERR_HANDLE_NOT_SCALAR, &handle);
    if (e) return raise_error(ws, stack, holder, top, e);
    value_release(ws, hv);
    fileHandleSlot* slot =
        handle >= 1 && handle <= LAST_FILE_HANDLE ? file_handle_slot(ws, int(handle)) : nullptr;
    if (!slot || slot->kind == 0) return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    double result;
    if (slot->kind == SLOT_KIND_STREAM && stream_holds_input(slot->stream)) {
        // A character waits in the stream's buffer: not at the end, and
        // nothing read.
        result = 0;
    } else if (slot->kind == SLOT_KIND_STREAM) {
        const int saved = errno;
        errno = 0;
        const int c = std::fgetc(slot->stream);
        if (std::feof(slot->stream)) {
            result = 1;
        } else {
            result = 0;
            if (c != EOF) {
                std::ungetc(c, slot->stream);
            } else {
                if (errno) ctx->saved_errno = errno;
                return raise_error(ws, stack, holder, top, ERR_FILE_READ);
            }
        }
        if (!errno) errno = saved;
    } else if (slot->kind == SLOT_KIND_HDF5) {
        // An HDF5 handle's position counts rows.
        result = slot->position >= slot->rows ? 1 : 0;
    } else if (slot->kind == SLOT_KIND_STATS_FILE) {
        return raise_error(ws, stack, holder, top, ERR_INVALID_FILE_TYPE);
    } else {
        result = slot->position >= slot->file_size ? 1 : 0;
    }
    value_set_scalar(hv, result);
    return top;
}

int intrinsic_lpos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    (void)ctx;
    if (ws->local_slot_limit <= top)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    const int32_t pending = ws->printer_pending > 0 ? ws->printer_pending : 0;
    value_set_scalar(&stack[top + 1], double(pending + 1));
    return top + 1;
}
