// The sparse record: presence word, header, row-table header, one row record
// with all its capacity slots per table row, then the optional diagonal and
// block-boundary arrays. One writer and one reader serve descriptors (with
// the archive's byte order and the older 32-bit layout) and streams.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datafns/archive_format.h"
#include "datafns/archive_sparse.h"
#include "error_numbers.h"
#include "files.h"
#include "sparse_matrix.h"

namespace {

struct FdChannel {
    int fd;
    bool put(const void* p, uint64_t n) {
        return n <= uint64_t(INT64_MAX) && fd_write_all(fd, p, int64_t(n)) == int64_t(n);
    }
    bool get(void* p, uint64_t n) {
        return n <= uint64_t(INT64_MAX) && fd_read_all(fd, p, int64_t(n)) == int64_t(n);
    }
};

struct StreamChannel {
    FILE* f;
    bool put(const void* p, uint64_t n) { return n == 0 || fwrite(p, 1, n, f) == n; }
    bool get(void* p, uint64_t n) { return n == 0 || fread(p, 1, n, f) == n; }
};

uint32_t sparse_diag_count(const sparseMatrix* A, int isComplex) {
    const uint32_t s = sparse_structure(A);
    return (isComplex && s != 5 && s != 6) ? 2 : 1;
}

// Writes the record; numbers are reversed into scratch storage when swapped,
// never in the handle. Capacity slots past a row's count go out as zeros.
template <class Ch>
int write_record(Ch& ch, const sparseMatrix* A, uint64_t* written, int isComplex, bool swapped) {
    std::vector<uint64_t> scratch;
    auto put_words = [&](const void* p, uint64_t n) -> int {
        if (!swapped) {
            if (!ch.put(p, n * 8)) return ARCHIVE_SHORT_WRITE;
        } else {
            scratch.assign(static_cast<const uint64_t*>(p), static_cast<const uint64_t*>(p) + n);
            for (uint64_t& w : scratch) w = byte_swap64(w);
            if (!ch.put(scratch.data(), n * 8)) return ARCHIVE_SHORT_WRITE;
        }
        *written += n * 8;
        return 0;
    };
    const sparseRowTable* t = A->table;
    uint32_t presence = 0;
    if (t) presence = t->row_lists ? sparse_presence::ROWS : sparse_presence::TABLE;
    if (A->diag) presence |= sparse_presence::DIAGONAL;
    if (A->row_block_starts && A->col_block_starts) presence |= sparse_presence::BLOCKS;
    uint32_t p = swapped ? byte_swap32(presence) : presence;
    if (!ch.put(&p, 4)) return ARCHIVE_SHORT_WRITE;
    *written += 4;

    sparseRecordHeader h{};
    h.state = A->state;
    h.flag0 = A->flags & 1;
    h.flag1 = (A->flags >> 1) & 1;
    h.flag2 = (A->flags >> 2) & 1;
    h.structure = (A->flags >> 3) & 7;
    h.complex = (A->flags >> 6) & 1;
    h.flags7 = (A->flags >> 7) & 7;
    h.rows = A->rows;
    h.cols = A->cols;
    h.blockRows = A->block_rows;
    h.blockCols = A->block_cols;
    h.blockRowSize = A->block_row_size;
    h.blockColSize = A->block_col_size;
    h.diagLength = A->diag_length;
    h.diagNonzeros = A->diag_nonzeros;
    if (swapped) {
        uint32_t* w = &h.state;
        for (int i = 0; i < 8; ++i) w[i] = byte_swap32(w[i]);
        uint64_t* v = &h.rows;
        for (int i = 0; i < 8; ++i) v[i] = byte_swap64(v[i]);
    }
    if (!ch.put(&h, sizeof h)) return ARCHIVE_SHORT_WRITE;
    *written += sizeof h;

    if (t) {
        const uint64_t th[4] = {t->rows, t->cols, t->count, 0};
        if (int st = put_words(th, 4)) return st;
    }
    if (t && t->row_lists) {
        std::vector<uint64_t> arrays;
        for (uint64_t i = 0; i < t->rows; ++i) {
            uint64_t rec[SPARSE_ROW_WORDS_COMPLEX] = {};
            const double* parts[2] = {nullptr, nullptr};
            const uint64_t* columns = nullptr;
            if (isComplex) {
                const sparseRowComplex* r = complex_row(t, i);
                if (r) {
                    rec[0] = r->length, rec[1] = r->capacity, rec[2] = r->count;
                    parts[0] = r->re, parts[1] = r->im, columns = r->columns;
                }
            } else {
                const sparseRowReal* r = real_row(t, i);
                if (r) {
                    rec[0] = r->length, rec[1] = r->capacity, rec[2] = r->count;
                    parts[0] = r->values, columns = r->columns;
                }
            }
            if (int st =
                    put_words(rec, isComplex ? SPARSE_ROW_WORDS_COMPLEX : SPARSE_ROW_WORDS_REAL))
                return st;
            const uint64_t cap = rec[1], used = std::min(rec[1], rec[2]);
            if (cap == 0) continue;
            const int nparts = isComplex ? 2 : 1;
            arrays.assign(cap * uint64_t(nparts + 1), 0);
            for (int k = 0; k < nparts; ++k)
                if (parts[k]) memcpy(&arrays[cap * uint64_t(k)], parts[k], used * 8);
            if (columns) memcpy(&arrays[cap * uint64_t(nparts)], columns, used * 8);
            if (int st = put_words(arrays.data(), arrays.size())) return st;
        }
    }
    if (A->diag) {
        if (int st = put_words(A->diag, A->diag_length * sparse_diag_count(A, isComplex)))
            return st;
    }
    if (presence & sparse_presence::BLOCKS) {
        // Stored with rows + 1 and cols + 1 words; the handle keeps only the
        // block counts + 1 boundaries, the rest goes out as zeros.
        std::vector<uint64_t> b(A->rows + 1, 0);
        std::copy_n(A->row_block_starts, std::min(A->block_rows + 1, A->rows + 1), b.begin());
        if (int st = put_words(b.data(), b.size())) return st;
        b.assign(A->cols + 1, 0);
        std::copy_n(A->col_block_starts, std::min(A->block_cols + 1, A->cols + 1), b.begin());
        if (int st = put_words(b.data(), b.size())) return st;
    }
    return 0;
}

// Reads numbers of the stored width (4 or 8 bytes) into n u64 words,
// reversing and widening them. The budget is checked first so that nothing
// larger than the record is ever allocated or read.
template <class Ch> struct Reader {
    Ch& ch;
    bool swapped;
    bool narrow; // the 32-bit layout
    uint64_t budget;

    bool take(uint64_t bytes) {
        if (bytes > budget) return false;
        budget -= bytes;
        return true;
    }
    // n integers into dst (n u64 slots): false on a short read or budget.
    bool integers(uint64_t* dst, uint64_t n) {
        const uint64_t width = narrow ? 4 : 8;
        if (n > UINT64_MAX / width || !take(n * width)) return false;
        if (!narrow) {
            if (!ch.get(dst, n * 8)) return false;
            if (swapped)
                for (uint64_t i = 0; i < n; ++i) dst[i] = byte_swap64(dst[i]);
            return true;
        }
        auto* w32 = reinterpret_cast<uint32_t*>(dst);
        if (!ch.get(w32, n * 4)) return false;
        for (uint64_t i = n; i-- > 0;) dst[i] = swapped ? byte_swap32(w32[i]) : w32[i];
        return true;
    }
    bool doubles(double* dst, uint64_t n) {
        if (n > UINT64_MAX / 8 || !take(n * 8)) return false;
        if (!ch.get(dst, n * 8)) return false;
        if (swapped) {
            auto* w = reinterpret_cast<uint64_t*>(dst);
            for (uint64_t i = 0; i < n; ++i) w[i] = byte_swap64(w[i]);
        }
        return true;
    }
};

void free_partial(sparseMatrix* A, int isComplex) {
    if (!A) return;
    if (isComplex)
        sparse_row_table_free_complex(A->table);
    else
        sparse_row_table_free_real(A->table);
    free(A->diag);
    free(A->row_block_starts);
    free(A->col_block_starts);
    free(A);
}

template <class T> T* alloc_n(uint64_t n) {
    if (n == 0) n = 1;
    if (n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(malloc(n * sizeof(T)));
}

// A stored row is taken as the file holds it, and a file made by hand may
// hold a row out of column order or with a column twice. The operators walk
// the rows of a finished matrix whose flags say sorted by ascending column,
// so such a matrix has its rows sorted and repeated columns merged (summed)
// here, as the end of its construction would have left them; a matrix kept
// in insertion order is sorted by the operators that need it. Either way the
// table's count is made the number of entries its rows hold.
void finish_rows(sparseMatrix* A, int isComplex) {
    sparseRowTable* t = A->table;
    if (A->state == SPARSE_STATE_VALID && !(A->flags & spflag::UNSORTED)) {
        if (isComplex)
            sparse_table_sort_complex(t);
        else
            sparse_table_sort_real(t);
        return;
    }
    uint64_t total = 0;
    for (uint64_t i = 0; i < t->rows; ++i)
        total += isComplex ? complex_row(t, i)->count : real_row(t, i)->count;
    t->count = total;
}

template <class Ch>
int read_record(Ch& ch, sparseMatrix** out, int isComplex, uint32_t intWidth, bool swapped,
                uint64_t budget, bool exact) {
    *out = nullptr;
    Reader<Ch> rd{ch, swapped, intWidth < 8, budget};
    uint32_t presence;
    if (!rd.take(4) || !ch.get(&presence, 4)) return ARCHIVE_SHORT_READ;
    if (swapped) presence = byte_swap32(presence);
    uint64_t hw[16]; // the eight flag words, then the eight sizes
    {
        uint32_t flags[8];
        if (!rd.take(32) || !ch.get(flags, 32)) return ARCHIVE_SHORT_READ;
        for (int i = 0; i < 8; ++i) hw[i] = swapped ? byte_swap32(flags[i]) : flags[i];
        if (!rd.integers(hw + 8, 8)) return ARCHIVE_SHORT_READ;
    }
    auto* A = static_cast<sparseMatrix*>(calloc(1, sizeof(sparseMatrix)));
    if (!A) return -ERR_NO_MEMORY;
    A->state = uint32_t(hw[0]);
    A->flags = uint32_t((hw[1] & 1) | ((hw[2] & 1) << 1) | ((hw[3] & 1) << 2) | ((hw[4] & 7) << 3) |
                        ((hw[5] & 1) << 6) | ((hw[6] & 7) << 7));
    A->rows = hw[8];
    A->cols = hw[9];
    A->block_rows = hw[10];
    A->block_cols = hw[11];
    A->block_row_size = hw[12];
    A->block_col_size = hw[13];
    A->diag_length = hw[14];
    A->diag_nonzeros = hw[15];
    auto fail = [&](int st) {
        free_partial(A, isComplex);
        return st;
    };
    const bool has_diag = presence & sparse_presence::DIAGONAL;
    const bool has_blocks = presence & sparse_presence::BLOCKS;
    // The handle must agree with the entry and with itself.
    if (int((hw[5] & 1) != 0) != (isComplex != 0)) return fail(ARCHIVE_SHORT_READ);
    if (has_diag && A->diag_length > std::min(A->rows, A->cols)) return fail(ARCHIVE_SHORT_READ);
    if (has_blocks && (A->block_rows > A->rows || A->block_cols > A->cols))
        return fail(ARCHIVE_SHORT_READ);
    const uint64_t bound = std::max(A->rows, A->cols);

    if (presence & sparse_presence::TABLE_MASK) {
        uint64_t th[4];
        if (!rd.integers(th, 4)) return fail(ARCHIVE_SHORT_READ);
        const bool with_rows = presence & sparse_presence::ROWS;
        // A table has the matrix's rows and columns (no row lists only for a
        // matrix of no rows): the operators read it so.
        if (th[0] != (with_rows ? A->rows : 0) || (!with_rows && A->rows != 0) ||
            th[1] != A->cols)
            return fail(ARCHIVE_SHORT_READ);
        const uint64_t nrows = with_rows ? th[0] : 0;
        if (nrows > 0) {
            // Every row record takes at least its fixed words.
            const uint64_t rec_bytes = (rd.narrow ? 4 : 8) * uint64_t(isComplex ? 6 : 5);
            if (nrows > rd.budget / rec_bytes) return fail(ARCHIVE_SHORT_READ);
        }
        // The library makes the table and its rows' arrays, in its own layout.
        sparseRowTable* t = isComplex ? sparse_row_table_create_complex(nrows, th[1])
                                      : sparse_row_table_create_real(nrows, th[1]);
        if (!t) return fail(-ERR_NO_MEMORY);
        A->table = t;
        t->count = th[2];
        if (nrows > 0) {
            const int nparts = isComplex ? 2 : 1;
            for (uint64_t i = 0; i < nrows; ++i) {
                uint64_t rec[SPARSE_ROW_WORDS_COMPLEX];
                if (!rd.integers(rec, isComplex ? SPARSE_ROW_WORDS_COMPLEX : SPARSE_ROW_WORDS_REAL))
                    return fail(ARCHIVE_SHORT_READ);
                const uint64_t length = rec[0], cap = rec[1], count = rec[2];
                if (count > cap || length > bound) return fail(ARCHIVE_SHORT_READ);
                const uint64_t width = rd.narrow ? 4 : 8;
                if (cap > rd.budget / (8 * uint64_t(nparts) + width))
                    return fail(ARCHIVE_SHORT_READ);
                double* parts[2] = {nullptr, nullptr};
                uint64_t* columns = nullptr;
                if (isComplex) {
                    sparseRowComplex* r = complex_row(t, i);
                    if (sparse_row_resize_complex(r, length, cap) != SPARSE_OK)
                        return fail(-ERR_NO_MEMORY);
                    r->length = length;
                    r->count = count;
                    parts[0] = r->re, parts[1] = r->im, columns = r->columns;
                } else {
                    sparseRowReal* r = real_row(t, i);
                    if (sparse_row_resize_real(r, length, cap) != SPARSE_OK)
                        return fail(-ERR_NO_MEMORY);
                    r->length = length;
                    r->count = count;
                    parts[0] = r->values, columns = r->columns;
                }
                if (cap == 0) continue;
                for (int k = 0; k < nparts; ++k)
                    if (!rd.doubles(parts[k], cap)) return fail(ARCHIVE_SHORT_READ);
                if (!rd.integers(columns, cap)) return fail(ARCHIVE_SHORT_READ);
                for (uint64_t k = 0; k < count; ++k)
                    if (columns[k] >= length || columns[k] >= A->cols)
                        return fail(ARCHIVE_SHORT_READ);
            }
        }
    }
    if (has_diag) {
        const uint64_t n = A->diag_length * sparse_diag_count(A, isComplex);
        if (n > rd.budget / 8) return fail(ARCHIVE_SHORT_WRITE);
        A->diag = alloc_n<double>(n);
        if (!A->diag) return fail(-ERR_NO_MEMORY);
        if (!rd.doubles(A->diag, n)) return fail(ARCHIVE_SHORT_WRITE);
    }
    if (has_blocks) {
        // Stored as rows + 1 and cols + 1 words; the handle keeps the block
        // counts + 1 boundaries of them.
        const uint64_t width = rd.narrow ? 4 : 8;
        if (A->rows >= rd.budget / width || A->cols >= rd.budget / width)
            return fail(ARCHIVE_SHORT_WRITE);
        std::vector<uint64_t> b;
        uint64_t** dst[2] = {&A->row_block_starts, &A->col_block_starts};
        const uint64_t sizes[2] = {A->rows + 1, A->cols + 1};
        const uint64_t keep[2] = {A->block_rows + 1, A->block_cols + 1};
        for (int k = 0; k < 2; ++k) {
            b.assign(sizes[k], 0);
            if (!rd.integers(b.data(), sizes[k])) return fail(ARCHIVE_SHORT_WRITE);
            *dst[k] = alloc_n<uint64_t>(keep[k]);
            if (!*dst[k]) return fail(-ERR_NO_MEMORY);
            std::copy_n(b.begin(), keep[k], *dst[k]);
        }
    }
    if (exact && rd.budget != 0) return fail(ARCHIVE_SHORT_READ);
    if (A->table) finish_rows(A, isComplex);
    *out = A;
    return 0;
}

} // namespace

int archive_write_sparse_record(int fd, const sparseMatrix* A, uint64_t* written, int isComplex,
                                bool swapped) {
    FdChannel ch{fd};
    try {
        return write_record(ch, A, written, isComplex, swapped);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
}

int archive_read_sparse_record(int fd, sparseMatrix** out, int isComplex, uint32_t intWidth,
                               bool swapped, uint64_t budget, bool exact) {
    FdChannel ch{fd};
    try {
        return read_record(ch, out, isComplex, intWidth, swapped, budget, exact);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
}

int sparse_record_fwrite(FILE* stream, const sparseMatrix* A, uint64_t* written, int isComplex) {
    StreamChannel ch{stream};
    try {
        return write_record(ch, A, written, isComplex, false);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
}

int sparse_record_fread(FILE* stream, sparseMatrix** out, int isComplex, uint64_t budget) {
    StreamChannel ch{stream};
    try {
        return read_record(ch, out, isComplex, 8, false, budget, false);
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
}

uint64_t archive_sparse_record_bytes(const sparseMatrix* A, int isComplex) {
    uint64_t n = 100;
    const sparseRowTable* t = A->table;
    if (t) n += 32;
    if (t && t->row_lists)
        for (uint64_t i = 0; i < t->rows; ++i) {
            uint64_t cap = 0;
            if (isComplex) {
                if (const sparseRowComplex* r = complex_row(t, i)) cap = r->capacity;
            } else if (const sparseRowReal* r = real_row(t, i)) {
                cap = r->capacity;
            }
            n += isComplex ? 48 + 24 * cap : 40 + 16 * cap;
        }
    if (A->diag) n += 8 * A->diag_length * sparse_diag_count(A, isComplex);
    if (A->row_block_starts && A->col_block_starts) n += 8 * (A->rows + 1) + 8 * (A->cols + 1);
    return n;
}

uint64_t archive_sparse_bytes(const ValueDescriptor* v) {
    if ((v->type & tw::EMPTY) || !v->data) return 0;
    return archive_sparse_record_bytes(static_cast<const sparseMatrix*>(v->data),
                                       value_is_complex(v) ? 1 : 0);
}
