// odareadsome(filename, varname, index, orders): a run of consecutive
// elements of a stored matrix, array, string or string array, in storage
// order, shaped by orders; nothing else of the variable is read. A run that
// starts before the first element or has no elements is refused (15) before
// anything is read.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

namespace {

// The numbers of a SCALAR or one-column MAT operand.
std::vector<double> numbers(const ValueDescriptor* v) {
    // The values are copied untruncated. A MAT without data gives an empty vector, which the
    // handler refuses as ARCHIVE_OUTSIDE.
    if (type_code(v) == SCALAR) return {v->inl.d};
    const auto* d = static_cast<const double*>(v->data);
    return std::vector<double>(d, d + (v->data ? v->rows : 0));
}

// The handler fills and checks this before a reader sees it: both vectors are non-empty, every
// index and order truncates to at least 1 and lies below 2^53, and n is the overflow-checked
// product of the orders. Index entries keep their fractions, so readers truncate them on use.
struct Run {
    std::vector<double> index;
    std::vector<uint64_t> orders;
    uint64_t n = 1; // elements of the run
};

// Puts n doubles (two blocks when complex) read at real_at and imag_at into
// slot as a MAT (one or two orders) or an ARRAY shaped by the orders.
int read_numbers(ArchiveFile& a, const Run& run, bool complex, uint64_t real_at, uint64_t imag_at,
                 ValueDescriptor* out) {
    // Three or more orders make an ARRAY, whose block begins with the orders themselves. Complex
    // orders 2, 3, 4 take 3 + 2 * 24 = 51 words: real parts start at word 3, imaginary parts at
    // word 27.
    const uint64_t lead = run.orders.size() > 2 ? run.orders.size() : 0;
    const uint64_t words = lead + run.n * (complex ? 2 : 1);
    auto* data = static_cast<double*>(malloc(8 * words));
    if (!data) return -ERR_NO_MEMORY;
    for (uint64_t k = 0; k < lead; ++k) data[k] = double(run.orders[k]);
    double* elements = data + lead;
    bool ok = archive_seek(a.fd, real_at) && archive_read_exact(a.fd, elements, 8 * run.n);
    if (ok && complex)
        ok = archive_seek(a.fd, imag_at) && archive_read_exact(a.fd, elements + run.n, 8 * run.n);
    if (!ok) {
        free(data);
        return ARCHIVE_SHORT_READ;
    }
    // Only the elements came from the file; the leading orders were written here in native byte
    // order and must not be swapped.
    if (a.swapped) archive_swap_words(elements, int64_t(words - lead));
    out->data = data;
    out->count = words;
    out->type = (lead ? ARRAY : MAT) | (complex ? tw::COMPLEX : 0);
    // For an ARRAY, rows holds the number of orders and cols is 0. A MAT with a single order
    // becomes a column.
    out->rows = lead ? int64_t(lead) : int64_t(run.orders[0]);
    out->cols = lead ? 0 : (run.orders.size() > 1 ? int64_t(run.orders[1]) : 1);
    return 0;
}

// The start position from (row, column) of a matrix or string array.
uint64_t start_of(const Run& run, uint64_t cols) {
    // One index is already a position counted from 1. Otherwise rows are stored one after another,
    // so row 3, column 2 of a 5-column matrix is (3 - 1) * 5 + 2 = 12.
    if (run.index.size() == 1) return uint64_t(std::trunc(run.index[0]));
    const double s = (std::trunc(run.index[0]) - 1) * double(cols) + std::trunc(run.index[1]);
    // A start that does not fit 64 bits becomes 0, which the callers refuse as outside; converting
    // such a double directly would be undefined.
    return s < 1 || s >= 18446744073709551616.0 ? 0 : uint64_t(s);
}

// The size implied by rows, columns and complexity must equal dataBytes before any position is
// trusted. A variable stored with no data passes that test but counts as zero elements, so every
// run on it is outside.
int read_matrix(ArchiveFile& a, const archiveVarEntry& e, const Run& run, ValueDescriptor* out) {
    uint64_t total, bytes;
    const bool complex = e.isComplex != 0;
    if (!archive_mul_ok(e.rows, e.cols, &total) ||
        !archive_mul_ok(total, complex ? 16 : 8, &bytes) ||
        (bytes != e.dataBytes && e.dataBytes != 0) || e.elemType != ARCHIVE_ELEM_DOUBLE)
        return ARCHIVE_SHORT_READ;
    if (e.dataBytes == 0) total = 0;
    const uint64_t s = start_of(run, e.cols);
    // Tested in this order so that neither subtraction can wrap. With 12 elements, start 10 allows
    // a run of at most 3.
    if (s < 1 || s - 1 > total || run.n > total - (s - 1)) return ARCHIVE_OUTSIDE;
    const uint64_t at = a.data_at(e) + 8 * (s - 1);
    // All real parts precede all imaginary parts, so the imaginary run lies total words after the
    // real one.
    return read_numbers(a, run, complex, at, at + 8 * total, out);
}

// The stored data is the array's orders followed by its elements. One index is taken as a position
// among the elements; otherwise there must be one index per dimension.
int read_array(ArchiveFile& a, const archiveVarEntry& e, const Run& run, ValueDescriptor* out) {
    const bool complex = e.isComplex != 0;
    if (e.elemType != ARCHIVE_ELEM_DOUBLE || e.dataBytes % 8 || uint64_t(e.ndims) > e.dataBytes / 8)
        return ARCHIVE_SHORT_READ;
    uint64_t s;
    if (run.index.size() == 1) {
        s = uint64_t(std::trunc(run.index[0]));
    } else {
        if (run.index.size() != e.ndims) return ARCHIVE_NOT_CONFORMABLE;
        std::vector<double> orders(e.ndims);
        // Reads from the current file position without a seek, so nothing may move it between
        // archive_locate and this point.
        if (!archive_read_exact(a.fd, orders.data(), 8 * uint64_t(e.ndims)))
            return ARCHIVE_SHORT_READ;
        if (a.swapped) archive_swap_words(orders.data(), e.ndims);
        s = uint64_t(std::trunc(run.index[e.ndims - 1]));
        uint64_t stride = 1;
        // The last dimension varies fastest, so stride grows from the back. For orders 2, 3, 4 and
        // index (2, 1, 3), s starts at 3, gains 0 * 4, then 1 * 12, and ends at 15.
        for (uint32_t k = e.ndims - 1; k-- > 0;) {
            const double order = std::trunc(orders[k + 1]);
            // Written as a negated range test so that a NaN order is refused too.
            if (!(order >= 0 && order < 9007199254740992.0) ||
                !archive_mul_ok(stride, uint64_t(order), &stride))
                return ARCHIVE_SHORT_READ;
            uint64_t step;
            if (!archive_mul_ok(uint64_t(std::trunc(run.index[k])) - 1, stride, &step) ||
                __builtin_add_overflow(s, step, &s))
                return ARCHIVE_OUTSIDE;
        }
    }
    // m is the number of elements, the words left after the orders, halved when each element has
    // an imaginary part.
    const uint64_t m = (e.dataBytes / 8 - e.ndims) / (complex ? 2 : 1);
    if (s < 1 || s - 1 > m || run.n > m - (s - 1)) return ARCHIVE_OUTSIDE;
    const uint64_t at = a.data_at(e) + 8 * (e.ndims + s - 1);
    return read_numbers(a, run, complex, at, at + (e.dataBytes - 8 * uint64_t(e.ndims)) / 2, out);
}

// A string run takes one start and one length; more entries in either raise ERR_NOT_SCALAR.
int read_string(ArchiveFile& a, const archiveVarEntry& e, const Run& run, ValueDescriptor* out) {
    if (run.index.size() > 1 || run.orders.size() > 1) return -ERR_NOT_SCALAR;
    if (e.cols < 1 || e.cols > e.dataBytes)
        return e.dataBytes == 0 ? ARCHIVE_OUTSIDE : ARCHIVE_SHORT_READ;
    const uint64_t i = uint64_t(std::trunc(run.index[0])), k = run.orders[0];
    // cols includes the terminating zero, which cannot be part of a run. For "hello" (cols 6),
    // start 2 with length 4 passes as 5 <= 5, but start 3 with length 4 is outside.
    if (i - 1 > e.cols || k + 1 > e.cols - (i - 1)) return ARCHIVE_OUTSIDE;
    // The zeroed extra byte terminates the copy, since a run may stop in the middle of the stored
    // text.
    auto* text = static_cast<char*>(calloc(words_for_bytes(k + 1), 8));
    if (!text) return -ERR_NO_MEMORY;
    if (!archive_seek(a.fd, a.data_at(e) + i - 1) || !archive_read_exact(a.fd, text, k)) {
        free(text);
        return ARCHIVE_SHORT_READ;
    }
    value_set_string(out, text, int64_t(k + 1));
    return 0;
}

// Reads only the offset and size pairs of the run, then its texts in one piece, and rebuilds them
// as a block of 64-bit pairs followed by the texts. Stored pairs take 8 bytes when intWidth is
// below 8, else 16.
int read_strarray(ArchiveFile& a, const archiveVarEntry& e, const Run& run, ValueDescriptor* out) {
    const bool narrow = e.intWidth < 8;
    const uint64_t width = narrow ? 8 : 16;
    uint64_t total, table;
    if (!archive_mul_ok(e.rows, e.cols, &total) || !archive_mul_ok(total, width, &table) ||
        table > e.dataBytes)
        return ARCHIVE_SHORT_READ;
    uint64_t n = run.orders[0];
    if (run.orders.size() > 1 && !archive_mul_ok(n, run.orders[1], &n)) return ARCHIVE_OUTSIDE;
    const uint64_t s = start_of(run, e.cols);
    if (s < 1 || s - 1 > total || n > total - (s - 1)) return ARCHIVE_OUTSIDE;
    if (e.intWidth > 8 && n * 16 > 0xFFFFFFFFull) return ARCHIVE_TOO_LARGE;
    std::vector<uint64_t> pairs(2 * n);
    if (!archive_seek(a.fd, a.data_at(e) + (s - 1) * width) ||
        !archive_read_exact(a.fd, pairs.data(), n * width))
        return ARCHIVE_SHORT_READ;
    if (narrow) {
        const auto* w32 = reinterpret_cast<const uint32_t*>(pairs.data());
        // Widens in place from the back: the 32-bit values fill the front half of the buffer, and
        // going forward would overwrite values not yet read.
        for (uint64_t i = 2 * n; i-- > 0;) pairs[i] = a.swapped ? byte_swap32(w32[i]) : w32[i];
    } else if (a.swapped) {
        archive_swap_words(pairs.data(), int64_t(2 * n));
    }
    // The run's texts are expected to lie together from the first string's offset on, so the sum
    // of their sizes is the length to read.
    const uint64_t first = pairs[0], area = e.dataBytes - table;
    uint64_t texts = 0;
    for (uint64_t i = 0; i < n; ++i) texts += pairs[2 * i + 1];
    if (first > area || texts > area - first) return ARCHIVE_SHORT_READ;
    const uint64_t padded = archive_round8(texts);
    if (e.intWidth > 8 && n * 16 + padded > 0xFFFFFFFFull) return ARCHIVE_PART_TOO_LARGE;
    auto* block = static_cast<char*>(calloc(words_for_bytes(16 * n + padded), 8));
    if (!block) return -ERR_NO_MEMORY;
    auto* result = reinterpret_cast<uint64_t*>(block);
    char* text = block + 16 * n;
    bool ok =
        archive_seek(a.fd, a.data_at(e) + table + first) && archive_read_exact(a.fd, text, texts);
    for (uint64_t i = 0; ok && i < n; ++i) {
        // Offsets are rebased to the run: stored offsets 10 and 14 with sizes 4 and 3 become 0 and
        // 4 within 7 bytes. Each string must stay inside those bytes and end in a zero.
        const uint64_t offset = pairs[2 * i] - first, size = pairs[2 * i + 1];
        ok = pairs[2 * i] >= first && size >= 1 && offset <= texts && size <= texts - offset &&
             text[offset + size - 1] == 0;
        result[2 * i] = offset;
        result[2 * i + 1] = size;
    }
    if (!ok) {
        free(block);
        return ARCHIVE_SHORT_READ;
    }
    out->type = STRARRAY;
    out->data = block;
    out->count = words_for_bytes(16 * n + padded);
    out->rows = int64_t(run.orders[0]);
    out->cols = run.orders.size() > 1 ? int64_t(run.orders[1]) : 1;
    return 0;
}

} // namespace

