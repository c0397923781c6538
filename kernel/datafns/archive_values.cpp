// The value readers and writers of each stored kind. A reader checks the
// entry against its data before it allocates or reads anything: sizes that
// disagree with the shape, pairs outside the text area, texts without their
// NUL and unknown element types are a read that cannot be satisfied (4).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "datafns/archive_access.h"
#include "datafns/archive_sparse.h"
#include "datafns/archive_struct.h"
#include "error_numbers.h"
#include "files.h"
#include "sparse_matrix.h"
#include "sparse_value.h"

namespace {

bool mul_ok(uint64_t a, uint64_t b, uint64_t* p) {
    return !__builtin_mul_overflow(a, b, p);
}

uint32_t own_bits(int own) {
    return own ? tw::BORROWED : 0;
}

// A block of whole words for n bytes; only its last word is cleared, as
// the readers fill everything before it.
void* alloc_bytes(uint64_t n) {
    if (n == 0) n = 8;
    if (n > SIZE_MAX - 8) return nullptr;
    const uint64_t words = words_for_bytes(n);
    auto* block = static_cast<uint64_t*>(malloc(size_t(words * 8)));
    if (block) block[words - 1] = 0;
    return block;
}

// The empty forms of a stored empty value.
int read_empty(WorkspaceInfo* ws, const archiveVarEntry& e, ValueDescriptor* slot, int own) {
    auto* block = static_cast<uint64_t*>(calloc(3, 8));
    if (!block) return -ERR_NO_MEMORY;
    archive_release_slot(ws, slot, own);
    slot->rows = 1;
    slot->cols = 1;
    slot->data = block;
    switch (e.kind) {
    case ARCHIVE_KIND_MATRIX:
        block[0] = MISSING_DEFAULT_BITS;
        slot->type = MAT | tw::EMPTY;
        slot->count = 1;
        break;
    case ARCHIVE_KIND_ARRAY: {
        const double one = 1.0;
        memcpy(&block[0], &one, 8);
        block[1] = MISSING_DEFAULT_BITS;
        slot->type = ARRAY | tw::EMPTY;
        slot->count = 2;
        slot->cols = 0;
        break;
    }
    case ARCHIVE_KIND_STRING:
        slot->type = STRING;
        slot->count = 1;
        break;
    case ARCHIVE_KIND_STRARRAY:
        block[0] = 0;
        block[1] = 1;
        slot->type = STRARRAY;
        slot->count = 3;
        break;
    default: // sparse: the one-word placeholder
        block[0] = MISSING_DEFAULT_BITS;
        slot->type = SPARSEMAT | tw::EMPTY;
        slot->count = 1;
        break;
    }
    slot->type |= own_bits(own);
    return 0;
}

int read_matrix(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e, ValueDescriptor* slot,
                int own) {
    if (e.elemType != ARCHIVE_ELEM_DOUBLE) return ARCHIVE_SHORT_READ;
    const uint64_t parts = e.isComplex ? 2 : 1;
    uint64_t n, words;
    if (!mul_ok(e.rows, e.cols, &n) || !mul_ok(n, parts, &words) || words > UINT64_MAX / 8 ||
        words * 8 != e.dataBytes || n == 0)
        return ARCHIVE_SHORT_READ;
    void* data = alloc_bytes(e.dataBytes);
    if (!data) return -ERR_NO_MEMORY;
    if (!archive_read_exact(a.fd, data, e.dataBytes)) {
        free(data);
        return ARCHIVE_SHORT_READ;
    }
    if (a.swapped) archive_swap_words(data, int64_t(words));
    archive_release_slot(ws, slot, own);
    slot->type = MAT | (e.isComplex ? tw::COMPLEX : 0) | own_bits(own);
    slot->data = data;
    slot->count = words;
    slot->rows = int64_t(e.rows);
    slot->cols = int64_t(e.cols);
    return 0;
}

int read_array(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e, ValueDescriptor* slot,
               int own) {
    if (e.elemType != ARCHIVE_ELEM_DOUBLE || e.ndims == 0 || e.ndims > e.dataBytes / 8)
        return ARCHIVE_SHORT_READ;
    auto* data = static_cast<double*>(alloc_bytes(e.dataBytes));
    if (!data) return -ERR_NO_MEMORY;
    auto fail = [&](int st) {
        free(data);
        return st;
    };
    if (!archive_read_exact(a.fd, data, 8 * uint64_t(e.ndims))) return fail(ARCHIVE_SHORT_READ);
    if (a.swapped) archive_swap_words(data, e.ndims);
    uint64_t product = 1;
    for (uint32_t k = 0; k < e.ndims; ++k) {
        const double order = std::trunc(data[k]);
        if (!(order >= 0 && order < 9007199254740992.0) ||
            !mul_ok(product, uint64_t(order), &product))
            return fail(ARCHIVE_SHORT_READ);
    }
    uint64_t elements;
    if (!mul_ok(product, e.isComplex ? 2 : 1, &elements) || elements != e.dataBytes / 8 - e.ndims ||
        e.dataBytes % 8 != 0)
        return fail(ARCHIVE_SHORT_READ);
    if (!archive_read_exact(a.fd, data + e.ndims, elements * 8)) return fail(ARCHIVE_SHORT_READ);
    if (a.swapped) archive_swap_words(data + e.ndims, int64_t(elements));
    archive_release_slot(ws, slot, own);
    slot->type = ARRAY | (e.isComplex ? tw::COMPLEX : 0) | own_bits(own);
    slot->data = data;
    slot->count = e.ndims + elements;
    slot->rows = e.ndims;
    slot->cols = 0;
    return 0;
}

int read_string(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e, ValueDescriptor* slot,
                int own) {
    if (e.cols < 1 || e.cols > e.dataBytes || e.dataBytes % 8 != 0) return ARCHIVE_SHORT_READ;
    auto* text = static_cast<char*>(alloc_bytes(e.dataBytes));
    if (!text) return -ERR_NO_MEMORY;
    if (!archive_read_exact(a.fd, text, e.dataBytes) || text[e.cols - 1] != 0) {
        free(text);
        return ARCHIVE_SHORT_READ;
    }
    archive_release_slot(ws, slot, own);
    slot->type = STRING | own_bits(own);
    slot->data = text;
    slot->count = e.dataBytes / 8;
    slot->rows = 1;
    slot->cols = int64_t(e.cols);
    return 0;
}

int read_strarray(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e,
                  ValueDescriptor* slot, int own) {
    if (e.intWidth > 8 && e.dataBytes > 0xFFFFFFFFull) return ARCHIVE_TOO_LARGE;
    const bool narrow = e.intWidth < 8;
    const uint64_t width = narrow ? 8 : 16;
    uint64_t n, table;
    if (!mul_ok(e.rows, e.cols, &n) || n == 0 || !mul_ok(n, width, &table) || table > e.dataBytes)
        return ARCHIVE_SHORT_READ;
    const uint64_t text_bytes = e.dataBytes - table;
    const uint64_t total = 16 * n + text_bytes; // n * 16 <= 2 * table, no overflow
    auto* block = static_cast<char*>(alloc_bytes(total));
    if (!block) return -ERR_NO_MEMORY;
    auto fail = [&](int st) {
        free(block);
        return st;
    };
    auto* pairs = reinterpret_cast<uint64_t*>(block);
    if (!archive_read_exact(a.fd, block, table)) return fail(ARCHIVE_SHORT_READ);
    if (narrow) {
        const auto* w32 = reinterpret_cast<const uint32_t*>(block);
        for (uint64_t i = 2 * n; i-- > 0;) pairs[i] = a.swapped ? byte_swap32(w32[i]) : w32[i];
    } else if (a.swapped) {
        archive_swap_words(pairs, int64_t(2 * n));
    }
    char* texts = block + 16 * n;
    if (!archive_read_exact(a.fd, texts, text_bytes)) return fail(ARCHIVE_SHORT_READ);
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t offset = pairs[2 * i], size = pairs[2 * i + 1];
        if (size < 1 || offset > text_bytes || size > text_bytes - offset ||
            texts[offset + size - 1] != 0)
            return fail(ARCHIVE_SHORT_READ);
    }
    archive_release_slot(ws, slot, own);
    slot->type = STRARRAY | own_bits(own);
    slot->data = block;
    slot->count = words_for_bytes(total);
    slot->rows = int64_t(e.rows);
    slot->cols = int64_t(e.cols);
    return 0;
}

