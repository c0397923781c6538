// Row selection and deletion: vec (the columns stacked into one), packr (the
// rows without missing values), selif and delif (the rows a column of flags
// selects or deletes) and delrows (the rows not listed by number). The
// compacting handlers work in place on a buffer the slot owns and copy a
// borrowed one first.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"
#include "huge_pages.h"
#include "linalg.h"
#include "mkl.h"
#include "ops/ew_parallel.h"

namespace {

// Every missing value and quiet NaN; infinities are numbers.
inline bool is_missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0;
}

// Only an element equal to 0.0 is false; NaN and missing values are true.
inline bool is_true(double x) {
    return !(x == 0.0);
}

double missing_dot() {
    double d;
    const uint64_t bits = MISSING_DOT_BITS;
    std::memcpy(&d, &bits, 8);
    return d;
}

// x becomes the 1 x 1 MAT holding the plain missing value, owning its word.
int set_no_row_left(WorkspaceInfo* ws, ValueDescriptor* x) {
    auto* word = static_cast<double*>(std::malloc(sizeof(double)));
    if (!word) return ERR_NO_MEMORY;
    *word = missing_dot();
    value_drop_metadata(ws, x);
    value_release(ws, x);
    value_set_matrix(x, word, 1, 1);
    x->inl.u = 0;
    return 0;
}

// The data of x as a buffer x may change: its own, or a copy of a borrowed one.
double* writable_words(ValueDescriptor* x) {
    if (value_owns_data(x)) return static_cast<double*>(x->data);
    auto* copy = static_cast<double*>(std::malloc((x->count ? x->count : 1) * sizeof(double)));
    if (copy) std::memcpy(copy, x->data, x->count * sizeof(double));
    return copy;
}

// Compacts the rows of a MAT for which keep(row) holds, in place over a
// writable buffer; 0 or 30.
template <class Keep> int compact_matrix_rows(WorkspaceInfo* ws, ValueDescriptor* x, Keep keep) {
    const int64_t rows = x->rows, cols = x->cols;
    const bool complex = value_is_complex(x);
    double* buf = writable_words(x);
    if (!buf) return ERR_NO_MEMORY;
    const bool copied = buf != x->data;
    double* im = buf + rows * cols;
    int64_t k = 0;
    for (int64_t r = 0; r < rows; ++r) {
        if (!keep(buf + r * cols, r)) continue;
        if (k != r) {
            std::memmove(buf + k * cols, buf + r * cols, size_t(cols) * sizeof(double));
            if (complex) std::memmove(im + k * cols, im + r * cols, size_t(cols) * sizeof(double));
        }
        ++k;
    }
    if (k == 0) {
        if (copied) std::free(buf);
        return set_no_row_left(ws, x);
    }
    if (copied) {
        x->data = buf;
        x->type &= ~tw::NOT_OWNED;
    }
    if (k == rows) return 0;
    if (complex) std::memmove(buf + k * cols, im, size_t(k * cols) * sizeof(double));
    const uint64_t words = uint64_t(k * cols) * (complex ? 2 : 1);
    if (auto* shrunk = static_cast<double*>(std::realloc(buf, words * sizeof(double))))
        x->data = shrunk;
    x->count = words;
    x->rows = k;
    return 0;
}

