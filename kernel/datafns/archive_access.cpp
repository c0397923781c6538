// The archive frame: operands and results, opening and checking an archive,
// the directory in host order, byte reversal, block transfers inside the
// file, the consistent rewrite of record and directory, the writers' lock
// inside the process, and the report line.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "console.h"
#include "datafns/archive_access.h"
#include "error_numbers.h"
#include "files.h"
#include "replace_file.h"
#include "paths.h"
#include "print.h"
#include "settings_word.h"

namespace {

// lockf keeps other processes out, but not the other threads of this one:
// writers of one process also wait here for the file's device and inode.
std::mutex writers_mutex;
// One condition serves the writers of all files, so a close wakes every waiter and each looks
// again whether its own file is free.
std::condition_variable writers_free;
// The files being written by this process, as device and inode, so that two paths to the same file
// count as one. Read and changed under writers_mutex.
std::set<std::pair<uint64_t, uint64_t>> writers_busy;

// The fields of the record that carry numbers, reversed in place.
void swap_record_fields(archiveRecord* r) {
    // Reversing twice gives the first value again, so this one function serves both reading a
    // record and writing it.
    r->reserved0 = byte_swap32(r->reserved0);
    r->reserved4 = byte_swap32(r->reserved4);
    r->varCount = int64_t(byte_swap64(uint64_t(r->varCount)));
    r->dataBase = byte_swap32(r->dataBase);
    r->dataSize = byte_swap64(r->dataSize);
    r->reserved64 = byte_swap64(r->reserved64);
}

// a + b without wrapping; false when the sum does not fit.
bool add_ok(uint64_t a, uint64_t b, uint64_t* sum) {
    return !__builtin_add_overflow(a, b, sum);
}

} // namespace

// Can be called again without effect, since fd and thread_locked are reset. The descriptor is
// closed before the waiters wake: closing it drops this process's lockf locks on the file, and the
// next writer must take its lock after that.
void ArchiveFile::close() {
    if (fd >= 0) fd_close(fd);
    fd = -1;
    if (thread_locked) {
        std::lock_guard<std::mutex> g(writers_mutex);
        // dev and ino still hold what archive_thread_lock stored; they must not change while
        // thread_locked is set, or the file would stay marked as busy.
        writers_busy.erase({dev, ino});
        thread_locked = false;
        writers_free.notify_all();
    }
}

void archive_thread_lock(ArchiveFile& a) {
    struct stat st;
    if (fstat(a.fd, &st) != 0) return;
    a.dev = uint64_t(st.st_dev);
    a.ino = uint64_t(st.st_ino);
    std::unique_lock<std::mutex> g(writers_mutex);
    // The test and the insertion below happen under the same mutex, so two waiting threads cannot
    // both find the file free.
    writers_free.wait(g, [&] { return writers_busy.count({a.dev, a.ino}) == 0; });
    writers_busy.insert({a.dev, a.ino});
    a.thread_locked = true;
    // fd_lock may wait for another process. The mutex is let go first, so that writers of other
    // files can still open and close meanwhile.
    g.unlock();
    // Another thread's close of the same file ended this process's lockf
    // lock while this thread waited: take it again.
    fd_lock(a.fd);
}

// ---- Operands and results ----

int archive_check_operands(const ExecContext* ctx, const ValueDescriptor* stack, int top, int n,
                           int no_target) {
    // The frame's own base marks where its operands begin; fewer than n above it means that the
    // call lacks arguments.
    if (top - int(ctx->frame->top) < n) return ERR_BAD_EXPRESSION;
    // With an argument left out of an assigned call the target's slot lies
    // where the first argument is looked for.
    if (target_among_arguments(stack, top, n)) return ERR_BAD_EXPRESSION;
    // no_target is the zero-based number of an argument that must not be a target; a negative
    // value turns the test off. With top = 9, n = 3 and no_target = 0 the slot looked at is 7.
    if (no_target >= 0 && (stack[top - n + 1 + no_target].type & tw::TARGET))
        return ERR_BAD_EXPRESSION;
    return 0;
}