int read_sparse(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e, ValueDescriptor* slot,
                int own) {
    sparseMatrix* A = nullptr;
    const int st = archive_read_sparse_record(a.fd, &A, e.isComplex ? 1 : 0, e.intWidth, a.swapped,
                                              e.dataBytes, true);
    if (st) return st;
    if (A->rows != e.rows || A->cols != e.cols) {
        sparse_destroy(A);
        return ARCHIVE_SHORT_READ;
    }
    archive_release_slot(ws, slot, own);
    slot->type = SPARSEMAT | (e.isComplex ? tw::COMPLEX : 0) | own_bits(own);
    slot->data = A;
    slot->count = sizeof(sparseMatrix) / 8;
    slot->rows = int64_t(e.rows);
    slot->cols = int64_t(e.cols);
    return 0;
}

void set_large(archiveVarEntry* e) {
    e->isLarge = e->dataBytes > ARCHIVE_LARGE_LIMIT ? 1 : 0;
}

} // namespace

void archive_release_slot(WorkspaceInfo* ws, ValueDescriptor* slot, int own) {
    if ((slot->type & tw::NOT_OWNED) != own_bits(own)) return;
    slot->type &= ~tw::NOT_OWNED;
    value_release_typed(ws, slot);
    slot->data = nullptr;
    slot->count = 0;
}