// The kept rows (cols entries each, flagged in keep) of a STRARRAY packed
// into a fresh block: entries first, then their texts with running offsets.
int pack_string_rows(WorkspaceInfo* ws, ValueDescriptor* x, const std::vector<char>& keep,
                     int64_t k) {
    const int64_t rows = x->rows, cols = x->cols;
    const auto* entries = static_cast<const StringArrayEntry*>(x->data);
    const char* text = static_cast<const char*>(x->data) + rows * cols * sizeof(StringArrayEntry);
    uint64_t text_bytes = 0;
    for (int64_t r = 0; r < rows; ++r)
        if (keep[r])
            for (int64_t j = 0; j < cols; ++j) text_bytes += entries[r * cols + j].size;
    const uint64_t head = uint64_t(k * cols) * sizeof(StringArrayEntry);
    const uint64_t words = words_for_bytes(head + text_bytes);
    auto* block = static_cast<char*>(std::calloc(words ? words : 1, 8));
    if (!block) return ERR_NO_MEMORY;
    auto* out = reinterpret_cast<StringArrayEntry*>(block);
    char* out_text = block + head;
    uint64_t offset = 0, e = 0;
    for (int64_t r = 0; r < rows; ++r) {
        if (!keep[r]) continue;
        for (int64_t j = 0; j < cols; ++j, ++e) {
            const StringArrayEntry& src = entries[r * cols + j];
            out[e] = {offset, src.size};
            std::memcpy(out_text + offset, text + src.offset, src.size);
            offset += src.size;
        }
    }
    value_release(ws, x);
    x->type &= ~tw::NOT_OWNED;
    x->data = block;
    x->count = words;
    x->rows = k;
    return 0;
}

// The rows of one block (rows x cols, row after row) whose flag is kept, copied
// in their order from row r0 to r1 into to (which holds exactly those rows).
inline double* copy_kept_rows(const double* from, int64_t cols, const double* flags, bool select,
                              int64_t r0, int64_t r1, double* to) {
    if (cols == 1) {
        for (int64_t r = r0; r < r1; ++r)
            if (is_true(flags[r]) == select) *to++ = from[r];
        return to;
    }
    for (int64_t r = r0; r < r1; ++r) {
        if (is_true(flags[r]) != select) continue;
        const double* row = from + r * cols;
        for (int64_t j = 0; j < cols; ++j) to[j] = row[j];
        to += cols;
    }
    return to;
}

// The rows of a MAT whose flag is kept (selif) or dropped (delif), gathered
// into a fresh block of their size: the rows are counted, then copied, in
// pieces on the worker threads where the matrix is large. A matrix whose rows
// all stay keeps its buffer when it owns it; the type word, and so the
// matrix's column metadata, stays. 0 or 30.
int gather_matrix_rows(WorkspaceInfo* ws, ValueDescriptor* x, const double* flags, bool select) {
    const int64_t rows = x->rows, cols = x->cols;
    const bool complex = value_is_complex(x);
    const int threads =
        rows * cols < ew::PARALLEL_MIN_ELEMENTS || rows < 2 ? 1 : mkl::mkl_get_max_threads();
    const int64_t pieces = threads <= 1 ? 1 : std::min<int64_t>(rows, int64_t(threads) * 4);
    std::vector<int64_t> kept(size_t(pieces) + 1, 0);
    auto piece_start = [&](int64_t p) { return rows * p / pieces; };
    auto in_pieces = [&](auto&& body) {
        if (pieces == 1) {
            body(0);
            return;
        }
        tbb::task_arena arena(threads);
        arena.execute([&] { tbb::parallel_for(int64_t(0), pieces, [&](int64_t p) { body(p); }); });
    };
    in_pieces([&](int64_t p) {
        int64_t n = 0;
        for (int64_t r = piece_start(p), end = piece_start(p + 1); r < end; ++r)
            n += is_true(flags[r]) == select;
        kept[size_t(p) + 1] = n;
    });
    for (int64_t p = 0; p < pieces; ++p) kept[size_t(p) + 1] += kept[size_t(p)];
    const int64_t k = kept[size_t(pieces)];
    if (k == 0) return set_no_row_left(ws, x);
    if (k == rows && value_owns_data(x)) return 0;
    const uint64_t part_words = uint64_t(k * cols);
    const uint64_t words = part_words * (complex ? 2 : 1);
    const size_t bytes = size_t(words) * sizeof(double);
    auto* out = static_cast<double*>(std::malloc(bytes));
    if (!out) return ERR_NO_MEMORY;
    advise_huge_pages(out, bytes);
    const auto* src = static_cast<const double*>(x->data);
    in_pieces([&](int64_t p) {
        const int64_t r0 = piece_start(p), r1 = piece_start(p + 1);
        const uint64_t at = uint64_t(kept[size_t(p)] * cols);
        copy_kept_rows(src, cols, flags, select, r0, r1, out + at);
        if (complex)
            copy_kept_rows(src + rows * cols, cols, flags, select, r0, r1, out + part_words + at);
    });
    if (value_owns_data(x)) std::free(x->data);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    x->count = words;
    x->rows = k;
    return 0;
}

