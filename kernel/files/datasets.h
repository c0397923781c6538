// Data sets: files of rows of 2-byte integers, 4-byte floats or 8-byte
// doubles (twice as wide when complex) behind a header that names the
// variables and marks each numeric or character. The open and create
// statements put one into a slot of the handle table; readr, writer, eof,
// getnamef and close work on its handle, getname on its file name.
#pragma once

#include <cstdint>
#include <cstdio>

#include "exec_context.h"
#include "files.h"
#include "value.h"
#include "workspace.h"

// Kinds of data files besides the common header's magics.
constexpr uint32_t DATASET_MAGIC_92 = 0xEECACACA;   // older format, magic at offset 4
constexpr uint32_t DATASET_KIND_OLDEST = 0xEEDA;    // rows only, header in a ".dht" file
constexpr uint32_t DATASET_OLDEST_EARLIER = 0xDADA; // the earlier layout of that header
constexpr uint32_t MATRIX_KIND_OLDEST = 0xDDDD;     // 16-byte matrix file header
constexpr uint32_t MATRIX_KIND_OLDEST_FLAGS = 0xEEDD;
constexpr uint32_t DATASET_FORMAT_92 = 92;

// Element type codes of the current header.
constexpr uint32_t DATASET_TYPE_SHORT = 12;
constexpr uint32_t DATASET_TYPE_FLOAT = 1004;
constexpr uint32_t DATASET_TYPE_DOUBLE = 1008;

// Bits of 4-byte float stored for a missing value, and what reading such a
// float (any float NaN) gives back.
constexpr uint32_t DATASET_FLOAT_MISSING = 0x7FFFFFF8;
constexpr uint64_t DATASET_READ_MISSING = 0x7FFFFFFF00000000ull;
constexpr int16_t DATASET_SHORT_MISSING = -32768;

// True for the kinds whose header and variable block this layer writes.
inline bool is_dataset_kind(uint32_t kind) {
    return kind == MAGIC_DATA_SET || kind == DATASET_MAGIC_92 || kind == DATASET_KIND_OLDEST;
}
// Width of one name field: 32 in the current format, 8 in the older ones.
inline uint32_t dataset_name_width(uint32_t kind) {
    return kind == MAGIC_DATA_SET ? 32 : 8;
}
// 128 + width x variables + variables rounded up to a multiple of 8.
inline uint64_t dataset_header_length(uint32_t kind, uint64_t variables) {
    return 128 + uint64_t(dataset_name_width(kind)) * variables + ((variables + 7) & ~uint64_t{7});
}

// ---- Element conversions ----

// Doubles to 2- or 4-byte elements: a missing value or other NaN whose top
// 16 bits (sign masked) exceed 0x7FF0 becomes the float bits 0x7FFFFFF8 or
// the short -32768; other values to shorts as floor(x + 0.5), and those
// outside -32767..32767 become -32768 too (no short can hold them).
void dataset_narrow_elements(const double* x, void* destination, uint64_t count,
                             uint32_t element_size);
// 2- or 4-byte elements to doubles (a float NaN becomes the missing value).
// destination may overlap the tail of raw: the walk runs from front to back.
void dataset_widen_elements(const void* raw, double* destination, uint64_t count,
                            uint32_t element_size);
// Reverses the bytes of every element of a real block (rows x columns);
// with character flags, a character column's element only when it holds a
// missing value: in the file's order for a block read from the file, in
// this machine's order for a block on its way into it (outgoing).
void dataset_swap_elements(void* raw, uint64_t rows, uint64_t columns, uint32_t element_size,
                           const unsigned char* character_flags, bool outgoing = false);
// The same for a block of (real, imaginary) pairs; without character flags
// it posts error 442 and leaves the block as it is.
void dataset_swap_complex(ExecContext* ctx, void* raw, uint64_t rows, uint64_t columns,
                          uint32_t element_size, const unsigned char* character_flags,
                          bool outgoing = false);

// ---- Shared pieces of the intrinsics ----

