// Changing the layout of a stored archive so that a cut at any byte, or a
// full disk, leaves either the old archive or the new one whole. The record
// at offset 40 names the directory (through dataSize), and the directory
// names every variable's data: as long as no byte the record reaches is
// written, the archive on disk reads as before. A change therefore writes
// only where the committed record does not reach and then writes the
// record, an 88-byte write inside the file's first page that a fatal signal
// cannot split and that never needs new room on the disk. A change whose
// new places overlap what the record reaches first passes through a state
// of its own behind the file's end: the directory alone when only the
// directory is in the way, else the changed variables too.
#include <algorithm>
#include <new>

#include "datafns/archive_access.h"
#include "error_numbers.h"
#include "files.h"

namespace {

bool overlap(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
    return a0 < b1 && b0 < a1;
}

// Copies n bytes between two ranges that do not overlap.
int copy_apart(ArchiveFile& a, std::vector<char>& buffer, uint64_t from, uint64_t to, uint64_t n) {
    if (n == 0 || from == to) return 0;
    try {
        if (buffer.empty()) buffer.resize(size_t(ARCHIVE_MOVE_CHUNK));
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    return archive_copy_range(a.fd, buffer.data(), from, to, n);
}

} // namespace

uint64_t archive_reach_end(const ArchiveFile& a) {
    return a.dir_offset() + uint64_t(std::max<int64_t>(a.record.varCount, 0)) * ARCHIVE_ENTRY_SIZE;
}

int archive_publish(ArchiveFile& a, const archiveRecord& r,
                    const std::vector<archiveVarEntry>& dir) {
    if (int st = archive_write_directory_at(a, dir, uint64_t(r.dataBase) + r.dataSize)) return st;
    const archiveRecord before = a.record;
    if (int st = archive_write_record(a, r)) {
        archive_write_record(a, before);
        return st;
    }
    a.record = r;
    return 0;
}

int archive_apply_change(ArchiveFile& a, const std::vector<archiveVarEntry>& stored,
                         const std::vector<archiveVarEntry>& final_dir, uint64_t final_size,
                         const std::vector<ArchivePiece>& pieces, const ArchiveProduce& produce) {
    const uint64_t base = a.record.dataBase;
    const uint64_t size0 = a.file_size;
    const archiveRecord record0 = a.record;
    const uint64_t dir0 = a.dir_offset();
    const uint64_t reach = archive_reach_end(a);
    const uint64_t final_dir_at = base + final_size;
    const uint64_t final_end = final_dir_at + final_dir.size() * ARCHIVE_ENTRY_SIZE;
    std::vector<char> buffer;

    // What the new state writes, and whether the stored data or the stored
    // directory lies under it.
    bool on_data = false, on_dir = overlap(final_dir_at, final_end, dir0, reach);
    auto touches_data = [&](uint64_t w0, uint64_t w1) {
        for (const archiveVarEntry& e : stored)
            if (e.dataBytes &&
                overlap(w0, w1, base + e.dataOffset, base + e.dataOffset + e.dataBytes))
                return true;
        return false;
    };
    if (touches_data(final_dir_at, final_end)) on_data = true;
    for (const ArchivePiece& p : pieces) {
        const archiveVarEntry& e = final_dir[p.k];
        const uint64_t w0 = base + e.dataOffset + p.keep, w1 = base + e.dataOffset + e.dataBytes;
        if (w0 >= w1) continue;
        if (touches_data(w0, w1)) on_data = true;
        if (overlap(w0, w1, dir0, reach)) on_dir = true;
    }
    auto put_piece = [&](const ArchivePiece& p, archiveVarEntry& e, uint64_t at) -> int {
        if (p.from == ARCHIVE_PRODUCED) {
            archiveVarEntry made = e;
            if (int st = produce(p.k, at, &made)) return st;
            // The bytes must be those the layout was planned with.
            if (made.dataBytes != e.dataBytes) return ARCHIVE_SHORT_WRITE;
            made.dataOffset = e.dataOffset;
            e = made;
            return 0;
        }
        return copy_apart(a, buffer, p.from, at, e.dataBytes);
    };
    auto give_up = [&](int st) {
        if (a.record.dataSize == record0.dataSize) fd_truncate(a.fd, int64_t(size0));
        return st;
    };

    std::vector<archiveVarEntry> out;
    try {
        out = final_dir;
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    archiveRecord final_record = a.record;
    final_record.dataSize = final_size;

    if (on_data) {
        // The changed variables go whole behind everything either state
        // reaches, under a directory of their own, and only then to their
        // places.
        std::vector<archiveVarEntry> staged = out;
        uint64_t at = std::max(reach, final_end);
        for (const ArchivePiece& p : pieces) {
            archiveVarEntry& e = staged[p.k];
            const uint64_t bytes = e.dataBytes;
            if (int st = put_piece(p, e, at)) return give_up(st);
            out[p.k] = e;
            out[p.k].dataOffset = final_dir[p.k].dataOffset;
            e.dataOffset = at - base;
            at += bytes;
        }
        archiveRecord staged_record = a.record;
        staged_record.dataSize = at - base;
        if (int st = archive_publish(a, staged_record, staged)) return give_up(st);
        // The change is whole from here on; a failure below leaves it in
        // its passing place.
        for (const ArchivePiece& p : pieces)
            if (copy_apart(a, buffer, base + staged[p.k].dataOffset, base + out[p.k].dataOffset,
                           out[p.k].dataBytes))
                return 0;
        if (archive_publish(a, final_record, out)) return 0;
        a.dir = out;
        return fd_truncate(a.fd, int64_t(final_end)) == 0 ? 0 : ARCHIVE_CANNOT_CUT;
    }

    if (on_dir && !stored.empty()) {
        // Only the stored directory is in the way: a copy of it behind both
        // states takes over first.
        archiveRecord parked = a.record;
        parked.dataSize = std::max(reach, final_end) - base;
        if (int st = archive_publish(a, parked, stored)) return give_up(st);
    }
    int st = 0;
    for (const ArchivePiece& p : pieces)
        if ((st = put_piece(p, out[p.k], base + out[p.k].dataOffset))) break;
    if (st == 0) st = archive_publish(a, final_record, out);
    if (st) {
        // Back to the stored directory at its own place, if it can be had.
        if (a.record.dataSize != record0.dataSize && archive_publish(a, record0, stored) == 0)
            fd_truncate(a.fd, int64_t(size0));
        else
            give_up(0);
        return st;
    }
    a.dir = out;
    return fd_truncate(a.fd, int64_t(final_end)) == 0 ? 0 : ARCHIVE_CANNOT_CUT;
}
