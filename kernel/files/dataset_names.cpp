// The variable names of a data set, by file name (getname: the first 8
// characters of each, as a column of character elements) or by open handle
// (getnamef: the whole names, as a string array), and close, which writes a
// data set's final row count into its header and frees the handle.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "files/datasets.h"
#include "files/h5_files.h"
#include "paths.h"
#include "statfiles/statfiles.h"

namespace {

// Seeking moves the descriptor's offset, which is harmless here because the names are read with
// pread at explicit offsets. A failed seek gives 0, so the caller's bounds test refuses the file.
uint64_t size_of(int fd) {
    const off_t end = lseek(fd, 0, SEEK_END);
    return end > 0 ? uint64_t(end) : 0;
}

// The error is posted here together with the name it concerns, so raise_error gets 0 instead of
// the number.
int post_named(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
               int top, int number, const char* name) {
    post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return raise_error(ws, stack, holder, top, 0);
}

// The names as a string array of variables x 1 into v: each name up to its
// first zero byte, at most width bytes. 0, or 30.
int names_to_string_array(WorkspaceInfo* ws, ValueDescriptor* v, const unsigned char* fields,
                          uint64_t variables, uint32_t width) {
    // texts holds only pointers into copies, which is sized up front and must outlive the call
    // that builds the array.
    std::vector<const char*> texts(variables);
    std::vector<std::vector<char>> copies(variables);
    for (uint64_t i = 0; i < variables; ++i) {
        const char* f = reinterpret_cast<const char*>(fields + uint64_t(width) * i);
        // A name that fills its whole field has no zero byte, so the search stops at width and the
        // terminator is added afterwards.
        copies[i].assign(f, f + strnlen(f, width));
        copies[i].push_back(0);
        // The pointer is taken after push_back, which may move the characters to a new block.
        texts[i] = copies[i].data();
    }
    value_release(ws, v);
    return value_set_string_array(v, int64_t(variables), 1, texts.data());
}

} // namespace

