// Writers of the single-value files: the headers of matrix, array and string
// files at format levels 96 (current) and 92 (legacy), saved procedures, the
// string-array writer, and the file names that saves use.
#include "files/matrix_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "files.h"
#include "ndarray.h"
#include "pending_files.h"
#include "replace_file.h"

namespace {

void put32(unsigned char* at, uint32_t x) {
    std::memcpy(at, &x, 4);
}

// Dimension count of a matrix or string array: 0 for 1 x 1, 1 for one row of
// two or more columns, 2 otherwise.
uint32_t matrix_dims(int64_t rows, int64_t cols) {
    if (rows == 1 && cols == 1) return 0;
    if (rows < 2 && cols >= 2) return 1;
    return 2;
}

void put_dims(unsigned char* at, uint32_t d, int64_t rows, int64_t cols) {
    if (d == 1) put32(at, uint32_t(cols));
    if (d == 2) {
        put32(at, uint32_t(rows));
        put32(at + 4, uint32_t(cols));
    }
}

// The current matrix header's fields after the common 40 bytes.
void current_matrix_fields(unsigned char* h, int complex_flag, uint32_t d, uint32_t data_offset) {
    binary_header_init(reinterpret_cast<binaryFileHeader*>(h), MAGIC_MATRIX_FILE, 1);
    put32(h + 40, 1);
    put32(h + 44, 1008);
    put32(h + 48, 8);
    put32(h + 52, complex_flag ? 1 : 0);
    put32(h + 56, 1);
    put32(h + 60, d);
    put32(h + 64, 1);
    put32(h + 72, data_offset);
}

int matrix_image(ValueDescriptor* v, int level, SaveImage* out) {
    const uint32_t d = matrix_dims(v->rows, v->cols);
    const uint32_t offset = d == 0 ? 128 : 136;
    out->head.assign(offset, 0);
    unsigned char* h = out->head.data();
    if (level == SAVE_LEVEL_LEGACY) {
        put32(h + 4, LEGACY_MATRIX_MAGIC);
        put32(h + 8, 3);
        put32(h + 12, 1);
        put32(h + 16, 1);
        put32(h + 20, value_is_complex(v) ? 1 : 0);
        put32(h + 24, d);
        put32(h + 28, offset);
    } else {
        current_matrix_fields(h, value_is_complex(v), d, offset);
    }
    put_dims(h + 128, d, v->rows, v->cols);
    out->data = v->data;
    out->data_bytes = uint64_t(v->rows) * uint64_t(v->cols) * (value_is_complex(v) ? 16 : 8);
    out->extension = ".fmt";
    return 0;
}

int array_image(ValueDescriptor* v, int level, SaveImage* out) {
    if (level == SAVE_LEVEL_LEGACY) return ERR_ILLEGAL_SAVE_TYPE;
    const int64_t d = v->rows;
    if (d < 1 || uint64_t(d) > v->count) return ERR_ILLEGAL_SAVE_TYPE;
    const uint32_t offset = uint32_t((128 + 4 * d + 7) / 8 * 8);
    out->head.assign(offset, 0);
    current_matrix_fields(out->head.data(), value_is_complex(v), uint32_t(d), offset);
    const double* orders = static_cast<const double*>(v->data);
    for (int64_t i = 0; i < d; ++i)
        put32(out->head.data() + 128 + 4 * i, uint32_t(truncate_to_int64(orders[i])));
    out->data = array_elements(v);
    out->data_bytes = (v->count - uint64_t(d)) * 8;
    out->extension = ".fmt";
    return 0;
}

int string_image(ValueDescriptor* v, int level, SaveImage* out) {
    out->head.assign(128, 0);
    unsigned char* h = out->head.data();
    if (level == SAVE_LEVEL_LEGACY) {
        put32(h + 4, LEGACY_STRING_MAGIC);
        put32(h + 8, 3);
        put32(h + 12, 1);
        put32(h + 16, 1);
        put32(h + 20, uint32_t(v->count));
        put32(h + 24, uint32_t(v->cols));
    } else {
        binary_header_init(reinterpret_cast<binaryFileHeader*>(h), MAGIC_STRING_FILE, 1);
        put32(h + 44, 1);
        put32(h + 48, uint32_t(v->count));
        put32(h + 52, uint32_t(v->cols));
        put32(h + 72, 128);
    }
    out->data = v->data;
    out->data_bytes = v->count * 8;
    out->extension = ".fst";
    return 0;
}

int procedure_image(ValueDescriptor* v, SaveImage* out) {
    if (v->type & tw::PROC_HAS_GLOBALS) return ERR_SAVE_GLOBAL_REFERENCES;
    const uint64_t block = uint64_t(v->rows);
    if (block > v->count * 8) return ERR_ILLEGAL_SAVE_TYPE;
    // The bytes of the last word past the block are cleared so that the file
    // holds nothing of what the memory held there.
    if (block % 8) std::memset(static_cast<char*>(v->data) + block, 0, 8 - block % 8);
    out->head.assign(128, 0);
    unsigned char* h = out->head.data();
    put32(h + 4, LEGACY_PROCEDURE_MAGIC);
    put32(h + 8, v->type);
    put32(h + 12, uint32_t(v->count));
    put32(h + 16, uint32_t(block));
    put32(h + 20, 26);
    put32(h + 24, 1);
    put32(h + 28, 4);
    out->data = v->data;
    out->data_bytes = v->count * 8;
    out->extension = ".fco";
    return 0;
}

// Blocks from this size on are written in pieces whose writeback starts as
// each is written, so that the disk writes the file while the rest is copied
// and the flush before the rename waits only for the last pieces.
constexpr uint64_t STREAMED_WRITE_BYTES = uint64_t(16) << 20;
constexpr uint64_t WRITE_PIECE_BYTES = uint64_t(4) << 20;

// Writes bytes of data at the end of the handle's file: true when all went.
bool write_data(WorkspaceInfo* ws, int h, const void* data, uint64_t bytes) {
    const fileHandleSlot* slot = file_handle_slot(ws, h);
    if (bytes < STREAMED_WRITE_BYTES || !slot)
        return file_handle_write(ws, h, data, int64_t(bytes)) == int64_t(bytes);
    const int fd = slot->descriptor;
    const off_t start = lseek(fd, 0, SEEK_CUR);
    const char* from = static_cast<const char*>(data);
    for (uint64_t at = 0; at < bytes; at += WRITE_PIECE_BYTES) {
        const uint64_t n = bytes - at < WRITE_PIECE_BYTES ? bytes - at : WRITE_PIECE_BYTES;
        if (fd_write_all(fd, from + at, int64_t(n)) != int64_t(n)) return false;
        // A hint: where the file system cannot start the writeback, the
        // flush at the end does all of it.
        if (start >= 0) sync_file_range(fd, start + off_t(at), off_t(n), SYNC_FILE_RANGE_WRITE);
    }
    return true;
}

} // namespace