int select_rows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const uint32_t* frame_base, int top, bool select) {
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* e = &stack[top];
    if (type_code(x) == SCALAR) {
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (x->type & tw::TARGET) {
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    if (type_code(e) == SCALAR) {
        if (value_scalar_to_matrix(e)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(e) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (e->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    if (e->rows != x->rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    const auto* flags = static_cast<const double*>(e->data);
    auto keep_row = [&](int64_t r) { return is_true(flags[r]) == select; };
    int err = 0;
    switch (type_code(x)) {
    case MAT:
        err = gather_matrix_rows(ws, x, flags, select);
        break;
    case STRARRAY: {
        std::vector<char> keep(size_t(x->rows));
        int64_t k = 0;
        for (int64_t r = 0; r < x->rows; ++r) k += keep[r] = keep_row(r);
        if (k == 0)
            err = set_no_row_left(ws, x);
        else if (k != x->rows)
            err = pack_string_rows(ws, x, keep, k);
        break;
    }
    case STRING:
        if (!keep_row(0)) {
            value_release(ws, x);
            value_set_missing(x);
            x->rows = x->cols = 1;
            x->count = 1;
        }
        break;
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (err) return raise_error(ws, stack, holder, top, err);
    value_release(ws, e);
    return top - 1;
}

} // namespace

int intrinsic_vec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, int top) {
    if (int err = matrix_frame_check(stack, frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top];
    const uint32_t code = type_code(x);
    if (code == SCALAR || code == STRING) return top;
    if (code != MAT && code != STRARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const int64_t rows = x->rows, cols = x->cols, n = rows * cols;
    if (rows == 1 || cols == 1) {
        if (code == MAT) value_drop_metadata(ws, x);
        x->rows = n;
        x->cols = 1;
        return top;
    }
    void* block;
    uint64_t words = x->count;
    if (code == MAT) {
        auto* out = static_cast<double*>(std::malloc(words * sizeof(double)));
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const auto* src = static_cast<const double*>(x->data);
        transpose_real(src, rows, cols, out);
        if (value_is_complex(x)) transpose_real(src + n, rows, cols, out + n);
        block = out;
    } else {
        const auto* entries = static_cast<const StringArrayEntry*>(x->data);
        const char* text = static_cast<const char*>(x->data) + n * sizeof(StringArrayEntry);
        auto* out = static_cast<char*>(std::calloc(words ? words : 1, 8));
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        auto* out_entries = reinterpret_cast<StringArrayEntry*>(out);
        char* out_text = out + n * sizeof(StringArrayEntry);
        uint64_t offset = 0, k = 0;
        for (int64_t j = 0; j < cols; ++j)
            for (int64_t i = 0; i < rows; ++i, ++k) {
                const StringArrayEntry& src = entries[i * cols + j];
                out_entries[k] = {offset, src.size};
                std::memcpy(out_text + offset, text + src.offset, src.size);
                offset += src.size;
            }
        block = out;
    }
    value_release(ws, x);
    x->type &= ~tw::NOT_OWNED;
    x->data = block;
    x->count = words;
    x->rows = n;
    x->cols = 1;
    return top;
}

int intrinsic_packr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR) {
        if (is_missing(x->inl.d)) x->inl.u = MISSING_DOT_BITS;
        return top;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const int64_t cols = x->cols;
    const int err = compact_matrix_rows(ws, x, [cols](const double* row, int64_t) {
        for (int64_t j = 0; j < cols; ++j)
            if (is_missing(row[j])) return false;
        return true;
    });
    if (err) return raise_error(ws, stack, holder, top, err);
    return top;
}

int intrinsic_selif(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return select_rows(ws, stack, holder, frame_base, top, true);
}

int intrinsic_delif(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return select_rows(ws, stack, holder, frame_base, top, false);
}

int intrinsic_delrows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* idx = &stack[top];
    if (type_code(x) == SCALAR) {
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (x->type & tw::TARGET) {
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    if (type_code(idx) == SCALAR) {
        if (value_scalar_to_matrix(idx)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(idx) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (idx->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    const auto* list = static_cast<const double*>(idx->data);
    const int64_t rows = x->rows, cols = x->cols;
    for (int64_t i = 0; i < idx->rows; ++i) {
        const double v = list[i];
        if (v != v) {
            intrinsic_errorf(ws, "Error in '%s': element %d of second input: '%f' is invalid\n",
                             "delrows", int(i + 1), v);
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        }
        if (truncate_to_int64(v) > rows || v >= 9223372036854775808.0) {
            intrinsic_errorf(ws,
                             "Error in '%s': element %d of second input: '%.0f' is greater than "
                             "rows of the target matrix\n",
                             "delrows", int(i + 1), v);
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        }
    }
    if (type_code(x) != MAT && type_code(x) != STRARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (idx->type & tw::EMPTY) {
        value_release(ws, idx);
        return top - 1;
    }
    std::vector<char> keep(size_t(rows), 1);
    for (int64_t i = 0; i < idx->rows; ++i) {
        const int64_t n = truncate_to_int64(list[i]);
        if (n == 0) return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
        // INT64_MIN stands for a magnitude beyond any row count.
        if (n == INT64_MIN || -n > rows)
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        keep[size_t(n > 0 ? n - 1 : rows + n)] = 0;
    }
    int64_t k = 0;
    for (int64_t r = 0; r < rows; ++r) k += keep[r];
    if (type_code(x) == STRARRAY) {
        if (k == 0) {
            auto* block = static_cast<uint64_t*>(std::malloc(3 * sizeof(uint64_t)));
            if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            block[0] = 0;
            block[1] = 1;
            block[2] = 0;
            value_release(ws, x);
            x->type = (x->type & ~(tw::NOT_OWNED | tw::TYPE_MASK)) | STRARRAY | tw::EMPTY;
            x->data = block;
            x->count = 3;
            x->rows = x->cols = 1;
        } else if (k != rows) {
            if (int err = pack_string_rows(ws, x, keep, k))
                return raise_error(ws, stack, holder, top, err);
        }
        value_release(ws, idx);
        return top - 1;
    }
    if (k == 0) {
        value_drop_metadata(ws, x);
        value_release(ws, x);
        if (value_set_empty(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else {
        const bool complex = value_is_complex(x);
        const uint64_t words = uint64_t(k * cols) * (complex ? 2 : 1);
        auto* out = static_cast<double*>(std::malloc((words ? words : 1) * sizeof(double)));
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const auto* src = static_cast<const double*>(x->data);
        double* to = out;
        for (int part = 0; part < (complex ? 2 : 1); ++part) {
            const double* block = src + part * rows * cols;
            for (int64_t r = 0; r < rows; ++r)
                if (keep[r]) {
                    std::memcpy(to, block + r * cols, size_t(cols) * sizeof(double));
                    to += cols;
                }
        }
        if (value_owns_data(x)) std::free(x->data);
        x->type &= ~tw::NOT_OWNED;
        x->data = out;
        x->count = words;
        x->rows = k;
    }
    value_release(ws, idx);
    return top - 1;
}
