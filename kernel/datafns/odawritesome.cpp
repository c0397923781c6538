// odawritesome(filename, x, varname, index): the elements of x replace, in
// storage order, as many stored elements as x holds from the element index
// designates. Matrices, arrays and strings are written in place and never
// extended, the elements they replace saved first in a rollback journal
// (archive_journal.cpp); a string array shrinks in place or is rebuilt
// behind the data when its texts grow. An index before the first element is
// refused (15) before anything is written, since such a write would land in
// the data of another variable.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

namespace {

// x as numbers: its real block, the imaginary block behind it, the count.
struct Numbers {
    const double* data = nullptr;
    uint64_t count = 0;
    bool complex = false;
};

bool numbers_of(const ValueDescriptor* x, Numbers* n) {
    n->complex = value_is_complex(x);
    switch (type_code(x)) {
    case SCALAR:
        n->data = &x->inl.d;
        n->count = 1;
        n->complex = false;
        return true;
    case MAT:
        n->data = static_cast<const double*>(x->data);
        n->count = uint64_t(x->rows) * uint64_t(x->cols);
        return true;
    case ARRAY: {
        const auto* d = static_cast<const double*>(x->data);
        uint64_t c = 1;
        for (int64_t k = 0; k < x->rows; ++k) c *= uint64_t(std::trunc(d[k]));
        n->data = d + x->rows;
        n->count = c;
        return true;
    }
    default:
        return false;
    }
}

int write_numbers(ArchiveFile& a, uint64_t real_at, uint64_t imag_at, const Numbers& x) {
    if (!archive_seek(a.fd, real_at)) return ARCHIVE_SHORT_WRITE;
    if (int st = archive_write_words(a.fd, x.data, x.count, a.swapped)) return st;
    if (!x.complex) return 0;
    if (!archive_seek(a.fd, imag_at)) return ARCHIVE_SHORT_WRITE;
    return archive_write_words(a.fd, x.data + x.count, x.count, a.swapped);
}

int check_complex(const archiveVarEntry& e, const Numbers& x) {
    if (x.complex && !e.isComplex) return ARCHIVE_COMPLEX_INTO_REAL;
    if (!x.complex && e.isComplex) return ARCHIVE_REAL_INTO_COMPLEX;
    return 0;
}

// The pair table of a stored string array in host order, 64-bit words.
struct Pairs {
    std::vector<uint64_t> w;
    uint64_t width; // bytes per pair in the file
};

int read_pairs(ArchiveFile& a, uint64_t at, uint64_t n, Pairs* p) {
    p->w.assign(2 * n, 0);
    if (!archive_seek(a.fd, at) || !archive_read_exact(a.fd, p->w.data(), n * p->width))
        return ARCHIVE_SHORT_READ;
    if (p->width == 8) {
        const auto* w32 = reinterpret_cast<const uint32_t*>(p->w.data());
        for (uint64_t i = 2 * n; i-- > 0;) p->w[i] = a.swapped ? byte_swap32(w32[i]) : w32[i];
    } else if (a.swapped) {
        archive_swap_words(p->w.data(), int64_t(2 * n));
    }
    return 0;
}

// Pairs first .. first + n - 1 of words at file offset at, in file form.
int write_pairs(ArchiveFile& a, uint64_t at, const uint64_t* words, uint64_t n, uint64_t width) {
    std::vector<char> out(n * width);
    for (uint64_t i = 0; i < 2 * n; ++i) {
        if (width == 8) {
            uint32_t v = uint32_t(words[i]);
            if (a.swapped) v = byte_swap32(v);
            memcpy(&out[4 * i], &v, 4);
        } else {
            uint64_t v = a.swapped ? byte_swap64(words[i]) : words[i];
            memcpy(&out[8 * i], &v, 8);
        }
    }
    if (!archive_seek(a.fd, at) || !archive_write_exact(a.fd, out.data(), out.size()))
        return ARCHIVE_SHORT_WRITE;
    return 0;
}

int write_bytes(ArchiveFile& a, uint64_t at, const void* p, uint64_t n) {
    return archive_seek(a.fd, at) && archive_write_exact(a.fd, p, n) ? 0 : ARCHIVE_SHORT_WRITE;
}

// Writes runs where they lie through a rollback journal of their stored
// bytes, so that a cut or a failed write leaves the old elements or the new
// ones, never a mixture. One run inside one page of the file goes directly:
// a fatal signal stops a write only between the pages it copies, and an
// overwrite inside the file needs no room on the disk, so that write is
// whole or absent as the record's own write is.
template <class Write>
int write_in_place(ArchiveFile& a, const ArchiveRun* runs, size_t n, const Write& write) {
    constexpr uint64_t page = 4096;
    if (runs[0].bytes == 0) return 0;
    if (n == 1 && runs[0].at / page == (runs[0].at + runs[0].bytes - 1) / page) return write();
    if (int st = archive_journal_begin(a, runs, n)) return st;
    if (int st = write()) return archive_journal_undo(a, st);
    return archive_journal_end(a);
}

// Replaces the run of stored string-array elements from position p by the
// elements of x (a STRING is one element).
int write_strarray(ArchiveFile& a, size_t k, const ValueDescriptor* x, uint64_t p) {
    const archiveVarEntry& e = a.dir[k];
    std::vector<uint64_t> xp; // replacement pairs, offsets within x's texts
    const char* xt;
    if (type_code(x) == STRING) {
        xp = {0, uint64_t(x->cols)};
        xt = static_cast<const char*>(x->data);
    } else {
        const uint64_t nx = uint64_t(x->rows) * uint64_t(x->cols);
        const auto* w = static_cast<const uint64_t*>(x->data);
        xp.assign(w, w + 2 * nx);
        xt = reinterpret_cast<const char*>(w + 2 * nx);
    }
    const uint64_t n = xp.size() / 2;
    uint64_t count;
    if (!archive_mul_ok(e.rows, e.cols, &count)) return ARCHIVE_SHORT_READ;
    if (p > count || n > count - p) return ARCHIVE_OUTSIDE;
    Pairs pairs;
    pairs.width = e.intWidth < 8 ? 8 : 16;
    uint64_t table;
    if (!archive_mul_ok(count, pairs.width, &table) || table > e.dataBytes)
        return ARCHIVE_SHORT_READ;
    if (e.intWidth > 8 && table > 0xFFFFFFFFull) return ARCHIVE_TOO_LARGE;
    const uint64_t start = a.data_at(e);
    if (int st = read_pairs(a, start, count, &pairs)) return st;
    std::vector<uint64_t>& w = pairs.w;
    const uint64_t area = e.dataBytes - table;
    const uint64_t off0 = p < count ? w[2 * p] : 0;
    uint64_t old_run = 0, new_run = 0, tail = 0;
    for (uint64_t i = p; i < p + n; ++i) old_run += w[2 * i + 1];
    for (uint64_t i = p + n; i < count; ++i) tail += w[2 * i + 1];
    for (uint64_t i = 0; i < n; ++i) new_run += xp[2 * i + 1];
    if (off0 > area || old_run > area - off0 || tail > area - off0 - old_run)
        return ARCHIVE_SHORT_READ;
    const uint64_t text_end = off0 + new_run + tail;
    if (e.intWidth < 8 && (text_end > 0xFFFFFFFFull || new_run > 0xFFFFFFFFull))
        return new_run == old_run ? ARCHIVE_TOO_LARGE : ARCHIVE_OFFSET_TOO_LARGE;
    if (e.intWidth > 8 && (text_end > 0xFFFFFFFFull || table > 0xFFFFFFFFull))
        return ARCHIVE_TOO_LARGE;
    // The run's pairs after the write, then the following pairs shifted.
    std::vector<uint64_t> run(2 * n);
    for (uint64_t i = 0; i < n; ++i) run[2 * i] = off0 + xp[2 * i], run[2 * i + 1] = xp[2 * i + 1];
    for (uint64_t i = p + n; i < count; ++i) w[2 * i] = w[2 * i] - old_run + new_run;
    std::vector<char> joined(new_run);
    for (uint64_t i = 0, at = 0; i < n; at += xp[2 * i + 1], ++i)
        memcpy(&joined[at], xt + xp[2 * i], xp[2 * i + 1]);
    const uint64_t texts = start + table;
    const uint64_t bytes = table + archive_round8(text_end);
    // The variable is built whole at target from the stored one: the pairs
    // before the run, the run, the pairs after it shifted, and their texts.
    auto rebuild = [&](uint64_t target) -> int {
        const uint64_t new_texts = target + table;
        std::vector<char> buffer(size_t(std::min<uint64_t>(ARCHIVE_MOVE_CHUNK, area ? area : 1)));
        if (p > 0) {
            if (int st = write_pairs(a, target, w.data(), p, pairs.width)) return st;
            if (archive_copy_range(a.fd, buffer.data(), texts, new_texts, off0))
                return ARCHIVE_SHORT_WRITE;
        }
        if (int st = write_pairs(a, target + p * pairs.width, run.data(), n, pairs.width))
            return st;
        if (int st = write_bytes(a, new_texts + off0, joined.data(), new_run)) return st;
        if (p + n < count) {
            if (int st = write_pairs(a, target + (p + n) * pairs.width, &w[2 * (p + n)],
                                     count - p - n, pairs.width))
                return st;
            if (archive_copy_range(a.fd, buffer.data(), texts + off0 + old_run,
                                   new_texts + off0 + new_run, tail))
                return ARCHIVE_SHORT_WRITE;
        }
        const char zeros[8] = {};
        return write_bytes(a, new_texts + text_end, zeros, bytes - table - text_end);
    };
    // Where it lies when it keeps or loses size; behind the data area when it
    // grows. Either way the archive is the old one until it is whole
    // (archive_apply_change).
    std::vector<archiveVarEntry> stored, dir;
    try {
        stored = a.dir;
        dir = a.dir;
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    archiveVarEntry& changed = dir[k];
    changed.dataBytes = bytes;
    uint64_t final_size = a.record.dataSize;
    if (new_run > old_run) {
        changed.dataOffset = a.record.dataSize;
        final_size += bytes;
    }
    return archive_apply_change(a, stored, dir, final_size, {{k, ARCHIVE_PRODUCED}},
                                [&](size_t, uint64_t at, archiveVarEntry*) { return rebuild(at); });
}

// The element position (from 0) that the index elements designate.
int position_of(ArchiveFile& a, const archiveVarEntry& e, const std::vector<double>& index,
                uint64_t* p) {
    for (double i : index)
        if (!(std::trunc(i) >= 1 && i < 9007199254740992.0)) return ARCHIVE_OUTSIDE;
    double k = std::trunc(index[0]);
    if (index.size() > 1 && (e.kind == ARCHIVE_KIND_MATRIX || e.kind == ARCHIVE_KIND_STRARRAY))
        k = std::trunc((std::trunc(index[0]) - 1) * double(e.cols) + std::trunc(index[1]));
    if (index.size() > 1 && e.kind == ARCHIVE_KIND_ARRAY) {
        if (index.size() != e.ndims) return ARCHIVE_NOT_CONFORMABLE;
        if (e.elemType != ARCHIVE_ELEM_DOUBLE || e.ndims > e.dataBytes / 8)
            return ARCHIVE_SHORT_READ;
        std::vector<double> orders(e.ndims);
        if (!archive_seek(a.fd, a.data_at(e)) ||
            !archive_read_exact(a.fd, orders.data(), 8 * uint64_t(e.ndims)))
            return ARCHIVE_SHORT_READ;
        if (a.swapped) archive_swap_words(orders.data(), e.ndims);
        k = std::trunc(index[e.ndims - 1]);
        double stride = 1;
        for (uint32_t j = e.ndims - 1; j-- > 0;) {
            stride *= std::trunc(orders[j + 1]);
            k += std::trunc(index[j] - 1) * stride;
        }
    }
    if (!(k >= 1 && k < 9007199254740992.0)) return ARCHIVE_OUTSIDE;
    *p = uint64_t(k) - 1;
    return 0;
}

int write_some(ArchiveFile& a, const ValueDescriptor* x, const char* name,
               const std::vector<double>& index) {
    if (a.swapped && strlen(name) >= size_t(ARCHIVE_NAME_SIZE)) return ARCHIVE_NAME_TOO_LONG;
    if (int st = archive_read_directory(a)) return st;
    const int64_t found = archive_find(a, name);
    if (found < 0) return ARCHIVE_NO_VARIABLE;
    archiveVarEntry& e = a.dir[size_t(found)];
    const uint32_t t = type_code(x);
    if (e.kind == ARCHIVE_KIND_STRING && index.size() > 1) return -ERR_NOT_SCALAR;
    const bool number = t == SCALAR || t == MAT || t == ARRAY;
    const bool text = t == STRING || t == STRARRAY;
    if (!((number && (e.kind == ARCHIVE_KIND_MATRIX || e.kind == ARCHIVE_KIND_ARRAY)) ||
          (text && (e.kind == ARCHIVE_KIND_STRING || e.kind == ARCHIVE_KIND_STRARRAY))))
        return ARCHIVE_BAD_TYPE;
    uint64_t p;
    if (int st = position_of(a, e, index, &p)) return st;
    const uint64_t data = a.data_at(e);
    if (e.kind == ARCHIVE_KIND_MATRIX || e.kind == ARCHIVE_KIND_ARRAY) {
        Numbers n;
        numbers_of(x, &n);
        const uint64_t lead = e.kind == ARCHIVE_KIND_ARRAY ? e.ndims : 0;
        if (e.elemType != ARCHIVE_ELEM_DOUBLE || lead > e.dataBytes / 8) return ARCHIVE_SHORT_READ;
        const uint64_t total = (e.dataBytes / 8 - lead) / (e.isComplex ? 2 : 1);
        if (e.kind == ARCHIVE_KIND_MATRIX) {
            uint64_t shape;
            if (!archive_mul_ok(e.rows, e.cols, &shape) || (shape != total && e.dataBytes != 0))
                return ARCHIVE_SHORT_READ;
        }
        if (p > total || n.count > total - p) return ARCHIVE_OUTSIDE;
        if (int st = check_complex(e, n)) return st;
        const uint64_t real_at = data + 8 * (lead + p);
        const ArchiveRun runs[2] = {{real_at, 8 * n.count}, {real_at + 8 * total, 8 * n.count}};
        return write_in_place(a, runs, n.complex ? 2 : 1,
                              [&] { return write_numbers(a, real_at, real_at + 8 * total, n); });
    }
    if (e.kind == ARCHIVE_KIND_STRING) {
        const char* s = static_cast<const char*>(x->data);
        uint64_t length = uint64_t(x->cols) - 1;
        if (t == STRARRAY) {
            if (x->rows * x->cols != 1) return ARCHIVE_OUTSIDE;
            const auto* w = static_cast<const uint64_t*>(x->data);
            s = reinterpret_cast<const char*>(w + 2) + w[0];
            length = w[1] - 1;
        }
        if (e.cols > e.dataBytes) return ARCHIVE_SHORT_READ;
        if (p + length >= e.cols) return ARCHIVE_OUTSIDE;
        const ArchiveRun run{data + p, length};
        return write_in_place(a, &run, 1, [&] { return write_bytes(a, data + p, s, length); });
    }
    return write_strarray(a, size_t(found), x, p);
}

} // namespace

ORVIK_ARCHIVE_HANDLER(intrinsic_odawritesome) {
    if (int err = archive_check_operands(ctx, stack, top, 4, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 3];
    if (type_code(&args[0]) != STRING || type_code(&args[2]) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    const ValueDescriptor* index = &args[3];
    std::vector<double> numbers;
    try {
        if (type_code(index) == SCALAR) {
            numbers = {index->inl.d};
        } else if (type_code(index) == MAT) {
            if (index->cols > 1) return raise_error(ws, stack, hash, top, ERR_NOT_COLUMN);
            const auto* d = static_cast<const double*>(index->data);
            numbers.assign(d, d + index->rows);
        } else {
            return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        }
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    ArchiveFile a;
    int st = numbers.empty() ? ARCHIVE_OUTSIDE : archive_open(a, &args[0], true);
    if (st == 0) {
        try {
            st = write_some(a, &args[1], archive_text(&args[2]), numbers);
        } catch (const std::bad_alloc&) {
            st = -ERR_NO_MEMORY;
        }
    }
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 4);
    archive_set_status(&args[0], st);
    return top - 3;
}
