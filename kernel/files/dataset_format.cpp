// The element conversions of data sets (doubles to and from 2- and 4-byte
// elements, byte reversal of files written in the other byte order) and the
// small pieces that every data-set intrinsic shares: the file name of an
// argument, the default extension, the test for a handle still in use and
// the final row count written into the header, and the writers' lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/datasets.h"

namespace {

// Top 16 bits of a double with the sign masked above 0x7FF0: a missing value
// or a NaN with any of the top four fraction bits set.
inline bool is_wide_missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0;
}

template <class T> inline T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void reverse_element(unsigned char* p, uint32_t size) {
    for (uint32_t i = 0, j = size - 1; i < j; ++i, --j) std::swap(p[i], p[j]);
}

// A character column's element that holds a missing value in the file's
// (the other) byte order: its first two stored bytes read big-end first.
bool holds_foreign_missing(const unsigned char* p, uint32_t size) {
    const uint32_t top = ((uint32_t(p[0]) << 8) | p[1]) & 0x7FFF;
    if (size == 8) return top > 0x7FF0;
    if (size == 4) return top > 0x7F80;
    return p[0] == 0x80 && p[1] == 0x00;
}

// The same for an element in this machine's order, on its way into a file
// of the other order: the sign-cleared top 16 bits of a double above 0x7FF0,
// a float NaN, or the short -32768.
bool holds_native_missing(const unsigned char* p, uint32_t size) {
    if (size == 8) return ((load<uint64_t>(p) >> 48) & 0x7FFF) > 0x7FF0;
    if (size == 4) return std::isnan(load<float>(p));
    return load<int16_t>(p) == DATASET_SHORT_MISSING;
}

bool holds_missing(const unsigned char* p, uint32_t size, bool outgoing) {
    return outgoing ? holds_native_missing(p, size) : holds_foreign_missing(p, size);
}

#ifdef __SSE2__
// The shorts of the narrowing below, eight at a time where the processor has
// AVX2: floor(x + 1/2) in one rounding, the range test on the same lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i four_shorts_avx2(const double* p) {
    const __m256d t = _mm256_add_pd(_mm256_loadu_pd(p), _mm256_set1_pd(0.5));
    const __m256d fits = _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(-32767.0), _CMP_GE_OQ),
                                       _mm256_cmp_pd(t, _mm256_set1_pd(32768.0), _CMP_LT_OQ));
    const __m128i k = _mm256_cvttpd_epi32(
        _mm256_round_pd(_mm256_and_pd(t, fits), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    // The 64-bit lane masks as 32-bit lanes: -1.0 converts to all ones.
    const __m128i fits32 = _mm256_cvtpd_epi32(_mm256_and_pd(fits, _mm256_set1_pd(-1.0)));
    return _mm_blendv_epi8(_mm_set1_epi32(DATASET_SHORT_MISSING), k, fits32);
}

// The count done (a multiple of 8).
__attribute__((target("avx2"))) uint64_t narrow_shorts_avx2(const double* x, unsigned char* out,
                                                            uint64_t count) {
    uint64_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                         _mm_packs_epi32(four_shorts_avx2(x + i), four_shorts_avx2(x + i + 4)));
    return i;
}
#endif

} // namespace

void dataset_narrow_elements(const double* x, void* destination, uint64_t count,
                             uint32_t element_size) {
    if (element_size == 4) {
        auto* out = static_cast<unsigned char*>(destination);
        uint64_t i = 0;
#ifdef __SSE2__
        // Four at a time: the test of the top 16 bits is one of the high 32
        // bits of each double, sign masked, above 0x7FF0FFFF.
        const __m128i sign_off = _mm_set1_epi32(0x7FFFFFFF), bound = _mm_set1_epi32(0x7FF0FFFF);
        const __m128i missing = _mm_set1_epi32(int32_t(DATASET_FLOAT_MISSING));
        for (; i + 4 <= count; i += 4) {
            const __m128d a = _mm_loadu_pd(x + i), b = _mm_loadu_pd(x + i + 2);
            const __m128i f = _mm_castps_si128(_mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b)));
            const __m128i high = _mm_castps_si128(
                _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
            const __m128i m = _mm_cmpgt_epi32(_mm_and_si128(high, sign_off), bound);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                             _mm_or_si128(_mm_and_si128(m, missing), _mm_andnot_si128(m, f)));
        }