int archive_read_value(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e,
                       ValueDescriptor* slot, int own) {
    switch (e.kind) {
    case ARCHIVE_KIND_ARRAY:
    case ARCHIVE_KIND_MATRIX:
    case ARCHIVE_KIND_STRING:
    case ARCHIVE_KIND_STRARRAY:
    case ARCHIVE_KIND_SPARSE:
        break;
    default:
        return -ERR_INVALID_ARGUMENT;
    }
    if (e.dataBytes == 0) {
        if ((e.kind == ARCHIVE_KIND_MATRIX || e.kind == ARCHIVE_KIND_ARRAY) &&
            e.elemType != ARCHIVE_ELEM_DOUBLE)
            return ARCHIVE_SHORT_READ;
        return read_empty(ws, e, slot, own);
    }
    switch (e.kind) {
    case ARCHIVE_KIND_ARRAY:
        return read_array(ws, a, e, slot, own);
    case ARCHIVE_KIND_MATRIX:
        return read_matrix(ws, a, e, slot, own);
    case ARCHIVE_KIND_STRING:
        return read_string(ws, a, e, slot, own);
    case ARCHIVE_KIND_STRARRAY:
        return read_strarray(ws, a, e, slot, own);
    default:
        return read_sparse(ws, a, e, slot, own);
    }
}

