// odacreate(filename, overwrite): a new, empty archive of exactly 128 bytes.
// The file is opened without truncation, locked, and only then cut, so that
// a writer of another process holding the lock never sees its file vanish.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"
#include "files.h"
#include "replace_file.h"

namespace {

int create_archive(const ValueDescriptor* file, int overwrite) {
    char path[FILE_PATH_SIZE];
    if (int st = archive_path(file, path)) return st;
    if (overwrite == 0 && access(path, F_OK) == 0) return ARCHIVE_EXISTS;
    // The archive is emptied where it stands (a link of the user's own is
    // followed), but never through a link that another user made, nor into
    // a FIFO that would be waited on.
    char resolved[FILE_PATH_SIZE];
    const WriteTargetKind kind = write_target_kind(path, resolved, sizeof resolved);
    if (kind == TARGET_REFUSED) return ARCHIVE_CANNOT_CREATE;
    struct stat st;
    const bool link = lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
    ArchiveFile a;
    a.fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (link ? 0 : O_NOFOLLOW), 0644);
    if (a.fd >= 0 && (fstat(a.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(a.fd);
        a.fd = -1;
    }
    if (a.fd >= 0) fcntl(a.fd, F_SETFL, fcntl(a.fd, F_GETFL) & ~O_NONBLOCK);
    if (a.fd < 0) return ARCHIVE_CANNOT_CREATE;
    if (fd_lock(a.fd) != 0) return ARCHIVE_CANNOT_CREATE;
    archive_thread_lock(a);
    if (fd_truncate(a.fd, 0) != 0) return ARCHIVE_CANNOT_CREATE;
    binaryFileHeader h;
    binary_header_init(&h, MAGIC_DATA_ARCHIVE, ARCHIVE_VERSION);
    archiveRecord r{};
    r.reserved0 = 1;
    r.dataBase = ARCHIVE_DATA_BASE;
    memcpy(h.type_block, &r, sizeof r);
    if (!archive_write_exact(a.fd, &h, ARCHIVE_RECORD_OFFSET)) return ARCHIVE_SHORT_WRITE;
    if (!archive_write_exact(a.fd, h.type_block, sizeof r)) return ARCHIVE_SHORT_WRITE;
    return 0;
}

} // namespace

ORVIK_ARCHIVE_HANDLER(intrinsic_odacreate) {
    if (int err = archive_check_operands(ctx, stack, top, 2, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    bool ok;
    const double overwrite = archive_number(&args[1], &ok);
    if (type_code(&args[0]) != STRING || !ok)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    const int st = create_archive(&args[0], truncate_to_int32(overwrite));
    archive_release_args(ws, args, 2);
    archive_set_status(&args[0], st);
    return top - 1;
}