int build_save_image(ValueDescriptor* v, int level, SaveImage* out) {
    *out = SaveImage{};
    switch (type_code(v)) {
    case MAT:
        return matrix_image(v, level, out);
    case ARRAY:
        return array_image(v, level, out);
    case STRING:
        return string_image(v, level, out);
    case KEYWORD:
    case PROC:
    case FUN:
        return procedure_image(v, out);
    default:
        return ERR_ILLEGAL_SAVE_TYPE;
    }
}

int write_save_image(WorkspaceInfo* ws, ExecContext* ctx, const char* path,
                     const SaveImage& image) {
    // The file is written beside its old version and replaces it only when
    // whole: a full disk leaves the old file, not a truncated one.
    char temp[FILE_PATH_SIZE + 48];
    if (replacement_name(path, temp, sizeof temp) != 0) return ERR_CANNOT_CREATE_FILE;
    sweep_replacements_of_ended_runs(path);
    // Listed before it exists: a terminating signal that comes as the file
    // is made still finds it (the name holds this run's id and count, so no
    // other file has it).
    pending_file_add(temp);
    const int h = file_handle_create(ws, ctx, temp);
    if (h < 0) {
        pending_file_drop(temp);
        return ERR_CANNOT_CREATE_FILE;
    }
    const int64_t head_bytes = int64_t(image.head.size());
    bool whole = file_handle_write(ws, h, image.head.data(), head_bytes) == head_bytes;
    if (whole && image.data_bytes) whole = write_data(ws, h, image.data, image.data_bytes);
    if (file_handle_close(ws, ctx, h) != 0) whole = false;
    if (!whole) {
        replacement_abandon(temp);
        return ERR_WRITE_FAILED;
    }
    return replacement_commit(temp, path) == 0 ? 0 : ERR_WRITE_FAILED;
}

