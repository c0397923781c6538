// The open statement of data sets: recognises the current format (common
// header, magic 0xABCDEF02), the older one (magic 0xEECACACA at offset 4),
// the oldest one (rows only, header in a ".dht" file) and matrix files read
// as data sets, written in either byte order; fills the handle's slot and,
// with VARINDX, defines one index global per variable.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "executer.h"
#include "files/datasets.h"
#include "globals.h"
#include "opcodes.h"
#include "paths.h"

namespace {

uint32_t word_at(const unsigned char* p, size_t offset, bool swapped) {
    uint32_t w;
    std::memcpy(&w, p + offset, 4);
    return swapped ? byte_swap32(w) : w;
}

uint16_t half_at(const unsigned char* p, size_t offset) {
    uint16_t h;
    std::memcpy(&h, p + offset, 2);
    return h;
}

uint64_t file_size_of(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

// What the header says, before it goes into the slot.
struct OpenedFile {
    uint32_t kind = 0;
    uint64_t rows = 0;
    uint64_t columns = 0;
    uint32_t element_size = 8;
    uint64_t header_length = 0;
    bool swapped = false;
    bool complex = false;
    bool matrix_file = false;
    int header_fd = -1;                   // the ".dht" file of the oldest format
    std::vector<unsigned char> dht_names; // its name fields
};

// The dimensions of a matrix file at offset 128: none 1 x 1, one a single
// row, two rows and columns. 0, or 302.
int matrix_dimensions(int fd, uint32_t dims, bool swapped, OpenedFile* f) {
    f->rows = 1;
    f->columns = 1;
    if (dims == 0) return 0;
    if (dims > 2) return ERR_FILE_CORRUPTED;
    unsigned char d[8];
    if (dataset_read_at(fd, 128, d, 4 * dims) != int64_t(4 * dims)) return ERR_FILE_CORRUPTED;
    if (dims == 1) {
        f->columns = word_at(d, 0, swapped);
    } else {
        f->rows = word_at(d, 0, swapped);
        f->columns = word_at(d, 4, swapped);
    }
    return 0;
}

bool has_extension_nocase(const char* path, const char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash ? slash : path, '.');
    return dot && strcasecmp(dot, ext) == 0;
}

// The error to raise with its offending text (or none), once the files are
// closed.
struct Failure {
    int number = 0;
    char name[FILE_PATH_SIZE] = "";
};

// Recognises the header of the open file fd (path, mode). 0, or the error.
int recognise(int fd, const char* path, uint32_t mode, uint64_t size, OpenedFile* f,
              Failure* fail) {
    unsigned char head[BINARY_HEADER_SIZE];
    int swapped = 0, reversed = 0;
    // A header of no kind that is read is the file's fault: the file is named.
    const auto unknown_kind = [&] {
        std::snprintf(fail->name, sizeof fail->name, "%s", path);
        return ERR_INVALID_FILE_TYPE;
    };
    if (dataset_read_at(fd, 0, head, 40) == 40 && check_file_signature(head, &swapped, &reversed)) {
        if (reversed) return ERR_WRONG_BIT_ORDER;
        f->swapped = swapped != 0;
        const uint32_t magic = word_at(head, 28, f->swapped);
        if (magic != MAGIC_DATA_SET && magic != MAGIC_MATRIX_FILE) return unknown_kind();
        if (magic == MAGIC_MATRIX_FILE && mode != 0) return ERR_INVALID_FILE_TYPE;
        if (dataset_read_at(fd, 40, head + 40, 88) != 88) return ERR_FILE_CORRUPTED;
        f->kind = magic;
        f->complex = word_at(head, 52, f->swapped) != 0;
        f->header_length = word_at(head, 72, f->swapped);
        if (magic == MAGIC_DATA_SET) {
            f->rows = word_at(head, 80, f->swapped);
            f->columns = word_at(head, 84, f->swapped);
            f->element_size = word_at(head, 48, f->swapped);
            return 0;
        }
        f->matrix_file = true;
        return matrix_dimensions(fd, word_at(head, 60, f->swapped), f->swapped, f);
    }
    std::memset(head, 0, 40);
    const int64_t got = dataset_read_at(fd, 0, head, 40);
    const uint32_t at4 = got >= 8 ? word_at(head, 4, false) : 0;
    if (got == 40 && (at4 == DATASET_MAGIC_92 || at4 == byte_swap32(DATASET_MAGIC_92))) {
        f->swapped = at4 != DATASET_MAGIC_92;
        f->kind = DATASET_MAGIC_92;
        f->rows = word_at(head, 20, f->swapped);
        f->columns = word_at(head, 24, f->swapped);
        f->complex = word_at(head, 28, f->swapped) != 0;
        f->element_size = word_at(head, 32, f->swapped);
        f->header_length = word_at(head, 36, f->swapped);
        return 0;
    }
    if (got == 40 && (at4 == 0xEECDCDCD || at4 == byte_swap32(0xEECDCDCD))) {
        if (mode != 0) return ERR_INVALID_FILE_TYPE;
        f->swapped = at4 != 0xEECDCDCD;
        f->kind = 0xEECDCDCD;
        f->matrix_file = true;
        f->complex = (head[20] & 1) != 0;
        f->header_length = word_at(head, 28, f->swapped);
        return matrix_dimensions(fd, word_at(head, 24, f->swapped), f->swapped, f);
    }
    if (has_extension_nocase(path, ".fmt")) {
        if (got < 16) return unknown_kind();
        const uint16_t magic = half_at(head, 0);
        if (magic != MATRIX_KIND_OLDEST && magic != MATRIX_KIND_OLDEST_FLAGS) return unknown_kind();
        if (mode != 0) return ERR_INVALID_FILE_TYPE;
        f->kind = magic;
        f->matrix_file = true;
        f->header_length = 16;
        if (magic == MATRIX_KIND_OLDEST) {
            f->rows = half_at(head, 2);
            f->columns = half_at(head, 4);
            f->complex = (half_at(head, 8) & 0x8000) != 0;
        } else {
            f->complex = (half_at(head, 2) & 0x8000) != 0;
            f->rows = word_at(head, 4, false) & 0xFFFF;
            f->columns = word_at(head, 8, false) & 0xFFFF;
        }
        if (size < 16 + 8 * f->rows * f->columns * (f->complex ? 2 : 1)) return ERR_FILE_CORRUPTED;
        return 0;
    }
    // The oldest data set: the header lies in a file of its own.
    dataset_replace_extension(path, ".dht", fail->name);
    f->header_fd = fd_open_locked(fail->name, FD_READ);
    if (f->header_fd < 0) return ERR_FILE_NOT_FOUND;
    unsigned char dht[128];
    if (dataset_read_at(f->header_fd, 0, dht, 128) != 128) return ERR_FILE_CORRUPTED;
    fail->name[0] = 0;
    const uint16_t magic = half_at(dht, 0);
    if (magic == DATASET_KIND_OLDEST) {
        f->element_size = half_at(dht, 2);
        f->columns = word_at(dht, 8, false);
        f->complex = (half_at(dht, 28) & 4) != 0;
    } else if (magic == DATASET_OLDEST_EARLIER) {
        f->columns = half_at(dht, 6);
        f->element_size = half_at(dht, 12);
        f->complex = (half_at(dht, 22) & 4) != 0;
    } else {
        return ERR_INVALID_FILE_TYPE;
    }
    f->kind = DATASET_KIND_OLDEST;
    const uint64_t row_size = uint64_t(f->element_size) * f->columns * (f->complex ? 2 : 1);
    if (row_size == 0 || (f->element_size != 2 && f->element_size != 4 && f->element_size != 8))
        return ERR_FILE_CORRUPTED;
    const uint64_t names = 8 * f->columns;
    if (file_size_of(f->header_fd) < 128 + names) return ERR_FILE_CORRUPTED;
    f->dht_names.resize(names);
    if (dataset_read_at(f->header_fd, 128, f->dht_names.data(), names) != int64_t(names))
        return ERR_FILE_CORRUPTED;
    f->rows = size / row_size;
    f->header_length = 0;
    return 0;
}

// The name of variable i (name width bytes) into out (zero-terminated).
void variable_name(int fd, const OpenedFile& f, uint64_t i, char* out) {
    const uint32_t width = dataset_name_width(f.kind);
    std::memset(out, 0, 33);
    if (f.kind == DATASET_KIND_OLDEST)
        std::memcpy(out, f.dht_names.data() + 8 * i, 8);
    else
        dataset_read_at(fd, 128 + uint64_t(width) * i, out, width);
}

// VARINDX: the global "I" + upper-cased name of each variable gets offset + i.
// 0, or the error (with the name for error 23).
int define_index_variables(WorkspaceInfo* ws, int fd, const OpenedFile& f, int64_t offset,
                           Failure* fail) {
    for (uint64_t i = 0; i < f.columns; ++i) {
        char name[34] = "I";
        variable_name(fd, f, i, name + 1);
        name[33] = 0;
        for (char* p = name; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
        const int64_t at = global_symbol_lookup(ws, name, 1);
        GlobalSymbolRecord* rec = at >= 0 ? global_symbol_record(ws, at) : nullptr;
        if (!rec) return ERR_VARINDX_FAILED;
        if (rec->kind == PROC || rec->kind == FUN || rec->kind == KEYWORD) {
            std::strcpy(fail->name, name);
            return ERR_REDEFINE_AS_INDEX;
        }
        value_release(ws, &rec->value);
        value_set_scalar(&rec->value, double(offset + int64_t(i) + 1));
    }
    return 0;
}

} // namespace

const ValueDescriptor* handle_target_value(WorkspaceInfo* ws, ExecContext* ctx,
                                           ValueDescriptor* stack, const char* pc) {
    const uint32_t word = code_read_u32(pc);
    const uint64_t reference = code_read_aligned_u64(pc);
    if ((word & ~uint32_t(OP_TARGET)) == LMAT) return &stack[ctx->frame->base + int64_t(reference)];
    const GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(reference));
    return rec ? &rec->value : nullptr;
}