// A matrix counts as its first element. An empty matrix or another type clears ok and gives 0.0,
// so the caller has to look at ok and not at the number.
double archive_number(const ValueDescriptor* v, bool* ok) {
    *ok = true;
    if (type_code(v) == SCALAR) return v->inl.d;
    if (type_code(v) == MAT && v->data && v->count > 0)
        return static_cast<const double*>(v->data)[0];
    *ok = false;
    return 0.0;
}

void archive_set_status(ValueDescriptor* slot, int status) {
    value_set_scalar(slot, double(status));
}

void archive_set_error_code(ValueDescriptor* slot, int status) {
    // The slot is first made a scalar, then its bits are replaced by a missing value that carries
    // the status. The other order would overwrite the code with 0.0.
    value_set_scalar(slot, 0.0);
    slot->inl.u = missing_with_code(uint32_t(status));
}

// Never returns null: a value that is not a string, or has no characters, reads as an empty text.
// Otherwise the pointer leads into the value and is good only as long as the value is.
const char* archive_text(const ValueDescriptor* v) {
    if (type_code(v) != STRING || !v->data || v->cols < 1) return "";
    return static_cast<const char*>(v->data);
}

// ---- Opening ----

int archive_path(const ValueDescriptor* name, char* path) {
    if (name->cols <= 1 || !name->data) return ARCHIVE_EMPTY_NAME;
    const char* text = static_cast<const char*>(name->data);
    // The search for the end stops at cols, so a text without a terminator is not read past its
    // size. A name that starts with a zero byte is empty too.
    const size_t n = strnlen(text, size_t(name->cols));
    if (n == 0) return ARCHIVE_EMPTY_NAME;
    if (n >= FILE_PATH_SIZE) return ARCHIVE_CANNOT_OPEN;
    char buffer[KPATH_BUFFER];
    memcpy(buffer, text, n);
    buffer[n] = 0;
    normalize_path(buffer);
    // The length is tested a second time because normalising may change it. The copy below relies
    // on this, and the caller's path must have room for FILE_PATH_SIZE bytes.
    if (strlen(buffer) >= FILE_PATH_SIZE) return ARCHIVE_CANNOT_OPEN;
    strcpy(path, buffer);
    return 0;
}

