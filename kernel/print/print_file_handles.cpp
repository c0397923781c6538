// Least form of the workspace file-handle table that the output file road
// writes through: slots 1-3 are the standard streams, 4-100 files opened by
// file_handle_create. The file layer replaces this with its own table (per
// workspace, with data sets, streams and trace lines); the names and results
// here are the ones that table keeps.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine_global.h"
#include "print/print_internal.h"

namespace {

constexpr int FIRST_FILE_HANDLE = 4;
constexpr int LAST_FILE_HANDLE = 100;

pthread_mutex_t g_table_mutex = PTHREAD_MUTEX_INITIALIZER;
int g_descriptor[LAST_FILE_HANDLE + 1]; // descriptor + 1; 0: slot free

int descriptor_of(int handle) {
    if (handle >= 1 && handle <= 3) return handle - 1;
    if (handle < FIRST_FILE_HANDLE || handle > LAST_FILE_HANDLE) return -1;
    EngineLock lock(&g_table_mutex);
    return g_descriptor[handle] - 1;
}

} // namespace

int file_handle_create(WorkspaceInfo*, ExecContext*, const char* path) {
    EngineLock lock(&g_table_mutex);
    int slot = FIRST_FILE_HANDLE;
    while (slot <= LAST_FILE_HANDLE && g_descriptor[slot]) ++slot;
    if (slot > LAST_FILE_HANDLE) return -1;
    unlink(path);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    g_descriptor[slot] = fd + 1;
    return slot;
}

int64_t file_handle_write(WorkspaceInfo*, int handle, const void* buffer, int64_t count) {
    const int fd = descriptor_of(handle);
    if (fd < 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int file_handle_close(WorkspaceInfo*, ExecContext*, int handle) {
    if (handle < FIRST_FILE_HANDLE || handle > LAST_FILE_HANDLE) return -1;
    EngineLock lock(&g_table_mutex);
    const int fd = g_descriptor[handle] - 1;
    if (fd < 0) return -1;
    g_descriptor[handle] = 0;
    return close(fd);
}

int file_handle_slot_kind(WorkspaceInfo*, int handle) {
    if (handle >= 1 && handle <= 3) return 1;
    return descriptor_of(handle) >= 0 ? 1 : 0;
}

int output_file_close(WorkspaceInfo* ws, ExecContext* ctx) {
    if (!ctx || !ctx->output_handle) return 1;
    const int handle = int(ctx->output_handle);
    bool failed = false;
    if (ctx->output_pending > 0 && ctx->output_pending <= OUTPUT_LINE_MAX) {
        const int64_t n = ctx->output_pending;
        failed = file_handle_write(ws, handle, ctx->output_line, n) != n;
    }
    if (file_handle_close(ws, ctx, handle) != 0) failed = true;
    ctx->output_handle = 0;
    ctx->output_pending = 0;
    if (failed) print_post_error(ctx, ERR_AUX_CLOSE);
    return 1;
}