int archive_write_value(WorkspaceInfo* ws, ArchiveFile& a, archiveVarEntry* e,
                        const ValueDescriptor* x) {
    const bool empty = (x->type & tw::EMPTY) != 0;
    const uint32_t c = value_is_complex(x) ? 1 : 0;
    e->dataBytes = 0;
    e->isLarge = 0;
    int st = 0;
    switch (type_code(x)) {
    case SCALAR: {
        e->kind = ARCHIVE_KIND_MATRIX;
        e->elemType = ARCHIVE_ELEM_DOUBLE;
        e->rows = e->cols = 1;
        e->isComplex = 0;
        st = archive_write_words(a.fd, &x->inl.d, 1, a.swapped);
        e->dataBytes = 8;
        break;
    }
    case MAT:
        e->kind = ARCHIVE_KIND_MATRIX;
        e->elemType = ARCHIVE_ELEM_DOUBLE;
        if (empty) {
            e->rows = e->cols = 0;
            return a.swapped ? ARCHIVE_EMPTY_SWAPPED : 0;
        }
        e->rows = uint64_t(x->rows);
        e->cols = uint64_t(x->cols);
        e->isComplex = c;
        e->dataBytes = 8 * e->rows * e->cols * (1 + c);
        st = archive_write_words(a.fd, x->data, e->dataBytes / 8, a.swapped);
        break;
    case STRING:
        e->kind = ARCHIVE_KIND_STRING;
        e->elemType = 0;
        if (empty) return 0;
        e->cols = uint64_t(x->cols);
        e->dataBytes = 8 * x->count;
        st = archive_write_exact(a.fd, x->data, e->dataBytes) ? 0 : ARCHIVE_SHORT_WRITE;
        break;
    case STRARRAY: {
        e->kind = ARCHIVE_KIND_STRARRAY;
        e->elemType = 0;
        if (empty) return 0;
        e->rows = uint64_t(x->rows);
        e->cols = uint64_t(x->cols);
        e->dataBytes = 8 * x->count;
        const uint64_t pair_words = 2 * e->rows * e->cols;
        st = archive_write_words(a.fd, x->data, pair_words, a.swapped);
        if (!st && !archive_write_exact(a.fd, static_cast<const uint64_t*>(x->data) + pair_words,
                                        e->dataBytes - 8 * pair_words))
            st = ARCHIVE_SHORT_WRITE;
        break;
    }
    case ARRAY: {
        e->kind = ARCHIVE_KIND_ARRAY;
        e->elemType = ARCHIVE_ELEM_DOUBLE;
        if (empty) return a.swapped ? ARCHIVE_EMPTY_SWAPPED : 0;
        e->ndims = uint32_t(x->rows);
        e->isComplex = c;
        e->rows = e->cols = 0;
        const double* orders = static_cast<const double*>(x->data);
        uint64_t product = 1;
        for (int64_t k = 0; k < x->rows; ++k) product *= uint64_t(std::trunc(orders[k]));
        const uint64_t words = uint64_t(x->rows) + product * (1 + c);
        e->dataBytes = 8 * words;
        st = archive_write_words(a.fd, x->data, words, a.swapped);
        break;
    }
    case SPARSEMAT: {
        e->kind = ARCHIVE_KIND_SPARSE;
        e->elemType = ARCHIVE_ELEM_DOUBLE;
        if (empty || !x->data) return a.swapped ? ARCHIVE_EMPTY_SWAPPED : 0;
        e->rows = uint64_t(x->rows);
        e->cols = uint64_t(x->cols);
        e->isComplex = c;
        uint64_t written = 0;
        st = archive_write_sparse_record(a.fd, static_cast<const sparseMatrix*>(x->data), &written,
                                         int(c), a.swapped);
        e->dataBytes = written;
        break;
    }
    case GSTRUCT:
        st = archive_write_struct(ws, a, e, x);
        break;
    default:
        return ARCHIVE_BAD_TYPE;
    }
    set_large(e);
    return st;
}

int64_t archive_value_bytes(WorkspaceInfo* ws, const ValueDescriptor* x) {
    switch (type_code(x)) {
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY:
        return (x->type & tw::EMPTY) ? 0 : int64_t(8 * x->count);
    case SCALAR:
        return 8;
    case SPARSEMAT:
        return int64_t(archive_sparse_bytes(x));
    case GSTRUCT:
        return int64_t(archive_struct_record_bytes(ws, x));
    default:
        return -1;
    }
}