#endif
        for (; i < count; ++i) {
            float f;
            if (is_wide_missing(x[i])) {
                const uint32_t bits = DATASET_FLOAT_MISSING;
                std::memcpy(&f, &bits, 4);
            } else {
                f = float(x[i]);
            }
            std::memcpy(out + 4 * i, &f, 4);
        }
        return;
    }
    // The nearest integer, halves upward: floor(x + 1/2). Values a short
    // cannot hold are stored as the missing value rather than their low 16
    // bits, which would read back as an unrelated number. A missing value is
    // a NaN, so x + 1/2 fails both range tests as any NaN does. Inside the
    // range floor(t) is the truncation less one for a negative t with a
    // fraction; four elements at a time in SSE2 registers, the same numbers
    // as the scalar loop of the tail.
    auto* out = static_cast<unsigned char*>(destination);
    uint64_t i = 0;
#ifdef __SSE2__
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) i = narrow_shorts_avx2(x, out, count);
    const __m128d half = _mm_set1_pd(0.5), lo = _mm_set1_pd(-32767.0), hi = _mm_set1_pd(32768.0);
    const __m128i missing = _mm_set1_epi32(DATASET_SHORT_MISSING);
    // The low 32 bits of each 64-bit lane of a and of b, as four lanes.
    const auto low_halves = [](__m128d a, __m128d b) {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    for (; i + 4 <= count; i += 4) {
        const __m128d t0 = _mm_add_pd(_mm_loadu_pd(x + i), half);
        const __m128d t1 = _mm_add_pd(_mm_loadu_pd(x + i + 2), half);
        const __m128d f0 = _mm_and_pd(_mm_cmpge_pd(t0, lo), _mm_cmplt_pd(t0, hi));
        const __m128d f1 = _mm_and_pd(_mm_cmpge_pd(t1, lo), _mm_cmplt_pd(t1, hi));
        const __m128d in0 = _mm_and_pd(t0, f0), in1 = _mm_and_pd(t1, f1);
        const __m128i k0 = _mm_cvttpd_epi32(in0), k1 = _mm_cvttpd_epi32(in1);
        const __m128d a0 = _mm_cmpgt_pd(_mm_cvtepi32_pd(k0), in0);
        const __m128d a1 = _mm_cmpgt_pd(_mm_cvtepi32_pd(k1), in1);
        const __m128i fits = low_halves(f0, f1);
        const __m128i k = _mm_add_epi32(_mm_unpacklo_epi64(k0, k1), low_halves(a0, a1));
        const __m128i r = _mm_or_si128(_mm_and_si128(fits, k), _mm_andnot_si128(fits, missing));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(r, r));
    }
#endif
    for (; i < count; ++i) {
        const double t = x[i] + 0.5;
        const bool fits = t >= -32767.0 && t < 32768.0;
        const double inside = fits ? t : 0.0;
        const int32_t k = int32_t(inside);
        const int32_t r = k - (double(k) > inside ? 1 : 0);
        const int16_t s = fits ? int16_t(r) : int16_t(DATASET_SHORT_MISSING);
        std::memcpy(out + 2 * i, &s, 2);
    }
}

