// The workspace's file handle table: claiming the lowest free handle 4-100
// under the table lock, opening, creating and closing descriptors and stdio
// streams in slots, reads, writes and seeks on an open handle (no lock: one
// handle serves one statement at a time), and the trace lines of
// `trace_files`.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "engine_global.h"
#include "exec_context.h"
#include "files.h"
#include "files/datasets.h"
#include "files/slot_closers.h"
#include "replace_file.h"
#include "source_files.h"
#include "workspace.h"

namespace {

SlotCloser g_closers[2]; // kinds 3 (HDF5) and 4 (statistics files)

SlotCloser closer_of(uint32_t kind) {
    if (kind == SLOT_KIND_HDF5) return g_closers[0];
    if (kind == SLOT_KIND_STATS_FILE) return g_closers[1];
    return nullptr;
}

FileHandleTable& table(WorkspaceInfo_struct* ws) {
    return ws->file_handles;
}

void copy_path(char* out, const char* path) {
    std::strncpy(out, path, FILE_PATH_SIZE - 1);
    out[FILE_PATH_SIZE - 1] = '\0';
}

// The lowest free handle 4-100 with its slot cleared, or -1. The caller holds
// the table lock and sets the slot's state before releasing it.
int claim_slot(FileHandleTable& t) {
    for (int h = FIRST_FILE_HANDLE; h <= LAST_FILE_HANDLE; ++h) {
        if (t.entries[h].state == SLOT_FREE) {
            std::memset(&t.entries[h], 0, sizeof(fileHandleSlot));
            return h;
        }
    }
    return -1;
}

// Written while the table lock is held, so that lines of concurrent opens and
// closes come out whole and in the order of the table's changes.
void trace(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* verb, const char* path,
           int handle) {
    if (!ws->trace_files || !ctx) return;
    char file[FILE_PATH_SIZE];
    source_file_name(ws->source_files, int(ctx->file_id), file);
    const size_t size = std::strlen(path) + std::strlen(file) + 96;
    char* line = static_cast<char*>(std::malloc(size));
    if (!line) return;
    std::snprintf(line, size, "%s %s at line %d in %s with handle %d\n", verb, path, int(ctx->line),
                  file, handle);
    print_message(line);
    std::free(line);
}

bool good_handle(FileHandleTable& t, int handle) {
    return handle >= 0 && handle <= LAST_FILE_HANDLE && t.entries[handle].state == SLOT_DESCRIPTOR;
}

} // namespace

void file_handle_set_closer(uint32_t kind, SlotCloser closer) {
    if (kind == SLOT_KIND_HDF5) g_closers[0] = closer;
    if (kind == SLOT_KIND_STATS_FILE) g_closers[1] = closer;
}

void file_handle_table_init(WorkspaceInfo_struct* ws) {
    static const char* const names[] = {"__stdin__", "__stdout__", "__stderr__"};
    FILE* const streams[] = {stdin, stdout, stderr};
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    for (int h = 1; h <= 3; ++h) {
        fileHandleSlot& s = t.entries[h];
        std::memset(&s, 0, sizeof s);
        s.kind = SLOT_KIND_STREAM;
        s.state = SLOT_STREAM;
        s.stream = streams[h - 1];
        copy_path(s.path, names[h - 1]);
    }
}

void file_handle_table_close_all(WorkspaceInfo_struct* ws, ExecContext_struct* ctx) {
    FileHandleTable& t = table(ws);
    for (int h = FIRST_FILE_HANDLE; h <= LAST_FILE_HANDLE; ++h) {
        fileHandleSlot& s = t.entries[h];
        if (s.state == SLOT_FREE) continue;
        std::free(s.character_flags);
        s.character_flags = nullptr;
        if (s.state == SLOT_STREAM)
            file_handle_fclose(ws, ctx, h);
        else
            file_handle_close(ws, ctx, h);
    }
}

fileHandleSlot* file_handle_slot(WorkspaceInfo_struct* ws, int handle) {
    if (handle < 0 || handle > LAST_FILE_HANDLE) return nullptr;
    return &table(ws).entries[handle];
}

int file_handle_slot_kind(WorkspaceInfo_struct* ws, int handle) {
    if (handle >= 1 && handle <= 3) return 1;
    if (handle < 0 || handle > LAST_FILE_HANDLE) return 0;
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    return int(t.entries[handle].state);
}

int file_handle_open(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* path,
                     int mode) {
    int flags;
    if (mode == 0)
        flags = O_RDONLY;
    else if (mode == 1 || mode == 2)
        flags = O_RDWR;
    else
        return -1;
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    const int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) return -1;
    const int h = claim_slot(t);
    if (h < 0) {
        close(fd);
        return -1;
    }
    fileHandleSlot& s = t.entries[h];
    s.state = SLOT_DESCRIPTOR;
    s.descriptor = fd;
    s.open_mode = mode == 0 ? 0 : 2;
    copy_path(s.path, path);
    trace(ws, ctx, "open  ", path, h);
    return h;
}

