// The frame that every archive intrinsic runs: opening an archive by the name
// in a STRING slot, the header, record and directory in host byte order,
// lookups by name, byte reversal, checked block transfers, the value readers
// and writers of each kind, and the consistent rewrite of record and
// directory. Numbers in memory are always in host order; they are reversed
// only on the way to and from a big-endian file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "datafns/archive_format.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

struct sparseMatrix;

// One open archive. The destructor closes the file and ends the locks.
struct ArchiveFile {
    int fd = -1;
    bool swapped = false; // the numbers of the file are big-endian
    bool writer = false;
    uint32_t version = 0;
    uint64_t file_size = 0;
    uint64_t dev = 0, ino = 0;
    bool thread_locked = false;
    archiveRecord record{};
    std::vector<archiveVarEntry> dir;

    ArchiveFile() = default;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    ~ArchiveFile() { close(); }
    void close();
    uint64_t dir_offset() const { return uint64_t(record.dataBase) + record.dataSize; }
    uint64_t data_at(const archiveVarEntry& e) const {
        return uint64_t(record.dataBase) + e.dataOffset;
    }
};

// ---- Sizes ----

// a * b into *p; false when the product does not fit 64 bits, as a
// corrupt entry's sizes may make it.
inline bool archive_mul_ok(uint64_t a, uint64_t b, uint64_t* p) {
    return !__builtin_mul_overflow(a, b, p);
}
// n rounded up to whole 8-byte words, as stored data is padded.
inline uint64_t archive_round8(uint64_t n) {
    return (n + 7) & ~uint64_t(7);
}

// ---- Operands and results ----

// The operand checks of the frame: fewer than n arguments above the frame's
// base, or the argument at position no_target (0-based; -1 for none)
// carrying the assignment-target flag, give 105; else 0.
int archive_check_operands(const ExecContext* ctx, const ValueDescriptor* stack, int top, int n,
                           int no_target);
// The first element of a SCALAR or MAT operand; 0 with *ok false otherwise.
double archive_number(const ValueDescriptor* v, bool* ok);
// The status as a plain scalar, and as a scalar error code (a missing value
// whose low word is the status).
void archive_set_status(ValueDescriptor* slot, int status);
void archive_set_error_code(ValueDescriptor* slot, int status);
// Text of a STRING operand (its bytes up to the first NUL).
const char* archive_text(const ValueDescriptor* v);

// ---- Opening ----

// Opens the archive named by the STRING slot and reads its header and record.
// A writer opens read-write under the file lock and the process's lock of
// that file, and refuses version 1 (16). An archive whose write in place
// was cut gets its old bytes back first (archive_journal_roll_back), by a
// reader under the writers' locks: a reader that cannot do so gives 2, a
// writer 3. Statuses 1, 2, 3, 4, 5, 16.
int archive_open(ArchiveFile& a, const ValueDescriptor* name, bool writer);
// The path of a STRING slot, normalised: 0, 1 (empty) or 2 (longer than the
// path buffer allows). path holds FILE_PATH_SIZE bytes.
int archive_path(const ValueDescriptor* name, char* path);
// The process-wide writer lock of an open descriptor (device and inode);
// taken by archive_open for writers, and by the creators.
void archive_thread_lock(ArchiveFile& a);
// Reads the whole directory into host order and checks every entry against
// the data area: 0; 10 when there are no variables; 4 for a short or
// inconsistent directory; -30 when memory runs out.
int archive_read_directory(ArchiveFile& a);
// The 0-based position of the first entry named name without regard to
// case, or -1.
int64_t archive_find(const ArchiveFile& a, const char* name);
// The read-only frame up to one entry: opens, reads the directory and finds
// name, the file left at the entry's data: 0 with *e, or 1, 2, 4, 5, 8, 10,
// -30.
int archive_locate(ArchiveFile& a, const ValueDescriptor* file, const char* name,
                   archiveVarEntry* e, int64_t* position = nullptr);
// Reads the one entry at 0-based position k: 0, 8, 4.
int archive_read_entry(ArchiveFile& a, int64_t k, archiveVarEntry* e);

// ---- Transfers ----