int write_string_array_file(WorkspaceInfo* ws, ExecContext* ctx, const char* name,
                            ValueDescriptor* v) {
    const uint64_t n = uint64_t(v->rows) * uint64_t(v->cols);
    const uint64_t data_bytes = v->count * 8;
    const bool wide = data_bytes > 0xFFFFFFFFull;
    const uint64_t text_bytes = data_bytes - 16 * n;
    const auto* entries = static_cast<const StringArrayEntry*>(v->data);
    uint32_t* narrow = nullptr;
    if (!wide) {
        narrow = static_cast<uint32_t*>(std::malloc(n ? n * 8 : 1));
        if (!narrow) {
            value_release(ws, v);
            return ERR_NO_MEMORY;
        }
        for (uint64_t i = 0; i < n; ++i) {
            narrow[2 * i] = uint32_t(entries[i].offset);
            narrow[2 * i + 1] = uint32_t(entries[i].size);
        }
    }
    const uint64_t table_bytes = wide ? 16 * n : 8 * n;
    unsigned char head[136] = {};
    binary_header_init(reinterpret_cast<binaryFileHeader*>(head), MAGIC_STRING_ARRAY_FILE,
                       wide ? 2 : 1);
    const uint32_t d = matrix_dims(v->rows, v->cols);
    put32(head + 44, 1);
    put32(head + 48, uint32_t((table_bytes + text_bytes) / 8));
    put32(head + 60, d);
    put32(head + 64, 1);
    put32(head + 72, d == 0 ? 128 : 136);
    put_dims(head + 128, d, v->rows, v->cols);
    const int64_t head_bytes = d == 0 ? 128 : 136;

    char path[FILE_PATH_SIZE + 8];
    std::snprintf(path, sizeof path, "%s.fst", name);
    int result = 0;
    char temp[FILE_PATH_SIZE + 56];
    sweep_replacements_of_ended_runs(path);
    const bool named = replacement_name(path, temp, sizeof temp) == 0;
    // Listed before it exists, as write_save_image's.
    if (named) pending_file_add(temp);
    const int h = named ? file_handle_create(ws, ctx, temp) : -1;
    if (h < 0) {
        if (named) pending_file_drop(temp);
        result = ERR_CANNOT_CREATE_FILE;
    } else {
        const void* table = wide ? static_cast<const void*>(entries) : narrow;
        const char* text = static_cast<const char*>(v->data) + 16 * n;
        bool whole =
            file_handle_write(ws, h, head, head_bytes) == head_bytes &&
            file_handle_write(ws, h, table, int64_t(table_bytes)) == int64_t(table_bytes) &&
            (text_bytes == 0 ||
             file_handle_write(ws, h, text, int64_t(text_bytes)) == int64_t(text_bytes));
        if (file_handle_close(ws, ctx, h) != 0) whole = false;
        if (!whole) {
            replacement_abandon(temp);
            result = ERR_WRITE_FAILED;
        } else if (replacement_commit(temp, path) != 0) {
            result = ERR_WRITE_FAILED;
        }
    }
    std::free(narrow);
    value_release(ws, v);
    return result;
}

void set_directory(char* dir, size_t size, const char* text) {
    size_t n = 0;
    for (; text[n] && n + 2 < size; ++n) dir[n] = text[n] == '\\' ? '/' : text[n];
    if (n && dir[n - 1] != '/') dir[n++] = '/';
    dir[n] = '\0';
}

bool save_file_name(const char* text, const char* dir, char* out, size_t size) {
    char name[FILE_PATH_SIZE];
    size_t n = 0;
    for (; text[n] && n + 1 < sizeof name; ++n) name[n] = text[n] == '\\' ? '/' : text[n];
    name[n] = '\0';
    if (text[n]) return false;
    // Only the name part's own extension is dropped: a dot in a directory
    // ("run.1/x") belongs to the directory.
    char* slash = std::strrchr(name, '/');
    if (char* dot = std::strchr(slash ? slash + 1 : name, '.')) *dot = '\0';
    int made;
    if (slash || !dir[0])
        made = std::snprintf(out, size, "%s", name);
    else if (dir[std::strlen(dir) - 1] == '/')
        made = std::snprintf(out, size, "%s%s", dir, name);
    else
        made = std::snprintf(out, size, "%s/%s", dir, name);
    return made >= 0 && size_t(made) < size;
}
