// Changing a stored archive: adding a variable behind the data, replacing a
// variable's data in place or behind the data (optionally closing the space
// at once), and packing the data area. The directory is always written
// before the record, so that a record on disk never names a directory that
// is not there yet.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "datafns/archive_access.h"
#include "error_numbers.h"
#include "files.h"

namespace {

// The kind and element type that the writer of x stores.
void set_kind_of(const ValueDescriptor* x, archiveVarEntry* e) {
    e->kind = archive_empty_kind(x);
    if (e->kind != ARCHIVE_KIND_STRING && e->kind != ARCHIVE_KIND_STRARRAY)
        e->elemType = ARCHIVE_ELEM_DOUBLE;
}

// Entry positions in ascending dataOffset order (ties in directory order).
std::vector<size_t> data_order(const ArchiveFile& a) {
    std::vector<size_t> order(a.dir.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return archive_entry_cmp_offset(&a.dir[x], &a.dir[y]) < 0;
    });
    return order;
}

// Moves the entries order[from..] down so that they follow one another from
// target on; each entry's offset changes once its data has arrived.
int move_down(ArchiveFile& a, const std::vector<size_t>& order, size_t from, uint64_t* target) {
    if (from >= order.size()) return 0;
    char* buffer = static_cast<char*>(malloc(size_t(ARCHIVE_MOVE_CHUNK)));
    if (!buffer) return -ERR_NO_MEMORY;
    int st = 0;
    for (size_t i = from; i < order.size() && !st; ++i) {
        archiveVarEntry& e = a.dir[order[i]];
        if (e.dataOffset != *target)
            st = archive_copy_range(a.fd, buffer, a.data_at(e), a.record.dataBase + *target,
                                    e.dataBytes);
        if (st) break;
        e.dataOffset = *target;
        *target += e.dataBytes;
    }
    free(buffer);
    return st;
}

// Directory, record, then the cut behind the directory.
int finish_packed(ArchiveFile& a) {
    if (int st = archive_write_directory_at(a, a.dir, a.dir_offset())) return st;
    if (int st = archive_write_record(a, a.record)) return st;
    const uint64_t end = a.dir_offset() + a.dir.size() * ARCHIVE_ENTRY_SIZE;
    return fd_truncate(a.fd, int64_t(end)) == 0 ? 0 : ARCHIVE_CANNOT_CUT;
}

} // namespace