int push_handle_assignment(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, const char** pc, int top, int handle) {
    const char* code = *pc;
    const uint32_t word = code_read_u32(code);
    top = push_statement_operand(ws, ctx, stack, holder, &code, top, word);
    if (top < 0) return top;
    // The placeholder constant of the assignment: the handle takes its place.
    code_read_u32(code);
    code_read_u32(code);
    *pc = code;
    value_set_scalar(&stack[++top], double(handle));
    return top;
}

int op_openf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top) {
    const char* code = *pc;
    const uint32_t mode = code_read_u32(code);
    const uint32_t indexed = code_read_u32(code);
    *pc = code;
    const int floor = ctx->frame->top;
    if (top <= floor) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    char path[FILE_PATH_SIZE];
    value_to_cstring(path, &stack[top]);
    bool fits = value_text_fits(&stack[top], FILE_PATH_SIZE);
    value_release(ws, &stack[top]);
    --top;
    int64_t offset = 0;
    if (top > floor) {
        int bad = 0;
        const double x = value_get_double_at(&stack[top], 0, &bad);
        if (!bad) offset = truncate_to_int64(x);
        value_release(ws, &stack[top]);
        --top;
    }
    dataset_default_extension(path, ".dat");
    // A name without room for its ".dat" would open another file.
    const char* slash = std::strrchr(path, '/');
    if (!std::strchr(slash ? slash : path, '.')) fits = false;

    const ValueDescriptor* target = handle_target_value(ws, ctx, stack, *pc);
    if (target && handle_variable_in_use(ws, target))
        return raise_error(ws, stack, holder, top, ERR_FILE_ALREADY_OPEN);

    int handle = -1;
    if (fits && normalize_path(path) == 0)
        handle = file_handle_open(ws, ctx, path, mode == 0 ? 0 : 2);
    if (handle < 0) return push_handle_assignment(ws, ctx, stack, holder, pc, top, -1);
    fileHandleSlot* slot = file_handle_slot(ws, handle);
    const int fd = slot->descriptor;
    if (mode != 0) dataset_hold_for_writing(ws, handle);
    const uint64_t size = file_size_of(fd);

    OpenedFile f;
    Failure fail;
    int e = recognise(fd, path, mode, size, &f, &fail);
    const uint32_t width = dataset_name_width(f.kind);
    const bool dataset = !f.matrix_file;
    if (!e && dataset && f.kind != DATASET_KIND_OLDEST) {
        // A header whose counts the file cannot hold is refused before
        // anything is read or allocated on its word.
        const uint64_t row_size = uint64_t(f.element_size) * f.columns * (f.complex ? 2 : 1);
        if (row_size == 0 || (f.element_size != 2 && f.element_size != 4 && f.element_size != 8) ||
            f.columns > size || 128 + (uint64_t(width) + 1) * f.columns > size)
            e = ERR_FILE_CORRUPTED;
    }
    // A matrix file's column count sizes the type vector: it must fit the file.
    if (!e && f.matrix_file && (f.columns == 0 || f.header_length > size || f.columns > size / 8))
        e = ERR_FILE_CORRUPTED;
    // The extent of the rows: the file's end, or for a data set the end of
    // its last whole row.
    uint64_t data_end = size;
    if (!e) {
        const uint64_t row_size = uint64_t(f.element_size) * f.columns * (f.complex ? 2 : 1);
        const uint64_t expected = row_size * f.rows + f.header_length;
        if (f.kind != DATASET_KIND_OLDEST && expected != size) {
            intrinsic_errorf(ws, "WARNING: file may be corrupted:  '%s'\n", path);
            // A data set whose writing was cut short (the header's count is
            // written at the close) holds the whole rows that reached the
            // file: they are its rows, and a torn last row is none of them.
            if (dataset && f.header_length <= size) {
                f.rows = (size - f.header_length) / row_size;
                data_end = f.header_length + f.rows * row_size;
            }
        }
    }
    if (!e && dataset && indexed) e = define_index_variables(ws, fd, f, offset, &fail);
    unsigned char* flags = nullptr;
    if (!e) {
        if (f.kind == MAGIC_MATRIX_FILE || dataset) {
            flags = static_cast<unsigned char*>(std::malloc(f.columns ? f.columns : 1));
            if (!flags)
                post_runtime_error(ctx, nullptr, ERR_TYPE_VECTOR_MALLOC, nullptr, ctx->file_id,
                                   ctx->line, ctx->src_file, ctx->src_line, &ctx->error_counter);
        }
        if (flags && f.kind == MAGIC_MATRIX_FILE) {
            std::memset(flags, 1, f.columns);
        } else if (flags && f.kind == DATASET_KIND_OLDEST) {
            for (uint64_t i = 0; i < f.columns; ++i) {
                const unsigned char* n = f.dht_names.data() + 8 * i;
                flags[i] = 1;
                for (int k = 0; k < 8 && n[k]; ++k)
                    if (n[k] >= 'a' && n[k] <= 0x7F) flags[i] = 0;
            }
        } else if (flags) {
            if (dataset_read_at(fd, 128 + uint64_t(width) * f.columns, flags, f.columns) !=
                int64_t(f.columns))
                e = ERR_FILE_CORRUPTED;
        }
    }
    if (f.header_fd >= 0) fd_close(f.header_fd);
    if (e) {
        std::free(flags);
        file_handle_close(ws, ctx, handle);
        // A file that is cut short or damaged is named, as a missing one is.
        const char* name = fail.name[0] ? fail.name : e == ERR_FILE_CORRUPTED ? path : nullptr;
        if (name) {
            post_runtime_error(ctx, nullptr, e, name, ctx->file_id, ctx->line, ctx->src_file,
                               ctx->src_line, &ctx->error_counter);
            return raise_error(ws, stack, holder, top, 0);
        }
        return raise_error(ws, stack, holder, top, e);
    }

    slot->kind = f.kind;
    slot->rows = f.rows;
    slot->columns = f.columns;
    slot->element_size = f.element_size;
    slot->header_length = uint32_t(f.header_length);
    slot->byte_swapped = f.swapped ? 1 : 0;
    slot->file_size = f.kind == DATASET_KIND_OLDEST
                          ? f.rows * f.element_size * f.columns * (f.complex ? 2 : 1)
                          : data_end;
    slot->character_flags = flags;
    slot->flags = f.complex ? SLOT_COMPLEX : 0;
    if (mode == 1) {
        slot->flags |= SLOT_WRITABLE;
        slot->position = slot->file_size;
    } else {
        slot->flags |= SLOT_READABLE;
        if (mode == 2) slot->flags |= SLOT_WRITABLE;
        slot->position = slot->header_length;
    }
    file_handle_seek(ws, handle, int64_t(slot->position), SEEK_SET);
    return push_handle_assignment(ws, ctx, stack, holder, pc, top, handle);
}
