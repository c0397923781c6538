// Reading the value of a matrix, array, string, string-array or saved
// procedure file in any of its three generations and either byte order.
// Every size that a header claims is checked for overflow and against the
// file's size before anything is allocated, and every string-array entry must
// lie inside the text area, so a truncated or hostile file is error 302
// instead of a huge allocation or a read past a buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "error_numbers.h"
#include "files.h"
#include "files/matrix_files.h"
#include "huge_pages.h"
#include "mkl.h"

namespace {

// A block of at least this size is read by the worker threads (as many as
// the BLAS uses), each its own pieces: the copy out of the page cache and the
// first touch of the block's fresh pages are most of a large load, and both
// go as fast as the threads that do them.
constexpr uint64_t PARALLEL_READ_BYTES = uint64_t(16) << 20;
constexpr uint64_t READ_PIECE_BYTES = uint64_t(4) << 20;

// True when count bytes at offset of fd arrive whole.
bool pread_all(int fd, char* to, uint64_t count, uint64_t offset) {
    while (count > 0) {
        const size_t want = count < uint64_t(FD_MAX_TRANSFER) ? size_t(count) : FD_MAX_TRANSFER;
        const ssize_t got = pread(fd, to, want, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        offset += uint64_t(got);
        count -= uint64_t(got);
    }
    return true;
}

constexpr uint32_t SWAPPED_LEGACY_MATRIX = 0xCDCDCDEE;
constexpr uint32_t SWAPPED_LEGACY_STRING = 0xCFCFCFEE;
constexpr uint32_t KIND_COMPLEX = 0x8086;

bool mul_ok(uint64_t a, uint64_t b, uint64_t* out) {
    return !__builtin_mul_overflow(a, b, out);
}

bool is_text_kind_flag(uint32_t f) {
    return f == 29 || f == 141;
}
bool is_text_array_kind_flag(uint32_t f) {
    return f == 31 || f == 143;
}

class Reader {
  public:
    Reader(WorkspaceInfo* ws, int handle) : ws_(ws), handle_(handle) {
        struct stat st;
        const fileHandleSlot* slot = file_handle_slot(ws, handle);
        if (slot && fstat(slot->descriptor, &st) == 0) {
            size_ = uint64_t(st.st_size);
            if (S_ISREG(st.st_mode)) fd_ = slot->descriptor;
        }
    }
    uint64_t size() const { return size_; }
    bool swapped = false;

    // True when count bytes at offset arrive whole.
    bool read_at(uint64_t offset, void* buffer, uint64_t count) {
        if (offset > size_ || count > size_ - offset) return false;
        if (count >= PARALLEL_READ_BYTES && fd_ >= 0) return read_block(offset, buffer, count);
        if (file_handle_seek(ws_, handle_, int64_t(offset), SEEK_SET) != int64_t(offset))
            return false;
        return count == 0 ||
               file_handle_read(ws_, handle_, buffer, int64_t(count)) == int64_t(count);
    }
    // True when a block of count bytes at offset lies inside the file.
    bool fits(uint64_t offset, uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    uint32_t u32(const unsigned char* at) const {
        uint32_t x;
        std::memcpy(&x, at, 4);
        return swapped ? byte_swap32(x) : x;
    }
    void swap_doubles(void* data, uint64_t n) const {
        if (!swapped) return;
        auto* w = static_cast<uint64_t*>(data);
        for (uint64_t i = 0; i < n; ++i) w[i] = byte_swap64(w[i]);
    }

  private:
    // A large block of a regular file, into fresh memory given huge pages
    // where the machine allows, in pieces on the worker threads.
    bool read_block(uint64_t offset, void* buffer, uint64_t count) {
        advise_huge_pages(buffer, size_t(count));
        char* to = static_cast<char*>(buffer);
        const int64_t pieces = int64_t((count + READ_PIECE_BYTES - 1) / READ_PIECE_BYTES);
        std::atomic<bool> whole{true};
        auto piece = [&](int64_t i) {
            const uint64_t at = uint64_t(i) * READ_PIECE_BYTES;
            const uint64_t n = count - at < READ_PIECE_BYTES ? count - at : READ_PIECE_BYTES;
            if (!pread_all(fd_, to + at, n, offset + at)) whole.store(false);
        };
        const int threads = mkl::mkl_get_max_threads();
        bool done = false;
        if (threads > 1) {
            try {
                tbb::task_arena arena(threads);
                arena.execute([&] { tbb::parallel_for(int64_t(0), pieces, piece); });
                done = true;
            } catch (const std::exception&) {
                // Without the threads (no memory for their tasks) the pieces
                // are read here; reading a piece twice does no harm.
                whole.store(true);
            }
        }
        if (!done)
            for (int64_t i = 0; i < pieces; ++i) piece(i);
        return whole.load();
    }

    WorkspaceInfo* ws_;
    int handle_;
    uint64_t size_ = 0;
    int fd_ = -1; // the descriptor of a regular file, for reads by position
};

// A block of words for the value, or null.
void* alloc_words(uint64_t words) {
    return std::malloc(words ? words * 8 : 8);
}

int read_matrix_block(Reader& r, uint64_t offset, uint64_t rows, uint64_t cols, bool complex_flag,
                      ValueDescriptor* out) {
    uint64_t n, words;
    if (rows == 0 || cols == 0 || !mul_ok(rows, cols, &n) ||
        !mul_ok(n, complex_flag ? 2 : 1, &words) || words > UINT64_MAX / 8 ||
        !r.fits(offset, words * 8) || rows > INT64_MAX || cols > INT64_MAX)
        return ERR_FILE_CORRUPTED;
    auto* data = static_cast<double*>(alloc_words(words));
    if (!data) return ERR_NO_MEMORY;
    if (!r.read_at(offset, data, words * 8)) {
        std::free(data);
        return ERR_FILE_CORRUPTED;
    }
    r.swap_doubles(data, words);
    value_set_matrix(out, data, int64_t(rows), int64_t(cols));
    out->count = words;
    if (complex_flag) out->type |= tw::COMPLEX;
    return 0;
}

// d u32 sizes at 128, then the elements at offset, as an ARRAY.
int read_array_block(Reader& r, uint32_t d, uint64_t offset, bool complex_flag,
                     ValueDescriptor* out) {
    const uint32_t dims = d == 0 ? 1 : d;
    if (!r.fits(128, uint64_t(d) * 4) || offset < 128 + uint64_t(d) * 4) return ERR_FILE_CORRUPTED;
    uint64_t n = 1;
    uint32_t* sizes = static_cast<uint32_t*>(std::malloc(size_t(dims) * 4));
    if (!sizes) return ERR_NO_MEMORY;
    sizes[0] = 1;
    bool ok = d == 0 || r.read_at(128, sizes, uint64_t(d) * 4);
    for (uint32_t i = 0; ok && i < dims; ++i) {
        if (d) sizes[i] = r.u32(reinterpret_cast<unsigned char*>(&sizes[i]));
        ok = sizes[i] != 0 && mul_ok(n, sizes[i], &n);
    }
    uint64_t words = 0;
    ok = ok && mul_ok(n, complex_flag ? 2 : 1, &words) && words <= UINT64_MAX / 8 - dims &&
         r.fits(offset, words * 8);
    if (!ok) {
        std::free(sizes);
        return ERR_FILE_CORRUPTED;
    }
    auto* data = static_cast<double*>(alloc_words(dims + words));
    if (!data) {
        std::free(sizes);
        return ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < dims; ++i) data[i] = double(sizes[i]);
    std::free(sizes);
    if (!r.read_at(offset, data + dims, words * 8)) {
        std::free(data);
        return ERR_FILE_CORRUPTED;
    }
    r.swap_doubles(data + dims, words);
    *out = ValueDescriptor{};
    out->type = ARRAY | (complex_flag ? tw::COMPLEX : 0);
    out->data = data;
    out->count = dims + words;
    out->rows = dims;
    out->cols = 0;
    return 0;
}

// A STRING of length bytes (with its NUL) in words words at offset.
int read_string_block(Reader& r, uint64_t offset, uint64_t words, uint64_t length,
                      ValueDescriptor* out) {
    if (words == 0 || words > UINT64_MAX / 8 || length == 0 || length > words * 8 ||
        !r.fits(offset, words * 8) || length > INT64_MAX)
        return ERR_FILE_CORRUPTED;
    auto* text = static_cast<char*>(alloc_words(words));
    if (!text) return ERR_NO_MEMORY;
    if (!r.read_at(offset, text, words * 8) || text[length - 1] != '\0') {
        std::free(text);
        return ERR_FILE_CORRUPTED;
    }
    value_set_string(out, text, int64_t(length));
    out->count = words;
    return 0;
}

// Every entry of a rebuilt string array lies inside the text area and ends in
// a NUL there.
bool string_table_sound(const char* data, uint64_t n, uint64_t total_bytes) {
    const auto* e = reinterpret_cast<const StringArrayEntry*>(data);
    const uint64_t text_bytes = total_bytes - 16 * n;
    const char* area = data + 16 * n;
    for (uint64_t i = 0; i < n; ++i) {
        if (e[i].size == 0 || e[i].offset > text_bytes || e[i].size > text_bytes - e[i].offset)
            return false;
        if (area[e[i].offset + e[i].size - 1] != '\0') return false;
    }
    return true;
}

void set_string_array(ValueDescriptor* out, char* data, uint64_t words, uint64_t rows,
                      uint64_t cols) {
    *out = ValueDescriptor{};
    out->type = STRARRAY;
    out->data = data;
    out->count = words;
    out->rows = int64_t(rows);
    out->cols = int64_t(cols);
}

// A string array of the current format: 64-bit (version 2) or 32-bit table
// at offset, then the text area; stored words count both.
int read_current_string_array(Reader& r, uint32_t version, uint64_t stored_words, uint64_t offset,
                              uint64_t rows, uint64_t cols, ValueDescriptor* out) {
    uint64_t n, table_bytes, stored_bytes;
    if (rows == 0 || cols == 0 || !mul_ok(rows, cols, &n) || (version != 1 && version != 2) ||
        !mul_ok(n, version == 2 ? 16 : 8, &table_bytes) ||
        !mul_ok(stored_words, 8, &stored_bytes) || stored_bytes < table_bytes ||
        !r.fits(offset, stored_bytes))
        return ERR_FILE_CORRUPTED;
    const uint64_t text_bytes = stored_bytes - table_bytes;
    uint64_t wide_table;
    if (!mul_ok(n, 16, &wide_table) || wide_table > UINT64_MAX - text_bytes)
        return ERR_FILE_CORRUPTED;
    const uint64_t total = wide_table + text_bytes; // a multiple of 8
    char* data = static_cast<char*>(alloc_words(total / 8));
    if (!data) return ERR_NO_MEMORY;
    auto* e = reinterpret_cast<StringArrayEntry*>(data);
    bool ok;
    if (version == 2) {
        ok = r.read_at(offset, data, table_bytes);
        if (ok && r.swapped) {
            for (uint64_t i = 0; i < n; ++i) {
                e[i].offset = byte_swap64(e[i].offset);
                e[i].size = byte_swap64(e[i].size);
            }
        }
    } else {
        // The narrow table is read into the last 8 n bytes of the block and
        // widened from the first entry on: wide entry i ends at 16 (i + 1),
        // never past narrow entry i + 1, which starts at least 8 (n + i + 1)
        // bytes in, so no scratch copy is needed.
        auto* narrow = reinterpret_cast<uint32_t*>(data + total - table_bytes);
        ok = r.read_at(offset, narrow, table_bytes);
        for (uint64_t i = 0; ok && i < n; ++i) {
            const uint32_t off = r.u32(reinterpret_cast<unsigned char*>(&narrow[2 * i]));
            const uint32_t size = r.u32(reinterpret_cast<unsigned char*>(&narrow[2 * i + 1]));
            e[i].offset = off;
            e[i].size = size;
        }
    }
    ok = ok && e[0].size != 0 && r.read_at(offset + table_bytes, data + wide_table, text_bytes) &&
         string_table_sound(data, n, total);
    if (!ok) {
        std::free(data);
        return ERR_FILE_CORRUPTED;
    }
    set_string_array(out, data, total / 8, rows, cols);
    return 0;
}

// Rows and columns of a matrix or string array of d dimensions, whose sizes
// (when d > 0) are the 8 bytes at 128.
int read_dims(Reader& r, uint32_t d, uint64_t* rows, uint64_t* cols) {
    if (d == 0) {
        *rows = *cols = 1;
        return 0;
    }
    if (d > 2) return ERR_FILE_CORRUPTED;
    unsigned char b[8];
    if (!r.read_at(128, b, 8)) return ERR_FILE_CORRUPTED;
    if (d == 1) {
        *rows = 1;
        *cols = r.u32(b);
    } else {
        *rows = r.u32(b);
        *cols = r.u32(b + 4);
    }
    return 0;
}

int read_current(Reader& r, const unsigned char* h, const LoadRequest& q, ValueDescriptor* out) {
    const uint32_t magic = r.u32(h + 28);
    uint64_t rows = 0, cols = 0;
    switch (magic) {
    case MAGIC_STRING_ARRAY_FILE: {
        const uint32_t d = r.u32(h + 60);
        if (int e = read_dims(r, d, &rows, &cols)) return e;
        return read_current_string_array(r, r.u32(h + 32), r.u32(h + 48), r.u32(h + 72), rows, cols,
                                         out);
    }
    case MAGIC_STRING_FILE:
        return read_string_block(r, r.u32(h + 72), r.u32(h + 48), r.u32(h + 52), out);
    case MAGIC_MATRIX_FILE: {
        const bool complex_flag = r.u32(h + 52) & 1;
        const uint32_t d = r.u32(h + 60);
        const uint32_t offset = r.u32(h + 72);
        if ((!q.dataload && q.kind == ARRAY) || d > 2)
            return read_array_block(r, d, offset, complex_flag, out);
        if (int e = read_dims(r, d, &rows, &cols)) return e;
        return read_matrix_block(r, offset, rows, cols, complex_flag, out);
    }
    default:
        return ERR_INVALID_FILE_TYPE;
    }
}

uint32_t legacy_magic_of(int kind) {
    switch (kind) {
    case MAT:
    case ARRAY:
        return LEGACY_MATRIX_MAGIC;
    case STRING:
        return LEGACY_STRING_MAGIC;
    default:
        return LEGACY_PROCEDURE_MAGIC;
    }
}

// 1 read, 0 not a legacy file of an accepted magic (try the oldest format),
// or -error.
int read_legacy(Reader& r, const LoadRequest& q, ValueDescriptor* out) {
    unsigned char h[32];
    if (!r.read_at(0, h, sizeof h)) return 0;
    uint32_t word;
    std::memcpy(&word, h + 4, 4);
    const bool any = q.explicit_extension || q.dataload;
    const uint32_t expected = legacy_magic_of(q.kind);
    if (word == SWAPPED_LEGACY_MATRIX || word == SWAPPED_LEGACY_STRING) {
        const uint32_t plain = byte_swap32(word);
        if (!any && plain != expected) return 0;
        r.swapped = true;
        word = plain;
    } else if (word == LEGACY_MATRIX_MAGIC || word == LEGACY_STRING_MAGIC ||
               word == LEGACY_PROCEDURE_MAGIC) {
        if (!any && word != expected) return 0;
    } else {
        return 0;
    }
    int e;
    if (word == LEGACY_MATRIX_MAGIC) {
        const bool complex_flag = r.u32(h + 20) & 1;
        const uint32_t d = r.u32(h + 24);
        uint64_t rows, cols;
        if ((e = read_dims(r, d, &rows, &cols))) return -e;
        e = read_matrix_block(r, d == 0 ? 128 : 136, rows, cols, complex_flag, out);
    } else if (word == LEGACY_STRING_MAGIC) {
        e = read_string_block(r, 128, r.u32(h + 20), r.u32(h + 24), out);
    } else {
        if (q.dataload) return -ERR_INVALID_FILE_TYPE;
        const int32_t level = int32_t(r.u32(h + 20));
        const int32_t w24 = int32_t(r.u32(h + 24));
        const int32_t w28 = int32_t(r.u32(h + 28));
        if (level <= 14 || (level == 15 && (w24 < 0 || (w24 == 0 && w28 < 0))))
            return -ERR_RECOMPILE;
        const uint32_t type = r.u32(h + 8);
        const uint32_t code = type & tw::TYPE_MASK;
        const uint64_t words = r.u32(h + 12), block = r.u32(h + 16);
        if ((code != KEYWORD && code != PROC && code != FUN) || block > words * 8 ||
            !r.fits(128, words * 8))
            return -ERR_FILE_CORRUPTED;
        void* data = alloc_words(words);
        if (!data) return -ERR_NO_MEMORY;
        if (!r.read_at(128, data, words * 8)) {
            std::free(data);
            return -ERR_FILE_CORRUPTED;
        }
        *out = ValueDescriptor{};
        // Every bit of a procedure's type word is its own (the counts of
        // returns and parameters lie where a data value keeps its marks):
        // the word is taken as the file holds it.
        out->type = type;
        out->data = data;
        out->count = words;
        out->rows = int64_t(block);
        e = 0;
    }
    return e ? -e : 1;
}

int read_oldest(Reader& r, const LoadRequest& q, ValueDescriptor* out) {
    unsigned char h[16];
    if (!r.read_at(0, h, sizeof h)) return ERR_FILE_CORRUPTED;
    const uint32_t magic = uint32_t(h[0]) | uint32_t(h[1]) << 8;
    auto u16 = [&](int at) { return uint32_t(h[at]) | uint32_t(h[at + 1]) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const bool form_b = h[1] == 0xEE;
    uint32_t flag, rows, cols, text;
    if (form_b) {
        flag = u16(2), rows = u32(4), cols = u32(8), text = u32(12);
    } else {
        rows = u16(2), cols = u16(4), text = u16(6), flag = u16(8);
    }
    if (magic == 0xDEDE || magic == 0xEEDE) return ERR_INVALID_FILE_TYPE;
    int kind = q.kind;
    if (!q.dataload && !q.explicit_extension) {
        const bool matrix_magic = magic == 0xDDDD || magic == 0xEEDD;
        const bool text_magic = magic == 0xDFDF || magic == 0xEEDF;
        const bool fits_kind =
            kind == MAT ? matrix_magic : (kind == STRING || kind == ARRAY) && text_magic;
        if (!fits_kind) return ERR_INVALID_FILE_TYPE;
    }
    if (magic != 0xDDDD && magic != 0xEEDD && magic != 0xDFDF && magic != 0xEEDF)
        return ERR_INVALID_FILE_TYPE;
    enum { AS_MATRIX, AS_STRING, AS_STRING_ARRAY } as;
    bool complex_flag = flag == KIND_COMPLEX;
    if (!form_b) {
        if (flag == 0) {
            as = AS_MATRIX;
        } else if (kind == MAT) {
            as = AS_MATRIX;
        } else if (kind == STRING && is_text_array_kind_flag(flag)) {
            as = AS_STRING_ARRAY;
        } else if (kind == STRING && is_text_kind_flag(flag)) {
            as = AS_STRING;
        } else {
            return ERR_INVALID_FILE_TYPE;
        }
    } else if (magic == 0xEEDF) {
        if (kind == STRING && is_text_array_kind_flag(flag))
            as = AS_STRING_ARRAY;
        else if (flag == 13 || flag == 29)
            return ERR_INVALID_FILE_TYPE;
        else
            as = AS_STRING;
    } else {
        as = AS_MATRIX;
    }
    if (as == AS_MATRIX) return read_matrix_block(r, 16, rows, cols, complex_flag, out);
    const uint64_t words = text / 8;
    if (as == AS_STRING) {
        // The header's columns are the text's byte length with its NUL.
        return read_string_block(r, 16, words, cols, out);
    }
    uint64_t n;
    if (rows == 0 || cols == 0 || !mul_ok(rows, cols, &n) || n > words / 2 ||
        !r.fits(16, words * 8))
        return ERR_FILE_CORRUPTED;
    char* data = static_cast<char*>(alloc_words(words));
    if (!data) return ERR_NO_MEMORY;
    if (!r.read_at(16, data, words * 8) || !string_table_sound(data, n, words * 8)) {
        std::free(data);
        return ERR_FILE_CORRUPTED;
    }
    set_string_array(out, data, words, rows, cols);
    return 0;
}

void flag_empty(ValueDescriptor* v) {
    if (type_code(v) != MAT || value_is_complex(v) || v->rows != 1 || v->cols != 1) return;
    uint64_t bits;
    std::memcpy(&bits, v->data, 8);
    if (((bits >> 48) & 0x7FFF) > 0x7FF0 && (bits & 0xFFFFFFFFull) == 0x0000FFFF)
        v->type |= tw::EMPTY;
}

} // namespace

int read_value_file(WorkspaceInfo* ws, int handle, const LoadRequest& request,
                    ValueDescriptor* out) {
    Reader r(ws, handle);
    unsigned char h[BINARY_HEADER_SIZE];
    int swapped = 0, reversed = 0;
    int e;
    if (r.read_at(0, h, 40) && check_file_signature(h, &swapped, &reversed)) {
        if (reversed) return ERR_WRONG_BIT_ORDER;
        r.swapped = swapped;
        if (!r.read_at(40, h + 40, 88)) return ERR_FILE_CORRUPTED;
        e = read_current(r, h, request, out);
    } else {
        const int legacy = read_legacy(r, request, out);
        if (legacy < 0) return -legacy;
        r.swapped = false;
        e = legacy ? 0 : read_oldest(r, request, out);
    }
    if (e == 0) flag_empty(out);
    return e;
}