void archive_swap_words(void* words, int64_t n);
void archive_swap_entry(archiveVarEntry* e);
void archive_swap_record(archiveRecord* r);
bool archive_seek(int fd, uint64_t at);
bool archive_read_exact(int fd, void* buffer, uint64_t n);
bool archive_write_exact(int fd, const void* buffer, uint64_t n);
// n 64-bit words from the current position, reversed through a bounded
// buffer when swapped: 0, 3, or -30.
int archive_write_words(int fd, const void* words, uint64_t n, bool swapped);
// Copies n bytes from offset from to offset to in ascending chunks through
// buffer (at least min(n, 1 MiB) bytes): 0, 4 short read, 3 short write.
int archive_copy_range(int fd, char* buffer, uint64_t from, uint64_t to, uint64_t n);
// As archive_copy_range for a move upwards over an overlap: descending chunks.
int archive_copy_range_down(int fd, char* buffer, uint64_t from, uint64_t to, uint64_t n);
// The directory in file order at offset at: 0 or 3.
int archive_write_directory_at(ArchiveFile& a, const std::vector<archiveVarEntry>& dir,
                               uint64_t at);
// The record at offset 40 in file order: 0 or 3.
int archive_write_record(ArchiveFile& a, const archiveRecord& r);
// Makes a grown archive consistent: the new directory behind the data first,
// then the record. When either write fails, the old directory goes back to
// its place and the old record is rewritten, so that the archive is as it
// was: 0 or 3.
int archive_commit(ArchiveFile& a, const archiveRecord& old_record,
                   const std::vector<archiveVarEntry>& old_dir);
// Makes room for a change that writes bytes of data where the directory
// lies and then a directory of entries entries behind them: a copy of the
// directory as stored (dir, the one the record names now) goes past that
// whole region, then the record names it (the region becomes unused data
// space). A cut at any byte of the change then leaves an archive that reads
// as before it or, once the change commits, with the change whole. 0, or 3
// with the file as it was.
int archive_clear_behind_data(ArchiveFile& a, const std::vector<archiveVarEntry>& dir,
                              uint64_t bytes, uint64_t entries);
// After a failed change that archive_clear_behind_data prepared: the old
// directory and record back at their places and the file cut to its old
// size (the copy reads as before should that fail too). Gives st.
int archive_restore(ArchiveFile& a, const archiveRecord& old_record,
                    const std::vector<archiveVarEntry>& old_dir, int st);
// Cuts the file behind the committed directory (where the copy of
// archive_clear_behind_data lay): 0, or 12.
int archive_cut_behind_directory(ArchiveFile& a);

// ---- Changes that survive a cut ----

// The end of what the committed record reaches: the end of its directory.
uint64_t archive_reach_end(const ArchiveFile& a);
// Writes dir where r places it (a place the committed record does not
// reach), then r at offset 40: 0, or 3 with the committed state unchanged.
int archive_publish(ArchiveFile& a, const archiveRecord& r,
                    const std::vector<archiveVarEntry>& dir);

// One variable whose data a change places anew: entry k of the new
// directory, its bytes copied from file offset from, or made by the change's
// producer (from ARCHIVE_PRODUCED). The first keep bytes of its new place
// already hold what they must (a variable that grows where it lies).
constexpr uint64_t ARCHIVE_PRODUCED = ~uint64_t(0);
struct ArchivePiece {
    size_t k;
    uint64_t from;
    uint64_t keep = 0;
};
// Writes entry k's bytes at file offset at and fills the fields of *e
// (whose dataBytes the layout was planned with): 0, a status, or -30.
using ArchiveProduce = std::function<int(size_t k, uint64_t at, archiveVarEntry* e)>;
// Takes the archive from its committed state (stored, the directory as the
// record names it) to the directory final_dir with data size final_size,
// the pieces' data placed as final_dir says; the other variables' data must
// already lie where final_dir puts it. A cut at any byte or a failed write
// leaves the archive as it was or with the change whole; the file ends with
// the new directory. 0, 3, 4, 12, a producer's status, or -30.
int archive_apply_change(ArchiveFile& a, const std::vector<archiveVarEntry>& stored,
                         const std::vector<archiveVarEntry>& final_dir, uint64_t final_size,
                         const std::vector<ArchivePiece>& pieces, const ArchiveProduce& produce);

// ---- Writes in place ----