// A value as zero-terminated text in buffer (FILE_PATH_SIZE bytes): a
// scalar's or a matrix's first element as 8 characters, a string or a
// string array's first element (at most 1023 bytes), the empty text for a
// value without data.
void value_to_cstring(char* buffer, const ValueDescriptor* v);
// Whether the text that value_to_cstring takes from v is shorter than room
// bytes (so that a name is not cut short into another file's name).
bool value_text_fits(const ValueDescriptor* v, size_t room);
// Appends ext when the name has no "." after its last "/" (or is empty).
void dataset_default_extension(char* path, const char* ext);
// 1 when the value is a scalar or 1 x 1 value holding a handle 1..100 whose
// slot holds a file (the open and create statements refuse to overwrite it).
int handle_variable_in_use(WorkspaceInfo* ws, const ValueDescriptor* v);
// The handle a scalar or a matrix's first element holds (a matrix that is
// not 1 x 1 gives shape_error when that is nonzero): 0, 165 for another
// type, 80 for a value that is no integer.
int handle_from_value(const ValueDescriptor* v, int shape_error, int64_t* out);
// Reads count bytes at offset without moving the descriptor: the bytes read.
int64_t dataset_read_at(int fd, uint64_t offset, void* buffer, uint64_t count);
// path with its extension (after the last "/") replaced by ext, into out
// (FILE_PATH_SIZE bytes).
void dataset_replace_extension(const char* path, const char* ext, char* out);
// Writes the slot's row count into the header of a writable data set of the
// current or older format (offset 80 or 20, in the file's byte order). The
// handle table calls it before it closes such a slot.
void dataset_write_row_count(fileHandleSlot* slot);

// Writers of one data set follow each other: the open for append or update
// and the create wait until no other writer holds the file, then hold it
// until the close, which writes the row count before it lets go. So a
// writer starts from the last writer's header and end, and no writer's rows
// land on another's. Called on a freshly opened handle, before its header
// is read.
void dataset_hold_for_writing(WorkspaceInfo* ws, int handle);

// The variable-name writer of the create statement: the name fields and the
// padded type bytes at the handle's position, the type bytes into types_out
// (n bytes). variables 0 means one per name given. The count, or -1 after
// posting error 30 or 132.
int64_t dataset_write_names(WorkspaceInfo* ws, ExecContext* ctx, int handle,
                            const ValueDescriptor* names, uint64_t variables,
                            const ValueDescriptor* types, uint32_t format,
                            unsigned char** types_out);
// The first letter of a name of at most 8 characters: lower case 0
// (character), upper case or none 1 (numeric).
int name_case_type(const char* name);

// The handle statements (open, create) end with the handle variable as an
// assignment target, a placeholder constant and ASSIGN. The target's current
// value (null when its record is gone), read from the code at pc:
const ValueDescriptor* handle_target_value(WorkspaceInfo* ws, ExecContext* ctx,
                                           ValueDescriptor* stack, const char* pc);
// Pushes the target and the handle in place of the placeholder, leaving *pc
// at ASSIGN: the new top, or the error of the push.
int push_handle_assignment(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, const char** pc, int top, int handle);

// True when the n topmost operands are all arguments of the intrinsic: n
// slots above the frame, none of them an assignment target (which a call
// with too few arguments reaches).
inline bool has_arguments(const ExecContext* ctx, const ValueDescriptor* stack, int top, int n) {
    if (top - int(ctx->frame->top) < n) return false;
    for (int i = top - n + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET) return false;
    return true;
}

// ---- Handlers ----

// The open statement: after the opcode the code holds the mode (0 read, 1
// append, 2 update), the index flag and the handle assignment.
int op_openf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top);
// The create statement: flag word (1 command file, 2 names value, 4
// complex), format version, then the handle assignment.
int op_creatf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              const char** pc, int top);
int intrinsic_readr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_writer(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_eof(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top);
// The printer output's next column: the characters of its current line + 1.
int intrinsic_lpos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_close(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_getname(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_getnamef(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
