// The workspace's file handle table (101 slots; a handle in Orvik code is a
// slot's index), the descriptor layer that moves whole blocks between buffers
// and files, and the 128-byte header that the engine's own binary files share.
// Every file kind that Orvik code holds open (data sets, HDF5 data sets,
// statistics-package files, stdio streams) lives in one slot of this table.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct WorkspaceInfo_struct;
struct ExecContext_struct;

// ---- Handle table ----

constexpr int FILE_HANDLE_SLOTS = 101;
constexpr int FIRST_FILE_HANDLE = 4; // 1-3 are standard input, output and error
constexpr int LAST_FILE_HANDLE = 100;
constexpr size_t FILE_PATH_SIZE = 1024;

// What a slot holds besides a plain descriptor (slot kind).
constexpr uint32_t SLOT_KIND_STREAM = 0xA7A7A7A7;
constexpr uint32_t SLOT_KIND_HDF5 = 3;
constexpr uint32_t SLOT_KIND_STATS_FILE = 4;

// Slot states.
constexpr uint32_t SLOT_FREE = 0;
constexpr uint32_t SLOT_DESCRIPTOR = 1;
constexpr uint32_t SLOT_STREAM = 2;

// Bits of a slot's flags.
constexpr uint32_t SLOT_READABLE = 1;
constexpr uint32_t SLOT_WRITABLE = 2;
constexpr uint32_t SLOT_COMPLEX = 4;

// One slot. An in-memory record (never stored); the field order is the one
// the data-set, HDF5 and stream layers are written against.
struct fileHandleSlot {
    uint32_t kind;
    uint64_t rows;
    uint64_t columns;
    uint32_t element_size;
    uint32_t header_length;
    uint32_t byte_swapped;
    uint64_t file_size;
    uint64_t position;
    uint32_t flags;
    uint32_t state;
    int32_t descriptor;
    FILE* stream;
    unsigned char* character_flags; // one byte per variable; owned by the slot
    uint32_t open_mode;             // 0 read-only, 2 read-write
    char path[FILE_PATH_SIZE];
    char stream_mode[4];
    union {
        // HDF5 identifiers (hid_t, 64-bit): data set, file, file data space,
        // memory data space.
        int64_t hdf5[4];
        void* stats_context;
    } extension;
};
static_assert(sizeof(decltype(fileHandleSlot::extension)) == 32, "four 64-bit identifiers");

// The table: one lock for claiming and releasing slots, then the slots. A
// zero-filled table (a fresh workspace) is valid: every slot free, and the
// lock usable as a default mutex.
struct FileHandleTable {
    pthread_mutex_t lock;
    fileHandleSlot entries[FILE_HANDLE_SLOTS];
};

// Fills slots 1-3 with the standard streams; the workspace calls it once at
// creation.
void file_handle_table_init(WorkspaceInfo_struct* ws);
// Closes every slot 4-100 (data sets, streams, descriptors) and frees the
// slots' character flags; the workspace calls it when it goes.
void file_handle_table_close_all(WorkspaceInfo_struct* ws, ExecContext_struct* ctx);

// mode 0 read-only, 1 or 2 read-write (never created): handle 4-100 or -1.
int file_handle_open(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* path, int mode);
// Replaces any file of that name by a new empty one: handle 4-100 or -1.
int file_handle_create(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* path);
// Puts a slot that its caller has filled (kind, state, sizes, flags, path,
// extension) into the lowest free handle 4-100 under the table lock: the
// handle, or -1 when no slot is free (the caller then closes what it opened).
int file_handle_install(WorkspaceInfo_struct* ws, ExecContext_struct* ctx,
                        const fileHandleSlot* filled);
// The closing call's result, or -1 for a handle that is not open.
int file_handle_close(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, int handle);
// As fd_read_all on the slot's descriptor; -1 for a bad handle.
int64_t file_handle_read(WorkspaceInfo_struct* ws, int handle, void* buffer, int64_t count);
// As fd_write_all on the slot's descriptor; 0 for a bad handle.
int64_t file_handle_write(WorkspaceInfo_struct* ws, int handle, const void* buffer, int64_t count);
// lseek's new offset, or -1 for a bad handle.
int64_t file_handle_seek(WorkspaceInfo_struct* ws, int handle, int64_t offset, int whence);
// Handle 4-100; 0 when fopen fails (its errno kept in the context's
// saved_errno); -1 when no slot is free.
int file_handle_fopen(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* path,
                      const char* mode);