int file_handle_create(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* path) {
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    char resolved[FILE_PATH_SIZE];
    const WriteTargetKind kind = write_target_kind(path, resolved, sizeof resolved);
    if (kind == TARGET_REFUSED) return -1;
    int fd;
    if (kind == TARGET_IN_PLACE || (kind == TARGET_OWN_FILE && resolved[0])) {
        // A device, a FIFO, another user's file or what a link names is
        // truncated where it stands: removing the name would put a plain
        // file in place of the node or the link.
        fd = open_in_place(path);
    } else {
        // A plain file of the user's own is replaced by a new one, which
        // takes the workspace's file mode. O_EXCL with O_NOFOLLOW refuses a
        // file or link that someone placed there in between instead of
        // writing through it.
        if (kind == TARGET_OWN_FILE) unlink(path);
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_TRUNC | O_CLOEXEC,
                  mode_t(ws->file_permissions & 07777));
    }
    if (fd < 0) return -1;
    // Only a mode that the user set explicitly overrides the umask, and only
    // on a file made here: a node or file written in place keeps its own.
    const bool made = kind == TARGET_ABSENT || (kind == TARGET_OWN_FILE && !resolved[0]);
    if (made && ws->file_permissions_set) fchmod(fd, mode_t(ws->file_permissions & 07777));
    const int h = claim_slot(t);
    if (h < 0) {
        close(fd);
        return -1;
    }
    fileHandleSlot& s = t.entries[h];
    s.state = SLOT_DESCRIPTOR;
    s.descriptor = fd;
    s.open_mode = 2;
    copy_path(s.path, path);
    trace(ws, ctx, "create", path, h);
    return h;
}

int file_handle_install(WorkspaceInfo_struct* ws, ExecContext_struct* ctx,
                        const fileHandleSlot* filled) {
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    const int h = claim_slot(t);
    if (h < 0) return -1;
    t.entries[h] = *filled;
    trace(ws, ctx, "open  ", filled->path, h);
    return h;
}

int file_handle_close(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, int handle) {
    if (handle < FIRST_FILE_HANDLE || handle > LAST_FILE_HANDLE) return -1;
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    fileHandleSlot& s = t.entries[handle];
    const SlotCloser closer = closer_of(s.kind);
    const bool special =
        s.state != SLOT_FREE && (s.kind == SLOT_KIND_HDF5 || s.kind == SLOT_KIND_STATS_FILE);
    if (s.state != SLOT_DESCRIPTOR && !special) return -1;
    trace(ws, ctx, "close ", s.path, handle);
    int result;
    if (special) {
        result = closer ? closer(&s) : 0;
    } else {
        // A data set's header gets its final row count on every road that
        // closes it (close, closeall, the end of the workspace).
        dataset_write_row_count(&s);
        result = close(s.descriptor);
    }
    std::free(s.character_flags);
    std::memset(&s, 0, sizeof s);
    return result;
}

int64_t file_handle_read(WorkspaceInfo_struct* ws, int handle, void* buffer, int64_t count) {
    FileHandleTable& t = table(ws);
    if (!good_handle(t, handle)) return -1;
    return fd_read_all(t.entries[handle].descriptor, buffer, count);
}

int64_t file_handle_write(WorkspaceInfo_struct* ws, int handle, const void* buffer, int64_t count) {
    FileHandleTable& t = table(ws);
    if (!good_handle(t, handle)) return 0;
    return fd_write_all(t.entries[handle].descriptor, buffer, count);
}

int64_t file_handle_seek(WorkspaceInfo_struct* ws, int handle, int64_t offset, int whence) {
    FileHandleTable& t = table(ws);
    if (!good_handle(t, handle)) return -1;
    return lseek(t.entries[handle].descriptor, off_t(offset), whence);
}

int file_handle_fopen(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* path,
                      const char* mode) {
    const int saved = errno;
    FILE* f = std::fopen(path, mode);
    if (!f) {
        if (errno && ctx) ctx->saved_errno = errno;
        return 0;
    }
    errno = saved;
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    const int h = claim_slot(t);
    if (h < 0) {
        std::fclose(f);
        return -1;
    }
    fileHandleSlot& s = t.entries[h];
    s.kind = SLOT_KIND_STREAM;
    s.state = SLOT_STREAM;
    s.stream = f;
    copy_path(s.path, path);
    std::strncpy(s.stream_mode, mode, sizeof s.stream_mode - 1);
    trace(ws, ctx, "open", path, h);
    return h;
}

int file_handle_fclose(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, int handle) {
    if (handle < FIRST_FILE_HANDLE || handle > LAST_FILE_HANDLE) return -1;
    FileHandleTable& t = table(ws);
    EngineLock lock(&t.lock);
    fileHandleSlot& s = t.entries[handle];
    if (s.state != SLOT_STREAM) return -1;
    trace(ws, ctx, "close ", s.path, handle);
    FILE* f = s.stream;
    s.state = SLOT_FREE;
    const int result = std::fclose(f);
    std::memset(&s, 0, sizeof s);
    return result;
}