namespace {

// Opens path and reads its header and record, as archive_open does, without
// looking behind the directory.
int open_path(ArchiveFile& a, const char* path, bool writer) {
    a.writer = writer;
    // An archive is a regular file: a FIFO would be waited on for ever (at
    // its open or its first read) and a device read as an archive. A writer
    // does not follow a link that another user made.
    struct stat st;
    // A path that cannot be examined is not refused here; the opening below reports it.
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return ARCHIVE_CANNOT_OPEN;
    char resolved[FILE_PATH_SIZE];
    if (writer && write_target_kind(path, resolved, sizeof resolved) == TARGET_REFUSED)
        return ARCHIVE_CANNOT_OPEN;
    a.fd = fd_open_locked(path, writer ? FD_READ_WRITE : FD_READ);
    if (a.fd < 0) return ARCHIVE_CANNOT_OPEN;
    if (writer) archive_thread_lock(a);
    // The type is checked again on the open descriptor, since the path may have come to name
    // something else after the first look. For a writer the size is also taken after the locks, so
    // it includes what the writer before it left.
    if (fstat(a.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ARCHIVE_CANNOT_OPEN;
    a.file_size = uint64_t(st.st_size);
    uint32_t header[10];
    if (!archive_read_exact(a.fd, header, sizeof header)) return ARCHIVE_SHORT_READ;
    int swapped = 0, bits = 0;
    // The signature tells the byte order in which the file was written. A header with bits set is
    // refused as not being an archive.
    if (!check_file_signature(header, &swapped, &bits) || bits) return ARCHIVE_NOT_ARCHIVE;
    a.swapped = swapped != 0;
    const uint32_t magic = a.swapped ? byte_swap32(header[7]) : header[7];
    a.version = a.swapped ? byte_swap32(header[8]) : header[8];
    if (magic != MAGIC_DATA_ARCHIVE) return ARCHIVE_NOT_ARCHIVE;
    // Old archives can be read but not changed: archive_write_record writes the full present
    // record, which is longer than the old one.
    if (writer && a.version == ARCHIVE_VERSION_OLD) return ARCHIVE_OLD_VERSION;
    unsigned char* r = reinterpret_cast<unsigned char*>(&a.record);
    // Zeroed first because the old layout does not fill every byte; offsets 8 to 15 keep these
    // zeros.
    memset(r, 0, sizeof a.record);
    if (a.version == ARCHIVE_VERSION_OLD) {
        // The older record: offsets 0-7, a 4-byte hole, then offsets 16-87.
        unsigned char old[84];
        if (!archive_read_exact(a.fd, old, sizeof old)) return ARCHIVE_SHORT_READ;
        memcpy(r, old, 8);
        // The 72 bytes after the first 12 of the old record go to offsets 16 to 87. With the 8
        // copied above and the 4-byte hole that accounts for the 84 bytes read.
        memcpy(r + 16, old + 12, 72);
    } else if (!archive_read_exact(a.fd, r, sizeof a.record)) {
        return ARCHIVE_SHORT_READ;
    }
    if (a.swapped) swap_record_fields(&a.record);
    // The data area and the directory behind it must lie inside the file.
    uint64_t end;
    // The lower limit keeps the data area behind even the shorter, old record. With dataBase 200
    // and dataSize 1000 the end is 1200, so a file of 1100 bytes is refused; an end equal to the
    // file size is allowed.
    if (a.record.dataBase < ARCHIVE_RECORD_OFFSET + 84 ||
        !add_ok(a.record.dataBase, a.record.dataSize, &end) || end > a.file_size)
        return ARCHIVE_SHORT_READ;
    return 0;
}

} // namespace

// On success the archive is open, its record is in host order and no journal of an interrupted
// change was found or it has been rolled back. The directory is not loaded yet.
int archive_open(ArchiveFile& a, const ValueDescriptor* name, bool writer) {
    char path[FILE_PATH_SIZE];
    if (int st = archive_path(name, path)) return st;
    if (int st = open_path(a, path, writer)) return st;
    if (!archive_journal_found(a)) return 0;
    if (writer) {
        // Lack of memory keeps its own negative code; every other failure of the roll back is
        // reported as a short write.
        const int st = archive_journal_roll_back(a);
        return st == 0 ? 0 : st == -ERR_NO_MEMORY ? st : ARCHIVE_SHORT_WRITE;
    }
    // A reader puts the old bytes back as a writer would, under the writers'
    // locks; that also waits for a writer still at work, whose journal then
    // goes by itself. Then it opens again.
    for (int pass = 0; pass < 3; ++pass) {
        {
            // A second, writing handle does the repair. The journal is looked for again once the
            // locks are held, because the writer that owned it may have finished in the meantime.
            ArchiveFile w;
            int st = open_path(w, path, true);
            if (st == 0 && archive_journal_found(w)) st = archive_journal_roll_back(w);
            if (st != 0) return ARCHIVE_CANNOT_OPEN;
        }
        a.close();
        // The record read before the repair may describe a state that no longer exists, so it is
        // cleared before the file is read anew.
        a.record = archiveRecord{};
        if (int st = open_path(a, path, false)) return st;
        // Another writer may have started a change between the repair and this opening. After
        // three such passes the reader gives up.
        if (!archive_journal_found(a)) return 0;
    }
    return ARCHIVE_CANNOT_OPEN;
}

int archive_read_directory(ArchiveFile& a) {
    if (a.record.varCount < 1) return ARCHIVE_NO_VARIABLES;
    const uint64_t n = uint64_t(a.record.varCount);
    // Cannot wrap below zero, because open_path refuses a file whose data area ends behind the
    // file.
    const uint64_t room = a.file_size - a.dir_offset();
    // Dividing the room avoids the overflow that n times the entry size could have. It also bounds
    // the allocation below by the real file size, whatever count the record claims.
    if (n > room / ARCHIVE_ENTRY_SIZE) return ARCHIVE_SHORT_READ;
    try {
        a.dir.assign(n, archiveVarEntry{});
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    if (!archive_seek(a.fd, a.dir_offset()) ||
        !archive_read_exact(a.fd, a.dir.data(), n * ARCHIVE_ENTRY_SIZE))
        return ARCHIVE_SHORT_READ;
    for (archiveVarEntry& e : a.dir) {
        // The entry must be in host order before its numbers are checked. Offsets count from the
        // start of the data area, which is why the end is compared with dataSize and not with the
        // file size.
        if (a.swapped) archive_swap_entry(&e);
        uint64_t end;
        if (!add_ok(e.dataOffset, e.dataBytes, &end) || end > a.record.dataSize)
            return ARCHIVE_SHORT_READ;
        // Forces an end on the name, so that later comparisons stay inside the field even if the
        // file has no terminator there.
        e.varName[ARCHIVE_NAME_SIZE - 1] = 0;
    }
    return 0;
}

// Upper and lower case count as equal, and the first match wins. A name that would not fit the
// field with its terminator cannot be present, so it is turned away without a search.
int64_t archive_find(const ArchiveFile& a, const char* name) {
    if (strlen(name) >= size_t(ARCHIVE_NAME_SIZE)) return -1;
    for (size_t k = 0; k < a.dir.size(); ++k)
        if (strcasecmp(a.dir[k].varName, name) == 0) return int64_t(k);
    return -1;
}

// Opens the archive for reading, finds the variable and leaves the file positioned at its first
// data byte, so the caller can read at once. position may be null when the place in the directory
// is not wanted.
int archive_locate(ArchiveFile& a, const ValueDescriptor* file, const char* name,
                   archiveVarEntry* e, int64_t* position) {
    if (int st = archive_open(a, file, false)) return st;
    if (int st = archive_read_directory(a)) return st;
    const int64_t k = archive_find(a, name);
    if (k < 0) return ARCHIVE_NO_VARIABLE;
    *e = a.dir[size_t(k)];
    if (position) *position = k;
    return archive_seek(a.fd, a.data_at(*e)) ? 0 : ARCHIVE_SHORT_READ;
}

// Reads the entry with zero-based number k straight from the file and leaves a.dir alone. It makes
// the same checks as archive_read_directory, but on this entry alone.
int archive_read_entry(ArchiveFile& a, int64_t k, archiveVarEntry* e) {
    if (k < 0 || k >= a.record.varCount) return ARCHIVE_NO_VARIABLE;
    // Tests the number against the entries that fit behind the data, which also keeps the
    // multiplication below from overflowing.
    if (uint64_t(k) >= (a.file_size - a.dir_offset()) / ARCHIVE_ENTRY_SIZE)
        return ARCHIVE_SHORT_READ;
    const uint64_t at = a.dir_offset() + uint64_t(k) * ARCHIVE_ENTRY_SIZE;
    if (!archive_seek(a.fd, at) || !archive_read_exact(a.fd, e, ARCHIVE_ENTRY_SIZE))
        return ARCHIVE_SHORT_READ;
    if (a.swapped) archive_swap_entry(e);
    uint64_t end;
    if (!add_ok(e->dataOffset, e->dataBytes, &end) || end > a.record.dataSize)
        return ARCHIVE_SHORT_READ;
    e->varName[ARCHIVE_NAME_SIZE - 1] = 0;
    return 0;
}

// ---- Transfers ----

void archive_swap_words(void* words, int64_t n) {
    auto* w = static_cast<uint64_t*>(words);
    for (int64_t i = 0; i < n; ++i) w[i] = byte_swap64(w[i]);
}

void archive_swap_entry(archiveVarEntry* e) {
    // Works on runs of neighbouring fields: six 32-bit ones starting at kind and five 64-bit ones
    // starting at rows. Moving or adding fields in the entry type would make these loops reverse
    // the wrong bytes.
    uint32_t* w32 = &e->kind;
    for (int i = 0; i < 6; ++i) w32[i] = byte_swap32(w32[i]);
    uint64_t* w64 = &e->rows;
    for (int i = 0; i < 5; ++i) w64[i] = byte_swap64(w64[i]);
}

void archive_swap_record(archiveRecord* r) {
    swap_record_fields(r);
}

bool archive_seek(int fd, uint64_t at) {
    // The limit is tested before the cast, as a larger offset would turn negative.
    return at <= uint64_t(INT64_MAX) && fd_seek(fd, int64_t(at), SEEK_SET) == int64_t(at);
}

bool archive_read_exact(int fd, void* buffer, uint64_t n) {
    if (n > uint64_t(INT64_MAX)) return false;
    // Fewer bytes than asked for count as failure, just like an error, so callers never have to
    // deal with part of a block.
    return fd_read_all(fd, buffer, int64_t(n)) == int64_t(n);
}

bool archive_write_exact(int fd, const void* buffer, uint64_t n) {
    if (n > uint64_t(INT64_MAX)) return false;
    return fd_write_all(fd, buffer, int64_t(n)) == int64_t(n);
}

// Returns 0, an archive status or a negative error number. The caller's words are not changed:
// reversal happens in a separate buffer, piece by piece.
int archive_write_words(int fd, const void* words, uint64_t n, bool swapped) {
    if (!swapped) return archive_write_exact(fd, words, n * 8) ? 0 : ARCHIVE_SHORT_WRITE;
    constexpr uint64_t chunk = 8192;
    // At least one word is asked for, because malloc of zero bytes may return null and would look
    // like a lack of memory.
    auto* buffer = static_cast<uint64_t*>(malloc(8 * std::min<uint64_t>(n ? n : 1, chunk)));
    if (!buffer) return -ERR_NO_MEMORY;
    const auto* w = static_cast<const uint64_t*>(words);
    int st = 0;
    for (uint64_t done = 0; done < n && !st; done += chunk) {
        // The last piece is shorter: 20000 words go out as 8192, 8192 and 3616.
        const uint64_t m = std::min(chunk, n - done);
        for (uint64_t i = 0; i < m; ++i) buffer[i] = byte_swap64(w[done + i]);
        if (!archive_write_exact(fd, buffer, m * 8)) st = ARCHIVE_SHORT_WRITE;
    }
    free(buffer);
    return st;
}

// Copies from the front, which suits an overlapping move towards the start of the file: each piece
// is read before the writes reach it. The buffer must hold ARCHIVE_MOVE_CHUNK bytes.
int archive_copy_range(int fd, char* buffer, uint64_t from, uint64_t to, uint64_t n) {
    for (uint64_t done = 0; done < n;) {
        const uint64_t m = std::min<uint64_t>(uint64_t(ARCHIVE_MOVE_CHUNK), n - done);
        if (!archive_seek(fd, from + done) || !archive_read_exact(fd, buffer, m))
            return ARCHIVE_SHORT_READ;
        if (!archive_seek(fd, to + done) || !archive_write_exact(fd, buffer, m))
            return ARCHIVE_SHORT_WRITE;
        done += m;
    }
    return 0;
}

// Copies from the end, for an overlapping move towards the end of the file, where a copy from the
// front would overwrite bytes not yet read. If a chunk were 100 bytes, 250 bytes would move as
// 150-249, 50-149 and 0-49.
int archive_copy_range_down(int fd, char* buffer, uint64_t from, uint64_t to, uint64_t n) {
    for (uint64_t left = n; left > 0;) {
        const uint64_t m = std::min<uint64_t>(uint64_t(ARCHIVE_MOVE_CHUNK), left);
        left -= m;
        if (!archive_seek(fd, from + left) || !archive_read_exact(fd, buffer, m))
            return ARCHIVE_SHORT_READ;
        if (!archive_seek(fd, to + left) || !archive_write_exact(fd, buffer, m))
            return ARCHIVE_SHORT_WRITE;
    }
    return 0;
}

int archive_write_directory_at(ArchiveFile& a, const std::vector<archiveVarEntry>& dir,
                               uint64_t at) {
    if (!archive_seek(a.fd, at)) return ARCHIVE_SHORT_WRITE;
    if (dir.empty()) return 0;
    if (!a.swapped)
        return archive_write_exact(a.fd, dir.data(), dir.size() * ARCHIVE_ENTRY_SIZE)
                   ? 0
                   : ARCHIVE_SHORT_WRITE;
    std::vector<archiveVarEntry> out;
    try {
        // The reversal is done on a copy, since the caller's directory has to stay in host order.
        out = dir;
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    for (archiveVarEntry& e : out) archive_swap_entry(&e);
    return archive_write_exact(a.fd, out.data(), out.size() * ARCHIVE_ENTRY_SIZE)
               ? 0
               : ARCHIVE_SHORT_WRITE;
}

int archive_write_record(ArchiveFile& a, const archiveRecord& r) {
    // A copy for the same reason: r is often the archive's own record and is used again after the
    // write.
    archiveRecord out = r;
    if (a.swapped) swap_record_fields(&out);
    if (!archive_seek(a.fd, ARCHIVE_RECORD_OFFSET) || !archive_write_exact(a.fd, &out, sizeof out))
        return ARCHIVE_SHORT_WRITE;
    return 0;
}

// Expects the new state in a.record and a.dir. The directory is written first and the record last,
// because the record says where the directory lies and must not point to one that is not there
// yet.
int archive_commit(ArchiveFile& a, const archiveRecord& old_record,
                   const std::vector<archiveVarEntry>& old_dir) {
    const uint64_t old_at = uint64_t(old_record.dataBase) + old_record.dataSize;
    int st = archive_write_directory_at(a, a.dir, a.dir_offset());
    if (st == 0) {
        st = archive_write_record(a, a.record);
        // A failed write may have changed part of the record, so the old one is written over it.
        if (st != 0) archive_write_record(a, old_record);
    }
    // The new directory may have covered the old one, which is therefore written back at its
    // former place. The caller still gets the status of the first failure.
    if (st != 0) archive_write_directory_at(a, old_dir, old_at);
    return st;
}

// Makes room for a change behind the data while keeping the archive readable: the directory is
// copied beyond the region to be written, and the record in the file is pointed at the copy.
// a.record itself keeps the old sizes.
int archive_clear_behind_data(ArchiveFile& a, const std::vector<archiveVarEntry>& dir,
                              uint64_t bytes, uint64_t entries) {
    // An archive without variables has no directory for the change to cover.
    if (dir.empty()) return 0;
    const uint64_t old_at = a.dir_offset();
    uint64_t region, copy_at;
    if (!archive_mul_ok(entries, ARCHIVE_ENTRY_SIZE, &region) || !add_ok(region, bytes, &region) ||
        !add_ok(old_at, region, &copy_at))
        return ARCHIVE_SHORT_WRITE;
    archiveRecord moved = a.record;
    // The data area is declared longer so that the directory is looked for at the copy. With
    // dataBase 200, dataSize 1000 and a region of 800 bytes the copy starts at 2000 and dataSize
    // becomes 1800.
    moved.dataSize = copy_at - a.record.dataBase;
    int st = archive_write_directory_at(a, dir, copy_at);
    if (st == 0) {
        st = archive_write_record(a, moved);
        if (st != 0) archive_write_record(a, a.record);
    }
    // Cuts the copy off again; a.file_size is still the length from before it was written.
    if (st != 0) fd_truncate(a.fd, int64_t(a.file_size));
    return st;
}

// Undoes a change after a failure, in memory and then in the file. It returns the st it was given,
// so a caller can pass its failure through in one statement.
int archive_restore(ArchiveFile& a, const archiveRecord& old_record,
                    const std::vector<archiveVarEntry>& old_dir, int st) {
    a.record = old_record;
    a.dir = old_dir;
    // Directory before record, as in the commit. The file is cut to its former length only when
    // both are back, since until then the record may still point to a directory further behind.
    if (!old_dir.empty() && archive_write_directory_at(a, old_dir, a.dir_offset()) == 0 &&
        archive_write_record(a, old_record) == 0)
        fd_truncate(a.fd, int64_t(a.file_size));
    return st;
}

int archive_cut_behind_directory(ArchiveFile& a) {
    // Uses the record and directory in memory, so both must already be written in their final
    // form; what lies behind them is then dropped.
    const uint64_t end = a.dir_offset() + a.dir.size() * ARCHIVE_ENTRY_SIZE;
    return fd_truncate(a.fd, int64_t(end)) == 0 ? 0 : ARCHIVE_CANNOT_CUT;
}

// ---- Small services ----

int archive_kind_type(uint32_t kind) {
    // The kind comes from the file and can be any number, so unknown ones give -1.
    switch (kind) {
    case ARCHIVE_KIND_ARRAY:
        return 21;
    case ARCHIVE_KIND_MATRIX:
        return 6;
    case ARCHIVE_KIND_STRING:
        return 13;
    case ARCHIVE_KIND_STRARRAY:
        return 15;
    case ARCHIVE_KIND_SPARSE:
        return 38;
    case ARCHIVE_KIND_STRUCT:
        return 17;
    default:
        return -1;
    }
}

// Takes a type code of the running program, not an archive kind. text needs room for the longest
// name, "string array", which is 13 bytes with its terminator.
void archive_kind_name(uint32_t type_code, char* text) {
    const char* name = "unknown";
    switch (type_code) {
    case MAT:
    case SCALAR:
        name = "matrix";
        break;
    case STRING:
        name = "string";
        break;
    case STRARRAY:
        name = "string array";
        break;
    case ARRAY:
        name = "array";
        break;
    default:
        break;
    }
    strcpy(text, name);
}

int archive_report_line(WorkspaceInfo* ws, ExecContext* ctx, const char* text) {
    const int n = int(strlen(text));
    // The screen and the output file are independent of each other. Only a failed write to the
    // output file is reported, and a null ctx means that there is none.
    if (setting_read(ws->screen_on)) screen_write(text, 1, n);
    if (ctx && ctx->output_handle && !output_file_write(ws, ctx, ctx->output_handle, text, 1, n))
        return -ERR_WRITE_FAILED;
    return 0;
}

int archive_entry_cmp_offset(const void* a, const void* b) {
    const int64_t x = int64_t(static_cast<const archiveVarEntry*>(a)->dataOffset);
    const int64_t y = int64_t(static_cast<const archiveVarEntry*>(b)->dataOffset);
    // Compared instead of subtracted, because a 64-bit difference may not fit the int that a sort
    // function expects.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Orders entries by varIndex, with the same signature as the comparison by offset, so either can
// be given to the same sort.
int archive_entry_cmp_index(const void* a, const void* b) {
    const int64_t x = int64_t(static_cast<const archiveVarEntry*>(a)->varIndex);
    const int64_t y = int64_t(static_cast<const archiveVarEntry*>(b)->varIndex);
    return x < y ? -1 : (x > y ? 1 : 0);
}