// fclose's result, or -1 for a handle that is not an open stream of 4-100.
int file_handle_fclose(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, int handle);
// The slot's state (0 free, 1 descriptor, 2 stream); nonzero means in use.
// Handles 1-3 always count as in use, handles outside 0..100 never.
int file_handle_slot_kind(WorkspaceInfo_struct* ws, int handle);
// The slot of a handle 0..100, or null. The caller owns what it reads there
// only while it holds the handle.
fileHandleSlot* file_handle_slot(WorkspaceInfo_struct* ws, int handle);

// ---- Descriptor layer ----

// Layer modes of fd_open_locked.
constexpr int FD_READ = 1;
constexpr int FD_CREATE = 2;
constexpr int FD_READ_WRITE = 3;
// The most that one read or write call moves.
constexpr int64_t FD_MAX_TRANSFER = 0x7FFFF000;

// Mode 1 read-only; 2 created and truncated (0644) and locked; 3 read-write
// and locked; other modes read-only. The descriptor, or -1.
int fd_open_locked(const char* path, int mode);
// An exclusive lock from offset 0 to beyond the end; waits. 0 or -1.
int fd_lock(int fd);
// The bytes moved; on the first short transfer the total so far plus that
// call's result (so -1 when the first call fails).
int64_t fd_read_all(int fd, void* buffer, int64_t count);
int64_t fd_write_all(int fd, const void* buffer, int64_t count);
int64_t fd_read_block(int fd, void* buffer, int64_t count);
int64_t fd_write_block(int fd, const void* buffer, int64_t count);
int fd_close(int fd);
int64_t fd_seek(int fd, int64_t offset, int whence);
int fd_truncate(int fd, int64_t length);

// ---- Binary file header ----

constexpr size_t BINARY_HEADER_SIZE = 128;
constexpr uint32_t MAGIC_MATRIX_FILE = 0xABCDEF01;
constexpr uint32_t MAGIC_DATA_SET = 0xABCDEF02;
constexpr uint32_t MAGIC_STRING_ARRAY_FILE = 0xABCDEF03;
constexpr uint32_t MAGIC_STRING_FILE = 0xABCDEF04;
constexpr uint32_t MAGIC_COMPILED_PROGRAM = 0xABCDEF05;
constexpr uint32_t MAGIC_STRUCTURE_FILE = 0xABCDEF06;
constexpr uint32_t MAGIC_DATA_ARCHIVE = 0xABCDEF08;

// The common 40 bytes, then the type's own 88.
struct binaryFileHeader {
    uint32_t signature[5]; // FFFFFFFF 0 FFFFFFFF 0 FFFFFFFF
    uint32_t byte_order;   // 0, or FFFFFFFF for the other byte order
    uint32_t bit_order;    // 0, or FFFFFFFF for the reversed bit order
    uint32_t magic;
    uint32_t version;
    uint32_t reserved;
    unsigned char type_block[88];
};
static_assert(sizeof(binaryFileHeader) == BINARY_HEADER_SIZE);
static_assert(offsetof(binaryFileHeader, magic) == 28);
static_assert(offsetof(binaryFileHeader, type_block) == 40);

// 1 when the first 28 bytes of header carry a valid signature and order
// words (each order word 0 or FFFFFFFF), with the two flags set from them;
// else 0.
int check_file_signature(const void* header, int* byte_swapped, int* bit_reversed);
// A cleared header with the signature, both order words 0, magic and version.
void binary_header_init(binaryFileHeader* h, uint32_t magic, uint32_t version);

inline uint32_t byte_swap32(uint32_t x) {
    return __builtin_bswap32(x);
}
inline uint64_t byte_swap64(uint64_t x) {
    return __builtin_bswap64(x);
}