// Operand type errors are raised at once, whereas bad ranges only set st and come back as an error
// code. The readers build their value in result, because the operands are still needed for the
// lookup.
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadsome) {
    if (int err = archive_check_operands(ctx, stack, top, 4, -1))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 3];
    const ValueDescriptor* index = &args[2];
    const ValueDescriptor* orders = &args[3];
    if (type_code(orders) != SCALAR) {
        if (orders->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        if (type_code(orders) != MAT) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        if (orders->cols > 1) return raise_error(ws, stack, hash, top, ERR_NOT_COLUMN);
    }
    if (type_code(index) != SCALAR) {
        if (type_code(index) != MAT) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        if (index->cols > 1) return raise_error(ws, stack, hash, top, ERR_NOT_COLUMN);
    }
    if (type_code(&args[1]) != STRING || type_code(&args[0]) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    Run run;
    int st = 0;
    try {
        run.index = numbers(index);
        for (double o : numbers(orders)) {
            const double t = std::trunc(o);
            // The negated test also catches NaN. After a failure zeros are pushed, so no
            // out-of-range double is converted to an integer.
            if (!(t >= 1 && t < 9007199254740992.0)) st = ARCHIVE_OUTSIDE;
            run.orders.push_back(st ? 0 : uint64_t(t));
            if (!st && !archive_mul_ok(run.n, uint64_t(t), &run.n)) st = ARCHIVE_OUTSIDE;
        }
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    if (run.index.empty() || run.orders.empty()) st = ARCHIVE_OUTSIDE;
    for (double i : run.index)
        if (!(std::trunc(i) >= 1 && i < 9007199254740992.0)) st = ARCHIVE_OUTSIDE;
    ArchiveFile a;
    archiveVarEntry e;
    ValueDescriptor result{};
    if (st == 0) st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    if (st == 0) {
        try {
            switch (e.kind) {
            case ARCHIVE_KIND_MATRIX:
                st = read_matrix(a, e, run, &result);
                break;
            case ARCHIVE_KIND_ARRAY:
                st = read_array(a, e, run, &result);
                break;
            case ARCHIVE_KIND_STRING:
                st = read_string(a, e, run, &result);
                break;
            case ARCHIVE_KIND_STRARRAY:
                st = read_strarray(a, e, run, &result);
                break;
            default:
                st = -ERR_INVALID_ARGUMENT;
                break;
            }
        } catch (const std::bad_alloc&) {
            st = -ERR_NO_MEMORY;
        }
    }
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    // The operands are released before args[0] is overwritten, as that slot still holds the
    // filename.
    archive_release_args(ws, args, 4);
    if (st)
        archive_set_error_code(&args[0], st);
    else
        args[0] = result;
    return top - 3;
}
