// Changing a stored archive: adding a variable behind the data, replacing a
// variable's data in place or behind the data (optionally closing the space
// at once), and packing the data area. The directory is always written
// before the record, so that a record on disk never names a directory that
// is not there yet; a change that rewrites stored bytes passes through a
// copy behind the file's end first (archive_apply_change).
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
    std::vector<archiveVarEntry> stored, dir;
    try {
        stored = a.dir;
        dir = a.dir;
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    archiveVarEntry& e = dir[size_t(k)];
    if (archive_is_empty(x)) {
        if (a.swapped && type_code(x) == SPARSEMAT) return ARCHIVE_EMPTY_SWAPPED;
        set_kind_of(x, &e);
        e.rows = e.cols = 0;
        e.ndims = e.isComplex = 0;
        e.dataBytes = 0;
        e.isLarge = 0;
        e.intWidth = 8;
        return archive_apply_change(a, stored, dir, a.record.dataSize, {}, nullptr);
    }
    e.intWidth = 8;
    const uint64_t old_offset = e.dataOffset, old_bytes = e.dataBytes;
    const uint64_t data_size = a.record.dataSize;
    e.dataBytes = uint64_t(needed);
    std::vector<ArchivePiece> pieces{{size_t(k), ARCHIVE_PRODUCED}};
    uint64_t final_size = data_size;
    if (!pack) {
        // In place when it fits; a last variable grows where it lies; any
        // other goes behind the data.
        if (int64_t(old_bytes) < needed) {
            if (old_offset + old_bytes == data_size) {
                final_size = old_offset + uint64_t(needed);
            } else {
                e.dataOffset = data_size;
                final_size = data_size + uint64_t(needed);
            }
        }
    } else if (int64_t(old_bytes) != needed) {
        // The variables behind it close the space it frees or leaves; a
        // growing one follows them as the last variable of the data area.
        const std::vector<size_t> order = data_order(a);
        const size_t at = size_t(std::find(order.begin(), order.end(), size_t(k)) - order.begin());
        const bool shrinks = int64_t(old_bytes) > needed;
        // The moves start behind every byte in use in front of it: a variable
        // stored empty may hold an offset at or inside another's data.
        uint64_t from = old_offset;
        for (size_t i = 0; i < at; ++i) {
            const archiveVarEntry& m = a.dir[order[i]];
            from = std::max(from, m.dataOffset + m.dataBytes);
        }
        uint64_t target = shrinks ? from + uint64_t(needed) : from;
        for (size_t i = at + 1; i < order.size(); ++i) {
            archiveVarEntry& m = dir[order[i]];
            if (m.dataOffset != target) {
                pieces.push_back({order[i], a.data_at(stored[order[i]])});
                m.dataOffset = target;
            }
            target += m.dataBytes;
        }
        if (shrinks) {
            final_size = target;
        } else {
            e.dataOffset = target;
            final_size = target + uint64_t(needed);
        }
    }
    return archive_apply_change(a, stored, dir, final_size, pieces,
                                [&](size_t, uint64_t place, archiveVarEntry* out) {
                                    if (!archive_seek(a.fd, place)) return int(ARCHIVE_SHORT_WRITE);
                                    return archive_write_value(ws, a, out, x);
                                });
}

int archive_pack(ArchiveFile& a) {
    if (int st = archive_read_directory(a)) return st;
    const std::vector<size_t> order = data_order(a);
    size_t start = order.size();
    uint64_t target = 0;
    // A gap lies before an entry that starts behind every byte in use before
    // it. The reach is the furthest end met so far, not the end of the entry
    // just before: an empty variable keeps an offset that may lie at or
    // inside another variable's data, and its end would open a gap that is
    // not there.
    uint64_t reach = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const archiveVarEntry& e = a.dir[order[i]];
        if (e.dataOffset > reach) {
            start = i;
            target = reach;
            break;
        }
        reach = std::max(reach, e.dataOffset + e.dataBytes);
    }
    if (start == order.size()) return 0;
    std::vector<archiveVarEntry> stored, dir;
    std::vector<ArchivePiece> pieces;
    try {
        stored = a.dir;
        dir = a.dir;
        for (size_t i = start; i < order.size(); ++i) {
            archiveVarEntry& m = dir[order[i]];
            if (m.dataOffset != target) {
                pieces.push_back({order[i], a.data_at(stored[order[i]])});
                m.dataOffset = target;
            }
            target += m.dataBytes;
        }
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    return archive_apply_change(a, stored, dir, target, pieces, nullptr);
}