// The first bytes of the file decide its layout, and each branch leaves only three things behind:
// the variable count, the field width and the descriptor holding the names. The shared tail then
// reads the name block at offset 128, whichever layout it was.
int intrinsic_getname(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* arg = &stack[top];
    const uint32_t t = type_code(arg);
    char path[FILE_PATH_SIZE + 8];
    if (t == STRING || t == STRARRAY) {
        const char* s = value_string_ptr_at(arg, 0);
        if (s && std::strlen(s) > FILE_PATH_SIZE)
            return raise_error(ws, stack, holder, top, ERR_PATH_TOO_LONG);
    } else if (t != SCALAR && t != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    value_to_cstring(path, arg);
    normalize_path(path);
    // Only a name without a dot in its last component gets the extension: "prices" becomes
    // "prices.dat", while "prices.v2" stays as it is.
    dataset_default_extension(path, ".dat");
    const int fd = fd_open_locked(path, FD_READ);
    if (fd < 0) return post_named(ws, ctx, stack, holder, top, ERR_FILE_NOT_FOUND, path);
    unsigned char head[BINARY_HEADER_SIZE];
    int swapped = 0, reversed = 0;
    uint64_t variables = 0;
    uint32_t width = 8;
    // This is the descriptor that the tail reads and closes. It differs from fd only when the
    // names are in a separate .dht file, and fd is then closed first.
    int names_fd = fd;
    int e = 0;
    // Forty bytes cover the signature and the magic at offset 28. The other 88 bytes of the
    // 128-byte header are read only once the magic is accepted.
    if (dataset_read_at(fd, 0, head, 40) == 40 && check_file_signature(head, &swapped, &reversed)) {
        uint32_t magic;
        std::memcpy(&magic, head + 28, 4);
        if (swapped) magic = byte_swap32(magic);
        if (reversed) {
            e = ERR_WRONG_BIT_ORDER;
        } else if (magic != MAGIC_DATA_SET) {
            e = ERR_INVALID_FILE_TYPE;
        } else if (dataset_read_at(fd, 40, head + 40, 88) != 88) {
            e = ERR_FILE_CORRUPTED;
        } else {
            uint32_t v;
            std::memcpy(&v, head + 84, 4);
            variables = swapped ? byte_swap32(v) : v;
            width = 32;
        }
    } else {
        uint32_t at4 = 0;
        dataset_read_at(fd, 0, head, 40);
        std::memcpy(&at4, head + 4, 4);
        // The magic is compared in both byte orders, so the order that matches also tells whether
        // the count at offset 24 needs reversing. The width stays 8 in this layout.
        if (at4 == DATASET_MAGIC_92 || at4 == byte_swap32(DATASET_MAGIC_92)) {
            uint32_t v;
            std::memcpy(&v, head + 24, 4);
            variables = at4 == DATASET_MAGIC_92 ? v : byte_swap32(v);
        } else {
            char dht[FILE_PATH_SIZE];
            // The header is a sibling of the data file: "prices.dat" leads to "prices.dht".
            dataset_replace_extension(path, ".dht", dht);
            // With the data file closed here, the early return for a header that cannot be opened
            // leaves no descriptor behind.
            fd_close(fd);
            names_fd = fd_open_locked(dht, FD_READ);
            if (names_fd < 0)
                return post_named(ws, ctx, stack, holder, top, ERR_FILE_NOT_FOUND, dht);
            unsigned char h[128];
            uint16_t magic = 0;
            if (dataset_read_at(names_fd, 0, h, 128) != 128) {
                e = ERR_FILE_CORRUPTED;
            } else {
                std::memcpy(&magic, h, 2);
                // The two header variants keep the count in different places: 32 bits at offset 8
                // in this one, 16 bits at offset 6 in the other.
                if (magic == DATASET_KIND_OLDEST) {
                    uint32_t v;
                    std::memcpy(&v, h + 8, 4);
                    variables = v;
                } else if (magic == DATASET_OLDEST_EARLIER) {
                    // The same field as the open statement reads.
                    uint16_t v;
                    std::memcpy(&v, h + 6, 2);
                    variables = v;
                } else {
                    e = ERR_FILE_CORRUPTED;
                }
            }
        }
    }
    std::vector<unsigned char> fields;
    if (!e) {
        // A variable count the file cannot hold is refused before anything
        // is allocated on it.
        if (128 + uint64_t(width) * variables > size_of(names_fd)) {
            // Ten names of width 32 need 128 + 320 = 448 bytes. The count comes from at most 32
            // bits, so the product cannot wrap in 64 bits.
            e = ERR_FILE_CORRUPTED;
        } else {
            fields.resize(uint64_t(width) * variables);
            if (dataset_read_at(names_fd, 128, fields.data(), fields.size()) !=
                int64_t(fields.size()))
                e = ERR_FILE_CORRUPTED;
        }
    }
    // Closed before the error test, so success and failure both release the descriptor.
    fd_close(names_fd);
    if (e) return raise_error(ws, stack, holder, top, e);
    // At least one element is requested, because calloc may return null for a size of zero and
    // that would pass for lack of memory.
    auto* data = static_cast<double*>(std::calloc(variables ? variables : 1, 8));
    if (!data) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t i = 0; i < variables; ++i) {
        const unsigned char* f = fields.data() + uint64_t(width) * i;
        // The characters are copied as raw bytes into the double's storage, not converted to a
        // number: "temperature" is kept as "temperat".
        std::memcpy(&data[i], f, 8);
        // A shorter name ends at its zero byte; what follows it in a wide
        // field is not part of the name.
        char* c = reinterpret_cast<char*>(&data[i]);
        const size_t n = strnlen(c, 8);
        std::memset(c + n, 0, 8 - n);
    }
    value_release(ws, arg);
    value_set_matrix(arg, data, int64_t(variables), 1);
    return top;
}

