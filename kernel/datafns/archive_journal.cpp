// Writes in place that a cut cannot tear. odawritesome replaces a run of a
// stored variable where it lies (it never reads the variable whole, nor
// moves it), so the bytes it replaces are first saved in the same file,
// behind the directory that the committed record reaches, as a rollback
// journal:
//
//   head   144 bytes: "OVJRNL01", its own offset, the run count (1 or 2),
//          the offset and length of each run, the record as it was read
//   the stored bytes of each run, in order
//   foot   32 bytes: "OVJRNLOK", the head's offset, the length of head and
//          bytes, and the XXH3 checksum of head and bytes
//
// all in host order. The journal counts only when the file ends with its foot
// and every field and the checksum agree with the archive as it stands; a
// journal cut while it was written therefore does not count, and the
// archive has not been touched yet. Once it counts the runs are written,
// and then the file is cut back to the directory's end. An archive that ends
// with a journal that counts (a cut during or just after the runs) has its
// runs put back at the next open by this engine, reader or writer, before
// anything is read. Readers of the archive format see only bytes behind the
// directory, which it allows. Like the other in-place writers nothing here
// calls fsync: what a killed process wrote stays in the page cache.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "datafns/archive_access.h"
#include "error_numbers.h"
#include "files.h"

namespace {

constexpr char kHeadMagic[8] = {'O', 'V', 'J', 'R', 'N', 'L', '0', '1'};
constexpr char kFootMagic[8] = {'O', 'V', 'J', 'R', 'N', 'L', 'O', 'K'};
constexpr size_t kMaxRuns = 2;

struct JournalHead {
    char magic[8];
    uint64_t start;
    uint64_t runs;
    uint64_t at[kMaxRuns];
    uint64_t bytes[kMaxRuns];
    archiveRecord record;
};
static_assert(sizeof(JournalHead) == 144);

struct JournalFoot {
    char magic[8];
    uint64_t start;
    uint64_t length;
    uint64_t sum;
};
static_assert(sizeof(JournalFoot) == 32);

// Where a journal of the committed state starts: the end of its directory,
// or 0 when the record's counts cannot place one.
uint64_t journal_start(const ArchiveFile& a) {
    if (a.record.varCount < 0) return 0;
    uint64_t dir_bytes, start;
    if (__builtin_mul_overflow(uint64_t(a.record.varCount), uint64_t(ARCHIVE_ENTRY_SIZE),
                               &dir_bytes) ||
        __builtin_add_overflow(a.dir_offset(), dir_bytes, &start))
        return 0;
    return start;
}

bool read_at(int fd, uint64_t at, void* p, uint64_t n) {
    return archive_seek(fd, at) && archive_read_exact(fd, p, n);
}

// The journal at the file's end, if it counts for the archive as it stands.
bool journal_counts(ArchiveFile& a, JournalHead* h) {
    if (a.version != ARCHIVE_VERSION) return false;
    const uint64_t start = journal_start(a);
    if (start == 0 || a.file_size < start ||
        a.file_size - start < sizeof(JournalHead) + sizeof(JournalFoot))
        return false;
    JournalFoot f;
    if (!read_at(a.fd, a.file_size - sizeof f, &f, sizeof f)) return false;
    if (memcmp(f.magic, kFootMagic, 8) != 0 || f.start != start ||
        f.length != a.file_size - sizeof f - start)
        return false;
    if (!read_at(a.fd, start, h, sizeof *h)) return false;
    if (memcmp(h->magic, kHeadMagic, 8) != 0 || h->start != start || h->runs < 1 ||
        h->runs > kMaxRuns || memcmp(&h->record, &a.record, sizeof a.record) != 0)
        return false;
    // Each run inside the data area, and the runs' bytes what lies between.
    uint64_t total = sizeof *h;
    for (uint64_t i = 0; i < h->runs; ++i) {
        uint64_t end;
        if (h->at[i] < a.record.dataBase || __builtin_add_overflow(h->at[i], h->bytes[i], &end) ||
            end > a.dir_offset() || __builtin_add_overflow(total, h->bytes[i], &total))
            return false;
    }
    if (total != f.length) return false;
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    std::vector<char> buffer;
    try {
        buffer.resize(size_t(std::min<uint64_t>(f.length, ARCHIVE_MOVE_CHUNK)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!archive_seek(a.fd, start)) return false;
    for (uint64_t done = 0; done < f.length;) {
        const uint64_t m = std::min<uint64_t>(buffer.size(), f.length - done);
        if (!archive_read_exact(a.fd, buffer.data(), m)) return false;
        XXH3_64bits_update(&state, buffer.data(), size_t(m));
        done += m;
    }
    return XXH3_64bits_digest(&state) == f.sum;
}

// Appends bytes at the journal's place through one buffer, and the bytes
// of runs read from the file, summing what it is given to sum.
struct Appender {
    ArchiveFile& a;
    std::vector<char> buffer;
    size_t used = 0;
    uint64_t at;
    XXH3_state_t state;

    bool flush() {
        if (used == 0) return true;
        if (!archive_seek(a.fd, at) || !archive_write_exact(a.fd, buffer.data(), used))
            return false;
        at += used;
        used = 0;
        return true;
    }
    bool put(const void* p, size_t n, bool sum) {
        if (sum) XXH3_64bits_update(&state, p, n);
        for (const char* c = static_cast<const char*>(p); n > 0;) {
            if (used == buffer.size() && !flush()) return false;
            const size_t m = std::min(n, buffer.size() - used);
            memcpy(&buffer[used], c, m);
            used += m, c += m, n -= m;
        }
        return true;
    }
    // 0, 3 short write, 4 short read.
    int put_stored(uint64_t from, uint64_t n) {
        for (uint64_t done = 0; done < n;) {
            if (used == buffer.size() && !flush()) return ARCHIVE_SHORT_WRITE;
            const uint64_t m = std::min<uint64_t>(buffer.size() - used, n - done);
            if (!read_at(a.fd, from + done, &buffer[used], m)) return ARCHIVE_SHORT_READ;
            XXH3_64bits_update(&state, &buffer[used], size_t(m));
            used += size_t(m);
            done += m;
        }
        return 0;
    }
};

} // namespace

bool archive_journal_found(ArchiveFile& a) {
    if (a.version != ARCHIVE_VERSION || a.file_size <= journal_start(a)) return false;
    const int64_t position = fd_seek(a.fd, 0, SEEK_CUR);
    JournalHead h;
    const bool found = journal_counts(a, &h);
    if (position >= 0) fd_seek(a.fd, position, SEEK_SET);
    return found;
}

int archive_journal_roll_back(ArchiveFile& a) {
    JournalHead h;
    if (!journal_counts(a, &h)) return 0;
    std::vector<char> buffer;
    uint64_t largest = 0;
    for (uint64_t i = 0; i < h.runs; ++i) largest = std::max(largest, h.bytes[i]);
    try {
        buffer.resize(size_t(std::clamp<uint64_t>(largest, 1, ARCHIVE_MOVE_CHUNK)));
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    // A cut in here leaves the journal as it was, to be put back again.
    uint64_t saved = h.start + sizeof h;
    for (uint64_t i = 0; i < h.runs; ++i) {
        if (int st = archive_copy_range(a.fd, buffer.data(), saved, h.at[i], h.bytes[i])) return st;
        saved += h.bytes[i];
    }
    if (fd_truncate(a.fd, int64_t(h.start)) != 0) return ARCHIVE_CANNOT_CUT;
    a.file_size = h.start;
    return 0;
}

int archive_journal_begin(ArchiveFile& a, const ArchiveRun* runs, size_t n) {
    const uint64_t start = journal_start(a);
    if (n < 1 || n > kMaxRuns || start == 0) return ARCHIVE_SHORT_WRITE;
    JournalHead h;
    memset(&h, 0, sizeof h);
    memcpy(h.magic, kHeadMagic, 8);
    h.start = start;
    h.runs = n;
    h.record = a.record;
    uint64_t length = sizeof h;
    for (size_t i = 0; i < n; ++i) {
        h.at[i] = runs[i].at;
        h.bytes[i] = runs[i].bytes;
        if (__builtin_add_overflow(length, runs[i].bytes, &length)) return ARCHIVE_SHORT_WRITE;
    }
    // Bytes behind the directory (what a cut writer left) give way first, so
    // that the journal ends the file.
    if (a.file_size > start) {
        if (fd_truncate(a.fd, int64_t(start)) != 0) return ARCHIVE_SHORT_WRITE;
        a.file_size = start;
    }
    Appender out{a, {}, 0, start, {}};
    try {
        out.buffer.resize(
            size_t(std::min<uint64_t>(length + sizeof(JournalFoot), uint64_t(ARCHIVE_MOVE_CHUNK))));
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    XXH3_64bits_reset(&out.state);
    int st = out.put(&h, sizeof h, true) ? 0 : ARCHIVE_SHORT_WRITE;
    for (size_t i = 0; i < n && st == 0; ++i) st = out.put_stored(runs[i].at, runs[i].bytes);
    if (st == 0) {
        JournalFoot f;
        memcpy(f.magic, kFootMagic, 8);
        f.start = start;
        f.length = length;
        f.sum = XXH3_64bits_digest(&out.state);
        if (!out.put(&f, sizeof f, false) || !out.flush()) st = ARCHIVE_SHORT_WRITE;
    }
    if (st != 0) {
        // Without its foot the journal never counts; the cut only tidies.
        fd_truncate(a.fd, int64_t(start));
        return st;
    }
    a.file_size = start + length + sizeof(JournalFoot);
    return 0;
}

int archive_journal_end(ArchiveFile& a) {
    const uint64_t start = journal_start(a);
    if (fd_truncate(a.fd, int64_t(start)) == 0) {
        a.file_size = start;
        return 0;
    }
    // The file would not shrink: a spoilt foot makes the journal not count.
    const char zeros[8] = {};
    if (archive_seek(a.fd, a.file_size - sizeof(JournalFoot)) &&
        archive_write_exact(a.fd, zeros, sizeof zeros))
        return 0;
    return ARCHIVE_CANNOT_CUT;
}

int archive_journal_undo(ArchiveFile& a, int st) {
    // When even that fails the journal stays, and the next open puts the
    // runs back.
    archive_journal_roll_back(a);
    return st;
}