// A run of stored bytes that a write in place replaces: file offset, length.
struct ArchiveRun {
    uint64_t at = 0;
    uint64_t bytes = 0;
};
// Saves the stored bytes of n (1 or 2) runs inside the data area in a
// rollback journal behind the committed directory: 0, or 3, 4 or -30 with
// the archive as it was. The runs may then be written in place; the
// record and directory must not change until the journal ends.
int archive_journal_begin(ArchiveFile& a, const ArchiveRun* runs, size_t n);
// The runs are written: the journal goes (the file ends with the
// directory again). 0, or 12.
int archive_journal_end(ArchiveFile& a);
// A write of the runs failed: their saved bytes go back. Gives st.
int archive_journal_undo(ArchiveFile& a, int st);
// True when the file ends with a journal that counts for the archive as it
// stands (a write in place was cut); the file position is kept.
bool archive_journal_found(ArchiveFile& a);
// Puts the runs of a journal that counts back and cuts the journal away
// (the archive open for writing): 0 (also when there is none), 3, 4, 12, -30.
int archive_journal_roll_back(ArchiveFile& a);

// ---- Writing variables ----

// Adds x as a new variable name behind the data (the archive open for
// writing): 0, 9, 11, a writer's status, or a negative engine error. On
// failure the archive is as it was.
int archive_add_variable(WorkspaceInfo* ws, ArchiveFile& a, const ValueDescriptor* x,
                         const char* name);
// Replaces the data of the stored variable name by x, in place when it fits,
// else behind the data; with pack the space freed or needed is closed at once
// by moving the variables behind it. 0, 3, 4, 8, 10, 12, 17, 23, or a
// negative engine error.
int archive_update_variable(WorkspaceInfo* ws, ArchiveFile& a, const ValueDescriptor* x,
                            const char* name, bool pack);
// Grows the stored variable name by x (rows, the first dimension, or the
// text); a name the archive does not hold is added as archive_add_variable
// adds it. 0, 3, 4, 14, 17, 18, 19, 20, 22, or a negative engine error; on
// failure the directory describes the old variable again.
int archive_append_variable(WorkspaceInfo* ws, ArchiveFile& a, ValueDescriptor* x,
                            const char* name);
// Moves every variable down over the gaps before it and cuts the file
// behind the directory: 0, 3, 4, 10, 12, -30.
int archive_pack(ArchiveFile& a);

// ---- Values ----

// Reads the entry's data (the file at its start) into slot for the kinds
// 20, 30, 40, 50 and 60, after releasing the slot's previous data when its
// ownership state is own; the new value gets ownership state own (0 owned,
// 1 a global symbol's). 0, 4, 14, -30; -117 for a kind without a reader here.
int archive_read_value(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e,
                       ValueDescriptor* slot, int own);
// Releases slot's data when its ownership state is own.
void archive_release_slot(WorkspaceInfo* ws, ValueDescriptor* slot, int own);
// Writes x at the current position as the entry's data, filling the kind
// and size fields: 0, 3, 17, 23, a structure writer's status, or -30.
int archive_write_value(WorkspaceInfo* ws, ArchiveFile& a, archiveVarEntry* e,
                        const ValueDescriptor* x);
// The bytes archive_write_value writes for x (0 for an empty value), or -1
// for a type that cannot be stored.
int64_t archive_value_bytes(WorkspaceInfo* ws, const ValueDescriptor* x);
// True for an empty matrix, string, string array, array or sparse matrix,
// which is stored as an entry without data.
bool archive_is_empty(const ValueDescriptor* x);
// The kind an empty value of one of those types is stored as.
uint32_t archive_empty_kind(const ValueDescriptor* x);
// The type number that the type query gives for a stored kind.
int archive_kind_type(uint32_t kind);
// "matrix", "string", "string array", "array" or "unknown".
void archive_kind_name(uint32_t type_code, char* text);
// Writes text to the screen when screen output is on and to the output file
// when one is open: 0, or -132 when the output file write fails.
int archive_report_line(WorkspaceInfo* ws, ExecContext* ctx, const char* text);
// Ascending signed comparisons of dataOffset and varIndex (qsort form).
int archive_entry_cmp_offset(const void* a, const void* b);
int archive_entry_cmp_index(const void* a, const void* b);