// The slot's kind selects where the names come from: generated, asked of another file module, or
// read from the name block at offset 128. The result replaces the handle in its own stack slot, so
// top is returned unchanged.
int intrinsic_getnamef(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* arg = &stack[top];
    int64_t handle = 0;
    // A shape error of 0 turns the shape test off, so a matrix argument supplies its first
    // element.
    int e = handle_from_value(arg, 0, &handle);
    if (e) return raise_error(ws, stack, holder, top, e);
    // The range is tested on the 64-bit value before it is narrowed to int; otherwise 4294967297
    // could pass for handle 1.
    fileHandleSlot* slot =
        handle >= 1 && handle <= LAST_FILE_HANDLE ? file_handle_slot(ws, int(handle)) : nullptr;
    if (!slot || slot->kind == 0) return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    const uint64_t variables = slot->columns;
    if (slot->kind == MAGIC_MATRIX_FILE) {
        // A matrix file's columns have no stored names: X1, X2, ...
        std::vector<unsigned char> fields(32 * variables, 0);
        // The longest possible text is X, twenty digits and the zero byte, 22 bytes in a field of
        // 32.
        for (uint64_t i = 0; i < variables; ++i)
            std::snprintf(reinterpret_cast<char*>(&fields[32 * i]), 32, "X%llu",
                          static_cast<unsigned long long>(i + 1));
        if (names_to_string_array(ws, arg, fields.data(), variables, 32))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        return top;
    }
    if (slot->kind == SLOT_KIND_HDF5) {
        // The names are gathered in a local descriptor, so the argument is still intact if the
        // call fails.
        ValueDescriptor names{};
        e = hdf5_column_names(ws, slot, &names);
        if (e) return raise_error(ws, stack, holder, top, e);
        // Every name list comes back as one column.
        names.rows *= names.cols;
        // Set only after the product has been taken, so a 1 x 3 list becomes 3 x 1 and keeps its
        // element count.
        names.cols = 1;
        value_release(ws, arg);
        *arg = names;
        return top;
    }
    if (slot->kind == SLOT_KIND_STATS_FILE) {
        e = statfile_column_names(ws, arg);
        // A negative result is passed to raise_error as 0, a positive one as its own error number.
        return e ? raise_error(ws, stack, holder, top, e < 0 ? 0 : e) : top;
    }
    if (!is_dataset_kind(slot->kind))
        return raise_error(ws, stack, holder, top, ERR_INVALID_FILE_TYPE);
    const uint32_t width = dataset_name_width(slot->kind);
    std::vector<unsigned char> fields(uint64_t(width) * variables);
    int64_t got;
    if (slot->kind == DATASET_KIND_OLDEST) {
        char dht[FILE_PATH_SIZE];
        dataset_replace_extension(slot->path, ".dht", dht);
        const int fd = fd_open_locked(dht, FD_READ);
        if (fd < 0) return post_named(ws, ctx, stack, holder, top, ERR_FILE_NOT_FOUND, dht);
        got = dataset_read_at(fd, 128, fields.data(), fields.size());
        fd_close(fd);
    } else if (slot->flags & SLOT_READABLE) {
        // pread leaves the handle's position where it is.
        got = dataset_read_at(slot->descriptor, 128, fields.data(), fields.size());
    } else {
        // A data set made by create is open for writing only; its header is
        // on disk from the start, so the names are read from the file.
        const int fd = fd_open_locked(slot->path, FD_READ);
        // A failed open gives -1, which can never equal the expected size, even with no columns,
        // so it ends in the corrupted-file error below.
        got = fd < 0 ? -1 : dataset_read_at(fd, 128, fields.data(), fields.size());
        if (fd >= 0) fd_close(fd);
    }
    if (got != int64_t(fields.size()))
        return raise_error(ws, stack, holder, top, ERR_FILE_CORRUPTED);
    if (names_to_string_array(ws, arg, fields.data(), variables, width))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    return top;
}

// Closing a handle that is out of range or not in use is not an error: the result is simply -1.
// Only an argument that is no single whole number raises one.
int intrinsic_close(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* arg = &stack[top];
    int64_t handle = 0;
    int e = handle_from_value(arg, ERR_NOT_SCALAR, &handle);
    if (e) return raise_error(ws, stack, holder, top, e);
    // The handle number has been copied out by now, so the argument's storage can go before the
    // result takes its place.
    value_release(ws, arg);
    double result = -1;
    fileHandleSlot* slot = handle >= FIRST_FILE_HANDLE && handle <= LAST_FILE_HANDLE
                               ? file_handle_slot(ws, int(handle))
                               : nullptr;
    if (slot && slot->kind == SLOT_KIND_STREAM) {
        // Library calls do not clear errno on success, so it is zeroed first to let a nonzero
        // value be tied to this close. Unless the close fails with errno set, the earlier value is
        // put back.
        const int saved = errno;
        errno = 0;
        result = file_handle_fclose(ws, ctx, int(handle));
        if (result != 0 && errno)
            ctx->saved_errno = errno;
        else
            errno = saved;
    } else if (slot && slot->kind != 0) {
        // The row count goes into the header as the handle table closes it.
        result = file_handle_close(ws, ctx, int(handle));
    }
    value_set_scalar(arg, result);
    return top;
}