void dataset_widen_elements(const void* raw, double* destination, uint64_t count,
                            uint32_t element_size) {
    const auto* in = static_cast<const unsigned char*>(raw);
    // Front to back: element i's source lies at or after its destination
    // when the raw block sits in the tail of the result, so every source is
    // read before it is overwritten; four elements at a time in SSE2
    // registers, each step's loads ahead of its stores, which end where the
    // next step's sources begin at the earliest.
    uint64_t i = 0;
    if (element_size == 4) {
#ifdef __SSE2__
        const __m128d missing = _mm_castsi128_pd(_mm_set1_epi64x(int64_t(DATASET_READ_MISSING)));
        for (; i + 4 <= count; i += 4) {
            const __m128 f = _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * i));
            const __m128d a = _mm_cvtps_pd(f), b = _mm_cvtps_pd(_mm_movehl_ps(f, f));
            const __m128d na = _mm_cmpunord_pd(a, a), nb = _mm_cmpunord_pd(b, b);
            _mm_storeu_pd(destination + i,
                          _mm_or_pd(_mm_and_pd(na, missing), _mm_andnot_pd(na, a)));
            _mm_storeu_pd(destination + i + 2,
                          _mm_or_pd(_mm_and_pd(nb, missing), _mm_andnot_pd(nb, b)));
        }
#endif
        for (; i < count; ++i) {
            const float f = load<float>(in + 4 * i);
            if (std::isnan(f)) {
                const uint64_t bits = DATASET_READ_MISSING;
                std::memcpy(&destination[i], &bits, 8);
            } else {
                destination[i] = double(f);
            }
        }
        return;
    }
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4) {
        const __m128i h = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i w = _mm_srai_epi32(_mm_unpacklo_epi16(h, h), 16);
        const __m128d a = _mm_cvtepi32_pd(w), b = _mm_cvtepi32_pd(_mm_unpackhi_epi64(w, w));
        _mm_storeu_pd(destination + i, a);
        _mm_storeu_pd(destination + i + 2, b);
    }
#endif
    for (; i < count; ++i) destination[i] = double(load<int16_t>(in + 2 * i));
}

void dataset_swap_elements(void* raw, uint64_t rows, uint64_t columns, uint32_t element_size,
                           const unsigned char* character_flags, bool outgoing) {
    auto* p = static_cast<unsigned char*>(raw);
    for (uint64_t r = 0; r < rows; ++r)
        for (uint64_t c = 0; c < columns; ++c, p += element_size)
            if (!character_flags || character_flags[c] || holds_missing(p, element_size, outgoing))
                reverse_element(p, element_size);
}

void dataset_swap_complex(ExecContext* ctx, void* raw, uint64_t rows, uint64_t columns,
                          uint32_t element_size, const unsigned char* character_flags,
                          bool outgoing) {
    if (!character_flags) {
        post_runtime_error(ctx, nullptr, ERR_NO_TYPE_VECTOR, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return;
    }
    auto* p = static_cast<unsigned char*>(raw);
    for (uint64_t r = 0; r < rows; ++r)
        for (uint64_t c = 0; c < columns; ++c)
            for (int part = 0; part < 2; ++part, p += element_size)
                if (character_flags[c] || holds_missing(p, element_size, outgoing))
                    reverse_element(p, element_size);
}

void value_to_cstring(char* buffer, const ValueDescriptor* v) {
    buffer[0] = 0;
    const uint32_t t = type_code(v);
    if (t == SCALAR) {
        std::memcpy(buffer, &v->inl.d, 8);
        buffer[8] = 0;
    } else if (!v->data) {
        return;
    } else if (t == STRING || t == STRARRAY) {
        const char* s = t == STRING ? static_cast<const char*>(v->data) : value_string_ptr_at(v, 0);
        if (s) {
            std::strncpy(buffer, s, FILE_PATH_SIZE - 1);
            buffer[FILE_PATH_SIZE - 1] = 0;
        }
    } else {
        std::memcpy(buffer, v->data, 8);
        buffer[8] = 0;
    }
}

bool value_text_fits(const ValueDescriptor* v, size_t room) {
    const uint32_t t = type_code(v);
    if ((t != STRING && t != STRARRAY) || !v->data) return true;
    const char* s = t == STRING ? static_cast<const char*>(v->data) : value_string_ptr_at(v, 0);
    return !s || std::strlen(s) < room;
}

void dataset_default_extension(char* path, const char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash ? slash : path, '.');
    if (dot && *path) return;
    const size_t n = std::strlen(path);
    if (n + std::strlen(ext) < FILE_PATH_SIZE) std::strcpy(path + n, ext);
}