int archive_add_variable(WorkspaceInfo* ws, ArchiveFile& a, const ValueDescriptor* x,
                         const char* name) {
    if (a.record.varCount > 0) {
        if (int st = archive_read_directory(a)) return st;
    } else {
        a.dir.clear();
    }
    if (archive_find(a, name) >= 0) return ARCHIVE_NAME_TAKEN;
    if (strlen(name) >= size_t(ARCHIVE_NAME_SIZE)) return ARCHIVE_NAME_TOO_LONG;
    const archiveRecord old_record = a.record;
    std::vector<archiveVarEntry> old_dir;
    archiveVarEntry e{};
    e.intWidth = 8;
    e.varIndex = a.dir.size() + 1;
    e.dataOffset = a.record.dataSize;
    strcpy(e.varName, name);
    try {
        old_dir = a.dir;
        a.dir.reserve(a.dir.size() + 1);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    const uint64_t old_at = a.dir_offset();
    const int64_t bytes = archive_value_bytes(ws, x);
    if (bytes < 0) return ARCHIVE_BAD_TYPE;
    // The value goes where the directory lies: a copy of the directory
    // moves out of its way first.
    if (int st = archive_clear_behind_data(a, old_dir, uint64_t(bytes), old_dir.size() + 1))
        return st;
    if (!archive_seek(a.fd, old_at))
        return archive_restore(a, old_record, old_dir, ARCHIVE_SHORT_WRITE);
    if (int st = archive_write_value(ws, a, &e, x))
        return archive_restore(a, old_record, old_dir, st);
    a.dir.push_back(e);
    a.record.varCount = int64_t(a.dir.size());
    a.record.dataSize += e.dataBytes;
    if (int st = archive_commit(a, old_record, old_dir)) return st;
    return archive_cut_behind_directory(a);
}

int archive_update_variable(WorkspaceInfo* ws, ArchiveFile& a, const ValueDescriptor* x,
                            const char* name, bool pack) {
    if (a.swapped && strlen(name) >= size_t(ARCHIVE_NAME_SIZE)) return ARCHIVE_NAME_TOO_LONG;
    if (int st = archive_read_directory(a)) return st;
    const int64_t k = archive_find(a, name);
    if (k < 0) return ARCHIVE_NO_VARIABLE;
    const int64_t needed = archive_value_bytes(ws, x);
    if (needed < 0) return ARCHIVE_BAD_TYPE;
    archiveVarEntry& e = a.dir[size_t(k)];
    const uint64_t old_at = a.dir_offset();
    if (archive_is_empty(x)) {
        if (a.swapped && type_code(x) == SPARSEMAT) return ARCHIVE_EMPTY_SWAPPED;
        set_kind_of(x, &e);
        e.rows = e.cols = 0;
        e.ndims = e.isComplex = 0;
        e.dataBytes = 0;
        e.isLarge = 0;
        e.intWidth = 8;
        return archive_write_directory_at(a, a.dir, old_at);
    }
    const archiveVarEntry saved = e;
    const archiveRecord old_record = a.record;
    std::vector<archiveVarEntry> old_dir;
    try {
        old_dir = a.dir;
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    e.intWidth = 8;
    const uint64_t old_bytes = e.dataBytes;
    const bool fits = int64_t(old_bytes) >= needed;
    auto write_here = [&]() -> int {
        if (!archive_seek(a.fd, a.data_at(e))) return ARCHIVE_SHORT_WRITE;
        return archive_write_value(ws, a, &e, x);
    };
    auto put_back = [&](int st) {
        a.dir[size_t(k)] = saved;
        archive_write_directory_at(a, a.dir, old_at);
        return st;
    };

    if (!pack) {
        if (fits) {
            if (int st = write_here()) return put_back(st);
            return archive_write_directory_at(a, a.dir, old_at);
        }
        const bool last = e.dataOffset + e.dataBytes == a.record.dataSize;
        if (!last) e.dataOffset = a.record.dataSize;
        // The value reaches past the data where the directory lies: a copy of
        // the directory moves out of its way first, which also gives the
        // file its final length, so that a full disk shows before any data
        // is written.
        const uint64_t past = e.dataOffset + uint64_t(needed) - a.record.dataSize;
        if (int st = archive_clear_behind_data(a, old_dir, past, a.dir.size())) {
            a.dir[size_t(k)] = saved;
            return st;
        }
        if (int st = write_here()) return archive_restore(a, old_record, old_dir, st);
        a.record.dataSize = e.dataOffset + e.dataBytes;
        if (int st = archive_commit(a, old_record, old_dir)) return st;
        return archive_cut_behind_directory(a);
    }

    if (int64_t(old_bytes) == needed) {
        if (int st = write_here()) return put_back(st);
        return archive_write_directory_at(a, a.dir, old_at);
    }
    const std::vector<size_t> order = data_order(a);
    const size_t at = size_t(std::find(order.begin(), order.end(), size_t(k)) - order.begin());
    if (int64_t(old_bytes) > needed) {
        if (int st = write_here()) return put_back(st);
        uint64_t target = e.dataOffset + e.dataBytes;
        if (int st = move_down(a, order, at + 1, &target)) {
            archive_write_directory_at(a, a.dir, old_at);
            return st;
        }
        a.record.dataSize = target;
        return finish_packed(a);
    }
    // Growing: the variables behind it close its old space, and it follows
    // them as the last variable of the data area.
    uint64_t target = e.dataOffset;
    if (at + 1 < order.size()) {
        if (int st = move_down(a, order, at + 1, &target)) {
            e.dataBytes = 0;
            archive_write_directory_at(a, a.dir, old_at);
            return st;
        }
        e.dataOffset = target;
    }
    if (int st = write_here()) {
        // Its old space now holds other variables: it is left empty rather
        // than described by an entry that points into them.
        e.dataBytes = 0;
        e.rows = e.cols = 0;
        a.record.dataSize = e.dataOffset;
        archive_commit(a, old_record, old_dir);
        return st;
    }
    a.record.dataSize = e.dataOffset + e.dataBytes;
    return archive_commit(a, old_record, old_dir);
}

int archive_pack(ArchiveFile& a) {
    if (int st = archive_read_directory(a)) return st;
    const std::vector<size_t> order = data_order(a);
    size_t start = order.size();
    uint64_t target = 0;
    if (a.dir[order[0]].dataOffset > 0) {
        start = 0;
    } else {
        for (size_t i = 1; i < order.size(); ++i) {
            const archiveVarEntry& prev = a.dir[order[i - 1]];
            if (a.dir[order[i]].dataOffset > prev.dataOffset + prev.dataBytes) {
                start = i;
                target = prev.dataOffset + prev.dataBytes;
                break;
            }
        }
    }
    if (start == order.size()) return 0;
    const uint64_t old_at = a.dir_offset();
    if (int st = move_down(a, order, start, &target)) {
        archive_write_directory_at(a, a.dir, old_at);
        return st;
    }
    a.record.dataSize = target;
    return finish_packed(a);
}
