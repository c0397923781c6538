// Growing a stored variable by a value of its own kind without reading it
// whole: rows of matrices, string arrays and sparse matrices, the first
// dimension of arrays, the text of strings. A variable whose data ends where
// the directory begins grows in place; any other moves, whole, behind the
// data area and leaves its old space for packing. The archive on disk is the
// old one until the grown variable is whole (archive_apply_change).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "datafns/archive_access.h"
#include "error_numbers.h"
#include "files.h"
#include "sparse_matrix.h"

namespace {

// Where the grown variable goes, and the one copy buffer of the call.
struct Growth {
    // The grow functions read file offsets and byte order from here; none of them changes the
    // record or the directory on disk.
    ArchiveFile& a;
    // The entry being grown: a grow function reads the old sizes from it and, once its writes have
    // succeeded, stores the new ones in it. On failure the sizes stay as they were.
    archiveVarEntry& e;
    uint64_t source; // file offset of the stored data
    uint64_t target; // file offset of the grown data
    std::vector<char> buffer;
    bool dry = false; // only works out the grown entry: nothing is written
    // False when the variable grows where it lies. The stored bytes are then already in place, and
    // copies between equal offsets do nothing.
    bool moving() const { return source != target; }
    // Moves n stored bytes inside the file without reversing them, since both places have the
    // file's byte order. A dry run reports success without touching the file.
    int copy(uint64_t from, uint64_t to, uint64_t n) {
        if (dry || n == 0 || from == to) return 0;
        try {
            // The first copy allocates no more than it needs, so a small variable costs little
            // memory. A later, larger copy raises the buffer to a full chunk, which is the size
            // the chunked copies may fill.
            if (buffer.empty()) buffer.resize(size_t(std::min<uint64_t>(n, ARCHIVE_MOVE_CHUNK)));
            if (buffer.size() < std::min<uint64_t>(n, ARCHIVE_MOVE_CHUNK))
                buffer.resize(size_t(ARCHIVE_MOVE_CHUNK));
        } catch (const std::bad_alloc&) {
            return -ERR_NO_MEMORY;
        }
        // Upwards over an overlap the chunks go from the end.
        return to > from ? archive_copy_range_down(a.fd, buffer.data(), from, to, n)
                         : archive_copy_range(a.fd, buffer.data(), from, to, n);
    }
    // Writes bytes exactly as given. Numbers passed through here must already be in file order;
    // put_words does the reversal for host-order words.
    int put(uint64_t at, const void* p, uint64_t n) {
        if (dry) return 0;
        return archive_seek(a.fd, at) && archive_write_exact(a.fd, p, n) ? 0 : ARCHIVE_SHORT_WRITE;
    }
    int put_words(uint64_t at, const void* p, uint64_t n) {
        if (dry) return 0;
        if (!archive_seek(a.fd, at)) return ARCHIVE_SHORT_WRITE;
        return archive_write_words(a.fd, p, n, a.swapped);
    }
};

// Both mixtures are refused, each with its own status, because complex data is stored as a real
// block followed by an imaginary block. Rows of the other sort could not be joined to it without
// converting one side.
int check_complex(const archiveVarEntry& e, const ValueDescriptor* x) {
    const bool xc = value_is_complex(x);
    if (xc && !e.isComplex) return ARCHIVE_COMPLEX_INTO_REAL;
    if (!xc && e.isComplex) return ARCHIVE_REAL_INTO_COMPLEX;
    return 0;
}

// The element blocks of a matrix or array: the stored real part, x's real
// part, the stored imaginary part, x's imaginary part.
int grow_blocks(Growth& g, uint64_t from, uint64_t to, uint64_t stored, const double* x,
                uint64_t x_words, bool complex) {
    // The bytes of one part of x. Complex data gains this amount twice, once behind each stored
    // part.
    const uint64_t b = 8 * x_words;
    if (!complex) {
        if (int st = g.copy(from, to, stored)) return st;
        return g.put_words(to + stored, x, x_words);
    }
    const uint64_t half = stored / 2;
    // The imaginary part moves first, making the gap for x's real part. With 32 stored bytes and 8
    // new bytes per part, it goes from byte 16 to byte 24, x's real part fills 16 to 23 and x's
    // imaginary part starts at 40. When growing in place, writing x's real part first would
    // destroy the stored imaginary part.
    if (int st = g.copy(from + half, to + half + b, half)) return st;
    if (int st = g.copy(from, to, half)) return st;
    if (int st = g.put_words(to + half, x, x_words)) return st;
    return g.put_words(to + stored + b, x + x_words, x_words);
}

// Adds rows behind the stored ones, which needs no rearranging because elements are stored row by
// row. A SCALAR counts as a 1 by 1 matrix whose number lies in the descriptor itself.
int append_matrix(Growth& g, const ValueDescriptor* x) {
    archiveVarEntry& e = g.e;
    const double* data = type_code(x) == SCALAR ? &x->inl.d : static_cast<const double*>(x->data);
    const uint64_t xr = type_code(x) == SCALAR ? 1 : uint64_t(x->rows);
    const uint64_t xc = type_code(x) == SCALAR ? 1 : uint64_t(x->cols);
    if (xc != e.cols) return ARCHIVE_NOT_CONFORMABLE;
    if (int st = check_complex(e, x)) return st;
    uint64_t n, parts = e.isComplex ? 2 : 1;
    // The stored size must be exactly what the dimensions give, since grow_blocks places the new
    // elements by dataBytes alone. Checking each product for overflow keeps a damaged entry from
    // passing by wrapping round.
    if (!archive_mul_ok(e.rows, e.cols, &n) || !archive_mul_ok(n, 8 * parts, &n) ||
        n != e.dataBytes)
        return ARCHIVE_SHORT_READ;
    const uint64_t words = xr * xc;
    if (int st = grow_blocks(g, g.source, g.target, e.dataBytes, data, words, e.isComplex))
        return st;
    // A real 3 by 2 matrix of 48 bytes grown by 2 rows has words = 4, so it becomes 5 by 2 with 48
    // + 32 = 80 bytes.
    e.rows += xr;
    e.dataBytes += 8 * words * parts;
    return 0;
}

// Joins two texts under a single ending NUL. The cols field of both sides counts that NUL, so the
// stored one is dropped and x's own ends the result.
int append_string(Growth& g, const ValueDescriptor* x) {
    archiveVarEntry& e = g.e;
    // A cols of zero would make the subtractions below wrap round, and a cols beyond dataBytes
    // would copy bytes of whatever lies behind the variable.
    if (e.cols < 1 || e.cols > e.dataBytes || x->cols < 1) return ARCHIVE_SHORT_READ;
    // "ab" has cols 3 and "cde" has cols 4, so the length is 6, padded to 8 bytes. Two stored
    // bytes are kept and the tail holds the other 6: "cde", its NUL and two zero bytes.
    const uint64_t length = e.cols + uint64_t(x->cols) - 1;
    const uint64_t bytes = archive_round8(length);
    if (int st = g.copy(g.source, g.target, e.cols - 1)) return st;
    std::vector<char> tail;
    try {
        tail.assign(bytes - (e.cols - 1), 0);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    memcpy(tail.data(), x->data, size_t(x->cols));
    if (int st = g.put(g.target + e.cols - 1, tail.data(), tail.size())) return st;
    e.cols = length;
    e.dataBytes = bytes;
    return 0;
}

// The stored form is a table of (offset, size) pairs, one for each string, followed by all the
// texts. Adding rows lengthens the table, so the stored texts shift up even when the variable
// keeps its place. Offsets count from the start of the texts, so the stored pairs stay valid and
// x's are raised by the stored text length.
int append_strarray(Growth& g, const ValueDescriptor* x) {
    archiveVarEntry& e = g.e;
    if (uint64_t(x->cols) != e.cols) return ARCHIVE_NOT_CONFORMABLE;
    // An intWidth below 8 means pairs of two 32-bit numbers, 8 bytes each; otherwise a pair is two
    // 64-bit numbers, 16 bytes.
    const bool narrow = e.intWidth < 8;
    const uint64_t width = narrow ? 8 : 16;
    uint64_t ns, table;
    // Bounding the table by dataBytes comes before the allocation below, so a damaged row count
    // cannot ask for more memory than the stored data justifies.
    if (!archive_mul_ok(e.rows, e.cols, &ns) || !archive_mul_ok(ns, width, &table) ||
        table > e.dataBytes)
        return ARCHIVE_SHORT_READ;
    if (e.intWidth > 8 && table >= 0x100000000ull) return ARCHIVE_TOO_LARGE;
    const uint64_t nx = uint64_t(x->rows) * uint64_t(x->cols);
    std::vector<uint64_t> pairs;
    try {
        // Room for the pairs at 64 bits each. A narrow table fills just the first half when it is
        // read.
        pairs.assign(2 * ns, 0);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    if (!archive_seek(g.a.fd, g.source) || !archive_read_exact(g.a.fd, pairs.data(), table))
        return ARCHIVE_SHORT_WRITE;
    if (narrow) {
        const auto* w32 = reinterpret_cast<const uint32_t*>(pairs.data());
        // The 32-bit numbers widen inside their own buffer, so the loop runs from the end: writing
        // 64-bit number i covers the 32-bit numbers 2i and 2i + 1, which have been used by then,
        // or is the current one. Running upwards would overwrite numbers not yet read.
        for (uint64_t i = 2 * ns; i-- > 0;) pairs[i] = g.a.swapped ? byte_swap32(w32[i]) : w32[i];
    } else if (g.a.swapped) {
        archive_swap_words(pairs.data(), int64_t(2 * ns));
    }
    uint64_t ts = 0;
    // The length of all stored texts without their padding. It is both the number of text bytes to
    // move and the amount added to x's offsets.
    for (uint64_t i = 0; i < ns; ++i) ts += pairs[2 * i + 1];
    if (ts > e.dataBytes - table) return ARCHIVE_SHORT_READ;
    const auto* xp = static_cast<const uint64_t*>(x->data);
    uint64_t tx = 0;
    for (uint64_t i = 0; i < nx; ++i) tx += xp[2 * i + 1];
    // An x without strings has no last pair to read, so its offset counts as zero.
    const uint64_t last_offset = nx ? xp[2 * (nx - 1)] : 0;
    if (e.intWidth > 8 && last_offset + ts > 0xFFFFFFFFull) return ARCHIVE_TOO_LARGE;
    if (narrow && (last_offset + ts > 0xFFFFFFFFull || tx > 0xFFFFFFFFull))
        return ARCHIVE_OFFSET_TOO_LARGE;
    // The stored texts move behind the grown table, then x's table and texts.
    if (g.moving())
        if (int st = g.copy(g.source, g.target, table)) return st;
    // With 2 stored strings, 1 new one and 8-byte pairs, the texts move from byte 16 to byte 24.
    // This must come before x's pairs are written at byte 16, where the texts begin when growing
    // in place.
    if (int st = g.copy(g.source + table, g.target + (ns + nx) * width, ts)) return st;
    std::vector<char> xt;
    try {
        xt.assign(nx * width, 0);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    for (uint64_t i = 0; i < nx; ++i) {
        // If the stored texts take 7 bytes, a new string at offset 0 of x gets offset 7.
        const uint64_t offset = xp[2 * i] + ts, size = xp[2 * i + 1];
        if (narrow) {
            uint32_t w[2] = {uint32_t(offset), uint32_t(size)};
            // The pairs are written by put, which does not reverse, so each number is brought into
            // file order here.
            if (g.a.swapped) w[0] = byte_swap32(w[0]), w[1] = byte_swap32(w[1]);
            memcpy(&xt[8 * i], w, 8);
        } else {
            uint64_t w[2] = {offset, size};
            if (g.a.swapped) w[0] = byte_swap64(w[0]), w[1] = byte_swap64(w[1]);
            memcpy(&xt[16 * i], w, 16);
        }
    }
    if (int st = g.put(g.target + table, xt.data(), xt.size())) return st;
    const uint64_t texts_at = g.target + (ns + nx) * width + ts;
    const char* x_texts = reinterpret_cast<const char*>(xp + 2 * nx);
    std::vector<char> tail;
    try {
        // The tail starts right behind the stored texts and overwrites their old padding. With ts
        // = 7 and tx = 4 it has 16 - 7 = 9 bytes: 4 of text and 5 zeros.
        tail.assign(archive_round8(ts + tx) - ts, 0);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    memcpy(tail.data(), x_texts, size_t(tx));
    if (int st = g.put(texts_at, tail.data(), tail.size())) return st;
    e.rows += uint64_t(x->rows);
    e.dataBytes = (ns + nx) * width + archive_round8(ts + tx);
    return 0;
}

// Grows the first dimension. The data is the list of orders, one double for each dimension, then
// the elements; for an array, the rows field of x holds the number of dimensions.
int append_array(Growth& g, const ValueDescriptor* x) {
    archiveVarEntry& e = g.e;
    // The caller chooses this function for an array entry whatever x is, so the type is tested
    // here.
    if (type_code(x) != ARRAY) return ARCHIVE_BAD_TYPE;
    if (uint64_t(x->rows) != e.ndims) return ARCHIVE_NOT_CONFORMABLE;
    if (int st = check_complex(e, x)) return st;
    const uint64_t nd = e.ndims;
    // Bounds the order list by the stored bytes before memory is taken for it, and keeps the
    // subtraction of 8 * nd below from wrapping round.
    if (nd == 0 || nd > e.dataBytes / 8) return ARCHIVE_SHORT_READ;
    std::vector<double> orders;
    try {
        orders.assign(nd, 0);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    if (!archive_seek(g.a.fd, g.source) || !archive_read_exact(g.a.fd, orders.data(), 8 * nd))
        return ARCHIVE_SHORT_READ;
    if (g.a.swapped) archive_swap_words(orders.data(), int64_t(nd));
    const auto* xo = static_cast<const double*>(x->data);
    uint64_t n = 1;
    for (uint64_t k = 0; k < nd; ++k) {
        // Every order but the first must agree. Written as a negated equality, the test also
        // refuses a NaN.
        if (k > 0 && !(orders[k] == xo[k])) return ARCHIVE_NOT_CONFORMABLE;
        const double order = std::trunc(xo[k]);
        // n becomes the number of elements of x alone, its first order included. The negated
        // comparison turns away NaN as well as negative orders.
        if (!(order >= 0) || !archive_mul_ok(n, uint64_t(order), &n))
            return ARCHIVE_NOT_CONFORMABLE;
    }
    // A real 2 by 3 by 4 array grown by a 1 by 3 by 4 one gets first order 3; n is 12, so
    // dataBytes rises by 96.
    orders[0] += xo[0];
    if (int st = g.put_words(g.target, orders.data(), nd)) return st;
    const uint64_t stored = e.dataBytes - 8 * nd;
    if (int st =
            grow_blocks(g, g.source + 8 * nd, g.target + 8 * nd, stored, xo + nd, n, e.isComplex))
        return st;
    e.dataBytes += 8 * n * (e.isComplex ? 2 : 1);
    return 0;
}

// Joins the row records of x to the stored ones. The stored form is a 100-byte head, with the
// presence word at 0 and the row count at 36, then a 32-byte table head if there is a table, then
// the row records from byte 132.
int append_sparse(Growth& g, const ValueDescriptor* x) {
    archiveVarEntry& e = g.e;
    if (uint64_t(x->cols) != e.cols) return ARCHIVE_NOT_CONFORMABLE;
    if (int st = check_complex(e, x)) return st;
    const auto* X = static_cast<const sparseMatrix*>(x->data);
    // Only row lists can be joined: the older 32-bit layout, diagonal arrays
    // and block boundaries would give a record that does not read back.
    if (!X || X->diag || X->row_block_starts || e.intWidth < 8 || e.dataBytes < 100)
        return ARCHIVE_BAD_TYPE;
    const bool cplx = e.isComplex != 0;
    unsigned char head[100];
    if (!archive_seek(g.a.fd, g.source) || !archive_read_exact(g.a.fd, head, sizeof head))
        return ARCHIVE_SHORT_WRITE;
    uint32_t presence;
    uint64_t rows;
    memcpy(&presence, head, 4);
    memcpy(&rows, head + 36, 8);
    if (g.a.swapped) presence = byte_swap32(presence), rows = byte_swap64(rows);
    // The same layouts are refused on the stored side, where the presence word tells which parts
    // the record holds.
    if (presence & (sparse_presence::DIAGONAL | sparse_presence::BLOCKS)) return ARCHIVE_BAD_TYPE;
    const sparseRowTable* t = X->table;
    if (!t) {
        if (g.moving())
            if (int st = g.copy(g.source, g.target, e.dataBytes)) return st;
        // Without a table in x there are no row records to add: just the entry's row count grows
        // and the stored bytes stay as they are. The caller relies on this when it keeps those
        // bytes in place.
        e.rows += uint64_t(x->rows);
        return 0;
    }
    const uint32_t stored_table = presence & sparse_presence::TABLE_MASK;
    // The value 2 marks a table with row lists, and it stands as soon as either side has them; 1
    // is a table without any.
    const uint32_t new_presence = (t->row_lists || stored_table >= 2) ? 2 : 1;
    rows += X->rows;
    uint32_t p = g.a.swapped ? byte_swap32(new_presence) : new_presence;
    uint64_t r = g.a.swapped ? byte_swap64(rows) : rows;
    memcpy(head, &p, 4);
    memcpy(head + 36, &r, 8);
    if (int st = g.put(g.target, head, sizeof head)) return st;
    // Starts as x's own table head. When a table is stored, its rows and count are added and its
    // column number is kept.
    uint64_t th[4] = {t->rows, t->cols, t->count, 0};
    uint64_t added = 0;
    if (stored_table) {
        if (e.dataBytes < 132) return ARCHIVE_SHORT_READ;
        uint64_t old[4];
        if (!archive_seek(g.a.fd, g.source + 100) || !archive_read_exact(g.a.fd, old, 32))
            return ARCHIVE_SHORT_WRITE;
        if (g.a.swapped) archive_swap_words(old, 4);
        th[0] += old[0];
        th[1] = old[1];
        th[2] += old[2];
        if (g.moving() && e.dataBytes > 132)
            if (int st = g.copy(g.source + 132, g.target + 132, e.dataBytes - 132)) return st;
    } else {
        // A record without a table gains the 32-byte table head. A stored 100-byte record thus
        // puts x's first row record at byte 132.
        added = 32;
    }
    if (int st = g.put_words(g.target + 100, th, 4)) return st;
    // x's row records and their arrays behind the stored record.
    uint64_t at = g.target + e.dataBytes + added;
    std::vector<uint64_t> words;
    for (uint64_t i = 0; t->row_lists && i < t->rows; ++i) {
        uint64_t length = 0, cap = 0, count = 0;
        const double* parts[2] = {nullptr, nullptr};
        const uint64_t* columns = nullptr;
        if (cplx) {
            const sparseRowComplex* row = complex_row(t, i);
            length = row->length, cap = row->capacity, count = row->count;
            parts[0] = row->re, parts[1] = row->im, columns = row->columns;
        } else {
            const sparseRowReal* row = real_row(t, i);
            length = row->length, cap = row->capacity, count = row->count;
            parts[0] = row->values, columns = row->columns;
        }
        const int nparts = cplx ? 2 : 1;
        // Only the filled slots are copied; the rest of the capacity is written as zeros, so every
        // array still takes its full cap words.
        const uint64_t used = std::min(cap, count);
        try {
            // A record is three numbers, two zero words (three when complex), the value arrays and
            // the column array. A real row with capacity 4 and count 3 takes 5 + 4 * 2 = 13 words,
            // or 104 bytes.
            words.assign((cplx ? 6 : 5) + cap * uint64_t(nparts + 1), 0);
        } catch (const std::bad_alloc&) {
            return -ERR_NO_MEMORY;
        }
        words[0] = length, words[1] = cap, words[2] = count;
        uint64_t* arrays = words.data() + (cplx ? 6 : 5);
        for (int k = 0; k < nparts; ++k)
            if (parts[k]) memcpy(arrays + cap * uint64_t(k), parts[k], 8 * used);
        if (columns) memcpy(arrays + cap * uint64_t(nparts), columns, 8 * used);
        if (int st = g.put_words(at, words.data(), words.size())) return st;
        at += 8 * words.size();
        added += 8 * words.size();
    }
    e.rows += uint64_t(x->rows);
    e.dataBytes += added;
    return 0;
}

} // namespace

// Runs the chosen grow function twice: dry, to learn the new sizes and any refusal, and then as
// the producer that archive_apply_change calls with the real place. Both runs start from the saved
// entry, so they must arrive at the same dataBytes; the change is given up if they differ.
int archive_append_variable(WorkspaceInfo* ws, ArchiveFile& a, ValueDescriptor* x,
                            const char* name) {
    if (a.swapped && strlen(name) >= size_t(ARCHIVE_NAME_SIZE)) return ARCHIVE_NAME_TOO_LONG;
    // An archive without variables is handled first, because archive_read_directory reports it as
    // an error.
    if (a.record.varCount < 1) return archive_add_variable(ws, a, x, name);
    if (int st = archive_read_directory(a)) return st;
    const int64_t k = archive_find(a, name);
    if (k < 0) return archive_add_variable(ws, a, x, name);
    archiveVarEntry& e = a.dir[size_t(k)];
    const uint32_t t = type_code(x);
    int (*grow)(Growth&, const ValueDescriptor*) = nullptr;
    switch (e.kind) {
    case ARCHIVE_KIND_ARRAY:
        grow = append_array;
        break;
    case ARCHIVE_KIND_MATRIX:
        if (t == MAT || t == SCALAR) grow = append_matrix;
        break;
    case ARCHIVE_KIND_STRING:
        if (t == STRING) grow = append_string;
        break;
    case ARCHIVE_KIND_STRARRAY:
        if (t == STRARRAY) grow = append_strarray;
        break;
    case ARCHIVE_KIND_SPARSE:
        if (t == SPARSEMAT && !(x->type & tw::EMPTY)) grow = append_sparse;
        break;
    default:
        break;
    }
    if (!grow) return ARCHIVE_BAD_TYPE;
    // The dry run changes the entry inside a.dir through e, so the old one is kept to restore it
    // and to start the second run.
    const archiveVarEntry saved = e;
    std::vector<archiveVarEntry> stored, dir;
    try {
        stored = a.dir;
        dir = a.dir;
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    // A dry run finds the grown entry, and every refusal, before anything
    // is written.
    Growth measure{a, e, a.data_at(e), a.data_at(e), {}, true};
    // A dry run still reads the stored tables and heads it needs, so short or inconsistent data is
    // found here too. Source and target are equal because the grown sizes do not depend on the
    // place.
    int st = grow(measure, x);
    archiveVarEntry& grown = dir[size_t(k)];
    grown = e;
    // Restored before the status is looked at, so a.dir describes the stored variable again after
    // a refusal as well.
    e = saved;
    if (st) return st;
    const uint64_t data_size = a.record.dataSize;
    // True when nothing is stored behind the variable: an entry at offset 160 with 48 bytes is
    // last when dataSize is 208.
    const bool last = saved.dataOffset + saved.dataBytes == data_size;
    ArchivePiece piece{size_t(k), ARCHIVE_PRODUCED};
    if (last) {
        // A real matrix grows behind its stored rows, and a sparse matrix
        // by a value without rows changes no data: both keep their stored
        // bytes where they lie. Any other growth rewrites stored bytes, so
        // it is built whole in a passing place first.
        const bool keeps = (saved.kind == ARCHIVE_KIND_MATRIX && !saved.isComplex) ||
                           (saved.kind == ARCHIVE_KIND_SPARSE &&
                            !static_cast<const sparseMatrix*>(x->data)->table);
        // Tells archive_apply_change that writing starts behind the stored bytes, so it need not
        // build the variable elsewhere first.
        if (keeps) piece.keep = saved.dataBytes;
    } else {
        // The new place begins where the directory now lies; archive_apply_change moves a copy of
        // the directory out of the way before the data is written. The old place becomes a gap.
        grown.dataOffset = data_size;
    }
    // In both cases the grown variable ends the data area, so its end is the new data size.
    return archive_apply_change(a, stored, dir, grown.dataOffset + grown.dataBytes, {piece},
                                [&](size_t, uint64_t place, archiveVarEntry* out) {
                                    // Grows a private copy, handed over only on success. The place
                                    // may be a passing one behind the file's end, while the source
                                    // stays valid because data_at depends on dataBase, which the
                                    // change leaves alone.
                                    archiveVarEntry made = saved;
                                    Growth g{a, made, a.data_at(saved), place, {}};
                                    const int grew = grow(g, x);
                                    if (grew == 0) *out = made;
                                    return grew;
                                });
}