int handle_variable_in_use(WorkspaceInfo* ws, const ValueDescriptor* v) {
    double x;
    const uint32_t t = type_code(v);
    if (t == SCALAR) {
        x = v->inl.d;
    } else if (t == MAT && v->data && v->rows == 1 && v->cols == 1) {
        x = *static_cast<const double*>(v->data);
    } else {
        return 0;
    }
    if (!(x >= 1 && x < 101)) return 0;
    const fileHandleSlot* slot = file_handle_slot(ws, int(x));
    return slot && slot->kind != 0;
}

void dataset_write_row_count(fileHandleSlot* slot) {
    if (slot->state != SLOT_DESCRIPTOR || !(slot->flags & SLOT_WRITABLE)) return;
    off_t offset;
    if (slot->kind == MAGIC_DATA_SET)
        offset = 80;
    else if (slot->kind == DATASET_MAGIC_92)
        offset = 20;
    else
        return;
    uint32_t rows = uint32_t(slot->rows);
    if (slot->byte_swapped) rows = byte_swap32(rows);
    // The handle's own position is not used after the close; pwrite leaves
    // the descriptor's offset alone all the same.
    // A failed write leaves the count the header had; the close goes on.
    (void)!pwrite(slot->descriptor, &rows, 4, offset);
}

void dataset_hold_for_writing(WorkspaceInfo* ws, int handle) {
    const int fd = file_handle_slot(ws, handle)->descriptor;
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    // A second writing handle of this workspace shares the hold of its
    // first instead of waiting for itself.
    for (int h = FIRST_FILE_HANDLE; h <= LAST_FILE_HANDLE; ++h) {
        const fileHandleSlot* s = h == handle ? nullptr : file_handle_slot(ws, h);
        struct stat other;
        if (s && s->state == SLOT_DESCRIPTOR && (s->flags & SLOT_WRITABLE) &&
            is_dataset_kind(s->kind) && fstat(s->descriptor, &other) == 0 &&
            other.st_dev == st.st_dev && other.st_ino == st.st_ino)
            return;
    }
    // The lock belongs to the open file, not to the process: closing another
    // descriptor of the file (getname, a reading handle) keeps it, and the
    // other workspaces of this process wait as other processes do. Where the
    // file system keeps no such locks, the writer goes on as it always has.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(fd, F_OFD_SETLKW, &whole) != 0 && errno == EINTR) {
    }
}

int handle_from_value(const ValueDescriptor* v, int shape_error, int64_t* out) {
    double x;
    const uint32_t t = type_code(v);
    if (t == SCALAR) {
        x = v->inl.d;
    } else if (t == MAT && v->data && v->count > 0) {
        if (shape_error && (v->rows != 1 || v->cols != 1)) return shape_error;
        x = *static_cast<const double*>(v->data);
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    if (!(std::trunc(x) == x)) return ERR_HANDLE_NOT_INTEGER;
    *out = x >= -1e18 && x <= 1e18 ? int64_t(x) : -1;
    return 0;
}

int64_t dataset_read_at(int fd, uint64_t offset, void* buffer, uint64_t count) {
    uint64_t done = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (done < count) {
        const ssize_t n = pread(fd, p + done, count - done, off_t(offset + done));
        if (n <= 0) break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

void dataset_replace_extension(const char* path, const char* ext, char* out) {
    std::snprintf(out, FILE_PATH_SIZE, "%s", path);
    char* slash = std::strrchr(out, '/');
    char* dot = std::strrchr(slash ? slash : out, '.');
    if (dot) *dot = 0;
    const size_t n = std::strlen(out);
    std::snprintf(out + n, FILE_PATH_SIZE - n, "%s", ext);
}
